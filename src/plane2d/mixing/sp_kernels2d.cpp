// Serial/parallel layer of the plane program, in the fibre axes: component 1
// (along the fibre) is parallel, components 2..MSTRE are serial. The plane
// kernels keep their own tolerances and inversion, which differ from the
// three-dimensional ones.
#include <algorithm>
#include <cmath>

#include "core/run/control.h"
#include "plane2d/mixing/mixing2d.h"

namespace zelk {

namespace {

constexpr int MAXN = 6;

// Contiguous serial block of an N x N column-major matrix.
void serialBlock(const double* C, int N, double* S) {
  const int n = N - 1;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) S[i + n * j] = C[(i + 1) + N * (j + 1)];
}

double serialNorm(const double* v, int N) {
  double s = 0.0;
  for (int i = 1; i < N; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}

}  // namespace

void STRAPRED_SP2D(const double* NEWSTRAT, double* MSTRA0, double* FSTRA0, double* MSTRAT, const double* CMAT,
                   const double* CFIB, double VOLMAT, double VOLFIB, const double* AXES) {
  const int N = ctl->MSTRE, n = N - 1;
  ROTV_SP(MSTRA0, AXES, N, 1, 1);
  ROTV_SP(FSTRA0, AXES, N, 1, 1);
  double INCSTRAT[MAXN], MSTRAN[MAXN] = {};
  // The old layer strain along the fibre is the matrix's.
  INCSTRAT[0] = NEWSTRAT[0] - MSTRA0[0];
  for (int i = 1; i < N; ++i) INCSTRAT[i] = NEWSTRAT[i] - (VOLMAT * MSTRA0[i] + VOLFIB * FSTRA0[i]);
  double VEC1[MAXN], VEC2[MAXN], VEC3[MAXN], AI[MAXN * MAXN], AII[MAXN * MAXN], W[MAXN * MAXN];
  double FSS[MAXN * MAXN];
  for (int j = 1; j < N; ++j) VEC1[j - 1] = VOLFIB * (CFIB[N * j] - CMAT[N * j]);
  for (int i = 1; i < N; ++i)
    for (int j = 1; j < N; ++j)
      AI[(i - 1) + n * (j - 1)] = VOLMAT * CFIB[i + N * j] + VOLFIB * CMAT[i + N * j];
  INVERT_V2D(n, AI, AII, W);
  serialBlock(CFIB, N, FSS);
  MVPROD(FSS, INCSTRAT + 1, n, VEC2);
  for (int i = 0; i < n; ++i) VEC3[i] = VEC1[i] * INCSTRAT[0] + VEC2[i];
  MVPROD(AII, VEC3, n, MSTRAN + 1);
  MSTRAN[0] = INCSTRAT[0];
  for (int i = 0; i < N; ++i) MSTRAT[i] = MSTRA0[i] + MSTRAN[i];
  ROTV_SP(MSTRA0, AXES, N, 2, 1);
  ROTV_SP(FSTRA0, AXES, N, 2, 1);
}

void CONVER_SP2D(int& ICONV, const double* STRAIN, const double* CMAT, const double* MSTRSG,
                 const double* CFIB, const double* FSTRSG, double* MFSTRE, const double* AXES, double& RES,
                 double& TOL) {
  const int N = ctl->MSTRE, n = N - 1;
  ICONV = 0;
  double m[MAXN], f[MAXN];
  std::copy(MSTRSG, MSTRSG + N, m);
  std::copy(FSTRSG, FSTRSG + N, f);
  ROTV_SP(m, AXES, N, 1, 2);
  ROTV_SP(f, AXES, N, 1, 2);
  double R = std::min(serialNorm(m, N), serialNorm(f, N));
  if (R == 0.0) {
    // No serial stress yet: what the two tangents give for the layer strain.
    double S[MAXN * MAXN], a[MAXN] = {}, b[MAXN] = {};
    serialBlock(CMAT, N, S);
    MVPROD(S, STRAIN + 1, n, a + 1);
    serialBlock(CFIB, N, S);
    MVPROD(S, STRAIN + 1, n, b + 1);
    R = std::min(serialNorm(a, N), serialNorm(b, N));
  }
  const double P = std::max(std::abs(m[0]), std::abs(f[0]));
  if (static_cast<double>(1e-8f) * P > R) R = std::max(static_cast<double>(1e-7f) * P, R);
  TOL = 1e-3 * R;
  for (int i = 0; i < N; ++i) MFSTRE[i] = m[i] - f[i];
  RES = serialNorm(MFSTRE, N);
  if (TOL >= RES) ICONV = 1;
}

}  // namespace zelk
