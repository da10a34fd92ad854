// Explicit elasto-plastic laws: iterative correction along the flow
// direction (laws 1 and 14) and sub-stepping with a final radial scaling
// (law 2).
#include <cmath>

#include "core/control.h"
#include "core/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/laws/laws2d.h"
#include "runtime/format.h"

namespace zelk {

namespace {

double prop(int slot) { return mdl.PROPS(ctl.IMAT, slot); }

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

double tolerance(double C) { return std::abs(ctl.TOLER * 1.0e-4 * C); }

// Dissipation, damage-volume and damaged-volume sums of the residual pass,
// then the plastic strain of the step.
void closeStep(const double* SGTOT, const double* DEEPP, const double* EBASE, double DVOLU, double* STRAP,
               bool damagedVolume = true) {
  for (int i = 0; i < ctl.NSTR1; ++i) ctl.DISINC += ctl.DETF * DVOLU * SGTOT[i] * DEEPP[i];
  ctl.DAMNUM += ctl.DETF * EBASE[0] * DVOLU;
  if (damagedVolume && EBASE[0] > 0.0) ctl.DAMDEN += ctl.DETF * DVOLU;
  if (STRAP)
    for (int i = 0; i < ctl.NSTR1; ++i) STRAP[i] += DEEPP[i];
}

// The correction did not return the stress: listing lines and run end.
[[noreturn]] void noConvergence(double F, double C, bool elementLine, const char* stopText, int records) {
  if (elementLine)
    rt::write(ctl.LURES,
              "('## NO HAY CONVERGENCIA - INTEGRA. ECUA. CONSTITUTIVA'/'   YIELD =',E14.6/'   TENEQ =',E14.6/"
              "'   IELEM =',I6)",
              {F, C, ctl.IELEM});
  else
    rt::write(
        ctl.LURES,
        "('## NO HAY CONVERGENCIA - INTEGRA. ECUA. CONSTITUTIVA'/'   YIELD =',E14.6/'   TENEQ =',E14.6)",
        {F, C});
  lawHistoryReplay(records);
  stop2D(stopText, ctl.IELEM, law2d.KGAUSE);
}

// DS = D DP over NSTRE.
void stressOf(const double* DMATX, const double* DP, double* DS) {
  for (int i = 0; i < 4; ++i) DS[i] = 0.0;
  PLPDXV_V2D(DP, DMATX, DS, ctl.NSTRE);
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
  double excess = std::abs(ev.F) - std::abs(EBASE[3]);
  if (tolerance(EBASE[3]) > excess) {
    MARKER = 1.0;
    elasticTangent2D(DMATX, STRAT, DMATP, AEMX, ASMTI, MARKER, FGRAD, 5);
    for (int i = 0; i < ctl.NSTRE; ++i) SGTOT[i] = SIGMA[i];
    closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
    return;
  }
  lawHistoryStart();
  MARKER = 0.0;
  for (int pass = 1;; ++pass) {
    const double dl = std::max(0.0, excess * ev.BETA);
    for (int i = 0; i < ctl.NSTR1; ++i) DP[i] = dl * ev.VECTG[i], DEEPP[i] += DP[i];
    stressOf(DMATX, DP, DS);
    for (int i = 0; i < ctl.NSTRE; ++i) DESIG[i] -= DS[i], SGTOT[i] -= DS[i];
    ev.at(SGTOT, EBASE, DMATX, DVOLU, DP, mdl.NFLUG(ctl.IMAT), 2, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
    excess = std::abs(ev.F) - std::abs(EBASE[3]);
    lawHistoryRecord(pass, tolerance(EBASE[3]), excess, ev.F, EBASE[3]);
    if (tolerance(EBASE[3]) > excess) break;
    if (pass >= 1000) noConvergence(ev.F, EBASE[3], true, "  >>>>  >>>>  DETENIDO EN -ECUAA- ", 1000);
  }
  if (ctl.KRESL > 1)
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
  const int n1 = ctl.NSTR1;
  double STRES[4], DP[4] = {}, DS[4], DPLAS[16] = {};
  for (int i = 0; i < 4; ++i) STRES[i] = DESIG[i], DEEPP[i] = 0.0;
  // Raw yield value of the trial stress: no gradient, no hardening update.
  double q, F = 0.0;
  PLINVA_V2D(SIGMA, EBASE[1], ev.P, ev.J2, ev.J3, ev.DEVIA, q, ev.SMAX, ev.THETA, ev.DFDSY, ev.DFDPH, F,
             prop(32), STRAP, FGRAD);
  law2d.TEMFAC = 1.0;
  if (static_cast<int>(prop(66)) != 0 && ctl.ICOUP == 2) MATTEMP1_V2D(T, S, 7);
  F /= law2d.TEMFAC;
  const double A0 = SCALA, C = EBASE[3];
  double excess, t;
  if (A0 - C >= 0.0) {
    excess = std::abs(F) - std::abs(A0), t = 1.0;
  } else {
    excess = std::abs(F) - std::abs(C), t = excess / (std::abs(F) - A0);
  }
  if (tolerance(C) > excess) {
    MARKER = 1.0;
    elasticTangent2D(DMATX, STRAT, DMATP, AEMX, ASMTI, MARKER, FGRAD, 6);
    for (int i = 0; i < n1; ++i) SGTOT[i] = SIGMA[i];
    SCALA = std::abs(F);
    closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
    return;
  }
  MARKER = 0.0;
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
    if (ctl.NTYPE == 3) SGTOT[3] = 0.0;
    ev.at(SGTOT, EBASE, DMATX, DVOLU, DP, 2, 2, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
  }
  const double X = std::abs(ev.F) - std::abs(EBASE[3]) > 0.0 ? EBASE[3] / std::abs(ev.F) : 1.0;
  for (int i = 0; i < n1; ++i) SGTOT[i] *= X;
  SCALA = std::abs(ev.F) * X;
  if (ctl.KRESL > 1)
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
  double excess = std::abs(ev.F) - std::abs(EBASE[3]);
  if (tolerance(EBASE[3]) > excess) {
    MARKER = 1.0;
    elasticTangent2D(DMATX, STRAT, DMATP, AEMX, ASMTI, MARKER, FGRAD, 6);
    for (int i = 0; i < ctl.NSTRE; ++i) SGTOT[i] = SIGMA[i];
  } else {
    lawHistoryStart();
    MARKER = 0.0;
    for (int pass = 1;; ++pass) {
      const double dl = std::max(0.0, excess * ev.BETA);
      // The stress change of a pass takes the full stored block of DMATX.
      PLPDXV_V2D(ev.VECTG, DMATX, ev.DVECT, ctl.NSTR1);
      if (ctl.NTYPE == 3) ev.DVECT[3] = 0.0;
      for (int i = 0; i < ctl.NSTR1; ++i) SGTOT[i] -= dl * ev.DVECT[i];
      for (int i = 0; i < ctl.NSTR1; ++i) DP[i] = dl * ev.VECTG[i], DEEPP[i] += DP[i];
      ev.at(SGTOT, EBASE, DMATX, DVOLU, DP, mdl.NFLUG(ctl.IMAT), 2, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
      excess = std::abs(ev.F) - std::abs(EBASE[3]);
      lawHistoryRecord(pass, tolerance(EBASE[3]), excess, ev.F, EBASE[3]);
      if (tolerance(EBASE[3]) > excess) break;
      if (pass >= 60) noConvergence(ev.F, EBASE[3], false, "  >>>>  >>>>  DETENIDO EN -ECUAE- ", 60);
    }
    if (ctl.KRESL > 1)
      PLRIGI_V2D(ev.BETA, ev.VECTG, ev.VECTF, ev.DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP,
                 ev.F, FGRAD, SGTOT);
  }
  // No contribution to the damaged-volume sum.
  closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP, false);
}

void ECUAC_V2D(double* SIGMA, double* DESIG, double* STRAP, const double* PRESG, double* EBASE,
               double& MARKER, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* STRAT, const double* STRAN, const double* AEMX, const double* ASMT,
               const double* ROTM3, const double* ASMTI, const double* FGRAD, double S, double T) {
  static Evaluation ev;
  const int imat = ctl.IMAT, n1 = ctl.NSTR1;
  MARKER = 1.0;
  for (int i = 0; i < 4; ++i) DEEPP[i] = 0.0;
  double DPLAS[16] = {}, DS[4];
  const double G = 0.5 * prop(1) / (1.0 + prop(2)), s0 = prop(7), HK = prop(32), P34 = prop(34),
               C0 = EBASE[3];
  const double m0 = (PRESG[0] + PRESG[1] + PRESG[3]) / 3.0;
  const double d0[4] = {PRESG[0] - m0, PRESG[1] - m0, PRESG[2], PRESG[3] - m0};
  const double m = (STRAN[0] + STRAN[1] + STRAN[3]) / 3.0;
  const double DELTE[4] = {STRAN[0] - m, STRAN[1] - m, STRAN[2], STRAN[3] - m};
  // The residual is measured against the stress scale of the material, not
  // in absolute units, and the increment card's tolerance is left alone.
  const double TOLR = 1.0e-8 * s0 * s0;
  constexpr int MAXPASS = 1000;
  for (int pass = 1;; ++pass) {
    MARKER = 0.0;
    double q2;
    PLINVA_V2D(SIGMA, EBASE[1], ev.P, ev.J2, ev.J3, ev.DEVIA, q2, ev.SMAX, ev.THETA, ev.DFDSY, ev.DFDPH, ev.F,
               HK, STRAP, FGRAD);
    law2d.TEMFAC = 1.0;
    if (static_cast<int>(prop(66)) != 0 && ctl.ICOUP == 2) MATTEMP1_V2D(T, S, 7);
    ev.F /= law2d.TEMFAC;
    const double A = EBASE[4], C = EBASE[3], F = ev.F;
    const double H = HK + A, Sx = (F - C) / H, b = Sx / (F * (P34 * H / (3.0 * G) + Sx));
    double e = 0.0;
    for (int i = 0; i < n1; ++i) e += ev.DEVIA[i] * DELTE[i];
    const double r = 3.0 * G * b * e / Sx, q = C - C0 - b * e;
    const double m1 = (SIGMA[0] + SIGMA[1] + SIGMA[3]) / 3.0;
    double OMEGA[4];
    for (int i : {0, 1, 3}) OMEGA[i] = (SIGMA[i] - m1) - d0[i] + r * ev.DEVIA[i];
    OMEGA[2] = SIGMA[2] - d0[2] + r * ev.DEVIA[2];
    double R = G * q * q;
    for (int k = 0; k < n1; ++k) OMEGA[k] -= 2.0 * G * DELTE[k], R += OMEGA[k] * OMEGA[k];
    if (R <= TOLR) break;
    if (pass > MAXPASS) noConvergence(F, C, true, "  >>>>  >>>>  DETENIDO EN -ECUAC- ", 0);
    const double pf[4] = {prop(20), prop(23), prop(24), prop(25)};
    PLYIEL_V2D(ev.VECTF, EBASE[1], mdl.NCRIT(imat), pf, ev.J2, ev.DEVIA, q2, ev.SMAX, ev.THETA, ev.L, FGRAD);
    for (int i = 0; i < n1; ++i) ev.VECTG[i] = ev.VECTF[i];
    turnPotentialGradient2D(ev.VECTG, ROTM3, ASMT, AEMX, FGRAD);
    double L = ev.L;
    NORMAL(ev.VECTG, L);
    double e2 = 0.0;
    for (int i = 0; i < ctl.NSTRE; ++i) e2 += ev.DEVIA[i] * DESIG[i];
    const double k = 9.0 / (4.0 * F * F * P34 * H) * std::max(0.0, Sx) * std::max(0.0, e2);
    double sp = 0.0, gf = 0.0;
    for (int i = 0; i < n1; ++i) {
      DEEPP[i] = k * ev.DEVIA[i], STRAP[i] += DEEPP[i];
      sp += STRAP[i] * STRAP[i], gf += ev.VECTG[i] * ev.VECTF[i];
    }
    EBASE[0] = std::sqrt(2.0 / 3.0 * sp);
    EBASE[3] = EBASE[0] * A + s0;
    EBASE[4] = -ev.DFDSY * A * std::sqrt(2.0 / 3.0 * gf);
    stressOf(DMATX, DEEPP, DS);
    for (int i = 0; i < ctl.NSTRE; ++i) DESIG[i] -= DS[i], SIGMA[i] -= DS[i];
  }
  EBASE[11] = law2d.TEMFAC * EBASE[3];
  for (int i = 0; i < n1; ++i) SGTOT[i] = SIGMA[i];
  if (ctl.KRESL > 1) {
    PLFLOW_V2D(ev.VECTF, ev.BETA, DMATX, EBASE[4], ev.VECTG, ev.DVECT, EBASE[10]);
    PLRIGI_V2D(ev.BETA, ev.VECTG, ev.VECTF, ev.DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP,
               ev.F, FGRAD, SGTOT);
  }
  // Every pass has already added its plastic strain.
  closeStep(SGTOT, DEEPP, EBASE, DVOLU, nullptr);
}

}  // namespace zelk
