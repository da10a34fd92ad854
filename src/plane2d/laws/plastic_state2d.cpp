// Full evaluation of a plastic state and the elasto-plastic tangent.
#include <cmath>

#include "constitutive/plasticity/plasticity_detail.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/laws/plane_stress_return2d.h"

namespace zelk {

namespace {

constexpr double MILLI_F = 0.0010000000474974513;

double prop(int slot) { return mdl.PROPS(ctl->IMAT, slot); }

// Invariants and yield value, divided by the temperature factor and by a
// strength factor below 1.
void scaledYield(const double* SIGMA, const double* EBASE, double& PMEAN, double& J2, double& J3,
                 double* DEVIA, double& q, double& SIGMX, double& THETA, double& DFDSY, double& DFDPH,
                 double& YIELD, double HKIN, const double* BACK, const double* FGRAD, double T, double S) {
  PLINVA_V2D(SIGMA, EBASE[1], PMEAN, J2, J3, DEVIA, q, SIGMX, THETA, DFDSY, DFDPH, YIELD, HKIN, BACK, FGRAD);
  law2d.TEMFAC = 1.0;
  if (static_cast<int>(prop(66)) != 0 && ctl->ICOUP == 2) MATTEMP1_V2D(T, S, 7);
  YIELD /= law2d.TEMFAC;
  if (EBASE[10] < 1.0) YIELD /= EBASE[10];
}

// Gradient of the yield criterion and of the potential; the potential is
// the criterion itself when both codes and both angles agree (and, for the
// full evaluation, both strength ratios).
void gradients(const double* EBASE, double J2, const double* DEVIA, double q, double SIGMX, double THETA,
               const double* FGRAD, bool fullTest, double* VECTF, double* VECTG, double& L) {
  const int imat = ctl->IMAT;
  const double pf[4] = {prop(20), prop(23), prop(24), prop(25)};
  PLYIEL_V2D(VECTF, EBASE[1], mdl.NCRIT(imat), pf, J2, DEVIA, q, SIGMX, THETA, L, FGRAD);
  const double tol = fullTest ? MILLI_F : 0.001;
  if (mdl.NCRIT(imat) == mdl.NCRIP(imat) && std::abs(EBASE[1] - EBASE[2]) <= tol &&
      (!fullTest || std::abs(prop(20) - prop(26)) <= MILLI_F)) {
    for (int i = 0; i < ctl->NSTR1; ++i) VECTG[i] = VECTF[i];
  } else {
    const double pg[4] = {prop(26), prop(27), prop(28), prop(29)};
    PLYIEL_V2D(VECTG, EBASE[2], mdl.NCRIP(imat), pg, J2, DEVIA, q, SIGMX, THETA, L, FGRAD);
  }
}

}  // namespace

void turnPotentialGradient2D(double* VECTG, const double* ROTM3, const double* ASMT, const double* AEMX,
                             const double* FGRAD) {
  if (mdl.NCRIP(ctl->IMAT) == 6) PFB_STR_V2D(VECTG, ROTM3, 3);
  const bool spatial = spatialLaws2D();
  if (spatial) PFB_STR_V2D(VECTG, FGRAD, 4);
  PROVEC_V2D(ASMT, VECTG, 2, ctl->NSTR1);
  PROVEC_V2D(AEMX, VECTG, 1, ctl->NSTR1);
  if (spatial) PFB_STR_V2D(VECTG, FGRAD, 3);
}

void MODAUX_V2D(const double* SIGMA, double* EBASE, const double* DMATX, double DVOLU, double* VECTF,
                double* VECTG, double* DVECT, double* DEVIA, const double* DP, double& PMEAN, double& J2,
                double& J3, double& SIGMX, double& THETA, double& DFDSY, double& DFDPH, double& YIELD,
                double& BETA, int NFLUX, int KSTAGE, double HKIN, const double* BACK, const double* AEMX,
                const double* ASMT, const double* ROTM3, double KAPPA0, const double* FGRAD, double T,
                double S, double& ALENG) {
  const int n = ctl->NSTR1;
  double q = 0.0;
  scaledYield(SIGMA, EBASE, PMEAN, J2, J3, DEVIA, q, SIGMX, THETA, DFDSY, DFDPH, YIELD, HKIN, BACK, FGRAD, T,
              S);
  const double w11 = EBASE[10];
  if (NFLUX == 2) {
    gradients(EBASE, J2, DEVIA, q, SIGMX, THETA, FGRAD, true, VECTF, VECTG, ALENG);
    if (w11 < 1.0)
      for (int i = 0; i < n; ++i) VECTF[i] /= w11;
  }
  // A potential gradient kept from an earlier evaluation (NFLUX 1) was
  // turned into the real space there: turned again it would drift by the
  // mapping at every pass.
  if (NFLUX == 2) turnPotentialGradient2D(VECTG, ROTM3, ASMT, AEMX, FGRAD);
  if (ctl->KLAR2 != 3) {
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

void MODAUX_R_V2D(const double* SIGMA, const double* EBASE, double* VECTF, double* VECTG, double* DEVIA,
                  double& PMEAN, double& J2, double& J3, double& SIGMX, double& THETA, double& DFDSY,
                  double& DFDPH, double& YIELD, int NFLUX, double HKIN, const double* BACK, double T,
                  double S) {
  const int n = ctl->NSTR1;
  // No deformation gradient comes here: the metric is that of small strains.
  const double I3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double q = 0.0;
  scaledYield(SIGMA, EBASE, PMEAN, J2, J3, DEVIA, q, SIGMX, THETA, DFDSY, DFDPH, YIELD, HKIN, BACK, I3, T, S);
  const double w11 = EBASE[10];
  if (NFLUX != 2 && ctl->IITER != 1) return;
  double L = 0.0;
  gradients(EBASE, J2, DEVIA, q, SIGMX, THETA, I3, false, VECTF, VECTG, L);
  if (w11 < 1.0)
    for (int i = 0; i < n; ++i) VECTF[i] /= w11;
}

void PLRIGIL_V2D(double* DMATLARGE, const double* DE) {
  const double DE6[6] = {DE[0], DE[1], DE[2], DE[3], 0.0, 0.0};
  double D6[36];
  plast::largeStrainCorrection(prop(1), prop(2), prop(37), prop(36), DE6, D6);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) DMATLARGE[i + 4 * j] = D6[i + 6 * j];
}

void spatialPlasticTangent2D(double* DMATP, const double* D, const double* S, const double* DEP,
                             const double* F, const double* P) {
  // The law gives T = dS/dS_tr D at a fixed metric: tau = Phi(tau_tr, c)
  // with tau_tr = F S_tr F^T and c the pushed-forward D. A strain change dE
  // moves F by F^-T dE, so with G = C^-1 dE, Sg = G S + S G^T and, since
  // S = D (E - Ep), the trial change D dE + Sg less the change of c : dep at
  // a fixed plastic step:
  //   dS = T (dE + D^-1 Sg - (G^T DEP + DEP G)) - Sg.
  const int n = ctl->NSTRE;
  double C[9], Ci[9], Dinv[16] = {}, work[16] = {}, T[16] = {}, Pm[16], out[16] = {};
  // C = F^T F, summed as PROMATT_V2D does; unrolled here, where it runs at
  // every plastic point.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += F[k + 3 * i] * F[k + 3 * j];
      C[i + 3 * j] = s;
    }
  inverseMetric2D(C, Ci);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      m4(work, i, j) = m4(D, i, j), m4(T, i, j) = DMATP[(i - 1) * n + (j - 1)];
      if (P) m4(Pm, i, j) = P[(i - 1) * n + (j - 1)];
    }
  // Gauss-Jordan on the n x n block (an elastic matrix: no pivoting needed).
  for (int i = 1; i <= n; ++i) m4(Dinv, i, i) = 1.0;
  for (int k = 1; k <= n; ++k) {
    const double p = m4(work, k, k);
    for (int j = 1; j <= n; ++j) m4(work, k, j) /= p, m4(Dinv, k, j) /= p;
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      const double f = m4(work, i, k);
      for (int j = 1; j <= n; ++j) m4(work, i, j) -= f * m4(work, k, j), m4(Dinv, i, j) -= f * m4(Dinv, k, j);
    }
  }
  // Tensors of the vectors (engineering shear halved for DEP).
  auto tensor = [](const double* v, double shear, double* t) {
    t[0] = v[0], t[4] = v[1], t[8] = v[3], t[1] = t[3] = shear * v[2], t[2] = t[5] = t[6] = t[7] = 0.0;
  };
  // Split, the trial takes D dE + G S_tr + S_tr G^T, S_tr = S + D DEP, and
  // the pushed matrix the rest.
  double St[9], Pt[9], SD[4] = {}, SDt[9];
  tensor(S, 1.0, St);
  tensor(DEP, 0.5, Pt);
  if (P) {
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) SD[i - 1] += m4(D, i, j) * DEP[j - 1];
    tensor(SD, 1.0, SDt);
  }
  auto at = [](const double* t, int i, int j) { return t[(i - 1) + 3 * (j - 1)]; };
  constexpr int row[4] = {1, 2, 1, 3}, col[4] = {1, 2, 2, 3};
  for (int k = 1; k <= n; ++k) {
    double dE[4] = {}, dEt[9], G[9];
    dE[k - 1] = 1.0;
    tensor(dE, 0.5, dEt);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double s = 0.0;
        for (int m = 1; m <= 3; ++m) s += at(Ci, i, m) * at(dEt, m, j);
        G[(i - 1) + 3 * (j - 1)] = s;
      }
    double sg[4] = {}, pg[4] = {}, sd[4] = {}, x[4] = {}, xc[4] = {};
    for (int c = 0; c < 4; ++c) {
      const int i = row[c], j = col[c];
      double a = 0.0, b = 0.0, d = 0.0;
      for (int m = 1; m <= 3; ++m)
        a += at(G, i, m) * at(St, m, j) + at(St, i, m) * at(G, j, m),
            b += at(G, m, i) * at(Pt, m, j) + at(Pt, i, m) * at(G, m, j);
      if (P)
        for (int m = 1; m <= 3; ++m) d += at(G, i, m) * at(SDt, m, j) + at(SDt, i, m) * at(G, j, m);
      sg[c] = a;
      pg[c] = c == 2 ? 2.0 * b : b;  // engineering shear
      sd[c] = d;
    }
    for (int i = 1; i <= n; ++i) {
      x[i - 1] = dE[i - 1] - pg[i - 1];
      for (int j = 1; j <= n; ++j) x[i - 1] += m4(Dinv, i, j) * sg[j - 1];
      if (P) {
        // The pushed matrix's share, then the trial's.
        xc[i - 1] = -pg[i - 1];
        for (int j = 1; j <= n; ++j) xc[i - 1] -= m4(Dinv, i, j) * sd[j - 1];
        x[i - 1] -= xc[i - 1];
      }
    }
    for (int i = 1; i <= n; ++i) {
      double s = -sg[i - 1];
      for (int j = 1; j <= n; ++j) s += m4(T, i, j) * x[j - 1];
      if (P)
        for (int j = 1; j <= n; ++j) s += m4(Pm, i, j) * xc[j - 1];
      m4(out, i, k) = s;
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) DMATP[(i - 1) * n + (j - 1)] = m4(out, i, j);
}

