// Stiffness-update choice of every equilibrium iteration: whether the global
// matrix is formed and factorised anew or the last factors are reused.
#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "solid3d/iteration/iteration.h"

namespace zelk {

void ALGORV3D() {
  const bool first = ctl->IINCS == 1 && ctl->IITER == 1;
  switch (ctl->KRESL) {
    case 1:  // initial stiffness
      ctl->IREAS = first ? 1 : 2;
      break;
    case 2:  // full Newton-Raphson
      ctl->IREAS = 1;
      break;
    case 3:  // modified Newton-Raphson
      ctl->IREAS = ctl->IITER == 1 ? 1 : 2;
      break;
    case 4:  // initial stiffness, updated once per increment
      ctl->IREAS = first || ctl->IITER == 2 ? 1 : 2;
      break;
    default:
      ctl->IREAS = 2;
      rt::writeRecord(2, " VARIABLE KRESL IS NOT WELL DEFINED.");
      rt::writeRecord(2, " STOP IN SUBROUTINE :------ ALGORV3D");
      rt::stop(1, "zelk: the solution algorithm KRESL = " + std::to_string(ctl->KRESL) +
                      " of the increment card is not 1 to 4 (see " + rt::fileName(2) + ")");
  }
  // Restrained DOFs take their prescribed increment in the first solution only.
  if (ctl->IITER != 1 && mdl.FIXED.allocated())
    for (int i = 1; i <= ctl->NEQNS; ++i) mdl.FIXED(i) = 0.0;
}

}  // namespace zelk
