// Kinematics shared by the hyperelastic laws: Cauchy-Green tensors of the
// deformation gradient, the component pairs of the stress vector and the
// vector form of a fourth-order tangent. Tensors are 3 x 3, column-major.
#pragma once

namespace zelk::hyper {

// Index pairs of the vector components xx, yy, xy, zz, xz, yz (0-based).
inline constexpr int PAIR[6][2] = {{0, 0}, {1, 1}, {0, 1}, {2, 2}, {0, 2}, {1, 2}};

using Tensor4 = double[3][3][3][3];

// b = F F^T.
void leftCauchyGreen(const double* F, double* b);
// C = F^T F.
void rightCauchyGreen(const double* F, double* C);
// Tensor (i, j) of the pair of vector component m, stress-like (no factor 2).
inline double pairOf(const double* T, int m) { return T[PAIR[m][0] + 3 * PAIR[m][1]]; }
// CMAT(m, n) = D(a_m, b_m, a_n, b_n), 6 x 6 column-major.
void tangentToVector(const Tensor4& D, double* CMAT);
// Stores the 6 x 6 tangent into the point's tangent block, row by row.
void storeTangent(double* DMATP, double* CMAT);

}  // namespace zelk::hyper
