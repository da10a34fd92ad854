// The residual pass of the small-deformation road. The laminate's
// membrane-bending coupling is in its matrices about the mid-surface, where
// the nodes and the loads are: no correction of the loads is needed.
#include "shell/residual/residual.h"

namespace zelk {

void DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS() {
  DKTOPTEVALGENERALIZEDSTRESSES();
  DKTOPTIMPORTCONSTITUTIVEINFO(1);
  DKTOPTINTEGRATIONSCHEME();
  // The shear forces come from the moments the elements carry, which the
  // integration has just set for the inelastic ones.
  DKTOPTSMOOTHBEND();
}

}  // namespace zelk
