// Principal values against tensors with known eigenvalues, and the
// deformed-configuration measures against homogeneous deformations.
#include <cmath>

#include "model3d_fixture.h"
#include "runtime/fpenv.h"
#include "solid3d/output/output3d.h"

namespace {

using namespace zelk;
using namespace zelk::testing3d;

// Voigt vector (xx, yy, xy, zz, xz, yz) of Q diag(l) Q^T.
std::array<double, 6> rotated(const double l[3], const double Q[3][3]) {
  double T[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) T[i][j] += Q[i][k] * l[k] * Q[j][k];
  return {T[0][0], T[1][1], T[0][1], T[2][2], T[0][2], T[1][2]};
}

TEST(PrincipalValues, ThreeDimensionalFormulaGivesEigenvaluesInDescendingOrder) {
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double Rz[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  // A general orthogonal matrix: product of rotations about z and x.
  const double a = std::cos(1.1), b = std::sin(1.1);
  const double Rx[3][3] = {{1, 0, 0}, {0, a, -b}, {0, b, a}};
  double Q[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) Q[i][j] += Rz[i][k] * Rx[k][j];
  const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  struct Case {
    double l[3];
    const double (*q)[3];
    double want[3];
  };
  const Case cases[] = {
      {{3, -1, 2}, Q, {3, 2, -1}},
      {{250, 250, -40}, Q, {250, 250, -40}},  // two equal values
      {{100, 0, 0}, I, {100, 0, 0}},          // uniaxial tension
      {{-100, 0, 0}, I, {0, 0, -100}},        // uniaxial compression
      {{1e-3, -2e-3, 5e-4}, Rz, {1e-3, 5e-4, -2e-3}},
  };
  ctl->NTYPE = 6;
  for (const Case& k : cases) {
    auto S = rotated(k.l, k.q);
    double D[4] = {9, 9, 9, 9};
    PRINSI_V3D(S.data(), D);
    const double scale = std::max({std::fabs(k.want[0]), std::fabs(k.want[2]), 1e-300});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(D[i], k.want[i], 1e-6 * scale) << k.l[0];
    EXPECT_EQ(D[3], 0.0);
  }
  // Pure shear tau in xy: +tau, 0, -tau.
  double shear[6] = {0, 0, 7, 0, 0, 0}, D[4];
  PSTRE3_V3D(shear, D);
  EXPECT_NEAR(D[0], 7, 1e-12);
  EXPECT_NEAR(D[1], 0, 1e-12);
  EXPECT_NEAR(D[2], -7, 1e-12);
  // A hydrostatic state has no deviator: the stored normals, unordered.
  double hyd[6] = {2, 2, 0, 2, 0, 0};
  PSTRE3_V3D(hyd, D);
  EXPECT_EQ(D[0], 2);
  EXPECT_EQ(D[1], 2);
  EXPECT_EQ(D[2], 2);
}

TEST(PrincipalValues, PlaneFormulaAndItsAngle) {
  struct Case {
    double sxx, syy, sxy, s1, s2, angle;
  };
  const Case cases[] = {
      {5, 5, 2, 7, 3, 0.7853981635},                                            // |c| small: fixed 45 degrees
      {1, 3, 0, 3, 1, 1.570796327},                                             // SYY > SXX: shifted
      {4, 0, -2, 2 + std::sqrt(8.0), 2 - std::sqrt(8.0), -std::atan(1.0) / 2},  // SXY < 0
  };
  for (const Case& k : cases) {
    double s1, s2, ang;
    PSTRE2_V3D(k.sxx, k.syy, k.sxy, s1, s2, ang);
    EXPECT_NEAR(s1, k.s1, 1e-12);
    EXPECT_NEAR(s2, k.s2, 1e-12);
    EXPECT_NEAR(ang, k.angle, 1e-12);
  }
  // Other element types: in-plane values, the out-of-plane normal passed through.
  ctl->NTYPE = 4;
  double S[6] = {5, 5, 2, 9, 0, 0}, D[4];
  PRINSI_V3D(S, D);
  EXPECT_NEAR(D[0], 7, 1e-12);
  EXPECT_NEAR(D[1], 3, 1e-12);
  EXPECT_EQ(D[2], 9);
  EXPECT_EQ(D[3], 0.7853981635);
  ctl->reset();
}

class LargeStrainMeasures : public Model3DTest {
 protected:
  // One unit-cube hexahedron under the homogeneous deformation x = F X.
  void deform(const double F[3][3]) {
    build(unitCube(), {Elem{8, 2, {1, 2, 3, 4, 5, 6, 7, 8}}});
    ctl->LARGE = 1;
    auto X = unitCube();
    for (int n = 1; n <= 8; ++n)
      for (int i = 0; i < 3; ++i) {
        double x = 0;
        for (int j = 0; j < 3; ++j) x += F[i][j] * X[n - 1][j];
        mdl.TDISP(3 * (n - 1) + i + 1, 1) = x - X[n - 1][i];
      }
    BASE5O_V3D(1);
  }
};

TEST_F(LargeStrainMeasures, StretchAlongX) {
  const double lam = 1.5;
  const double F[3][3] = {{lam, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  deform(F);
  // Green-Lagrange (l^2 - 1)/2 becomes Almansi (l^2 - 1)/(2 l^2).
  double E[6] = {(lam * lam - 1) / 2, 0, 0, 0, 0, 0};
  ALMANS_V3D(E, 1, 3);
  EXPECT_NEAR(E[0], (lam * lam - 1) / (2 * lam * lam), 1e-12);
  for (int i = 1; i < 6; ++i) EXPECT_NEAR(E[i], 0, 1e-12);
  // S11 = 10: Cauchy l^2 S / J = l S, Kirchhoff l^2 S, first Piola-Kirchhoff l S.
  struct Case {
    int mode;
    double want;
  };
  for (Case k : {Case{1, lam * 10}, Case{2, lam * lam * 10}, Case{0, lam * 10}}) {
    double S[6] = {10, 0, 0, 0, 0, 0};
    CAUCHY_V3D(S, 1, 5, k.mode);
    EXPECT_NEAR(S[0], k.want, 1e-11) << k.mode;
    for (int i = 1; i < 6; ++i) EXPECT_NEAR(S[i], 0, 1e-11);
  }
}

TEST_F(LargeStrainMeasures, SimpleShearFirstPiolaKeepsTheLowerTriangle) {
  const double g = 0.4;
  const double F[3][3] = {{1, g, 0}, {0, 1, 0}, {0, 0, 1}};  // J = 1
  deform(F);
  // S = tau in xy: P = F S = [[g tau, tau, 0], [tau, 0, 0], [0, 0, 0]];
  // sigma = F S F^T = [[2 g tau, tau, 0], [tau, 0, 0], [0, 0, 0]].
  const double tau = 3;
  double P[6] = {0, 0, tau, 0, 0, 0};
  CAUCHY_V3D(P, 1, 1, 3);
  const double wantP[6] = {g * tau, 0, tau, 0, 0, 0};
  double C[6] = {0, 0, tau, 0, 0, 0};
  CAUCHY_V3D(C, 1, 1, 1);
  const double wantC[6] = {2 * g * tau, 0, tau, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(P[i], wantP[i], 1e-12) << i;
    EXPECT_NEAR(C[i], wantC[i], 1e-12) << i;
  }
}

TEST_F(LargeStrainMeasures, RigidTranslationAndOtherElementTypesLeaveValuesAlone) {
  build(unitCube(), {Elem{8, 2, {1, 2, 3, 4, 5, 6, 7, 8}}});
  ctl->LARGE = 1;
  for (int q = 1; q <= ctl->NEQNS; ++q) mdl.TDISP(q, 1) = (q % 3 == 1) ? 0.7 : -0.2;
  BASE5O_V3D(1);
  const double E0[6] = {1e-3, 2e-3, 3e-3, 4e-3, 5e-3, 6e-3};
  double E[6];
  std::copy(E0, E0 + 6, E);
  ALMANS_V3D(E, 1, 8);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(E[i], E0[i], 1e-15);
  for (int mode : {1, 2, 3}) {
    double S[6];
    std::copy(E0, E0 + 6, S);
    CAUCHY_V3D(S, 1, 2, mode);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(S[i], E0[i], 1e-15);
  }
  ctl->NTYPE = 30;
  double S[6];
  std::copy(E0, E0 + 6, S);
  CAUCHY_V3D(S, 1, 2, 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(S[i], E0[i]);
}

}  // namespace
