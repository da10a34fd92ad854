// Restart file of the 3D program: the whole analysis state in four
// unformatted records on channel 7, with the lengths of the output files so
// that a restore can cut them back to the time of the save.
//
// Every array is written with its two extents (first extent, then the
// product of the others) ahead of its values, so that a restore can bring
// back arrays that are allocated only later in a fresh run and can tell a
// file of another model from its own. Record 1 ends with the sizes of the
// model the file belongs to, then the GiD result file's post mode and
// length at the save (a file written without them restores too: the
// results of the resumed increments then go to the end of the GiD file).
#include "solid3d/driver/restart3d.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "core/control.h"
#include "core/memory.h"
#include "core/model_arrays.h"
#include "core/runend.h"
#include "post/gid_writer.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/records.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/input/input3d.h"
#include "solid3d/output/output3d.h"

namespace zelk {

namespace {

constexpr int kUnit = 7;
const char* kFile = "fort.7";

[[noreturn]] void restartEnd(const std::string& text, double v1 = 0, double v2 = 0) {
  ctl.STOP_TEXT = rt::fpad(text, 64);
  RUNEND_V3D(v1, v2, ctl.STOP_TEXT);
}

void connect() {
  if (!rt::isOpen(kUnit))
    rt::open(kUnit, kFile, {rt::Status::Unknown, rt::Form::Unformatted, rt::Position::AsIs});
}

// The model a restart file belongs to.
void putSignature(rt::RecordOut& r) {
  for (int v : {ctl.NPOIN, ctl.NELEM, ctl.NEQNS, ctl.NREC, ctl.LREC1, ctl.LREC5, ctl.NMATS, ctl.NMATC})
    r.put(static_cast<std::int32_t>(v));
}

template <class T>
void putArray(rt::RecordOut& r, const rt::Array<T>& a) {
  const std::int32_t n1 = a.allocated() ? static_cast<std::int32_t>(a.extent(1)) : 0;
  const std::int32_t n2 = n1 > 0 ? static_cast<std::int32_t>(a.size() / n1) : 0;
  r.put(n1).put(n2);
  if constexpr (std::is_same_v<T, int>)
    r.put(std::span<const std::int32_t>(a.data(), a.size()));
  else
    r.put(std::span<const double>(a.data(), a.size()));
}

void copyIfSameShape(rt::Array<double>& to, const rt::Array<double>& from) {
  if (to.allocated() && from.allocated() && to.size() == from.size() && to.extent(1) == from.extent(1))
    std::copy(from.data(), from.data() + from.size(), to.data());
}

// The Gauss-point tangents of the last residual, which the first stiffness
// after the save uses: their count, then per stored tangent its entry and
// its values. Written after the last array of the last record, where a
// reader that does not know them passes them over.
void putTangents(rt::RecordOut& r) {
  std::int32_t count = 0;
  const long n = db3d.TANCOMP.allocated() ? static_cast<long>(db3d.TANCOMP.size()) : 0;
  for (long e = 1; e <= n; ++e)
    if (db3d.TANCOMP(e).REDATA.allocated()) ++count;
  r.put(count);
  for (long e = 1; e <= n; ++e) {
    const rt::Array<double>& t = db3d.TANCOMP(e).REDATA;
    if (!t.allocated()) continue;
    r.put(static_cast<std::int32_t>(e)).put(static_cast<std::int32_t>(t.size()));
    r.put(std::span<const double>(t.data(), t.size()));
  }
}

// The increment card in force: a dynamic stage reads it once, at its first
// step, so a restore inside the stage finds it only here. After the
// tangents, where a reader that does not know it passes it over.
void putIncrementCard(rt::RecordOut& r) {
  for (int v : {ctl.NREPT, ctl.MITER, ctl.KRESL, ctl.IARCL, ctl.NODAR, ctl.IDFAR, ctl.IPOSTF})
    r.put(static_cast<std::int32_t>(v));
  for (double v : {ctl.DFACT, ctl.DTIME, ctl.TOLER, ctl.ARCLN}) r.put(v);
  putArray(r, mdl.NOUTP);
  putArray(r, db3d.IPOST3D);
  putArray(r, db3d.IIFLAG);
}

class Reader {
 public:
  void next() {
    const rt::ReadStatus s = rt::readRecord(kUnit, rec_);
    if (s == rt::ReadStatus::End) restartEnd(" >>>> RESTART FILE ENDS BEFORE ITS LAST RECORD (fort.7)");
    if (s != rt::ReadStatus::Ok) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)");
  }
  void get(int& v) {
    std::int32_t x = 0;
    if (rec_.get(x) != rt::ReadStatus::Ok) restartEnd(" >>>> RESTART FILE IS SHORT (fort.7)");
    v = x;
  }
  void get(double& v) {
    if (rec_.get(v) != rt::ReadStatus::Ok) restartEnd(" >>>> RESTART FILE IS SHORT (fort.7)");
  }
  bool atEnd() const { return rec_.remaining() == 0; }
  // An array the model reader has already sized must match; one that is
  // not allocated yet (or is reallocated on restore) takes the stored
  // extents with the given rank.
  template <class T>
  void getArray(rt::Array<T>& a, int rank, bool resize) {
    int n1 = 0, n2 = 0;
    get(n1);
    get(n2);
    if (n1 < 0 || n2 < 0) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)");
    const std::size_t n = static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2);
    const bool same = a.allocated() && a.size() == n && (n == 0 || a.extent(1) == n1);
    if (!same) {
      if (a.allocated() && !resize)
        restartEnd(" >>>> RESTART FILE DOES NOT MATCH THE MODEL (fort.7)", n1, n2);
      if (n1 == 0) {
        a.deallocate();
        return;
      }
      if (rank == 1)
        a.allocate(static_cast<long>(n));
      else
        a.allocate(n1, n2);
    }
    rt::ReadStatus s;
    if constexpr (std::is_same_v<T, int>)
      s = rec_.get(std::span<std::int32_t>(a.data(), a.size()));
    else
      s = rec_.get(std::span<double>(a.data(), a.size()));
    if (s != rt::ReadStatus::Ok) restartEnd(" >>>> RESTART FILE IS SHORT (fort.7)");
  }
  // A file written without it leaves the card to be read again.
  void getIncrementCard() {
    if (rec_.remaining() == 0) return;
    for (int* v : {&ctl.NREPT, &ctl.MITER, &ctl.KRESL, &ctl.IARCL, &ctl.NODAR, &ctl.IDFAR, &ctl.IPOSTF})
      get(*v);
    for (double* v : {&ctl.DFACT, &ctl.DTIME, &ctl.TOLER, &ctl.ARCLN}) get(*v);
    getArray(mdl.NOUTP, 1, true);
    getArray(db3d.IPOST3D, 1, true);
    getArray(db3d.IIFLAG, 1, true);
  }
  // A file that ends its last record without them restores no tangent: the
  // points keep their elastic matrices until the next residual.
  void getTangents() {
    if (rec_.remaining() == 0) return;
    int count = 0;
    get(count);
    const long n = db3d.TANCOMP.allocated() ? static_cast<long>(db3d.TANCOMP.size()) : 0;
    if (count < 0 || count > n) restartEnd(" >>>> RESTART FILE DOES NOT MATCH THE MODEL (fort.7)", count, n);
    const int mm = ctl.MSTRE * ctl.MSTRE;
    for (int k = 1; k <= count; ++k) {
      int e = 0, len = 0;
      get(e);
      get(len);
      if (e < 1 || e > n || len != mm) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", e, len);
      rt::Array<double>& t = db3d.TANCOMP(e).REDATA;
      if (!t.allocated()) AMEMRP1(t, mm, "TANCOMP%ReData", "Ctangcomp");
      if (rec_.get(std::span<double>(t.data(), t.size())) != rt::ReadStatus::Ok)
        restartEnd(" >>>> RESTART FILE IS SHORT (fort.7)");
    }
  }

 private:
  rt::RecordIn rec_;
};

