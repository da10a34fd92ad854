#include "core/analysis/restart_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/run/control.h"
#include "core/run/curve_files.h"
#include "core/run/model_arrays.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "post/gid_writer.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk::restart {

// Curve i: the listing's name up to its first ".", then "." and two letters,
// the second running "A" to "Y" (curve 26 is "BA").
std::string curveName(int i) {
  const std::string base =
      ctl->FILES[files::CURVE_BASE].substr(0, static_cast<std::size_t>(std::max(ctl->NBASE, 0)));
  const char first = static_cast<char>('A' + (i - 1) / 25);
  const char second = static_cast<char>('A' + (i - 1) % 25);
  return base + "." + first + second;
}

void restartEnd(const std::string& text, double v1, double v2) {
  ctl->STOP_TEXT = rt::fpad(text, 64);
  RUNEND_V3D(v1, v2, ctl->STOP_TEXT);
}

namespace {
constexpr rt::OpenSpec kOpen{rt::Status::Unknown, rt::Form::Unformatted, rt::Position::AsIs};
// The channels a restore cuts back to their saved lengths: the listing and
// channels 4 and 8; and, where the save names them, channels 24 and 34.
constexpr int kCutBack[] = {2, 4, 8};
constexpr int kCutBackLater[] = {24, 34};
}  // namespace

void connect() {
  if (!rt::isOpen(kUnit)) rt::open(kUnit, kFile, kOpen);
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
    // A curve file this run's writer has not started is at position 0,
    // whatever an earlier run left there; a save does not make it (a run
    // without curves leaves no empty curve file).
    if (ITASK != 0 && !rt::isOpen(unit) && !curveFileStarted(unit)) {
      ILCUR(i) = 0;
      continue;
    }
    if (ITASK == 0) resumeCurveFile(unit);
    rt::open(unit, curveName(i), {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});
    int res = 0;
    LASTLINE(ITASK, ILCUR(i), unit, res);
    ILCUR(i) = res;
    if (ITASK == 0) rt::endfile(unit);
    rt::close(unit);
  }
}

void takePositions(Positions& p, CurveFiles curves) {
  // The outputs a restore cuts back hold, before the save that names their
  // lengths replaces the one before, every byte up to them: a run killed
  // later loses only what followed.
  for (int u : kCutBack) rt::flush(u);
  for (int u : kCutBackLater) rt::flush(u);
  LASTLINE(1, 0, 1, p.data);
  LASTLINE(1, 0, 2, p.listing);
  LASTLINE(1, 0, 4, p.unit4);
  LASTLINE(1, 0, 8, p.unit8);
  // Kept in a static stage too: a later dynamic stage reads on after the
  // blocks of the dynamic stages before it.
  LASTLINE(1, 0, 16, p.dynamic);
  LASTLINE(1, 0, 24, p.unit24);
  LASTLINE(1, 0, 34, p.unit34);
  p.curves.allocate(std::max(ctl->NCURV, 0) + 1);
  curves(1, p.curves);
}

void putPositions(rt::RecordOut& r, const Positions& p) {
  for (int v : {p.data, p.listing, p.unit4, p.unit8, p.dynamic}) r.put(static_cast<std::int32_t>(v));
  r.put(std::span<const std::int32_t>(p.curves.data(), p.curves.size()));
  r.put(static_cast<std::int32_t>(ctl->NOUT1)).put(static_cast<std::int32_t>(ctl->NOUT2));
}

void getPositions(Reader& rd, Positions& p) {
  for (int* v : {&p.data, &p.listing, &p.unit4, &p.unit8, &p.dynamic}) rd.get(*v);
  p.curves.allocate(std::max(ctl->NCURV, 0) + 1);
  for (int& v : p.curves) rd.get(v);
  rd.get(ctl->NOUT1);
  rd.get(ctl->NOUT2);
}

