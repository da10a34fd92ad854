// Hardening of the beam elasto-plastic component laws: the update of the
// hardening variable, the dissipation and strain hardening curves with
// their slopes, the dissipation capacities and the hardening increments.
#include <cmath>
#include <string>

#include "beam/laws/laws_b3d.h"
#include "beam/model/tables_b3d.h"
#include "constitutive/plasticity/plasticity_detail.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {
// Length of the local component vectors; the loops over ctl->NSTRE index them directly, so NSTRE
// must not exceed it.
constexpr int M = 6;
// Its natural logarithm is 1 only to about 3e-7, and the exponential slopes below are written as
// if it were exactly 1. Switching to std::exp would shift results in the seventh digit.
constexpr double E_LIT = 2.718281;                // the exponential base the strain curves use
// Capacities at or below this add nothing to the hardening factor, which keeps a zero capacity out
// of the denominators.
constexpr double MICRO_F = 9.999999974752427e-7;  // 1e-6 held in single precision
// Reads the row of the current material, so lb3.NUMAT must be set before any routine here is
// called.
double prop(int k) { return mdl.PROPS(lb3.NUMAT, k); }
int iprop(int k) { return static_cast<int>(prop(k)); }

// Characteristic length of the dissipation capacities.
double capacityLength() {
  // For these types the element measure is itself taken as the length; otherwise VAREL1 has
  // priority, and the root of the measure times DETF replaces it when it is zero.
  if (ctl->NTYPE == 1 || ctl->NTYPE == 2) return lb3.ELMEAS;
  return lb3.VAREL1 != 0.0 ? lb3.VAREL1 : std::sqrt(lb3.ELMEAS * lb3.DETF);
}
// Characteristic length of the strain curves.
double curveLength() { return lb3.VAREL1 != 0.0 ? lb3.VAREL1 : std::sqrt(lb3.ELMEAS * lb3.DETF); }

// Softening from sigma_7 with the compressive energy per unit area G must
// not snap back: the element must be shorter than 2 E G / sigma_7^2. The
// check compares two lengths, so it holds in any consistent unit system.
void checkLength(double L, const char* text) {
  const double G = prop(19);
  // Written as a negation so that a NaN energy also leaves here, along with zero and negative
  // ones.
  if (!(G > 0.0)) return;
  // With E = 30000, G = 0.1 and sigma_7 = 3 the limit is 6000 / 9 = 667; a length equal to the
  // limit is already refused.
  const double limit = plast::softeningLengthLimit(prop(1), G, prop(7));
  if (L >= limit)
    stopB3D(text, L, limit,
            "element " + std::to_string(ctl->IELEM) + " of characteristic length " + numberText(L) +
                " cannot soften without snap-back: the fracture energy of material " +
                std::to_string(lb3.NUMAT) + " asks for a length below " + numberText(limit));
}

// Callers go straight on to use the checked value after this call, so it must not return. Both
// texts are stored in ctl, padded to 64 characters, before the stop is raised.
[[noreturn]] void stopCheck(const char* stopText, const char* diag, const std::string& why) {
  ctl->STOP_TEXT = rt::fpad(stopText, 64);
  ctl->DIAG_TEXT = rt::fpad(diag, 64);
  rt::writeRecord(2, " -->" + ctl->DIAG_TEXT);
  stopB3D(stopText, 0.0, 0.0, why);
}

std::string matText() { return "material " + std::to_string(lb3.NUMAT); }

// Value and slope of sigma0 + K (a x)^Q, the slope being the derivative
// (K a at x = 0 for Q = 1, 0 for Q > 1; K a^Q stands in for the unbounded
// slope of Q < 1 there).
void powerLaw(double x, double a, double Q, double K, double s0, double& value, double& slope) {
  const double ax = a * x;
  value = s0 + K * std::pow(ax, Q);
  // The branch keeps x = 0 away from pow(x, Q - 1), which is infinite for Q < 1. With s0 = 10, K =
  // 4, a = 1, Q = 2 and x = 3 the value is 46 and the slope 24.
  if (x > 0.0)
    slope = K * Q * std::pow(a, Q) * std::pow(x, Q - 1.0);
  else
    slope = Q == 1.0 ? K * a : (Q > 1.0 ? 0.0 : K * std::pow(a, Q));
}
}  // namespace