// Curve i: the listing's name up to its first ".", then "." and two letters,
// the second running "A" to "Y" (curve 26 is "BA").
std::string curveName(int i) {
  const std::string base = ctl.FILES[21].substr(0, static_cast<std::size_t>(std::max(ctl.NBASE, 0)));
  const char first = static_cast<char>('A' + (i - 1) / 25);
  const char second = static_cast<char>('A' + (i - 1) % 25);
  return base + "." + first + second;
}

}  // namespace

void LASTLINE_V3D(int ITASK, int POS, int UNIT, int& IRES) {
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

void ARC_COMPLEMT_V3D(int ITASK, rt::Array<int>& ILCUR) {
  for (int i = 1; i <= ctl.NCURV; ++i) {
    const int unit = 35 + i;
    rt::open(unit, curveName(i), {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});
    int res = 0;
    LASTLINE_V3D(ITASK, ILCUR(i), unit, res);
    ILCUR(i) = res;
    if (ITASK == 0) rt::endfile(unit);
    rt::close(unit);
  }
}

void SAVE_START_V3D(int ITASK) {
  const int ncurv = std::max(ctl.NCURV, 0);
  rt::Array<int> ILCUR(ncurv + 1);
  if (ITASK != 0) {
    int p1 = 0, p2 = 0, p4 = 0, p8 = 0, p16 = 0;
    LASTLINE_V3D(1, 0, 1, p1);
    LASTLINE_V3D(1, 0, 2, p2);
    LASTLINE_V3D(1, 0, 4, p4);
    LASTLINE_V3D(1, 0, 8, p8);
    if (ctl.IDINA != 0) LASTLINE_V3D(1, 0, 16, p16);
    ARC_COMPLEMT_V3D(ITASK, ILCUR);
    connect();
    rt::rewind(kUnit);

    rt::RecordOut r1;
    for (int v : {p1, p2, p4, p8, p16}) r1.put(static_cast<std::int32_t>(v));
    r1.put(std::span<const std::int32_t>(ILCUR.data(), ILCUR.size()));
    r1.put(static_cast<std::int32_t>(ctl.NOUT1)).put(static_cast<std::int32_t>(ctl.NOUT2));
    putSignature(r1);
    // The GiD result file ends here a gzip member (binary and compressed
    // modes), so that a restore can cut it back to this length.
    const gid::GiDFile gidRes{ctl.IGIDRES};
    std::int32_t gidMode = -1;
    double gidLength = -1.0;
    if (gid::isOpen(gidRes)) {
      gidMode = gid::postMode(gidRes);
      gidLength = static_cast<double>(gid::resumePoint(gidRes));
    }
    r1.put(gidMode).put(gidLength);
    rt::writeRecord(kUnit, r1);

    rt::RecordOut r2;
    for (int v : {ctl.IINCS, ctl.NINCST, ctl.ISTAGE, ctl.ILCON, ctl.IMAT, ctl.IPASS, ctl.ICOUPF, ctl.NFIXN,
                  ctl.NNOINT, ctl.NFIXT, ctl.NCONVE})
      r2.put(static_cast<std::int32_t>(v));
    putArray(r2, db3d.BAS1_V3D);
    putArray(r2, db3d.BAS2_V3D);
    putArray(r2, db3d.BAS4_V3D);
    putArray(r2, db3d.VBAS5);
    putArray(r2, db3d.VBAS6);
    putArray(r2, mdl.ESTIF);
    putArray(r2, mdl.EMASA);
    putArray(r2, mdl.EDAMP);
    if (ctl.NSOLV != 6) putArray(r2, mdl.STIFFG);
    putArray(r2, mdl.IPERM);
    for (int v : {ctl.NEQ, ctl.NBANDR, ctl.NBAND, ctl.IDINA, ctl.ITIMS}) r2.put(static_cast<std::int32_t>(v));
    for (double v : {ctl.TREAL, out3d.DISGLOB, out3d.POTINT, out3d.POTDIS, out3d.ENEINT, out3d.ENEDIS})
      r2.put(v);
    rt::writeRecord(kUnit, r2);

    rt::RecordOut r3;
    for (int v : {ctl.IACCE, ctl.NTABL, ctl.NSTEP, ctl.IMASS}) r3.put(static_cast<std::int32_t>(v));
    for (double v : {ctl.RAYLM, ctl.RAYLK, ctl.BETAN, ctl.GAMMN}) r3.put(v);
    r3.put(static_cast<std::int32_t>(ctl.IPROG));
    for (double v : {ctl.TABOUT, ctl.DECTOL, ctl.CYCJMP}) r3.put(v);
    r3.put(static_cast<std::int32_t>(ctl.NOUTIN));
    r3.put(ctl.CYCLE);
    for (auto* a : {&mdl.ACL, &mdl.TC, &mdl.FLEC, &mdl.FACTD, &mdl.FACTDM, &mdl.FACTDT}) putArray(r3, *a);
    r3.put(ctl.FACTA).put(ctl.FACTM);
    putArray(r3, mdl.NOINT);
    for (auto* a : {&mdl.NOFIX, &mdl.NOFIXM, &mdl.NOFIXT}) putArray(r3, *a);
    putArray(r3, mdl.FIXEM);
    putArray(r3, mdl.FIXEMM);
    putArray(r3, mdl.FIXEMT);
    for (auto* a : {&mdl.IFFIX, &mdl.IFFIXM, &mdl.IFFIXT, &mdl.IFLIB, &mdl.ACTIV, &mdl.LPNTN, &mdl.LPNINV})
      putArray(r3, *a);
    rt::writeRecord(kUnit, r3);

    rt::RecordOut r4;
    for (auto* a : {&mdl.TREACM, &mdl.TREACT, &mdl.TDISP, &mdl.TDISPM, &mdl.TDISPT}) putArray(r4, *a);
    putTangents(r4);
    putIncrementCard(r4);
    rt::writeRecord(kUnit, r4);
    rt::flush(kUnit);
    return;
  }

  // Restore.
  if (!rt::isOpen(kUnit) && !rt::exists(kFile)) restartEnd(" >>>> START2: RESTART FILE NOT FOUND (fort.7)");
  connect();
  rt::rewind(kUnit);
  Reader rd;
  rd.next();
  int p1 = 0, p2 = 0, p4 = 0, p8 = 0, p16 = 0;
  for (int* v : {&p1, &p2, &p4, &p8, &p16}) rd.get(*v);
  for (int i = 1; i <= ncurv + 1; ++i) rd.get(ILCUR(i));
  rd.get(ctl.NOUT1);
  rd.get(ctl.NOUT2);
  for (int v : {ctl.NPOIN, ctl.NELEM, ctl.NEQNS, ctl.NREC, ctl.LREC1, ctl.LREC5, ctl.NMATS, ctl.NMATC}) {
    int s = 0;
    rd.get(s);
    if (s != v) restartEnd(" >>>> START2: RESTART FILE IS FROM ANOTHER MODEL (fort.7)", s, v);
  }
  int gidMode = rt::feq(ctl.POST_SW, "true") ? gid::Ascii : gid::Binary;
  double gidLength = -1.0;
  if (!rd.atEnd()) {
    rd.get(gidMode);
    rd.get(gidLength);
    if (gidMode > gid::Binary || !(gidLength >= -1.0 && gidLength < 9.0e15))
      restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", gidMode, gidLength);
  }

  rd.next();
  for (int* v : {&ctl.IINCS, &ctl.NINCST, &ctl.ISTAGE, &ctl.ILCON, &ctl.IMAT, &ctl.IPASS, &ctl.ICOUPF,
                 &ctl.NFIXN, &ctl.NNOINT, &ctl.NFIXT, &ctl.NCONVE})
    rd.get(*v);
  rd.getArray(db3d.BAS1_V3D, 2, false);
  rd.getArray(db3d.BAS2_V3D, 2, false);
  // The save follows the acceptance of the increment, when the iteration
  // copies equal the accepted records; the next stiffness reads the copies.
  copyIfSameShape(db3d.AUXBAS1_V3D, db3d.BAS1_V3D);
  copyIfSameShape(db3d.AUXBAS2_V3D, db3d.BAS2_V3D);
  rd.getArray(db3d.BAS4_V3D, 2, false);
  rd.getArray(db3d.VBAS5, 2, false);
  rd.getArray(db3d.VBAS6, 2, false);
  rd.getArray(mdl.ESTIF, 2, false);
  rd.getArray(mdl.EMASA, 2, false);
  rd.getArray(mdl.EDAMP, 2, false);
  if (ctl.NSOLV != 6) rd.getArray(mdl.STIFFG, 2, true);
  rd.getArray(mdl.IPERM, 1, false);
  for (int* v : {&ctl.NEQ, &ctl.NBANDR, &ctl.NBAND, &ctl.IDINA, &ctl.ITIMS}) rd.get(*v);
  for (double* v : {&ctl.TREAL, &out3d.DISGLOB, &out3d.POTINT, &out3d.POTDIS, &out3d.ENEINT, &out3d.ENEDIS})
    rd.get(*v);
  if (mdl.STIFFG.allocated()) ctl.MBANDA = static_cast<int>(mdl.STIFFG.extent(2));

  rd.next();
  for (int* v : {&ctl.IACCE, &ctl.NTABL, &ctl.NSTEP, &ctl.IMASS}) rd.get(*v);
  for (double* v : {&ctl.RAYLM, &ctl.RAYLK, &ctl.BETAN, &ctl.GAMMN}) rd.get(*v);
  rd.get(ctl.IPROG);
  for (double* v : {&ctl.TABOUT, &ctl.DECTOL, &ctl.CYCJMP}) rd.get(*v);
  rd.get(ctl.NOUTIN);
  rd.get(ctl.CYCLE);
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

  rd.next();
  rd.getArray(mdl.TREACM, 2, true);
  rd.getArray(mdl.TREACT, 2, true);
  rd.getArray(mdl.TDISP, 2, false);
  rd.getArray(mdl.TDISPM, 2, false);
  rd.getArray(mdl.TDISPT, 2, false);
  rd.getTangents();
  rd.getIncrementCard();

  int res = 0;
  LASTLINE_V3D(0, p1, 1, res);
  for (int u : {2, 4, 8}) {
    const int pos = u == 2 ? p2 : u == 4 ? p4 : p8;
    if (!rt::isOpen(u)) continue;
    LASTLINE_V3D(0, pos, u, res);
    rt::endfile(u);
    if (u == 2 && res == 2)
      rt::writeRecord(2, " *** LISTING SHORTER THAN AT THE RESTART SAVE, RESUMED OUTPUT ADDED AT ITS END: " +
                             rt::fileName(2));
  }
  ARC_COMPLEMT_V3D(0, ILCUR);
  reopenGidFiles3D(ctl.CPROB, gidMode, static_cast<long long>(gidLength));

  const int last = ctl.IDINA != 0 ? ctl.NSTEP : ctl.NINCST;
  if (ctl.IINCS >= last) {
    ctl.ISTAGE += 1;
    ctl.IINCS = 1;
  } else {
    ctl.IINCS += 1;
  }
  ctl.INCR1 = ctl.IINCS;
  ctl.ISTAG1 = ctl.ISTAGE;
  ctl.NREPT = 0;
  ctl.ILASTI = last;

  rt::writeRecord(2, std::string(80, '='));
  rt::write(2, "('####---> RESTART   Nro.:',I5)", {ctl.IPASS + 1});
  rt::close(kUnit);
}

}  // namespace zelk
