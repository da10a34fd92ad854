// Full evaluation of a plastic state and the elasto-plastic tangent.
#include <cmath>

#include "core/control.h"
#include "core/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/laws/laws2d.h"

namespace zelk {

namespace {

constexpr double MILLI_F = 0.0010000000474974513;

double prop(int slot) { return mdl.PROPS(ctl.IMAT, slot); }

// Strain-like vector (engineering shear) turned with the rotation R:
// R V R^T, as the fibre potential's push-forward with the axes matrix.
void turnStrainLike(double* V, const double* R) {
  const double T[9] = {V[0], V[2] / 2.0, 0.0, V[2] / 2.0, V[1], 0.0, 0.0, 0.0, V[3]};
  double W[9] = {}, U[9] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) W[i + 3 * j] += R[i + 3 * k] * T[k + 3 * j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) U[i + 3 * j] += W[i + 3 * k] * R[j + 3 * k];
  V[0] = U[0], V[1] = U[4], V[2] = 2.0 * U[3], V[3] = U[8];
}

}  // namespace

void MODAUX_V2D(const double* SIGMA, double* EBASE, const double* DMATX, double DVOLU, double* VECTF,
                double* VECTG, double* DVECT, double* DEVIA, const double* DP, double& PMEAN, double& J2,
                double& J3, double& SIGMX, double& THETA, double& DFDSY, double& DFDPH, double& YIELD,
                double& BETA, int NFLUX, int KSTAGE, double HKIN, const double* BACK, const double* AEMX,
                const double* ASMT, const double* ROTM3, double KAPPA0, const double* FGRAD, double T,
                double S, double& ALENG) {
  const int imat = ctl.IMAT, n = ctl.NSTR1;
  double q = 0.0;
  PLINVA_V2D(SIGMA, EBASE[1], PMEAN, J2, J3, DEVIA, q, SIGMX, THETA, DFDSY, DFDPH, YIELD, HKIN, BACK, FGRAD);
  law2d.TEMFAC = 1.0;
  if (static_cast<int>(prop(66)) != 0 && ctl.ICOUP == 2) MATTEMP1_V2D(T, S, 7);
  const double w11 = EBASE[10];
  YIELD /= law2d.TEMFAC;
  if (w11 < 1.0) YIELD /= w11;
  if (NFLUX == 2) {
    const double pf[4] = {prop(20), prop(23), prop(24), prop(25)};
    PLYIEL_V2D(VECTF, EBASE[1], mdl.NCRIT(imat), pf, J2, DEVIA, q, SIGMX, THETA, ALENG, FGRAD);
    if (mdl.NCRIT(imat) == mdl.NCRIP(imat) && std::abs(EBASE[1] - EBASE[2]) <= MILLI_F &&
        std::abs(prop(20) - prop(26)) <= MILLI_F) {
      for (int i = 0; i < n; ++i) VECTG[i] = VECTF[i];
    } else {
      const double pg[4] = {prop(26), prop(27), prop(28), prop(29)};
      PLYIEL_V2D(VECTG, EBASE[2], mdl.NCRIP(imat), pg, J2, DEVIA, q, SIGMX, THETA, ALENG, FGRAD);
    }
    if (w11 < 1.0)
      for (int i = 0; i < n; ++i) VECTF[i] /= w11;
  }
  if (mdl.NCRIP(imat) == 6) turnStrainLike(VECTG, ROTM3);
  // Stress-type scaling, then the strain turn to the material axes.
  double w[4] = {};
  for (int i = 1; i <= n; ++i) {
    double r = 0.0;
    for (int j = 1; j <= n; ++j) r += m4(ASMT, i, j);
    v4(VECTG, i) *= r;
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) v4(w, i) += m4(AEMX, i, j) * v4(VECTG, j);
  for (int i = 0; i < n; ++i) VECTG[i] = w[i];
  if (ctl.KLAR2 != 3) {
    double L = ALENG;  // NORMAL returns the root: keep the squared length
    NORMAL(VECTG, L);
  }
  double VECTG1[4];
  for (int i = 0; i < 4; ++i) VECTG1[i] = VECTG[i];
  const double F = YIELD;
  PLVARI_V2D(EBASE[4], DVOLU, SIGMA, DP, EBASE, EBASE[3], VECTG, EBASE[1], EBASE[2], DFDSY, DFDPH, F, KSTAGE,
             KAPPA0, VECTG1);
  EBASE[11] = law2d.TEMFAC * EBASE[3];
  PLFLOW_V2D(VECTF, BETA, DMATX, EBASE[4], VECTG, DVECT, w11);
}

void PLRIGI_V2D(double BETA, const double* VECTG, const double* VECTF, const double* DVECT,
                const double* DMATX, double* DMATP, const double* EBASE, double* DPLAS, const double* AEMX,
                const double* ASMTI, const double* FGRAD) {
  (void)VECTF;
  if (ctl.LARGE != 0 && (ctl.KLAR2 == 3 || (ctl.KLAR2 == 2 && ctl.KLAR1 == 2)))
    stop2D(" >>> FINITE STRAINS NOT AVAILABLE IN THE PLANE LAWS", ctl.IELEM, law2d.KGAUSE);
  const int imat = ctl.IMAT, ns = ctl.NSTRE;
  double DGVEC[4] = {}, AUXI[16] = {};
  if (mdl.NCRIT(imat) == mdl.NCRIP(imat) && std::abs(EBASE[1] - EBASE[2]) <= 0.001) {
    for (int i = 0; i < 4; ++i) DGVEC[i] = DVECT[i];
  } else {
    PLPDXV_V2D(VECTG, DMATX, DGVEC, ctl.NSTR1);
    if (ctl.NTYPE == 3) DGVEC[3] = 0.0;
  }
  // Row from the potential side, column from the yield side.
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ns; ++j) {
      m4(DPLAS, j, i) = BETA * v4(DGVEC, j) * v4(DVECT, i);
      m4(AUXI, j, i) = m4(DMATX, j, i) - m4(DPLAS, j, i);
    }
  if (ctl.NTYPE >= 3 && ctl.NTYPE <= 5) {
    double marker = 0.0;
    ELRIGI_V2D(AUXI, DMATP, AEMX, ASMTI, marker, FGRAD);
  }
}

}  // namespace zelk
