// Where the time of a run goes, by phase: processor time of the whole
// process (the factorisation's threads included, and BLAS or OpenMP threads
// that spin while the main thread works), processor time of the main
// thread, and elapsed time, with the counts of iterations, analyses,
// factorisations and conjugate-gradient iterations per increment.
// Off unless ZELK_PHASE_TIMES names a file; the benchmarks read that file.
// Phases nest: the time of an inner phase is not counted in the outer one.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace zelk::phase {

enum Id : int {
  other,            // nothing below (input, set-up, the driver's own work)
  constitutive,     // material-point updates (laws, layer records)
  elementMatrices,  // element stiffness (B^T D B and the tangent fetch)
  assembly,         // adding element matrices into the global system
  analysis,         // ordering and symbolic factorisation
  factorisation,    // numeric factorisation
  solution,         // forward and back substitution, refinement
  forces,           // strains, internal forces, update, convergence test
  output,           // listing, curves, results files
  kCount
};

struct Clock {
  bool on = false;
  Id current = other;
  double lastCpu = 0.0, lastMain = 0.0, lastWall = 0.0;
  // Elapsed time per phase since the last full mark, from the light marks of
  // the element loops: reading the process's processor time costs a system
  // call that walks every thread, too dear per Gauss point (it had slowed a
  // run by half). A full mark shares the processor time of its interval out
  // in these proportions.
  double lastLight = 0.0;
  double pending[kCount] = {};
  // The thread that started the clock: the only one that marks. The
  // element loops' other threads pass their marks by.
  std::thread::id owner;
  double cpu[kCount] = {}, main[kCount] = {}, wall[kCount] = {};
  // Counts of the increment under way.
  // givenUp: element loops that their threads gave up, run again on one;
  // abandoned: conjugate-gradient iterations of solutions given up for a factorisation;
  // single: factorisations in single precision (among `factorisations`).
  long analyses = 0, factorisations = 0, iterations = 0, krylov = 0, givenUp = 0, abandoned = 0, single = 0;
  // The last positive definite factorisation's stored values and flops (a
  // benchmark's floor is made of them).
  double factorValues = 0.0, factorFlops = 0.0;
  std::string file;
  // Each increment's row is added to the file at its end, which the first
  // row starts afresh: the file holds every increment so far, and keeps
  // them when the run is killed.
  struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, CloseFile> out;
  bool failed = false;  // said once; the run goes on without the file

  void start();                       // reads ZELK_PHASE_TIMES
  void enter(Id p);                   // charges the time since the last mark to the current phase
  void enterLight(Id p);              // the same, reading only the elapsed-time clock
  void endIncrement(long increment);  // its row into the file (when on)
  void reset() { *this = Clock{}; }

 private:
  void writeRow(long increment);
};

inline Clock times;

// The time of one block charged to phase p, marked by Mark. Only the thread
// that started the clock marks: the element loops' other threads pass by.
template <void (Clock::*Mark)(Id)>
class BasicScope {
 public:
  explicit BasicScope(Id p)
      : on_(times.on && std::this_thread::get_id() == times.owner), prev_(on_ ? times.current : other) {
    if (on_) (times.*Mark)(p);
  }
  ~BasicScope() {
    if (on_) (times.*Mark)(prev_);
  }
  BasicScope(const BasicScope&) = delete;
  BasicScope& operator=(const BasicScope&) = delete;

 private:
  bool on_;
  Id prev_;
};

using Scope = BasicScope<&Clock::enter>;
// A block inside a loop over elements or points, entered thousands of times
// per iteration: marked with the elapsed-time clock only.
using LightScope = BasicScope<&Clock::enterLight>;

inline void countAnalysis() { ++times.analyses; }
inline void countFactorisation() { ++times.factorisations; }
inline void countGivenUp() { ++times.givenUp; }

}  // namespace zelk::phase
