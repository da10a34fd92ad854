// Stiffness of an 8-node hexahedron of isotropic elastic material with the
// 2x2x2 Gauss rule, written out by hand: an element matrix independent of
// the program's own element routines, for the solver tests and benchmark.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace zelk::testsupport {

// 8-node hexahedron, isotropic elasticity, 2x2x2 Gauss points.
inline std::vector<double> hex8Stiffness(const std::array<std::array<double, 3>, 8>& x, double E, double nu) {
  // Corner signs in natural coordinates: the four nodes with third coordinate -1 in cyclic order,
  // then the four above them. The caller's x must follow this order, or the Jacobian no longer
  // describes the element. The same table also places the Gauss points.
  static const int s[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Lamé constants; nu = 0.5 would divide by zero. For E = 1, nu = 0.25 both come to 0.4.
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  double D[6][6] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) D[i][j] = lam;
    D[i][i] = lam + 2 * mu;
    // Plain mu, not 2 mu, because the shear rows of B give engineering strains.
    D[i + 3][i + 3] = mu;
  }
  std::vector<double> K(24 * 24, 0.0);
  const double g = 1.0 / std::sqrt(3.0);
  for (int gp = 0; gp < 8; ++gp) {
    const double xi[3] = {s[gp][0] * g, s[gp][1] * g, s[gp][2] * g};
    double dN[8][3];
    for (int a = 0; a < 8; ++a)
      for (int d = 0; d < 3; ++d) {
        // Derivative of (1/8)(1 + s0 xi0)(1 + s1 xi1)(1 + s2 xi2): the factor of direction d
        // leaves only its sign.
        double v = 0.125 * s[a][d];
        for (int o = 0; o < 3; ++o)
          if (o != d) v *= 1 + s[a][o] * xi[o];
        dN[a][d] = v;
      }
    // Rows are natural directions, columns global ones, so the inverse times dN gives the global
    // derivatives.
    double J[3][3] = {};
    for (int a = 0; a < 8; ++a)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) J[i][j] += dN[a][i] * x[a][j];
    const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                       J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                       J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
    double Ji[3][3];
    Ji[0][0] = (J[1][1] * J[2][2] - J[1][2] * J[2][1]) / det;
    Ji[0][1] = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) / det;
    Ji[0][2] = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) / det;
    Ji[1][0] = (J[1][2] * J[2][0] - J[1][0] * J[2][2]) / det;
    Ji[1][1] = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) / det;
    Ji[1][2] = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) / det;
    Ji[2][0] = (J[1][0] * J[2][1] - J[1][1] * J[2][0]) / det;
    Ji[2][1] = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) / det;
    Ji[2][2] = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) / det;
    double B[6][24] = {};
    for (int a = 0; a < 8; ++a) {
      double dx[3];
      for (int i = 0; i < 3; ++i) dx[i] = Ji[i][0] * dN[a][0] + Ji[i][1] * dN[a][1] + Ji[i][2] * dN[a][2];
      const int c = 3 * a;
      B[0][c] = dx[0];
      B[1][c + 1] = dx[1];
      B[2][c + 2] = dx[2];
      // Shear rows run xy, yz, xz; with the same mu on each, their order does not affect K.
      B[3][c] = dx[1], B[3][c + 1] = dx[0];
      B[4][c + 1] = dx[2], B[4][c + 2] = dx[1];
      B[5][c] = dx[2], B[5][c + 2] = dx[0];
    }
    for (int i = 0; i < 24; ++i)
      for (int j = 0; j < 24; ++j) {
        double v = 0;
        for (int p = 0; p < 6; ++p)
          for (int q = 0; q < 6; ++q) v += B[p][i] * D[p][q] * B[q][j];
        // No weight appears since each is 1 in the two-point rule. Storage is by columns, with DOF
        // 3a + direction for node a.
        K[i + 24 * j] += v * det;
      }
  }
  return K;
}

}  // namespace zelk::testsupport
