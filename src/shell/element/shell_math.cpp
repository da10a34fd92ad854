/*
 * Small dense linear algebra and plane geometry for the triangular shell element. Element frames
 * are matrices whose rows are the local x, y and z axes: the frame builders fill them from the
 * node coordinates, and the in-plane routines project nodes onto their first two rows. Angles are
 * passed in degrees, except in the Euler conversion, which takes and returns radians. Matrices
 * passed as raw pointers are stored by columns and read through 1-based accessors. No state is
 * kept between calls.
 */
#include "shell/element/shell_math.h"

#include <cmath>
#include <vector>

#include "runtime/format.h"
#include "shell/tensors/shell_tensors.h"

namespace zelk {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = 0.017453292519943295;
constexpr double kTiny = 1.0e-12;

ShVec3 row(const ShMat3& M, int i) {
  ShVec3 r;
  for (int j = 1; j <= 3; ++j) r(j) = M(i, j);
  return r;
}
double dot(const ShVec3& a, const ShVec3& b) { return a(1) * b(1) + a(2) * b(2) + a(3) * b(3); }
// The vector must have nonzero length, so the frame builders need three distinct nodes that are
// not on one line.
ShVec3 unit(const ShVec3& a) {
  const double n = std::sqrt(dot(a, a));
  ShVec3 r;
  for (int j = 1; j <= 3; ++j) r(j) = a(j) / n;
  return r;
}
void setRow(ShMat3& M, int i, const ShVec3& r) {
  for (int j = 1; j <= 3; ++j) M(i, j) = r(j);
}

// Node coordinates in the frame, node 1 at the origin: (x, y) of nodes 1..3.
void planeCoords(const ShMat3& X, const ShMat3& BASE, double x[4], double y[4]) {
  double P[4][3];
  for (int a = 1; a <= 3; ++a)
    for (int j = 1; j <= 2; ++j) {
      // The node is the first index of X here and the axis is the first index of BASE.
      double s = 0.0;
      for (int k = 1; k <= 3; ++k) s += X(a, k) * BASE(j, k);
      P[a][j] = s;
    }
  for (int a = 1; a <= 3; ++a) {
    x[a] = P[a][1] - P[1][1];
    y[a] = P[a][2] - P[1][2];
  }
}
}  // namespace

ShVec3 CROSS_PRODUCT(const ShVec3& A, const ShVec3& B) {
  ShVec3 r;
  r(1) = A(2) * B(3) - A(3) * B(2);
  r(2) = A(3) * B(1) - A(1) * B(3);
  r(3) = A(1) * B(2) - A(2) * B(1);
  return r;
}

// Measures the x axis of B1 in the plane of B2, from B2's x towards its y, in degrees from -180 to
// 180. If B1's x lies along B2's y, w1 = 0 and w2 = 1 give 90.
double ALPHAANGLETENSORS(const ShMat3& B1, const ShMat3& B2) {
  const ShVec3 x = row(B1, 1);
  const double w1 = dot(row(B2, 1), x), w2 = dot(row(B2, 2), x);
  return std::atan2(w2, w1) * (180.0 / kPi);
}

ShMat3 inplaneRotation(double THETA) {
  ShMat3 T;
  inplaneStrainRotation(THETA * kDeg, T.a.data());
  return T;
}

// Forms T^T D T. With strains turning as T e, this keeps the energy e^T D e the same in both axes.
// The sums start from the zeros of newly built matrices.
ShMat3 ROTATE3X3MATRIX(const ShMat3& D, double THETA) {
  const ShMat3 T = inplaneRotation(THETA);
  ShMat3 M, R;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) M(i, j) += D(i, k) * T(k, j);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) R(i, j) += T(k, i) * M(k, j);
  return R;
}

ShVec3 ROTATE3X1VECTOR(const ShVec3& V, double THETA) {
  const ShMat3 T = inplaneRotation(THETA);
  ShVec3 r;
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) r(i) += T(i, k) * V(k);
  return r;
}

