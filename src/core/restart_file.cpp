#include "core/restart_file.h"

#include <algorithm>
#include <filesystem>

#include "core/control.h"
#include "core/model_arrays.h"
#include "core/runend.h"
#include "post/gid_writer.h"
#include "runtime/channels.h"
#include "runtime/text.h"

namespace zelk::restart {

// Curve i: the listing's name up to its first ".", then "." and two letters,
// the second running "A" to "Y" (curve 26 is "BA").
std::string curveName(int i) {
  const std::string base = ctl.FILES[21].substr(0, static_cast<std::size_t>(std::max(ctl.NBASE, 0)));
  const char first = static_cast<char>('A' + (i - 1) / 25);
  const char second = static_cast<char>('A' + (i - 1) % 25);
  return base + "." + first + second;
}

void restartEnd(const std::string& text, double v1, double v2) {
  ctl.STOP_TEXT = rt::fpad(text, 64);
  RUNEND_V3D(v1, v2, ctl.STOP_TEXT);
}

void connect() {
  if (!rt::isOpen(kUnit))
    rt::open(kUnit, kFile, {rt::Status::Unknown, rt::Form::Unformatted, rt::Position::AsIs});
}

void LASTLINE(int ITASK, int POS, int UNIT, int& IRES) {
  // A channel this run never connected has nothing written to it: its
  // position is 0, and positioning it does not create a file.
  if (!rt::isOpen(UNIT)) {
    IRES = 0;
    return;
  }
  if (ITASK != 0) {
    IRES = rt::tell(UNIT);
    return;
  }
  // A file cut or deleted since the save is not padded up to the saved
  // position: the resumed output goes to its end (IRES 2).
  std::error_code ec;
  const auto size = std::filesystem::file_size(rt::fileName(UNIT), ec);
  const bool shorter = !ec && static_cast<std::uintmax_t>(std::max(POS, 0)) > size;
  IRES = rt::seek(UNIT, shorter ? static_cast<std::int32_t>(size) : POS) ? (shorter ? 2 : 0) : 1;
}

void curvePositions(int ITASK, rt::Array<int>& ILCUR, int count) {
  for (int i = 1; i <= count; ++i) {
    const int unit = 35 + i;
    rt::open(unit, curveName(i), {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});
    int res = 0;
    LASTLINE(ITASK, ILCUR(i), unit, res);
    ILCUR(i) = res;
    if (ITASK == 0) rt::endfile(unit);
    rt::close(unit);
  }
}

void putGidResult(rt::RecordOut& r) {
  // The GiD result file ends here a gzip member (binary and compressed
  // modes), so that a restore can cut it back to this length.
  const gid::GiDFile gidRes{ctl.IGIDRES};
  std::int32_t gidMode = -1;
  double gidLength = -1.0;
  if (gid::isOpen(gidRes)) {
    gidMode = gid::postMode(gidRes);
    gidLength = static_cast<double>(gid::resumePoint(gidRes));
  }
  r.put(gidMode).put(gidLength);
}

void putStageTables(rt::RecordOut& r3) {
  for (auto* a : {&mdl.ACL, &mdl.TC, &mdl.FLEC, &mdl.FACTD, &mdl.FACTDM, &mdl.FACTDT}) putArray(r3, *a);
  r3.put(ctl.FACTA).put(ctl.FACTM);
  putArray(r3, mdl.NOINT);
  for (auto* a : {&mdl.NOFIX, &mdl.NOFIXM, &mdl.NOFIXT}) putArray(r3, *a);
  putArray(r3, mdl.FIXEM);
  putArray(r3, mdl.FIXEMM);
  putArray(r3, mdl.FIXEMT);
  for (auto* a : {&mdl.IFFIX, &mdl.IFFIXM, &mdl.IFFIXT, &mdl.IFLIB, &mdl.ACTIV, &mdl.LPNTN, &mdl.LPNINV})
    putArray(r3, *a);
}

void getStageTables(Reader& rd) {
  rd.getArray(mdl.ACL, 2, true);
  rd.getArray(mdl.TC, 1, true);
  rd.getArray(mdl.FLEC, 2, true);
  rd.getArray(mdl.FACTD, 1, true);
  rd.getArray(mdl.FACTDM, 1, true);
  rd.getArray(mdl.FACTDT, 1, true);
  rd.get(ctl.FACTA);
  rd.get(ctl.FACTM);
  // The arrays the stage's fixity reader would have allocated take the
  // restored counts.
  rd.getArray(mdl.NOINT, 1, true);
  rd.getArray(mdl.NOFIX, 1, true);
  rd.getArray(mdl.NOFIXM, 1, true);
  rd.getArray(mdl.NOFIXT, 1, true);
  rd.getArray(mdl.FIXEM, 1, false);
  rd.getArray(mdl.FIXEMM, 1, true);
  rd.getArray(mdl.FIXEMT, 1, false);
  rd.getArray(mdl.IFFIX, 2, false);
  rd.getArray(mdl.IFFIXM, 2, true);
  rd.getArray(mdl.IFFIXT, 2, false);
  rd.getArray(mdl.IFLIB, 1, true);
  rd.getArray(mdl.ACTIV, 1, false);
  rd.getArray(mdl.LPNTN, 1, false);
  rd.getArray(mdl.LPNINV, 1, false);
}

void putReactions(rt::RecordOut& r4) {
  for (auto* a : {&mdl.TREACM, &mdl.TREACT, &mdl.TDISP, &mdl.TDISPM, &mdl.TDISPT}) putArray(r4, *a);
}

void getReactions(Reader& rd) {
  rd.getArray(mdl.TREACM, 2, true);
  rd.getArray(mdl.TREACT, 2, true);
  rd.getArray(mdl.TDISP, 2, false);
  rd.getArray(mdl.TDISPM, 2, false);
  rd.getArray(mdl.TDISPT, 2, false);
}

}  // namespace zelk::restart
