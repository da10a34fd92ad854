// The restart file on channel 7, shared by the 3D and plane programs:
// unformatted records, every array written with its two extents (first
// extent, then the product of the others) ahead of its values (of a fixed
// size table only the rows in use, see putRows), so that a
// restore can bring back arrays a fresh run allocates only later and can
// tell a file of another model from its own; a file that cannot be read
// whole ends the run with a message. Also the byte positions of the output
// files and curve files, taken at a save and applied at a restore.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/array.h"
#include "runtime/records.h"

namespace zelk::restart {

constexpr int kUnit = 7;
inline constexpr const char* kFile = "fort.7";

[[noreturn]] void restartEnd(const std::string& text, double v1 = 0, double v2 = 0);
// Channel 7 on "fort.7", kept open between saves.
void connect();

template <class T>
void putArray(rt::RecordOut& r, const rt::Array<T>& a) {
  const std::int32_t n1 = a.allocated() ? static_cast<std::int32_t>(a.extent(1)) : 0;
  const std::int32_t n2 = n1 > 0 ? static_cast<std::int32_t>(a.size() / n1) : 0;
  r.put(n1).put(n2);
  // In place: the databases are the most of a restart record; the arrays
  // stand still until it is written.
  if constexpr (std::is_same_v<T, int>)
    r.putInPlace(std::span<const std::int32_t>(a.data(), a.size()));
  else
    r.putInPlace(std::span<const double>(a.data(), a.size()));
}

// A table of which only the leading rows are in use (the fixed-size load
// and step tables): its extents, the first one negated to mark the form,
// the count of rows up to the last that holds a non-zero entry, and those
// rows of every column. A restore gives the other rows zeros.
template <class T>
void putRows(rt::RecordOut& r, const rt::Array<T>& a) {
  if (!a.allocated() || a.size() == 0) {
    putArray(r, a);
    return;
  }
  const long n1 = a.extent(1), n2 = static_cast<long>(a.size()) / n1;
  long used = 0;
  for (long c = 0; c < n2; ++c)
    for (long i = n1; i > used; --i)
      if (a.data()[c * n1 + i - 1] != T{}) {
        used = i;
        break;
      }
  r.put(static_cast<std::int32_t>(-n1))
      .put(static_cast<std::int32_t>(n2))
      .put(static_cast<std::int32_t>(used));
  for (long c = 0; c < n2; ++c) {
    if constexpr (std::is_same_v<T, int>)
      r.put(std::span<const std::int32_t>(a.data() + c * n1, static_cast<std::size_t>(used)));
    else
      r.put(std::span<const double>(a.data() + c * n1, static_cast<std::size_t>(used)));
  }
}

// A check sum of a record's bytes, eight at a time: any one value altered
// changes it.
class RecordSum {
 public:
  void add(const char* p, std::size_t n);
  void add(const rt::RecordOut& r);
  std::uint64_t value() const;

 private:
  std::uint64_t h_ = 0x243F6A8885A308D3ull;
  std::uint64_t count_ = 0;
  unsigned char part_[8] = {};
  int have_ = 0;
  void word(std::uint64_t w);
};

// The last record of a file of this build holds the check sums of the
// records before it (a mark, their count, the sums): a restore reads the
// whole file and compares them before it takes anything from it. A file
// without that record (of an earlier build) is read as it stands, every
// value checked as it is taken.
rt::RecordOut sumsRecord(const std::vector<std::uint64_t>& sums);
void checkSums();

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
    if (!std::isfinite(v)) damagedValue();
  }
  bool atEnd() const { return rec_.remaining() == 0; }
  void getSpan(std::span<double> v) {
    if (rec_.get(v) != rt::ReadStatus::Ok) restartEnd(" >>>> RESTART FILE IS SHORT (fort.7)");
    checkFinite(v.data(), v.size());
  }
  void getSpan(std::span<std::int32_t> v) {
    if (rec_.get(v) != rt::ReadStatus::Ok) restartEnd(" >>>> RESTART FILE IS SHORT (fort.7)");
  }
  // An array the model reader has already sized must match; one that is
  // not allocated yet (or is reallocated on restore) takes the stored
  // extents with the given rank.
  template <class T>
  void getArray(rt::Array<T>& a, int rank, bool resize) {
    int n1 = 0, n2 = 0, used = -1;
    get(n1);
    get(n2);
    if (n1 < 0) {  // leading rows only (putRows)
      if (n1 == std::numeric_limits<int>::min()) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)");
      n1 = -n1;
      get(used);
      if (n1 <= 0 || used < 0 || used > n1) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", n1, used);
    }
    if (n2 < 0) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)");
    const std::size_t n = static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2);
    // Extents that ask for more values than the record holds are altered
    // ones: nothing is sized from them.
    const std::size_t stored = used >= 0 ? static_cast<std::size_t>(used) * static_cast<std::size_t>(n2) : n;
    if (stored > rec_.remaining() / sizeof(T)) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", n1, n2);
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
    if (used >= 0) {
      a.fill(T{});
      for (long c = 0; c < n2; ++c) getValues(a.data() + c * n1, static_cast<std::size_t>(used));
    } else {
      getValues(a.data(), a.size());
    }
  }

 private:
  template <class T>
  void getValues(T* v, std::size_t n) {
    rt::ReadStatus s;
    if constexpr (std::is_same_v<T, int>)
      s = rec_.get(std::span<std::int32_t>(v, n));
    else
      s = rec_.get(std::span<double>(v, n));
    if (s != rt::ReadStatus::Ok) restartEnd(" >>>> RESTART FILE IS SHORT (fort.7)");
    if constexpr (!std::is_same_v<T, int>) checkFinite(v, n);
  }
  // The program keeps no value that is not finite: one read is damage.
  static void checkFinite(const double* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (!std::isfinite(v[i])) damagedValue();
  }
  [[noreturn]] static void damagedValue() { restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)"); }

  rt::RecordIn rec_;
};

