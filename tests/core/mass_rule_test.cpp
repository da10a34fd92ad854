// The element mass points against the exact integrals of monomials over
// each reference shape.
#include "core/elements/mass_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zelk {
namespace {

double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

// Integral of s^a t^b z^c over the reference shape.
double exact(int dim, bool simplex, int a, int b, int c) {
  if (simplex) return factorial(a) * factorial(b) * factorial(c) / factorial(a + b + c + dim);
  const auto line = [](int k) { return k % 2 == 1 ? 0.0 : 2.0 / (k + 1); };
  return line(a) * line(b) * (dim == 3 ? line(c) : 1.0);
}

// Degree each rule must integrate: twice the shape functions' degree, and
// one more for the radius of the plane ring. Products take it per
// direction.
TEST(MassRule, IntegratesEveryMonomialItsShapeFunctionsMake) {
  struct Case {
    int dim, nnode;
    bool simplex;
    int degree;
  };
  const Case cases[] = {{2, 3, true, 3},  {2, 6, true, 5},  {2, 4, false, 3},
                        {2, 8, false, 5}, {2, 9, false, 5}, {3, 4, true, 2},
                        {3, 10, true, 4}, {3, 8, false, 3}, {3, 20, false, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.dim) + "D, " + std::to_string(k.nnode) + " nodes");
    const auto& rule = exactMassRule(k.dim, k.nnode);
    ASSERT_FALSE(rule.empty());
    const int cmax = k.dim == 3 ? k.degree : 0;
    for (int a = 0; a <= k.degree; ++a)
      for (int b = 0; b <= k.degree; ++b)
        for (int c = 0; c <= cmax; ++c) {
          if (k.simplex && a + b + c > k.degree) continue;
          double q = 0.0;
          for (const MassPoint& p : rule) q += p.w * std::pow(p.s, a) * std::pow(p.t, b) * std::pow(p.z, c);
          EXPECT_NEAR(q, exact(k.dim, k.simplex, a, b, c), 1e-14) << a << " " << b << " " << c;
        }
  }
  EXPECT_TRUE(exactMassRule(3, 5).empty());
}

}  // namespace
}  // namespace zelk
