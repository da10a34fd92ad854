// Turning vectors and stiffness matrices into fibre axes: known turns, the
// invariance of stress times strain, and the consistency of a turned
// stiffness with turned stresses and strains.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "plane2d/mixing/mixing2d.h"
#include "runtime/stop.h"

namespace zelk {
namespace {

std::array<double, 9> axes(double deg) {
  const double t = deg * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
  return {c, s, 0, -s, c, 0, 0, 0, 1};  // columns: fibre, transverse, z
}

TEST(FibreRotations, KnownTurnsIntoTheFibreAxes) {
  struct Case {
    double deg;
    int kind;
    std::array<double, 4> in, out;
  };
  const std::vector<Case> cases = {
      {90, 1, {1, 0, 0, 0}, {0, 1, 0, 0}},      {90, 2, {1, 0, 0, 0}, {0, 1, 0, 0}},
      {45, 1, {0, 0, 2, 0}, {1, -1, 0, 0}},     {45, 2, {0, 0, 1, 0}, {1, -1, 0, 0}},
      {45, 1, {0, 0, 1, 0}, {0.5, -0.5, 0, 0}}, {30, 1, {0, 0, 0, 3}, {0, 0, 0, 3}},
      {0, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deg);
    auto v = c.in;
    ROTV_SP(v.data(), axes(c.deg).data(), 4, 1, c.kind);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], c.out[i], 1e-15);
  }
  // Three components is no plane order: the vector is cleared.
  double v3[3] = {1, 2, 3};
  ROTV_SP(v3, axes(20).data(), 3, 1, 1);
  for (double x : v3) EXPECT_EQ(x, 0.0);
  EXPECT_THROW(ROTV_SP(v3, axes(20).data(), 4, 1, 3), rt::RunStop);
}

TEST(FibreRotations, WorkAndStiffnessAreTheSameInBothAxes) {
  // A non-symmetric stiffness, strain and stress chosen without structure.
  double D[16];
  for (int k = 0; k < 16; ++k) D[k] = 1.0 + 0.37 * k - 0.05 * k * k;
  const double eps[4] = {0.3, -0.7, 1.1, 0.2};
  for (double deg : {17.0, -63.0, 120.0})
    for (int dir : {1, 2}) {
      SCOPED_TRACE(deg);
      const auto Q = axes(deg);
      double e[4], s[4], De[4], Dt[16], back[4];
      std::copy(eps, eps + 4, e);
      MVPROD(D, eps, 4, s);  // stress in the old axes
      const double w0 = s[0] * eps[0] + s[1] * eps[1] + s[2] * eps[2] + s[3] * eps[3];
      ROTV_SP(e, Q.data(), 4, dir, 1);
      ROTV_SP(s, Q.data(), 4, dir, 2);
      EXPECT_NEAR(s[0] * e[0] + s[1] * e[1] + s[2] * e[2] + s[3] * e[3], w0, 1e-12);
      std::copy(D, D + 16, Dt);
      ROTM_SP(Dt, Q.data(), 4, dir);
      MVPROD(Dt, e, 4, De);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(De[i], s[i], 1e-12);
      // And back with the other direction.
      std::copy(e, e + 4, back);
      ROTV_SP(back, Q.data(), 4, 3 - dir, 1);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], eps[i], 1e-13);
      // The row-vector product is the transposed one.
      double r1[4], r2[4], Dtr[16];
      VMPROD(eps, D, 4, r1);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) Dtr[j + 4 * i] = D[i + 4 * j];
      MVPROD(Dtr, eps, 4, r2);
      for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(r1[i], r2[i]);
    }
}

TEST(FibreRotations, SixComponentTurnAboutZKeepsTheOutOfPlaneShearsApart) {
  // N = 6: xz and yz turn like a vector (xz' = c xz + s yz), zz stays.
  const auto Q = axes(30);
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  double v[6] = {0, 0, 0, 5, 1, 0};
  ROTV_SP(v, Q.data(), 6, 1, 2);
  EXPECT_NEAR(v[3], 5.0, 1e-15);
  EXPECT_NEAR(v[4], c, 1e-15);
  EXPECT_NEAR(v[5], -s, 1e-15);
}

}  // namespace
}  // namespace zelk
