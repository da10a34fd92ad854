// Invariants and equivalent stresses, yield and potential gradients, the
// flow factor and the second derivatives of the potential of the beam
// component laws.
#include <cmath>

#include "beam/laws/laws_b3d.h"
#include "constitutive/plasticity/plasticity_detail.h"
#include "core/numerics/small_matrix.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

namespace {
constexpr int M = 6;
constexpr double SQ3 = 1.7320508075688772;
constexpr double PI = 3.141592653589793;
// Beyond this magnitude the sine of three times the Lode angle is rounded to 1 or -1, which puts
// the angle exactly at 30 or -30 degrees.
constexpr double SNAP = 0.949999988079071;           // 0.95 held in single precision
constexpr double TWO_THIRDS_F = 0.6666666865348816;  // 2/3 held in single precision
double prop(int k) { return mdl.PROPS(lb3.NUMAT, k); }
bool beamType() { return ctl->NTYPE == 1 || ctl->NTYPE == 2; }

// The Lagrangian formulation of the von Mises function (large strains,
// formulation code 3) works with C = F^T F; false when F gives no inverse
// (the reduced step passes zeros), and the small-strain forms hold then.
bool lagrangian(const double* F, double* C, double* Ci) {
  if (ctl->LARGE == 0 || ctl->KLAR2 != 3 || F == nullptr) return false;
  PROMATT_B3D(C, F, F, 3, 3, 3);
  double det = 0.0;
  DETERM3D(C, 3, det);
  if (det == 0.0) return false;
  // The inversion works on a copy because the callers still need C itself.
  double Cc[9], work[9];
  for (int k = 0; k < 9; ++k) Cc[k] = C[k];
  INVERT3D(3, Cc, Ci, work);
  return true;
}
// The 3 x 3 tensor of entries 1 to 4 of a deviator.
void planeTensor(const double* d, double* T) {
  // Components are ordered xx, yy, xy, zz, xz, yz. The last two are left out here, so the
  // Lagrangian forms use only the first four.
  const double t[9] = {d[0], d[2], 0.0, d[2], d[1], 0.0, 0.0, 0.0, d[3]};
  for (int k = 0; k < 9; ++k) T[k] = t[k];
}
}  // namespace

