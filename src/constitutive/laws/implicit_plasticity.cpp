// Elasto-plastic laws with the criterion, potential and hardening of the
// material: the implicit return with analytic (law 8) or numerical (law 10)
// second derivatives of the potential, and the explicit iterative return
// (law 9).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "constitutive/elastic/small_products.h"
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "constitutive/laws/plastic_return.h"
#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"
#include "runtime/clones.h"

namespace zelk {

namespace {

thread_local int passes = 0;  // corrector passes of the last plastic step

// Tensor share of a vector component: the shears of strain-like vectors are
// engineering (doubled) ones.
double shearWeight(int i) { return (i == 2 || i == 4 || i == 5) ? 0.5 : 1.0; }

void matVec(const double* M, const double* v, double* out, int n) { smallMatVec(M, v, out, n); }

// The internal variables a plastic evaluation advances: hardening variable,
// threshold, slope, its copy, and the back stress of a material that has one.
struct HardeningState {
  double v[4 + 6];
  int n;
  explicit HardeningState(int nstre) : n(cmod->MATPROPS(32, cmod->NUMAT) != 0.0 ? nstre : 0) {
    const int s[4] = {1, 4, 5, 12};
    for (int k = 0; k < 4; ++k) v[k] = cmod->INTVAR(s[k]);
    for (int i = 1; i <= n; ++i) v[3 + i] = cmod->INTVAR(17 + i);
  }
  void restore() const {
    const int s[4] = {1, 4, 5, 12};
    for (int k = 0; k < 4; ++k) cmod->INTVAR(s[k]) = v[k];
    for (int i = 1; i <= n; ++i) cmod->INTVAR(17 + i) = v[3 + i];
  }
};

// Elastic step: the elastic tangent through the mapping (and out of the
// current configuration) for the element types that store one.
void elasticTangent(const double* DMATX, double* FGRAD, double* AEMX, double* ASMTI, double* DMATP,
                    double& IELAS) {
  const int n = cmod->NSTRE;
  IELAS = 1.0;
  if (cmod->NTYPEL >= 3 && cmod->NTYPEL <= 6) {
    double DMATLARGE[36];
    for (int i = 0; i < n * n; ++i) DMATLARGE[i] = DMATX[i];
    ELRIGI(DMATLARGE, FGRAD, AEMX, ASMTI, DMATP, IELAS);
  }
}

void account(const double* SGTOT, double* STRAP, const double* DEEPP, double DETF, double DVOLU,
             double& DAMNUM, double& DISINC) {
  const int n = cmod->NSTRE;
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += SGTOT[i] * DEEPP[i];
  DISINC += DETF * DVOLU * s;
  DAMNUM += DETF * DVOLU * cmod->INTVAR(1);
  for (int i = 0; i < n; ++i) STRAP[i] += DEEPP[i];
}

// Gradients and factors of the latest evaluation.
struct Flow {
  double VECTF[6] = {}, VECTG[6] = {}, DVECT[6] = {};
  double F = 0.0, DLAMD = 0.0;
};

// First evaluation at the trial stress. An excess within the tolerance ends
// the step as elastic (returns true); otherwise e is the yield excess.
bool elasticStep(double* SIGMA, double* STRAP, double* FGRAD, double DETF, double DVOLU, double* DMATX,
                 double* AEMX, double* ASMT, double* ASMTI, double& DAMNUM, double& DISINC, double* SGTOT,
                 double* DMATP, double& IELAS, Flow& fl, double& e) {
  const int n = cmod->NSTRE;
  double DP[6] = {}, SCR[6];
  MODAUX(SIGMA, SCR, STRAP, FGRAD, DVOLU, DETF, DMATX, ASMT, AEMX, 2, 1, DP, fl.VECTF, fl.VECTG, fl.DVECT,
         fl.DLAMD, fl.F);
  // The fold return lands on the surface itself, which the evaluation's
  // value, taken at the corner's angle within a few degrees of it, leaves.
  double F = fl.F;
  if (cmod->FLXCRIT(cmod->NUMAT) == 5) plast::pointFoldValue(SIGMA, DMATX, AEMX, ASMT, F);
  e = F - std::fabs(cmod->INTVAR(4));
  if (e >= std::fabs(cmod->TOLER * 1e-4 * cmod->INTVAR(4))) return false;
  elasticTangent(DMATX, FGRAD, AEMX, ASMTI, DMATP, IELAS);
  for (int i = 0; i < n; ++i) SGTOT[i] = SIGMA[i];
  account(SGTOT, STRAP, DP, DETF, DVOLU, DAMNUM, DISINC);
  return true;
}

// The two-face return of a point at an edge of a Tresca or Mohr-Coulomb
// prism, or the principal return of a Lubliner-Oller point (false where
// neither serves): the hardening follows the step's
// plastic strain from the step start.
bool edgeStep(const double* SIGMA, double* STRAP, double* FGRAD, double DETF, double DVOLU, double* DMATX,
              double* AEMX, double* ASMT, double* ASMTI, double& DAMNUM, double& DISINC, double* SGTOT,
              double* DMATP, double& IELAS, Flow& fl, bool consistent) {
  double DEEPP[6] = {}, T[36], SCR[6];
  if (!plast::pointEdgeReturn(SIGMA, DMATX, AEMX, ASMT, consistent, SGTOT, DEEPP, T)) return false;
  ++passes;
  MODAUX(SGTOT, SCR, STRAP, FGRAD, DVOLU, DETF, DMATX, ASMT, AEMX, 2, 2, DEEPP, fl.VECTF, fl.VECTG, fl.DVECT,
         fl.DLAMD, fl.F);
  if (cmod->KRESL > 1 && cmod->NTYPEL >= 3 && cmod->NTYPEL <= 6) ELRIGI(T, FGRAD, AEMX, ASMTI, DMATP, IELAS);
  account(SGTOT, STRAP, DEEPP, DETF, DVOLU, DAMNUM, DISINC);
  return true;
}

// Implicit return: explicit predictor, then Newton passes on the stress
// residual R = sigma - sigma_tr + dl D b and the yield residual r = F - K.
// Every evaluation starts from the hardening state of the step start and is
// handed the plastic strain of the whole step, so that the hardening (and
// the back stress) grow once by the step's multiplier. A pass converges when
// both |r| and |R| are within the tolerance: a pass that overshoots inside
// the surface is not accepted. NF > 0 fixes the order at compile time.
template <int NF>
[[gnu::always_inline]] inline void implicitReturn(double* SIGMA, double* STRAP, double* FGRAD, double DETF,
                                                  double DVOLU, double* DMATX, double* AEMX, double* ASMT,
                                                  double* ASMTI, double& DAMNUM, double& DISINC,
                                                  double* SGTOT, double* DMATP, double& IELAS, bool numerical,
                                                  const char* stopText) {
  ConstMod& c = *cmod;
  const int n = NF > 0 ? NF : c.NSTRE, m = c.NUMAT;
  auto matVec = [n](const double* M, const double* v, double* out, int) { matVecOf<NF>(M, v, out, n); };
  double DEEPP[6] = {}, DP[6] = {}, DB[6], R[6], SCR[6];
  double DERVECTF[36], QINV[36];
  const HardeningState start(n);
  passes = 0;
  Flow fl;
  double e = 0.0;
  if (elasticStep(SIGMA, STRAP, FGRAD, DETF, DVOLU, DMATX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, SGTOT, DMATP,
                  IELAS, fl, e))
    return;
  double *VECTF = fl.VECTF, *VECTG = fl.VECTG, *DVECT = fl.DVECT;
  double &F = fl.F, &DLAMD = fl.DLAMD;

  IELAS = 0.0;
  // An edge of a Tresca or Mohr-Coulomb prism, or Lubliner-Oller's fold and
  // corner, has no single gradient for the Newton passes to converge on.
  if (edgeStep(SIGMA, STRAP, FGRAD, DETF, DVOLU, DMATX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, SGTOT, DMATP,
               IELAS, fl, c.NMATX_M(m) != 1))
    return;
  int kflux = c.TYPEFLUX(m);
  double dl = std::max(0.0, DLAMD * e), K = 0.0, H = 0.0, r = 0.0, tol = 0.0;
  // With a back stress alpha = alpha_n + ck dl W b (W halves the shears), the
  // shifted stress xi = sigma - alpha obeys xi + dl (D + ck W) b(xi) = xi_tr:
  // the Newton matrix takes DK = D + ck W in place of D.
  const double ck = (2.0 / 3.0) * c.MATPROPS(32, m);
  // Without a back stress DK is D (every use sums products of it from zero,
  // where the 0.0 added would only turn a -0 into a +0), and DK b is D b.
  const bool shifted = ck != 0.0;
  double DKS[36];
  const double* DK = DMATX;
  if (shifted) {
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) DKS[i + n * j] = DMATX[i + n * j] + (i == j ? ck * shearWeight(i) : 0.0);
    DK = DKS;
  }
  // C = A B, each entry summed in ascending order as by matVec.
  auto matMat = [n, &matVec](const double* A, const double* B, double* C) {
    if constexpr (NF == 6)
      smallMatMat6(A, B, C);
    else
      for (int j = 0; j < n; ++j) matVec(A, B + n * j, C + n * j, n);
  };
  // A Drucker-Prager potential curves as C2 sqrt(J2) alone: C2 / sqrt(3)
  // times von Mises's curvature at the same stress, where von Mises's with
  // the criterion's value would leave the passes linear.
  const bool druckerPrager = !numerical && c.POTSCH(m) == 4 && n == 6 && plast::solidKind() &&
                             c.INTSCH(m) != 3 && c.ICYCL != 1 && c.LARGE == 0 && isUnitMatrix(AEMX, n) &&
                             isUnitMatrix(ASMT, n);
  auto druckerPragerCurvature = [&] {
    double d[6];
    for (int i = 0; i < n; ++i) d[i] = SGTOT[i] - (shifted ? c.INTVAR(18 + i) : 0.0);
    const double p = (d[0] + d[1] + d[3]) / 3.0;
    d[0] -= p, d[1] -= p, d[3] -= p;
    const double J2 =
        0.5 * (d[0] * d[0] + d[1] * d[1] + d[3] * d[3]) + d[2] * d[2] + d[4] * d[4] + d[5] * d[5];
    if (!(J2 > 0.0)) return false;
    const double r = std::sqrt(J2);
    double C1, C2, C3, g[6];
    plast::criterionCoefficients(4, c.INTVAR(3), 0.0, J2, 0.0, 0.0, 0.0, 0.0, 0.0, C1, C2, C3);
    for (int i = 0; i < n; ++i) g[i] = plast::SQ3 * d[i] / (2.0 * r) * (i == 2 || i >= 4 ? 2.0 : 1.0);
    plast::vonMisesHessian(n, n, plast::SQ3 * r, g, DERVECTF);
    for (int i = 0; i < n * n; ++i) DERVECTF[i] *= C2 / plast::SQ3;
    return true;
  };
  auto secondDerivatives = [&] {
    if (druckerPrager && druckerPragerCurvature()) return;
    if (numerical) {
      // At the shifted stress, where the gradients belong; the perturbed
      // evaluations leave their own yield gradient and value in scratch.
      double XI[6], FS = F, AS[6];
      for (int i = 0; i < n; ++i) XI[i] = SGTOT[i] - (ck != 0.0 ? c.INTVAR(18 + i) : 0.0);
      PLY2DENU(XI, STRAP, FGRAD, FS, AS, VECTG, DERVECTF);
    } else {
      PLY2DERI(F, VECTG, DERVECTF);
    }
  };
  // Lubliner-Oller's potential folds where the largest principal stress
  // changes sign (its factor there turns from beta to gamma): the flow of a
  // trial stress on the other side of the fold from the returned one points
  // elsewhere, and the return would jump as trials cross it. Such a return
  // is taken again with the flow of the returned stress.
  auto acrossFold = [&] {
    if (kflux != 1 || c.POTSCH(m) != 5) return false;
    double P[6], Q[6];
    PRINSI(SIGMA, P);
    PRINSI(SGTOT, Q);
    return (std::max({P[0], P[1], P[2]}) > 0.0) != (std::max({Q[0], Q[1], Q[2]}) > 0.0);
  };
  // Kept inline (with predict): outlined, they lose the clone's vector code.
  auto evaluate = [&]() __attribute__((always_inline)) {
    for (int i = 0; i < n; ++i) DP[i] = dl * VECTG[i];
    start.restore();
    MODAUX(SGTOT, SCR, STRAP, FGRAD, DVOLU, DETF, DMATX, ASMT, AEMX, kflux, 2, DP, VECTF, VECTG, DVECT, DLAMD,
           F);
    K = std::fabs(c.INTVAR(4));
    H = c.INTVAR(5);
    if (K / 400.0 < 1.0000000116860974e-07) {  // no threshold left to scale with
      K = 0.10000000149011612;
      H = 0.0;
    }
    r = F - K;
    tol = std::fabs(c.TOLER * 1e-4 * K);
    // Stress residual with the flow direction at the new stress.
    matVec(DMATX, VECTG, DB, n);
    for (int i = 0; i < n; ++i) R[i] = SGTOT[i] - SIGMA[i] + dl * DB[i];
  };
  // The residuals cannot pass the rounding of their terms, the yield
  // stress and the trial stress: a tolerance below it (a tight one, or a
  // threshold softened far below the trial) would never be met.
  auto withinRounding = [&](double rnorm) {
    double size = 0.0;
    for (int i = 0; i < n; ++i) size = std::max(size, std::fabs(SIGMA[i]) + std::fabs(dl * DB[i]));
    return std::sqrt(rnorm) <= 16.0 * DBL_EPSILON * size;
  };

