/*
 * Converts between rotation vectors, rotation matrices and skew matrices, and supplies the
 * operators that link their increments and derivatives. The functions keep no state and pass
 * results by value or through reference arguments. Most of the vector operators build on the skew
 * matrix from ROTASYM. Their formulas divide by the rotation angle, so a zero angle takes its own
 * branch with the limit value.
 */
#include "beam/kinematics/rotation_algebra.h"

#include <cmath>

namespace zelk {

// The sum relies on Mat3 starting at zero. The result is a separate matrix, so a caller may assign
// it back to one of the factors.
Mat3 operator*(const Mat3& A, const Mat3& B) {
  Mat3 C;
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 3; ++k)
      for (int i = 1; i <= 3; ++i) C(i, j) += A(i, k) * B(k, j);
  return C;
}

Vec3 operator*(const Mat3& A, const Vec3& x) {
  Vec3 y{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) y[i - 1] += A(i, j) * x[j - 1];
  return y;
}

Mat3 transpose(const Mat3& A) {
  Mat3 T;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) T(j, i) = A(i, j);
  return T;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

// The reverse direction reads just three entries and takes S to be skew; a symmetric part would go
// unnoticed.
void ROTASYM(Vec3& p, Mat3& S, int ITASK) {
  if (ITASK == 1) {
    S = Mat3{};
    S(1, 2) = -p[2];
    S(1, 3) = p[1];
    S(2, 1) = p[2];
    S(2, 3) = -p[0];
    S(3, 1) = -p[1];
    S(3, 2) = p[0];
  } else {
    p = {S(3, 2), S(1, 3), S(2, 1)};
  }
}

namespace {
Mat3 skew(const Vec3& p) {
  Vec3 q = p;
  Mat3 S;
  ROTASYM(q, S, 1);
  return S;
}
}  // namespace

// R = I + a S + b S^2. For theta = (0, 0, pi/2), a = 2/pi and b = 4/pi^2, so R(2,1) = 1 and R(1,1)
// = 1 - 1 = 0, a quarter turn about z.
void TENSROT(const Vec3& theta, Mat3& R) {
  R = Mat3::identity();
  const double t = norm(theta);
  if (t == 0.0) return;
  const Mat3 S = skew(theta);
  const Mat3 S2 = S * S;
  const double a = std::sin(t) / t, b = (1.0 - std::cos(t)) / (t * t);
  for (int k = 0; k < 9; ++k) R.a[k] += a * S.a[k] + b * S2.a[k];
}

// Any ITASK other than 1 leaves theta as it was. An all-zero matrix, which is no rotation, returns
// a zero vector.
void QUATERNION(const Mat3& R, Vec3& theta, int ITASK) {
  if (ITASK != 1) return;
  theta = {0.0, 0.0, 0.0};
  bool zero = true;
  for (double v : R.a) zero = zero && v == 0.0;
  if (zero) return;
  const double tr = R(1, 1) + R(2, 2) + R(3, 3);
  // The largest of the trace and the diagonal entries marks the largest quaternion component. That
  // one is found by square root and divides the others, which keeps the divisor well away from
  // zero. A half turn about z has diagonal (-1, -1, 1), so m = 1, h = 0.5, q3 = 1 and q0 = 0,
  // giving theta = (0, 0, pi).
  const double m = std::fmax(std::fmax(tr, R(1, 1)), std::fmax(R(2, 2), R(3, 3)));
  const double h = (1.0 - tr) / 4.0;
  double q0, q1, q2, q3;
  // Exact comparison works because fmax returns one of its arguments unchanged.
  if (R(3, 3) == m) {
    q3 = std::sqrt(0.5 * R(3, 3) + h);
    q0 = (R(2, 1) - R(1, 2)) / (4.0 * q3);
    q1 = (R(1, 3) + R(3, 1)) / (4.0 * q3);
    q2 = (R(2, 3) + R(3, 2)) / (4.0 * q3);
  } else if (R(2, 2) == m) {
    q2 = std::sqrt(0.5 * R(2, 2) + h);
    q0 = (R(1, 3) - R(3, 1)) / (4.0 * q2);
    q1 = (R(1, 2) + R(2, 1)) / (4.0 * q2);
    q3 = (R(2, 3) + R(3, 2)) / (4.0 * q2);
  } else if (R(1, 1) == m) {
    q1 = std::sqrt(0.5 * R(1, 1) + h);
    q0 = (R(3, 2) - R(2, 3)) / (4.0 * q1);
    q2 = (R(2, 1) + R(1, 2)) / (4.0 * q1);
    q3 = (R(3, 1) + R(1, 3)) / (4.0 * q1);
  } else {
    q0 = 0.5 * std::sqrt(tr + 1.0);
    q1 = (R(3, 2) - R(2, 3)) / (4.0 * q0);
    q2 = (R(1, 3) - R(3, 1)) / (4.0 * q0);
    q3 = (R(2, 1) - R(1, 2)) / (4.0 * q0);
  }
  // q and -q are the same rotation: the one with q0 >= 0 gives the angle in [0, pi].
  if (q0 < 0.0) {
    q0 = -q0;
    q1 = -q1;
    q2 = -q2;
    q3 = -q3;
  }
  const double s = std::sqrt(q1 * q1 + q2 * q2 + q3 * q3);
  if (s == 0.0) return;
  const double f = 2.0 * std::atan2(s, q0) / s;
  theta = {f * q1, f * q2, f * q3};
}

