// Closed-form inverse of a 2 x 2 or 3 x 3 matrix, shared by the inversion
// routines of the constitutive library and of the analysis programs; each of
// those keeps its own elimination for larger orders.
#pragma once

namespace zelk {

// AINV := A^-1 for N = 2 or 3 (column-major, leading dimension N; AINV may
// be A). A singular matrix leaves AINV as it was. False for another N.
bool closedFormInverse(int N, const double* A, double* AINV);

}  // namespace zelk