  auto predict = [&]() __attribute__((always_inline)) {
    matVec(DMATX, VECTG, DB, n);
    for (int i = 0; i < n; ++i) SGTOT[i] = SIGMA[i] - dl * DB[i];
    evaluate();
  };
  predict();
  // The first return's end state, for a point whose answer lies on the fold
  // itself: there the flow of either side carries the stress across to the
  // other, and the passes with the returned stress's flow only creep to the
  // fold and cross it. The trial's flow, which the material asks for, then
  // stands.
  struct FirstReturn {
    double SG[6], DP[6], DB[6], dl, H;
    Flow fl;
  } first;
  thread_local std::vector<double> firstIntvar;
  int side = 0;  // side of the fold the return with its own flow started on
  auto largest = [](const double* S) {
    double P[6];
    PRINSI(S, P);
    return std::max({P[0], P[1], P[2]});
  };
  auto keepFirst = [&] {
    std::copy(SGTOT, SGTOT + n, first.SG);
    std::copy(DP, DP + 6, first.DP);
    std::copy(DB, DB + n, first.DB);
    first.dl = dl, first.H = H, first.fl = fl;
    firstIntvar.assign(c.INTVAR.data(), c.INTVAR.data() + c.NINTV);
  };
  auto backToFirst = [&] {
    std::copy(first.SG, first.SG + n, SGTOT);
    std::copy(first.DP, first.DP + 6, DP);
    std::copy(first.DB, first.DB + n, DB);
    dl = first.dl, H = first.H, fl = first.fl;
    std::copy(firstIntvar.begin(), firstIntvar.end(), c.INTVAR.data());
    kflux = 1;
  };
  // Multipliers whose consistent stress lies clearly outside (lo) and
  // inside (hi) the surface: a yield stress steeper at yield than the Newton
  // step sees (a power below 1) sends the step out of them, and it cycles.
  double lo = 0.0, hi = DBL_MAX;
  int count = 1;
  for (;;) {
    double rnorm = 0.0;
    for (int i = 0; i < n; ++i) rnorm += R[i] * R[i];
    if (std::fabs(r) > std::max(tol, 1e-6 * K)) {
      if (rnorm <= tol * tol) (r > 0.0 ? lo : hi) = dl;
    } else if (count >= 2 && (std::fabs(r) <= tol || std::fabs(r) <= 16.0 * DBL_EPSILON * K) &&
               (std::sqrt(rnorm) <= tol || withinRounding(rnorm))) {
      if (!acrossFold()) break;
      keepFirst();
      kflux = 2;
      start.restore();
      for (double& x : DP) x = 0.0;
      MODAUX(SIGMA, SCR, STRAP, FGRAD, DVOLU, DETF, DMATX, ASMT, AEMX, 2, 1, DP, VECTF, VECTG, DVECT, DLAMD,
             F);
      dl = std::max(0.0, DLAMD * (F - std::fabs(c.INTVAR(4))));
      predict();
      side = largest(SGTOT) > 0.0 ? 1 : -1;
      count = 1;
      lo = 0.0, hi = DBL_MAX;
      continue;
    }
    if (side != 0 && (count >= 60 || (largest(SGTOT) > 0.0 ? 1 : -1) != side)) {
      backToFirst();
      break;
    }
    if (count >= 60) ENDSERROR(stopText, c.IELEM, c.IGAUS, plasticReturnFailure(c.IELEM, c.IGAUS));
    ++count;
    ++passes;
    secondDerivatives();
    CALCQ(DERVECTF, DK, dl, QINV);
    // a^T Q^-1: the multiplier correction of the linearised yield residual.
    double AQ[6], DKBS[6], W[6], DXI[6], HX[6], DHX[6];
    const double* DKB = DB;
    if (shifted) {
      matVec(DK, VECTG, DKBS, n);
      DKB = DKBS;
    }
    for (int j = 0; j < n; ++j) {
      AQ[j] = 0.0;
      for (int i = 0; i < n; ++i) AQ[j] += VECTF[i] * QINV[i + n * j];
    }
    double aqR = 0.0, aqD = 0.0, aqDSize = std::fabs(H);
    for (int i = 0; i < n; ++i) {
      aqR += AQ[i] * R[i];
      aqD += AQ[i] * DKB[i];
      aqDSize += std::fabs(AQ[i] * DKB[i]);
    }
    // A flow whose elastic image is tangent to the surface (a potential
    // that no multiplier brings back to it) leaves only rounding in the
    // denominator: its quotient would run the passes off to a trap.
    if (!(std::fabs(H + aqD) > 1e-10 * aqDSize))
      ENDSERROR(std::string(stopText) + "NO FLOW REACHES THE SURFACE", c.IELEM, c.IGAUS);
    const double ddl = (r - aqR) / (H + aqD);
    // A negative multiplier is no return: a pass that leads there starts
    // again from none, where a flow whose elastic image is tangent to the
    // surface shows, and a material softening faster than its elastic
    // stiffness (no stress on the surface for any multiplier) runs out of
    // passes. Followed, the passes ran away through the multiplier at which
    // the stress passes the surface's axis, where Q is singular, and stopped
    // on its inversion or not as the last bits fell.
    if (!(dl + ddl >= 0.0)) {
      dl = 0.0;
      predict();
      continue;
    }
    if (hi < DBL_MAX && !(dl + ddl > lo && dl + ddl < hi)) {
      dl = 0.5 * (lo + hi);
      predict();
      continue;
    }
    // Shifted-stress correction, and the stress one from the linearised R.
    for (int i = 0; i < n; ++i) W[i] = R[i] + ddl * DKB[i];
    matVec(QINV, W, DXI, n);
    matVec(DERVECTF, DXI, HX, n);
    matVec(DMATX, HX, DHX, n);
    for (int i = 0; i < n; ++i) SGTOT[i] += -R[i] - ddl * DB[i] + dl * DHX[i];
    dl += ddl;
    evaluate();
  }
  for (int i = 0; i < n; ++i) DEEPP[i] = DP[i];

