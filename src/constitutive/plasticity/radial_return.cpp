// Von Mises radial return with linear isotropic hardening and Prager's back
// stress, and its consistent tangent, for the solid (6 components) and the
// plane (4 components, xx yy xy zz) laws.
#include <cmath>

#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk::plast {

namespace {

// Shears are engineering in strains and tensor in stresses: a shear entry
// counts twice in a tensor contraction and halves to a tensor strain.
bool shear(int i) { return i == 2 || i == 4 || i == 5; }

}  // namespace

double vonMisesRadialReturn(int N, double G, double H0, double HKIN, double PREYS, double* SIGMA,
                            double* STRAP, double* DEEPP, double* NORMAL, double& XNORM) {
  const double SM = (SIGMA[0] + SIGMA[1] + SIGMA[3]) / 3.0;
  double DEVIA[6];
  XNORM = 0.0;
  for (int i = 0; i < N; ++i) {
    const double back = (2.0 / 3.0) * HKIN * STRAP[i] * (shear(i) ? 0.5 : 1.0);
    DEVIA[i] = SIGMA[i] - (shear(i) ? 0.0 : SM) - back;
    XNORM += DEVIA[i] * DEVIA[i] * (shear(i) ? 2.0 : 1.0);
    DEEPP[i] = NORMAL[i] = 0.0;
  }
  XNORM = std::sqrt(XNORM);
  const double EQSIG = std::sqrt(1.5) * XNORM;
  if (!(EQSIG > PREYS && XNORM > 0.0)) return 0.0;
  const double DGAMA = (EQSIG - PREYS) / (3.0 * G + H0 + HKIN);
  // Tensor plastic strain sqrt(3/2) DGAMA n, n the unit shifted deviator.
  const double DLAMB = std::sqrt(1.5) * DGAMA;
  for (int i = 0; i < N; ++i) {
    NORMAL[i] = DEVIA[i] / XNORM;
    DEEPP[i] = DLAMB * NORMAL[i] * (shear(i) ? 2.0 : 1.0);
    STRAP[i] += DEEPP[i];
    SIGMA[i] -= 2.0 * G * DLAMB * NORMAL[i];
  }
  return DGAMA;
}

void radialReturnTangent(int N, double G, double H0, double HKIN, double DGAMA, double XNORM,
                         const double* NORMAL, double* D) {
  if (!(DGAMA > 0.0)) return;
  // The normal's turn (THETA) and the hardening along it.
  const double THETA = 2.0 * G * std::sqrt(1.5) * DGAMA / XNORM;
  const double ALONG = 1.0 / (1.0 + (H0 + HKIN) / (3.0 * G)) - THETA;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      double idev = 0.0;
      if (shear(i) || shear(j))
        idev = i == j ? 0.5 : 0.0;
      else
        idev = (i == j ? 1.0 : 0.0) - 1.0 / 3.0;
      D[i + N * j] -= 2.0 * G * (THETA * idev + ALONG * NORMAL[i] * NORMAL[j]);
    }
}

}  // namespace zelk::plast
