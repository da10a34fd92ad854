// Elastic tensors of the shell: strain transformation, material tensors,
// layer rules and laminate matrices against closed forms and classical
// lamination theory.
#include "shell/tensors/shell_tensors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "support/lamination.h"
#include "support/scratch_dir.h"
#include "support/shell_model.h"

namespace zelk {
namespace {

using testsupport::buildShellModel;
using testsupport::isotropicShellMaterial;
using testsupport::orthotropicLamina;
using testsupport::qbar;
using testsupport::ShellLayerSpec;
using testsupport::ShellModelSpec;

double at(const double* M, int i, int j) { return M[(i - 1) + 3 * (j - 1)]; }

TEST(ShellTensorUtils, StrainTransformationOfQuarterAndEighthTurns) {
  struct Case {
    double angle;
    double rows[9];  // row by row
  } cases[] = {{0.0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
               {90.0, {0, 1, 0, 1, 0, 0, 0, 0, -1}},
               {45.0, {0.5, 0.5, 0.5, 0.5, 0.5, -0.5, -1, 1, 0}}};
  for (const Case& c : cases) {
    double T[9];
    DKTOPTEVALROTATIONMATRIX2DCASE(c.angle, T);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(at(T, i, j), c.rows[3 * (i - 1) + (j - 1)], 1e-15) << c.angle;
  }
  // The engineering strain of a field e = (1, 0, 0) seen in axes turned by 30 degrees.
  double T[9], e[3] = {1, 0, 0}, r[3];
  DKTOPTEVALROTATIONMATRIX2DCASE(30.0, T);
  for (int i = 0; i < 3; ++i) r[i] = T[i] * e[0];
  EXPECT_NEAR(r[0], 0.75, 1e-15);
  EXPECT_NEAR(r[1], 0.25, 1e-15);
  EXPECT_NEAR(r[2], -std::sqrt(3.0) / 2.0, 1e-15);
}

TEST(ShellTensorUtils, PackingFormsAndCongruence) {
  double M[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9}, V[9], B[9];  // M(i,j) = 3(i-1)+j
  DKTOPTSWITCHVECTTOMXT(V, M, 9, 1, 2, 3);
  EXPECT_EQ(V[1], 2.0);  // (1,2)
  EXPECT_EQ(V[3], 4.0);  // (2,1)
  DKTOPTSWITCHVECTTOMXT(V, M, 6, 0, 2, 3);
  DKTOPTSWITCHVECTTOMXT(V, B, 6, 0, 1, 3);
  EXPECT_EQ(at(B, 2, 1), 2.0);  // the upper triangle mirrored
  EXPECT_EQ(at(B, 3, 3), 9.0);
  // MODE 2 gives R^T A R: with R a 90-degree strain turn the xx and yy terms swap.
  double A[9] = {10, 1, 0, 1, 20, 0, 0, 0, 3}, R[9];
  DKTOPTEVALROTATIONMATRIX2DCASE(90.0, R);
  DKTOPTROTATEGLOBALTOLOCAL(A, R, 3, 2);
  EXPECT_NEAR(at(A, 1, 1), 20.0, 1e-12);
  EXPECT_NEAR(at(A, 2, 2), 10.0, 1e-12);
  EXPECT_NEAR(at(A, 3, 3), 3.0, 1e-12);
}

TEST(ShellMaterialTensors, OrthotropicPlaneStressColumn) {
  auto p = isotropicShellMaterial(200.0, 0.3, 50.0);
  p[36] = 100.0;
  p[35] = 0.15;
  double col[84] = {};
  planeStressMaterialColumn(p.data(), col);
  const double q = 1.0 / 0.955;
  const double expect[9] = {200 * q, 0.3 * 200 * q, 0, 0.15 * 100 * q, 100 * q, 0, 0, 0, 50};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(col[6 + i], expect[i], 1e-12) << i;
  // The inverse block is the inverse of that tensor.
  double D[9], DI[9], P[9];
  DKTOPTSWITCHVECTTOMXT(col + 6, D, 9, 1, 1, 3);
  DKTOPTSWITCHVECTTOMXT(col + 15, DI, 9, 1, 1, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      P[(i - 1) + 3 * (j - 1)] = 0;
      for (int k = 1; k <= 3; ++k) P[(i - 1) + 3 * (j - 1)] += at(D, i, k) * at(DI, k, j);
      EXPECT_NEAR(P[(i - 1) + 3 * (j - 1)], i == j ? 1.0 : 0.0, 1e-12);
    }
}

// A shear modulus left 0 is the isotropic E/(2(1 + nu)) (the reciprocal rule
// of the 3D constants), not the sum 2E/(1 + nu) of the two quotients: the
// mapped-isotropic description of an isotropic material is then the identity.
TEST(ShellMaterialTensors, DefaultShearModulusIsIsotropic) {
  const double E = 210000.0, nu = 0.3, G = E / (2.0 * (1.0 + nu));
  const auto p = isotropicShellMaterial(E, nu);
  double c2[84] = {};
  planeStressMaterialColumn(p.data(), c2);
  EXPECT_NEAR(c2[6 + 8], G, 1e-9);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(c2[24 + i], (i % 4 == 0) ? 1.0 : 0.0, 1e-12) << "AEMX " << i;

  double c3[177] = {};
  int flag[2];
  threeDMaterialColumn(p.data(), c3, flag);
  EXPECT_NEAR(c3[57 + 14], G, 1e-9);
  EXPECT_EQ(flag[0], 0);
  EXPECT_EQ(flag[1], 0);

  double D[36];
  elasticTangentOfMaterial(p.data(), D);
  for (int k : {14, 28, 35}) EXPECT_NEAR(D[k], G, 1e-9) << k;
  EXPECT_NEAR(D[21], E, 1e-9);

  // An orthotropic pair: 1 / ((1 + nu_yx)/Ex + (1 + nu_xy)/Ey).
  EXPECT_NEAR(shellDefaultShearModulus(200.0, 0.15, 100.0, 0.3), 1.0 / (1.15 / 200.0 + 1.3 / 100.0), 1e-12);
}

TEST(ShellMaterialTensors, StressMappingFlags) {
  auto p = isotropicShellMaterial(100.0, 0.25);
  p[46] = 2.0;  // slot 47: xy mapped
  double c3[177] = {};
  int flag[2];
  threeDMaterialColumn(p.data(), c3, flag);
  EXPECT_EQ(flag[0], 1);
  EXPECT_EQ(flag[1], 1);
  EXPECT_DOUBLE_EQ(c3[135 + 2], 0.5);
  EXPECT_NEAR(c3[21 + 14], 2.0, 1e-12);  // AEMX(3,3)
}

class ShellLaminate : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"zelk-shell-tensors"};
  static constexpr double E1 = 140.0, E2 = 10.0, NU12 = 0.3, G12 = 5.0, T = 0.25;

