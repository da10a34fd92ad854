/*
 * Gives the sparse solver's entry points empty bodies that leave their arguments untouched; only
 * the state reset does work. It cannot be linked together with sparse_assembly.cpp, which defines
 * some of the same functions.
 */
#include "solvers/solvers.h"
namespace zelk {
void PARD_NEIGHBORNODES_V3D() {}
void PARD_NEIGHBORNODES_V2D() {}
void PARD_POSVECTORS_V3D() {}
void PARD_POSVECTORS_V2D() {}
void STARTENDPARDISO_V3D(int) {}
void STARTENDPARDISO_V2D(int) {}
void ASSEMBLEPARDISO_V3D(int, int, const SolverElement&) {}
void ASSEMBLEPARDISO_V2D(int, const SolverElement&) {}
void MAINSOLVERPARDISO_V3D(int) {}
void MAINSOLVERPARDISO_V2D(int) {}
void SOLVER_PARDISO_NON_SYM(const double*, const double*, double*, const int*, const int*, int, int, int) {}
void setSolverThreads(int) {}
void SolverState::reset() { *this = SolverState{}; }
}  // namespace zelk