  if (c.KRESL > 1) {
    if (c.NMATX_M(m) == 1) {
      PLRIGI(FGRAD, DMATX, AEMX, ASMTI, DLAMD, VECTG, DVECT, DMATP, IELAS);
    } else {
      // Derivative of the converged update: with Q xi' + DK b dl' = D and
      // a^T xi' = H dl', T = D - D b l^T - dl D H2 (Q^-1 D - u l^T), where
      // u = Q^-1 DK b and l^T = a^T Q^-1 D / (H + a^T u).
      secondDerivatives();
      CALCQ(DERVECTF, DK, dl, QINV);
      // D b is the DB of the last evaluation (the same b).
      double M1[36], DKBS[6], U[6], L[6], X[36], HX[36], DHX[36], T[36];
      const double* DBV = DB;
      const double* DKB = DB;
      if (shifted) {
        matVec(DK, VECTG, DKBS, n);
        DKB = DKBS;
      }
      matMat(QINV, DMATX, M1);
      matVec(QINV, DKB, U, n);
      double den = H;
      for (int i = 0; i < n; ++i) den += VECTF[i] * U[i];
      for (int j = 0; j < n; ++j) {
        L[j] = 0.0;
        for (int i = 0; i < n; ++i) L[j] += VECTF[i] * M1[i + n * j];
        L[j] /= den;
      }
      if constexpr (NF == 6) {
        // By columns in the registers, each entry rounded as the loops below.
        using lanes::load6, lanes::Pair, lanes::Quad, lanes::store6;
        Quad u0, b0, m0, d0, h0;
        Pair u1, b1, m1, d1, h1;
        load6(U, u0, u1);
        load6(DBV, b0, b1);
        const Quad dq = {dl, dl, dl, dl};
        const Pair dp = {dl, dl};
        for (int j = 0; j < 6; ++j) {
          const Quad lq = {L[j], L[j], L[j], L[j]};
          const Pair lp = {L[j], L[j]};
          load6(M1 + 6 * j, m0, m1);
          store6(X + 6 * j, m0 - u0 * lq, m1 - u1 * lp);
        }
        matMat(DERVECTF, X, HX);
        matMat(DMATX, HX, DHX);
        for (int j = 0; j < 6; ++j) {
          const Quad lq = {L[j], L[j], L[j], L[j]};
          const Pair lp = {L[j], L[j]};
          load6(DMATX + 6 * j, d0, d1);
          load6(DHX + 6 * j, h0, h1);
          store6(T + 6 * j, d0 - b0 * lq - dq * h0, d1 - b1 * lp - dp * h1);
        }
      } else {
        for (int j = 0; j < n; ++j)
          for (int i = 0; i < n; ++i) X[i + n * j] = M1[i + n * j] - U[i] * L[j];
        matMat(DERVECTF, X, HX);
        matMat(DMATX, HX, DHX);
        for (int j = 0; j < n; ++j)
          for (int i = 0; i < n; ++i) T[i + n * j] = DMATX[i + n * j] - DBV[i] * L[j] - dl * DHX[i + n * j];
      }
      if (c.NTYPEL >= 3 && c.NTYPEL <= 6) ELRIGI(T, FGRAD, AEMX, ASMTI, DMATP, IELAS);
    }
  }
  account(SGTOT, STRAP, DEEPP, DETF, DVOLU, DAMNUM, DISINC);
}

// Order 6 in the registers of the machine: the products vectorise on four
// doubles where it has them (neither clone fuses multiply and add: the same
// roundings).
ZELK_AVX2_CLONES void implicitReturn6(double* SIGMA, double* STRAP, double* FGRAD, double DETF, double DVOLU,
                                      double* DMATX, double* AEMX, double* ASMT, double* ASMTI,
                                      double& DAMNUM, double& DISINC, double* SGTOT, double* DMATP,
                                      double& IELAS, bool numerical, const char* stopText) {
  implicitReturn<6>(SIGMA, STRAP, FGRAD, DETF, DVOLU, DMATX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, SGTOT, DMATP,
                    IELAS, numerical, stopText);
}

void implicitReturnN(double* SIGMA, double* STRAP, double* FGRAD, double DETF, double DVOLU, double* DMATX,
                     double* AEMX, double* ASMT, double* ASMTI, double& DAMNUM, double& DISINC, double* SGTOT,
                     double* DMATP, double& IELAS, bool numerical, const char* stopText) {
  implicitReturn<0>(SIGMA, STRAP, FGRAD, DETF, DVOLU, DMATX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, SGTOT, DMATP,
                    IELAS, numerical, stopText);
}

void implicitReturn(double* SIGMA, double* STRAP, double* FGRAD, double DETF, double DVOLU, double* DMATX,
                    double* AEMX, double* ASMT, double* ASMTI, double& DAMNUM, double& DISINC, double* SGTOT,
                    double* DMATP, double& IELAS, bool numerical, const char* stopText) {
  auto* f = cmod->NSTRE == 6 ? implicitReturn6 : implicitReturnN;
  f(SIGMA, STRAP, FGRAD, DETF, DVOLU, DMATX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, SGTOT, DMATP, IELAS,
    numerical, stopText);
}

}  // namespace

