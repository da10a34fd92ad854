/*
 * Supplies the integration points for an element's mass and gathers the mass from them. A caller
 * takes the point table for its shape, adds each point's mass in a loop, and for the consistent
 * form spreads the gathered nodal triangle into the element matrix once the loop is over. The
 * gathering adds to what the arrays hold, so they must start at zero for each element.
 */
#include "core/elements/mass_rule.h"

#include <cmath>

namespace zelk {

namespace {

// Gauss-Legendre product of n points a direction on [-1, 1]^dim.
std::vector<MassPoint> gaussProduct(int dim, int n) {
  // A count other than 2 takes the three-point rule. The weights of one direction sum to 2 either
  // way, so a product sums to 4 in 2D and 8 in 3D.
  const double g2 = 1.0 / std::sqrt(3.0), g3 = std::sqrt(0.6);
  const std::vector<double> x = n == 2 ? std::vector<double>{-g2, g2} : std::vector<double>{-g3, 0.0, g3};
  const std::vector<double> w =
      n == 2 ? std::vector<double>{1.0, 1.0} : std::vector<double>{5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
  std::vector<MassPoint> p;
  // In 2D the outer loop runs once, with z = 0 and a factor of 1 in the weight.
  for (int k = 0; k < (dim == 3 ? n : 1); ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        p.push_back({x[i], x[j], dim == 3 ? x[k] : 0.0, w[i] * w[j] * (dim == 3 ? w[k] : 1.0)});
  return p;
}

// Seven points of degree 5 on the triangle: N_a N_b of the 6-node triangle
// is of degree 4, and the ring's radius adds one.
std::vector<MassPoint> triangle() {
  const double r = std::sqrt(15.0);
  const double a1 = (6.0 - r) / 21.0, a2 = (6.0 + r) / 21.0;
  const double w1 = (155.0 - r) / 2400.0, w2 = (155.0 + r) / 2400.0;
  std::vector<MassPoint> p{{1.0 / 3.0, 1.0 / 3.0, 0.0, 9.0 / 80.0}};
  // Each pair gives three points, the arrangements of the area coordinates (a, a, b). The weights
  // sum to 9/80 + 3 (w1 + w2) = 0.1125 + 0.3875 = 1/2.
  for (auto [a, w] : {std::pair{a1, w1}, std::pair{a2, w2}}) {
    const double b = 1.0 - 2.0 * a;
    p.push_back({a, a, 0.0, w}), p.push_back({b, a, 0.0, w}), p.push_back({a, b, 0.0, w});
  }
  return p;
}

// Four points of degree 2 for the 4-node tetrahedron.
std::vector<MassPoint> tetrahedron4() {
  const double a = (5.0 - std::sqrt(5.0)) / 20.0, b = 1.0 - 3.0 * a, w = 1.0 / 24.0;
  return {{a, a, a, w}, {b, a, a, w}, {a, b, a, w}, {a, a, b, w}};
}

// Eleven points of degree 4 for the 10-node tetrahedron (its centre weight
// is negative, which exactness does not mind).
std::vector<MassPoint> tetrahedron10() {
  std::vector<MassPoint> p{{0.25, 0.25, 0.25, -74.0 / 5625.0}};
  const double a = 1.0 / 14.0, b = 11.0 / 14.0, wa = 343.0 / 45000.0;
  p.push_back({a, a, a, wa}), p.push_back({b, a, a, wa}), p.push_back({a, b, a, wa}),
      p.push_back({a, a, b, wa});
  // With d = 0.5 - c the volume coordinates c, c, d, d sum to 1; the six points are their
  // arrangements.
  const double c = (1.0 + std::sqrt(5.0 / 14.0)) / 4.0, d = 0.5 - c, wc = 56.0 / 2250.0;
  p.push_back({c, c, d, wc}), p.push_back({c, d, c, wc}), p.push_back({d, c, c, wc});
  p.push_back({d, d, c, wc}), p.push_back({d, c, d, wc}), p.push_back({c, d, d, wc});
  return p;
}

}  // namespace

const std::vector<MassPoint>& exactMassRule(int dim, int nnode) {
  // The tables are built once, on the first call, and live until the program ends, so callers may
  // keep the reference.
  static const std::vector<MassPoint> none,
      tri = triangle(), quad2 = gaussProduct(2, 2), quad3 = gaussProduct(2, 3), tet4 = tetrahedron4(),
      tet10 = tetrahedron10(), hex2 = gaussProduct(3, 2), hex3 = gaussProduct(3, 3);
  if (dim == 2) switch (nnode) {
      case 3:
      case 6:
        return tri;
      case 4:
        return quad2;
      case 8:
      case 9:
        return quad3;
      default:
        return none;
    }
  if (dim == 3) switch (nnode) {
      case 4:
        return tet4;
      case 10:
        return tet10;
      case 8:
        return hex2;
      case 20:
      case 27:
        return hex3;
      default:
        return none;
    }
  return none;
}

void addPointMass(double m, const double* N, int nn, int nd, bool consistent, double* nodal, double* diag,
                  rt::Array<double>& EMASA) {
  if (consistent) {
    for (int b = 0; b < nn; ++b) {
      const double mb = m * N[b];
      for (int a = 0; a <= b; ++a) nodal[a + nn * b] += mb * N[a];
    }
    return;
  }
  double sum = 0.0;
  for (int b = 0; b < nn; ++b) sum += N[b];
  for (int a = 0; a < nn; ++a) {
    diag[a] += m * N[a] * N[a];
    // Row sum of the consistent matrix for node a. Together with diag it is what
    // keepLumpedMassPositive works from.
    const double v = m * N[a] * sum;
    for (int l = 1; l <= nd; ++l) EMASA(a * nd + l, a * nd + l) += v;
  }
}

// Assigns and does not add, mirroring the upper triangle; entries between different directions are
// left alone. With nd = 3, a = 1, b = 2 and l = 1 it sets EMASA(4, 7) and EMASA(7, 4).
void spreadNodalMass(const double* nodal, int nn, int nd, rt::Array<double>& EMASA) {
  for (int b = 0; b < nn; ++b)
    for (int a = 0; a <= b; ++a)
      for (int l = 1; l <= nd; ++l)
        EMASA(a * nd + l, b * nd + l) = EMASA(b * nd + l, a * nd + l) = nodal[a + nn * b];
}

}  // namespace zelk
