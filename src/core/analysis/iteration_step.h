// One equilibrium iteration of the 3D and plane drivers: the same sequence of
// steps, each through the program's own routine.
#pragma once

#include <functional>

#include "core/run/run_clock.h"

namespace zelk {

// A step whose time goes to the running computing-time total.
template <class F>
void timed(F&& step) {
  double t1 = 0.0, t2 = 0.0;
  TIMUSE(t1);
  step();
  TIMUSE(t2);
  CPUTIM(t1, t2);
}

struct IterationRoutines {
  void (*ALGOR)();
  void (*EQFOR0)();
  void (*SOLVER)(int);
  void (*ARCLE)();
  void (*UPDAT)(int);
  void (*RESIDU)();
  void (*EQFOR1)();
  void (*CONVER)();
  void (*FINISH)();
  void (*OUTPUT)(int);
};

// Stiffness choice, Newmark forces of the step (dynamic, first iteration),
// solution, arc length (when the card asks for it), update, internal forces,
// inertia forces (dynamic), convergence test, commit (IPATH 2), listing
// (NOUTP(1) > 0) and the console line, for the iteration ctl->IITER.
void equilibriumIteration(const IterationRoutines& r);

// The routines that close a converged increment of the plane and beam
// programs.
struct IncrementRoutines {
  void (*FINISH)();
  void (*MENERG)();
  void (*DAMAGE)();
  void (*OUTPUT)(int);
  void (*POSPRO)(int);
};

// Commit (IPATH 1), energies, damage, listing (NOUTP(1) = 0) and the
// post-process files (IPOSTF > 0) of a converged increment. `stateFinal`
// runs where the increment's state no longer changes, ahead of the listing.
void closeConvergedIncrement(const IncrementRoutines& r, const std::function<void()>& stateFinal = {});

}  // namespace zelk
