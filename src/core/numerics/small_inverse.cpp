#include "core/numerics/small_inverse.h"

#include <cmath>

#include "core/numerics/six_lanes.h"
#include "runtime/clones.h"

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

int gaussJordanAnyOrder(double* A, double* B, int N, double tiny, double raised) {
  auto a = [&](int i, int j) -> double& { return A[i + j * N]; };
  auto b = [&](int i, int j) -> double& { return B[i + j * N]; };
  for (int i = 0; i < N; ++i)
    if (std::fabs(a(i, i)) < tiny) a(i, i) = raised;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) b(i, j) = i == j ? 1.0 : 0.0;
  for (int i = 0; i < N; ++i) {
    if (std::fabs(a(i, i)) < tiny) return i;
    const double r = 1.0 / a(i, i);
    for (int k = 0; k < N; ++k) {
      a(i, k) *= r;
      b(i, k) *= r;
    }
    for (int j = 0; j < N; ++j) {
      if (j == i) continue;
      const double f = a(j, i);
      for (int k = 0; k < N; ++k) {
        a(j, k) -= f * a(i, k);
        b(j, k) -= f * b(i, k);
      }
    }
  }
  return -1;
}

namespace {

using lanes::Pair;
using lanes::Quad;

// The elimination of an order-6 column: rows 0-3 and 4-5 in two registers,
// each lane rounding as the scalar code does; the pivot row's lane takes a
// zero factor and gets its own value back.
[[gnu::always_inline]] inline void eliminate6(double* col, const Quad& f0, const Pair& f1, double pivotRow,
                                              int i) {
  Quad c0;
  Pair c1;
  lanes::load6(col, c0, c1);
  const Quad p0 = {pivotRow, pivotRow, pivotRow, pivotRow};
  const Pair p1 = __builtin_shufflevector(p0, p0, 0, 1);
  c0 -= f0 * p0;
  c1 -= f1 * p1;
  lanes::store6(col, c0, c1);
  col[i] = pivotRow;
}

// The factors of step i: the pivot column's rows, the pivot row's own zero.
[[gnu::always_inline]] inline void stepFactors(const double* pivotColumn, int i, Quad& f0, Pair& f1) {
  double f[6];
  for (int j = 0; j < 6; ++j) f[j] = j == i ? 0.0 : pivotColumn[j];
  lanes::load6(f, f0, f1);
}

// The elimination of order 6 with the rows of a column eliminated together: every entry
// takes the same operations in the same order (a row's factor is its entry
// of the pivot column before the step, as there).
ZELK_AVX2_CLONES int gaussJordan6(double* A, double* B, double tiny, double raised) {
  for (int i = 0; i < 6; ++i)
    if (std::fabs(A[i + 6 * i]) < tiny) A[i + 6 * i] = raised;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) B[i + 6 * j] = i == j ? 1.0 : 0.0;
  for (int i = 0; i < 6; ++i) {
    if (std::fabs(A[i + 6 * i]) < tiny) return i;
    const double r = 1.0 / A[i + 6 * i];
    for (int k = 0; k < 6; ++k) {
      A[i + 6 * k] *= r;
      B[i + 6 * k] *= r;
    }
    Quad f0;
    Pair f1;
    stepFactors(A + 6 * i, i, f0, f1);
    for (int k = 0; k < 6; ++k) {
      eliminate6(A + 6 * k, f0, f1, A[i + 6 * k], i);
      eliminate6(B + 6 * k, f0, f1, B[i + 6 * k], i);
    }
  }
  return -1;
}

// The elimination of gaussJordan6 without the work that cannot reach B:
// at step i the columns of A up to i are never read again, and the columns
// of B past i are still unit columns (their zeros only change sign), so a
// column of B enters at its own step as e_i. One step, its bounds fixed at
// compile time.
template <int I>
[[gnu::always_inline]] inline bool leanStep(double* A, double* B, double tiny) {
  if (std::fabs(A[I + 6 * I]) < tiny) return false;
  const double r = 1.0 / A[I + 6 * I];
  for (int j = 0; j < 6; ++j) B[j + 6 * I] = j == I ? 1.0 : 0.0;
  for (int k = I + 1; k < 6; ++k) A[I + 6 * k] *= r;
  for (int k = 0; k <= I; ++k) B[I + 6 * k] *= r;
  Quad f0;
  Pair f1;
  stepFactors(A + 6 * I, I, f0, f1);
  for (int k = I + 1; k < 6; ++k) eliminate6(A + 6 * k, f0, f1, A[I + 6 * k], I);
  for (int k = 0; k <= I; ++k) eliminate6(B + 6 * k, f0, f1, B[I + 6 * k], I);
  return true;
}

ZELK_AVX2_CLONES int gaussJordan6Lean(const double* A0, double* B, double tiny, double raised) {
  double A[36];
  for (int k = 0; k < 36; ++k) A[k] = A0[k];
  for (int i = 0; i < 6; ++i)
    if (std::fabs(A[i + 6 * i]) < tiny) A[i + 6 * i] = raised;
  if (!leanStep<0>(A, B, tiny)) return 0;
  if (!leanStep<1>(A, B, tiny)) return 1;
  if (!leanStep<2>(A, B, tiny)) return 2;
  if (!leanStep<3>(A, B, tiny)) return 3;
  if (!leanStep<4>(A, B, tiny)) return 4;
  if (!leanStep<5>(A, B, tiny)) return 5;
  return -1;
}

}  // namespace

int gaussJordanInverse6Lean(const double* A, double* B, double tiny, double raised) {
  return gaussJordan6Lean(A, B, tiny, raised);
}

int gaussJordanInverse(double* A, double* B, int N, double tiny, double raised) {
  return N == 6 ? gaussJordan6(A, B, tiny, raised) : gaussJordanAnyOrder(A, B, N, tiny, raised);
}

}  // namespace zelk
