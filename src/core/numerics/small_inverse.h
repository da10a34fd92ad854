// Inverses of small dense matrices, shared by the inversion routines of the
// constitutive library and of the analysis programs; each of those keeps its
// own name, arguments and run end.
#pragma once

namespace zelk {

// AINV := A^-1 for N = 2 or 3 (column-major, leading dimension N; AINV may
// be A). A singular matrix leaves AINV as it was. False for another N.
bool closedFormInverse(int N, const double* A, double* AINV);

// B := A^-1 by Gauss-Jordan elimination without row exchanges (column-major,
// leading dimension N); A is destroyed. Diagonal entries below tiny in
// magnitude are first raised to `raised`. A pivot that still falls below tiny
// stops the elimination: the return is its row (0-based), the pivot left in
// A; otherwise -1.
int gaussJordanInverse(double* A, double* B, int N, double tiny, double raised);
// The order-6 elimination of gaussJordanInverse with A left unchanged and
// the work that cannot reach B left out: every entry of B has its bits, but
// an entry that comes out zero may differ in its sign. For callers that only
// sum products of B from zero, where a zero's sign never shows. On a failed
// pivot B is incomplete.
int gaussJordanInverse6Lean(const double* A, double* B, double tiny, double raised);
// The same elimination one entry at a time, for any order: order 6 goes
// through a kernel that gives its bits.
int gaussJordanAnyOrder(double* A, double* B, int N, double tiny, double raised);

}  // namespace zelk
