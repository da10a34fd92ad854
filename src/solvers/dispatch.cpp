// Solver entries of the three programs: the solver code picks the path.
#include "core/control.h"
#include "solvers/solvers.h"

namespace zelk {

void SOLVER_V3D(int MODE) {
  switch (ctl.NSOLV) {
    case 2: SOLV_LU_V3D(MODE); break;
    case 6:
      // The pattern is built at every solution of a stage's first increment;
      // the factorisation reuses its analysis while the pattern is the same.
      if (ctl.IINCS == 1) STARTENDPARDISO_V3D(1);
      MAINSOLVERPARDISO_V3D(MODE);
      break;
    default: break;  // codes without a path leave every array as it was
  }
}

void SOLVER_V2D(int MODE) {
  switch (ctl.NSOLV) {
    case 2: SOLV_LU_V2D(MODE); break;
    case 6:
      if (ctl.IITER == 1) STARTENDPARDISO_V2D(1);
      MAINSOLVERPARDISO_V2D(MODE);
      break;
    default: break;
  }
}

void SOLVER_B3D(int MODE) {
  switch (ctl.NSOLV) {
    case 2: SOLV_LU_B3D(MODE); break;
    default: break;
  }
}

}  // namespace zelk
