// Rotation algebra of the large-rotation beam: skew matrices, rotation
// matrices of rotation vectors and back, the tangent operator of a rotation
// vector and the curvature of an interpolated rotation vector field.
#pragma once

#include <array>

namespace zelk {

using Vec3 = std::array<double, 3>;

// 3 x 3 matrix stored column by column; (i, j) counted from 1.
struct Mat3 {
  std::array<double, 9> a{};
  double& operator()(int i, int j) { return a[(i - 1) + 3 * (j - 1)]; }
  double operator()(int i, int j) const { return a[(i - 1) + 3 * (j - 1)]; }
  static Mat3 identity() {
    Mat3 m;
    m(1, 1) = m(2, 2) = m(3, 3) = 1.0;
    return m;
  }
};

Mat3 operator*(const Mat3& A, const Mat3& B);
Vec3 operator*(const Mat3& A, const Vec3& x);
Mat3 transpose(const Mat3& A);
Vec3 cross(const Vec3& a, const Vec3& b);
double dot(const Vec3& a, const Vec3& b);
double norm(const Vec3& a);

// ITASK 1: S = S(p) with S(p) x = p x x; otherwise p = axial vector of S.
void ROTASYM(Vec3& p, Mat3& S, int ITASK);
// Rotation matrix of the rotation vector theta (Rodrigues).
void TENSROT(const Vec3& theta, Mat3& R);
// Rotation vector (length in [0, pi]) of the rotation matrix R; ITASK 1.
// The quaternion is taken with a non-negative scalar part and the angle from
// a two-argument arc tangent, so angles near pi and rotations whose
// diagonal is all zero come out right.
void QUATERNION(const Mat3& R, Vec3& theta, int ITASK);
// c with S(c) = R^T R' for a rotation field of value a and derivative b.
void JELENIC(const Vec3& a, const Vec3& b, Vec3& c);
// Rotation matrix R, spatial curvature kappa and K = S(kappa) = R' R^T of a
// rotation vector field of value theta and derivative dtheta.
void THETAB(const Vec3& theta, const Vec3& dtheta, Mat3& R, Vec3& kappa, Mat3& K);
// Inverse tangent operator of the rotation vector theta.
void ROTCOMP(const Vec3& theta, Mat3& T);
// direction 1: B = T(theta) A; direction 2: A = T^-1(theta) B.
void INC_COMP(Vec3& A, Vec3& B, const Vec3& theta, int direction);

}  // namespace zelk
