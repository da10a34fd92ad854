// In-plane strain transformation, packing of tensor records and the
// congruence of a plane-stress tensor.
#include "constitutive/elastic/tensor_utils.h"

#include <cmath>

#include "shell/tensors/shell_tensors.h"

namespace zelk {

void DKTOPTEVALROTATIONMATRIX2DCASE(double ANGLE, double* T) {
  inplaneStrainRotation(ANGLE * 3.141592653589793 / 180.0, T);
}

void inplaneStrainRotation(double th, double* T) {
  const double s = std::sin(th), c = std::cos(th);
  auto t = [&](int i, int j) -> double& { return T[(i - 1) + (j - 1) * 3]; };
  t(1, 1) = c * c;
  t(1, 2) = s * s;
  t(1, 3) = s * c;
  t(2, 1) = s * s;
  t(2, 2) = c * c;
  t(2, 3) = -s * c;
  t(3, 1) = -2.0 * s * c;
  t(3, 2) = 2.0 * s * c;
  t(3, 3) = c * c - s * s;
}

void DKTOPTSWITCHVECTTOMXT(double* VECT, double* DMAT, int NV, int FULL, int MODE, int N) {
  // The same contract as the library's packing: one mechanism serves both.
  if (N <= 0) return;
  COMPON(VECT, DMAT, NV, FULL != 0 ? 1 : 0, MODE, N);
}

void DKTOPTROTATEGLOBALTOLOCAL(double* A, const double* R, int N, int MODE) {
  if (N < 1 || N > 3) return;
  // A <- T^T A T with T = R^T (MODE 1) or R, cut to N x N.
  double U[9];
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) U[i + j * N] = (MODE == 1) ? R[i + j * 3] : R[j + i * 3];
  congruence(U, A, N);
}

}  // namespace zelk