void PLINVA_B3D(const double* SIGMA, double PHI, double KAPPA, double& PMEAN, double& SJ2, double& SJ3,
                double* DEVIA, double& SQRJ2, double& SMAX, double& THETA, double& DFDC, double& DFDPHI,
                double& YIELD, double HKIN, const double* STRAP, const double* FDEF) {
  (void)KAPPA;
  const double* s = SIGMA;
  double* d = DEVIA;
  double p = (s[0] + s[1] + s[3]) / 3.0;
  d[0] = s[0] - p;
  d[1] = s[1] - p;
  d[3] = s[3] - p;
  d[2] = s[2];
  d[4] = s[4];
  d[5] = s[5];
  double C[9], Ci[9];
  const bool lag = lagrangian(FDEF, C, Ci);
  if (lag) {
    // The mean stress is taken with C and removed along its inverse, so that the deviator has no
    // trace in the metric C. With C equal to the identity this gives back the small-strain values.
    p = (C[0] * s[0] + C[4] * s[1] + C[8] * s[3] + 2.0 * C[3] * s[2]) / 3.0;
    d[0] = s[0] - Ci[0] * p;
    d[1] = s[1] - Ci[4] * p;
    d[2] = s[2] - Ci[3] * p;
    d[3] = s[3] - Ci[8] * p;
  }
  PMEAN = p;
  // Law 3 measures the deviator from a centre shifted by the plastic strain, so the invariants
  // below are those of the shifted stress. PMEAN is already stored and unaffected.
  if (mdl.NTINT(lb3.NUMAT) == 3)
    for (int i = 0; i < 4; ++i) d[i] -= TWO_THIRDS_F * HKIN * STRAP[i];
  // Other element types leave SJ2 as passed in, unless the Lagrangian branch below fills it.
  if (beamType())
    SJ2 = d[2] * d[2] + d[4] * d[4] + d[5] * d[5] + 0.5 * (d[0] * d[0] + d[1] * d[1] + d[3] * d[3]);
  // The determinant of the deviator: the gradient of PLYIEL_B3D is that of
  // this J3 (with xz and yz shears), so the Lode angle must be too.
  SJ3 = d[0] * (d[1] * d[3] - d[5] * d[5]) - d[2] * (d[2] * d[3] - d[4] * d[5]) +
        d[4] * (d[2] * d[5] - d[1] * d[4]);
  if (lag) {
    double T[9], j2 = 0.0;
    planeTensor(d, T);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) j2 += T[i + 3 * j] * C[i + 3 * k] * T[k + 3 * l] * C[j + 3 * l];
    SJ2 = 0.5 * j2;
  }
  const double J2 = SJ2;
  SQRJ2 = std::sqrt(J2);
  const double q = SQRJ2 * J2;
  // Sine of three times the Lode angle. Uniaxial tension gives -1, hence -30 degrees, and
  // compression 30. A zero deviator is given 1 to avoid 0 / 0.
  double x = q == 0.0 ? 1.0 : -3.0 * SQ3 * SJ3 / (2.0 * q);
  if (x < -SNAP) x = -1.0;
  if (x > SNAP) x = 1.0;
  THETA = std::asin(x) / 3.0;
  const int crit = mdl.NCRIT(lb3.NUMAT);
  // An unknown criterion leaves YIELD, DFDC and DFDPHI as they came in; the invariants are already
  // set.
  if (crit < 1 || crit > 5) return;
  DFDC = -1.0;
  DFDPHI = 0.0;
  const double th = THETA;
  switch (crit) {
    case 1:
      // For uniaxial tension of 300, SQRJ2 is 173.2 and the cosine 0.866, so this gives 300, as
      // does criterion 2.
      YIELD = 2.0 * std::cos(th) * SQRJ2;
      break;
    case 2:
      YIELD = SQ3 * SQRJ2;
      break;
    case 3: {
      const double R = prop(20), sp = std::sin(PHI), cp = std::cos(PHI);
      const double W = 0.7853981633974483 + PHI / 2.0, tw = std::tan(W), cw = std::cos(W);
      const double Mm = R / (tw * tw);
      const double A = 0.5 * ((1.0 + Mm) - (1.0 - Mm) * sp);
      const double B = -0.5 * ((1.0 - Mm) - (1.0 + Mm) * sp);
      const double V = sp == 0.0 ? 1e23 : 0.5 * (1.0 + Mm) + 0.5 * (Mm - 1.0) / sp;
      const double t = (A * std::cos(th) - sp * std::sin(th) * V / SQ3) * SQRJ2 + B * p;
      // The leading factor scales the function so that uniaxial compression returns the magnitude
      // of the applied stress, the scale criteria 4 and 5 share.
      YIELD = (2.0 * tw / cp) * t;
      const double h = -0.5 * cp * (1.0 - Mm);
      const double H = sp == 0.0 ? 0.0 : h / (sp * sp);
      const double g =
          (h * std::cos(th) - cp * std::sin(th) * V / SQ3 - std::sin(th) * sp * H / SQ3) * SQRJ2 +
          0.5 * cp * (1.0 + Mm) * p;
      DFDPHI = (cp / (cw * cw) + 2.0 * sp * tw) * t / (cp * cp) + (2.0 * tw / cp) * g;
      break;
    }
    case 4: {
      const double sp = std::sin(PHI), cp = std::cos(PHI);
      // With sin(PHI) = 0.5, k is 2.887; compression of 30 has SQRJ2 = 17.32 and p = -10, so b is
      // 10.39 and YIELD is 30. A sine of 1 would make the denominator zero.
      const double k = -(3.0 - sp) * SQ3 / (3.0 * sp - 3.0);
      const double b = SQRJ2 + 6.0 * sp * p / ((3.0 - sp) * SQ3);
      YIELD = k * b;
      DFDPHI = cp * 10.392304845413264 * b / ((3.0 * sp - 3.0) * (3.0 * sp - 3.0)) -
               ((3.0 - sp) * SQ3 / (3.0 * sp - 3.0)) *
                   (((3.0 - sp) + sp) * cp * 3.4641016151377544 * p / ((3.0 - sp) * (3.0 - sp)));
      break;
    }
    case 5: {
      const double R = prop(20), alpha = prop(23), gamma = prop(24);
      // Largest principal stress; its sign selects the coefficient below. In uniaxial tension of 3
      // with R = 10 the terms in alpha cancel and YIELD is 30, while in compression SMAX is zero
      // and YIELD is the applied magnitude. alpha must differ from 1.
      SMAX = 2.0 * (SQRJ2 / SQ3) * std::sin(th + 2.0943951023931953) + p;
      const double c = SMAX > 0.0 ? (1.0 - alpha) * R - 1.0 - alpha : (SMAX < 0.0 ? gamma : 0.0);
      YIELD = (SMAX * c + std::sqrt(3.0 * J2) + 3.0 * alpha * p) / (1.0 - alpha);
      break;
    }
    default:
      break;
  }
}

