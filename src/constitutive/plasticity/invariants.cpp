// Stress invariants, Lode angle and the equivalent stress of the yield
// criteria; principal stresses.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/laws/hyperelastic_kinematics.h"
#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

using namespace plast;

namespace {

// Lode-angle argument snapped to the corners beyond 0.95 (single precision).
// The values of Tresca (2 cos(theta) sqrt(J2)) and Mohr-Coulomb are their
// principal-stress planes only at the true angle: snapped, Tresca's would
// fall up to 4 % short near a corner, and Mohr-Coulomb's would jump where
// the snap begins, leaving returns whose answer lies at the jump no stress
// on the surface. Mohr-Coulomb snaps only the last 1e-12, where asin would
// turn the rounding of a corner's argument into 1e-8 of its angle.
double lodeAngle(double J2, double J3, double SQRJ2, int crit) {
  double x = 1.0;
  if (SQRJ2 * J2 != 0.0) x = -(3.0 * SQ3) * J3 / (2.0 * std::pow(J2, 1.5));
  const double CUT = crit == 1 ? 1.0 : crit == 3 ? 1.0 - 1e-12 : 0.949999988079071;
  if (x < -CUT) x = -1.0;
  if (x > CUT) x = 1.0;
  return std::asin(x) / 3.0;
}

// Mohr-Coulomb equivalent stress and its derivative in the friction angle at
// a fixed strength ratio R (t = R / tan^2 b moves with the angle).
void mohrCoulomb(double phi, double R, double q, double p, double lode, double& eq, double& dphi) {
  const double b = 0.25 * PI + phi / 2.0;
  const double T = std::tan(b), dT = 0.5 / (std::cos(b) * std::cos(b));
  const double t = R / (T * T), dt = -2.0 * t / T * dT;
  const double s = std::sin(phi), c = std::cos(phi);
  const double K = s == 0.0 ? 1e23 : (t + 1.0) / 2.0 + ((t - 1.0) / 2.0) / s;
  const double B = ((t + 1.0) - (1.0 - t) * s) / 2.0;
  const double E = -((1.0 - t) - (t + 1.0) * s) / 2.0;
  const double W = (B * std::cos(lode) - std::sin(lode) * s * K / SQ3) * q + E * p;
  const double A = 2.0 * T / c;
  eq = A * W;
  // sin(phi) K equals E, so both carry the derivative dE.
  const double dB = (dt * (1.0 + s) - (1.0 - t) * c) / 2.0;
  const double dE = (dt * (1.0 + s) + (1.0 + t) * c) / 2.0;
  const double dW = (dB * std::cos(lode) - std::sin(lode) * dE / SQ3) * q + dE * p;
  const double dA = 2.0 * dT / c + 2.0 * T * s / (c * c);
  dphi = dA * W + A * dW;
}

}  // namespace

