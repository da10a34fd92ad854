/*
 * Checks the small numerical helpers: component index maps, the rotation matrix of three angles,
 * integration point selectors, mixture properties, a matrix product and an inverse. Expected
 * values are worked out by hand or follow from identities such as A * inv(A) = I. The selectors
 * and mixtures take their input from the shared ctl and mdl, which the tests fill before each
 * call. Matrices held in rt::Array are indexed from 1, while those in plain arrays are
 * column-major from 0.
 */
#include "core/numerics/numeric_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core_fixture.h"
#include "runtime/stop.h"

namespace zelk::test {
namespace {

TEST(VoigtMaps, ComponentOrderXxYyXyZzXzYz) {
  // The in-plane shear comes before zz: i = 3 gives (1, 2) and i = 4 gives (3, 3).
  const int k[] = {1, 2, 1, 3, 1, 2}, l[] = {1, 2, 2, 3, 3, 3};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(KF(i), k[i - 1]) << i;
    EXPECT_EQ(LF(i), l[i - 1]) << i;
  }
}

// Angles are in degrees. The matrix is allocated here because CALRME receives it as an argument to
// fill.
rt::Array<double> rotation(double phi, double theta, double psi) {
  rt::Array<double> R(3, 3);
  CALRME(phi, theta, psi, R);
  return R;
}

TEST(Calrme, RotationsAboutZXZ) {
  const auto I = rotation(0, 0, 0);
  // Zero angles must give exact ones and zeros. At 90 degrees the cosine of the rounded angle is
  // about 6e-17, hence the tolerances further down.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(I(i, j), i == j ? 1.0 : 0.0);

  // PHI = 90: the local x axis is the global y axis.
  const auto R = rotation(90, 0, 0);
  EXPECT_NEAR(R(1, 1), 0.0, 1e-15);
  EXPECT_NEAR(R(2, 1), 1.0, 1e-15);
  EXPECT_NEAR(R(1, 2), -1.0, 1e-15);
  EXPECT_NEAR(R(3, 3), 1.0, 1e-15);

  // THETA = 90 about x: the local z axis is the global -y axis.
  const auto X = rotation(0, 90, 0);
  EXPECT_NEAR(X(2, 3), -1.0, 1e-15);
  EXPECT_NEAR(X(3, 2), 1.0, 1e-15);

  // With THETA = 0 only PHI + PSI matters.
  const auto A = rotation(30, 0, 20), B = rotation(50, 0, 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(A(i, j), B(i, j), 1e-15);

  // Any angles give an orthonormal matrix with determinant +1.
  const auto G = rotation(17, 63, -41);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0;
      for (int k = 1; k <= 3; ++k) s += G(k, i) * G(k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
    }
  // The column products above would also accept a reflection, whose determinant is -1.
  const double det = G(1, 1) * (G(2, 2) * G(3, 3) - G(2, 3) * G(3, 2)) -
                     G(1, 2) * (G(2, 1) * G(3, 3) - G(2, 3) * G(3, 1)) +
                     G(1, 3) * (G(2, 1) * G(3, 2) - G(2, 2) * G(3, 1));
  EXPECT_NEAR(det, 1.0, 1e-14);
}

class GaussIndex : public CoreTest {};

TEST_F(GaussIndex, SelectorsPickAbscissaAndWeightEntries) {
  struct Case {
    int ngauy, ntype, ninte, nnode, I, J, expect;
  } cases[] = {
      {2, 1, 0, 8, 1, 2, 2},  // count not 1: the point itself
      {2, 5, 4, 6, 3, 3, 3},  //
      {1, 1, 0, 6, 1, 2, 1},  // types 1 and 2
      {1, 2, 4, 6, 3, 2, 1},  //
      {1, 5, 4, 6, 3, 2, 2},  // rule 4: direction 3 takes entry 2
      {1, 5, 4, 6, 1, 2, 1},  //
      {1, 5, 0, 6, 1, 2, 3},  // 6-node element, direction 1
      {1, 5, 0, 8, 1, 2, 1},  //
      {1, 5, 0, 8, 2, 1, 2},  //
      {1, 5, 0, 8, 3, 1, 1},  //
  };
  // The rows also fix which condition wins. A count of 2 returns J even for type 5 with rule 4,
  // and rule 4 goes before the 6-node case: direction 1 then gives 1, where rule 0 gives 3.
  for (const Case& c : cases) {
    ctl->NGAUY = c.ngauy;
    ctl->NTYPE = c.ntype;
    ctl->NINTE = c.ninte;
    ctl->NNODE = c.nnode;
    EXPECT_EQ(IEQFU(c.I, c.J), c.expect) << c.ngauy << " " << c.ntype << " " << c.ninte << " " << c.I;
  }
  // With a single point any requested index must fall back to entry 1; with three, index 3 is
  // kept. Only J = 3 is tried here.
  ctl->NGAUX = 1;
  EXPECT_EQ(JEQFU(3), 1);
  ctl->NGAUX = 3;
  EXPECT_EQ(JEQFU(3), 3);
}

class CompositeMixture : public CoreTest {
 protected:
  // Composite 1: layer 1 (fraction 0.25) of materials 1 and 2 (0.4 / 0.6),
  // layer 2 (fraction 0.75) of material 3 alone.
  void SetUp() override {
    CoreTest::SetUp();
    mdl.PROPS.allocate(3, 100);
    mdl.NTINT.allocate(3);
    // The values differ from material to material, so that a wrong index changes the sums:
    // densities 1000, 2000 and 3000, property 33 as 10, 20 and 30, codes 2, 3 and 4.
    for (int m = 1; m <= 3; ++m) {
      mdl.PROPS(m, 4) = 1000.0 * m;  // density
      mdl.PROPS(m, 33) = 10.0 * m;
      mdl.PROPS(m, 35) = 0.5;
      mdl.NTINT(m) = m + 1;  // material 1 has code 2
    }
    mdl.NULAY.allocate(1);
    mdl.NULAY(1) = 2;
    mdl.NUCOM.allocate(1);
    mdl.NUCOM(1) = 2;
    // Component counts by layer. NUCOM above holds the single count used when this table is not
    // allocated.
    mdl.NUCOMF.allocate(1, 2);
    mdl.NUCOMF(1, 1) = 2;
    mdl.NUCOMF(1, 2) = 1;
    mdl.PVLAY.allocate(1, 2);
    mdl.PVLAY(1, 1) = 0.25;
    mdl.PVLAY(1, 2) = 0.75;
    mdl.LCPRO.allocate(1, 2, 5);
    // Layer 2 has room for three components although it starts with one, because the NT test fills
    // the other two.
    mdl.PARTV.allocate(1, 2, 3);
    mdl.LCPRO(1, 1, 1) = 1;
    mdl.LCPRO(1, 1, 2) = 2;
    mdl.LCPRO(1, 2, 1) = 3;
    mdl.PARTV(1, 1, 1) = 0.4;
    mdl.PARTV(1, 1, 2) = 0.6;
    mdl.PARTV(1, 2, 1) = 1.0;
    mdl.TYLAY.allocate(1, 2);
    for (auto& t : mdl.TYLAY) t = rt::fpad("P", 64);
    ctl->IMATC = 1;
  }
};

TEST_F(CompositeMixture, VolumeWeightedOverLayersAndComponents) {
  double v = 0;
  PROCOM_V(v, 4);
  // 0.25 x 1600 + 0.75 x 3000 = 2650.
  EXPECT_NEAR(v, 0.25 * (0.4 * 1000 + 0.6 * 2000) + 0.75 * 3000, 1e-9);
  PROCOM_V(v, 33);  // material 1 (code 2) does not count
  // 0.25 x 12 + 0.75 x 30 = 25.5. The fraction 0.4 of material 1 is dropped without rescaling the
  // 0.6 of material 2.
  EXPECT_NEAR(v, 0.25 * (0.6 * 20) + 0.75 * 30, 1e-12);
}

TEST_F(CompositeMixture, NtLayersCountThreeComponentsAndMissingTableUsesNucom) {
  // NUCOMF still says 1 for this layer, so the type must override it: 0.5 x 3000 + 0.25 x 1000 +
  // 0.25 x 2000 = 2250.
  mdl.TYLAY(1, 2) = rt::fpad("NT", 64);
  mdl.LCPRO(1, 2, 2) = 1;
  mdl.LCPRO(1, 2, 3) = 2;
  mdl.PARTV(1, 2, 1) = 0.5;
  mdl.PARTV(1, 2, 2) = 0.25;
  mdl.PARTV(1, 2, 3) = 0.25;
  double v = 0;
  PROCOM_V(v, 4);
  EXPECT_NEAR(v, 0.25 * 1600 + 0.75 * (1500 + 250 + 500), 1e-9);

  // The missing table also takes precedence over the NT type: the third component, 0.25 of
  // material 2, no longer counts.
  mdl.NUCOMF.deallocate();  // every layer then has NUCOM = 2 components
  PROCOM_V(v, 4);
  EXPECT_NEAR(v, 0.25 * 1600 + 0.75 * (0.5 * 3000 + 0.25 * 1000), 1e-9);
}

TEST_F(CompositeMixture, SingleLayerFormWeighsByProperty35) {
  // This form runs over materials 1 to NCOMP, each weighted by its own property 35; the layer
  // fractions do not enter.
  ctl->NCOMP = 2;
  double v = 0;
  PROCOM(v, 4);
  EXPECT_NEAR(v, 0.5 * 1000 + 0.5 * 2000, 1e-12);
}

TEST(Promat, ProductWithTransposeOfSecondFactor) {
  // X 2x3, Y 2x3 (column-major): R = X * Y^T.
  const double X[] = {1, 4, 2, 5, 3, 6};  // rows (1 2 3), (4 5 6)
  const double Y[] = {1, 0, 0, 1, 1, 1};  // rows (1 0 1), (0 1 1)
  // Filled with nines so that a product added to the old contents instead of replacing them would
  // show.
  double R[4] = {9, 9, 9, 9};
  PROMAT(R, X, Y, 2, 2, 3);
  EXPECT_EQ(R[0], 4);   // (1 2 3).(1 0 1)
  EXPECT_EQ(R[1], 10);  // (4 5 6).(1 0 1)
  EXPECT_EQ(R[2], 5);   // (1 2 3).(0 1 1)
  EXPECT_EQ(R[3], 11);
  // With no common columns the sum is empty, and the 4 left by the previous call must become 0.
  PROMAT(R, X, Y, 2, 2, 0);
  EXPECT_EQ(R[0], 0);
}

class Inverse : public CoreTest {};

TEST_F(Inverse, GaussJordanGivesTheInverse) {
  // A symmetric positive-definite 3x3 matrix: A * inv(A) = I.
  const double A0[] = {4, 1, 2, 1, 3, 0, 2, 0, 5};
  double A[9], B[9];
  // The routine gets a copy, so the check below can use the original A0 whatever happens to A.
  std::copy(A0, A0 + 9, A);
  INGAUS_V3D(A, B, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += A0[i + 3 * k] * B[k + 3 * j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
    }
}

TEST_F(Inverse, TinyDiagonalsAreRaisedNotExchanged) {
  double A[] = {2, 0, 0, 0};  // diag(2, 0)
  double B[4];
  INGAUS_V3D(A, B, 2);
  EXPECT_EQ(B[0], 0.5);
  // Compared exactly, so the value that replaces a zero diagonal is part of the expected
  // behaviour.
  EXPECT_EQ(B[3], 1.0 / 1.0000000036274937e-15);

  double P[] = {0, 1, 1, 0};  // would need a row exchange
  INGAUS_V3D(P, B, 2);
  // Inverse of [[e, 1], [1, e]] with e = 1e-15: off-diagonal terms 1/(1 - e^2).
  EXPECT_NEAR(B[1], 1.0, 1e-12);
  EXPECT_NEAR(B[2], 1.0, 1e-12);
}

TEST_F(Inverse, PivotLostInEliminationEndsTheRun) {
  rt::open(2, "run.mec.sal");
  // The given diagonals are 1 and need no raising; the zero appears later, as 1 - 1 x 1, and has
  // to be caught as a lost pivot.
  double A[] = {1, 1, 1, 1};  // singular: the second pivot becomes 0
  double B[4];
  try {
    INGAUS_V3D(A, B, 2);
    FAIL() << "the run should have ended";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
  EXPECT_NE(readFile("run.mec.sal").find(" -->        >>>> ERROR EN LA RUTINA DE INVERSION DE MATRICES"),
            std::string::npos);
}

}  // namespace
}  // namespace zelk::test