// The byte positions that open record 1: the data file, the listing,
// channels 4 and 8, the dynamic data file (taken in dynamic runs only, never
// applied), the lengths of the curve files and the two curve-output counts.
struct Positions {
  int data = 0, listing = 0, unit4 = 0, unit8 = 0, dynamic = 0;
  rt::Array<int> curves;  // NCURV + 1 entries
  // The plane program's increment records and copy of the displacements
  // (channels 24 and 34), at the end of record 1; -1 in a file of the
  // layout before, which the resume starts afresh as it did.
  int unit24 = -1, unit34 = -1;
};
// The program's curve-file routine: lengths taken (ITASK != 0) or applied.
using CurveFiles = void (*)(int ITASK, rt::Array<int>& lengths);
// Takes them, with the outputs they are lengths of flushed up to them (the
// curve files closed), so that a kill after the save leaves each file whole
// up to its saved length.
void takePositions(Positions& p, CurveFiles curves);
void putPositions(rt::RecordOut& r, const Positions& p);
void getPositions(Reader& rd, Positions& p);
// Puts the data file back at its position and cuts the outputs and the
// curve files back to theirs.
void applyPositions(Positions& p, CurveFiles curves);

// The sizes of the model a file belongs to; a file of another model ends
// the restore.
void putSignature(rt::RecordOut& r, std::span<const int> sizes);
void checkSignature(Reader& rd, std::span<const int> sizes);

// Channel 7 at its start for a restore; a missing file ends the run.
void openForRestore();
// The opening of a restore: channel 7 opened, the first record's positions,
// the model's sizes checked and the GiD result file's post mode and length
// and the lengths of channels 24 and 34 (left as passed in when a file of an
// older layout has none; values out of range end the run as a damaged file).
void beginRestore(Reader& rd, Positions& pos, std::span<const int> sizes, int& gidMode, double& gidLength);
// The restored run starts after the saved increment: the next one of the
// stage, or the first of the next stage when the saved one was the last.
// The console tells which, or that the data file runs no stage beyond the
// saved one; `stage` is the program's word for a stage.
void resumeAfter(int lastIncrement, const char* stage);
// The lines that mark the restore in the listing.
void writeRestartLines(int pass);

// The 3D GiD result file's post mode and length (-1, -1 when none is open).
void gidResult(std::int32_t& mode, double& length);

// Record 1: the positions, the sizes of the model, the GiD result file's
// post mode and length, and the lengths of channels 24 and 34.
void putFirstRecord(rt::RecordOut& r, const Positions& p, std::span<const int> sizes, std::int32_t gidMode,
                    double gidLength);

// What a program's save is made of.
struct SaveRoutines {
  CurveFiles curves;
  std::array<int, 8> (*signature)();
  void (*gidResult)(std::int32_t& mode, double& length);
  // Records 2 on, the analysis state.
  void (*laterRecords)(std::vector<rt::RecordOut>& records);
};

// A save in two steps, so that the end of an increment waits for the
// longer of the restart file and the results instead of both. Records 2 on
// hold the analysis state, final once the increment is committed: begun
// then, they go to the file on a thread of their own while the results are
// written. Record 1 holds where the output files end, known only after
// them: end() writes it last, in the bytes kept for it. The records go to
// a new file beside fort.7 that end() renames over it, so that a save cut
// short (a failed write, a stopped run) leaves the save before whole and
// removes its new file. Where fort.7 is not a regular file of its own (a
// link to a device), they go into it: until end() its first frame reads as
// damaged, and a save cut short leaves no file a restore accepts. Nothing
// may change the arrays the records hold before end().
class Save {
 public:
  Save();
  Save(Save&&) noexcept;
  Save& operator=(Save&&) noexcept;
  ~Save();  // waits for the thread
  explicit operator bool() const { return job_ != nullptr; }
  // Takes the positions, writes record 1 and leaves channel 7 at the file's
  // end; a write that failed on the way ends the run as the channel's
  // write does.
  void end();
  // The length of the file being written (0 once it has ended).
  std::int64_t bytes() const;

 private:
  struct Job;
  std::unique_ptr<Job> job_;
  friend Save beginSave(const SaveRoutines& program);
};

Save beginSave(const SaveRoutines& program);

// Load and time tables, accumulated load factor and its stage copy, the
// boundary conditions of the stage and the node numbering, in one order.
void putStageTables(rt::RecordOut& r);
void getStageTables(Reader& rd);
// Reactions and total displacements.
void putReactions(rt::RecordOut& r);
void getReactions(Reader& rd);

// Position of channel UNIT (ITASK != 0) or its positioning at POS (0).
void LASTLINE(int ITASK, int POS, int UNIT, int& IRES);
// Lengths of the curve files 1..count (ITASK != 0), or each cut back to its length (0).
void curvePositions(int ITASK, rt::Array<int>& ILCUR, int count);
// Name of history-curve file i: listing stem, ".", two letters.
std::string curveName(int i);

}  // namespace zelk::restart