namespace {
// The first run stopped reading at the start of a line: a resume place that
// falls inside one has had bytes added or taken out before it.
void noteMovedDataPlace(int pos) {
  if (pos <= 0) return;
  std::FILE* f = std::fopen(rt::fileName(1).c_str(), "rb");
  if (!f) return;
  const bool lineStart = std::fseek(f, pos - 1, SEEK_SET) == 0 && std::fgetc(f) == '\n';
  std::fclose(f);
  if (lineStart) return;
  rt::setErrorNote(1, "the resume reads the data file on from byte " + std::to_string(pos) +
                          ", where the first run stopped reading: the restart file " + kFile +
                          " holds byte places of the data file, and that place no longer starts a line, "
                          "so an edit before it moved the records (a count written with more digits, 9 "
                          "as 10, adds a byte): give the records before it as the first run read them, "
                          "byte for byte");
}
}  // namespace

void applyPositions(Positions& p, CurveFiles curves) {
  int res = 0;
  LASTLINE(0, p.data, 1, res);
  noteMovedDataPlace(p.data);
  for (int u : kCutBack) {
    if (!rt::isOpen(u)) continue;
    LASTLINE(0, u == 2 ? p.listing : u == 4 ? p.unit4 : p.unit8, u, res);
    rt::endfile(u);
    if (u == 2 && res == 2)
      rt::writeRecord(2, " *** LISTING SHORTER THAN AT THE RESTART SAVE, RESUMED OUTPUT ADDED AT ITS END: " +
                             rt::fileName(2));
  }
  // Written through their default files: connected here to be cut back. A
  // length of 0 leaves the file alone (the 3D program writes neither), as
  // the resume's first line starts it afresh.
  for (int u : kCutBackLater) {
    const int length = u == 24 ? p.unit24 : p.unit34;
    if (length <= 0) continue;
    if (!rt::isOpen(u)) rt::open(u, "fort." + std::to_string(u));
    LASTLINE(0, length, u, res);
    rt::endfile(u);
  }
  curves(0, p.curves);
}

void putSignature(rt::RecordOut& r, std::span<const int> sizes) {
  for (int v : sizes) r.put(static_cast<std::int32_t>(v));
}

void checkSignature(Reader& rd, std::span<const int> sizes) {
  for (int v : sizes) {
    int s = 0;
    rd.get(s);
    if (s != v) restartEnd(" >>>> START2: RESTART FILE IS FROM ANOTHER MODEL (fort.7)", s, v);
  }
}

void RecordSum::word(std::uint64_t w) {
  // Each step is one to one in the sum so far and in the word.
  h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
  h_ = (h_ << 27) | (h_ >> 37);
}

void RecordSum::add(const char* p, std::size_t n) {
  count_ += n;
  while (have_ > 0 && have_ < 8 && n > 0) {
    part_[have_++] = static_cast<unsigned char>(*p++);
    --n;
  }
  if (have_ == 8) {
    std::uint64_t w;
    std::memcpy(&w, part_, 8);
    word(w);
    have_ = 0;
  }
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    word(w);
  }
  for (; n > 0; --n) part_[have_++] = static_cast<unsigned char>(*p++);
}

void RecordSum::add(const rt::RecordOut& r) {
  for (const rt::RecordOut::Piece& p : r.pieces())
    add(p.block >= 0 ? r.block(p.block).data() : p.data, p.size);
}

std::uint64_t RecordSum::value() const {
  RecordSum s = *this;
  std::uint64_t w = 0;
  std::memcpy(&w, s.part_, static_cast<std::size_t>(s.have_));
  s.word(w);
  s.word(count_);
  return s.h_;
}

namespace {
// "ZSUM": the mark of the check-sum record.
constexpr std::int32_t kSumsMark = 0x4D55535A;
}  // namespace

rt::RecordOut sumsRecord(const std::vector<std::uint64_t>& sums) {
  rt::RecordOut r;
  r.put(kSumsMark).put(static_cast<std::int32_t>(sums.size()));
  for (std::uint64_t v : sums)
    r.put(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)))
        .put(static_cast<std::int32_t>(static_cast<std::uint32_t>(v >> 32)));
  return r;
}

