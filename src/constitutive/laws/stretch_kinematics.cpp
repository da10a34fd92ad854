/*
 * Packs the upper triangle of a tensor; the lower is never read.
 */
#include "constitutive/laws/stretch_kinematics.h"

namespace zelk::hyper {

void tensorToVoigt(const double* T, double* s) {
  for (int p = 0; p < 6; ++p) s[p] = T[KF[p] + 3 * LF[p]];
}

}  // namespace zelk::hyper
