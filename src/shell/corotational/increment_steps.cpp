// The iterations of one corotational increment, with its load taken in
// smaller steps where Newton's iteration runs away.
//
// The tangent is the exact derivative of the element forces, also far from
// equilibrium: after a predictor that moves a thin flat plate along its
// tangent, the sides of its inclined triangles are stretched by the square of
// their slopes, and the tangent at that state carries the membrane forces of
// that stretch (on the slit ring plate 10^5 times the increment's load), whose
// compression softens it towards a buckling of the plate that is not there.
// A correction then outgrows the first correction of the increment, and the
// iterates run off until the system is singular. Smaller steps keep the
// spurious stretch below that: the same equilibrium states, reached more
// slowly only where the iteration needs it.
#include <cmath>
#include <functional>

#include "core/run/control.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/phase_clock.h"
#include "shell/corotational/corotational.h"
#include "shell/model/shell_module.h"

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

void reportCut(int iter, int parts) {
  const char* fmt =
      "(' *** INCREMENT',I6,' DIVERGES AT ITERATION',I4,' (RATIO =',ES11.3,'): STEP CUT TO 1/',I0,' OF IT')";
  rt::write(0, fmt, {ctl->IINCS, iter, ctl->RATIO, parts});
  if (rt::isOpen(ctl->LURES)) rt::write(ctl->LURES, fmt, {ctl->IINCS, iter, ctl->RATIO, parts});
}

}  // namespace

bool corotationalStepDiverges(int IITER, double RATIO) { return IITER >= 2 && !std::islessequal(RATIO, 1.0); }

void corotationalIncrementIterations(int& NCONV, const std::function<void()>& afterIteration) {
  const double factor = ctl->DFACT;
  if (!shl.J_TOTAL_RHS.allocated()) shl.J_TOTAL_RHS.allocate(6 * ctl->NPOIN);
  StepStart start;
  int done = 0;      // units of the increment taken
  int halvings = 0;  // the step in hand is kUnits >> halvings units
  while (done < kUnits) {
    const int units = kUnits >> halvings;
    ctl->DFACT = factor * units / kUnits;
    start.keep();
    ctl->IITER = 1;
    NCONV = 0;
    bool diverged = false;
    while (NCONV == 0 && ctl->IITER <= ctl->MITER) {
      ++phase::times.iterations;
      DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEANDSOLVEPOJECTEDSYSTEM();
      {
        const phase::Scope p(phase::forces);
        DKTOPT_COROTATIONAL_SCHEME_SEEK_CONVERGENCE(ctl->IITER, NCONV);  // the reactions once converged
        diverged = NCONV == 0 && halvings < kMaxHalvings && corotationalStepDiverges(ctl->IITER, ctl->RATIO);
        if (!diverged) DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
      }
      afterIteration();
      if (diverged) break;
      ++ctl->IITER;
    }
    if (diverged) {
      start.restore();
      ++halvings;
      reportCut(ctl->IITER, 1 << halvings);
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
