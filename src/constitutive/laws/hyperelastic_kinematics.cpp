// Kinematics shared by the hyperelastic laws.
#include "constitutive/laws/hyperelastic_kinematics.h"

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"

namespace zelk::hyper {

// Entry (i, j) multiplies rows i and j of the column-major F. b must not overlap F, which is still
// read while b is written.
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

// Reads one ordering of each index pair, so D must already be symmetric within both pairs; the
// other orderings are dropped, not averaged.
void tangentToVector(const Tensor4& D, double* CMAT) {
  for (int m = 0; m < 6; ++m)
    for (int n = 0; n < 6; ++n) CMAT[m + 6 * n] = D[PAIR[m][0]][PAIR[m][1]][PAIR[n][0]][PAIR[n][1]];
}

void storeTangent(double* DMATP, double* CMAT) { COMPON(DMATP, CMAT, cmod->LTANG, 1, 2, 6); }

}  // namespace zelk::hyper
