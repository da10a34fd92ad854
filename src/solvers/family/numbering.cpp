// Equation numbering: free DOFs get 1..NEQ in DOF order, restrained ones 0.
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {
void numberEquations() {
  ctl->NEQ = 0;
  mdl.IPERM.fill(0);
  for (int i = 1; i <= ctl->NEQNS; ++i) {
    if (mdl.IFFIX(i, 1) == 0) mdl.IPERM(i) = ++ctl->NEQ;
  }
}
}  // namespace

void PERMUTV3D() { numberEquations(); }
void PERMUT_V2D() { numberEquations(); }
void PERMUT_B3D() { numberEquations(); }

}  // namespace zelk
