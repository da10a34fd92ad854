// Local axes, line shape functions, strain-displacement matrices and the
// element tangent of the beam, checked against closed forms and a finite
// difference of the internal forces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "beam/kinematics/local_axes.h"
#include "beam/kinematics/strain_matrices.h"
#include "runtime/stop.h"

namespace zelk {
namespace {

Mat3 triadOf(const Vec3& t, int icase) {
  Mat3 L;
  LOCAMVI(t, {0, 0, 0}, 0.0, icase, L, 1);
  return L;
}

Vec3 col(const Mat3& L, int j) { return {L(1, j), L(2, j), L(3, j)}; }

void expectNear(const Vec3& a, const Vec3& b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

TEST(BeamLocalAxes, TriadsOfTheConvention) {
  struct Case {
    const char* what;
    Vec3 t;
    int icase;
    Vec3 y, z;
  };
  const Case cases[] = {
      {"along +X", {2, 0, 0}, 1, {0, 1, 0}, {0, 0, 1}},
      {"along +Y", {0, 3, 0}, 1, {-1, 0, 0}, {0, 0, 1}},
      {"vertical up", {0, 0, 1}, 2, {0, -1, 0}, {1, 0, 0}},
      {"vertical down", {0, 0, -1}, 2, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Mat3 L = triadOf(c.t, c.icase);
    expectNear(col(L, 2), c.y, 1e-15);
    expectNear(col(L, 3), c.z, 1e-15);
  }
  // A skew member: y horizontal, z upwards, right-handed and orthonormal.
  const Mat3 L = triadOf({1.0, -2.0, 1.5}, 1);
  EXPECT_NEAR(L(3, 2), 0.0, 1e-15);
  EXPECT_GT(L(3, 3), 0.0);
  const Mat3 I = transpose(L) * L;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(I(i, j), i == j ? 1.0 : 0.0, 1e-14);
  expectNear(cross(col(L, 1), col(L, 2)), col(L, 3), 1e-15);
}

// The vertical test compares coordinates, not their magnitudes: a member
// from (-a, 0, h) to (a, 0, h) is horizontal, and one from (a, 0, 0) to
// (-a, 0, 1) is not vertical either.
TEST(BeamLocalAxes, OrientationFromSignedDifferences) {
  EXPECT_EQ(orientationCase({{-1, 0, 2}, {1, 0, 2}}), 1);
  EXPECT_EQ(orientationCase({{0, -1, 2}, {0, 1, 2}}), 1);
  EXPECT_EQ(orientationCase({{3, -2, 0}, {3, -2, 5}}), 2);
  EXPECT_EQ(orientationCase({{3, -2, 0}, {3, -2, 2}, {3, -2, 5}}), 2);
  EXPECT_EQ(orientationCase({{3, -2, 0}, {3, -2, 2}, {3.1, -2, 5}}), 1);
  const Mat3 L = triadOf({2, 0, 0}, orientationCase({{-1, 0, 2}, {1, 0, 2}}));
  expectNear(col(L, 2), {0, 1, 0}, 1e-15);
}

TEST(BeamLocalAxes, DegenerateAxisEndsTheRun) {
  Mat3 L;
  EXPECT_THROW(LOCAMVI({0, 0, 1}, {0, 0, 0}, 0.0, 1, L, 7), rt::RunStop);
  EXPECT_THROW(LOCAMVI({1, 0, 0}, {0, 0, 0}, 0.0, 2, L, 7), rt::RunStop);
}

TEST(BeamLineElement, ShapeFunctionsAndJacobian) {
  const double Lx = 4.0;
  const Vec3 two[2] = {{0, 0, 0}, {Lx, 0, 0}};
  for (double S : {-0.6, 0.0, 0.9}) {
    AxisPoint p;
    SFR1D_B3D(S, 2, p);
    JACOB1D_B3D(2, two, p, 1);
    EXPECT_DOUBLE_EQ(p.AXJAC, Lx / 2);
    EXPECT_DOUBLE_EQ(p.CARTD[0], -1 / Lx);
    EXPECT_DOUBLE_EQ(p.CARTD[1], 1 / Lx);
    EXPECT_DOUBLE_EQ(p.GPCOD[0], (1 + S) * Lx / 2);
  }
  // Quadratic: partition of unity, linear field reproduced, middle-node shift
  // makes the length factor vary.
  const Vec3 three[3] = {{0, 0, 0}, {1.5, 0, 0}, {4, 0, 0}};
  AxisPoint p;
  SFR1D_B3D(0.3, 3, p);
  EXPECT_NEAR(p.SHAPEN[0] + p.SHAPEN[1] + p.SHAPEN[2], 1.0, 1e-15);
  EXPECT_NEAR(p.DERIV[0] + p.DERIV[1] + p.DERIV[2], 0.0, 1e-15);
  JACOB1D_B3D(3, three, p, 1);
  const double dxds = 0.5 * (2 * 0.3 - 1) * 0 + (-2 * 0.3) * 1.5 + 0.5 * (2 * 0.3 + 1) * 4;
  EXPECT_NEAR(p.AXJAC, dxds, 1e-14);
  const Vec3 same[2] = {{1, 1, 1}, {1, 1, 1}};
  SFR1D_B3D(0.0, 2, p);
  EXPECT_THROW(JACOB1D_B3D(2, same, p, 9), rt::RunStop);
}

// The small-rotation matrix along X with the global triad, per node j:
// row 1 C at uX; 2 C at thY; 3 -C at thZ; 4 C at thX; 5 C at uY, -N at thZ;
// 6 C at uZ, N at thY.
TEST(BeamStrainMatrix, SmallRotationTimoshenkoRows) {
  const Vec3 xyz[2] = {{0, 0, 0}, {2, 0, 0}};
  AxisPoint p;
  SFR1D_B3D(-0.3, 2, p);
  JACOB1D_B3D(2, xyz, p, 1);
  BeamB B;
  BMAT1DS_B3D(B, Mat3::identity(), p, 2, 1);
  BeamB E;
  for (int j = 1; j <= 2; ++j) {
    const double C = p.CARTD[j - 1], N = p.SHAPEN[j - 1];
    const int c = 6 * (j - 1);
    E(1, c + 1) = C;
    E(2, c + 5) = C;
    E(3, c + 6) = -C;
    E(4, c + 4) = C;
    E(5, c + 2) = C;
    E(5, c + 6) = -N;
    E(6, c + 3) = C;
    E(6, c + 5) = N;
  }
  for (int k = 0; k < 6 * 18; ++k) EXPECT_DOUBLE_EQ(B.v[k], E.v[k]) << k;
  // Axial members: row 1, translations only.
  BMAT1DS_B3D(B, triadOf({1, 1, 0}, 1), p, 2, 30);
  for (int c = 1; c <= 18; ++c)
    for (int r = 1; r <= 6; ++r)
      if (r != 1 || (c - 1) % 6 >= 3) {
        EXPECT_EQ(B(r, c), 0.0);
      }
  EXPECT_THROW(BMAT1DS_B3D(B, Mat3::identity(), p, 2, 10), rt::RunStop);
}

// In the reference state the large-rotation matrix is the small-rotation
// one, curvature signs included: the two paths share one section matrix.
TEST(BeamStrainMatrix, LargeRotationMatrixAtTheReferenceStateIsTheSmallOne) {
  const Vec3 xyz[3] = {{0.3, -0.2, 0.1}, {1.1, 0.7, 0.9}, {2.0, 1.5, 1.6}};
  AxisPoint p;
  SFR1D_B3D(0.57, 3, p);
  JACOB1D_B3D(3, xyz, p, 1);
  const Mat3 L = triadOf(p.TRANF, 1);
  BeamB Bs, Bl;
  BMAT1DS_B3D(Bs, L, p, 3, 1);
  BMAT1DL_B3D(Bl, L, p.TRANF, p, 3, 1);
  for (int k = 0; k < 6 * 18; ++k)
    EXPECT_NEAR(Bl.v[k], Bs.v[k], 1e-12) << "row " << k % 6 + 1 << " col " << k / 6 + 1;
}

// Internal forces of one large-rotation element from a deformed state, and
// their central difference under each nodal perturbation (translation added
// to the position, rotation applied as a spatial increment) against the
// tangent of the state: material plus geometric stiffness.
struct ElementState {
  Vec3 x[3];      // current node positions
  Mat3 triad[2];  // current triads of the two points
  Mat3 curv[2];   // spatial curvature tensors
  double strat[2][6];
};

constexpr double kGaussP[2] = {-0.5773502691896257, 0.5773502691896257};

SectionMat coupledSection() {
  // A section whose principal axes are not the local ones (an angle):
  // bending about y and z coupled, and axial force coupled to bending.
  SectionMat D;
  const double d[6][6] = {{9.0, 0.8, -0.5, 0, 0, 0}, {0.8, 3.0, 1.1, 0, 0, 0}, {-0.5, 1.1, 2.0, 0, 0, 0},
                          {0, 0, 0, 1.5, 0, 0},      {0, 0, 0, 0, 4.0, 0.3},   {0, 0, 0, 0, 0.3, 3.5}};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) D(i + 1, j + 1) = d[i][j];
  return D;
}

void advance(ElementState& s, const Vec3 ref[3], const Vec3 rot[3], int nnode) {
  for (int g = 0; g < 2; ++g) {
    AxisPoint p;
    SFR1D_B3D(kGaussP[g], nnode, p);
    JACOB1D_B3D(nnode, ref, p, 1);
    Vec3 xp{};
    for (int a = 0; a < nnode; ++a)
      for (int i = 0; i < 3; ++i) xp[i] += p.CARTD[a] * s.x[a][i];
    double stran[6];
    DEFO1DL_B3D(xp, rot, p, nnode, s.triad[g], s.curv[g], stran, s.strat[g]);
  }
}

// Shape functions, axis derivative, strain matrix and stresses of point g.
struct PointEval {
  AxisPoint p;
  Vec3 xp{};
  BeamB B;
  double sig[6]{};
};

PointEval evalPoint(const ElementState& s, const Vec3 ref[3], int nnode, const SectionMat& D, int g) {
  PointEval e;
  SFR1D_B3D(kGaussP[g], nnode, e.p);
  JACOB1D_B3D(nnode, ref, e.p, 1);
  for (int a = 0; a < nnode; ++a)
    for (int i = 0; i < 3; ++i) e.xp[i] += e.p.CARTD[a] * s.x[a][i];
  BMAT1DL_B3D(e.B, s.triad[g], e.xp, e.p, nnode, 1);
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 6; ++k) e.sig[i] += D(i + 1, k + 1) * s.strat[g][k];
  return e;
}

std::vector<double> internalForces(const ElementState& s, const Vec3 ref[3], int nnode, const SectionMat& D) {
  std::vector<double> f(6 * nnode, 0.0);
  for (int g = 0; g < 2; ++g) {
    const PointEval e = evalPoint(s, ref, nnode, D, g);
    for (int c = 1; c <= 6 * nnode; ++c)
      for (int r = 1; r <= 6; ++r) f[c - 1] += e.p.AXJAC * e.B(r, c) * e.sig[r - 1];
  }
  return f;
}

TEST(BeamElementTangent, LargeRotationTangentIsTheDerivativeOfTheInternalForces) {
  const int nnode = 3;
  const Vec3 ref[3] = {{0, 0, 0}, {1.0, 0.2, 0.1}, {2.0, 0.3, 0.4}};
  const SectionMat D = coupledSection();
  ElementState s{};
  for (int a = 0; a < nnode; ++a) s.x[a] = ref[a];
  for (int g = 0; g < 2; ++g) {
    AxisPoint p;
    SFR1D_B3D(kGaussP[g], nnode, p);
    JACOB1D_B3D(nnode, ref, p, 1);
    s.triad[g] = triadOf(p.TRANF, 1);
  }
  // A deformed state: displaced nodes and a finite rotation field.
  const Vec3 u[3] = {{0.0, 0.0, 0.0}, {0.05, -0.12, 0.2}, {-0.1, 0.3, 0.5}};
  const Vec3 rot0[3] = {{0.0, 0.0, 0.0}, {0.3, -0.2, 0.4}, {0.5, 0.1, 0.9}};
  for (int a = 0; a < nnode; ++a)
    for (int i = 0; i < 3; ++i) s.x[a][i] += u[a][i];
  advance(s, ref, rot0, nnode);

  // Tangent at the state.
  BeamElemMat K;
  for (int g = 0; g < 2; ++g) {
    const PointEval e = evalPoint(s, ref, nnode, D, g);
    KMATRI_B3D(K, e.B, e.sig, e.p.AXJAC, D, 6 * nnode, true, s.triad[g], e.xp, e.p, nnode);
  }

  const double h = 1e-6;
  double worst = 0.0, scale = 0.0;
  for (int j = 1; j <= 6 * nnode; ++j) {
    const int a = (j - 1) / 6, d = (j - 1) % 6;
    std::vector<double> fp, fm;
    for (double sg : {1.0, -1.0}) {
      ElementState t = s;
      Vec3 drot[3] = {};
      if (d < 3)
        t.x[a][d] += sg * h;
      else
        drot[a][d - 3] = sg * h;
      advance(t, ref, drot, nnode);
      (sg > 0 ? fp : fm) = internalForces(t, ref, nnode, D);
    }
    for (int i = 1; i <= 6 * nnode; ++i) {
      const double fd = (fp[i - 1] - fm[i - 1]) / (2 * h);
      worst = std::fmax(worst, std::fabs(fd - K(i, j)));
      scale = std::fmax(scale, std::fabs(K(i, j)));
    }
  }
  EXPECT_LT(worst, 1e-6 * scale) << "largest tangent entry " << scale;
}

TEST(BeamStrains, SmallRotationStrainsAndTheirChange) {
  BeamB B;
  B(1, 1) = -0.5;
  B(1, 7) = 0.5;
  B(3, 12) = 2.0;
  const double u[12] = {0.1, 0, 0, 0, 0, 0, 0.4, 0, 0, 0, 0, 0.25};
  double stran[6], strat[6] = {0.05, 0, 0.1, 0, 0, 0};
  DEFO1DS_B3D(B, u, 12, 6, stran, strat);
  EXPECT_DOUBLE_EQ(strat[0], 0.15);
  EXPECT_DOUBLE_EQ(stran[0], 0.10);
  EXPECT_DOUBLE_EQ(strat[2], 0.5);
  EXPECT_DOUBLE_EQ(stran[2], 0.4);
  DEFO1DS_B3D(B, u, 12, 6, stran, strat);
  EXPECT_DOUBLE_EQ(stran[0], 0.0);
}

}  // namespace
}  // namespace zelk
