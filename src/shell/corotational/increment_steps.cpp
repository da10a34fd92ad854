// The iterations of one corotational increment, with its load taken in
// smaller steps where Newton's iteration fails.
//
// The tangent is the exact derivative of the element forces, also far from
// equilibrium: after a predictor that moves a thin flat plate along its
// tangent, the sides of its inclined triangles are stretched by the square of
// their slopes, and the tangent at that state carries the membrane forces of
// that stretch (on the slit ring plate 10^5 times the increment's load), whose
// compression softens it towards a buckling of the plate that is not there.
// The iterates then run off until the system is singular. Smaller steps keep
// the spurious stretch below that: the same equilibrium states, reached more
// slowly only where the iteration needs it.
//
// A step is cut only once it has failed: its system singular, an element
// without area or not finite, or the iteration limit reached unconverged. A
// correction that grows for a few iterations near a limit point is no proof
// that Newton fails (the pull-out cylinder goes through such increments), and
// an increment that never fails runs the iterations of plain Newton, bit for
// bit.
#include <functional>
#include <string>
#include <string_view>

#include "core/run/control.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/parallel_guard.h"
#include "runtime/phase_clock.h"
#include "runtime/text.h"
#include "shell/corotational/corotational.h"
#include "shell/model/shell_module.h"
#include "solvers/family/solver_state.h"

namespace zelk {

namespace {

// A step is halved at most this many times: 64 steps for one increment.
constexpr int kMaxHalvings = 6;
constexpr int kUnits = 1 << kMaxHalvings;

// What the iterations of a step change, kept at its start.
struct StepStart {
  rt::Array<double> coords, triads, ddisp, tdisp, load;
  void keep() {
    coords = shl.COORD_ITERATED;
    triads = shl.mTs;
    ddisp = shl.DDISP;
    tdisp = shl.TDISP;
    load = shl.J_TOTAL_RHS;
  }
  void restore() const {
    shl.COORD_ITERATED = coords;
    shl.mTs = triads;
    shl.DDISP = ddisp;
    shl.TDISP = tdisp;
    shl.J_TOTAL_RHS = load;
  }
};

// Thrown from a step that failed while it may still be halved.
struct StepFailure {
  std::string why;
};

// Set while the step in hand may be halved; read by the element loops' threads.
bool cutLeft = false;

// cutLeft for the iterations of one step, false again however they end.
class CutAllowed {
 public:
  explicit CutAllowed(bool allowed) { cutLeft = allowed; }
  ~CutAllowed() { cutLeft = false; }
  CutAllowed(const CutAllowed&) = delete;
  CutAllowed& operator=(const CutAllowed&) = delete;
};

// The solver's singular system is a failure of the step while a cut is
// left: the solver ends the run through a program of our own meanwhile.
class SingularSystemCuts {
 public:
  SingularSystemCuts() : kept_(slv.caller), prog_(slv.caller ? *slv.caller : slv.v3d) {
    prog_.runEnd = [end = prog_.runEnd](double V1, double V2, std::string_view why) {
      if (rt::rtrim(ctl->STOP_TEXT).rfind(">>>> SINGULAR SYSTEM", 0) == 0)
        corotationalStepFails("SINGULAR SYSTEM");
      if (end) end(V1, V2, why);
      writeReasonLine(why);
      endRunWithErrorBlock(V1, V2, ctl->STOP_TEXT, why.empty() ? std::string_view(ctl->STOP_TEXT) : why);
    };
    slv.caller = &prog_;
  }
  ~SingularSystemCuts() { slv.caller = kept_; }
  SingularSystemCuts(const SingularSystemCuts&) = delete;
  SingularSystemCuts& operator=(const SingularSystemCuts&) = delete;

 private:
  const SolverProgram* kept_;
  SolverProgram prog_;
};

// The convergence test accepts an unconverged step at the iteration limit;
// while a cut is left the step is cut there instead, so the test is shown a
// limit one further.
class LimitDeferred {
 public:
  explicit LimitDeferred(bool defer) : limit_(ctl->MITER) {
    if (defer) ctl->MITER = limit_ + 1;
  }
  ~LimitDeferred() { ctl->MITER = limit_; }
  LimitDeferred(const LimitDeferred&) = delete;
  LimitDeferred& operator=(const LimitDeferred&) = delete;

 private:
  int limit_;
};

void reportCut(int iter, const std::string& why, int parts) {
  const char* fmt = "(' *** INCREMENT',I6,' FAILS AT ITERATION',I4,' (',A,'): STEP CUT TO 1/',I0,' OF IT')";
  rt::write(0, fmt, {ctl->IINCS, iter, why, parts});
  if (rt::isOpen(ctl->LURES)) rt::write(ctl->LURES, fmt, {ctl->IINCS, iter, why, parts});
}

}  // namespace

void corotationalStepFails(std::string_view why) {
  if (!cutLeft) return;
  rt::refuseInParallelLoop();  // the loop runs again on one thread and fails there
  throw StepFailure{std::string(why)};
}

void corotationalIncrementIterations(int& NCONV, const std::function<void()>& afterIteration) {
  const double factor = ctl->DFACT;
  if (!shl.J_TOTAL_RHS.allocated()) shl.J_TOTAL_RHS.allocate(6 * ctl->NPOIN);
  const int miter = ctl->MITER;
  const SingularSystemCuts singular;
  StepStart start;
  int done = 0;      // units of the increment taken
  int halvings = 0;  // the step in hand is kUnits >> halvings units
  while (done < kUnits) {
    const int units = kUnits >> halvings;
    ctl->DFACT = factor * units / kUnits;
    start.keep();
    ctl->IITER = 1;
    NCONV = 0;
    std::string failure;
    try {
      const CutAllowed allowed(halvings < kMaxHalvings);
      const LimitDeferred limit(cutLeft);
      while (NCONV == 0 && ctl->IITER <= miter) {
        ++phase::times.iterations;
        DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEANDSOLVEPOJECTEDSYSTEM();
        {
          const phase::Scope p(phase::forces);
          DKTOPT_COROTATIONAL_SCHEME_SEEK_CONVERGENCE(ctl->IITER, NCONV);  // the reactions once converged
          DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
        }
        afterIteration();
        ++ctl->IITER;
      }
      if (NCONV == 0 && cutLeft) {
        --ctl->IITER;
        failure = "NOT CONVERGED, RATIO =" + rt::format("(ES11.3)", {ctl->RATIO});
      }
    } catch (const StepFailure& f) {
      failure = f.why;
    }
    if (!failure.empty()) {
      start.restore();
      ++halvings;
      reportCut(ctl->IITER, failure, 1 << halvings);
      continue;
    }
    done += units;
    // A step that went through lets the next one be twice as long where it
    // keeps to the halves of the increment.
    if (halvings > 0 && done % (2 * units) == 0) --halvings;
  }
  ctl->DFACT = factor;
}

}  // namespace zelk
