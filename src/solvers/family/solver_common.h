// Helpers shared by the solver paths (not part of the public interface).
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "solvers/family/solver_state.h"

namespace zelk::solv {

// Elapsed-time reading and accumulation into the run's computing-time sums.
double clockNow();
void clockAdd(double t1, double t2);

// Sets ctl->STOP_TEXT (blank-padded to 64) and ends the run through the
// program's run end.
// `why` (when given) says it in words on standard error and in the listing.
[[noreturn]] void runEnd(const SolverProgram& prog, std::string_view text, double v1, double v2,
                         std::string_view why = {});

// DOF index range of every node: first[n] .. first[n]+count[n]-1, n = 1..NPOIN.
struct NodeDofTable {
  std::vector<int> first, count;
  void build(const SolverProgram& prog, int npoin);
};

// DOF indices of the element's NEVAB DOFs, node by node.
void elementDofs(const SolverProgram& prog, const SolverElement& e, std::vector<int>& dofs);

// Readies the table of matrix positions of the elements (at most `stride`
// DOFs each) for the assembly about to run on the sparse path.
void prepareScatter(const SolverProgram& prog, int stride);
// Asks the caches for the system's values that element IELEM of `prog`
// adds into, where the positions are kept: issued before its matrices are
// formed, they arrive while the element's points are integrated, and the
// adds that follow find them at hand.
void prefetchElementValues(const SolverProgram& prog, int IELEM);

// A new matrix is due in this solution: reassemble flag below 2 or ICOUP 2.
bool rebuildDue();

// One banded solution: the assembly of the mode, the factorisation when a
// new matrix is due, the forward substitution, the backward one with the
// scatter; each step timed into the computing-time sums and marked for the
// phase clock.
void bandedSolution(int MODE, void (*assemble)(int), void (*factor)(), void (*lower)(), void (*upper)(int));

// The single-precision constant by which elements of inactive stages are scaled.
constexpr double kInactiveScale = static_cast<double>(1.0E-29f);
void scaleInactive(SolverElement& e);

// The result vector of the mode: ASDIS (mode 1) or column 1 of DISPM.
double* resultVector(int MODE);
const double* prescribedValues(int MODE);

// The band of the banded solvers of the 3D and plane programs, stored by
// diagonals: STIFFG(i, j - i + NBAND) holds K(i, j).
struct DiagonalBand {
  double* a;
  long ld;
  int nband;
  double& operator()(int i, int j) const { return a[(i - 1) + static_cast<long>(j - i + nband - 1) * ld]; }
};
DiagonalBand diagonalBand();

// Writes the prescribed value to every DOF of every node and adds the
// solution x(IPERM(d)) (one-based equation index) of the free ones.
void scatterSolution(const SolverProgram& prog, int MODE, const double* x1);

// Lost pivots. The pivot of an elimination step that summed m updates into
// the diagonal entry a of its equation is the exact pivot of a matrix that
// differs from ours by up to about (m + 1) eps |a| there (the backward error
// of the elimination; for a positive definite matrix |L||L^T| has a itself
// on its diagonal), so that much of it may be round-off. A pivot is solved
// while it stands ten times above that, keeping a digit of its own, however
// badly scaled the system: a strip of span/thickness 1000 in 8-node elements
// has bending pivots near 1e-11 of their diagonals (1e-13 at 3000, its tip
// then good to a few per cent). A pivot at or below it has lost all its
// equation's digits (a mechanism, or the same strip at 1e4, whose true
// pivots fall below eps): the system is singular to working precision and
// its solution would be noise.
constexpr double lostPivotShare(double updates) {
  return 10.0 * (updates + 1.0) * std::numeric_limits<double>::epsilon();
}
// Every pivot of a band of half-bandwidth NBAND sums at most NBAND - 1 updates.
constexpr double bandLostPivotShare(int nband) { return lostPivotShare(nband > 1 ? nband - 1 : 0); }
// One compare per pivot; a pivot that is not a number is lost too.
inline bool pivotLost(double pivot, double diag, double share) {
  return !(std::fabs(pivot) > share * std::fabs(diag));
}
// A positive definite factorisation also refuses a negative pivot.
inline bool pivotNotPositive(double pivot, double diag, double share) {
  return !(pivot > share * std::fabs(diag));
}

// Equation number of a DOF index, for messages: the DOF index of equation eq.
int dofOfEquation(int eq);
// Where DOF index d lies, for messages: "NODE n, DOF k OF THE NODE" (input
// node number), or "DOF d" when no node holds it.
std::string dofPlace(const SolverProgram& prog, int d);
// "EQUATION eq, NODE n, DOF k OF THE NODE" (or "EQUATION eq (DOF d)").
std::string equationPlace(const SolverProgram& prog, int eq);
// "PIVOT p AGAINST ITS DIAGONAL a": what the pivot test measured.
std::string pivotMeasure(double pivot, double diag);
// Ends the run on a null pivot of equation eq, naming the node (input number)
// and its DOF when the equation belongs to one, and, when the factorisation
// measured it, the pivot and the diagonal it lost against.
[[noreturn]] void singularAt(const SolverProgram& prog, int eq);
[[noreturn]] void singularAt(const SolverProgram& prog, int eq, double pivot, double diag);
// The same with what was measured in words (" (...)"; empty: nothing).
[[noreturn]] void singularAt(const SolverProgram& prog, int eq, const std::string& measured);

// Megabytes the system can still give without swapping or the OOM killer.
double availableMegabytes();

// True when the environment variable `name` is set to 0 (a path switched off).
bool switchedOff(const char* name);

// Threads for one pass over the `entries` values of a compressed-row
// matrix (its pattern's hash, its symmetry test, the copy of its values):
// one below 200,000, a count forced on the solver, else what the free
// processors allow, at most 16. A single pass wakes the team once, some
// tens of microseconds, where a model of 2 million entries takes several
// milliseconds a pass on one thread.
int passThreads(long entries);

// Starts, on a thread of its own, the analysis that the first factorisation
// of this pattern (one-based compressed rows) will need, when it would take
// noticeable time and the system is likely to go to the positive definite
// path; that factorisation takes it over.
void analyseSparseAhead(const int* IA, const int* JA, int N);

// The line of a run the sparse solver (MUMPS) stopped in `phase` with the
// error `code` and INFO(2) = info2; `memory` says whether it is one of its
// errors of memory (a run that ends with status 4).
std::string mumpsFailure(int code, int info2, const char* phase, bool& memory);

}  // namespace zelk::solv
