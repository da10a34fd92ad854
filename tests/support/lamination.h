// Classical lamination theory for the tests: the reduced stiffness of an
// orthotropic ply turned about the normal.
#pragma once

#include <array>
#include <cmath>

namespace zelk::testsupport {

// Reduced stiffness (xx, yy, xy with engineering shear; symmetric, by
// columns) of an orthotropic lamina turned by theta degrees, the textbook
// transformation written out term by term.
inline std::array<double, 9> qbar(double E1, double E2, double nu12, double G12, double theta) {
  const double nu21 = nu12 * E2 / E1, d = 1.0 - nu12 * nu21;
  const double Q11 = E1 / d, Q22 = E2 / d, Q12 = nu12 * E2 / d, Q66 = G12;
  const double t = theta * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
  const double c2 = c * c, s2 = s * s;
  const double B11 = Q11 * c2 * c2 + 2 * (Q12 + 2 * Q66) * s2 * c2 + Q22 * s2 * s2;
  const double B22 = Q11 * s2 * s2 + 2 * (Q12 + 2 * Q66) * s2 * c2 + Q22 * c2 * c2;
  const double B12 = (Q11 + Q22 - 4 * Q66) * s2 * c2 + Q12 * (s2 * s2 + c2 * c2);
  const double B66 = (Q11 + Q22 - 2 * Q12 - 2 * Q66) * s2 * c2 + Q66 * (s2 * s2 + c2 * c2);
  const double B16 = (Q11 - Q12 - 2 * Q66) * s * c2 * c + (Q12 - Q22 + 2 * Q66) * s2 * s * c;
  const double B26 = (Q11 - Q12 - 2 * Q66) * s2 * s * c + (Q12 - Q22 + 2 * Q66) * s * c2 * c;
  return {B11, B12, B16, B12, B22, B26, B16, B26, B66};
}

}  // namespace zelk::testsupport
