// Rotation of stress and strain vectors and constitutive matrices by three
// Euler angles (degrees, z-x-z). R has the rotated axes as its columns.
#include "constitutive/elastic/tensor_utils.h"
#include "core/numerics/numeric_helpers.h"
#include "runtime/array.h"

namespace zelk {

namespace {

inline bool isShear(int m, int N) { return m == 3 || (N == 6 && (m == 5 || m == 6)); }

// Rotation matrix of the angles, column-major 3 x 3; transposed when asked.
void rotationOf(const double* EULER, bool transpose, double* Q) {
  static thread_local rt::Array<double> R(3, 3);  // sized once: no allocation per point
  CALRME(EULER[0], EULER[1], EULER[2], R);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Q[(i - 1) + (j - 1) * 3] = transpose ? R(j, i) : R(i, j);
}

}  // namespace

void N_ROTM(const double* OLDA, double* NEWA, int N) {
  for (int i = 0; i < N * N; ++i) NEWA[i] = 0.0;
  if (N != 4 && N != 6) return;
  auto q = [&](int i, int j) { return OLDA[(i - 1) + (j - 1) * 3]; };
  for (int k = 1; k <= N; ++k) {
    const int a = KF(k), b = LF(k);
    for (int m = 1; m <= N; ++m) {
      const int i = KF(m), j = LF(m);
      double v = q(a, i) * q(b, j);
      if (isShear(m, N)) v += q(a, j) * q(b, i);
      NEWA[(k - 1) + (m - 1) * N] = v;
    }
  }
}

void ROTV(double* V, const double* EULER, int N, int KROT, int KFORM) {
  if (N != 4 && N != 6) {
    for (int i = 0; i < N; ++i) V[i] = 0.0;
    return;
  }
  if (KFORM != 1 && KFORM != 2) return;  // no caller passes another form: leave V alone
  double Q[9], M[36];
  // Stress form: the stress matrix of R (back) or R^T (into the axes).
  // Strain form: the transpose of the stress matrix of the opposite rotation.
  const bool intoAxes = (KROT == 1);
  const bool useRT = (KFORM == 2) ? intoAxes : !intoAxes;
  rotationOf(EULER, useRT, Q);
  N_ROTM(Q, M, N);
  double NEWV[6];
  for (int r = 0; r < N; ++r) {
    double s = 0.0;
    for (int c = 0; c < N; ++c) s += (KFORM == 2 ? M[r + c * N] : M[c + r * N]) * V[c];
    NEWV[r] = s;
  }
  for (int r = 0; r < N; ++r) V[r] = NEWV[r];
}

void ROTM(double* DROT, const double* EULER, int N, int KROT) {
  if (N != 4 && N != 6) {
    for (int i = 0; i < N * N; ++i) DROT[i] = 0.0;
    return;
  }
  double Q[9], T[36];
  rotationOf(EULER, KROT == 1, Q);
  N_ROTM(Q, T, N);
  congruence(T, DROT, N);
}

void congruence(const double* U, double* A, int N) {
  double P[36];
  // P = A U^T, then A = U P.
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      double s = 0.0;
      for (int k = 0; k < N; ++k) s += A[i + k * N] * U[j + k * N];
      P[i + j * N] = s;
    }
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      double s = 0.0;
      for (int k = 0; k < N; ++k) s += U[i + k * N] * P[k + j * N];
      A[i + j * N] = s;
    }
}

}  // namespace zelk