// Chain rule: the slope of the yield function along the hardening variable, times the rate HCAPA .
// VECT at which plastic flow advances that variable. With DFDC = -1, DFDPHI = 0, DSEQU = -50 and a
// product of 0.02, HARDS is -1. A zero product leaves the unscaled slope.
void PLHARD_B3D(double& HARDS, double DFDC, double DFDPHI, const double* HCAPA, double DSEQU, double DPHI,
                const double* VECT) {
  HARDS = -(DFDC * DSEQU + DFDPHI * DPHI);
  double s = 0.0;
  for (int i = 0; i < ctl->NSTRE; ++i) s += HCAPA[i] * VECT[i];
  if (s != 0.0) HARDS = s * HARDS;
}

void PLANFI_B3D(double& PHI, double KAPPA, double& DPHI) {
  plast::frictionAngleCurve(KAPPA, std::sin(prop(6)), PHI, DPHI);
}

// Angles are in radians. The constant cv is the friction angle below which there is no dilatancy:
// with sines 0.5 and 0.2 for properties 6 and 5, sin(cv) = 0.3 / 0.9, so cv is about 19.5 degrees
// and a PHI of 30 degrees gives a PSI of about 10.5.
void PLANSI_B3D(double& PSI, double& DPSI, double PHI, double DPHI) {
  const double sf = std::sin(prop(6)), sd = std::sin(prop(5));
  const double cv = std::asin((sf - sd) / (1.0 - sf * sd));
  PSI = PHI > cv ? PHI - cv : 0.0;
  DPSI = 1.0 * DPHI;
}

// Each path keeps the same order: weigh the capacities, advance KAPPA, evaluate the threshold at
// the new KAPPA, then form HARDS from the slope. Codes 1, 2 and 4 split the stress into tensile
// and compressive fractions; other codes follow one strain curve and use VECTG1 instead of VECTG.
void PLVARI_B3D(double& HARDS, const double* SIGMA, const double* DP, double& KAPPA, double& SEQUI,
                const double* VECTG, double& PHI, double& PSI, double& DFDC, double& DFDPHI, double YIELD,
                int ITASK, double KAPPO, const double* VECTG1) {
  const int code = mdl.NHARD(lb3.NUMAT);
  double HCAPA[M] = {}, DSEQU = 0.0, DPHI = 0.0, DK = 0.0;
  if (code == 1 || code == 2 || code == 4) {
    double P[M] = {};
    PRINSI_B3D(SIGMA, P);
    const plast::Fractions f = plast::fractions(P);  // a zero stress weighs both curves half
    if (code == 2) {
      // Must precede PLEPSI_E_B3D, which reads the lb3.FACTE set here.
      PLCAPA_E_B3D(f.RTENS, f.RCOMP, f.SUMSB, f.SUMSC, DK, lb3.GCAP[0], lb3.GCAP[1], YIELD);
      PLEPSI_E_B3D(SIGMA, DP, HCAPA, KAPPA, DK, YIELD, ITASK);
      PLEQUI_E_B3D(SEQUI, DSEQU, f.RTENS, f.RCOMP, KAPPA);
      DFDC = -1.0;
      DFDPHI = 0.0;
      PLHARD_B3D(HARDS, DFDC, DFDPHI, HCAPA, DSEQU, 0.0, VECTG);
      return;
    }
    if (code == 1)
      PLCAPA_B3D(f.RTENS, f.RCOMP, f.SUMSB, f.SUMSC, SIGMA, DP, HCAPA, KAPPA, DK, lb3.GCAP[0], lb3.GCAP[1],
                 YIELD, ITASK);
    else
      PLCAPA_B_B3D(f.RTENS, f.RCOMP, f.SUMSA, SIGMA, DP, HCAPA, KAPPA, DK, YIELD, ITASK);
    // For code 4 the capacities in lb3.GCAP are those held on entry, since PLCAPA_B_B3D does not
    // write them.
    PLEQUI_B3D(SEQUI, KAPPA, DSEQU, lb3.GCAP, f.RTENS, f.RCOMP);
    // PHI and DPHI come first because the dilatancy angle is derived from them. When property 21
    // is not 1, DPHI stays zero and friction adds nothing to HARDS.
    if (prop(21) == 1.0) PLANFI_B3D(PHI, KAPPA, DPHI);
    if (prop(22) == 1.0) {
      double DPSI = 0.0;
      PLANSI_B3D(PSI, DPSI, PHI, DPHI);
    }
    PLHARD_B3D(HARDS, DFDC, DFDPHI, HCAPA, DSEQU, DPHI, VECTG);
    return;
  }
  PLEPSI_B3D(SIGMA, DP, HCAPA, KAPPA, DK, YIELD, KAPPO);
  const double curve = prop(8);
  // A curve number other than 1, 2 or 5 leaves SEQUI as it came in and DSEQU at zero, so HARDS is
  // zero: perfect plasticity.
  if (curve == 1.0)
    PLEQS1_B3D(SEQUI, KAPPA, DSEQU);
  else if (curve == 2.0)
    PLEQS2_B3D(SEQUI, KAPPA, DSEQU);
  else if (curve == 5.0)
    PLEQS3_B3D(SEQUI, KAPPA, DSEQU, iprop(9), mdl.XEPS, mdl.YSIG);
  DFDC = -1.0;
  DFDPHI = 0.0;
  PLHARD_B3D(HARDS, DFDC, DFDPHI, HCAPA, DSEQU, 0.0, VECTG1);
}

