#include "constitutive/laws/stretch_kinematics.h"

namespace zelk::hyper {

void leftCauchyGreen(const double* F, double* b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += F[i + 3 * k] * F[j + 3 * k];
      b[i + 3 * j] = s;
    }
}

void rightCauchyGreen(const double* F, double* C) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += F[k + 3 * i] * F[k + 3 * j];
      C[i + 3 * j] = s;
    }
}

void tensorToVoigt(const double* T, double* s) {
  for (int p = 0; p < 6; ++p) s[p] = T[KF[p] + 3 * LF[p]];
}

}  // namespace zelk::hyper
