// Gradients of the yield and potential criteria (flow vectors) and their
// rescaling.
#include <cmath>

#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

using namespace plast;

namespace plast {

// Coefficients of the gradient C1 grad(3p) + C2 grad(sqrt J2) + C3 grad(J3)
// for criteria 1 to 5 and 7; any other code leaves them 0. The plane and the
// solid gradients share them.
void criterionCoefficients(int KCRIT, double FRANG, double SIGMX, double J2DEV, double LODE, double RATCT,
                           double ALPHT, double GAMMT, double DELTP, double& C1, double& C2, double& C3) {
  C1 = C2 = C3 = 0.0;
  // Criteria without the Lode angle take no functions of it.
  if (KCRIT == 2 || KCRIT == 7) {
    C2 = SQ3;
    return;
  }
  if (KCRIT == 4) {
    const double s = std::sin(FRANG);
    C2 = -(3.0 - s) * SQ3 / (3.0 * s - 3.0);
    C1 = 2.0 * C2 * s / ((3.0 - s) * SQ3);
    return;
  }
  if (KCRIT != 1 && KCRIT != 3 && KCRIT != 5) return;
  const double th = LODE;
  const double tt = std::tan(th), t3 = std::tan(3.0 * th), st = std::sin(th), ct = std::cos(th),
               c3 = std::cos(3.0 * th);
  const double deg = std::fabs(th) * 57.29577951308;
  const bool smooth = deg < 29.0;
  switch (KCRIT) {
    case 1:
      if (smooth) {
        C2 = 2.0 * ct * (1.0 + tt * t3);
        C3 = SQ3 * st / (J2DEV * c3);
      } else {
        C2 = SQ3;
      }
      break;
    case 3: {
      const double phi = FRANG, b = 0.25 * PI + phi / 2.0, sp = std::sin(phi);
      const double A = 2.0 * std::tan(b) / std::cos(phi);
      const double t = RATCT / (std::tan(b) * std::tan(b));
      const double B = ((1.0 + t) - (1.0 - t) * sp) / 2.0;
      const double E = -((1.0 - t) - (1.0 + t) * sp) / 2.0;
      const double K = sp == 0.0 ? 1e23 : (1.0 + t) / 2.0 + ((t - 1.0) / 2.0) / sp;
      C1 = A * E / 3.0;
      if (smooth) {
        C2 = A * ct * (B * (1.0 + tt * t3) + (t3 - tt) * sp * K / SQ3);
        C3 = A * (SQ3 * B * st + K * sp * ct) / (2.0 * J2DEV * c3);
      } else {
        const double s = th > 0.0 ? -1.0 : 1.0;
        C2 = (A / 2.0) * (SQ3 * B + s * K * sp / SQ3);
      }
      break;
    }
    case 5: {
      const double alpha = ALPHT, beta = (1.0 - alpha) * RATCT - 1.0 - alpha;
      const double g = SIGMX > 0.0 ? beta : (SIGMX < 0.0 ? GAMMT : GAMMT * DELTP + (1.0 - DELTP) * beta);
      const double om = 1.0 - alpha, a = 2.0 * PI / 3.0;
      C1 = (alpha + g / 3.0) / om;
      if (smooth) {
        C2 = (SQ3 + 2.0 * g * (std::sin(th + a) - t3 * std::cos(th + a)) / SQ3) / om;
        C3 = -g * std::cos(th + a) / (J2DEV * c3 * om);
      } else if (th > 0.0) {
        C2 = (SQ3 + 2.0 * g / (3.0 * SQ3)) / om;
        C3 = -g / (6.0 * J2DEV * om);
      } else {
        C2 = (SQ3 + 4.0 * g / (3.0 * SQ3)) / om;
        C3 = g / (3.0 * J2DEV * om);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace plast

void PLYIEL(double FRANG, double SIGMX, double VSCAL, double J2DEV, double SQRJ2, double LODE,
            const double* DEVIA, double RATCT, double ALPHT, double GAMMT, double DELTP, int KCRIT,
            double* AVECT, double& AVNRM) {
  if (SQRJ2 == 0.0) return;
  const int n = cmod->NSTRE;
  const double j23 = J2DEV / 3.0;
  const double* d = DEVIA;

  double a1[6] = {1.0, 1.0, 0.0, 1.0, 0.0, 0.0};
  double a2[6] = {}, a3[6] = {};
  const bool solid = n == 6 && solidKind();
  for (int i = 0; i < n; ++i) a2[i] = d[i] / (2.0 * SQRJ2);
  a2[2] *= 2.0;
  if (solid) {
    a2[4] *= 2.0;
    a2[5] *= 2.0;
  }

  double C1 = 0.0, C2 = 0.0, C3 = 0.0;
  criterionCoefficients(KCRIT, FRANG, SIGMX, J2DEV, LODE, RATCT, ALPHT, GAMMT, DELTP, C1, C2, C3);
  // With C1 and C3 both +0 (a criterion of J2 alone) C1 a1 + C3 a3 only adds
  // a zero, which gives C2 a2 + 0.0: the gradient of J3 is not needed.
  const bool j2Only = KCRIT != 6 && C1 == 0.0 && C3 == 0.0 && !std::signbit(C1) && !std::signbit(C3);
  if (j2Only) {
  } else if (solid) {
    // The hybrid solid (kind 8) takes the full gradient of J3 too: the plane
    // formula would leave its shear entries without a value.
    j3Gradient(d, j23, a3);
  } else {
    a3[0] = d[1] * d[3] + j23;
    a3[1] = d[0] * d[3] + j23;
    a3[2] = -2.0 * d[2] * d[3];
    a3[3] = d[0] * d[1] - d[2] * d[2] + j23;
  }
  switch (KCRIT) {
    case 6:
      if (d[0] == 0.0 && d[1] == 0.0)
        C1 = 1.0;  // no in-plane deviator: take the tensile direction
      else
        C1 = std::fabs(d[0]) > std::fabs(d[1]) ? std::fabs(d[0]) / d[0] : std::fabs(d[1]) / d[1];
      for (int i = 0; i < 6; ++i) a1[i] = i == 0 ? 1.0 : 0.0;
      break;
    default:
      break;
  }

  double norm = 0.0;
  const bool cyclic = cmod->ICYCL == 1;
  for (int i = 0; i < n; ++i) {
    double a = j2Only ? C2 * a2[i] + 0.0 : C1 * a1[i] + C2 * a2[i] + C3 * a3[i];
    if (cyclic) a /= VSCAL;
    AVECT[i] = a;
    norm += a * a;
  }
  AVNRM = norm;
  if (cmod->INTSCH(cmod->NUMAT) == 3) {
    const double q = std::sqrt(TWO_THIRDS_F * AVNRM);
    for (int i = 0; i < n; ++i) AVECT[i] /= q;
  }
}

void NORVEC(double* VECTG, double& S) {
  const int n = cmod->NSTRE;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += VECTG[i] * VECTG[i];
  S = std::sqrt(S);
  // A zero vector has no direction to keep.
  if (sum == 0.0) return;
  const double f = S / std::sqrt(sum);
  for (int i = 0; i < n; ++i) VECTG[i] *= f;
}

}  // namespace zelk
