// Elasto-plastic tangent of a plastic step, the second derivatives of the
// plastic potential and the matrix of the consistent tangent.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/small_products.h"
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

using namespace plast;

void PLRIGI(const double* FGRAD, const double* DMATX, const double* AEMX, const double* ASMTI, double PLFACT,
            const double* VECTG, const double* DVECT, double* DMATP, double& ELFLAG) {
  const int n = cmod->NSTRE, m = cmod->NUMAT;
  double DGVEC[6], AUXI[36];
  if (cmod->FLXCRIT(m) == cmod->POTSCH(m) && std::fabs(iv(2) - iv(3)) <= 0.001) {
    for (int i = 0; i < n; ++i) DGVEC[i] = DVECT[i];
  } else {
    smallMatVec(DMATX, VECTG, DGVEC, n);
    if (kind() == 3) DGVEC[3] = 0.0;
  }
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) AUXI[r + c * n] = DMATX[r + c * n] - PLFACT * DGVEC[r] * DVECT[c];
  if (kind() >= 3 && kind() <= 6) ELRIGI(AUXI, FGRAD, AEMX, ASMTI, DMATP, ELFLAG);
}

void PLRIGIL(const double* DE, double* DMATLARGE) {
  const int m = cmod->NUMAT;
  plast::largeStrainCorrection(cmod->MATPROPS(1, m), cmod->MATPROPS(2, m), cmod->MATPROPS(37, m),
                               cmod->MATPROPS(36, m), DE, DMATLARGE);
}

void plast::largeStrainCorrection(double E1, double NU1, double E2, double NU2, const double* DE, double* D) {
  const int n = 6;
  for (int i = 0; i < n * n; ++i) D[i] = 0.0;
  double E, nu;
  if (E1 >= E2) {
    E = E1;
    nu = NU1 == 0.0 ? NU2 : NU1;
  } else {
    E = E2;
    nu = NU2 == 0.0 ? NU1 : NU2;
  }
  const double G = E / (2.0 * (1.0 + nu)), L = E * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
  const double s1 = DE[0], s2 = DE[1], s3 = DE[2], s4 = DE[3], s5 = DE[4], s6 = DE[5];
  auto at = [&](int r, int c) -> double& { return D[(r - 1) + (c - 1) * n]; };
  at(1, 1) = -8 * G * s1;
  at(1, 3) = -2 * G * s3;
  at(1, 5) = -2 * G * s5;
  at(2, 2) = -8 * G * s2;
  at(2, 3) = -2 * G * s3;
  at(2, 6) = -2 * G * s6;
  at(3, 3) = -2 * G * (s1 + s2);
  at(3, 5) = -G * s6;
  at(3, 6) = -G * s5;
  at(4, 4) = -8 * G * s4;
  at(4, 5) = -2 * G * s5;
  at(4, 6) = -2 * G * s6;
  at(5, 5) = -2 * G * (s1 + s4);
  at(5, 6) = -G * s3;
  at(6, 6) = -2 * G * (s2 + s4);
  for (int c = 1; c <= n; ++c)
    for (int r = c + 1; r <= n; ++r) at(r, c) = at(c, r);
  for (int r : {1, 2, 4})
    for (int c = 1; c <= n; ++c) {
      const double w = c == 1 || c == 2 || c == 4 ? 2.0 : 1.0;
      at(r, c) -= L * w * DE[c - 1];
    }
  const double t = s1 + s2 + s4;
  for (int i : {1, 2, 4}) at(i, i) -= 2 * L * t;
  for (int i : {3, 5, 6}) at(i, i) -= L * t;
}

void PLY2DERI(double FVAL, const double* VECTG, double* DERVECTF) {
  const int n = cmod->NSTRE;
  // A plane or shell point fills only the in-plane block: the transverse
  // shear rows and columns are 0, not what the caller's array held.
  if (!solidKind())
    for (int i = 0; i < n * n; ++i) DERVECTF[i] = 0.0;
  // The curvature goes as 1 / F: a potential of no value (a Mohr-Coulomb
  // potential whose ratio is 0, at a stress it does not reach) gives the
  // return no curvature to follow.
  if (!(std::fabs(FVAL) >= 1e-100)) {
    for (int i = 0; i < n * n; ++i) DERVECTF[i] = 0.0;
    return;
  }
  vonMisesHessian(solidKind() ? n : std::min(n, 4), n, FVAL, VECTG, DERVECTF);
}

