// Implicit elasto-plastic law: closest-point return by a Newton iteration on
// the stress and the plastic multiplier, with the continuum or the
// algorithmic tangent.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/plasticity/plasticity_detail.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/laws/laws2d.h"
#include "runtime/format.h"

namespace zelk {

void PLY2DERI_V2D(double F, const double* VECTG, double* DERVECTF) {
  const double* a = VECTG;
  auto W = [&](int i, int j) { return a[i - 1] * a[j - 1] / F; };
  for (int i : {1, 2, 4}) m4(DERVECTF, i, i) = 1.0 / F - W(i, i);
  m4(DERVECTF, 3, 3) = 3.0 / F - W(3, 3);
  for (auto [i, j] : {std::pair{1, 2}, {1, 4}, {2, 4}}) m4(DERVECTF, i, j) = -1.0 / (2.0 * F) - W(i, j);
  for (auto [i, j] : {std::pair{1, 3}, {2, 3}, {3, 4}}) m4(DERVECTF, i, j) = -W(i, j);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j < i; ++j) m4(DERVECTF, i, j) = m4(DERVECTF, j, i);
}

void PLPDXV_1_V2D(const double* VA, const double* M, double* VOUT) {
  for (int i = 0; i < 4; ++i) VOUT[i] = 0.0;
  if (ctl->NTYPE == 4 || ctl->NTYPE == 5) {
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) v4(VOUT, i) += m4(M, i, j) * v4(VA, j);
    return;
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) v4(VOUT, i) += m4(M, j, i) * v4(VA, j);
}

void PLY2DENU_V2D(double& F, const double* /*VECTG*/, double* DERVECTF, const double* SIGMA,
                  const double* EBASE, double T, double S) {
  // Central differences of the gradient of the reduced evaluation, every
  // gradient recomputed whatever the flow switch: differenced against a
  // gradient kept from an earlier stress, or against the caller's (the
  // trial's, rescaled), the quotients are no derivative at all. Forward
  // differences leave the tangent 1e-4 off and the return slow far out.
  double DERVAUX[16] = {}, X[4], GP[4], GM[4], VF[4], dev[4], p, j2, j3, sm = 0.0, th, dfs, dfp;
  const double back[4] = {};
  for (int k = 0; k < 16; ++k) DERVECTF[k] = 0.0;
  const int ns = ctl->NSTRE;
  for (int i = 1; i <= ns; ++i) {
    const double delta = std::max(std::abs(v4(SIGMA, i)), 0.01) * 2.0e-4;
    for (int k = 0; k < 4; ++k) X[k] = SIGMA[k];
    v4(X, i) += delta;
    const double up = v4(X, i);
    MODAUX_R_V2D(X, EBASE, VF, GP, dev, p, j2, j3, sm, th, dfs, dfp, F, 2, 0.0, back, T, S);
    v4(X, i) = v4(SIGMA, i) - delta;
    const double div = up - v4(X, i);
    MODAUX_R_V2D(X, EBASE, VF, GM, dev, p, j2, j3, sm, th, dfs, dfp, F, 2, 0.0, back, T, S);
    for (int j = 1; j <= ns; ++j) m4(DERVAUX, j, i) = (v4(GP, j) - v4(GM, j)) / div;
  }
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ns; ++j) m4(DERVECTF, i, j) = (m4(DERVAUX, i, j) + m4(DERVAUX, j, i)) / 2.0;
}