// ---- dissipation curves ----

void PLEQUI_B3D(double& SEQUI, double KAPPA, double& DSEQU, const double* GCAP, double RTENS, double RCOMP) {
  double S[2], D[2];
  // Each block of properties holds, from its first index, the curve type, peak position, peak
  // stress, imposed slope and slope switch. The block at 8 is for tension, the one at 14 for
  // compression.
  const int k0[2] = {8, 14};
  for (int i = 0; i < 2; ++i) {
    // A local copy: PLEQF4_B3D may overwrite the slope with its computed one, and that must not
    // reach the material table.
    double H = prop(k0[i] + 3);
    PLCURV_B3D(iprop(k0[i]), S[i], D[i], KAPPA, GCAP[i], prop(7), prop(k0[i] + 2), prop(k0[i] + 1), H,
               iprop(k0[i] + 4));
  }
  SEQUI = S[0] * RTENS + S[1] * RCOMP;
  // The slope of the blend above, so that the hardening modulus is the
  // derivative of the threshold.
  DSEQU = D[0] * RTENS + D[1] * RCOMP;
}

// The type numbers do not follow the routine names: type 1 is PLEQF4_B3D. The called routines take
// the slope before the value, the reverse of the order here, and both are double references, so a
// swap would compile unnoticed. The capacity and slope arguments matter to type 1 only.
void PLCURV_B3D(int NINDI, double& SCURV, double& DCURV, double KAPPA, double GCAP, double SIGMA0,
                double SPEAK, double KPEAK, double& HSLOPE, int IAUTO) {
  switch (NINDI) {
    case 1:
      PLEQF4_B3D(KAPPA, DCURV, SCURV, SIGMA0, HSLOPE, IAUTO, GCAP);
      return;
    case 2:
      PLEQF1_B3D(KAPPA, DCURV, SCURV, SIGMA0);
      return;
    case 3:
      PLEQF2_B3D(KAPPA, DCURV, SCURV, SIGMA0, SPEAK, KPEAK);
      return;
    case 4:
      PLEQF3_B3D(KAPPA, DCURV, SCURV, SIGMA0, SPEAK, KPEAK);
      return;
    default:
      rt::writeRecord(0, " STOP IN SUBROUTINE : PLCURV_V3D");
      rt::writeRecord(0, " NINDI : ------------------>" + std::to_string(NINDI));
      rt::stop(1, "hardening curve type " + std::to_string(NINDI) + " of " + matText() + " is not 1 to 4");
  }
}

