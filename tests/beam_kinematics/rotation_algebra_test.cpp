// Rotation algebra checked against closed forms and finite differences.
#include "beam/kinematics/rotation_algebra.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelk {
namespace {

constexpr double kPi = 3.141592653589793;

Mat3 rot(const Vec3& v) {
  Mat3 R;
  TENSROT(v, R);
  return R;
}

void expectNear(const Vec3& a, const Vec3& b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

TEST(BeamRotation, RodriguesTurnsAboutTheAxisAndStaysOrthogonal) {
  const Mat3 R = rot({0.0, 0.0, kPi / 2});
  expectNear(R * Vec3{1, 0, 0}, {0, 1, 0}, 1e-15);
  const Mat3 Q = rot({0.7, -0.4, 1.1});
  const Mat3 I = Q * transpose(Q);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(I(i, j), i == j ? 1.0 : 0.0, 1e-15);
  const Mat3 Z = rot({0, 0, 0});
  EXPECT_EQ(Z.a, Mat3::identity().a);
}

// The rotation vector of a rotation matrix, over the branches of the
// quaternion choice. Angles past pi come back as the equivalent vector of
// length 2 pi - angle about the opposite axis.
TEST(BeamRotation, RotationVectorOfAMatrixOverEveryBranch) {
  struct Case {
    const char* what;
    Vec3 in, out;
  };
  const double a120 = 2 * kPi / 3 / std::sqrt(3.0);
  const Case cases[] = {
      {"small, trace branch", {0.7, -0.4, 1.1}, {0.7, -0.4, 1.1}},
      {"2 rad about -X: negative scalar part", {-2.0, 0, 0}, {-2.0, 0, 0}},
      {"2.5 rad about -Y", {0, -2.5, 0}, {0, -2.5, 0}},
      {"3 rad about a skew axis", {-1.2, 2.0, -1.9}, {-1.2, 2.0, -1.9}},
      {"pi about Z (roll-up tip)", {0, 0, kPi}, {0, 0, kPi}},
      {"4 rad about Z", {0, 0, 4.0}, {0, 0, 4.0 - 2 * kPi}},
      {"120 degrees about (1,1,1): zero diagonal", {a120, a120, a120}, {a120, a120, a120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vec3 th;
    QUATERNION(rot(c.in), th, 1);
    expectNear(th, c.out, 1e-12);
  }
  // The cyclic permutation itself, exactly as a matrix.
  Mat3 P;
  P(2, 1) = P(3, 2) = P(1, 3) = 1.0;
  Vec3 th;
  QUATERNION(P, th, 1);
  expectNear(th, {a120, a120, a120}, 1e-14);
  Mat3 Zero;
  QUATERNION(Zero, th, 1);
  expectNear(th, {0, 0, 0}, 0.0);
}

// JELENIC gives R^T kappa; THETAB gives R and K = R' R^T, checked by a
// central difference of R along the field.
TEST(BeamRotation, CurvatureOfAnInterpolatedRotationVector) {
  const Vec3 th = {0.7, -0.4, 1.1}, dth = {0.3, 0.5, -0.2};
  Mat3 R, K;
  Vec3 kappa;
  THETAB(th, dth, R, kappa, K);
  expectNear(kappa, {-0.007804, 0.572307, 0.022169}, 5e-7);
  const Mat3 Rt = rot(th);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(R.a[k], Rt.a[k], 1e-14);
  const double h = 1e-5;
  Vec3 tp, tm;
  for (int i = 0; i < 3; ++i) {
    tp[i] = th[i] + h * dth[i];
    tm[i] = th[i] - h * dth[i];
  }
  const Mat3 Rp = rot(tp), Rm = rot(tm);
  Mat3 dR;
  for (int k = 0; k < 9; ++k) dR.a[k] = (Rp.a[k] - Rm.a[k]) / (2 * h);
  const Mat3 Kfd = dR * transpose(R);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(K.a[k], Kfd.a[k], 1e-9);

  Vec3 c;
  JELENIC(th, dth, c);
  expectNear(c, {0.393716, 0.170787, -0.379351}, 5e-7);
  expectNear(c, transpose(R) * kappa, 1e-14);

  // At zero rotation both give the derivative itself.
  THETAB({0, 0, 0}, dth, R, kappa, K);
  expectNear(kappa, dth, 1e-15);
  JELENIC({0, 0, 0}, dth, c);
  expectNear(c, dth, 0.0);
}

TEST(BeamRotation, TangentOperatorAndItsInverse) {
  const Vec3 th = {0.9, -1.3, 0.4};
  Vec3 A = {0.2, -0.7, 1.5}, B{}, back{};
  INC_COMP(A, B, th, 1);
  INC_COMP(back, B, th, 2);
  expectNear(back, A, 1e-14);
  Mat3 Ti;
  ROTCOMP({kPi / 2, 0, 0}, Ti);
  EXPECT_NEAR(Ti(2, 2), kPi / 4, 1e-15);
  EXPECT_NEAR(Ti(2, 3), kPi / 4, 1e-15);
  EXPECT_NEAR(Ti(3, 2), -kPi / 4, 1e-15);
  EXPECT_NEAR(Ti(1, 1), 1.0, 1e-15);
}

}  // namespace
}  // namespace zelk
