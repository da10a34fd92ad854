// Plastic hardening variable of the plane laws (three schemes), the
// threshold curves that depend on it, and the hardening modulus.
#include <cmath>

#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"
#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"

namespace zelk {

namespace {

constexpr double MICRO_F = 9.999999974752427e-7;  // 1e-6 held in single precision
constexpr double E_LIT = 2.718281;                // base of the exponential branches as the data were fitted

double prop(int slot) { return mdl.PROPS(ctl->IMAT, slot); }
double cardLength() { return m2d.VAREL.allocated() ? m2d.VAREL(1) : 0.0; }

// Tension and compression weights of the in-plane principal stresses.
struct Weights {
  double SUMSA = 0.0, SUMST = 0.0, SUMSC = 0.0, r = 0.5, s = 0.5;
};
Weights weights(const double* SIGMA) {
  double s1, s2, a;
  PRINSI_V2D(SIGMA[0], SIGMA[1], SIGMA[2], s1, s2, a);
  Weights w;
  for (double x : {s1, s2}) {
    w.SUMSA += std::abs(x);
    w.SUMST += (x + std::abs(x)) / 2.0;
    w.SUMSC += (std::abs(x) - x) / 2.0;
  }
  // No in-plane stress: both curves weigh half.
  if (w.SUMSA != 0.0) w.r = w.SUMST / w.SUMSA, w.s = w.SUMSC / w.SUMSA;
  return w;
}

// HCAPA(i) = f SIGMA(i) over NSTRE; returns HCAPA . DP.
double hardeningVector(const double* SIGMA, const double* DP, double f, double* HCAPA) {
  for (int i = 0; i < 4; ++i) HCAPA[i] = 0.0;
  double dk = 0.0;
  for (int i = 0; i < ctl->NSTRE; ++i) HCAPA[i] = SIGMA[i] * f, dk += HCAPA[i] * DP[i];
  return dk;
}

}  // namespace

double pointLength2D(double DVOLU) {
  double t = 0.0;
  shareMean(t, 3);
  const double L = cardLength();
  if (t != 0.0 && (ctl->NTYPE == 3 || law2d.planeStressSolid))
    return L != 0.0 ? L : std::sqrt(DVOLU / t * ctl->DETF);
  if (ctl->NTYPE == 1 || ctl->NTYPE == 2) return DVOLU;
  return L != 0.0 ? L : std::sqrt(DVOLU * ctl->DETF);
}

double elementLength2D() {
  if (ctl->NTYPE == 1 || ctl->NTYPE == 2) return c2d.VOLEL;
  const double L = cardLength();
  return L != 0.0 ? L : std::sqrt(c2d.VOLEL * ctl->DETF);
}

void PLVARI_V2D(double& AHARD, double DVOLU, const double* SIGMA, const double* DP, double* EBASE,
                double& PREYS, const double* VECTG, double& PHI, double& PSI, double& DFDSY, double& DFDPH,
                double YIELD, int KSTAGE, double KAPPA0, const double* VECTG1) {
  double HCAPA[4];
  double& kappa = EBASE[0];
  const double w11 = EBASE[10];
  double dCdk = 0.0, dPhidk = 0.0;
  const int scheme = mdl.NHARD(ctl->IMAT);
  if (scheme == 1) {
    const Weights w = weights(SIGMA);
    const double lc = pointLength2D(DVOLU);
    const double g[2] = {prop(13) / lc, prop(19) / lc};
    const double f = (g[0] > MICRO_F ? w.r / g[0] : 0.0) + (g[1] > MICRO_F ? w.s / g[1] : 0.0);
    double dk = hardeningVector(SIGMA, DP, f, HCAPA);
    if (dk < 0.0 || kappa >= 1.0) dk = 0.0;
    if (KSTAGE == 2) kappa += dk;
    PLEQUI_V2D(PREYS, EBASE, dCdk, g, w.r, w.s);
    if (prop(21) == 1.0) PLANFI_V2D(PHI, EBASE, dPhidk);
    if (prop(22) == 1.0) PLANSI_V2D(PSI, PHI);
    PLHARD_V2D(AHARD, DFDSY, DFDPH, HCAPA, dCdk, dPhidk, VECTG);
    return;
  }
  if (scheme == 2) {
    const Weights w = weights(SIGMA);
    const double lc = elementLength2D();
    const double gt = prop(13) / lc, gc = prop(19) / lc;
    // The softening branch needs lc < 2 E G / s0^2 with G the energy per unit
    // area; without a compressive energy there is nothing to limit.
    if (prop(19) > 0.0) {
      const double X = plast::softeningLengthLimit(prop(1), prop(19), prop(7));
      if (lc >= X) stop2D("  >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE", lc, X);
    }
    const double R0 = prop(20);
    double Gt = gt, Gc = gc;
    if (YIELD != 0.0) {
      Gt = R0 * w.SUMST / std::abs(YIELD), Gc = w.SUMSC / std::abs(YIELD);
      if (w11 < 1.0) Gt /= w11, Gc /= w11;
    }
    const double DISFAC = (Gt > MICRO_F ? w.r * R0 / Gt : 0.0) + (Gc > MICRO_F ? w.s / Gc : 0.0);
    // A zero yield value gives no direction to the hardening vector.
    double dk = hardeningVector(SIGMA, DP, YIELD != 0.0 ? DISFAC / YIELD / w11 : 0.0, HCAPA);
    if (dk < 0.0) dk = 0.0;
    if (KSTAGE == 2) kappa += dk;
    PLEQUI_E_V2D(PREYS, dCdk, w.r, w.s, EBASE);
    DFDSY = -1.0, DFDPH = 0.0;
    PLHARD_V2D(AHARD, DFDSY, DFDPH, HCAPA, dCdk, 0.0, VECTG);
    return;
  }
  double dk = hardeningVector(SIGMA, DP, YIELD != 0.0 ? 1.0 / YIELD / w11 : 0.0, HCAPA);
  if (dk < 0.0) dk = 0.0;
  const int law = mdl.NTINT(ctl->IMAT);
  // The implicit returns (laws 12 and 13 run law 8's) integrate from the
  // start of the step in every call.
  const bool implicit = law == 8 || law == 10 || law == 12 || law == 13 || law2d.closestPoint;
  kappa = implicit ? KAPPA0 + dk : kappa + dk;
  const double curve = prop(8);
  if (curve == 1.0) PLEQS1_V2D(PREYS, EBASE, dCdk);
  if (curve == 2.0) PLEQS2_V2D(PREYS, EBASE, dCdk);
  if (curve == 5.0) {
    double X[100], Y[100];
    const int n = static_cast<int>(prop(9));
    if (n < 2 || n > 100) stop2D("  >>>> HARDENING TABLE NEEDS 2 TO 100 POINTS", n, 0.0);
    for (int k = 1; k <= n; ++k) X[k - 1] = mdl.XEPS(ctl->IMAT, k), Y[k - 1] = mdl.YSIG(ctl->IMAT, k);
    PLEQS3_V2D(PREYS, kappa, dCdk, n, X, Y);
  }
  DFDSY = -1.0, DFDPH = 0.0;
  PLHARD_V2D(AHARD, DFDSY, DFDPH, HCAPA, dCdk, 0.0, VECTG1);
}

void PLHARD_V2D(double& AHARD, double DFDSY, double DFDPH, const double* HCAPA, double DCDK, double DPHDK,
                const double* VECTG) {
  AHARD = -(DFDSY * DCDK + DFDPH * DPHDK);
  double p = 0.0;
  for (int i = 0; i < ctl->NSTRE; ++i) p += HCAPA[i] * VECTG[i];
  if (p != 0.0) AHARD *= p;
}

void PLANFI_V2D(double& PHI, const double* EBASE, double& DPHDK) {
  plast::frictionAngleCurve(EBASE[0], std::sin(prop(6)), PHI, DPHDK);
}

void PLANSI_V2D(double& PSI, double PHI) {
  const double sm = std::sin(prop(6)), sd = std::sin(prop(5));
  const double phicv = std::asin((sm - sd) / (1.0 - sm * sd));
  PSI = PHI > phicv ? PHI - phicv : 0.0;
}

void PLEQUI_V2D(double& PREYS, const double* EBASE, double& DCDK, const double* GSPEC, double R, double S) {
  double F[2] = {}, D[2] = {};
  for (int i = 0; i < 2; ++i) {
    const int b = i == 0 ? 8 : 14;
    double H = prop(b + 3);  // working copy: the curve may replace it
    PLCURV_V2D(static_cast<int>(prop(b)), F[i], D[i], EBASE, GSPEC[i], prop(7), prop(b + 2), prop(b + 1), H,
               static_cast<int>(prop(b + 4)));
  }
  PREYS = R * F[0] + S * F[1];
  // The slope of the weighted threshold itself (a blend of relative slopes
  // is not its derivative and divides by a curve that reached zero).
  DCDK = R * D[0] + S * D[1];
}

// The solid library's curves compute the same thresholds; their numbering
// runs square-root, linear, exponential-parabolic, parabolic-cubic.
void PLCURV_V2D(int NINDI, double& F, double& D, const double* EBASE, double G, double S0, double SP,
                double KP, double& H, int KSWIT) {
  const double x = EBASE[0];
  switch (NINDI) {
    case 1: {
      if (!(x <= 1.0) || G <= 0.0) {
        F = 1e-11, D = 0.0;
        return;
      }
      const double Hmin = -S0 * S0 / (2.0 * G);
      if (KSWIT == 0) H = Hmin;
      if (Hmin > H) stop2D(" >>>>  ERROR !!! -- pend. impuesta debe ser > ", Hmin, 0.0);
      PLEQF1(x, S0, H, 1, G, D, F);
      break;
    }
    case 2:
      PLEQF2(x, S0, D, F);
      break;
    case 3:
    case 4:
      // Both curves peak at the dissipation KP inside (0, 1), the first one
      // rising to SP from S0: other data divide by zero or take a root of a
      // negative number.
      if (!(KP > 0.0 && KP < 1.0))
        stop2D(" >>>> PEAK PLASTIC DISSIPATION OUTSIDE 0..1 (MATERIAL, VALUE)", ctl->IMAT, KP);
      if (NINDI == 3 && !(SP > 0.0 && SP >= S0))
        stop2D(" >>>> PEAK YIELD STRESS BELOW THE INITIAL ONE (MATERIAL, VALUE)", ctl->IMAT, SP);
      if (NINDI == 3)
        PLEQF3(x, S0, SP, KP, D, F);
      else
        PLEQF4(x, S0, SP, KP, D, F);
      break;
    default:
      break;
  }
}

void PLEQUI_E_V2D(double& PREYS, double& DCDK, double R, double S, const double* EBASE) {
  const double R0 = prop(20);
  double F[2] = {}, D[2] = {};
  for (int i = 0; i < 2; ++i) {
    const int b = i == 0 ? 8 : 14;
    const double s0 = i == 0 ? prop(7) / R0 : prop(7);
    PLCURV_E_V2D(static_cast<int>(prop(b)), F[i], D[i], EBASE, prop(b + 5), s0, prop(b + 2), prop(b + 1),
                 prop(b + 3), static_cast<int>(prop(b + 4)));
  }
  PREYS = R0 * R * F[0] + S * F[1];
  DCDK = R0 * R * D[0] + S * D[1];
}

void PLCURV_E_V2D(int NINDI, double& F, double& D, const double* EBASE, double G, double S0, double B2,
                  double KP, double H, int KSWIT) {
  const double x = EBASE[0], lc = elementLength2D();
  switch (NINDI) {
    case 1: {
      const double q = B2;
      if (KSWIT == 0) H = -S0 * S0 / (2.0 * (G / lc));
      if (q <= 0.0)
        check2D("  >>>> DETENIDO EN LA RUTINA PLEQS1_E", "*** EXPONENTE Q DEBE SER MAYOR A CERO", 0.0, 0.0);
      F = S0 + H * std::pow(x, q);
      // The slope of the power law (its limit at kappa = 0).
      D = x > 0.0 ? q * H * std::pow(x, q - 1.0) : (q == 1.0 ? H : 0.0);
      break;
    }
    case 2: {
      if (KSWIT != 0)
        check2D("  >>>> DETENIDO EN LA RUTINA PLEQS2_E", "LA PENDIENTE DEBE SER CALCULADA AUTOMATICAMENTE",
                0.0, 0.0);
      const double g = G / lc, h = S0 / g, e = std::pow(E_LIT, -h * x);
      F = S0 * e, D = -h * h * g * e;
      break;
    }
    case 3: {
      const double sp = B2;
      if (x < 2.0 * KP) {
        const double c = (S0 - sp) / (KP * KP);
        F = c * (x - KP) * (x - KP) + sp, D = 2.0 * c * (x - KP);
        break;
      }
      if (KSWIT != 0)
        check2D("  >>>> DETENIDO EN LA RUTINA PLEQS3_E", "LA PENDIENTE DEBE SER CALCULADA AUTOMATICAMENTE",
                0.0, 0.0);
      // The hump takes its area per unit volume; the tail what is left of G/lc.
      const double W = (2.0 * S0 / 3.0 + 4.0 * sp / 3.0) * KP;
      const double l = G / lc - W, o = S0 / l, e = std::pow(E_LIT, -(x - 2.0 * KP) * o);
      D = -o * o * l * e, F = S0 * e;
      break;
    }
    default:
      break;
  }
}

void PLEQS1_V2D(double& F, const double* EBASE, double& D) {
  const double s0 = prop(7), n = prop(10) / prop(20), c = prop(9), x = EBASE[0];
  double K = prop(11);
  if (prop(12) == 0.0) K = -s0 * s0 / (2.0 * (prop(13) / elementLength2D()));
  // Slope of K (c x)^n; at x = 0 its limit.
  D = x > 0.0 ? K * n * std::pow(c, n) * std::pow(x, n - 1.0) : (n == 1.0 ? K * c : 0.0);
  if (x == 0.0) {
    F = s0;
    return;
  }
  if (n <= 0.0)
    check2D("  >>>> DETENIDO EN LA RUTINA PLEQS1", "*** EXPONENTE Q DEBE SER MAYOR A CERO", 0.0, 0.0);
  F = s0 + K * std::pow(c * x, n);
  constexpr double FLOOR = 0.019999999552965164;
  if (F / s0 < FLOOR) F = FLOOR * s0;
}

void PLEQS2_V2D(double& F, const double* EBASE, double& D) {
  if (prop(12) != 0.0)
    check2D("  >>>> DETENIDO EN LA RUTINA PLEQS2", "LA PENDIENTE DEBE SER CALCULADA AUTOMATICAMENTE", 0.0,
            0.0);
  const double s0 = prop(7), g = prop(13) / elementLength2D(), h = s0 / g, e = std::pow(E_LIT, -h * EBASE[0]);
  F = s0 * e, D = -h * h * g * e;
}

void PLEQS3_V2D(double& F, double X, double& D, int N, const double* XAXIS, const double* YAXIS) {
  if (XAXIS[0] > X) {
    F = YAXIS[0], D = 0.0;
    return;
  }
  if (X > XAXIS[N - 1]) {
    F = YAXIS[N - 1], D = 0.0;
    return;
  }
  int k = N - 1;
  for (int j = 1; j <= N - 1; ++j)
    if (XAXIS[j - 1] <= X && X <= XAXIS[j]) {
      k = j;
      break;
    }
  D = (YAXIS[k] - YAXIS[k - 1]) / (XAXIS[k] - XAXIS[k - 1]);
  F = YAXIS[k - 1] + (X - XAXIS[k - 1]) * D;
}

}  // namespace zelk