void PLEQF4_B3D(double KAPPA, double& DCURV, double& SCURV, double SIGMA0, double& HSLOPE, int IAUTO,
                double GCAP) {
  const double x = KAPPA, g = GCAP;
  if (1.0 >= x && g > 0.0) {
    // The squared threshold falls linearly with x, and Ha is the slope that brings it to zero at x
    // = 1. With SIGMA0 = 10 and g = 2, Ha = -25; at x = 0.75 the threshold is sqrt(100 - 75) = 5
    // and its slope -50 / 5 = -10.
    const double Ha = -SIGMA0 * SIGMA0 * 0.5 / g;
    double H = HSLOPE;
    if (IAUTO == 0) {
      H = Ha;
      HSLOPE = Ha;
    } else if (Ha > H) {
      // A steeper slope would make the root's argument negative before x = 1: -30 in place of -25
      // does so at x = 0.83.
      stopB3D(" >>>>  ERROR !!! -- pend. impuesta debe ser > ", Ha, 0.0,
              "imposed softening slope " + numberText(H) + " of " + matText() +
                  " is steeper than the slope its fracture energy allows, " + numberText(Ha));
    }
    SCURV = std::sqrt(SIGMA0 * SIGMA0 + 2.0 * H * x * g);
    DCURV = H * g / SCURV;
    return;
  }
  // Reached past full dissipation or without capacity; the threshold stays barely positive and
  // flat.
  SCURV = 1.0E-11;
  DCURV = 0.0;
}

void PLEQF1_B3D(double KAPPA, double& DCURV, double& SCURV, double SIGMA0) {
  if (1.0 >= KAPPA) {
    SCURV = (1.0 - KAPPA) * SIGMA0;
    DCURV = -SIGMA0;
  } else {
    // This branch can be reached because advanceKappa tests KAPPA before adding the increment, so
    // the last one may carry it past 1.
    SCURV = -9.9;
    DCURV = 0.0;
  }
}

void PLEQF2_B3D(double KAPPA, double& DCURV, double& SCURV, double SIGMA0, double SPEAK, double KPEAK) {
  const double x = KAPPA;
  if (!(1.0 >= x)) {
    SCURV = -10.1;
    DCURV = 0.0;
    return;
  }
  // The constants make b run from (1 - a)^2 at x = 0, through 1 at KPEAK, to 4 at x = 1, so the
  // curve passes SIGMA0, SPEAK and zero. With SIGMA0 = 75 and SPEAK = 100, a = 0.5 and b starts at
  // 0.25, giving 75. It needs SIGMA0 below SPEAK and KPEAK strictly between 0 and 1.
  const double a = std::sqrt(1.0 - SIGMA0 / SPEAK), c = (3.0 - a) * (1.0 + a);
  const double d = std::exp(std::log((1.0 - (1.0 - a) * (1.0 - a)) / (c * KPEAK)) / (1.0 - KPEAK));
  const double p = std::pow(d, 1.0 - x);
  const double b = (1.0 - a) * (1.0 - a) + c * x * p;
  SCURV = (2.0 * std::sqrt(b) - b) * SPEAK;
  DCURV = (1.0 / std::sqrt(b) - 1.0) * SPEAK * c * p * (1.0 - x * std::log(d));
}