namespace {

// NF > 0 fixes the order and the leading dimension at compile time.
template <int NF>
void vonMisesHessianOf(int nr, int ldr, double F, const double* g, double* H) {
  const int n = NF > 0 ? NF : nr, ld = NF > 0 ? NF : ldr;
  auto normal = [](int i) { return i == 0 || i == 1 || i == 3; };
  // K / F takes four values, and g_r g_c = g_c g_r: the lower triangle is
  // the upper one, to the bit.
  const double normalDiagonal = 1.0 / F, normalPair = -0.5 / F, shearDiagonal = 3.0 / F, none = 0.0 / F;
#pragma GCC unroll 6
  for (int c = 0; c < n; ++c)
#pragma GCC unroll 6
    for (int r = 0; r <= c; ++r) {
      double KF = none;
      if (normal(r) && normal(c))
        KF = r == c ? normalDiagonal : normalPair;
      else if (r == c)
        KF = shearDiagonal;
      H[r + c * ld] = KF - g[r] * g[c] / F;
      H[c + r * ld] = H[r + c * ld];
    }
}

}  // namespace

void plast::vonMisesHessian(int n, int ld, double F, const double* g, double* H) {
  if (n == 6 && ld == 6)
    vonMisesHessianOf<6>(6, 6, F, g, H);
  else
    vonMisesHessianOf<0>(n, ld, F, g, H);
}

void PLY2DENU(const double* SGTOT, const double* STRAP, const double* FGRAD, double& FVAL, double* VECTF,
              const double* VECTG, double* DERVECTF) {
  const int n = cmod->NSTRE;
  double aux[6], g[6], D[36];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) aux[k] = SGTOT[k];
    const double h = 0.0002 * std::max(std::fabs(SGTOT[i]), 0.01);
    aux[i] = SGTOT[i] + h;
    const double step = aux[i] - SGTOT[i];
    // The perturbed gradient is always formed, whatever the material's flow type.
    MODAUX_R(aux, STRAP, FGRAD, 2, VECTF, g, FVAL);
    for (int k = 0; k < n; ++k) D[k + i * n] = (g[k] - VECTG[k]) / step;
  }
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) DERVECTF[r + c * n] = 0.5 * (D[r + c * n] + D[c + r * n]);
}

namespace {

// I + DLAMB D H; NF > 0 fixes the order at compile time (unrolled loops, the
// same operations in the same order).
template <int NF>
void newtonMatrix(const double* DERVECTF, const double* DMATX, double DLAMB, double* CQ, int NR) {
  const int n = NF > 0 ? NF : NR;
  if constexpr (NF == 6) {
    static const double unit[36] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                    0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    double P[36];
    smallMatMat6(DMATX, DERVECTF, P);
    for (int k = 0; k < 36; ++k) CQ[k] = P[k] * DLAMB + unit[k];
    return;
  }
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += DMATX[r + k * n] * DERVECTF[k + c * n];
      CQ[r + c * n] = s * DLAMB + (r == c ? 1.0 : 0.0);
    }
}

}  // namespace

void CALCQ(const double* DERVECTF, const double* DMATX, double DLAMB, double* QINV) {
  const int n = cmod->NSTRE;
  double CQ[36];
  if (n == 6) {
    newtonMatrix<6>(DERVECTF, DMATX, DLAMB, CQ, 6);
    // The return only sums products of QINV.
    invertForProducts6(CQ, QINV);
    return;
  }
  newtonMatrix<0>(DERVECTF, DMATX, DLAMB, CQ, n);
  INVMTX(n, CQ, QINV);
}

}  // namespace zelk