void PLINVA(const double* SIGMA, const double* STRAP, const double* FGRAD, double FRANG, double& EQSIG,
            double& PMEAN, double& J2DEV, double& J3DEV, double& SQRJ2, double* DEVIA, double& SIGMX,
            double& LODE, double& DFDSY, double& DFDPH, int NSTRE, bool withLode) {
  const double* S = SIGMA;
  double* d = DEVIA;
  for (int i = 0; i < NSTRE; ++i) d[i] = 0.0;
  const double HKIN = prop(32);
  const bool shift = cmod->INTSCH(cmod->NUMAT) == 3;
  auto backShift = [&] {
    if (!shift) return;
    const double h = HKIN * TWO_THIRDS_F;
    for (int i = 0; i < 4; ++i) d[i] -= h * STRAP[i];
  };

  if (cmod->LARGE != 0 && cmod->NLARG == 3 && kind() <= 5) {
    double C[9], Ci[9];
    hyper::rightCauchyGreen(FGRAD, C);
    INVMTX(3, C, Ci);
    PMEAN = (C[0] * S[0] + C[4] * S[1] + C[8] * S[3] + 2.0 * C[3] * S[2]) / 3.0;
    d[0] = S[0] - Ci[0] * PMEAN;
    d[1] = S[1] - Ci[4] * PMEAN;
    d[2] = S[2] - Ci[3] * PMEAN;
    d[3] = S[3] - Ci[8] * PMEAN;
    backShift();
    const double M[9] = {d[0], d[2], 0.0, d[2], d[1], 0.0, 0.0, 0.0, d[3]};
    double j2 = 0.0;
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
          for (int m = 0; m < 3; ++m) j2 += M[j + 3 * k] * C[j + 3 * l] * M[l + 3 * m] * C[k + 3 * m];
    J2DEV = std::max(0.0, 0.5 * j2);
    // This branch forms no third invariant of its own: the plane one of the
    // deviator keeps the Lode angle defined.
    J3DEV = d[3] * (d[3] * d[3] - J2DEV);
  } else {
    PMEAN = (S[0] + S[1] + S[3]) / 3.0;
    if (NSTRE == 4) {
      d[0] = S[0] - PMEAN;
      d[1] = S[1] - PMEAN;
      d[2] = S[2];
      d[3] = S[3] - PMEAN;
      backShift();
      J2DEV = std::max(0.0, d[2] * d[2] + 0.5 * (d[0] * d[0] + d[1] * d[1] + d[3] * d[3]));
      J3DEV = d[3] * (d[3] * d[3] - J2DEV);
    } else if (NSTRE == 6) {
      d[0] = S[0] - PMEAN;
      d[1] = S[1] - PMEAN;
      d[2] = S[2];
      d[3] = S[3] - PMEAN;
      d[4] = S[4];
      d[5] = S[5];
      J2DEV = std::max(
          0.0, 0.5 * (d[0] * d[0] + d[1] * d[1] + d[3] * d[3]) + d[2] * d[2] + d[4] * d[4] + d[5] * d[5]);
      J3DEV = (d[1] * d[3] - d[5] * d[5]) * d[0] + (d[4] * d[5] - d[2] * d[3]) * d[2] +
              (d[2] * d[5] - d[1] * d[4]) * d[4];
    }
  }
  SQRJ2 = std::sqrt(J2DEV);
  const int crit = cmod->FLXCRIT(cmod->NUMAT);
  LODE = withLode || takesLode(crit) ? lodeAngle(J2DEV, J3DEV, SQRJ2, crit) : 0.0;

  if (crit < 1 || crit > 5) return;
  DFDSY = -1.0;
  DFDPH = 0.0;
  switch (crit) {
    case 1:
      EQSIG = 2.0 * std::cos(LODE) * SQRJ2;
      break;
    case 2:
      EQSIG = SQ3 * SQRJ2;
      break;
    case 3:
      mohrCoulomb(FRANG, prop(20), SQRJ2, PMEAN, LODE, EQSIG, DFDPH);
      break;
    case 4: {
      const double s = std::sin(FRANG), c = std::cos(FRANG);
      const double W = 6.0 * s * PMEAN / ((3.0 - s) * SQ3) + SQRJ2;
      const double A = -((3.0 - s) * SQ3) / (3.0 * s - 3.0);
      EQSIG = A * W;
      DFDPH = 6.0 * SQ3 * c * W / ((3.0 * s - 3.0) * (3.0 * s - 3.0)) - ((3.0 - s) * SQ3 / (3.0 * s - 3.0)) *
                                                                            ((3.0 - s) + s) * c * 2.0 * SQ3 *
                                                                            PMEAN / ((3.0 - s) * (3.0 - s));
      break;
    }
    case 5: {
      const double R = prop(20), alpha = prop(23), gamma = prop(24);
      SIGMX = (2.0 / SQ3) * SQRJ2 * std::sin(LODE + 2.0 * PI / 3.0) + PMEAN;
      const double beta = (1.0 - alpha) * R - 1.0 - alpha;
      // Confinement (largest principal stress below zero) strengthens:
      // -gamma <-sigma_max> = +gamma sigma_max, as the flow vector has it.
      const double f = SIGMX > 0.0 ? beta : (SIGMX < 0.0 ? gamma : 0.0);
      EQSIG = (SIGMX * f + 3.0 * alpha * PMEAN + std::sqrt(3.0 * J2DEV)) / (1.0 - alpha);
      break;
    }
  }
}

void PRINSI(const double* S, double* D) {
  const int n = cmod->NSTRE;
  for (int i = 0; i < n; ++i) D[i] = 0.0;
  if (kind() == 6) {
    PSTRE3(S, D);
    D[3] = 0.0;
  } else {
    PSTRE2(S[0], S[1], S[2], D[0], D[1], D[3]);
    D[2] = S[3];
  }
}

void PSTRE3(const double* S, double* P) {
  const double p = (S[0] + S[1] + S[3]) / 3.0;
  const double s1 = S[0] - p, s2 = S[1] - p, s3 = S[2], s4 = S[3] - p, s5 = S[4], s6 = S[5];
  const double J2 = 0.5 * (s1 * s1 + s2 * s2 + s4 * s4) + s3 * s3 + s5 * s5 + s6 * s6;
  if (!(J2 > 0.0)) {
    P[0] = S[0];
    P[1] = S[1];
    P[2] = S[3];
    return;
  }
  const double r = 2.0 * std::sqrt(J2 / 3.0);
  const double J3 = s1 * (s2 * s4 - s6 * s6) - s3 * (s3 * s4 - s5 * s6) + s5 * (s3 * s6 - s2 * s5);
  const double x = std::clamp(-3.0 * J3 / (J2 * r), -1.0, 1.0);
  const double theta = std::asin(x) / 3.0, a = 2.0 * PI / 3.0;
  P[0] = r * std::sin(theta + a) + p;
  P[1] = r * std::sin(theta) + p;
  P[2] = r * std::sin(theta + 2.0 * a) + p;
}

void PSTRE2(double SX, double SY, double TXY, double& S1, double& S2, double& PANG) {
  const double d = (SX - SY) / 2.0, m = (SX + SY) / 2.0, r = std::sqrt(d * d + TXY * TXY);
  S1 = m + r;
  S2 = m - r;
  if (std::fabs(d) <= 1e-7) {
    PANG = 0.7853981635;
  } else {
    const double g = std::atan(TXY / d) / 2.0;
    PANG = TXY < 0.0 ? -std::fabs(g) : std::fabs(g);
  }
  if (SY > SX) PANG += 1.570796327;
}

}  // namespace zelk