namespace {

// Derivative of the plane-stress return whose flow vectors stay those of the
// trial stress: sigma = sigma_tr - dlambda D g(sigma_tr) on the surface f = c.
// The flow direction turns with the trial stress (d2g at the trial) and the
// consistency condition holds with the gradient at the returned stress; the
// strain-hardening variable, kappa0 + dlambda sigma.g / f, moves with the
// returned stress too. The tangent is not symmetric. (The closest-point
// matrix (I + dlambda D d2g)^-1 D is the derivative of a return whose flow
// vectors follow the iterate, not of this one.)
// With fixedFlow, the same return's derivative by a change of the stress
// that leaves the trial's flow alone (no d2g term).
void constantFlowTangent2D(double Ftr, const double* VECTG, double DLAMB, double hard, const double* DMATX,
                           const double* SGTOT, const double* EBASE, double* AUXI, double T, double S,
                           const double* SIGMA, bool numerical, bool fixedFlow = false) {
  const int ns = ctl->NSTRE;
  double DER[16] = {}, M[16] = {}, DG[4] = {}, VF[4] = {}, VG[4] = {}, dev[4], back[4] = {};
  double p, j2, j3, sm = 0.0, th, dfs, dfp, F = 0.0;
  if (fixedFlow)
    F = Ftr;
  else if (numerical)
    PLY2DENU_V2D(F, VECTG, DER, SIGMA, EBASE, T, S);
  else
    PLY2DERI_V2D(Ftr, VECTG, DER);
  MODAUX_R_V2D(SGTOT, EBASE, VF, VG, dev, p, j2, j3, sm, th, dfs, dfp, F, 2, 0.0, back, T, S);
  // M = (I - dlambda D d2g) D: the returned stress at a fixed multiplier.
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ns; ++j) {
      double s = m4(DMATX, i, j);
      for (int k = 1; k <= ns; ++k)
        for (int l = 1; l <= ns; ++l) s -= DLAMB * m4(DMATX, i, k) * m4(DER, k, l) * m4(DMATX, l, j);
      m4(M, i, j) = s;
    }
  // Consistency b . dsigma - q . dsigma_tr = hard dlambda. With strain
  // hardening, hard = c' w where w = sigma.g / (f w11) is the rate of kappa.
  double b[4] = {}, q[4] = {}, w = 0.0;
  const double w11 = EBASE[10], fw = F * w11;
  for (int i = 1; i <= ns; ++i) v4(b, i) = v4(VF, i), w += v4(SGTOT, i) * v4(VECTG, i);
  if (fw != 0.0) w /= fw;
  if (mdl.NHARD(ctl->IMAT) == 3 && w != 0.0 && F != 0.0) {
    const double cl = hard / w * DLAMB;
    for (int i = 1; i <= ns; ++i) {
      v4(b, i) -= cl * (v4(VECTG, i) / fw - w * v4(VF, i) / F);
      for (int j = 1; j <= ns; ++j) v4(q, i) += cl * m4(DER, i, j) * v4(SGTOT, j) / fw;
    }
  }
  double den = hard, BM[4] = {};
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ns; ++j)
      v4(DG, i) += m4(DMATX, i, j) * v4(VECTG, j),
          v4(BM, i) += v4(b, j) * m4(M, j, i) - v4(q, j) * m4(DMATX, j, i);
  for (int i = 1; i <= ns; ++i) den += v4(b, i) * v4(DG, i);
  for (int k = 0; k < 16; ++k) AUXI[k] = 0.0;
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ns; ++j) m4(AUXI, i, j) = m4(M, i, j) - v4(DG, i) * v4(BM, j) / den;
}