// Finds the area coordinates L1, L2 of the point one unit from node 1 in direction ALPHA, with L3
// = 1 - L1 - L2 eliminated. Side 2-3 must not be parallel to the frame's x axis. For nodes (0,0),
// (2,0), (0,2) and ALPHA = 0, the point (1,0) gives L1 = L2 = 0.5, the middle of side 1-2.
ShVec2 GETISOVEC(double ALPHA, const ShMat3& X, const ShMat3& BASE) {
  double x[4], y[4];
  planeCoords(X, BASE, x, y);
  const double qx = std::cos(ALPHA * kDeg), qy = std::sin(ALPHA * kDeg);
  ShVec2 L;
  L(1) = ((qx - x[3]) - (x[2] - x[3]) * (qy - y[3]) / (y[2] - y[3])) /
         ((x[1] - x[3]) - (x[2] - x[3]) * (y[1] - y[3]) / (y[2] - y[3]));
  L(2) = ((qy - y[3]) - (y[1] - y[3]) * L(1)) / (y[2] - y[3]);
  return L;
}

// Inverse of GETISOVEC: for the same nodes and frame it returns the cosine and sine. With moved
// nodes it follows the same material point relative to node 1, so the result need not have unit
// length.
ShVec2 GETFIBERDIRECTION(const ShVec2& L, const ShMat3& X, const ShMat3& BASE) {
  double x[4], y[4];
  planeCoords(X, BASE, x, y);
  ShVec2 r;
  r(1) = x[3] + (x[1] - x[3]) * L(1) + (x[2] - x[3]) * L(2);
  r(2) = y[3] + (y[1] - y[3]) * L(1) + (y[2] - y[3]) * L(2);
  return r;
}

// Gauss-Jordan elimination on M beside the identity; the right half ends as the inverse. M is
// copied first and INV is written only at the end, or zeroed after a message on failure.
void INVERT_MATRIX(const double* M, int N, double* INV) {
  const int W = 2 * N;
  std::vector<double> A(static_cast<std::size_t>(N) * W, 0.0);
  auto a = [&](int i, int j) -> double& { return A[(i - 1) + static_cast<std::size_t>(N) * (j - 1)]; };
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) a(i, j) = M[(i - 1) + N * (j - 1)];
    a(i, N + i) = 1.0;
  }
  auto fail = [&] {
    rt::writeList(0, {"Matrix is non - invertible"});
    for (int k = 0; k < N * N; ++k) INV[k] = 0.0;
  };
  for (int j = 1; j <= N - 1; ++j) {
    if (a(j, j) == 0.0) {
      if (a(j + 1, j) == 0.0) return fail();
      // Adding the lower row, right half included, makes the pivot nonzero without a row exchange
      // to undo later.
      for (int k = 1; k <= W; ++k) a(j, k) += a(j + 1, k);
    }
    for (int i = j + 1; i <= N; ++i) {
      const double f = a(i, j) / a(j, j);
      for (int k = j; k <= W; ++k) a(i, k) -= f * a(j, k);
    }
  }
  for (int l = 1; l <= N; ++l)
    if (a(l, l) == 0.0) return fail();
  for (int m = 1; m <= N; ++m) {
    const double d = a(m, m);
    for (int k = m; k <= W; ++k) a(m, k) /= d;
  }
  for (int k = N; k >= 2; --k)
    for (int m = 1; m <= k - 1; ++m) {
      const double f = a(m, k);
      // Column k - 1 of row k is already zero, so starting there changes nothing.
      for (int c = k - 1; c <= W; ++c) a(m, c) -= f * a(k, c);
    }
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) INV[(i - 1) + N * (j - 1)] = a(i, N + j);
}

