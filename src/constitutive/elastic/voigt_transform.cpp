#include "constitutive/elastic/voigt_transform.h"

#include <algorithm>

namespace zelk {

void voigtTwoSided(double* SVE, const double* A, const double* B, bool strainLike, bool solidShears) {
  if (strainLike) {
    SVE[2] *= 0.5;
    if (solidShears) {
      SVE[4] *= 0.5;
      SVE[5] *= 0.5;
    }
  }
  const double W[9] = {SVE[0], SVE[2], SVE[4], SVE[2], SVE[1], SVE[5], SVE[4], SVE[5], SVE[3]};
  double AW[9], R[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += A[i + k * 3] * W[k + j * 3];
      AW[i + j * 3] = s;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += AW[i + k * 3] * B[k + j * 3];
      R[i + j * 3] = s;
    }
  SVE[0] = R[0];
  SVE[1] = R[4];
  SVE[2] = R[3];
  SVE[3] = R[8];
  SVE[4] = R[6];
  SVE[5] = R[7];
  if (strainLike) {
    SVE[2] *= 2.0;
    if (solidShears) {
      SVE[4] *= 2.0;
      SVE[5] *= 2.0;
    }
  }
}

namespace {

// N is the order where it is known when compiling (the plane and solid
// tensors): the loops then unroll, each sum in the same order.
template <int N>
void voigtMatrix(double* a, int n, const double* fa, const double* fb) {
  if constexpr (N > 0) n = N;
  for (int K = 0; K < n; ++K)
    for (int I = 0; I < n; ++I) {
      const int i = kVoigtRow[I], j = kVoigtCol[I], k = kVoigtRow[K], l = kVoigtCol[K];
      double v = fa[i + 3 * k] * fb[j + 3 * l];
      if (k != l) v += fa[i + 3 * l] * fb[j + 3 * k];
      a[I + 6 * K] = v;
    }
}

template <int N>
void fourthOrder(double* C, int n, int ld, const double* F1, const double* F2, const double* F3,
                 const double* F4) {
  if constexpr (N > 0) n = N;
  double A1[36], A2[36], U[36];
  voigtMatrix<N>(A1, n, F1, F2);
  voigtMatrix<N>(A2, n, F3, F4);
  // U = C * A2^T first and then A1 * U: each entry sums in the same order as
  // the double sum over K and L, at a cost of n^3 rather than n^4.
  for (int J = 0; J < n; ++J)
    for (int K = 0; K < n; ++K) {
      double t = 0.0;
      for (int L = 0; L < n; ++L) t += A2[J + 6 * L] * C[K + ld * L];
      U[K + 6 * J] = t;
    }
  for (int J = 0; J < n; ++J)
    for (int I = 0; I < n; ++I) {
      double s = 0.0;
      for (int K = 0; K < n; ++K) s += A1[I + 6 * K] * U[K + 6 * J];
      C[I + ld * J] = s;
    }
}

}  // namespace

void voigtFourthOrder(double* C, int n, int ld, const double* F1, const double* F2, const double* F3,
                      const double* F4) {
  n = std::min(n, 6);
  if (n == 4)
    fourthOrder<4>(C, n, ld, F1, F2, F3, F4);
  else if (n == 6)
    fourthOrder<6>(C, n, ld, F1, F2, F3, F4);
  else
    fourthOrder<0>(C, n, ld, F1, F2, F3, F4);
}

bool tangentFactors(int task, const DeformationFactors& f, const double*& f12, const double*& f34) {
  switch (task) {
    case 1:
      f12 = f.F;
      f34 = f.F;
      return true;
    case 2:
      f12 = f.FI;
      f34 = f.FI;
      return true;
    case 3:
      f12 = f.FIT;
      f34 = f.F;
      return true;
    case 4:
      f12 = f.FT;
      f34 = f.FI;
      return true;
    case 5:
      f12 = f.F;
      f34 = f.FIT;
      return true;
    case 6:
      f12 = f.FI;
      f34 = f.FT;
      return true;
    default:
      return false;
  }
}

}  // namespace zelk
