// Measures shared by the scalar damage laws.
#pragma once

#include <cmath>

namespace zelk::damage {

// Strain energy density 0.5 * strain . stress (engineering shears against
// tensor shears).
inline double energyDensity(const double* STRAT, const double* SIGMA, int N) {
  double w = 0.0;
  for (int i = 0; i < N; ++i) w += 0.5 * STRAT[i] * SIGMA[i];
  return w;
}

// Equivalent stress of the three principal stresses: their Euclidean norm,
// weighted by n on the tensile share. A zero state has no share and gives 0.
inline double principalNorm(const double* PRSIG, double n) {
  double q = 0.0, sa = 0.0, sb = 0.0, sc = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double a = std::fabs(PRSIG[i]);
    q += PRSIG[i] * PRSIG[i];
    sa += a;
    sb += (PRSIG[i] + a) * 0.5;
    sc += (a - PRSIG[i]) * 0.5;
  }
  if (sa == 0.0) return 0.0;
  return std::sqrt(q) * (n * sb / sa + sc / sa);
}

}  // namespace zelk::damage
