/*
 * Computes determinants and inverses of small column-major matrices, using closed formulas for
 * orders 2 and 3 and elimination for the inverse of other orders.
 */
#include "core/numerics/small_matrix.h"

#include "core/numerics/numeric_helpers.h"
#include "core/numerics/small_inverse.h"

namespace zelk {

void DETERM3D(const double* A, int N, double& DET) {
  // Leading dimension 3 for both sizes.
  auto a = [A](int i, int j) { return A[(i - 1) + 3 * (j - 1)]; };
  if (N == 3) {
    DET = (a(1, 1) * (a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3)) +
           a(1, 2) * (a(3, 1) * a(2, 3) - a(2, 1) * a(3, 3))) +
          a(1, 3) * (a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2));
  } else if (N == 2) {
    DET = a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2);
  }
}

void INVERT3D(int N, double* AD, double* AINV, double* ADOLD) {
  if (closedFormInverse(N, AD, AINV)) return;
  const int nn = N * N;
  // The elimination destroys AD, so it is saved here and put back afterwards; ADOLD must not
  // overlap AD.
  for (int k = 0; k < nn; ++k) ADOLD[k] = AD[k];
  INGAUS_V3D(AD, AINV, N);
  for (int k = 0; k < nn; ++k) AD[k] = ADOLD[k];
}

}  // namespace zelk