// MODE 2 builds R = Rz(a1) Rx(a2) Rz(a3) from the angles; MODE 1 recovers them from R. Other modes
// change neither argument.
void EULERANGLE(ShMat3& R, ShVec3& ANGLES, int MODE) {
  if (MODE == 2) {
    const double c1 = std::cos(ANGLES(1)), s1 = std::sin(ANGLES(1));
    const double c2 = std::cos(ANGLES(2)), s2 = std::sin(ANGLES(2));
    const double c3 = std::cos(ANGLES(3)), s3 = std::sin(ANGLES(3));
    R(1, 1) = c1 * c3 - s1 * c2 * s3, R(2, 1) = s1 * c3 + c1 * c2 * s3, R(3, 1) = s2 * s3;
    R(1, 2) = -c1 * s3 - s1 * c2 * c3, R(2, 2) = c1 * c2 * c3 - s1 * s3, R(3, 2) = s2 * c3;
    R(1, 3) = s1 * s2, R(2, 3) = -c1 * s2, R(3, 3) = c2;
  } else if (MODE == 1) {
    const double toDeg = 180.0 / kPi;
    double th = 0.0;
    // Rounding can push R(3,3) slightly past 1 in size, where acos would return NaN.
    if (R(3, 3) >= 1.0)
      th = 0.0;
    else if (R(3, 3) <= -1.0)
      th = 180.0;
    else
      th = std::acos(R(3, 3)) * toDeg;
    // With no tilt only the sum of the first and third angles matters, so the first stays zero and
    // the third takes it all.
    double ph = 0.0;
    if (th != 0.0) {
      if (std::fabs(R(2, 3)) < kTiny)
        ph = R(1, 3) > 0.0 ? 90.0 : -90.0;
      else
        ph = std::atan(-R(1, 3) / R(2, 3)) * toDeg + (R(2, 3) > 0.0 ? 180.0 : 0.0);
    }
    const double cph = std::cos(ph / toDeg), sph = std::sin(ph / toDeg);
    // Undoing the first rotation leaves e = cos(ps) and f = sin(ps), whatever the tilt.
    const double e = R(1, 1) * cph + R(2, 1) * sph, f = -R(1, 2) * cph - R(2, 2) * sph;
    double ps = 0.0;
    if (std::fabs(e) < kTiny)
      ps = f > 0.0 ? 90.0 : -90.0;
    else
      ps = std::atan(f / e) * toDeg + (e < 0.0 ? 180.0 : 0.0);
    ANGLES(1) = ph * (kPi / 180.0);
    ANGLES(2) = th * (kPi / 180.0);
    ANGLES(3) = ps * (kPi / 180.0);
  }
}

// Inverts by cofactors for N = 2 or 3; a zero determinant or another N leaves AI as passed. For N
// = 2, AI must not overlap AD, because entries of AD are still read after the first write.
void DKTOPTINVERTMATRIX(int N, const double* AD, double* AI) {
  auto A = [&](int i, int j) { return AD[(i - 1) + N * (j - 1)]; };
  auto I = [&](int i, int j) -> double& { return AI[(i - 1) + N * (j - 1)]; };
  if (N == 2) {
    const double det = A(1, 1) * A(2, 2) - A(2, 1) * A(1, 2);
    if (det == 0.0) return;
    const double g = 1.0 / det;
    I(1, 1) = A(2, 2) * g, I(2, 2) = A(1, 1) * g, I(2, 1) = -A(2, 1) * g, I(1, 2) = -A(1, 2) * g;
  } else if (N == 3) {
    const double C11 = A(2, 2) * A(3, 3) - A(3, 2) * A(2, 3), C12 = A(3, 1) * A(2, 3) - A(2, 1) * A(3, 3),
                 C13 = A(2, 1) * A(3, 2) - A(3, 1) * A(2, 2);
    const double det = A(1, 1) * C11 + A(1, 2) * C12 + A(1, 3) * C13;
    if (det == 0.0) return;
    const double C21 = A(1, 3) * A(3, 2) - A(1, 2) * A(3, 3), C22 = A(1, 1) * A(3, 3) - A(3, 1) * A(1, 3),
                 C23 = A(1, 2) * A(3, 1) - A(1, 1) * A(3, 2), C31 = A(1, 2) * A(2, 3) - A(2, 2) * A(1, 3),
                 C32 = A(2, 1) * A(1, 3) - A(1, 1) * A(2, 3), C33 = A(1, 1) * A(2, 2) - A(2, 1) * A(1, 2);
    I(1, 1) = C11 / det, I(1, 2) = C21 / det, I(1, 3) = C31 / det;
    I(2, 1) = C12 / det, I(2, 2) = C22 / det, I(2, 3) = C32 / det;
    I(3, 1) = C13 / det, I(3, 2) = C23 / det, I(3, 3) = C33 / det;
  }
}