void elasticTangent2D(const double* DMATX, const double* STRAT, double* DMATP, const double* AEMX,
                      const double* ASMTI, double& MARKER, const double* FGRAD, int lastType) {
  double D[16] = {};
  if (ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->KLAR1 == 2 && !law2d.spatialTangent) PLRIGIL_V2D(D, STRAT);
  for (int j = 1; j <= ctl->NSTR1; ++j)
    for (int i = 1; i <= ctl->NSTR1; ++i) m4(D, i, j) += m4(DMATX, i, j);
  if (ctl->NTYPE >= 3 && ctl->NTYPE <= lastType) ELRIGI_V2D(D, DMATP, AEMX, ASMTI, MARKER, FGRAD);
}

void PLRIGI_V2D(double BETA, const double* VECTG, const double* VECTF, const double* DVECT,
                const double* DMATX, double* DMATP, const double* EBASE, double* DPLAS, const double* AEMX,
                const double* ASMTI, const double* STRAT, const double* STRAP, double YIELD,
                const double* FGRAD, const double* SIGMA) {
  const int imat = ctl->IMAT, ns = ctl->NSTRE, n1 = ctl->NSTR1;
  double DGVEC[4] = {}, AUXI[16] = {}, DMATLARGE[16] = {}, DVECTLARGE[4] = {}, VECTPHI[4] = {};
  if (mdl.NCRIT(imat) == mdl.NCRIP(imat) && std::abs(EBASE[1] - EBASE[2]) <= 0.001) {
    for (int i = 0; i < 4; ++i) DGVEC[i] = DVECT[i];
  } else {
    PLPDXV_V2D(VECTG, DMATX, DGVEC, n1);
    if (ctl->NTYPE == 3) DGVEC[3] = 0.0;
  }
  if (ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->KLAR1 == 2 && ctl->NTYPE >= 3 && ctl->NTYPE <= 5 &&
      !law2d.spatialTangent) {
    double DE[4];
    for (int i = 0; i < 4; ++i) DE[i] = STRAT[i] - STRAP[i];
    PLRIGIL_V2D(DMATLARGE, DE);
    for (int j = 1; j <= n1; ++j)
      for (int i = 1; i <= n1; ++i) m4(DMATLARGE, i, j) += m4(DMATX, i, j);
    for (int i = 0; i < n1; ++i) DVECTLARGE[i] = VECTF[i];
    PROVEC_V2D(DMATLARGE, DVECTLARGE, 1, n1);
  } else {
    for (int i = 0; i < n1; ++i) DVECTLARGE[i] = DVECT[i];
    for (int j = 1; j <= n1; ++j)
      for (int i = 1; i <= n1; ++i) m4(DMATLARGE, i, j) = m4(DMATX, i, j);
  }
  if (ctl->LARGE != 0 && ctl->KLAR2 == 3 && ctl->NTYPE <= 5) {
    // Sensitivity of the von Mises value to the metric C = F^T F.
    double C[9];
    PROMATT_V2D(C, FGRAD, FGRAD, 3, 3, 3);
    const double CV[4] = {C[0], C[4], C[3], C[8]};
    constexpr double H = 1.0000000116860974e-07;
    for (int i = 0; i < n1; ++i) {
      double c[4] = {CV[0], CV[1], CV[2], CV[3]};
      c[i] += H;
      const double Cp[9] = {c[0], c[2], 0.0, c[2], c[1], 0.0, 0.0, 0.0, c[3]};
      double Cpi[9];
      inverseMetric2D(Cp, Cpi);
      const double* s = SIGMA;
      const double p = (c[0] * s[0] + c[1] * s[1] + c[3] * s[3] + 2.0 * c[2] * s[2]) / 3.0;
      const double d[4] = {s[0] - Cpi[0] * p, s[1] - Cpi[4] * p, s[2] - Cpi[3] * p, s[3] - Cpi[8] * p};
      VECTPHI[i] = (std::sqrt(3.0) * std::sqrt(metricJ2_2D(d, Cp)) - YIELD) / H;
    }
  }
  // Row from the potential side, column from the yield side.
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ns; ++j) {
      m4(DPLAS, j, i) = BETA * v4(DGVEC, j) * (v4(DVECTLARGE, i) + 2.0 * v4(VECTPHI, i));
      m4(AUXI, j, i) = m4(DMATLARGE, j, i) - m4(DPLAS, j, i);
    }
  if (ctl->NTYPE >= 3 && ctl->NTYPE <= 5) {
    double marker = 0.0;
    ELRIGI_V2D(AUXI, DMATP, AEMX, ASMTI, marker, FGRAD);
  }
  tangentTrace2D(AUXI);
}

