// Euler angles, frames, areas and the small inverses and determinants of
// the shell program.
#include "shell/element/shell_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shell/element/element_matrices.h"

namespace zelk {
namespace {

ShMat3 nodes(std::initializer_list<std::array<double, 3>> rows) {
  ShMat3 X;
  int a = 1;
  for (const auto& r : rows) {
    for (int j = 1; j <= 3; ++j) X(a, j) = r[j - 1];
    ++a;
  }
  return X;
}

// A uniaxial strain e along the direction at theta degrees from x, in global
// components (e c^2, e s^2, 2 e s c with engineering shear), turned into the
// axes at theta, is e along the first axis and nothing else.
TEST(ShellMath, VectorRotationTakesAStrainIntoTurnedAxes) {
  const double e = 2e-3;
  for (double theta : {30.0, -50.0, 120.0}) {
    const double c = std::cos(theta * M_PI / 180.0), s = std::sin(theta * M_PI / 180.0);
    ShVec3 v;
    v(1) = e * c * c;
    v(2) = e * s * s;
    v(3) = 2.0 * e * s * c;
    const ShVec3 r = ROTATE3X1VECTOR(v, theta);
    EXPECT_NEAR(r(1), e, 1e-15) << theta;
    EXPECT_NEAR(r(2), 0.0, 1e-15) << theta;
    EXPECT_NEAR(r(3), 0.0, 1e-15) << theta;
  }
}

TEST(ShellMath, EulerAnglesRoundTrip) {
  struct Case {
    ShMat3 R;
    std::array<double, 3> angles;
  };
  ShMat3 I, Rz, Rx;
  I(1, 1) = I(2, 2) = I(3, 3) = 1.0;
  Rz(1, 2) = -1.0, Rz(2, 1) = 1.0, Rz(3, 3) = 1.0;
  Rx(1, 1) = 1.0, Rx(2, 2) = -1.0, Rx(3, 3) = -1.0;
  for (const Case& c :
       {Case{I, {0, 0, 0}}, Case{Rz, {0, 0, M_PI / 2}}, Case{Rx, {-M_PI / 2, M_PI, -M_PI / 2}}}) {
    ShMat3 R = c.R;
    ShVec<3> a;
    EULERANGLE(R, a, 1);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a(i), c.angles[i - 1], 1e-15);
    const ShMat3 back = eulerFrame(a);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(back.a[k], c.R.a[k], 1e-15);
  }
  // Any frame: angles and back.
  ShVec<3> a;
  a(1) = 0.4, a(2) = 2.0, a(3) = -1.2;
  ShMat3 R = eulerFrame(a);
  ShVec<3> b;
  EULERANGLE(R, b, 1);
  const ShMat3 R2 = eulerFrame(b);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(R2.a[k], R.a[k], 1e-14);
}

TEST(ShellMath, FramesAndAreas) {
  // Default frame of a triangle in the YZ plane: z = X, y = Y, x = -Z.
  ShMat3 B;
  EVALELEMENTBASEXZINTERSECTION(nodes({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}), B);
  EXPECT_EQ(B(1, 3), -1.0);
  EXPECT_EQ(B(2, 2), 1.0);
  EXPECT_EQ(B(3, 1), 1.0);
  // An inclined triangle: both frames orthonormal, normal by node order,
  // positive area equal to half the cross product.
  const ShMat3 X = nodes({{0.1, 0.2, -0.3}, {2.0, 0.5, 0.7}, {0.4, 1.9, 1.1}});
  ShMat3 S;
  EVALELEMENTBASEXZINTERSECTION(X, B);
  EVALELEMENTBASEXPOINTINGTO12SIDE(X, S);
  ShVec<3> v12, v13;
  for (int j = 1; j <= 3; ++j) v12(j) = X(2, j) - X(1, j), v13(j) = X(3, j) - X(1, j);
  const ShVec<3> n = CROSS_PRODUCT(v12, v13);
  const double area = 0.5 * std::sqrt(n(1) * n(1) + n(2) * n(2) + n(3) * n(3));
  ShMat3 Xt;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Xt(j, i) = X(i, j);
  for (const ShMat3* F : {&B, &S}) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double d = 0;
        for (int k = 1; k <= 3; ++k) d += (*F)(i, k) * (*F)(j, k);
        EXPECT_NEAR(d, i == j ? 1.0 : 0.0, 1e-15);
      }
    double A = 0;
    EVALELEMAREA(A, Xt, *F);
    EXPECT_NEAR(A, area, 1e-15);
  }
  // The side-1-2 frame angle of the default x axis, and the fibre point it
  // gives, lead back to the same direction.
  const double alpha = ALPHAANGLETENSORS(B, S);
  const ShVec<2> L = GETISOVEC(alpha, X, S);
  const ShVec<2> d = GETFIBERDIRECTION(L, X, S);
  EXPECT_NEAR(d(1), std::cos(alpha * M_PI / 180), 1e-14);
  EXPECT_NEAR(d(2), std::sin(alpha * M_PI / 180), 1e-14);
}

// The element area comes from an elimination whose multiplier stays in
// double precision: through single precision the skewed triangle's area
// would be off in its tenth digit.
TEST(ShellMath, DeterminantKeepsDoublePrecision) {
  const double x2 = 2.1 - 0.3, y2 = 0.4 + 0.2, x3 = 0.7 - 0.3, y3 = 1.6 + 0.2;
  double J[4] = {x2, x3, y2, y3}, det = 0;
  MATDET(J, 2, det);
  const double exact = x2 * y3 - x3 * y2;
  EXPECT_NEAR(det, exact, 1e-15 * exact);
  const double m32 = static_cast<float>(x3 / x2);
  EXPECT_GT(std::fabs(x2 * (y3 - m32 * y2) - exact),
            1e-10 * exact);  // what a single-precision multiplier gives
  double Z[4] = {0, 1, 1, 0};
  MATDET(Z, 2, det);
  EXPECT_EQ(det, -1.0);
  double I[4] = {0, 1, 1, 0}, Inv[4];
  INVERT_MATRIX(I, 2, Inv);
  EXPECT_EQ(Inv[1], 1.0);
  EXPECT_EQ(Inv[2], 1.0);
  // A first column of zeros cannot be inverted: a zero matrix comes back.
  double N[4] = {0, 0, 1, 1}, Ni[4] = {7, 7, 7, 7};
  INVERT_MATRIX(N, 2, Ni);
  for (double v : Ni) EXPECT_EQ(v, 0.0);
  double S[4] = {1, 2, 2, 4}, Si[4] = {7, 7, 7, 7};
  DKTOPTINVERTMATRIX(2, S, Si);
  EXPECT_EQ(Si[0], 7.0);
}

}  // namespace
}  // namespace zelk