void PLEQF3_B3D(double KAPPA, double& DCURV, double& SCURV, double SIGMA0, double SPEAK, double KPEAK) {
  const double x = KAPPA;
  // A parabola rises from SIGMA0 to SPEAK, then a cubic falls to zero at x = 1. Both have zero
  // slope at KPEAK, so value and slope are continuous there; KPEAK must be above zero for the
  // parabola.
  if (KPEAK >= x) {
    const double c = (SIGMA0 - SPEAK) / (KPEAK * KPEAK);
    SCURV = SPEAK + c * (x - KPEAK) * (x - KPEAK);
    DCURV = 2.0 * c * (x - KPEAK);
  } else if (1.0 >= x) {
    // With KPEAK = 0.2 and x = 0.6, t is 0.5 and the threshold is half of SPEAK.
    const double w = 1.0 - KPEAK, t = (x - KPEAK) / w;
    SCURV = SPEAK * ((2.0 * t - 3.0) * t * t + 1.0);
    DCURV = SPEAK * (6.0 * (x - KPEAK) * (x - KPEAK) / (w * w * w) - 6.0 * (x - KPEAK) / (w * w));
  } else {
    SCURV = -1.0E-11;
    DCURV = 0.0;
  }
}

// ---- strain curves ----

void PLEQUI_E_B3D(double& SEQUI, double& DSEQU, double RTENS, double RCOMP, double EPS) {
  const double R0 = prop(20);
  double S[2], D[2];
  const int k0[2] = {8, 14};
  // The tensile curve starts lower by the ratio R0 and is multiplied by R0 in the blend, so both
  // curves contribute on the compressive scale. With property 7 at 30 and R0 = 10 it starts at 3
  // and counts as 30.
  const double start[2] = {prop(7) / R0, prop(7)};
  for (int i = 0; i < 2; ++i)
    PLCURV_E_B3D(iprop(k0[i]), S[i], D[i], EPS, prop(k0[i] + 5), start[i], prop(k0[i] + 2), prop(k0[i] + 1),
                 prop(k0[i] + 3), iprop(k0[i] + 4));
  SEQUI = R0 * RTENS * S[0] + RCOMP * S[1];
  DSEQU = R0 * RTENS * D[0] + RCOMP * D[1];
}

// P2 is the exponent for type 1 but the peak stress for type 3; P1 is the peak strain and P3 the
// imposed slope. GFRAC arrives undivided by the length, which the curves do themselves.
void PLCURV_E_B3D(int NINDI, double& SCURV, double& DCURV, double EPS, double GFRAC, double SIGMA0, double P2,
                  double P1, double P3, int IAUTO) {
  switch (NINDI) {
    case 1:
      PLEQS1_E_B3D(EPS, DCURV, SCURV, SIGMA0, P2, GFRAC, IAUTO, P3);
      return;
    case 2:
      PLEQS2_E_B3D(EPS, DCURV, SCURV, SIGMA0, GFRAC, IAUTO);
      return;
    case 3:
      PLEQS3_E_B3D(EPS, DCURV, SCURV, SIGMA0, GFRAC, IAUTO, P1, P2);
      return;
    default:
      rt::writeRecord(0, " STOP IN SUBROUTINE :  PLCURV_E_V3D");
      rt::writeRecord(0, " NINDI : ---------------" + std::to_string(NINDI));
      rt::stop(
          1, "strain hardening curve type " + std::to_string(NINDI) + " of " + matText() + " is not 1 to 3");
  }
}

void PLEQS1_E_B3D(double EPS, double& DCURV, double& SCURV, double SIGMA0, double QEXP, double GFRAC,
                  int IAUTO, double HSLOPE) {
  double K = HSLOPE;
  // For QEXP = 1 this slope encloses exactly the energy per unit volume. With SIGMA0 = 3, GFRAC =
  // 0.1 and a length of 100, K is -4500, the line reaches zero at 6.67e-4 and the area is 0.001.
  if (IAUTO == 0) K = -SIGMA0 * SIGMA0 / (2.0 * (GFRAC / curveLength()));
  if (QEXP <= 0.0)
    stopCheck("  >>>> DETENIDO EN LA RUTINA PLEQS1_E", "*** EXPONENTE Q DEBE SER MAYOR A CERO",
              "exponent " + numberText(QEXP) + " of the hardening curve of " + matText() + " is not above 0");
  // K is the coefficient of x^Q; the slope returned is the derivative.
  powerLaw(EPS, 1.0, QEXP, K, SIGMA0, SCURV, DCURV);
}