// The return mapping of laws 8 (analytic second derivatives, at most 499
// Newton iterations) and 10 (numerical ones, at most 59).
void implicitReturn(const double* SIGMA, double* STRAP, double* EBASE, double& MARKER, const double* DMATX,
                    double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
                    const double* ASMT, const double* ROTM3, const double* ASMTI, const double* STRAT,
                    const double* FGRAD, double S, double T, bool numerical) {
  const int n1 = ctl->NSTR1, ns = ctl->NSTRE, imat = ctl->IMAT, nflug = mdl.NFLUG(imat);
  double VECTF[4] = {}, VECTG[4] = {}, DVECT[4] = {}, DEVIA[4], DP[4] = {}, R[4], DER[16] = {}, QINV[16],
         AQ[4];
  double DPLAS[16] = {}, p, j2, j3, sm = 0.0, th, dfs, dfp, F = 0.0, beta = 0.0, L = 0.0;
  for (int i = 0; i < 4; ++i) DEEPP[i] = 0.0;
  const double kappa0 = EBASE[0], hk = mdl.PROPS(imat, 32);
  const int limit = numerical ? 60 : 500;
  auto evaluate = [&](const double* X, int nflux, int stage) {
    MODAUX_V2D(X, EBASE, DMATX, DVOLU, VECTF, VECTG, DVECT, DEVIA, DP, p, j2, j3, sm, th, dfs, dfp, F, beta,
               nflux, stage, hk, STRAP, AEMX, ASMT, ROTM3, kappa0, FGRAD, T, S, L);
  };
  // Effective threshold and hardening term: a vanishing threshold is
  // replaced by a small one without hardening.
  double hard = 0.0;
  auto excessOf = [&]() {
    double c = std::abs(EBASE[3]);
    hard = EBASE[4];
    if (c / 400.0 < 1.0000000116860974e-7) c = 0.10000000149011612, hard = 0.0;
    return F - c;
  };
  // A Drucker-Prager potential curves as C2 sqrt(J2) alone: C2 / sqrt(3)
  // times von Mises's curvature at the same stress, where von Mises's with
  // the criterion's value left the passes linear (and cycling on a trial a
  // few tensile strengths out).
  const bool druckerPrager =
      !numerical && mdl.NCRIP(imat) == 4 && ctl->LARGE == 0 && identityTurns2D(AEMX, ASMT);
  auto druckerPragerCurvature = [&] {
    double d[4];
    const double pm = (SGTOT[0] + SGTOT[1] + SGTOT[3]) / 3.0;
    d[0] = SGTOT[0] - pm, d[1] = SGTOT[1] - pm, d[2] = SGTOT[2], d[3] = SGTOT[3] - pm;
    const double J2 = 0.5 * (d[0] * d[0] + d[1] * d[1] + d[3] * d[3]) + d[2] * d[2];
    if (!(J2 > 0.0)) return false;
    const double r = std::sqrt(J2);
    double C1, C2, C3, g[4];
    plast::criterionCoefficients(4, EBASE[2], 0.0, J2, 0.0, 0.0, 0.0, 0.0, 0.0, C1, C2, C3);
    for (int i = 0; i < 4; ++i) g[i] = plast::SQ3 * d[i] / (2.0 * r) * (i == 2 ? 2.0 : 1.0);
    PLY2DERI_V2D(plast::SQ3 * r, g, DER);
    // The gradient is divided by the temperature factor; so is its curvature.
    for (int k = 0; k < 16; ++k) DER[k] *= C2 / plast::SQ3 / law2d.TEMFAC;
    return true;
  };
  auto hessian = [&]() {
    if (druckerPrager && druckerPragerCurvature()) return;
    if (!numerical) return PLY2DERI_V2D(F, VECTG, DER);
    double scratch = 0.0;
    PLY2DENU_V2D(scratch, VECTG, DER, SGTOT, EBASE, T, S);
  };
  const bool trialFlow = nflug != 2;
  // The criterion's gradient at the iterate (the evaluation keeps the
  // trial's with the flow of the trial stress).
  auto yieldGradient = [&](double* a) {
    double VG[4], dev[4], pm, q2, q3, smax = 0.0, theta, ds, dp, Fa = 0.0;
    const double back[4] = {};
    for (int i = 0; i < 4; ++i) a[i] = 0.0;
    MODAUX_R_V2D(SGTOT, EBASE, a, VG, dev, pm, q2, q3, smax, theta, ds, dp, Fa, 2, 0.0, back, T, S);
  };
  auto gvect = [&]() {
    PLPDXV_V2D(VECTG, DMATX, DVECT, n1);
    if (ctl->NTYPE == 3) DVECT[3] = 0.0;
  };
  // The return never leaves the stress far above the trial one: a Newton step
  // that runs away (a threshold far below the trial stress) ends as a return
  // that does not converge, before the invariants of its iterate overflow.
  double bound = std::abs(EBASE[3]);
  for (int i = 0; i < n1; ++i) bound = std::max(bound, std::abs(SIGMA[i]));
  bound *= 1.0e6;
  auto noConvergence = [&](bool lineMisses = false) {
    rt::write(
        ctl->LURES,
        "('## NO HAY CONVERGENCIA - INTEGRA. ECUA. CONSTITUTIVA'/'   YIELD =',E14.6/'   TENEQ =',E14.6)",
        {F, EBASE[3]});
    lawHistoryReplay(limit);
    // Kept at the trial's direction, the return line of a plane-stress point
    // misses the surface once the trial lies four to twenty times the yield
    // stress out: only the flow vectors of the iterate reach it.
    if (lineMisses && ctl->NTYPE == 3 && ctl->LARGE == 0)
      rt::write(ctl->LURES,
                "('   PLANE STRESS WITH THE FLOW OF THE TRIAL STRESS (NFLUG 1) HAS NO RETURN THIS FAR OUT:',"
                "' GIVE THE MATERIAL NFLUG 2')");
    // The pushed-forward elastic matrix turns that line off the radial one
    // in every plane type.
    if (lineMisses && spatialLaws2D())
      rt::write(
          ctl->LURES,
          "('   FINITE STRAINS (KLAR2 2) WITH THE FLOW OF THE TRIAL STRESS (NFLUG 1) HAVE NO RETURN THIS',"
          "' FAR OUT: GIVE THE MATERIAL NFLUG 2')");
    const char* text =
        numerical ? "  >>>>  >>>>  DETENIDO EN -ECUAF- " : "  >>>>  >>>>  DETENIDO EN -ECUAD- ";
    stop2D(text, ctl->IELEM, law2d.KGASP,
           std::string(numerical ? "DETENIDO EN -ECUAF-: " : "DETENIDO EN -ECUAD-: ") +
               plasticReturnFailure(ctl->IELEM, law2d.KGASP));
  };
  auto runaway = [&]() {
    for (int i = 0; i < n1; ++i)
      if (!(std::abs(SGTOT[i]) <= bound)) return true;
    return false;
  };
  evaluate(SIGMA, 2, 1);
  const double Ftr = F;
  // A pressure-sensitive criterion's value falls below zero deep in
  // compression (a hydrostatic one of Mohr-Coulomb or Drucker-Prager): that
  // point lies inside its surface, not past it.
  double excess = F - std::abs(EBASE[3]);
  if (std::abs(ctl->TOLER * 1.0e-4 * EBASE[3]) > excess) {
    MARKER = 1.0;
    elasticTangent2D(DMATX, STRAT, DMATP, AEMX, ASMTI, MARKER, FGRAD, 6);
    for (int i = 0; i < ns; ++i) SGTOT[i] = SIGMA[i];
  } else {
    lawHistoryStart();
    MARKER = 0.0;
    // An edge of a Tresca or Mohr-Coulomb prism has no single gradient for
    // the Newton iteration to converge on: the two-face return takes it.
    double AUXI[16];
    if (edgeReturn2D(SIGMA, EBASE, DMATX, AEMX, ASMT, mdl.NMATX(imat) != 1, SGTOT, DEEPP, AUXI)) {
      for (int i = 0; i < 4; ++i) DP[i] = DEEPP[i];
      evaluate(SGTOT, 2, 2);
      if (ctl->KRESL > 1) edgeTangent2D(AUXI, DMATP, AEMX, ASMTI, FGRAD);
    } else {
      double DLAMB = std::max(0.0, excess * beta);
      gvect();
      for (int i = 0; i < n1; ++i) SGTOT[i] -= DLAMB * DVECT[i], DP[i] = DLAMB * VECTG[i], DEEPP[i] = DP[i];
      if (runaway()) noConvergence();
      evaluate(SGTOT, nflug, 2);
      excess = excessOf();
      for (int it = 2;; ++it) {
        gvect();
        for (int i = 0; i < n1; ++i) R[i] = SGTOT[i] - SIGMA[i] + DLAMB * DVECT[i];
        if (trialFlow) {
          // The flow stays the trial's, so the stress runs along the line
          // sigma_tr - dlambda D g_tr and the residual's matrix is I: Newton
          // on the yield value along it, with the criterion's gradient at the
          // iterate. From the trial it falls on the line's first crossing of
          // the surface, the yield value being convex along it.
          yieldGradient(AQ);
          for (int k = 0; k < 16; ++k) QINV[k] = 0.0;
          for (int i = 1; i <= 4; ++i) m4(QINV, i, i) = 1.0;
        } else {
          hessian();
          CALCQ_V2D(DER, DMATX, DLAMB, QINV);
          PLPDXV_1_V2D(VECTF, QINV, AQ);
        }
        double S1 = 0.0, S2 = 0.0;
        for (int i = 0; i < n1; ++i) S1 += AQ[i] * R[i], S2 += AQ[i] * DVECT[i];
        // Past the line's closest approach with the stress still outside:
        // no stress of this flow lies on the surface.
        if (trialFlow && !(hard + S2 > 0.0)) noConvergence(true);
        const double dl = (excess - S1) / (hard + S2);
        double QR[4] = {}, QCA[4] = {};
        for (int i = 1; i <= ns; ++i)
          for (int j = 1; j <= ns; ++j)
            v4(QR, i) += m4(QINV, i, j) * v4(R, j), v4(QCA, i) += m4(QINV, i, j) * v4(DVECT, j);
        for (int i = 0; i < n1; ++i) SGTOT[i] -= QR[i] + QCA[i] * dl;
        DLAMB += dl;
        for (int i = 0; i < n1; ++i) DP[i] = DLAMB * VECTG[i], DEEPP[i] = DP[i];
        if (runaway()) noConvergence();
        evaluate(SGTOT, nflug, 2);
        excess = excessOf();
        const double tol = std::abs(ctl->TOLER * 1.0e-4 * EBASE[3]);
        lawHistoryRecord(it, tol, excess, F, EBASE[3]);
        // On the surface, not merely inside it: a Newton step may overshoot.
        if (tol > std::abs(excess)) break;
        if (it >= limit) noConvergence();
      }
      if (ctl->KRESL > 1) {
        // Plane stress keeps the trial's flow vectors off the deviatoric
        // direction: the return is not the closest point, and its tangent is
        // its own (von Mises, the criterion whose second derivatives law 8
        // has and law 10 differences). That tangent is unsymmetric: the
        // frontal, Cholesky and LDLT solvers read one triangle and keep the
        // symmetric matrix.
        const bool unsymmetricSolver = ctl->NSOLV == 2 || ctl->NSOLV == 3 || ctl->NSOLV == 6;
        const bool turnedLine = (ctl->NTYPE == 3 && ctl->LARGE == 0) || spatialLaws2D();
        const bool constantFlow =
            trialFlow && turnedLine && mdl.NCRIT(imat) == 2 && mdl.NCRIP(imat) == 2 && unsymmetricSolver;
        if (mdl.NMATX(imat) != 1 && constantFlow) {
          double AUXI2[16];
          excessOf();
          constantFlowTangent2D(Ftr, VECTG, DLAMB, hard, DMATX, SGTOT, EBASE, AUXI2, T, S, SIGMA, numerical);
          double marker = 0.0;
          ELRIGI_V2D(AUXI2, DMATP, AEMX, ASMTI, marker, FGRAD);
          tangentTrace2D(AUXI2);
          // The pushed matrix moves the stress along D g of the trial, whose
          // flow a change of that matrix leaves alone.
          if (law2d.spatialTangent) {
            constantFlowTangent2D(Ftr, VECTG, DLAMB, hard, DMATX, SGTOT, EBASE, AUXI2, T, S, SIGMA, numerical,
                                  true);
            ELRIGI_V2D(AUXI2, law2d.fixedFlowTangent.data(), AEMX, ASMTI, marker, FGRAD);
            law2d.fixedFlow = true;
          }
        } else if (mdl.NMATX(imat) == 1) {
          PLRIGI_V2D(beta, VECTG, VECTF, DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP, F,
                     FGRAD, SGTOT);
        } else {
          // Algorithmic tangent: the return matrix times the elastic matrix.
          hessian();
          CALCQ_V2D(DER, DMATX, DLAMB, QINV);
          double RQC[16] = {};
          for (int i = 1; i <= n1; ++i)
            for (int j = 1; j <= n1; ++j)
              for (int k = 1; k <= n1; ++k) m4(RQC, i, j) += m4(QINV, i, k) * m4(DMATX, k, j);
          PLPDXV_1_V2D(VECTF, RQC, DVECT);
          excessOf();
          double den = hard;
          for (int i = 0; i < ns; ++i) den += VECTG[i] * DVECT[i];
          PLRIGI_V2D(1.0 / den, VECTG, VECTF, DVECT, RQC, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP, F,
                     FGRAD, SGTOT);
        }
      }
    }
  }
  for (int i = 0; i < n1; ++i) ctl->DISINC += ctl->DETF * DVOLU * SGTOT[i] * DEEPP[i];
  ctl->DAMNUM += ctl->DETF * EBASE[0] * DVOLU;
  for (int i = 0; i < n1; ++i) STRAP[i] += DEEPP[i];
}

}  // namespace

