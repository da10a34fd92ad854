// Serial/parallel composite matrix of a matrix material and a fibre: the
// linearisation of equal parallel strains and equal serial stresses, used
// for the converged layer tangent and for the initial layer tensor.
#include <algorithm>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/mixing/managers.h"
#include "constitutive/mixing/mixing_algebra.h"
#include "core/numerics/small_matrix.h"
#include "core/run/runend.h"

namespace zelk {

namespace mix {

bool invert(int n, const double* A, double* AI) {
  if (n == 2 || n == 3) {
    auto a = [A, n](int i, int j) { return A[i + j * n]; };
    const double det = n == 2 ? a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1)
                              : a(0, 0) * (a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2)) +
                                    a(0, 1) * (a(2, 0) * a(1, 2) - a(1, 0) * a(2, 2)) +
                                    a(0, 2) * (a(1, 0) * a(2, 1) - a(2, 0) * a(1, 1));
    if (det == 0.0) return false;
  }
  double Ac[MAXN * MAXN], W[MAXN * MAXN];
  std::copy(A, A + n * n, Ac);
  INVERT3D(n, Ac, AI, W);
  return true;
}

void invertOrStop(int n, const double* A, double* AI) {
  if (!invert(n, A, AI))
    RUNEND_V3D(0.0, static_cast<double>(1.0E-30f), "  >>>> ERROR EN LA RUTINA DE INVERSION DE MATRICES");
}

}  // namespace mix

void CCOMP_SP3D(const double* CMAT, const double* CFIB, double VOLMAT, double VOLFIB, const int* PP,
                const int* PS, int MSTRE, int NPAR, int NSER, double* CLAY) {
  using mix::mul;
  const int N = MSTRE, P = NPAR, S = NSER;
  if (N > mix::MAXN) ENDSERROR(" >>> SERIAL/PARALLEL LAYER WITH MORE THAN 6 COMPONENTS", N, mix::MAXN);
  const mix::Split sp(PP, PS, N, P);
  double CPPM[36], CPSM[36], CSPM[36], CSSM[36], CPPF[36], CPSF[36], CSPF[36], CSSF[36];
  sp.blocks(CMAT, CPPM, CPSM, CSPM, CSSM);
  sp.blocks(CFIB, CPPF, CPSF, CSPF, CSSF);
  double ASER[36], ASERI[36];
  for (int i = 0; i < S * S; ++i) ASER[i] = VOLFIB * CSSM[i] + VOLMAT * CSSF[i];
  mix::invertOrStop(S, ASER, ASERI);

  double T1[36], T2[36], D[36];
  double CPPL[36], CPSL[36], CSPL[36], CSSL[36];
  // CPPL = vm CPPM + vf CPPF + vm vf (CPSF - CPSM) ASERI (CSPM - CSPF)
  for (int i = 0; i < S * P; ++i) D[i] = CSPM[i] - CSPF[i];
  mul(S, S, P, ASERI, D, T1);
  for (int i = 0; i < P * S; ++i) D[i] = CPSF[i] - CPSM[i];
  mul(P, S, P, D, T1, T2);
  for (int i = 0; i < P * P; ++i) CPPL[i] = VOLMAT * CPPM[i] + VOLFIB * CPPF[i] + VOLMAT * VOLFIB * T2[i];
  // X ASERI Y for an r-row X and a c-column Y, added with the weight w.
  auto sandwich = [&](double w, int r, const double* X, const double* Y, int c, double* out) {
    mul(S, S, c, ASERI, Y, T1);
    mul(r, S, c, X, T1, T2);
    for (int i = 0; i < r * c; ++i) out[i] += w * T2[i];
  };
  std::fill(CPSL, CPSL + P * S, 0.0);
  sandwich(VOLMAT, P, CPSM, CSSF, S, CPSL);
  sandwich(VOLFIB, P, CPSF, CSSM, S, CPSL);
  std::fill(CSPL, CSPL + S * P, 0.0);
  sandwich(VOLMAT, S, CSSF, CSPM, P, CSPL);
  sandwich(VOLFIB, S, CSSM, CSPF, P, CSPL);
  // CSSL: mean of the two equal products, which keeps it symmetric to rounding.
  std::fill(CSSL, CSSL + S * S, 0.0);
  sandwich(0.5, S, CSSM, CSSF, S, CSSL);
  sandwich(0.5, S, CSSF, CSSM, S, CSSL);

  // CLAY = PP^T CPPL PP + PP^T CPSL PS^T + PS CSPL PP + PS CSSL PS^T
  std::fill(CLAY, CLAY + N * N, 0.0);
  auto add = [&](const double* L, int rows, const double* B, int cols, const double* R) {
    double RB[36], T[36];
    mul(rows, cols, N, B, R, RB);
    mul(N, rows, N, L, RB, T);
    for (int i = 0; i < N * N; ++i) CLAY[i] += T[i];
  };
  add(sp.PPt, P, CPPL, P, sp.PP);
  add(sp.PPt, P, CPSL, S, sp.PSt);
  add(sp.PS, S, CSPL, P, sp.PP);
  add(sp.PS, S, CSSL, S, sp.PSt);
}

