/*
 * Inverts small dense column-major matrices in two ways. Orders 2 and 3 come from cofactors over
 * the determinant. The other routine runs Gauss-Jordan elimination without row exchanges,
 * overwrites its input, and reports the pivot at which it gave up.
 */
#include "core/small_inverse.h"

#include <cmath>

namespace zelk {

bool closedFormInverse(int N, const double* A, double* AINV) {
  if (N == 2) {
    const double a11 = A[0], a21 = A[1], a12 = A[2], a22 = A[3];
    const double det = a11 * a22 - a21 * a12;
    if (det == 0.0) return true;
    const double r = 1.0 / det;
    AINV[0] = r * a22;
    AINV[3] = r * a11;
    AINV[1] = -r * a21;
    AINV[2] = -r * a12;
    return true;
  }
  if (N != 3) return false;
  auto a = [A](int i, int j) { return A[(i - 1) + 3 * (j - 1)]; };
  const double c11 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
  const double c12 = a(3, 1) * a(2, 3) - a(2, 1) * a(3, 3);
  const double c13 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
  const double det = a(1, 1) * c11 + a(1, 2) * c12 + a(1, 3) * c13;
  if (det == 0.0) return true;
  const double r = 1.0 / det;
  // The results wait here until the last one is formed: AINV may be A, and the later cofactors
  // still read A.
  double inv[9];
  inv[0] = r * c11;
  inv[1] = r * c12;
  inv[2] = r * c13;
  inv[3] = r * (a(3, 2) * a(1, 3) - a(1, 2) * a(3, 3));
  inv[4] = r * (a(1, 1) * a(3, 3) - a(3, 1) * a(1, 3));
  inv[5] = r * (a(3, 1) * a(1, 2) - a(1, 1) * a(3, 2));
  inv[6] = r * (a(1, 2) * a(2, 3) - a(2, 2) * a(1, 3));
  inv[7] = r * (a(2, 1) * a(1, 3) - a(1, 1) * a(2, 3));
  inv[8] = r * (a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2));
  for (int k = 0; k < 9; ++k) AINV[k] = inv[k];
  return true;
}

namespace {

// NF > 0 fixes the order at compile time (the 6 x 6 matrices of the material
// points: unrolled loops, the same operations in the same order).
template <int NF>
int gaussJordan(double* A, double* B, int NR, double tiny, double raised) {
  const int N = NF > 0 ? NF : NR;
  auto a = [&](int i, int j) -> double& { return A[i + j * N]; };
  auto b = [&](int i, int j) -> double& { return B[i + j * N]; };
  // A small starting diagonal is replaced whatever its sign, so B becomes the inverse of the
  // changed matrix, not of the one passed in.
  for (int i = 0; i < N; ++i)
    if (std::fabs(a(i, i)) < tiny) a(i, i) = raised;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) b(i, j) = i == j ? 1.0 : 0.0;
  for (int i = 0; i < N; ++i) {
    // Elimination of earlier columns can cancel a diagonal, hence this second test. The 0-based
    // row is returned with A and B part-reduced; -1 means success.
    if (std::fabs(a(i, i)) < tiny) return i;
    const double r = 1.0 / a(i, i);
    for (int k = 0; k < N; ++k) {
      a(i, k) *= r;
      b(i, k) *= r;
    }
    for (int j = 0; j < N; ++j) {
      if (j == i) continue;
      // Copied first, because the step k == i turns a(j, i) into 0 while later columns still need
      // the factor.
      const double f = a(j, i);
      for (int k = 0; k < N; ++k) {
        a(j, k) -= f * a(i, k);
        b(j, k) -= f * b(i, k);
      }
    }
  }
  return -1;
}

}  // namespace

int gaussJordanInverse(double* A, double* B, int N, double tiny, double raised) {
  return N == 6 ? gaussJordan<6>(A, B, N, tiny, raised) : gaussJordan<0>(A, B, N, tiny, raised);
}

}  // namespace zelk
