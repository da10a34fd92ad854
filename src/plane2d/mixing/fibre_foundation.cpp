// Closed-form deflection, arc displacements and section forces of a curved
// fibre on an elastic foundation.
#include "plane2d/mixing/fibre_foundation.h"

#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

// Hyperbolic factors are clamped so that they stay finite.
double clampA(double t) { return std::min(CUBEF_VAR.ALPHA * t, 710.0); }

// The lower limit has to be subtracted, because the antiderivatives for 2120 and 1220 are not zero
// at phi = 0.
double definite(int K, double phi) { return INTEG(K, phi) - INTEG(K, 0.0); }

}  // namespace

// Needs CUBEF_VAR filled by CUBEF and INTCON first. At the middle of the arc it reduces to C0 +
// C1.
double WDIS(double PHI) {
  const CubefVar& v = CUBEF_VAR;
  const double a = clampA(PHI);
  return v.C0 + v.C1 * std::cosh(a) * std::cos(v.BETA * PHI) + v.C2 * std::sinh(a) * std::sin(v.BETA * PHI);
}

// Displacement along the chord; it is zero at PHI = 0, so the middle of the arc stays in place
// lengthwise.
double HDIS(double PHI) {
  const CubefVar& v = CUBEF_VAR;
  const double al = v.ALPHA, be = v.BETA, F = 2.0 * al * be / (al * al + be * be);
  const double I1 = definite(2110, PHI), I2 = definite(1210, PHI);
  return v.C0 * (std::sin(PHI) - PHI * std::cos(PHI)) - v.C1 * F * (al * I1 - be * I2) +
         v.C2 * F * (be * I1 + al * I2);
}

// C1P is the constant of integration. INTCON sets it to C1, so VDIS(0) equals WDIS(0), and its
// second equation makes VDIS vanish at THETAL.
double VDIS(double PHI) {
  const CubefVar& v = CUBEF_VAR;
  const double al = v.ALPHA, be = v.BETA, F = 2.0 * al * be / (al * al + be * be);
  const double I3 = definite(2120, PHI), I4 = definite(1220, PHI);
  return v.C0 * (std::cos(PHI) + PHI * std::sin(PHI)) + v.C1P - v.C1 * F * (al * I3 - be * I4) +
         v.C2 * F * (be * I3 + al * I4);
}

// The first digit picks sinh (1) or cosh (2) of ALPHA t, the second sin (1) or cos (2) of BETA t,
// the third sin (1) or cos (2) of t: 2110 integrates cosh sin sin. Splitting the products into
// frequencies BETA - 1 and BETA + 1 gives the two fractions. Dm is zero when ALPHA = 0 and BETA =
// 1, so the foundation modulus must not be zero.
double INTEG(int K, double T) {
  const double al = CUBEF_VAR.ALPHA, be = CUBEF_VAR.BETA;
  const double a = clampA(T), ch = std::cosh(a), sh = std::sinh(a);
  const double gm = be - 1.0, gp = be + 1.0;
  const double Dm = al * al + gm * gm, Dp = al * al + gp * gp;
  const double sm = std::sin(gm * T), cm = std::cos(gm * T), sp = std::sin(gp * T), cp = std::cos(gp * T);
  switch (K) {
    case 2110:
      return 0.5 * ((gm * ch * sm + al * sh * cm) / Dm - (al * sh * cp + gp * ch * sp) / Dp);
    case 1210:
      return 0.5 * ((gm * sh * cm - al * ch * sm) / Dm + (al * ch * sp - gp * sh * cp) / Dp);
    case 2120:
      return 0.5 * ((al * sh * sm - gm * ch * cm) / Dm + (al * sh * sp - gp * ch * cp) / Dp);
    case 1220:
      return 0.5 * ((gm * sh * sm + al * ch * cm) / Dm + (gp * sh * sp + al * ch * cp) / Dp);
    default:
      return 0.0;
  }
}

// Bending moment; the first equation of INTCON makes it zero at THETAL, the end of the arc.
double MOME(double PHI) {
  const CubefVar& v = CUBEF_VAR;
  const double a = clampA(PHI), bp = v.BETA * PHI;
  return v.EF * v.XI / (v.R * v.R) *
         (-v.C0 +
          2.0 * v.ALPHA * v.BETA * (v.C1 * std::sinh(a) * std::sin(bp) - v.C2 * std::cosh(a) * std::cos(bp)));
}

double AXI(double PHI) {
  const CubefVar& v = CUBEF_VAR;
  const double a = clampA(PHI), bp = v.BETA * PHI;
  return v.C0 * v.K * v.R + 2.0 * v.ALPHA * v.BETA * v.EF * v.XI / (v.R * v.R * v.R) *
                                (v.C1 * std::sinh(a) * std::sin(bp) - v.C2 * std::cosh(a) * std::cos(bp));
}

// Together with AXI it balances the load: in mode 1, INTCON requires AXI cos(THETAL) + SHE
// sin(THETAL) = P at the end, so a sign change here must be matched there.
double SHE(double PHI) {
  const CubefVar& v = CUBEF_VAR;
  const double a = clampA(PHI), bp = v.BETA * PHI, al = v.ALPHA, be = v.BETA;
  const double ch = std::cosh(a), sh = std::sinh(a), s = std::sin(bp), c = std::cos(bp);
  return -2.0 * al * be * v.EF * v.XI / (v.R * v.R * v.R) *
         (v.C1 * (al * ch * s + be * sh * c) - v.C2 * (al * sh * c - be * ch * s));
}

}  // namespace zelk