void PLEQS2_E_B3D(double EPS, double& DCURV, double& SCURV, double SIGMA0, double GFRAC, int IAUTO) {
  if (IAUTO != 0)
    stopCheck("  >>>> DETENIDO EN LA RUTINA PLEQS2_E", "LA PENDIENTE DEBE SER CALCULADA AUTOMATICAMENTE",
              "the exponential hardening curve of " + matText() + " takes no imposed slope");
  // The area under the whole exponential is g, so the energy alone fixes the decay and an imposed
  // slope has no place. At EPS = g / SIGMA0 about 37 % of SIGMA0 is left.
  const double g = GFRAC / curveLength(), h = SIGMA0 / g;
  DCURV = -h * h * g * std::pow(E_LIT, -EPS * h);
  SCURV = SIGMA0 * std::pow(E_LIT, -EPS * h);
}

void PLEQS3_E_B3D(double EPS, double& DCURV, double& SCURV, double SIGMA0, double GFRAC, int IAUTO,
                  double EPEAK, double SPEAK) {
  const double x = EPS;
  // The parabola peaks at EPEAK and is back at SIGMA0 at twice that strain, where the exponential
  // takes over at the same value. A zero EPEAK goes directly to the exponential for nonnegative
  // strain and avoids the division.
  if (x < 2.0 * EPEAK) {
    const double d = (SIGMA0 - SPEAK) / (EPEAK * EPEAK);
    DCURV = 2.0 * d * (x - EPEAK);
    SCURV = SIGMA0 + d * x * (x - 2.0 * EPEAK);
    return;
  }
  // Area under the parabola: with SIGMA0 = 10, SPEAK = 16 and EPEAK = 0.003 it is 28 * 0.003 =
  // 0.084.
  const double W = (2.0 * SIGMA0 / 3.0 + 4.0 * SPEAK / 3.0) * EPEAK;
  const double g = (GFRAC - W) / curveLength(), h = SIGMA0 / g;
  if (IAUTO != 0)
    stopCheck("  >>>> DETENIDO EN LA RUTINA PLEQS3_E", "LA PENDIENTE DEBE SER CALCULADA AUTOMATICAMENTE",
              "the softening branch of the hardening curve of " + matText() + " takes no imposed slope");
  DCURV = -h * h * g * std::pow(E_LIT, -(x - 2.0 * EPEAK) * h);
  SCURV = SIGMA0 * std::pow(E_LIT, -h * (x - 2.0 * EPEAK));
}

void PLEQS1_B3D(double& SEQUI, double EPS, double& DSEQU) {
  const double s0 = prop(7), Q = prop(10) / prop(20), a = prop(9);
  // The coefficient of (a x)^Q: imposed, or from the fracture energy.
  const double K = prop(12) == 0.0 ? -s0 * s0 / (2.0 * (prop(13) / curveLength())) : prop(11);
  // Handled ahead of the exponent check, so a nonpositive Q does not stop the run at zero strain;
  // its slope is then taken as for Q = 1.
  if (EPS == 0.0) {
    double v = 0.0;
    powerLaw(0.0, a, Q > 0.0 ? Q : 1.0, K, s0, v, DSEQU);
    SEQUI = s0;
    return;
  }
  if (Q <= 0.0)
    stopCheck("  >>>> DETENIDO EN LA RUTINA PLEQS1", "*** EXPONENTE Q DEBE SER MAYOR A CERO",
              "exponent " + numberText(Q) + " of the hardening curve of " + matText() + " is not above 0");
  powerLaw(EPS, a, Q, K, s0, SEQUI, DSEQU);
  // The threshold keeps at least 2 % of its initial value, with zero slope there: for s0 = 250 the
  // floor is 5.
  if (SEQUI / s0 < 0.019999999552965164) {
    SEQUI = 0.019999999552965164 * s0;
    DSEQU = 0.0;
  }
}