void checkSums() {
  rt::rewind(kUnit);
  rt::RecordIn rec;
  std::vector<std::uint64_t> sums;
  std::string last;
  for (;;) {
    const rt::ReadStatus s = rt::readRecord(kUnit, rec);
    if (s == rt::ReadStatus::End) break;
    // A frame that does not read is damage, unless the file's end cut it:
    // then the file ends before its last record, as an empty one does.
    if (s != rt::ReadStatus::Ok) {
      std::error_code ec;
      const std::uintmax_t size = std::filesystem::file_size(rt::fileName(kUnit), ec);
      const std::int32_t at = rt::tell(kUnit);
      if (!ec && at >= 0 && static_cast<std::uintmax_t>(at) >= size)
        restartEnd(" >>>> RESTART FILE ENDS BEFORE ITS LAST RECORD (fort.7)", double(sums.size() + 1));
      restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", double(sums.size() + 1));
    }
    RecordSum sum;
    sum.add(rec.raw().data(), rec.raw().size());
    sums.push_back(sum.value());
    last.swap(rec.raw());
  }
  rt::rewind(kUnit);
  // Only a last record of the check-sum record's length can be one: the
  // records of the analysis state are longer.
  if (sums.size() < 2 || last.size() != 8 + 8 * (sums.size() - 1)) return;
  std::int32_t mark = 0, count = 0;
  std::memcpy(&mark, last.data(), 4);
  std::memcpy(&count, last.data() + 4, 4);
  if (mark != kSumsMark || count != static_cast<std::int32_t>(sums.size() - 1))
    restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", double(sums.size()), count);
  for (std::size_t k = 0; k + 1 < sums.size(); ++k) {
    std::uint64_t kept = 0;
    std::memcpy(&kept, last.data() + 8 + 8 * k, 8);
    if (kept != sums[k]) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", double(k + 1));
  }
}

void openForRestore() {
  if (!rt::isOpen(kUnit) && !rt::exists(kFile)) restartEnd(" >>>> START2: RESTART FILE NOT FOUND (fort.7)");
  connect();
  rt::rewind(kUnit);
}

void beginRestore(Reader& rd, Positions& pos, std::span<const int> sizes, int& gidMode, double& gidLength) {
  openForRestore();
  checkSums();
  rd.next();
  getPositions(rd, pos);
  checkSignature(rd, sizes);
  if (rd.atEnd()) return;
  rd.get(gidMode);
  rd.get(gidLength);
  if (gidMode > gid::Binary || !(gidLength >= -1.0 && gidLength < 9.0e15))
    restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", gidMode, gidLength);
  if (rd.atEnd()) return;
  rd.get(pos.unit24);
  rd.get(pos.unit34);
  if (pos.unit24 < 0 || pos.unit34 < 0)
    restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", pos.unit24, pos.unit34);
}

void resumeAfter(int lastIncrement, const char* stage) {
  const int savedStage = ctl->ISTAGE, savedIncrement = ctl->IINCS;
  if (ctl->IINCS >= lastIncrement) {
    ctl->ISTAGE += 1;
    ctl->IINCS = 1;
  } else {
    ctl->IINCS += 1;
  }
  ctl->INCR1 = ctl->IINCS;
  ctl->ISTAG1 = ctl->ISTAGE;
  // A resume that finds nothing to run ends at once and without an error:
  // say so, and say where a resume that has work takes it up.
  const std::string word(stage);
  std::string line = " RESTART: SAVED AFTER INCREMENT " + std::to_string(savedIncrement) + " OF " +
                     std::to_string(lastIncrement) + " OF " + word + " " + std::to_string(savedStage);
  if (ctl->ISTAGE > ctl->ILAST)
    line += ", AND THE DATA FILE RUNS " + std::to_string(ctl->ILAST) + " " + word +
            (ctl->ILAST == 1 ? "" : "S") + ": NOTHING LEFT TO RUN (GIVE MORE " + word + "S TO GO ON)";
  else
    line += "; GOING ON FROM " + word + " " + std::to_string(ctl->ISTAGE) + ", INCREMENT " +
            std::to_string(ctl->IINCS);
  rt::writeRecord(6, line);
}

void writeRestartLines(int pass) {
  rt::writeRecord(2, std::string(80, '='));
  rt::write(2, "('####---> RESTART   Nro.:',I5)", {pass});
}

void gidResult(std::int32_t& mode, double& length) {
  // The GiD result file ends here a gzip member (binary and compressed
  // modes), so that a restore can cut it back to this length.
  const gid::GiDFile gidRes{ctl->IGIDRES};
  mode = -1;
  length = -1.0;
  if (gid::isOpen(gidRes)) {
    mode = gid::postMode(gidRes);
    length = static_cast<double>(gid::resumePoint(gidRes));
  }
}

