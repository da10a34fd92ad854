// State owned by the linear equation solvers: the compressed-row system of
// the sparse path (module PARDPARAM), the hooks through which each program
// hands its elements and nodes to the solvers, and the sparse solver's
// settings. One instance: `slv`.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/array.h"

namespace zelk {

// The element in hand, as the program's element routines leave it.
struct SolverElement {
  int NNODE = 0, NDOFN = 0, NTYPE = 0;
  const int* LNODS = nullptr;  // NNODE internal node numbers; the sign is ignored
  double* ESTIF = nullptr;     // NEVAB x NEVAB, column-major (row first), leading dimension LDE
  int LDE = 0;
  const double* ELOAD = nullptr;  // column 1: residual forces (mode 1), NEVAB
  const double* RLOAD = nullptr;  // column 1: reference loads (other modes), NEVAB
  double* EMASA = nullptr;        // optional, leading dimension LDE; scaled with ESTIF
  double* EDAMP = nullptr;        //   for elements of inactive stages
  bool active = true;             // false: the element's construction stage is not active
  int nevab() const { return NNODE * NDOFN; }
};

// What a program gives the solvers. Set by the program's driver at the start
// of its run; the thin entries (..._V3D, _V2D, _B3D) pick their program.
struct SolverProgram {
  // Node record: DOF count and last DOF index of node n (internal number,
  // its absolute value is used). The node's DOFs are last-count+1 .. last.
  std::function<void(int n, int& count, int& last)> nodeDofs;
  // Element fetch: node count, DOFs per node, type and node list of element
  // ielem, and its load vectors ELOAD and RLOAD (the frontal solver's reuse
  // pass takes the loads from here); the matrices need not be current.
  std::function<void(int ielem, SolverElement& e)> fetchElement;
  // Element matrices: fetches element ielem and forms ESTIF (with the
  // dynamic terms) and its loads; sets `active`.
  std::function<void(int ielem, SolverElement& e)> elementMatrices;
  // Input number of an internal node (LPNINV); identity when not set.
  std::function<int(int n)> inputNode;
  // Called once before each assembly loop (running Gauss-point counters...).
  std::function<void()> startAssembly;
  // Runs elementMatrices and the sparse assembly of every element on
  // several threads where the program can (elements that share an equation
  // never at the same time). False when it did not, or gave up half way:
  // the caller then assembles from zero on one thread.
  std::function<bool(const std::function<void(int ielem)>& assemble)> parallelElements;
  // The program's run end with ctl->STOP_TEXT and two numbers, and `why`
  // (when not empty) in words for standard error and the listing; never
  // returns. Not set: the 3D program's run end.
  std::function<void(double V1, double V2, std::string_view why)> runEnd;
  // Internal DOF of equation eq (0: none); not set: from mdl.IPERM.
  std::function<int(int eq)> equationDof;
};

struct SparseDirect;  // the factorisation kept between calls (sparse_direct.cpp)
struct SpdCholesky;   // the positive definite factorisation kept between calls (cholesky_spd.cpp)
struct FrontalState;  // front, buffer, marks and scratch files (frontal.cpp)

struct SolverState {
  // module PARDPARAM
  int N_PARD = 0, NNZ_PARD = 0, NRHS_PARD = 0;
  rt::Array<int> IA_PARD, JA_PARD;  // N_PARD+1 row pointers, NNZ_PARD columns (one-based)
  rt::Array<double> A_PARD, B_PARD, X_PARD;
  rt::Array<int> NEIG_NODES;  // (largest neighbour count + 1, NPOIN)
  // The values' storage between the 3D program's solutions (the memory log
  // still shows them released and allocated again): a fresh allocation of
  // the largest array of the system zero-filled it on one thread, page by
  // page.
  rt::Array<double> keptA;
  // Where each entry of an element's matrix goes in A_PARD (zero-based; -1
  // for a restrained row or column), stride x stride per element, made at
  // the second assembly on one numbering of the equations and used while it
  // stays (the mesh, and so the pattern, does not change in a run).
  struct Scatter {
    std::vector<int> pos;
    std::vector<int> iperm;  // equations of the DOFs the positions belong to
    int stride = 0;
    bool ready = false;  // positions filled (else being filled, when sized)
    const SolverProgram* prog = nullptr;
  } scatter;

  // The node (1-based) of each equation of the sparse pattern, 0 for none,
  // and the program's node count: the ordering of the mesh's nodes found
  // ahead orders the equations by them.
  std::vector<int> equationNode;
  int equationNodeCount = 0;