void PLEQS2_B3D(double& SEQUI, double EPS, double& DSEQU) {
  if (prop(12) != 0.0)
    stopCheck("  >>>> DETENIDO EN LA RUTINA PLEQS2", "LA PENDIENTE DEBE SER CALCULADA AUTOMATICAMENTE",
              "the exponential hardening curve of " + matText() + " takes no imposed slope");
  const double s0 = prop(7), g = prop(13) / curveLength(), h = s0 / g;
  DSEQU = -h * h * g * std::pow(E_LIT, -EPS * h);
  SEQUI = s0 * std::pow(E_LIT, -EPS * h);
}

void PLEQS3_B3D(double& SEQUI, double EPS, double& DSEQU, int NTABP, const rt::Array<double>& XAXIS,
                const rt::Array<double>& YAXIS) {
  // The tables hold one row per material; the accessors fix that row so that tableCurve sees only
  // the point index.
  const int m = lb3.NUMAT, n = NTABP;
  auto X = [&](int k) { return XAXIS(m, k); };
  auto Y = [&](int k) { return YAXIS(m, k); };
  plast::tableCurve(n, X, Y, EPS, SEQUI, DSEQU);
}

// ---- capacities and increments ----

namespace {
// Turns the factor f into the capacity vector and its plastic work into an increment. Negative
// work is dropped, so KAPPA never decreases, and it stops growing once it has reached 1. HCAPA is
// kept even when the increment is cancelled, and only ITASK 2 changes KAPPA.
void advanceKappa(const double* SIGMA, const double* DP, double f, double* HCAPA, double& KAPPA,
                  double& DKAPA, int ITASK) {
  for (int i = 0; i < M; ++i) HCAPA[i] = 0.0;
  DKAPA = 0.0;
  for (int i = 0; i < ctl->NSTRE; ++i) {
    HCAPA[i] = SIGMA[i] * f;
    DKAPA += HCAPA[i] * DP[i];
  }
  if (DKAPA < 0.0 || KAPPA >= 1.0) DKAPA = 0.0;
  if (ITASK == 2) KAPPA += DKAPA;
}
}  // namespace

void PLCAPA_B3D(double RTENS, double RCOMP, double SUMT, double SUMC, const double* SIGMA, const double* DP,
                double* HCAPA, double& KAPPA, double& DKAPA, double& GCAPT, double& GCAPC, double YIELD,
                int ITASK) {
  DKAPA = 0.0;
  // Dividing by the length turns energy per unit area into energy per unit volume, so that the
  // dissipation does not depend on element size.
  const double L = capacityLength(), gt = prop(13) / L, gc = prop(19) / L;
  checkLength(L, "  >>>> LONG. CARACTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE");
  if (YIELD != 0.0) {
    // The factor is 1 when the weighted stress sum matches the yield value: SUMT = 3, property 20
    // = 10 and YIELD = 30 leave GCAPT equal to gt.
    GCAPT = SUMT / std::fabs(YIELD) * prop(20) * gt;
    GCAPC = SUMC / std::fabs(YIELD) * gc;
  } else {
    GCAPT = gt;
    GCAPC = gc;
  }
  double f = GCAPT > MICRO_F ? RTENS / GCAPT : 0.0;
  f += GCAPC > MICRO_F ? RCOMP / GCAPC : 0.0;
  advanceKappa(SIGMA, DP, f, HCAPA, KAPPA, DKAPA, ITASK);
}