void putFirstRecord(rt::RecordOut& r, const Positions& p, std::span<const int> sizes, std::int32_t gidMode,
                    double gidLength) {
  putPositions(r, p);
  putSignature(r, sizes);
  r.put(gidMode).put(gidLength);
  r.put(static_cast<std::int32_t>(p.unit24)).put(static_cast<std::int32_t>(p.unit34));
}

struct Save::Job {
  SaveRoutines program;
  // Into a new file, so that a save cut short leaves the one before whole.
  rt::PlacedRecords file{kUnit, kFile, kOpen};
  std::vector<rt::RecordOut> later;
  std::vector<std::int64_t> at;     // where each of them starts
  std::vector<std::uint64_t> sums;  // of record 1 and of them
  // The check sums' record starts at `end`; the file ends at `total`.
  std::int64_t firstLength = 0, end = 0, total = 0;
  std::thread writer;

  explicit Job(const SaveRoutines& p) : program(p) {}
  void write() {
    for (std::size_t k = 0; k < later.size(); ++k) {
      RecordSum sum;
      sum.add(later[k]);
      sums[k + 1] = sum.value();
    }
    if (!file.markUnfinished(0)) return;
    for (std::size_t k = 0; k < later.size(); ++k)
      if (!file.write(at[k], later[k])) return;
    file.endAt(total);
  }
  void wait() {
    if (writer.joinable()) writer.join();
  }
  rt::RecordOut first(const Positions& p, std::int32_t gidMode, double gidLength) const {
    rt::RecordOut r;
    putFirstRecord(r, p, program.signature(), gidMode, gidLength);
    return r;
  }
};

Save::Save() = default;
Save::Save(Save&&) noexcept = default;
Save& Save::operator=(Save&& o) noexcept {
  if (job_) job_->wait();
  job_ = std::move(o.job_);
  return *this;
}
Save::~Save() {
  if (job_) job_->wait();
}

Save beginSave(const SaveRoutines& program) {
  Save s;
  s.job_ = std::make_unique<Save::Job>(program);
  Save::Job& j = *s.job_;
  program.laterRecords(j.later);
  // Record 1 with positions of the count the save takes: its length.
  Positions shape;
  shape.curves.allocate(std::max(ctl->NCURV, 0) + 1);
  j.firstLength = j.file.framedLength(j.first(shape, -1, -1.0));
  std::int64_t at = j.firstLength;
  for (const rt::RecordOut& r : j.later) {
    j.at.push_back(at);
    at += j.file.framedLength(r);
  }
  j.end = at;
  j.sums.assign(j.later.size() + 1, 0);
  j.total = at + j.file.framedLength(sumsRecord(j.sums));
  try {
    j.writer = std::thread([&j] { j.write(); });
  } catch (const std::system_error&) {
    j.write();  // no thread: the caller writes them
  }
  return s;
}

std::int64_t Save::bytes() const { return job_ ? job_->total : 0; }

void Save::end() {
  Job& j = *job_;
  Positions p;
  takePositions(p, j.program.curves);
  std::int32_t gidMode = -1;
  double gidLength = -1.0;
  j.program.gidResult(gidMode, gidLength);
  const rt::RecordOut first = j.first(p, gidMode, gidLength);
  // Every field of record 1 has a fixed length.
  if (j.file.framedLength(first) != j.firstLength) throw std::logic_error("restart record 1 changed length");
  RecordSum sum;
  sum.add(first);
  j.wait();
  j.sums[0] = sum.value();
  j.file.write(0, first);
  j.file.write(j.end, sumsRecord(j.sums));
  j.file.finish(j.total);
  job_.reset();
}

void putStageTables(rt::RecordOut& r3) {
  // Fixed-size tables of which a stage uses a few rows.
  for (auto* a : {&mdl.ACL, &mdl.TC, &mdl.FLEC, &mdl.FACTD, &mdl.FACTDM, &mdl.FACTDT}) putRows(r3, *a);
  r3.put(ctl->FACTA).put(ctl->FACTM);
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
  rd.get(ctl->FACTA);
  rd.get(ctl->FACTM);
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