// The cross product enters with a minus sign because c is measured in the rotated frame. When b is
// parallel to a, that term vanishes and the others add up to c = b.
void JELENIC(const Vec3& a, const Vec3& b, Vec3& c) {
  const double t = norm(a);
  if (t == 0.0) {
    c = b;  // the limit of the operator at zero rotation is the identity
    return;
  }
  const Vec3 w = cross(a, b);
  const double sig = std::sin(t), gam = std::cos(t);
  const double ab = dot(a, b) / (t * t) * (1.0 - sig / t);
  for (int i = 0; i < 3; ++i) c[i] = ab * a[i] + (sig / t) * b[i] - ((1.0 - gam) / (t * t)) * w[i];
}

// Works with b = tan(t/2) e instead of the angle, so R, kappa and K become rational expressions in
// b and its derivative db. R and K are fully overwritten.
void THETAB(const Vec3& theta, const Vec3& dtheta, Mat3& R, Vec3& kappa, Mat3& K) {
  const double t = norm(theta);
  Vec3 b{}, db{};
  if (t > 0.0) {
    const Vec3 e = {theta[0] / t, theta[1] / t, theta[2] / t};
    // tan(t/2) and 1/sin(t) grow without bound as t approaches pi, so the interpolated angle has
    // to stay below a half turn.
    const double tn = std::tan(0.5 * t);
    const double f = tn / (0.5 * t) * 0.5;
    // Across the axis db scales with tan(t/2)/t; along it this term changes the factor to 1/(2
    // cos^2(t/2)), the derivative of tan(t/2).
    const double de = dot(dtheta, e) * (1.0 - t / std::sin(t));
    for (int i = 0; i < 3; ++i) {
      b[i] = tn * e[i];
      db[i] = f * (dtheta[i] - de * e[i]);
    }
  } else {
    // limit of the derivative at zero rotation: the curvature is dtheta itself
    for (int i = 0; i < 3; ++i) db[i] = 0.5 * dtheta[i];
  }
  const double c = 2.0 / (dot(b, b) + 1.0);
  const Mat3 B = skew(b), D = skew(db);
  const Mat3 BB = B * B, BD = B * D, DB = D * B;
  R = Mat3::identity();
  for (int k = 0; k < 9; ++k) {
    R.a[k] += c * (B.a[k] + BB.a[k]);
    // BD - DB is the skew matrix of b x db, so K and the kappa computed below describe the same
    // curvature.
    K.a[k] = c * (D.a[k] + BD.a[k] - DB.a[k]);
  }
  const Vec3 bxdb = cross(b, db);
  for (int i = 0; i < 3; ++i) kappa[i] = c * (db[i] + bxdb[i]);
}

// Keeps the part along theta, scales the part across it by b and subtracts half the cross product.
// The angle must stay below 2 pi, where tan(t/2) returns to zero and b grows without bound.
void ROTCOMP(const Vec3& theta, Mat3& T) {
  const double t = norm(theta);
  T = Mat3::identity();
  if (t == 0.0) return;
  const Vec3 n = {theta[0] / t, theta[1] / t, theta[2] / t};
  const double b = (0.5 * t) / std::tan(0.5 * t);
  const Mat3 S = skew(theta);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i)
      T(i, j) = n[i - 1] * n[j - 1] - 0.5 * S(i, j) + b * ((i == j ? 1.0 : 0.0) - n[i - 1] * n[j - 1]);
}

// The direction decides which argument is input: 1 reads A and writes B, 2 reads B and writes A.
// Any other value changes neither.
void INC_COMP(Vec3& A, Vec3& B, const Vec3& theta, int direction) {
  if (direction != 1 && direction != 2) return;
  const double t = norm(theta);
  if (t == 0.0) {
    if (direction == 1)
      B = A;
    else
      A = B;
    return;
  }
  const Mat3 S = skew(theta);
  Mat3 T;
  if (direction == 1) {
    // Along theta the factors combine to c1 + c3 t^2 = 1, so an increment about the current axis
    // passes through unchanged.
    const double c1 = std::sin(t) / t, c2 = (1.0 - std::cos(t)) / (t * t),
                 c3 = (t - std::sin(t)) / (t * t * t);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i)
        T(i, j) = c1 * (i == j ? 1.0 : 0.0) + c2 * S(i, j) + c3 * theta[i - 1] * theta[j - 1];
    B = T * A;
  } else {
    ROTCOMP(theta, T);
    A = T * B;
  }
}

}  // namespace zelk
