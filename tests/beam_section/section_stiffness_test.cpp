// Section stiffness against hand calculation: the material matrix, the patch
// section matrix, the stored section record and the tensor rotations.
#include <cmath>

#include "beam_input/beam_fixture.h"

namespace zelk::testb3d {
namespace {

constexpr double kE = 2.0e11, kNu = 0.3;

class SectionStiffness : public Beam {
 protected:
  // One rectangle b (along Y) x h (along Z) of one material card; then the
  // section record of section 1 unpacked.
  void build(const std::string& card, double b, double h) {
    begin(model(card), sectionFile({rectangle(0.0, b, 0.0, h, 1, 1)}));
    ASSERT_EQ(run([&] {
                sections();
                CALCIN_B3D();
              }),
              0)
        << message();
    BASE4_B3D(1, 0, 0, 2);
    X.allocate(6, 6);
    XI.allocate(6, 6);
    COMPON_B3D(&wb3->VB4(cb3->KVDMANX + 1), X, 1);
    COMPON_B3D(&wb3->VB4(cb3->KVDMANXI + 1), XI, 1);
  }
  rt::Array<double> X, XI;
};

TEST(SectionMaterial, IsotropicMaterialMatrix) {
  resetBeamState();
  cb3->LPACK = 21;
  ctl->NTYPE = 2;
  mb3.AREA.allocate(1, 1);
  cb3->LSECC = cb3->JTRAP = 1;
  double X[21], B[21];
  MODAN_B3D(X, B, 1, 0.25, 0.25, 1, 0.25, 0.25, 1, 0.25, 0.25, 0.4, 0.4, 0.4);
  // lambda + 2 mu = 1.2 and lambda = 0.4 for E = 1, nu = 0.25.
  for (int k : {0, 6, 15}) EXPECT_NEAR(B[k], 1.2, 1e-15);
  for (int k : {1, 3, 8}) EXPECT_NEAR(B[k], 0.4, 1e-15);
  for (int k : {11, 18, 20}) EXPECT_EQ(B[k], 0.4);
  EXPECT_EQ(B[2], 0.0);
}

TEST_F(SectionStiffness, RectangleSectionMatrixAndItsInverse) {
  const double b = 0.1, h = 0.2, G = kE / (2 * (1 + kNu)), A = b * h;
  build(materialCard(1, kE, kNu, 7850.0), b, h);
  const double Iz = b * h * h * h / 12, Iy = h * b * b * b / 12;  // about Y (offsets in Z), about Z
  const double k = 4.0 / 9.0;                                     // one sample per patch
  EXPECT_NEAR(X(1, 1) / (kE * A), 1.0, 1e-12);
  EXPECT_NEAR(X(2, 2) / (kE * Iz), 1.0, 1e-6);
  EXPECT_NEAR(X(3, 3) / (kE * Iy), 1.0, 1e-6);
  // Torsion G k Ip (not Saint-Venant), both shear factors 4/9.
  EXPECT_NEAR(X(4, 4) / (G * k * (Iy + Iz)), 1.0, 1e-6);
  EXPECT_NEAR(X(5, 5) / (G * k * A), 1.0, 1e-6);
  EXPECT_NEAR(X(6, 6) / (G * k * A), 1.0, 1e-6);
  EXPECT_NEAR(X(1, 2), 0.0, 1e-6 * kE * A);  // taken about the mechanical centre
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      double s = 0;
      for (int l = 1; l <= 6; ++l) s += X(i, l) * XI(l, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9) << i << j;
    }
  EXPECT_NEAR(mdl.DENSV(1), 7850.0 * A, 1e-9);
  for (int w = 1; w <= 21; ++w) EXPECT_EQ(wb3->VB4(cb3->KVDMANBI + w), 0.0);
}

TEST_F(SectionStiffness, MaterialAxesTurnTheMaterialMatrixNotTheSectionMatrix) {
  const double b = 0.1, h = 0.2;
  // An orthotropic card (Eyy = E / 2, no Poisson effect) turned 90 degrees about Z.
  build(materialCard(1, kE, 0.0, 7850.0, 1.0, "90 0 0", "1 1 1 1 1 1", "2 2 0 1 1 1", kE / 2), b, h);
  // The section matrix relates generalised strains: EA stays EA, EI stays EI.
  EXPECT_NEAR(X(1, 1) / (kE * b * h), 1.0, 1e-12);
  EXPECT_NEAR(X(2, 2) / (kE * b * h * h * h / 12), 1.0, 1e-6);
  // The material matrix of the component record is turned: xx takes yy's modulus.
  BASE4_B3D(1, 1, 1, 2);
  rt::Array<double> B(6, 6);
  COMPON_B3D(&wb3->VB4(cb3->KVDMANB + 1), B, 1);
  EXPECT_NEAR(B(1, 1) / (kE / 2), 1.0, 1e-12);
  EXPECT_NEAR(B(2, 2) / kE, 1.0, 1e-12);
  EXPECT_NEAR(wb3->VB4(cb3->KROT + 2), -1.0, 1e-15);  // R(1,2) of 90 degrees about Z
}

TEST_F(SectionStiffness, ZeroStrengthRatiosNeedNoInverse) {
  build(materialCard(1, kE, kNu, 7850.0, 1.0, "0 0 0", "1 0 1 0 1 1"), 0.1, 0.2);
  EXPECT_NEAR(X(1, 1) / (kE * 0.02), 1.0, 1e-12);
  BASE4_B3D(1, 1, 1, 2);
  EXPECT_EQ(wb3->VB4(cb3->KASMTI + 8), 0.0);  // (2,2): ratio 0 maps to nothing
  EXPECT_EQ(wb3->VB4(cb3->KASMTI + 1), 1.0);
}

TEST(VoigtRotation, PushForwardAndPullBack) {
  resetBeamState();
  ctl->NSTR1 = 6;
  auto filled = [] {
    rt::Array<double> C(6, 6);
    for (int i = 1; i <= 6; ++i)
      for (int j = i; j <= 6; ++j) C(i, j) = C(j, i) = 1.0 + i + 0.1 * j * j;
    return C;
  };
  // 90 degrees about z: x -> y.
  const double R[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  rt::Array<double> C = filled(), D = filled();
  PFB_C_B3D(D, R, 1);
  EXPECT_NEAR(D(1, 1), C(2, 2), 1e-12);
  EXPECT_NEAR(D(2, 2), C(1, 1), 1e-12);
  EXPECT_NEAR(D(5, 5), C(6, 6), 1e-12);
  EXPECT_NEAR(D(1, 3), -C(2, 3), 1e-12);
  EXPECT_NEAR(D(1, 5), -C(2, 6), 1e-12);
  // Pull-back undoes the push-forward; variants 3 and 5 equal 1 for a rotation.
  PFB_C_B3D(D, R, 2);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(D(i, j), C(i, j), 1e-12);
  rt::Array<double> E3 = filled(), E1 = filled();
  PFB_C_B3D(E3, R, 3);
  PFB_C_B3D(E1, R, 1);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(E3(i, j), E1(i, j), 1e-12);
  // An isotropic tensor is unchanged by any rotation.
  rt::Array<double> I(6, 6), J(6, 6);
  const double lam = 0.4, mu = 0.4;
  for (int i : {1, 2, 4})
    for (int j : {1, 2, 4}) I(i, j) = lam + (i == j ? 2 * mu : 0.0);
  for (int i : {3, 5, 6}) I(i, i) = mu;
  J = I;
  const double c = std::cos(0.7), s = std::sin(0.7), ct = std::cos(0.3), st = std::sin(0.3);
  const double Q[9] = {c, s, 0, -s * ct, c * ct, st, s * st, -c * st, ct};
  PFB_C_B3D(J, Q, 1);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(J(i, j), I(i, j), 1e-14);
  // F = 2 I: the push-forward scales by 16, the mixed variants leave it.
  const double F2[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
  rt::Array<double> P = filled(), M = filled();
  PFB_C_B3D(P, F2, 1);
  PFB_C_B3D(M, F2, 4);
  EXPECT_NEAR(P(3, 5), 16 * C(3, 5), 1e-12);
  EXPECT_NEAR(M(3, 5), C(3, 5), 1e-12);
}

}  // namespace
}  // namespace zelk::testb3d