void PLCAPA_B_B3D(double RTENS, double RCOMP, double SUMA, const double* SIGMA, const double* DP,
                  double* HCAPA, double& KAPPA, double& DKAPA, double YIELD, int ITASK) {
  DKAPA = 0.0;
  const double L = capacityLength(), gt = prop(13) / L, gc = prop(19) / L;
  checkLength(L, "  >>>> LONG. CARACTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE");
  double f = 0.0;
  // A zero stress sum leaves f at zero, so neither HCAPA nor KAPPA moves. Otherwise the stress
  // ratios enter squared, and both fracture energies must be nonzero.
  if (SUMA != 0.0) {
    const double t = std::fabs(YIELD / prop(20)) / SUMA, c = std::fabs(YIELD) / SUMA;
    f = RTENS * t * t / gt + RCOMP * c * c / gc;
  }
  advanceKappa(SIGMA, DP, f, HCAPA, KAPPA, DKAPA, ITASK);
}

void PLCAPA_E_B3D(double RTENS, double RCOMP, double SUMT, double SUMC, double& DKAPA, double& GCAPT,
                  double& GCAPC, double YIELD) {
  DKAPA = 0.0;
  const double L = capacityLength(), gt = prop(13) / L, gc = prop(19) / L;
  checkLength(L, "  >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE");
  const double R0 = prop(20);
  if (YIELD != 0.0) {
    GCAPT = SUMT / std::fabs(YIELD) * R0;
    GCAPC = SUMC / std::fabs(YIELD);
    // PLEPSI_E_B3D divides by VB2[10] again, so below 1 the two operations cancel, while from 1
    // upward the single division there remains. Changing one of them alone would alter the
    // increment.
    if (lb3.VB2[10] < 1.0) {
      GCAPT /= lb3.VB2[10];
      GCAPC /= lb3.VB2[10];
    }
  } else {
    GCAPT = gt;
    GCAPC = gc;
  }
  lb3.FACTE = (GCAPT > MICRO_F ? R0 * RTENS / GCAPT : 0.0) + (GCAPC > MICRO_F ? RCOMP / GCAPC : 0.0);
}

// The increment is the plastic work over YIELD, weighted by lb3.FACTE. With a single stress equal
// to YIELD, FACTE and VB2[10] at 1 and a plastic strain step of 0.001, EPS grows by 0.001, but
// only for ITASK 2.
void PLEPSI_E_B3D(const double* SIGMA, const double* DP, double* HCAPA, double& EPS, double& DEPS,
                  double YIELD, int ITASK) {
  for (int i = 0; i < M; ++i) HCAPA[i] = 0.0;
  DEPS = 0.0;
  for (int i = 0; i < ctl->NSTRE; ++i) {
    HCAPA[i] = SIGMA[i] / YIELD * lb3.FACTE / lb3.VB2[10];
    DEPS += HCAPA[i] * DP[i];
  }
  if (DEPS < 0.0) DEPS = 0.0;
  if (ITASK == 2) EPS += DEPS;
}

void PLEPSI_B3D(const double* SIGMA, const double* DP, double* HCAPA, double& EPS, double& DEPS, double YIELD,
                double EPSOLD) {
  for (int i = 0; i < ctl->NSTR1; ++i) HCAPA[i] = 0.0;
  DEPS = 0.0;
  for (int i = 0; i < ctl->NSTRE; ++i) {
    if (YIELD != 0.0) HCAPA[i] = SIGMA[i] / YIELD / lb3.VB2[10];
    DEPS += HCAPA[i] * DP[i];
  }
  if (DEPS < 0.0) DEPS = 0.0;
  const int law = mdl.NTINT(lb3.NUMAT);
  // Laws 8 and 10 restart from EPSOLD, so repeated calls do not accumulate: 0.002 with a step of
  // 0.001 gives 0.003 each time. Other laws add to EPS at each call, whatever the task.
  EPS = (law == 8 || law == 10) ? EPSOLD + DEPS : EPS + DEPS;
}

}  // namespace zelk
