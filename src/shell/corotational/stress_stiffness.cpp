// Stress (geometric) stiffness of the corotated triangle: the membrane
// forces of its deformational displacements acting on the gradients of the
// in-plane and out-of-plane displacement fields, six-point rule.
#include <algorithm>
#include <cmath>

#include "shell/corotational/corotational.h"
#include "shell/corotational/element_access.h"
#include "shell/element/element_matrices.h"

namespace zelk {

namespace {

// Nodal-order position (0-based) of formulation-order DOF f (0-based): the
// nine membrane DOFs u, v, thz per node, then the nine bending w, thx, thy.
int nodalIndex(int f) {
  static const int map[18] = {0, 1, 5, 6, 7, 11, 12, 13, 17, 2, 3, 4, 8, 9, 10, 14, 15, 16};
  return map[f];
}

// Derivatives of f = Li (a Lj - b Lk) by L1, L2, L3 into d (indices 0-based).
void addLinearDrill(double s, int i, int j, int k, double a, double b, const double* L, double* d) {
  d[i] += s * (a * L[j] - b * L[k]);
  d[j] += s * a * L[i];
  d[k] -= s * b * L[i];
}

}  // namespace

void DKTOPT_COROTATIONAL_SCHEME_STRESTIFF_SHAPEDERIV(double AB, double L1, double L2, double L3, double x12,
                                                     double x23, double x31, double y12, double y23,
                                                     double y31, double* DU, double* DV, double* DW) {
  (void)L1;
  const double L[3] = {1.0 - L2 - L3, L2, L3};
  // xij, yij for (i, j) = (1,2), (2,3), (3,1) by the node pairs below.
  const double xd[3] = {x12, x23, x31}, yd[3] = {y12, y23, y31};
  for (int c = 0; c < 18; ++c) DU[c] = DV[c] = DW[c] = 0.0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    // x_ij = xd[i], x_ki = xd[k]
    const double xij = xd[i], xki = xd[k], yij = yd[i], yki = yd[k];
    double du[3][3] = {}, dv[3][3] = {}, dw[3][3] = {};  // [dof][dL]
    du[0][i] = 1.0;
    dv[1][i] = 1.0;
    // The drilling field moves each side normal to itself, (y_ij, -x_ij)
    // along side ij: the field whose mean strains the membrane's basic
    // strain matrix holds.
    addLinearDrill(0.5 * AB, i, j, k, yij, yki, L, du[2]);
    addLinearDrill(-0.5 * AB, i, j, k, xij, xki, L, dv[2]);
    // Cubic of w: N, and the a, b functions of the rotation shapes.
    const double Li = L[i], Lj = L[j], Lk = L[k];
    double dN[3] = {}, da[3] = {}, db[3] = {};
    dN[i] = 6.0 * Li - 6.0 * Li * Li + 2.0 * Lj * Lk;
    dN[j] = 2.0 * Li * Lk;
    dN[k] = 2.0 * Li * Lj;
    da[i] = 2.0 * Li * Lj + 0.5 * Lj * Lk;
    da[j] = Li * Li + 0.5 * Li * Lk;
    da[k] = 0.5 * Li * Lj;
    db[i] = 2.0 * Li * Lk + 0.5 * Lj * Lk;
    db[j] = 0.5 * Li * Lk;
    db[k] = Li * Li + 0.5 * Li * Lj;
    for (int m = 0; m < 3; ++m) {
      dw[0][m] = dN[m];
      dw[1][m] = -yij * da[m] + yki * db[m];
      dw[2][m] = xij * da[m] - xki * db[m];
    }
    for (int d = 0; d < 3; ++d) {
      const int col = 3 * i + d;
      // d/dL2 and d/dL3 with L1 = 1 - L2 - L3
      DU[0 + 2 * col] = du[d][1] - du[d][0];
      DU[1 + 2 * col] = du[d][2] - du[d][0];
      DV[0 + 2 * col] = dv[d][1] - dv[d][0];
      DV[1 + 2 * col] = dv[d][2] - dv[d][0];
      DW[0 + 2 * col] = dw[d][1] - dw[d][0];
      DW[1 + 2 * col] = dw[d][2] - dw[d][0];
    }
  }
}

