// Explicit elasto-plastic laws: iterative correction along the flow
// direction (laws 1 and 14) and sub-stepping with a final radial scaling
// (law 2).
#include <cmath>

#include "constitutive/plasticity/plasticity_detail.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/laws/laws2d.h"
#include "runtime/format.h"

namespace zelk {

namespace {

double prop(int slot) { return mdl.PROPS(ctl->IMAT, slot); }

// The state of the latest evaluation of a law.
struct Evaluation {
  double VECTF[4] = {}, VECTG[4] = {}, DVECT[4] = {}, DEVIA[4] = {};
  double P = 0, J2 = 0, J3 = 0, SMAX = 0, THETA = 0, DFDSY = 0, DFDPH = 0, F = 0, BETA = 0, L = 0;

  void at(const double* X, double* EBASE, const double* DMATX, double DVOLU, const double* DP, int NFLUX,
          int KSTAGE, const double* STRAP, const double* AEMX, const double* ASMT, const double* ROTM3,
          const double* FGRAD, double S, double T) {
    MODAUX_V2D(X, EBASE, DMATX, DVOLU, VECTF, VECTG, DVECT, DEVIA, DP, P, J2, J3, SMAX, THETA, DFDSY, DFDPH,
               F, BETA, NFLUX, KSTAGE, prop(32), STRAP, AEMX, ASMT, ROTM3, 0.0, FGRAD, T, S, L);
  }
};

double tolerance(double C) { return std::abs(ctl->TOLER * 1.0e-4 * C); }

// How far the yield value F lies past the threshold C. A pressure-sensitive
// criterion's value falls below zero deep in compression (a hydrostatic
// stress of Mohr-Coulomb or Drucker-Prager): that point lies inside its
// surface, where its magnitude put it past, and the return then had no
// stress on the surface to go to.
double excessOf(double F, double C) { return F - std::abs(C); }

// Dissipation, damage-volume and damaged-volume sums of the residual pass,
// then the plastic strain of the step.
void closeStep(const double* SGTOT, const double* DEEPP, const double* EBASE, double DVOLU, double* STRAP,
               bool damagedVolume = true) {
  for (int i = 0; i < ctl->NSTR1; ++i) ctl->DISINC += ctl->DETF * DVOLU * SGTOT[i] * DEEPP[i];
  ctl->DAMNUM += ctl->DETF * EBASE[0] * DVOLU;
  if (damagedVolume && EBASE[0] > 0.0) ctl->DAMDEN += ctl->DETF * DVOLU;
  if (STRAP)
    for (int i = 0; i < ctl->NSTR1; ++i) STRAP[i] += DEEPP[i];
}

// The correction did not return the stress: listing lines and run end.
[[noreturn]] void noConvergence(double F, double C, bool elementLine, const char* stopText, int records) {
  if (elementLine)
    rt::write(ctl->LURES,
              "('## NO HAY CONVERGENCIA - INTEGRA. ECUA. CONSTITUTIVA'/'   YIELD =',E14.6/'   TENEQ =',E14.6/"
              "'   IELEM =',I6)",
              {F, C, ctl->IELEM});
  else
    rt::write(
        ctl->LURES,
        "('## NO HAY CONVERGENCIA - INTEGRA. ECUA. CONSTITUTIVA'/'   YIELD =',E14.6/'   TENEQ =',E14.6)",
        {F, C});
  lawHistoryReplay(records);
  stop2D(stopText, ctl->IELEM, law2d.KGAUSE);
}

// Flow-update switch of the next correction pass. A gradient kept from the
// trial stress can carry the stress past a corner of the surface (Tresca,
// Mohr-Coulomb), where the excess grows at every pass until it overflows:
// once a pass makes it grow, the gradients follow the stress.
int refreshedFlow(int nflux, double before, double after) { return after > before ? 2 : nflux; }

// A Tresca or Mohr-Coulomb return that lands on an edge of the prism: no
// single gradient, kept or followed, is its flow direction, so it takes the
// two-face return; the hardening follows its plastic strain.
bool edgeReturn(const double* SIGMA, double* EBASE, const double* DMATX, double DVOLU, const double* STRAP,
                const double* AEMX, const double* ASMT, const double* ROTM3, const double* ASMTI,
                const double* FGRAD, double S, double T, double* SGTOT, double* DEEPP, double* DMATP,
                Evaluation& ev) {
  double AUXI[16];
  if (!edgeReturn2D(SIGMA, EBASE, DMATX, AEMX, ASMT, false, SGTOT, DEEPP, AUXI)) return false;
  ev.at(SGTOT, EBASE, DMATX, DVOLU, DEEPP, 2, 2, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
  if (ctl->KRESL > 1) edgeTangent2D(AUXI, DMATP, AEMX, ASMTI, FGRAD);
  return true;
}

// DS = D DP over NSTRE.
void stressOf(const double* DMATX, const double* DP, double* DS) {
  for (int i = 0; i < 4; ++i) DS[i] = 0.0;
  PLPDXV_V2D(DP, DMATX, DS, ctl->NSTRE);
}

}  // namespace

void ECUAA_V2D(const double* SIGMA, double* DESIG, const double* STRAT, double* STRAP, double* EBASE,
               double& MARKER, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ROTM3, const double* ASMTI,
               const double* FGRAD, double S, double T) {
  static Evaluation ev;
  double DP[4] = {}, DS[4], DPLAS[16] = {};
  for (int i = 0; i < 4; ++i) DEEPP[i] = 0.0;
  ev.at(SIGMA, EBASE, DMATX, DVOLU, DP, 2, 1, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
  double excess = excessOf(ev.F, EBASE[3]);
  if (tolerance(EBASE[3]) > excess) {
    MARKER = 1.0;
    elasticTangent2D(DMATX, STRAT, DMATP, AEMX, ASMTI, MARKER, FGRAD, 5);
    for (int i = 0; i < ctl->NSTRE; ++i) SGTOT[i] = SIGMA[i];
    closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
    return;
  }
  lawHistoryStart();
  MARKER = 0.0;
  if (edgeReturn(SIGMA, EBASE, DMATX, DVOLU, STRAP, AEMX, ASMT, ROTM3, ASMTI, FGRAD, S, T, SGTOT, DEEPP,
                 DMATP, ev)) {
    for (int i = 0; i < ctl->NSTRE; ++i) DESIG[i] -= SIGMA[i] - SGTOT[i];
    closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
    return;
  }
  if (law2d.edgeFirst) {
    law2d.edgeMissed = true;
    return;
  }
  int nflux = mdl.NFLUG(ctl->IMAT);
  for (int pass = 1;; ++pass) {
    const double dl = std::max(0.0, excess * ev.BETA);
    for (int i = 0; i < ctl->NSTR1; ++i) DP[i] = dl * ev.VECTG[i], DEEPP[i] += DP[i];
    stressOf(DMATX, DP, DS);
    for (int i = 0; i < ctl->NSTRE; ++i) DESIG[i] -= DS[i], SGTOT[i] -= DS[i];
    ev.at(SGTOT, EBASE, DMATX, DVOLU, DP, nflux, 2, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
    nflux = refreshedFlow(nflux, excess, excessOf(ev.F, EBASE[3]));
    excess = excessOf(ev.F, EBASE[3]);
    lawHistoryRecord(pass, tolerance(EBASE[3]), excess, ev.F, EBASE[3]);
    if (tolerance(EBASE[3]) > excess) break;
    if (pass >= 1000) noConvergence(ev.F, EBASE[3], true, "  >>>>  >>>>  DETENIDO EN -ECUAA- ", 1000);
  }
  if (ctl->KRESL > 1)
    PLRIGI_V2D(ev.BETA, ev.VECTG, ev.VECTF, ev.DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP,
               ev.F, FGRAD, SGTOT);
  closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
}

void ECUAB_V2D(const double* SIGMA, const double* DESIG, const double* STRAT, double* STRAP,
               const double* PRESG, double* EBASE, double& MARKER, const double* DMATX, double* SGTOT,
               double DVOLU, double* DMATP, double& SCALA, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ROTM3, const double* ASMTI, const double* FGRAD, double S,
               double T) {
  static Evaluation ev;
  const int n1 = ctl->NSTR1;
  double STRES[4], DP[4] = {}, DS[4], DPLAS[16] = {};
  for (int i = 0; i < 4; ++i) STRES[i] = DESIG[i], DEEPP[i] = 0.0;
  // Raw yield value of the trial stress: no gradient, no hardening update.
  double q, F = 0.0;
  PLINVA_V2D(SIGMA, EBASE[1], ev.P, ev.J2, ev.J3, ev.DEVIA, q, ev.SMAX, ev.THETA, ev.DFDSY, ev.DFDPH, F,
             prop(32), STRAP, FGRAD);
  law2d.TEMFAC = 1.0;
  if (static_cast<int>(prop(66)) != 0 && ctl->ICOUP == 2) MATTEMP1_V2D(T, S, 7);
  F /= law2d.TEMFAC;
  const double A0 = SCALA, C = EBASE[3];
  // A point already on the surface takes the whole step plastic; one inside
  // the part past the surface, F running from A0 to F over the step (taken
  // only past it: an elastic step can leave F where it was).
  const double excess = A0 - C >= 0.0 ? excessOf(F, A0) : excessOf(F, C);
  if (tolerance(C) > excess) {
    MARKER = 1.0;
    elasticTangent2D(DMATX, STRAT, DMATP, AEMX, ASMTI, MARKER, FGRAD, 6);
    for (int i = 0; i < n1; ++i) SGTOT[i] = SIGMA[i];
    SCALA = F;
    closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
    return;
  }
  MARKER = 0.0;
  const double t = A0 - C >= 0.0 ? 1.0 : excess / (F - A0);
  // A threshold that is not positive gives no sub-step count: one step.
  const int NSTEP = C > 0.0 ? static_cast<int>(8.0 * excess / C + 1.0) : 1;
  for (int i = 0; i < n1; ++i) SGTOT[i] = (1.0 - t) * STRES[i] + PRESG[i], STRES[i] = t * STRES[i] / NSTEP;
  ev.at(SGTOT, EBASE, DMATX, DVOLU, DP, 2, 1, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
  for (int k = 1; k <= NSTEP; ++k) {
    double s = 0.0;
    for (int i = 0; i < n1; ++i) s += ev.VECTF[i] * STRES[i];
    const double dl = std::max(0.0, s * ev.BETA);
    for (int i = 0; i < n1; ++i) DP[i] = dl * ev.VECTG[i], DEEPP[i] += DP[i];
    stressOf(DMATX, DP, DS);
    for (int i = 0; i < n1; ++i) SGTOT[i] += STRES[i] - DS[i];
    // Plane strain keeps the computed sigma_zz: with plastic flow it is what
    // holds the out-of-plane strain at zero.
    if (ctl->NTYPE == 3) SGTOT[3] = 0.0;
    ev.at(SGTOT, EBASE, DMATX, DVOLU, DP, 2, 2, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
  }
  const double X = excessOf(ev.F, EBASE[3]) > 0.0 ? EBASE[3] / ev.F : 1.0;
  for (int i = 0; i < n1; ++i) SGTOT[i] *= X;
  SCALA = ev.F * X;
  if (ctl->KRESL > 1)
    PLRIGI_V2D(ev.BETA, ev.VECTG, ev.VECTF, ev.DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP,
               ev.F, FGRAD, SGTOT);
  closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
}

void ECUAE_V2D(const double* SIGMA, double* STRAP, double* EBASE, double& MARKER, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ROTM3, const double* ASMTI, const double* STRAT,
               const double* FGRAD, double S, double T) {
  static Evaluation ev;
  double DP[4] = {}, DPLAS[16] = {};
  for (int i = 0; i < 4; ++i) DEEPP[i] = 0.0;
  ev.at(SIGMA, EBASE, DMATX, DVOLU, DP, 2, 1, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
  double excess = excessOf(ev.F, EBASE[3]);
  if (tolerance(EBASE[3]) > excess) {
    MARKER = 1.0;
    elasticTangent2D(DMATX, STRAT, DMATP, AEMX, ASMTI, MARKER, FGRAD, 6);
    for (int i = 0; i < ctl->NSTRE; ++i) SGTOT[i] = SIGMA[i];
  } else {
    lawHistoryStart();
    MARKER = 0.0;
    if (edgeReturn(SIGMA, EBASE, DMATX, DVOLU, STRAP, AEMX, ASMT, ROTM3, ASMTI, FGRAD, S, T, SGTOT, DEEPP,
                   DMATP, ev)) {
      closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP, false);
      return;
    }
    if (law2d.edgeFirst) {
      law2d.edgeMissed = true;
      return;
    }
    int nflux = mdl.NFLUG(ctl->IMAT);
    for (int pass = 1;; ++pass) {
      const double dl = std::max(0.0, excess * ev.BETA);
      // The stress change of a pass takes the full stored block of DMATX.
      PLPDXV_V2D(ev.VECTG, DMATX, ev.DVECT, ctl->NSTR1);
      if (ctl->NTYPE == 3) ev.DVECT[3] = 0.0;
      for (int i = 0; i < ctl->NSTR1; ++i) SGTOT[i] -= dl * ev.DVECT[i];
      for (int i = 0; i < ctl->NSTR1; ++i) DP[i] = dl * ev.VECTG[i], DEEPP[i] += DP[i];
      ev.at(SGTOT, EBASE, DMATX, DVOLU, DP, nflux, 2, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
      nflux = refreshedFlow(nflux, excess, excessOf(ev.F, EBASE[3]));
      excess = excessOf(ev.F, EBASE[3]);
      lawHistoryRecord(pass, tolerance(EBASE[3]), excess, ev.F, EBASE[3]);
      if (tolerance(EBASE[3]) > excess) break;
      if (pass >= 60) noConvergence(ev.F, EBASE[3], false, "  >>>>  >>>>  DETENIDO EN -ECUAE- ", 60);
    }
    if (ctl->KRESL > 1)
      PLRIGI_V2D(ev.BETA, ev.VECTG, ev.VECTF, ev.DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP,
                 ev.F, FGRAD, SGTOT);
  }
  // No contribution to the damaged-volume sum.
  closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP, false);
}

// Law 3: von Mises with linear isotropic hardening A (word 5) on the
// accumulated equivalent plastic strain (word 1) and Prager's back stress
// (2/3) HK times the tensor plastic strain, integrated by the closed-form
// radial return on the four components; plane stress finds the out-of-plane
// strain that keeps sigma_zz at zero by Newton on the consistent tangent.
void ECUAC_V2D(double* SIGMA, double* DESIG, double* STRAP, const double*, double* EBASE, double& MARKER,
               const double*, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double*,
               const double*, const double* AEMX, const double*, const double*, const double* ASMTI,
               const double* FGRAD, double S, double T) {
  const double E = prop(1), nu = prop(2), HK = prop(32), s0 = prop(7), H0 = EBASE[4];
  const double G = 0.5 * E / (1.0 + nu), L = E * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
  law2d.TEMFAC = 1.0;
  if (static_cast<int>(prop(66)) != 0 && ctl->ICOUP == 2) MATTEMP1_V2D(T, S, 7);
  const double PREYS = law2d.TEMFAC * (s0 + H0 * EBASE[0]);
  const bool planeStress = ctl->NTYPE == 3;
  // Solid elastic matrix of the four components and the trial stress.
  double D[16] = {}, trial[4] = {SIGMA[0], SIGMA[1], SIGMA[2], planeStress ? 0.0 : SIGMA[3]};
  for (int i : {1, 2, 4})
    for (int j : {1, 2, 4}) m4(D, i, j) = L + (i == j ? 2.0 * G : 0.0);
  m4(D, 3, 3) = G;
  double sig[4], sp[4], NORMAL[4], XNORM = 0.0, DGAMA = 0.0, Ct[16];
  double ezz = 0.0;  // out-of-plane strain added to the plane-stress trial
  for (int pass = 1;; ++pass) {
    for (int i = 0; i < 4; ++i) sig[i] = trial[i] + ezz * m4(D, i + 1, 4), sp[i] = STRAP[i];
    DGAMA = plast::vonMisesRadialReturn(4, G, H0, HK, PREYS, sig, sp, DEEPP, NORMAL, XNORM);
    for (int k = 0; k < 16; ++k) Ct[k] = D[k];
    plast::radialReturnTangent(4, G, H0, HK, DGAMA, XNORM, NORMAL, Ct);
    if (!planeStress || std::abs(sig[3]) <= 1.0e-12 * PREYS) break;
    if (pass >= 50)
      noConvergence(std::sqrt(1.5) * XNORM, PREYS, true, "  >>>>  >>>>  DETENIDO EN -ECUAC- ", 0);
    ezz -= sig[3] / m4(Ct, 4, 4);
  }
  if (planeStress) {
    // Condensed tangent of sigma_zz = 0.
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) m4(Ct, i, j) -= m4(Ct, i, 4) * m4(Ct, 4, j) / m4(Ct, 4, 4);
    for (int k = 1; k <= 4; ++k) m4(Ct, 4, k) = m4(Ct, k, 4) = 0.0;
    sig[3] = 0.0;
  }
  MARKER = 0.0;
  for (int i = 0; i < 4; ++i) {
    DESIG[i] += sig[i] - SIGMA[i];
    SIGMA[i] = SGTOT[i] = sig[i];
    STRAP[i] = sp[i];
  }
  EBASE[0] += DGAMA;
  EBASE[3] = s0 + H0 * EBASE[0];
  EBASE[11] = law2d.TEMFAC * EBASE[3];
  if (ctl->KRESL > 1 && ctl->NTYPE >= 3 && ctl->NTYPE <= 5) {
    double marker = 0.0;
    ELRIGI_V2D(Ct, DMATP, AEMX, ASMTI, marker, FGRAD);
  }
  // The plastic strain is already updated.
  closeStep(SGTOT, DEEPP, EBASE, DVOLU, nullptr);
}

}  // namespace zelk