  SolverProgram v3d, v2d, b3d, shell;
  const SolverProgram* caller = nullptr;  // program whose solution is under way (run end)

  // Sparse direct solver settings.
  int blasThreads = 0;  // 0: ZELK_BLAS_THREADS, OPENBLAS_NUM_THREADS, else the free processors
  // Library of positive definite systems: CHOLMOD's supernodal Cholesky, or
  // MUMPS (ZELK_SPD_SOLVER=mumps), whose symmetric mode with pivoting always
  // takes factors too large for memory (it can go out of core).
  enum class SpdLibrary { cholmod, mumps };
  SpdLibrary spdLibrary = SpdLibrary::cholmod;
  bool symmetricMode = true;  // use the symmetric factorisation when the matrix is symmetric
  bool definiteFirst = true;  // a symmetric matrix is tried without pivoting first
  bool reuseAnalysis = true;  // keep the analysis while the pattern is unchanged
  // A pattern with at least this many entries is analysed on a thread of its
  // own while its matrix is assembled.
  long analyseAheadEntries = 2000000;
  // New values of a positive definite system on a kept factor are solved by
  // conjugate gradients preconditioned with that factor, while that costs
  // less than a new factorisation (ZELK_SPD_KRYLOV=0 switches it off, a
  // count above 1 sets the iterations allowed per solution);
  // krylovMinIterations is the smallest iteration budget worth trying;
  // krylovBudget, when above 0, replaces the budget from the cost model.
  bool krylovReuse = true;
  int krylovMinIterations = 6;
  int krylovBudget = 0;
  // Statistics of the last factorisation (benchmarks).
  double lastFactorFlops = 0.0, lastFactorSeconds = 0.0, lastAnalysisSeconds = 0.0;
  double lastFactorValues = 0.0;  // values the positive definite factor stores
  bool lastSymmetric = false;
  bool lastDefinite = false;          // factorised without pivoting (positive definite)
  bool lastOutOfCore = false;         // factors written to disk (not enough free memory)
  double lastInCoreEstimateMB = 0.0;  // memory an in-core factorisation would take
  int lastOrdering = -1;              // ordering that really ran (MUMPS INFOG(7))
  bool lastCholmod = false;           // factorised by CHOLMOD
  bool lastOwnFactor = false;         // ... into its factor by our own supernodal factorisation
  bool lastSingleFactor = false;      // ... in single precision, a preconditioner only
  int lastThreads = 0;                // BLAS threads of the last factorisation
  double lastOtherLoad = 0.0;         // runnable threads of other processes when it started
  long analysisCount = 0;
  long analysesAhead = 0;         // of them, done while the matrix was assembled
  long factorCount = 0;           // numeric factorisations (both libraries)
  long krylovSolves = 0;          // solutions by preconditioned conjugate gradients
  long krylovIterations = 0;      // their iterations, all together
  long krylovAbandoned = 0;       // iterations of solutions given up for a factorisation
  int lastKrylovIterations = -1;  // of the last solution; -1: solved by its own factor
  bool lastKrylovSingle = false;  // ... preconditioned by the factor's single-precision copy
  // Inexact Newton: the residual 2-norm at which the next positive definite
  // solution's conjugate gradients may stop short of their own tolerance
  // (0: they do not), set by the program before that solution and used by
  // it alone; and the 2-norm of that solution's right-hand side (first
  // column; -1 unknown), for the program's next forcing.
  double krylovEnough = 0.0;
  double lastRhsNorm = -1.0;

  std::shared_ptr<SparseDirect> sparse;  // kept analysis and factors
  std::shared_ptr<SpdCholesky> cholesky;

  // Beam Gauss elimination: full matrix and right-hand side over every DOF
  // (NPOIN*MDOFN), allocated at its first solution only.
  rt::Array<double> MATRIK, ASLOD;
  // Element-by-element GMRES: iterate by equation and the work vector of
  // the iteration (basis, Hessenberg, rotations), sized at each solution.
  rt::Array<double> X, WORK;
  // Frontal solver. Its scratch files close (and, being unlinked, vanish)
  // with the last reference.
  std::shared_ptr<FrontalState> front;
  int MAXFRONT = 0;  // maximum front width; 0: measured by the solver itself

  void reset();
};

inline SolverState slv;

}  // namespace zelk