int lastCorrectorPasses() { return passes; }

void ECUAD(double* SIGMA, double* STRAP, double* FGRAD, double& DETF, double& DVOLU, double* DMATX,
           double* AEMX, double* ASMT, double* ASMTI, double& DAMNUM, double& DISINC, double* SGTOT,
           double* DMATP, double& IELAS) {
  implicitReturn(SIGMA, STRAP, FGRAD, DETF, DVOLU, DMATX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, SGTOT, DMATP,
                 IELAS, false, "  >>>>  >>>>  DETENIDO EN -ECUAD- ");
}

void ECUAF(double* SIGMA, double* STRAP, double* FGRAD, double& DETF, double& DVOLU, double* DMATX,
           double* AEMX, double* ASMT, double* ASMTI, double& DAMNUM, double& DISINC, double* SGTOT,
           double* DMATP, double& IELAS) {
  implicitReturn(SIGMA, STRAP, FGRAD, DETF, DVOLU, DMATX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, SGTOT, DMATP,
                 IELAS, true, "  >>>>  >>>>  DETENIDO EN -ECUAF- ");
}

// Explicit iterative return: corrections sized by the yield excess along the
// elastic image of the potential gradient; each evaluation advances the
// hardening by its own correction.
void ECUAE(double* SIGMA, double* STRAP, double* FGRAD, double& DETF, double& DVOLU, double* DMATX,
           double* AEMX, double* ASMT, double* ASMTI, double& DAMNUM, double& DISINC, double* SGTOT,
           double* DMATP, double& IELAS) {
  ConstMod& c = *cmod;
  const int n = c.NSTRE, m = c.NUMAT;
  double DEEPP[6] = {}, DP[6] = {}, DB[6], SCR[6];
  passes = 0;
  Flow fl;
  double e = 0.0;
  if (elasticStep(SIGMA, STRAP, FGRAD, DETF, DVOLU, DMATX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, SGTOT, DMATP,
                  IELAS, fl, e))
    return;
  double *VECTF = fl.VECTF, *VECTG = fl.VECTG, *DVECT = fl.DVECT;
  double &F = fl.F, &DLAMD = fl.DLAMD;
  IELAS = 0.0;
  if (edgeStep(SIGMA, STRAP, FGRAD, DETF, DVOLU, DMATX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, SGTOT, DMATP,
               IELAS, fl, false))
    return;
  for (int i = 0; i < n; ++i) SGTOT[i] = SIGMA[i];
  for (int count = 1;; ++count) {
    ++passes;
    const double dl = std::max(0.0, DLAMD * e);
    matVec(DMATX, VECTG, DB, n);
    for (int i = 0; i < n; ++i) {
      SGTOT[i] -= dl * DB[i];
      DP[i] = dl * VECTG[i];
      DEEPP[i] += DP[i];
    }
    MODAUX(SGTOT, SCR, STRAP, FGRAD, DVOLU, DETF, DMATX, ASMT, AEMX, c.TYPEFLUX(m), 2, DP, VECTF, VECTG,
           DVECT, DLAMD, F);
    e = F - std::fabs(c.INTVAR(4));
    if (std::fabs(c.TOLER * 1e-4 * c.INTVAR(4)) > e) break;
    if (count >= 60) ENDSERROR("  >>>>  >>>>  DETENIDO EN -ECUAE- ", c.IELEM, c.IGAUS);
  }
  if (c.KRESL > 1) PLRIGI(FGRAD, DMATX, AEMX, ASMTI, DLAMD, VECTG, DVECT, DMATP, IELAS);
  account(SGTOT, STRAP, DEEPP, DETF, DVOLU, DAMNUM, DISINC);
}

}  // namespace zelk
