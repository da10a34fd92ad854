/*
 * Calls a program's routines through function tables in a fixed order, one sequence per iteration
 * and one per converged increment; IPATH (2 or 1) and NOUTP(1) (positive or 0) decide which of the
 * two commits and lists.
 */
#include "core/analysis/iteration_step.h"

#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/model_arrays.h"

namespace zelk {

void equilibriumIteration(const IterationRoutines& r) {
  r.ALGOR();
  if (ctl->IDINA == 1 && ctl->IITER == 1) r.EQFOR0();
  r.SOLVER(1);
  if (ctl->IARCL != 0) r.ARCLE();
  timed([&] { r.UPDAT(1); });
  timed([&] { r.RESIDU(); });
  if (ctl->IDINA == 1) r.EQFOR1();
  timed([&] { r.CONVER(); });
  if (ctl->IPATH == 2) r.FINISH();
  if (mdl.NOUTP(1) > 0) timed([&] { r.OUTPUT(2); });
  MAKINA("Write_time__CMD");
}

void closeConvergedIncrement(const IncrementRoutines& r, const std::function<void()>& stateFinal) {
  keepResultFiles();
  if (ctl->IPATH == 1) r.FINISH();
  r.MENERG();
  r.DAMAGE();
  // The argument defaults to empty, and calling an empty std::function throws.
  if (stateFinal) stateFinal();
  timed([&] {
    if (mdl.NOUTP(1) == 0) r.OUTPUT(1);
  });
  timed([&] {
    if (ctl->IPOSTF > 0) r.POSPRO(1);
  });
}

}  // namespace zelk
