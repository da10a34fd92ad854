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

// Elastic step: the elastic matrix is the tangent.
void elasticStep(double& MARKER, const double* DMATX, double* DMATP, const double* AEMX, const double* ASMTI,
                 const double* FGRAD, int lastType) {
  MARKER = 1.0;
  if (ctl.LARGE != 0 && ctl.KLAR2 == 2 && ctl.KLAR1 == 2)
    stop2D(" >>> FINITE STRAINS NOT AVAILABLE IN THE PLANE LAWS", ctl.IELEM, law2d.KGAUSE);
  double D[16];
  for (int i = 0; i < 16; ++i) D[i] = DMATX[i];
  if (ctl.NTYPE >= 3 && ctl.NTYPE <= lastType) ELRIGI_V2D(D, DMATP, AEMX, ASMTI, MARKER, FGRAD);
}

// Dissipation, damage-volume and damaged-volume sums of the residual pass,
// then the plastic strain of the step.
void closeStep(const double* SGTOT, const double* DEEPP, const double* EBASE, double DVOLU, double* STRAP) {
  for (int i = 0; i < ctl.NSTR1; ++i) ctl.DISINC += ctl.DETF * DVOLU * SGTOT[i] * DEEPP[i];
  ctl.DAMNUM += ctl.DETF * EBASE[0] * DVOLU;
  if (EBASE[0] > 0.0) ctl.DAMDEN += ctl.DETF * DVOLU;
  for (int i = 0; i < ctl.NSTR1; ++i) STRAP[i] += DEEPP[i];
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
  (void)STRAT;
  static Evaluation ev;
  double DP[4] = {}, DS[4], DPLAS[16] = {};
  for (int i = 0; i < 4; ++i) DEEPP[i] = 0.0;
  ev.at(SIGMA, EBASE, DMATX, DVOLU, DP, 2, 1, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
  double excess = std::abs(ev.F) - std::abs(EBASE[3]);
  if (tolerance(EBASE[3]) > excess) {
    elasticStep(MARKER, DMATX, DMATP, AEMX, ASMTI, FGRAD, 5);
    for (int i = 0; i < ctl.NSTRE; ++i) SGTOT[i] = SIGMA[i];
    closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
    return;
  }
  MARKER = 0.0;
  for (int pass = 1;; ++pass) {
    const double dl = std::max(0.0, excess * ev.BETA);
    for (int i = 0; i < ctl.NSTR1; ++i) DP[i] = dl * ev.VECTG[i], DEEPP[i] += DP[i];
    stressOf(DMATX, DP, DS);
    for (int i = 0; i < ctl.NSTRE; ++i) DESIG[i] -= DS[i], SGTOT[i] -= DS[i];
    ev.at(SGTOT, EBASE, DMATX, DVOLU, DP, mdl.NFLUG(ctl.IMAT), 2, STRAP, AEMX, ASMT, ROTM3, FGRAD, S, T);
    excess = std::abs(ev.F) - std::abs(EBASE[3]);
    if (tolerance(EBASE[3]) > excess) break;
    if (pass >= 1000) {
      rt::write(
          ctl.LURES,
          "('## NO HAY CONVERGENCIA - INTEGRA. ECUA. CONSTITUTIVA'/'   YIELD =',E14.6/'   TENEQ =',E14.6/"
          "'   IELEM =',I6)",
          {ev.F, EBASE[3], ctl.IELEM});
      stop2D("  >>>>  >>>>  DETENIDO EN -ECUAA- ", ctl.IELEM, law2d.KGAUSE);
    }
  }
  if (ctl.KRESL > 1)
    PLRIGI_V2D(ev.BETA, ev.VECTG, ev.VECTF, ev.DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, FGRAD);
  closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
}

void ECUAB_V2D(const double* SIGMA, const double* DESIG, const double* STRAT, double* STRAP,
               const double* PRESG, double* EBASE, double& MARKER, const double* DMATX, double* SGTOT,
               double DVOLU, double* DMATP, double& SCALA, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ROTM3, const double* ASMTI, const double* FGRAD, double S,
               double T) {
  (void)STRAT;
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
    elasticStep(MARKER, DMATX, DMATP, AEMX, ASMTI, FGRAD, 6);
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
    PLRIGI_V2D(ev.BETA, ev.VECTG, ev.VECTF, ev.DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, FGRAD);
  closeStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP);
}

}  // namespace zelk