void DKTOPT_COROTATIONAL_SCHEME_EVALMEMBRANEB(const double* PAR, double L1, double L2, double L3, double x12,
                                              double x23, double x31, double y12, double y23, double y31,
                                              double* B) {
  // The element stiffness's own membrane strains, at any point.
  ShVec<11> P;
  std::copy(PAR, PAR + 11, P.v.begin());
  const double L[1][3] = {{L1, L2, L3}};
  ShMat<3, 9> Bb, Bh;
  shellOptMembraneParts(P, x12, x23, x31, y12, y23, y31, 1, L, Bb, &Bh);
  for (int k = 0; k < 27; ++k) B[k] = Bb.a[k] + Bh.a[k];
}

void DKTOPT_COROTATIONAL_SCHEME_STRESTIFF_GP(double* KP, const double* DMEM, double WA, double THICK,
                                             double L1, double L2, double L3, double x12, double x23,
                                             double x31, double y12, double y23, double y31,
                                             const double* UM) {
  double C[9], PAR[11], B[27];
  for (int i = 0; i < 9; ++i) C[i] = DMEM[i] / THICK;
  shellOptParameters(C, PAR);
  const double J = x31 * y12 - x12 * y31;
  DKTOPT_COROTATIONAL_SCHEME_EVALMEMBRANEB(PAR, L1, L2, L3, x12, x23, x31, y12, y23, y31, B);
  double eps[3] = {}, N[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 9; ++j) eps[i] += B[i + 3 * j] * UM[j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) N[i] += DMEM[i + 3 * j] * eps[j];
  const double Sxx = N[0], Syy = N[1], Sxy = N[2];

  double DU[18], DV[18], DW[18];
  DKTOPT_COROTATIONAL_SCHEME_STRESTIFF_SHAPEDERIV(PAR[0], L1, L2, L3, x12, x23, x31, y12, y23, y31, DU, DV,
                                                  DW);
  double G[3][18];  // Cartesian gradients of u, v, w: rows d/dx, d/dy
  const double* D[3] = {DU, DV, DW};
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 9; ++c) {
      const double d2 = D[f][0 + 2 * c], d3 = D[f][1 + 2 * c];
      G[f][0 + 2 * c] = (y31 * d2 + y12 * d3) / J;
      G[f][1 + 2 * c] = (-x31 * d2 - x12 * d3) / J;
    }
  for (int i = 0; i < 324; ++i) KP[i] = 0.0;
  auto addBlock = [&](const double* g, int off) {
    for (int a = 0; a < 9; ++a) {
      const double ax = g[2 * a], ay = g[2 * a + 1];
      const double sx = Sxx * ax + Sxy * ay, sy = Sxy * ax + Syy * ay;
      for (int b = 0; b < 9; ++b) {
        const double v = WA * (sx * g[2 * b] + sy * g[2 * b + 1]);
        KP[nodalIndex(off + a) + 18 * nodalIndex(off + b)] += v;
      }
    }
  };
  addBlock(G[0], 0);
  addBlock(G[1], 0);
  addBlock(G[2], 9);
}

void DKTOPTKEVALSTRESSSTIFFNESS(const double* UD, double x12, double x23, double x31, double y12, double y23,
                                double y31, double AREA, double THICK, const double* DMEM, double* KS) {
  // Six-point rule of degree 4, its constants held in single precision.
  const double a = 0.816847562789917, b = 0.09157621115446091, wa = 0.10995174199342728;
  const double c = 0.10810301452875137, d = 0.4459484815597534, wc = 0.22338159382343292;
  const double pts[6][4] = {{a, b, b, wa}, {b, a, b, wa}, {b, b, a, wa},
                            {c, d, d, wc}, {d, c, d, wc}, {d, d, c, wc}};
  const double UM[9] = {UD[0], UD[1], UD[5], UD[6], UD[7], UD[11], UD[12], UD[13], UD[17]};
  double KP[324];
  for (int i = 0; i < 324; ++i) KS[i] = 0.0;
  for (const auto& p : pts) {
    DKTOPT_COROTATIONAL_SCHEME_STRESTIFF_GP(KP, DMEM, p[3] * AREA, THICK, p[0], p[1], p[2], x12, x23, x31,
                                            y12, y23, y31, UM);
    for (int i = 0; i < 324; ++i) KS[i] += KP[i];
  }
}

}  // namespace zelk
