// Turning stress and strain vectors and stiffness matrices between the
// global axes and the fibre axes of a serial/parallel layer.
#include <algorithm>

#include "constitutive/elastic/tensor_utils.h"
#include "plane2d/mixing/mixing2d.h"
#include "runtime/stop.h"

namespace zelk {

namespace {

// Tensor index pair of each vector component: xx, yy, xy, zz, xz, yz.
constexpr int KF[6] = {0, 1, 0, 2, 0, 1};
constexpr int LF[6] = {0, 1, 1, 2, 2, 2};

constexpr int MAXN = 6;

bool isShear(int j) { return j == 2 || j == 4 || j == 5; }

void transposed3(const double* A, double* At) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) At[j + 3 * i] = A[i + 3 * j];
}

}  // namespace

void NEW_ROTM(const double* OLDA, double* NEWA, int N) {
  std::fill(NEWA, NEWA + N * N, 0.0);
  if (N != 4 && N != 6) return;
  auto q = [&](int a, int b) { return OLDA[a + 3 * b]; };
  for (int I = 0; I < N; ++I)
    for (int J = 0; J < N; ++J) {
      double v = q(KF[I], KF[J]) * q(LF[I], LF[J]);
      // A shear component holds both sigma_cd and sigma_dc.
      if (isShear(J)) v += q(KF[I], LF[J]) * q(LF[I], KF[J]);
      NEWA[I + N * J] = v;
    }
}

void ROTV_SP(double* V, const double* AXES, int N, int IDIR, int IKIND) {
  if (IKIND != 1 && IKIND != 2) rt::stop(1, "ROTV_SP: VECTOR KIND MUST BE 1 (STRAIN) OR 2 (STRESS)");
  if (N != 4 && N != 6) {
    std::fill(V, V + std::max(N, 0), 0.0);
    return;
  }
  // Stress turns with T(Q) or T(Q^T); strain with the inverse transpose,
  // which for an orthogonal Q is the transpose of the other one.
  const bool useAxes = (IDIR == 1) == (IKIND == 1);
  double Qt[9], T[MAXN * MAXN], NEWV[MAXN];
  transposed3(AXES, Qt);
  NEW_ROTM(useAxes ? AXES : Qt, T, N);
  for (int i = 0; i < N; ++i) {
    double s = 0.0;
    for (int j = 0; j < N; ++j) s += (IKIND == 1 ? T[j + N * i] : T[i + N * j]) * V[j];
    NEWV[i] = s;
  }
  std::copy(NEWV, NEWV + N, V);
}

void ROTM_SP(double* D, const double* AXES, int N, int IDIR) {
  double Qt[9], T[MAXN * MAXN];
  transposed3(AXES, Qt);
  NEW_ROTM(IDIR == 1 ? Qt : AXES, T, N);
  if (N != 4 && N != 6) {
    std::fill(D, D + std::max(N, 0) * std::max(N, 0), 0.0);
    return;
  }
  congruence(T, D, N);
}

void MVPROD(const double* A, const double* B, int N, double* C) {
  for (int i = 0; i < N; ++i) {
    C[i] = 0.0;
    for (int j = 0; j < N; ++j) C[i] += A[i + N * j] * B[j];
  }
}

void VMPROD(const double* A, const double* B, int N, double* C) {
  for (int i = 0; i < N; ++i) {
    C[i] = 0.0;
    for (int j = 0; j < N; ++j) C[i] += A[j] * B[j + N * i];
  }
}

}  // namespace zelk