bool identityTurns2D(const double* AEMX, const double* ASMT) {
  for (const double* X : {AEMX, ASMT})
    if (X)
      for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i)
          if (std::abs(m4(X, i, j) - (i == j ? 1.0 : 0.0)) > 1.0e-12) return false;
  return true;
}

bool edgeReturn2D(const double* SIGMA, const double* EBASE, const double* DMATX, const double* AEMX,
                  const double* ASMT, bool consistent, double* SGTOT, double* DEEPP, double* AUXI) {
  const int imat = ctl->IMAT;
  const bool planeStress = ctl->NTYPE == 3;
  if ((!planeStress && ctl->NTYPE != 4 && ctl->NTYPE != 5) || ctl->LARGE != 0 || law2d.planeStressSolid)
    return false;
  const int crit = mdl.NCRIT(imat), pot = mdl.NCRIP(imat);
  double f[3], g[3];
  const bool prism = plast::principalCoefficients(crit, EBASE[1], prop(20), f) &&
                     plast::principalCoefficients(pot, EBASE[2], prop(26), g);
  // A plane-stress point has no apex to reach: its thickness stress is 0.
  const bool cone = !planeStress && plast::apexCone(crit, pot);
  if (!prism && !cone) return false;
  // Material axes that are not the global ones, or an elastic matrix that
  // is not isotropic: the principal axes of stress and strain part.
  if (!identityTurns2D(AEMX, ASMT)) return false;
  // The yield value and its gradient as the plastic step scales them.
  const double w11 = EBASE[10] < 1.0 ? EBASE[10] : 1.0;
  double stress[4], plastic[4];
  // Tresca's and Mohr-Coulomb's faces are planes, valued at the true Lode
  // angle: the principal return is exact on every face where the threshold
  // grows linearly with the multiplier, as in the 3D program (the general
  // return takes von Mises' second derivatives for the potential's). A
  // curved hardening is the general return's.
  const bool linear = mdl.NHARD(imat) == 3 && prop(8) == 1.0 &&
                      (prop(10) == prop(20) || (prop(12) != 0.0 && prop(11) == 0.0));
  const bool anyFace = prism && (crit == 1 || linear);
  if (planeStress) {
    double D4[16];
    if (!isotropicSolid2D(DMATX, D4)) return false;
    const double nu = m4(DMATX, 1, 2) / m4(DMATX, 1, 1), E = m4(DMATX, 1, 1) * (1.0 - nu * nu);
    for (int i = 0; i < 3; ++i) f[i] /= law2d.TEMFAC * w11, g[i] /= law2d.TEMFAC;
    if (!plast::planeStressEdgeReturn(SIGMA, E, nu, f, g, std::abs(EBASE[3]), EBASE[4] / EBASE[10],
                                      consistent, stress, plastic, AUXI, anyFace, &law2d.onEdge))
      return false;
    for (int i = 0; i < 4; ++i) SGTOT[i] = stress[i], DEEPP[i] = plastic[i];
    return true;
  }
  const double G = m4(DMATX, 3, 3), L = m4(DMATX, 1, 2), tol = 1.0e-12 * m4(DMATX, 1, 1);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) {
      const double want = i == 3 || j == 3 ? (i == j ? G : 0.0) : L + (i == j ? 2.0 * G : 0.0);
      if (std::abs(m4(DMATX, i, j) - want) > tol) return false;
    }
  // Beyond the apex of a cone in tension no face's gradient reaches it.
  plast::ApexCone apex;
  if (cone &&
      plast::apexConeOf(crit, EBASE[1], prop(20), pot, EBASE[2], prop(26), law2d.TEMFAC * w11, law2d.TEMFAC,
                        apex) &&
      plast::apexReturn(4, SIGMA, G, L + 2.0 * G / 3.0, apex, std::abs(EBASE[3]), EBASE[4] / EBASE[10],
                        stress, plastic, AUXI)) {
    for (int i = 0; i < 4; ++i) SGTOT[i] = stress[i], DEEPP[i] = plastic[i];
    law2d.onEdge = true;
    return true;
  }
  if (!prism) return false;
  for (int i = 0; i < 3; ++i) f[i] /= law2d.TEMFAC * w11, g[i] /= law2d.TEMFAC;
  if (!plast::edgeReturn(4, SIGMA, G, L + 2.0 * G / 3.0, f, g, std::abs(EBASE[3]), EBASE[4] / EBASE[10],
                         consistent, stress, plastic, AUXI, anyFace, &law2d.onEdge))
    return false;
  for (int i = 0; i < 4; ++i) SGTOT[i] = stress[i], DEEPP[i] = plastic[i];
  return true;
}

void edgeTangent2D(double* AUXI, double* DMATP, const double* AEMX, const double* ASMTI,
                   const double* FGRAD) {
  double marker = 0.0;
  ELRIGI_V2D(AUXI, DMATP, AEMX, ASMTI, marker, FGRAD);
  tangentTrace2D(AUXI);
}

}  // namespace zelk
