// Solver entries of the three programs: the solver code picks the path.
#include "core/run/control.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {
// A code that selects no path must not let the run go on with the result
// vector of the last solution.
[[noreturn]] void noPath(const SolverProgram& prog, int MODE) {
  solv::runEnd(prog, ">>>> SOLVER CODE WITHOUT A SOLUTION PATH (CODE, MODE)", ctl->NSOLV, MODE);
}
}  // namespace

void SOLVER_V3D(int MODE) {
  switch (ctl->NSOLV) {
    case 1:
      FRONT_V3D(MODE);
      break;
    case 2:
      SOLV_LU_V3D(MODE);
      break;
    case 3:
      GMRES_V3D(MODE);
      break;
    case 4:
      SOLV_CHO_V3D(MODE);
      break;
    case 5:
      SOLV_LDL_V3D(MODE);
      break;
    case 6:
      // The pattern is built at every solution of a stage's first increment;
      // the factorisation reuses its analysis while the pattern is the same.
      if (ctl->IINCS == 1) STARTENDPARDISO_V3D(1);
      MAINSOLVERPARDISO_V3D(MODE);
      break;
    default:
      noPath(slv.v3d, MODE);
  }
}

void SOLVER_V2D(int MODE) {
  switch (ctl->NSOLV) {
    case 1:
      FRONT_V2D(MODE);
      break;
    case 2:
      SOLV_LU_V2D(MODE);
      break;
    case 3:
      GMRES_V2D(MODE);
      break;
    case 4:
      SOLV_CHO_V2D(MODE);
      break;
    case 5:
      SOLV_LDL_V2D(MODE);
      break;
    case 6:
      if (ctl->IITER == 1) STARTENDPARDISO_V2D(1);
      MAINSOLVERPARDISO_V2D(MODE);
      break;
    default:
      noPath(slv.v2d, MODE);
  }
}

// The beam program solves every path on its own element routines (the
// solid program's copies would find no solid elements in a beam run).
void SOLVER_B3D(int MODE) {
  switch (ctl->NSOLV) {
    case 1:
      FRONT_B3D(MODE);
      break;
    case 2:
      SOLV_LU_B3D(MODE);
      break;
    case 3:
      GMRES_B3D(MODE);
      break;
    case 4:
      SOLV_CHO_B3D(MODE);
      break;
    case 5:
      SOLV_LDL_B3D(MODE);
      break;
    case 6:
      // The pattern is built at the first solution of a stage (its
      // numbering is new) and kept for the rest of it.
      if ((ctl->IINCS == 1 && ctl->IITER <= 1 && MODE == 1) || slv.N_PARD != ctl->NEQ ||
          !slv.IA_PARD.allocated())
        STARTENDPARDISO_B3D(1);
      MAINSOLVERPARDISO_B3D(MODE);
      break;
    case 10:
      SOLV_GAUS(MODE);
      break;
    default:
      noPath(slv.b3d, MODE);
  }
}

}  // namespace zelk