void ECUAD_V2D(const double* SIGMA, double* STRAP, double* EBASE, double& MARKER, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ROTM3, const double* ASMTI, const double* STRAT,
               const double* FGRAD, double S, double T) {
  implicitReturn(SIGMA, STRAP, EBASE, MARKER, DMATX, SGTOT, DVOLU, DMATP, DEEPP, AEMX, ASMT, ROTM3, ASMTI,
                 STRAT, FGRAD, S, T, false);
}

void ECUAF_V2D(const double* SIGMA, double* STRAP, double* EBASE, double& MARKER, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ROTM3, const double* ASMTI, const double* STRAT,
               const double* FGRAD, double S, double T) {
  implicitReturn(SIGMA, STRAP, EBASE, MARKER, DMATX, SGTOT, DVOLU, DMATP, DEEPP, AEMX, ASMT, ROTM3, ASMTI,
                 STRAT, FGRAD, S, T, true);
}

}  // namespace zelk

namespace zelk {

// Damage of the effective trial stress, then its plastic return with the
// undamaged matrix; the returned stress carries the damage.
void ECUAG_V2D(double* SIGMA, const double* STRES, double* STRAP, const double* DMATX, double* SGTOT,
               double DVOLU, double* DEEPP, const double* AEMX, const double* ASMT, const double* ROTM3,
               const double* ASMTI, const double* STRAT, const double* FGRAD, double S, double T,
               double* EBASE, double* DMATP) {
  double SGTOT1[4], SGTOT2[4], STRAT1[4];
  for (int i = 0; i < ctl->NSTR1; ++i) SGTOT1[i] = SGTOT2[i] = SIGMA[i], STRAT1[i] = STRAT[i] - STRAP[i];
  DEGRAA_V2D(SIGMA, STRES, STRAP, EBASE, EBASE[8], DMATX, SGTOT, DMATP, STRAT1, DVOLU, ASMTI, AEMX, FGRAD, S,
             T);
  ECUAD_V2D(SGTOT1, STRAP, EBASE, EBASE[8], DMATX, SGTOT2, DVOLU, DMATP, DEEPP, AEMX, ASMT, ROTM3, ASMTI,
            STRAT, FGRAD, S, T);
  for (int i = 0; i < ctl->NSTR1; ++i) SGTOT[i] = (1.0 - EBASE[5]) * SGTOT2[i];
}

// Damage first, then the plastic return of the damaged trial stress with the
// damaged matrix; both share the threshold and the hardening modulus.
void ECUAH_V2D(double* SIGMA, double* STRAP, const double* DMATX, double* SGTOT, double DVOLU, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ROTM3, const double* ASMTI,
               const double* STRAT, double S, double T, const double* FGRAD, double* EBASE, double* DMATP) {
  DEGRAB_V2D(SIGMA, STRAP, EBASE, EBASE[8], EBASE[9], DMATX, SGTOT, DMATP, AEMX, ASMTI, STRAT, S, T, FGRAD);
  const double D = EBASE[5];
  double SGTOT2[4], DMATX1[16];
  for (int i = 0; i < 16; ++i) DMATX1[i] = (1.0 - D) * DMATX[i];
  for (int i = 0; i < ctl->NSTR1; ++i) SIGMA[i] *= 1.0 - D, SGTOT2[i] = SIGMA[i];
  ECUAD_V2D(SIGMA, STRAP, EBASE, EBASE[8], DMATX1, SGTOT2, DVOLU, DMATP, DEEPP, AEMX, ASMT, ROTM3, ASMTI,
            STRAT, FGRAD, S, T);
  for (int i = 0; i < ctl->NSTR1; ++i) SGTOT[i] = SGTOT2[i];
}

}  // namespace zelk
