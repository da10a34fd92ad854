// Linear equation solvers: one family for the 3D, plane and beam programs.
//
// Every program reaches its solution path through its dispatch entry
// (SOLVER_V3D, SOLVER_V2D, SOLVER_B3D) with the solve mode: 1 assembles the
// residual forces ELOAD with the prescribed values FIXED and writes ASDIS;
// any other mode assembles the reference loads RLOAD with FIXWO and writes
// column 1 of DISPM. The solver code is ctl->NSOLV.
//
// Shared state read and written (model arrays in `mdl`, control variables in
// `ctl`, indexed by DOF index 1..NEQNS unless said otherwise):
//   ctl: NSOLV, NEQNS, NEQ, NBAND, NBANDR, NBANDI, MBANDA, IREAS (reassemble
//        flag: below 2 forms and factorises a new matrix, 2 reuses the
//        factors), ICOUP (2 forces a new matrix), IINCS, IITER, NELEM, NPOIN,
//        IRENU, LURES, IELEM, STOP_TEXT
//   mdl: IFFIX(NEQNS,2) column 1 fixity code, IPERM(NEQNS) equation numbers,
//        FIXED, FIXWO, ASDIS (NEQNS), DISPM(NEQNS,3) column 1,
//        STIFFG(NEQNS,MBANDA) band, ELOADG(NEQNS) right-hand side
//
// The element and node data of a program reach the solvers through the
// program's hooks (SolverProgram, in solver_state.h): the program sets them
// once at the start of its run. The routines named after a program are thin
// entries over one shared mechanism.
#pragma once

#include "runtime/release.h"
#include "solvers/family/solver_state.h"