void CCOMP_SP(double F1, const double* C1, double F2, const double* C2, int N, double* RESULT) {
  // Fibre axes: component 1 along the fibre is the only parallel one.
  int flags[mix::MAXN] = {1, 0, 0, 0, 0, 0};
  int PP[mix::MAXN * mix::MAXN], PS[mix::MAXN * mix::MAXN];
  const int np = mix::buildProjectors(flags, N, PP, PS);
  CCOMP_SP3D(C1, C2, F1, F2, PP, PS, N, np, N - np, RESULT);
}

void CLAY_SP(const rt::Array<double>& PROPS, const rt::Array<int>& NTINT, const rt::Array<int>& LCPRO,
             const rt::Array<double>& PARTV, const rt::Array<int>& SPDFLAG, const rt::Array<double>& MAEULER,
             int IC, int IL, int NMATS, int NMATC, int MLAYR, const rt::Array<double>& BAS4_V3D, double* D,
             double* V, double& DENS) {
  std::fill(V, V + 36, 0.0);
  DENS = 0.0;
  double C[2][36], vol[2], eta[2];
  bool viscous = false;
  for (int k = 0; k < 2; ++k) {
    const int m = LCPRO(IC, IL, k + 1);
    vol[k] = PARTV(IC, IL, k + 1);
    DENS += vol[k] * PROPS(m, 4);
    double VDMANX[36];
    for (int j = 0; j < 36; ++j) VDMANX[j] = BAS4_V3D(58 + j, m);
    COMPON(VDMANX, C[k], 36, 1, 1, 6);
    const double a[3] = {MAEULER(1, m), MAEULER(2, m), MAEULER(3, m)};
    if (hasAngles(a)) ROTM(C[k], a, 6, 2);
    eta[k] = 0.0;
    if (NTINT(m) == 7) {
      eta[k] = PROPS(m, 50);
      viscous = true;
    }
  }
  int flags[6], PP[36], PS[36];
  for (int i = 0; i < 6; ++i) flags[i] = SPDFLAG(IC, IL, i + 1);
  const int np = mix::buildProjectors(flags, 6, PP, PS);
  CCOMP_SP3D(C[0], C[1], vol[0], vol[1], PP, PS, 6, np, 6 - np, D);
  // The viscous stiffness of a law-7 component is eta times its elastic
  // tensor: compose those matrices, with the plain fractions.
  if (viscous && (eta[0] != 0.0 || eta[1] != 0.0)) {
    double E0[36], E1[36];
    for (int i = 0; i < 36; ++i) {
      E0[i] = eta[0] * C[0][i];
      E1[i] = eta[1] * C[1][i];
    }
    CCOMP_SP3D(E0, E1, vol[0], vol[1], PP, PS, 6, np, 6 - np, V);
  }
}

}  // namespace zelk