// Builds the gradient by the chain rule from the derivatives of the mean stress, SQRJ2 and J3, in
// a1, a2 and a3, with criterion coefficients C1 to C3. It needs the deviator and invariants of one
// and the same stress state.
void PLYIEL_B3D(double* AVECT, double ANGLE, int NCODE, double RCT, double ALPHA, double GAMMA, double DELTA,
                double SJ2, const double* DEVIA, double SQRJ2, double SMAX, double THETA, double& ANORM,
                const double* FDEF) {
  // With no deviator the direction is undefined: AVECT and ANORM keep their incoming values.
  if (SQRJ2 == 0.0) return;
  const int n = ctl->NSTR1;
  const double* d = DEVIA;
  const double j23 = SJ2 / 3.0;
  double a1[M] = {1.0, 1.0, 0.0, 1.0, 0.0, 0.0}, a2[M] = {}, a3[M] = {};
  for (int i = 0; i < n; ++i) a2[i] = d[i] / (2.0 * SQRJ2);
  // One stored shear stands for two symmetric tensor entries, so its derivative is doubled.
  a2[2] *= 2.0;
  if (beamType()) {
    a2[4] *= 2.0;
    a2[5] *= 2.0;
    plast::j3Gradient(d, j23, a3);
  }
  double C1 = 0.0, C2 = 0.0, C3 = 0.0;
  if (NCODE == 6) {
    // No in-plane deviator: the tensile direction.
    if (d[0] == 0.0 && d[1] == 0.0)
      C1 = 1.0;
    else
      C1 = std::fabs(d[0]) > std::fabs(d[1]) ? std::fabs(d[0]) / d[0] : std::fabs(d[1]) / d[1];
    for (int i = 0; i < M; ++i) a1[i] = i == 0 ? 1.0 : 0.0;
  } else {
    plast::criterionCoefficients(NCODE, ANGLE, SMAX, SJ2, THETA, RCT, ALPHA, GAMMA, DELTA, C1, C2, C3);
  }
  ANORM = 0.0;
  for (int i = 0; i < n; ++i) {
    AVECT[i] = C1 * a1[i] + C2 * a2[i] + C3 * a3[i];
    // The strength reduction factor from fatigue divides the gradient when its switch is on,
    // before the norm is accumulated.
    if (lb3.TFACSW != 0.0) AVECT[i] /= lb3.TFACT;
    ANORM += AVECT[i] * AVECT[i];
  }
  if (mdl.NTINT(lb3.NUMAT) == 3) {
    // Scales the vector so that two thirds of its squared length is 1; ANORM still returns the
    // squared length from before this scaling.
    const double q = std::sqrt(ANORM * TWO_THIRDS_F);
    for (int i = 0; i < n; ++i) AVECT[i] /= q;
  }
  double C[9], Ci[9];
  if (lagrangian(FDEF, C, Ci)) {
    double T[9], CT[9], G[9];
    planeTensor(d, T);
    PROMAD_B3D(CT, C, T, 3, 3, 3);
    PROMAD_B3D(G, CT, C, 3, 3, 3);
    // This factor equals sqrt(3) / (2 SQRJ2), applied to C T C. The first four components set
    // above are replaced, the shear again doubled.
    const double f = 2.0 * SQ3 / (std::sqrt(2.0 * SJ2) * 2.8284271247461903);
    AVECT[0] = f * G[0];
    AVECT[1] = f * G[4];
    AVECT[2] = 2.0 * f * G[3];
    AVECT[3] = f * G[8];
  }
}

// ABETA is the inverse of the hardening modulus plus the elastic stiffness along the flow. DVECT
// must be filled before the sum reads it. With a stiffness term of 200000 and a modulus of 2000 it
// is 1 / 202000; a softening modulus must not cancel the stiffness.
void PLFLOW_B3D(const double* VECTF, double& ABETA, const double* DMATX, double HARDS, const double* VECTG,
                double* DVECT) {
  const int n = ctl->NSTRE;
  PROVEC1_B3D(VECTF, DMATX, DVECT, 1, n);
  double s = HARDS / lb3.VB2[10];
  for (int i = 0; i < n; ++i) s += VECTG[i] * DVECT[i];
  ABETA = 1.0 / s;
}

// PNORM comes in as a squared length and leaves as the length, even for a zero vector. With PNORM
// = 25, a vector of length 3 is stretched to length 5.
void NORMAL_B3D(double* VECTG, double& PNORM) {
  const int n = ctl->NSTR1;
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += VECTG[i] * VECTG[i];
  PNORM = std::sqrt(PNORM);
  if (s == 0.0) return;  // a zero vector has no direction to keep
  for (int i = 0; i < n; ++i) VECTG[i] = PNORM * VECTG[i] / std::sqrt(s);
}

// Hessian of sqrt(3 J2) over every stored component: the xz and yz shears
// weigh as xy does, so no entry of the matrix is left unset.
void PLY2DERI_B3D(double YIELD, const double* VECTG, double* DERVECTF) {
  plast::vonMisesHessian(ctl->NSTR1, M, YIELD, VECTG, DERVECTF);
}

}  // namespace zelk
