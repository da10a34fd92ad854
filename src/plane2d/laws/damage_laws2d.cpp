// Damage kit of the plane laws (equivalent stress, softening functions,
// length limit, damaged secant tangent) and the equivalent-stress damage law.
#include <algorithm>
#include <cmath>

#include "constitutive/laws/damage_measures.h"
#include "constitutive/plasticity/plasticity_detail.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"

namespace zelk {

namespace {

double prop(int slot) { return mdl.PROPS(ctl->IMAT, slot); }

// Equivalent stress of the damage laws: the yield value of the criteria
// below 5, else the principal-stress norm; divided by the temperature factor.
double equivalentStress(const double* SIGMA, const double* EBASE, const double* STRAP, const double* FGRAD,
                        double n, double S, double T) {
  double tau = 0.0;
  if (mdl.NCRIT(ctl->IMAT) < 5) {
    double p, j2, j3, q, sm, th, dfs, dfp, dev[4];
    PLINVA_V2D(SIGMA, EBASE[1], p, j2, j3, dev, q, sm, th, dfs, dfp, tau, prop(32), STRAP, FGRAD);
  } else {
    tau = principalEquivalent2D(SIGMA, n);
  }
  law2d.TEMFAC = 1.0;
  if (static_cast<int>(prop(66)) != 0 && ctl->ICOUP == 2) MATTEMP1_V2D(T, S, 30);
  return tau / law2d.TEMFAC;
}

}  // namespace

double principalEquivalent2D(const double* SIGMA, double n) {
  double p[3], a;
  PRINSI_V2D(SIGMA[0], SIGMA[1], SIGMA[2], p[0], p[1], a);
  p[2] = SIGMA[3];
  double Sa = 0.0, Sb = 0.0, Sc = 0.0, N2 = 0.0;
  for (double x : p) {
    Sa += std::abs(x), Sb += (x + std::abs(x)) / 2.0, Sc += (std::abs(x) - x) / 2.0, N2 += x * x;
  }
  // A zero stress keeps the point elastic.
  if (Sa == 0.0) return 0.0;
  return std::sqrt(N2) * (n * Sb / Sa + Sc / Sa);
}

namespace {

// The parameter A of the exponential softening and the slope H of the
// linear one, d = (1 - R0 / TAU) / (1 + H).
double expParameter(double R0, double n, double E, double g) {
  return 1.0 / (E * n * n * g / (R0 * R0) - 0.5);
}

double linSlope(double R0, double n, double E, double g) {
  if (static_cast<int>(prop(53)) == 0) return -R0 * R0 / (2.0 * E * n * n * g);
  const double Hs = prop(52);
  return Hs / (E - Hs);
}

}  // namespace

double expSoftening2D(double TAU, double R0, double n, double E, double g) {
  const double A = expParameter(R0, n, E, g);
  return 1.0 - (R0 / TAU) * std::exp(A * (1.0 - TAU / R0));
}

double linSoftening2D(double TAU, double R0, double n, double E, double g) {
  const double H = linSlope(R0, n, E, g);
  if (static_cast<int>(prop(53)) == 0 && TAU > -R0 / H)
    stop2D("  >>>> MODELO NO DEFINIDO DETENIDO EN DEGRAA->REVISAR DATOS", ctl->IELEM, law2d.KGAUSE);
  return std::min(1.0, (1.0 - R0 / TAU) / (1.0 + H));
}

void dampLengthLimit2D(double L, double G, double R0, double n, const char* text) {
  // The softening parameter A = 1 / (E n^2 G / (L R0^2) - 1/2) is positive
  // exactly while L is below this limit.
  const double Lmax = plast::softeningLengthLimit(prop(1), G, R0 / n);
  if (L >= Lmax) stop2D(text, L, Lmax);
}

void DARIGI_V2D(const double* DMATX, double* DMATP, double D, const double* ASMTI, const double* AEMX,
                const double* FGRAD) {
  double DPLAS[16];
  for (int k = 0; k < 16; ++k) DPLAS[k] = (1.0 - D) * DMATX[k];
  if (spatialLaws2D()) PFB_C_V2D(DPLAS, FGRAD, 2);
  ANISOT_V2D(DPLAS, AEMX, ASMTI, DMATP);
}

void undamagedTangent2D(const double* DMATX, double* DMATP, const double* AEMX, const double* ASMTI,
                        const double* FGRAD) {
  double Dm[16];
  for (int k = 0; k < 16; ++k) Dm[k] = DMATX[k];
  if (ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->NTYPE >= 3 && ctl->NTYPE <= 6) PFB_C_V2D(Dm, FGRAD, 2);
  ANISOT_V2D(Dm, AEMX, ASMTI, DMATP);
}

namespace {

// Below its threshold a damaged point carries (1 - d) times the trial
// stress: the secant is its derivative there, where the undamaged matrix
// would cost the equilibrium iteration a pass for every share of damage (80
// at d = 0.94). A broken point keeps the undamaged one: its zero secant
// could leave the stiffness without a pivot.
void belowThresholdTangent2D(double d, double& MARKER, const double* DMATX, double* DMATP, const double* AEMX,
                             const double* ASMTI, const double* FGRAD) {
  if (d > 0.0 && d < 1.0 && ctl->KRESL > 1) {
    MARKER = 0.0;
    DARIGI_V2D(DMATX, DMATP, d, ASMTI, AEMX, FGRAD);
  } else {
    undamagedTangent2D(DMATX, DMATP, AEMX, ASMTI, FGRAD);
  }
}

}  // namespace

void DEGRAA_V2D(double* SIGMA, const double*, const double* STRAP, double* EBASE, double& MARKER,
                const double* DMATX, double* SGTOT, double* DMATP, const double* STRAT, double DVOLU,
                const double* ASMTI, const double* AEMX, const double* FGRAD, double S, double T) {
  MARKER = 1.0;
  const double E = prop(1), n = prop(31), r0 = prop(30);
  double W = EBASE[6], r = EBASE[7], d = EBASE[5];
  // Only the principal-stress norm weighs tension by n (a tension reaches r0
  // at r0 / n, and the n^2 of the regularisation gives it Gf); the yield
  // values do not, and n^2 would scale their tensile energy.
  const double nreg = mdl.NCRIT(ctl->IMAT) < 5 ? 1.0 : n;
  const double L = elementLength2D(), G = prop(54), g = G / L;
  dampLengthLimit2D(L, G, r0, nreg, " >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE");
  const double tau = equivalentStress(SIGMA, EBASE, STRAP, FGRAD, n, S, T);
  double dW = 0.0;
  if (r > tau) {
    belowThresholdTangent2D(d, MARKER, DMATX, DMATP, AEMX, ASMTI, FGRAD);
  } else {
    const double from = r;
    r = tau;
    const bool linear = static_cast<int>(prop(51)) == 1;
    d = linear ? linSoftening2D(tau, r0, nreg, E, g) : expSoftening2D(tau, r0, nreg, E, g);
    const double a = linear ? linSlope(r0, nreg, E, g) : expParameter(r0, nreg, E, g);
    double psi0 = 0.0;
    for (int i = 0; i < ctl->NSTR1; ++i) psi0 += 0.5 * STRAT[i] * SIGMA[i];
    dW = damage::softeningStepEnergy(linear, r0, a, psi0, tau, from, tau);
    W += dW;
    if (ctl->KRESL > 1) {
      MARKER = 0.0;
      DARIGI_V2D(DMATX, DMATP, d, ASMTI, AEMX, FGRAD);
    } else {
      ANISOT_V2D(DMATX, AEMX, ASMTI, DMATP);
    }
  }
  for (int i = 0; i < ctl->NSTRE; ++i) SGTOT[i] = (1.0 - d) * SIGMA[i], SIGMA[i] = SGTOT[i];
  ctl->DISINC += ctl->DETF * DVOLU * dW;
  ctl->DAMNUM += d * ctl->DETF * DVOLU;
  if (d > 0.0) ctl->DAMDEN += ctl->DETF * DVOLU;
  EBASE[6] = W, EBASE[7] = r, EBASE[5] = d, EBASE[3] = (1.0 - d) * tau, EBASE[11] = law2d.TEMFAC * EBASE[3];
}

void DEGRAM_V2D(double* SIGMA, const double*, const double* STRAP, double* EBASE, double& MARKER,
                const double* DMATX, double* SGTOT, double* DMATP, const double* STRAT, double DVOLU,
                const double* ASMTI, const double* AEMX, const double* FGRAD, double S, double T) {
  MARKER = 1.0;
  const double E = prop(1), nu = prop(2), n = prop(31), r0 = prop(30), G = prop(54);
  double W = EBASE[6];
  double DAMA[2], TMAX[2], TEQU[2], DFIU[2];
  const double Le = elementLength2D();
  for (int p = 0; p < 2; ++p) {
    const double SSTRE[2] = {p == 0 ? EBASE[12] : 0.0, p == 0 ? EBASE[13] : 0.0};
    const double L = p == 0 && EBASE[16] != 0.0 ? EBASE[16] : Le;
    double dp = p == 0 ? EBASE[14] : EBASE[0], rp = p == 0 ? EBASE[15] : EBASE[7];
    // A misalignment threshold never set starts at the initial threshold.
    if (p == 0 && rp == 0.0) rp = r0;
    const double g = G / L;
    dampLengthLimit2D(L, G, r0, n,
                      p == 0 ? " >>>> LONG. CARCTERISTICA DESALINEACION MAYOR QUE EL LIMITE"
                             : " >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE");
    // States: extra normal stress (with its Poisson part), extra shear.
    double SSIGMA[2][4], STAU[2] = {0.0, 0.0};
    const int states = p == 0 ? 2 : 1;
    for (int k = 0; k < states; ++k) {
      for (int i = 0; i < 4; ++i) SSIGMA[k][i] = SIGMA[i];
      SSIGMA[k][k + 1] += SSTRE[k];
      if (p == 0 && k == 0) SSIGMA[k][0] -= nu * SSTRE[0];
      // Scaled by the temperature factor, which is the same for both states.
      STAU[k] = equivalentStress(SSIGMA[k], EBASE, STRAP, FGRAD, n, S, T);
    }
    const int gov = STAU[0] > STAU[1] || states == 1 ? 0 : 1;
    double tau = STAU[gov];
    if (states == 1) tau = std::max(STAU[0], 0.0);
    double energy = 0.0;  // the part's energy of the step along its curve
    if (tau <= rp) {
      undamagedTangent2D(DMATX, DMATP, AEMX, ASMTI, FGRAD);
    } else {
      const double from = rp;
      rp = tau;
      const bool linear = static_cast<int>(prop(51)) == 1;
      if (linear) {
        dp = linSoftening2D(tau, r0, n, E, g);
      } else {
        const double A = expParameter(r0, n, E, g);
        if (A < 0.0)
          stop2D("  >>>> ENERGIA FRACT MUY BAJA -> SE GENERARA ENDURECIMIENTO", ctl->IELEM, law2d.KGAUSE);
        dp = expSoftening2D(tau, r0, n, E, g);
      }
      double psi = 0.0;
      for (int i = 0; i < ctl->NSTR1; ++i) psi += 0.5 * STRAT[i] * SSIGMA[gov][i];
      energy = damage::softeningStepEnergy(
          linear, r0, linear ? linSlope(r0, n, E, g) : expParameter(r0, n, E, g), psi, tau, from, tau);
      if (ctl->KRESL > 1) {
        MARKER = 0.0;
        DARIGI_V2D(DMATX, DMATP, dp, ASMTI, AEMX, FGRAD);
      } else {
        ANISOT_V2D(DMATX, AEMX, ASMTI, DMATP);
      }
    }
    DAMA[p] = dp, TMAX[p] = rp, TEQU[p] = tau, DFIU[p] = energy;
  }
  const double w = m2d.FIBUCK(ctl->IMATC, law2d.ILAYR, 4);
  const double d = w * DAMA[0] + (1.0 - w) * DAMA[1];
  const double tauc = w * TEQU[0] + (1.0 - w) * TEQU[1];
  const double dW = w * DFIU[0] + (1.0 - w) * DFIU[1];
  W += dW;
  for (int i = 0; i < 4; ++i) SGTOT[i] = (1.0 - d) * SIGMA[i], SIGMA[i] = SGTOT[i];
  ctl->DISINC += ctl->DETF * DVOLU * dW;
  ctl->DAMNUM += ctl->DETF * d * DVOLU;
  if (d > 0.0) ctl->DAMDEN += ctl->DETF * DVOLU;
  EBASE[5] = d, EBASE[6] = W, EBASE[14] = DAMA[0], EBASE[15] = TMAX[0], EBASE[0] = DAMA[1],
  EBASE[7] = TMAX[1];
  EBASE[3] = (1.0 - d) * tauc, EBASE[11] = law2d.TEMFAC * EBASE[3];
}

void VISDAM_V2D(double* SIGMA, const double*, const double* PRESG, const double* STRAP, double* EBASE,
                double& MARKER, const double* DMATX, double* SGTOT, double DVOLU, const double* STRAT,
                const double* STRAN, const double* FGRAD, double S, double T) {
  MARKER = 1.0;
  const double E = prop(1), n = prop(31), r0 = prop(30);
  double d = EBASE[5], W = EBASE[6], r = EBASE[7], dW = 0.0;
  const double L = elementLength2D(), G = prop(13), g = G / L;
  const double tau = equivalentStress(SIGMA, EBASE, STRAP, FGRAD, n, S, T);
  if (tau > r) {
    // A softening branch too short for the element would harden instead.
    dampLengthLimit2D(L, G, r0, n, " >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE");
    const double dnew = expSoftening2D(tau, r0, n, E, g);
    double psi0 = 0.0;
    for (int i = 0; i < ctl->NSTR1; ++i) psi0 += 0.5 * STRAT[i] * SIGMA[i];
    dW = damage::softeningStepEnergy(false, r0, expParameter(r0, n, E, g), psi0, tau, r, tau);
    W += dW, d = dnew, r = tau;
  }
  // Both springs lose (1 - d): their ratio, and so c, does not change.
  const double th = prop(50), lam = relaxationFactor2D(th), c = relaxationWeight2D(prop(49), E, lam);
  double AUX1[4];
  for (int j = 0; j < ctl->NSTR1; ++j)
    AUX1[j] = (1.0 - c) * STRAT[j] - (1.0 + c) * (STRAT[j] - STRAN[j]) * lam;
  for (int i = 1; i <= ctl->NSTR1; ++i) {
    double s = lam * v4(PRESG, i);
    for (int j = 1; j <= ctl->NSTR1; ++j) s += (1.0 - d) * m4(DMATX, i, j) * v4(AUX1, j);
    v4(SGTOT, i) = s;
  }
  for (int i = 0; i < ctl->NSTR1; ++i) SIGMA[i] = SGTOT[i];
  ctl->DISINC += ctl->DETF * DVOLU * dW;
  ctl->DAMNUM += ctl->DETF * DVOLU * d;
  if (d > 0.0) ctl->DAMDEN += ctl->DETF * DVOLU;
  EBASE[5] = d, EBASE[6] = W, EBASE[7] = r, EBASE[3] = (1.0 - d) * tau, EBASE[11] = law2d.TEMFAC * EBASE[3];
}

void DAVARI_V2D(double& AHARD, const double* SIGMA, double& KAPPA, double& PREYS, const double* VECTG,
                double DFDSY, double DFDPH, double YIELD, double ENERG, double DDAMA) {
  double p[2], a;
  PRINSI_V2D(SIGMA[0], SIGMA[1], SIGMA[2], p[0], p[1], a);
  double St = 0.0, Sc = 0.0, Sa = 0.0;
  for (double x : p) St += (x + std::abs(x)) / 2.0, Sc += (std::abs(x) - x) / 2.0, Sa += std::abs(x);
  // No in-plane stress: both curves weigh half.
  const double RT = Sa != 0.0 ? St / Sa : 0.5, RC = Sa != 0.0 ? Sc / Sa : 0.5;
  double zero, gt, gc, H;
  DECAPA_V2D(RT, RC, St, Sc, KAPPA, zero, gt, gc, YIELD, ENERG, DDAMA);
  DAEQUI_V2D(PREYS, H, RT, RC, KAPPA);
  const double none[4] = {};
  PLHARD_V2D(AHARD, DFDSY, DFDPH, none, H, 0.0, VECTG);
}

void DECAPA_V2D(double RT, double RC, double ST, double SC, double& KAPPA, double& ZERO, double& GT,
                double& GC, double YIELD, double ENERG, double DDAMA) {
  constexpr double MICRO_F = 9.999999974752427e-7;
  const double R = prop(20), Gt = prop(13), Gc = prop(19);
  ZERO = 0.0;
  const double L = elementLength2D(), gt = Gt / L, gc = Gc / L;
  // The compressive branch must dissipate Gc per unit area over the length.
  if (Gc > 0.0) {
    const double Lc = plast::softeningLengthLimit(prop(1), Gc, prop(7));
    if (L >= Lc) stop2D("  >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE", L, Lc);
  }
  GT = gt, GC = gc;
  if (YIELD != 0.0) GT = gt * R * ST / std::abs(YIELD), GC = gc * SC / std::abs(YIELD);
  const double a = GT > MICRO_F ? RT / GT : 0.0, b = GC > MICRO_F ? RC / GC : 0.0;
  KAPPA = std::min(1.0, KAPPA + (a + b) * ENERG * DDAMA);
}

void DAEQUI_V2D(double& PREYS, double& HARD, double RT, double RC, double KAPPA) {
  double F[2], C[2];
  for (int i = 0; i < 2; ++i) {
    const int b = i == 0 ? 8 : 14;
    const double base = i == 0 ? prop(7) / prop(20) : prop(7);
    DAEQF1_V2D(KAPPA, C[i], F[i], base, prop(b + 2), prop(b + 5), static_cast<int>(prop(b + 4)), prop(b + 3));
  }
  PREYS = F[0] * RT + F[1] * RC;
  // The slope of the weighted threshold itself, C being each curve's slope.
  HARD = C[0] * RT + C[1] * RC;
}

void DAEQF1_V2D(double KAPPA, double& COEF, double& VALUE, double BASE, double QEXP, double, int KSWIT,
                double ACOEF) {
  const double K = KSWIT == 0 ? -BASE : ACOEF;
  if (QEXP == 0.0)
    check2D("  >>>> DETENIDO EN LA RUTINA PLEQS1_EP", "*** EXPONENTE Q DEBE SER MAYOR A CERO", 0.0, 0.0);
  VALUE = K * std::pow(KAPPA, QEXP) + BASE;
  // The slope of the curve (K is the coefficient of kappa^Q); at kappa = 0 a
  // power below 1 has no finite slope and the coefficient stands in.
  if (KAPPA > 0.0)
    COEF = K * QEXP * std::pow(KAPPA, QEXP - 1.0);
  else
    COEF = QEXP <= 1.0 ? K : 0.0;
}

void DEGRAB_V2D(const double* SIGMA, const double* STRAP, double* EBASE, double& MARKER, double& KAPPA,
                const double* DMATX, double* SGTOT, double* DMATP, const double* AEMX, const double* ASMTI,
                const double* STRAT, double S, double T, const double* FGRAD) {
  MARKER = 1.0;
  double D = EBASE[5], Fs = EBASE[7];
  double W = 0.0;
  for (int i = 0; i < ctl->NSTR1; ++i) W += 0.5 * STRAT[i] * SIGMA[i];
  double VECTF[4] = {}, VECTG[4] = {}, DEVIA[4], p, j2, j3, sm = 0.0, th, dfs = -1.0, dfp = 0.0, F = 0.0;
  MODAUX_R_V2D(SIGMA, EBASE, VECTF, VECTG, DEVIA, p, j2, j3, sm, th, dfs, dfp, F, 2, prop(32), STRAP, T, S);
  const double r0 = EBASE[3], h0 = EBASE[4];
  // The damaged point carries (1 - D) F: its damage resumes only where that
  // passes the threshold, at the yield value r / (1 - D) it had reached, and
  // below it the point unloads and reloads along its secant. A broken point
  // stays broken.
  const bool broken = !(D < 1.0);
  const double Fr = broken ? 0.0 : r0 / (1.0 - D);
  if (broken || std::abs(1.0e-4 * ctl->TOLER * Fr) > std::abs(F) - std::abs(Fr)) {
    belowThresholdTangent2D(D, MARKER, DMATX, DMATP, AEMX, ASMTI, FGRAD);
  } else {
    double dD = 1.0 - r0 / F - D, Dnew = D, kappa = KAPPA, r = r0;
    const double Wstep = W * damage::stepEnergyRatio(r0, D, F);
    double rprev = r;
    for (int k = 1;; ++k) {
      kappa = KAPPA;
      DAVARI_V2D(EBASE[4], SGTOT, kappa, EBASE[3], VECTG, dfs, dfp, F, Wstep, dD);
      r = EBASE[3];
      if (k >= 600) stop2D("  >>>>  >>>>  DETENIDO EN -DEGRAB- ", ctl->IELEM, law2d.KGAUSE);
      Dnew = 1.0 - r / F;
      dD = Dnew - D;
      if (!(std::abs(r - rprev) > ctl->TOLER)) break;
      rprev = r;
    }
    if (dD > 0.0 && Dnew <= 1.0) {
      D = Dnew, KAPPA = kappa, Fs = F;
    } else {
      // A step that takes no damage dissipates nothing: the threshold, its
      // slope and kappa stay where the last damage left them.
      EBASE[3] = r0, EBASE[4] = h0;
    }
    if (ctl->KRESL <= 1) {
      ANISOT_V2D(DMATX, AEMX, ASMTI, DMATP);
    } else {
      MARKER = 0.0;
      DARIGI_V2D(DMATX, DMATP, D, ASMTI, AEMX, FGRAD);
    }
  }
  for (int i = 0; i < ctl->NSTR1; ++i) SGTOT[i] = (1.0 - D) * SIGMA[i];
  EBASE[7] = Fs, EBASE[5] = D;
}

}  // namespace zelk
