// Small 3 x 3 kinematics shared by the updated-Lagrangian hyperelastic laws:
// Cauchy-Green tensors, the Voigt index pairs of the library's component
// order (xx, yy, xy, zz, xz, yz) and the packing of a fourth-order tangent.
#pragma once

#include "constitutive/laws/hyperelastic_kinematics.h"

namespace zelk::hyper {

// Voigt position p (0-based) -> tensor index pair (0-based).
inline constexpr int KF[6] = {0, 1, 0, 2, 0, 1};
inline constexpr int LF[6] = {0, 1, 1, 2, 2, 2};

inline double delta(int i, int j) { return i == j ? 1.0 : 0.0; }

// Symmetric 3 x 3 tensor T (column-major) into the stress vector s (6).
void tensorToVoigt(const double* T, double* s);

// CMAT(p, q) = D(KF(p), LF(p), KF(q), LF(q)) stored row by row into the
// 36-value tangent block.
template <class Fn>
void storeTangent(Fn&& D, double* DMATP) {
  for (int p = 0; p < 6; ++p)
    for (int q = 0; q < 6; ++q) DMATP[p * 6 + q] = D(KF[p], LF[p], KF[q], LF[q]);
}

}  // namespace zelk::hyper