// The multiplier stays in double precision: rounded through single
// precision it costs the element area eight digits.
void MATDET(double* MATRIX, int N, double& DET) {
  // Elimination overwrites MATRIX, so callers needing it afterwards must pass a copy.
  auto M = [&](int i, int j) -> double& { return MATRIX[(i - 1) + N * (j - 1)]; };
  double sign = 1.0;
  for (int i = 1; i <= N - 1; ++i) {
    if (M(i, i) == 0.0) {
      int j = i + 1;
      while (j <= N && M(j, i) == 0.0) ++j;
      if (j > N) {
        DET = 0.0;
        return;
      }
      for (int k = 1; k <= N; ++k) std::swap(M(i, k), M(j, k));
      // Each row exchange flips the determinant's sign: rows (0,1), (1,0) become the identity and
      // give -1.
      sign = -sign;
    }
    for (int j = i + 1; j <= N; ++j) {
      const double m = M(j, i) / M(i, i);
      for (int k = i + 1; k <= N; ++k) M(j, k) -= m * M(i, k);
    }
  }
  DET = sign;
  for (int i = 1; i <= N; ++i) DET *= M(i, i);
}

void EVALELEMENTBASEXZINTERSECTION(const ShMat3& X, ShMat3& BASE) {
  BASE = ShMat3{};
  ShVec3 v12, v13;
  for (int j = 1; j <= 3; ++j) v12(j) = X(2, j) - X(1, j), v13(j) = X(3, j) - X(1, j);
  const ShVec3 z = unit(CROSS_PRODUCT(v12, v13));
  ShVec3 y, x;
  if (std::fabs(z(1)) != 1.0) {
    ShVec3 t;
    // t is the normal crossed with global X, so y is perpendicular to global X and x becomes the
    // projection of global X on the element plane.
    t(2) = z(3), t(3) = -z(2);
    y = unit(t);
    x = unit(CROSS_PRODUCT(y, z));
  } else {
    // A normal along global X leaves no such projection; y is then global Y, and x = (0, 0, -z1)
    // keeps the frame right-handed.
    y(2) = 1.0;
    x(3) = -z(1);
  }
  setRow(BASE, 1, x);
  setRow(BASE, 2, y);
  setRow(BASE, 3, z);
}

void EVALELEMENTBASEXPOINTINGTO12SIDE(const ShMat3& X, ShMat3& BASE) {
  BASE = ShMat3{};
  ShVec3 v12, v13;
  for (int j = 1; j <= 3; ++j) v12(j) = X(2, j) - X(1, j), v13(j) = X(3, j) - X(1, j);
  const ShVec3 z = unit(CROSS_PRODUCT(v12, v13));
  const ShVec3 x = unit(v12);
  // Node 3 gets a positive y in this frame because z follows the order 1, 2, 3.
  const ShVec3 y = unit(CROSS_PRODUCT(z, x));
  setRow(BASE, 1, x);
  setRow(BASE, 2, y);
  setRow(BASE, 3, z);
}

void EVALELEMAREA(double& AREA, const ShMat3& X, const ShMat3& BASE) {
  double x[4], y[4];
  for (int a = 1; a <= 3; ++a) {
    double d[4];
    // Here the node is the second index of X, the transpose of the layout used by the frame
    // builders.
    for (int k = 1; k <= 3; ++k) d[k] = X(k, a) - X(k, 1);
    x[a] = BASE(1, 1) * d[1] + BASE(1, 2) * d[2] + BASE(1, 3) * d[3];
    y[a] = BASE(2, 1) * d[1] + BASE(2, 2) * d[2] + BASE(2, 3) * d[3];
  }
  // The area is signed, positive when nodes 1, 2, 3 run counterclockwise in the frame: (0,0),
  // (2,0), (0,1) give 1.
  AREA = 0.5 * ((x[2] - x[1]) * (y[3] - y[1]) - (y[2] - y[1]) * (x[3] - x[1]));
}

}  // namespace zelk
