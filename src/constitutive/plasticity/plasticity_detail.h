// Shared helpers of the plasticity and damage routines: the material and
// point in hand, and the single-precision literals the formulas use.
#pragma once

#include <cmath>
#include <string_view>

#include "constitutive/interface/constmod.h"
#include "constitutive/laws/characteristic_length.h"

namespace zelk::plast {

inline double prop(int slot) { return cmod->MATPROPS(slot, cmod->NUMAT); }
inline double& iv(int slot) { return cmod->INTVAR(slot); }
// Element kind of the point in hand (copy of ELVAR(3)).
inline int kind() { return cmod->NTYPEL; }
inline bool solidKind() { return kind() == 6 || kind() == 8; }

// The criteria whose equivalent stress or gradient takes the Lode angle.
inline bool takesLode(int crit) { return crit == 1 || crit == 3 || crit == 5; }

inline constexpr double PI = 3.141592653589793;
inline constexpr double SQ3 = 1.7320508075688772;
inline constexpr double TWO_THIRDS_F = 0.6666666865348816;  // 2/3 held in single precision
inline constexpr double ONE_MILLI_F = 0.0010000000474974513;
inline constexpr double MICRO_F = 9.999999974752427e-7;  // 1e-6 held in single precision

// Softening length limit: a specific energy G (per unit area) dissipated by
// linear softening from SIGM0 needs L < 2 E G / SIGM0^2; beyond it the
// softening branch would turn into snap-back. Stops the run with MSG.
void checkLengthLimit(double L, double G, std::string_view MSG);

// Friction angle of the hardening variable kappa: rises from 0 to the
// maximum (sine SMAX) at kappa = 0.8 and falls beyond. The slope is
// unbounded at kappa = 0; a virgin point starts without the friction term.
inline void frictionAngleCurve(double k, double SMAX, double& ANGF, double& DANGF) {
  const double r = std::sqrt(0.8 * k);
  const double h = 2.0 * SMAX * r / (k + 0.8);
  ANGF = std::asin(h);
  DANGF = k > 0.0 ? 2.0 * SMAX * 0.8 * ((k + 0.8) / 2.0 - k) / (r * (k + 0.8) * (k + 0.8)) /
                        std::sqrt(1.0 - h * h)
                  : 0.0;
}

// Longest element that can soften linearly from S0 and dissipate the energy
// G per unit area without snap-back: L < 2 E G / S0^2.
inline double softeningLengthLimit(double E, double G, double S0) { return 2.0 * E * G / (S0 * S0); }

// Stress-dependent correction of the elastic tangent of the updated
// formulation (6 x 6 column-major, DE the elastic strain of 6 components):
// modulus and Poisson's ratio from the larger of the two given moduli.
void largeStrainCorrection(double E1, double NU1, double E2, double NU2, const double* DE, double* D);

// Von Mises radial return on N components (xx yy xy zz [xz yz], engineering
// shear strains) with linear isotropic hardening H0 and the Prager back
// stress (2/3) HKIN STRAP, from the trial stress SIGMA against the threshold
// PREYS: SIGMA, STRAP updated, DEEPP the plastic strain of the step, NORMAL
// the unit shifted deviator and XNORM its trial norm. Returns the increment
// of the equivalent plastic strain (0 for an elastic step).
double vonMisesRadialReturn(int N, double G, double H0, double HKIN, double PREYS, double* SIGMA,
                            double* STRAP, double* DEEPP, double* NORMAL, double& XNORM);
// Consistent tangent of that return subtracted from D (N x N column-major).
void radialReturnTangent(int N, double G, double H0, double HKIN, double DGAMA, double XNORM,
                         const double* NORMAL, double* D);

// Hessian of sqrt(3 J2) with respect to the stress (tensor shears), given
// its value F and its gradient g (doubled shears), over the leading n x n
// block of H (leading dimension ld).
void vonMisesHessian(int n, int ld, double F, const double* g, double* H);

// Gradient of J3 (doubled shears) of the deviator d of six components;
// j23 = J2 / 3.
inline void j3Gradient(const double* d, double j23, double* a3) {
  a3[0] = d[1] * d[3] - d[5] * d[5] + j23;
  a3[1] = d[0] * d[3] - d[4] * d[4] + j23;
  a3[2] = 2.0 * (d[5] * d[4] - d[2] * d[3]);
  a3[3] = d[0] * d[1] - d[2] * d[2] + j23;
  a3[4] = 2.0 * (d[2] * d[5] - d[1] * d[4]);
  a3[5] = 2.0 * (d[4] * d[2] - d[0] * d[5]);
}

// Piecewise-linear curve of n points x(i), y(i) (1-based) at k: the end
// values outside the table, the first segment holding k inside it.
template <class XF, class YF>
void tableCurve(int n, XF x, YF y, double k, double& value, double& slope) {
  if (k < x(1)) {
    slope = 0.0;
    value = y(1);
    return;
  }
  if (k > x(n)) {
    slope = 0.0;
    value = y(n);
    return;
  }
  int i = n - 1;
  for (int j = 1; j <= n - 1; ++j)
    if (x(j) <= k && k <= x(j + 1)) {
      i = j;
      break;
    }
  slope = (y(i + 1) - y(i)) / (x(i + 1) - x(i));
  value = y(i) + slope * (k - x(i));
}

// Coefficients C1, C2, C3 of the gradient C1 grad(3p) + C2 grad(sqrt J2) +
// C3 grad(J3) of criteria 1 to 5 and 7 (0 for any other code); the plane
// program's gradient uses them too.
void criterionCoefficients(int KCRIT, double FRANG, double SIGMX, double J2DEV, double LODE, double RATCT,
                           double ALPHT, double GAMMT, double DELTP, double& C1, double& C2, double& C3);

// Principal stresses s of TRIAL (N = 4 or 6 components xx yy xy zz [xz yz]),
// largest first, and their axes m[i] (false where they cannot be found).
bool principalAxes(int N, const double* TRIAL, double* s, double (*m)[3]);
// A return made in the principal axes m back in the components: the stress
// sn, the plastic strain ep (engineering shears), and the tangent from its
// principal part T and the stiffness spin[i][j] of the shear of axes i, j.
void principalToVoigt(int N, const double (*m)[3], const double* sn, const double* ep, const double (*T)[3],
                      const double (*spin)[3], double* STRESS, double* PLASTIC, double* TANGENT);

// A Lubliner-Oller surface (alpha I1 + q + g s_max) / (1 - alpha), g beta
// where s_max > 0 and gamma where it is below.
struct FoldSurface {
  double alpha, beta, gamma;
};
// Its value at the stress S (xx yy xy zz xz yz) with the largest principal
// stress itself, not the corner's within a few degrees of it.
double foldValue(const FoldSurface& CRIT, const double* S);
// Closest-point return of an isotropic elastic point (as edgeReturn) to a
// Lubliner-Oller criterion (value divided by FSCALE) with a Lubliner-Oller
// potential: on a face, on the fold (s_max = 0), on the corner of the two
// largest principal stresses, or where fold and corner meet, with the
// threshold THRESHOLD + HARD times the multiplier. MODE says which (0 a
// face). False, writing nothing, where no such return is found.
bool foldReturn(int N, const double* TRIAL, double G, double K, const FoldSurface& CRIT,
                const FoldSurface& POT, double FSCALE, double THRESHOLD, double HARD, bool CONSISTENT,
                double* STRESS, double* PLASTIC, double* TANGENT, int* MODE = nullptr);

// Coefficients f of the equivalent stress of Tresca (1) or Mohr-Coulomb (3)
// on the principal stresses s1 >= s2 >= s3, F = f . s (false for any other
// code): both are linear there, which the edge return below relies on.
bool principalCoefficients(int KCRIT, double FRANG, double RATCT, double* f);

// Closest-point return of an isotropic elastic point (shear modulus G, bulk
// modulus K) from TRIAL (N = 4 or 6 components xx yy xy zz [xz yz]) at an
// edge of a Tresca or Mohr-Coulomb prism: the yield value FCOEF . s, the
// potential GCOEF . s, the threshold THRESHOLD + HARD times the sum of the
// multipliers. It takes the returns that land on an edge (two faces active)
// and the one-face returns from a trial stress within a degree of an edge
// (from any trial stress with ANYFACE; TWOFACES says whether two faces took it),
// where the criterion's gradient is the mean of the two faces'; for any
// other return (or the apex) it returns false and writes nothing. Otherwise
// STRESS, PLASTIC (engineering shears) and TANGENT (N x N column-major:
// consistent, or continuum with the active faces loading).
bool edgeReturn(int N, const double* TRIAL, double G, double K, const double* FCOEF, const double* GCOEF,
                double THRESHOLD, double HARD, bool CONSISTENT, double* STRESS, double* PLASTIC,
                double* TANGENT, bool ANYFACE = false, bool* TWOFACES = nullptr);

// The same return of a plane-stress point (Young's modulus E, Poisson's
// ratio NU; TRIAL xx yy xy zz, zz zero), whose thickness stress stays at
// zero and whose thickness strain follows: the thickness is a principal axis
// of its own whatever the in-plane stresses, and the faces meeting at a
// uniaxial stress (two principal stresses of zero) an edge. TANGENT (4 x 4)
// is the plane-stress one, with no row or column for zz; on an edge it adds
// a thousandth of the elastic matrix in the principal axes' normal block,
// where the derivative has no stiffness against the lateral strain.
bool planeStressEdgeReturn(const double* TRIAL, double E, double NU, const double* FCOEF, const double* GCOEF,
                           double THRESHOLD, double HARD, bool CONSISTENT, double* STRESS, double* PLASTIC,
                           double* TANGENT, bool ANYFACE = false, bool* TWOFACES = nullptr);

// The edge return of the solid point in hand (small strains, no back
// stress) from its trial stress SIGMA, with its elastic matrix DMATX and its
// material axes: SGTOT, DEEPP and the tangent TANGENT (6 x 6), the apex
// return first where the point's cone has one. False, writing nothing,
// where neither serves.
bool pointEdgeReturn(const double* SIGMA, const double* DMATX, const double* AEMX, const double* ASMT,
                     bool CONSISTENT, double* SGTOT, double* DEEPP, double* TANGENT);
// The yield value of the solid point in hand at SIGMA where the fold return
// serves it (false otherwise): the value that return lands on, for the
// test of an elastic step.
bool pointFoldValue(const double* SIGMA, const double* DMATX, const double* AEMX, const double* ASMT,
                    double& F);
inline bool apexCone(int crit, int pot) { return (crit == 3 || crit == 4) && (pot == 3 || pot == 4); }
// The apex of a Mohr-Coulomb or Drucker-Prager cone (criterion and
// potential 3 or 4, apexCone): the yield value a p of a hydrostatic stress
// p, and the potential's gradient per unit multiplier (Mohr-Coulomb its
// principal coefficients, largest first; Drucker-Prager the norm of its
// deviator) and trace. The yield value is divided by FSCALE, the potential
// by GSCALE, as the plastic step scales them. False where the cone has no
// apex in tension or its flow no volume.
struct ApexCone {
  double a = 0.0, g[3] = {}, trg = 0.0, devNorm = 0.0;
  int pot = 0;
};
bool apexConeOf(int CRIT, double FRANG, double RATCT, int POT, double DILAT, double RATPT, double FSCALE,
                double GSCALE, ApexCone& cone);
// Return to that apex of an isotropic elastic point (N = 4 or 6 components,
// as edgeReturn) from TRIAL beyond it in tension, whose plastic strain lies
// in the potential's normal cone there: STRESS hydrostatic at the apex
// pressure with the threshold THRESHOLD + HARD times the multiplier,
// PLASTIC the elastic excess and TANGENT (N x N) the volumetric stiffness
// the hardening leaves, no deviatoric one. False, writing nothing, otherwise.
bool apexReturn(int N, const double* TRIAL, double G, double K, const ApexCone& cone, double THRESHOLD,
                double HARD, double* STRESS, double* PLASTIC, double* TANGENT);
// The apex return of the solid point in hand (as pointEdgeReturn).
bool pointApexReturn(const double* SIGMA, const double* DMATX, const double* AEMX, const double* ASMT,
                     double* SGTOT, double* DEEPP, double* TANGENT);
// Whether the last pointEdgeReturn of this thread took two faces, or the
// last pointApexReturn the apex (since the last clearEdgeMark): its tangent
// then stands for the numerical one, which would measure the edge's zero
// stiffness against splitting the two stresses.
bool lastReturnOnEdge();
void clearEdgeMark();

// Tensile and compressive parts of the three principal stresses P: sums of
// the absolute values, the tensile and the compressive parts, and the
// fractions. A zero stress is neither: both curves weigh half.
struct Fractions {
  double SUMSA = 0, SUMSB = 0, SUMSC = 0, RTENS = 0.5, RCOMP = 0.5;
};
inline Fractions fractions(const double* P) {
  Fractions f;
  for (int i = 0; i < 3; ++i) {
    const double a = std::fabs(P[i]);
    f.SUMSA += a;
    f.SUMSB += (P[i] + a) / 2.0;
    f.SUMSC += (a - P[i]) / 2.0;
  }
  if (f.SUMSA != 0.0) {
    f.RTENS = f.SUMSB / f.SUMSA;
    f.RCOMP = f.SUMSC / f.SUMSA;
  }
  return f;
}

}  // namespace zelk::plast