  // Membrane, bending matrices and neutral axes of composite 1 of a model
  // whose only material is the lamina, through the tensor entry.
  void laminate(const std::vector<double>& angles, double e1 = E1, double e2 = E2, double nu12 = NU12,
                double g12 = G12) {
    ShellModelSpec s;
    s.materials = {orthotropicLamina(e1, e2, nu12, g12)};
    std::vector<ShellLayerSpec> layers;
    for (double a : angles) layers.push_back({"P", T, a, {{1, 1.0}}, {}});
    s.composites = {layers};
    s.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s.elements = {{1, 2, 3}};
    buildShellModel(s);
    DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
    DKTOPTSWITCHVECTTOMXT(shl.VBAS4_MC.ptr(1, 1), A, 9, 1, 1, 3);
    DKTOPTSWITCHVECTTOMXT(shl.VBAS4_MC.ptr(10, 1), D, 9, 1, 1, 3);
    DKTOPTSWITCHVECTTOMXT(shl.VBAS4_MC.ptr(37, 1), Bc, 9, 1, 1, 3);
    for (int i = 0; i < 9; ++i) Y[i] = shl.VBAS5SH(1).EBLOCK.a[i];
    // Classical lamination theory about the mid-surface.
    const double H = T * angles.size();
    for (int i = 0; i < 9; ++i) cA[i] = cB[i] = cD[i] = 0.0;
    double zb = -0.5 * H;
    for (double a : angles) {
      const auto Q = qbar(e1, e2, nu12, g12, a);
      const double zt = zb + T;
      for (int i = 0; i < 9; ++i) {
        cA[i] += Q[i] * (zt - zb);
        cB[i] += Q[i] * (zt * zt - zb * zb) / 2.0;
        cD[i] += Q[i] * (zt * zt * zt - zb * zb * zb) / 3.0;
      }
      zb = zt;
    }
    height = H;
  }
  double A[9], D[9], Bc[9], Y[9], cA[9], cB[9], cD[9], height = 0.0;
};

// A, B and D about the mid-surface against lamination theory for stacks
// of every kind (layer 1 at the bottom): unsymmetric cross-ply and
// angle-ply, whose coupling B is not zero, a symmetric angle-ply with its
// bending-twist terms D16, D26 and no coupling, one layer turned; every
// component refers to the mid-surface.
TEST_F(ShellLaminate, StacksAgainstLaminationTheory) {
  struct Case {
    std::vector<double> angles;
    int bigB;  // an entry of B (0-based, column-major) that must be there; -1 none
    int bigD;  // likewise of D
  };
  const Case cases[] = {{{0.0, 90.0}, 0, -1},
                        {{45.0, -45.0}, 6, -1},
                        {{45.0, -45.0, -45.0, 45.0}, -1, 6},
                        {{30.0}, -1, 6},
                        {{0.0, 30.0, 60.0, 90.0, 15.0}, 0, 6}};
  for (const Case& c : cases) {
    laminate(c.angles);
    const double a = std::abs(cA[0]), b = a * T, d = std::abs(cD[0]);
    for (int i = 0; i < 9; ++i) {
      EXPECT_NEAR(A[i], cA[i], 1e-12 * a) << i;
      EXPECT_NEAR(Bc[i], cB[i], 1e-12 * b) << i;
      EXPECT_NEAR(D[i], cD[i], 1e-12 * d) << i;
      EXPECT_NEAR(Y[i], 0.5 * height, 1e-15) << i;
    }
    if (c.bigB >= 0) {
      EXPECT_GT(std::abs(cB[c.bigB]), 0.05 * b) << c.bigB;
    }
    if (c.bigD >= 0) {
      EXPECT_GT(std::abs(cD[c.bigD]), 0.01 * d) << c.bigD;
    }
  }
}

// Isotropic layers at any angles are one homogeneous layer: A = E h / (1 -
// nu^2) (...), D = A h^2 / 12, no coupling.
TEST_F(ShellLaminate, IsotropicLayersAtAnyAnglesAreOneHomogeneousLayer) {
  const double E = 70.0, nu = 0.3, G = E / (2.0 * (1.0 + nu));
  for (const std::vector<double>& angles :
       {std::vector<double>{0.0, 30.0, 60.0, 90.0}, {0.0, 30.0, 60.0, 0.0}, {45.0, -45.0}}) {
    laminate(angles, E, E, nu, G);
    const double h = T * angles.size(), Q = E / (1.0 - nu * nu);
    const double iso[9] = {Q, nu * Q, 0.0, nu * Q, Q, 0.0, 0.0, 0.0, G};
    for (int i = 0; i < 9; ++i) {
      EXPECT_NEAR(A[i], iso[i] * h, 1e-13 * Q * h) << i;
      EXPECT_NEAR(Bc[i], 0.0, 1e-13 * Q * h * h) << i;
      EXPECT_NEAR(D[i], iso[i] * h * h * h / 12.0, 1e-13 * Q * h * h * h) << i;
    }
  }
}

TEST(ShellSerialParallel, AllSerialAndAllParallelLimits) {
  double C1[9], C2[9], C[9], v[6], vt[6];
  const double nu = 0.25, Ea = 100.0, Eb = 10.0, k1 = 0.3, k2 = 0.7;
  auto iso = [&](double E, double* M) {
    DKTOPTEVALSPLANESTRESSCONSTENSOR(v, vt, 6, 0, E, nu, 0, 0, E / (2 * (1 + nu)), 0, 0);
    DKTOPTSWITCHVECTTOMXT(v, M, 6, 0, 1, 3);
  };
  iso(Ea, C1);
  iso(Eb, C2);
  const int serial[6] = {0, 0, 0, 0, 0, 0}, parallel[6] = {1, 1, 0, 1, 0, 0};
  DKTOPTSERIALPARALLELCONSTENSOREVAL(C1, k1, C2, k2, serial, C);
  double Cr[9];
  iso(Ea * Eb / (k1 * Eb + k2 * Ea), Cr);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(C[i], Cr[i], 1e-12 * Cr[0]) << i;
  DKTOPTSERIALPARALLELCONSTENSOREVAL(C1, k1, C2, k2, parallel, C);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(C[i], k1 * C1[i] + k2 * C2[i], 1e-12 * C1[0]) << i;

  // The strain split of a mixed layer: xx parallel, yy and xy serial. Both
  // materials carry the layer's xx strain, equal yy and xy stresses, and
  // their yy and xy strains add by fraction to the layer's.
  const int mixed[6] = {1, 0, 1, 0, 1, 1};
  const double eps[3] = {1e-3, -2e-3, 5e-4};
  double PP[9], PS[9], e1[3], s1[3], S1[3], e2[3], s2[3], S2[3];
  DKTOPT_COROTATIONAL_SP_INITIAL_STRA(eps, mixed, C1, k1, C2, k2, PP, PS, e1, s1, S1, e2, s2, S2);
  EXPECT_NEAR(e1[0], eps[0], 1e-15);
  EXPECT_NEAR(e2[0], eps[0], 1e-15);
  for (int i = 1; i < 3; ++i) {
    EXPECT_NEAR(s1[i], s2[i], 1e-12);
    EXPECT_NEAR(k1 * e1[i] + k2 * e2[i], eps[i], 1e-15);
  }
  int flag = 0;
  DKTOPT_COROTATIONAL_SP_CONVERGENCE(eps, s1, s2, C1, C2, PS, flag);
  EXPECT_EQ(flag, 1);
}

// A material with an angle of its own enters an "SP" layer turned once, as
// it enters a "P" layer: both rules of one material give the same membrane.
TEST(ShellSerialParallel, MaterialAngleTurnsOnce) {
  testsupport::ScratchDir dir{"zelk-shell-sp"};
  ShellModelSpec s;
  auto lam = orthotropicLamina(140.0, 10.0, 0.3, 5.0);
  lam[43] = 30.0;  // material angle
  s.materials = {lam};
  s.composites = {{{"P", 0.5, 15.0, {{1, 1.0}}, {}}},
                  {{"SP", 0.5, 15.0, {{1, 0.4}, {1, 0.6}}, {0, 0, 1, 1, 1, 1}}}};
  s.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  s.elements = {{1, 2, 3}};
  buildShellModel(s);
  DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
  for (int i = 1; i <= 9; ++i)
    EXPECT_NEAR(shl.VBAS4_MC(i, 2), shl.VBAS4_MC(i, 1), 1e-10 * shl.VBAS4_MC(1, 1)) << i;
  const auto q = qbar(140.0, 10.0, 0.3, 5.0, 45.0);
  EXPECT_NEAR(shl.VBAS4_MC(3, 1), 0.5 * q[6], 1e-10 * q[0]);  // A16 of the ply at 30 + 15 degrees
}

}  // namespace
}  // namespace zelk