namespace zelk {

// ---- dispatch -------------------------------------------------------------
void SOLVER_V3D(int MODE);
void SOLVER_V2D(int MODE);
void SOLVER_B3D(int MODE);

// ---- equation numbering: IPERM and NEQ from IFFIX(:,1) ----------------------
void PERMUTV3D();
void PERMUT_V2D();
void PERMUT_B3D();

// ---- half bandwidth, "SOLVER INFORMATION :" block and band checks -----------
void CALC_NBAV3D();
void CALC_NBA_V2D();
void CALC_NBA_B3D();
// Band sizing: the largest IPERM(b) - IPERM(a) over free DOF pairs of one
// element. EVALMBANDA_V3D sets MBANDA = 2*(NBAND + m) + 5, _V2D NBAND + m.
int maxElementEquationSpread(const SolverProgram& prog);
void EVALMBANDA_V3D();
void EVALMBANDA_V2D();

// ---- banded global system and element assembly -------------------------------
// Assembly loops: clear the right-hand side, the result vector of the mode and
// (when a new matrix is due) STIFFG, then add every element.
void KGLOB_V3D(int MODE);
void KGLOB_V2D(int MODE);
void KGLOB_B3D(int MODE);
// Adds the element `e` (the element in hand) to STIFFG/ELOADG. OPT 1: the
// diagonal only, into column 1; any other OPT: the band of the solver code.
void ENSAMB_V3D(int MODE, int OPT, const SolverElement& e);
void ENSAMB_V2D(int MODE, int OPT, const SolverElement& e);
void ENSAMB_B3D(int MODE, int OPT, const SolverElement& e);

// ---- banded LU (solver code 2) ----------------------------------------------
void SOLV_LU_V3D(int MODE);
void SOLV_LU_V2D(int MODE);
void SOLV_LU_B3D(int MODE);
void COMP_LU_V3D();
void COMP_LU_V2D();
void COMP_LU_B3D();
void S_LOWER_V3D();
void S_LOWER_V2D();
void S_LOWER_B3D();
void S_UPPER_V3D(int MODE);
void S_UPPER_V2D(int MODE);
void S_UPPER_B3D(int MODE);

// ---- banded Cholesky (solver code 4): lower half band, L L^T -----------------
// A pivot that is not positive ends the run through the program's run end
// with "  >>>> MATRIZ DEFINIDA NEGATIVA O PIVOT NULO ", the equation and NBAND.
void SOLV_CHO_V3D(int MODE);
void SOLV_CHO_V2D(int MODE);
void SOLV_CHO_B3D(int MODE);
void COMP_CHO_V3D();
void COMP_CHO_V2D();
void COMP_CHO_B3D();
void S_LO_CHO_V3D();
void S_LO_CHO_V2D();
void S_LO_CHO_B3D();
void S_UP_CHO_V3D(int MODE);
void S_UP_CHO_V2D(int MODE);
void S_UP_CHO_B3D(int MODE);

// ---- banded LDLT (solver code 5): lower half band, pivots of either sign -----
void SOLV_LDL_V3D(int MODE);
void SOLV_LDL_V2D(int MODE);
void SOLV_LDL_B3D(int MODE);  // the beam program's own copy, on its assembly
void COMP_LDL_V3D();
void COMP_LDL_V2D();
void S_LO_LDL_V3D();
void S_LO_LDL_V2D();
void DIAGONAL_V3D();
void DIAGONAL_V2D();
void S_UP_LDL_V3D(int MODE);
void S_UP_LDL_V2D(int MODE);

// ---- beam Gauss elimination (solver code 10): full matrix over every DOF ----
// MATRIK and ASLOD (slv) are sized NPOIN*MDOFN at the first call. A free
// pivot below 1.0E-10 in magnitude writes "     INCORRECT PIVOT" on the
// console and stops the run (status 1).
void SOLV_GAUS(int MODE);
void ENSAM(const SolverElement& e);
void GREDUC();
void BAKSUB();

// ---- element-by-element GMRES (solver code 3) --------------------------------
// The driver assembles the diagonal (column 1 of STIFFG) and the right-hand
// side, then iterates with products formed element by element; X and WORK
// live in slv and are sized at the first call. At NITER iterations without
// reaching the GMRES line's tolerance (TOLER where it gives none) the run
// ends ("  >>>> DETENIDO EN LA RUTINA GMRES").
void GMRES_V3D(int MODE);
void GMRES_V2D(int MODE);
void GMRES_B3D(int MODE);  // the beam program's own copy, on its element routines
// Y = B - D^-1 K X (MODE 1) or Y = D^-1 K X (other modes), element by element.
void AX(const double* X, int N, double* Y, const double* B, int MODE);
void AX_V2D(const double* X, int N, double* Y, const double* B, int MODE);
void SOLV_GMR_V3D(int N, double* B, int LIMIT, int M);
void SOLV_GMR_V2D(int N, double* B, int LIMIT, int M);
void GMR_PRE_V3D(int N, int M, int LIMIT, double* YOURS);
void GMR_PRE_V2D(int N, int M, int LIMIT, double* YOURS);
double SCALPR(const double* A, const double* B, int N);
void SCTVEC(double ALPHA, const double* A, double* B, int N);
void ADVECT(double ALPHA, const double* A, double BETA, const double* B, double* C, int N);
void SOLVE(const double* H, double* Y, const double* E, int N);

// ---- frontal solver (solver code 1) ------------------------------------------
// Element by element into a front of at most 100 variables; the eliminated
// equations go out of core to three private scratch files, which are
// removed from the disk as soon as they are opened (they vanish with the
// run, however it ends). Reassemble flag 1: formation pass; 2: reuse of the
// factors of the last formation pass. Restrained variables leave their
// reactions in FIXED (mode 1) or FIXWO (mode 2).
void FRONT_V3D(int MODE);
void FRONT_V2D(int MODE);
void FRONT_B3D(int MODE);  // the beam program's own copy, on its element routines
int NFUNS(int I, int J);

// ---- sparse direct path (solver code 6) --------------------------------------
void PARD_NEIGHBORNODES_V3D();
void PARD_NEIGHBORNODES_V2D();
// The same table for a program whose elements `fetch` gives (NNODE and
// LNODS of the element), not logged in the memory log.
void neighbourNodeTable(const std::function<void(int ielem, SolverElement& e)>& fetch);
void PARD_POSVECTORS_V3D();
void PARD_POSVECTORS_V2D();
// MODE 1: sizes, node adjacency and compressed-row pattern; MODE 0: release
// (the plane program's arrays; nothing in the 3D program).
void STARTENDPARDISO_V3D(int MODE);
void STARTENDPARDISO_V2D(int MODE);
void STARTENDPARDISO_B3D(int MODE);  // the beam program's: its own element routines
void ASSEMBLEPARDISO_V3D(int MODE, int IELEM, const SolverElement& e);
void ASSEMBLEPARDISO_V2D(int MODE, const SolverElement& e);
void ASSEMBLEPARDISO_B3D(int MODE, const SolverElement& e);
void MAINSOLVERPARDISO_V3D(int MODE);
void MAINSOLVERPARDISO_V2D(int MODE);
void MAINSOLVERPARDISO_B3D(int MODE);

// Solves A x = b for one real matrix in one-based compressed-row form (row
// pointers IA, N+1 entries; column numbers JA ascending within each row).
// B is not changed; X receives the solution. Returns only on success: a
// singular matrix ends the run through RUNEND_V3D naming the equation, any
// other solver error writes "The following ERROR was detected: " with the
// code to the console and stops with status 1. NNZ is not used.
void SOLVER_PARDISO_NON_SYM(const double* A, const double* B, double* X, const int* IA, const int* JA, int N,
                            int NNZ, int NRHS);
inline void SOLVER_PARDISO_NON_SYM(const rt::Array<double>& A, const rt::Array<double>& B,
                                   rt::Array<double>& X, const rt::Array<int>& IA, const rt::Array<int>& JA,
                                   int N, int NNZ, int NRHS) {
  SOLVER_PARDISO_NON_SYM(A.data(), B.data(), X.data(), IA.data(), JA.data(), N, NNZ, NRHS);
}

// The sparse path's system (compressed rows, values, scatter positions) and
// the arrays the direct solver keeps with it, taken for a run that solves no
// more; the direct solver's own instance stays for the run's end.
void takeSparseSystem(rt::ArraysToRelease& into);

// Sets the number of BLAS threads used by the sparse factorisation (0: the
// default, ZELK_BLAS_THREADS or OPENBLAS_NUM_THREADS from the environment,
// else up to 16).
void setSolverThreads(int n);

}  // namespace zelk
