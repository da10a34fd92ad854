// Serial/parallel layers: Voigt and Reuss moduli, the exact rule with
// unequal Poisson ratios, rotations, the composite tangent against finite
// differences, the initial tensor, and the failure end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive_mixing/layer_fixture.h"
#include "runtime/stop.h"

using namespace zelk;
using test::isoC;
using test::Layer;
using test::MixingTest;

namespace {

const double EPS[6] = {1e-3, -4e-4, 6e-4, 2e-4, -3e-4, 5e-4};

// Diagonal entry i of an isotropic material with nu = 0: E for normals, E/2 for shears.
double diagE(int i, double E) { return (i == 0 || i == 1 || i == 3) ? E : E / 2; }

}  // namespace

// With nu = 0 every component decouples: a parallel component takes the
// Voigt modulus vm Em + vf Ef, a serial one the Reuss 1 / (vm/Em + vf/Ef).
TEST_F(MixingTest, SerialParallelGivesVoigtAlongAndReussAcross) {
  const double Em = 4000, Ef = 200000, vm = 0.4, vf = 0.6;
  const std::vector<std::vector<int>> patterns = {
      {1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 1, 0}};
  for (const auto& flags : patterns) {
    SCOPED_TRACE(::testing::PrintToString(flags));
    cmod->reset();
    Layer L(2);
    L.m.isotropic(1, Em, 0.0);
    L.m.isotropic(2, Ef, 0.0);
    L.serialParallel(1, vm, 2, vf, flags);
    L.open();
    L.run(EPS);
    EXPECT_EQ(cmod->IERR_SP, 1);
    EXPECT_EQ(cmod->NPASS, 1) << "linear components agree at the predicted strain";
    for (int i = 0; i < 6; ++i) {
      const double a = diagE(i, Em), b = diagE(i, Ef);
      const double Cii = flags[i] == 1 ? vm * a + vf * b : 1.0 / (vm / a + vf / b);
      EXPECT_NEAR(L.sig[i], Cii * EPS[i], 1e-9 * std::fabs(Cii * EPS[i])) << i;
      for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(L.tangent(i, j), i == j ? Cii : 0.0, 1e-9 * Cii) << i << "," << j;
      // Initial tensor of the composite (one layer of fraction 1).
      EXPECT_NEAR(L.m.BAS4(58 + i * 6 + i, 3), Cii, 1e-9 * Cii);
    }
    EXPECT_EQ(L.v2(9, 2, 3), 1.0);
    DEALLOCTRANSFERDATA();
  }
}

// Unequal Poisson ratios couple the components. The converged state must
// satisfy the rule itself: equal parallel strains, equal serial stresses,
// serial strains that average to the layer's, and the layer stress the
// weighted sum; the stored tangent must reproduce the stress (linear laws).
TEST_F(MixingTest, SerialParallelSatisfiesTheRuleWithUnequalPoissonRatios) {
  const double vm = 0.35, vf = 0.65;
  const std::vector<int> flags = {1, 0, 0, 1, 0, 0};
  Layer L(2);
  L.m.isotropic(1, 3000, 0.38);
  L.m.isotropic(2, 70000, 0.22);
  L.serialParallel(1, vm, 2, vf, flags);
  L.open();
  L.run(EPS);
  ASSERT_EQ(cmod->IERR_SP, 1);
  EXPECT_EQ(cmod->NPASS, 1) << "the prediction is exact for linear components";
  const int ISTRAT = cmod->LAYOUT[1];
  for (int i = 0; i < 6; ++i) {
    const double em = L.v1(ISTRAT + i + 1, 2, 1), ef = L.v1(ISTRAT + i + 1, 2, 2);
    const double sm = L.v1(i + 1, 2, 1), sf = L.v1(i + 1, 2, 2);
    if (flags[i] == 1) {
      EXPECT_NEAR(em, EPS[i], 1e-15);
      EXPECT_NEAR(ef, EPS[i], 1e-15);
    } else {
      EXPECT_NEAR(vm * em + vf * ef, EPS[i], 1e-15);
      EXPECT_NEAR(sm, sf, 1e-4 * std::fabs(sm) + 1e-9);
    }
    EXPECT_NEAR(L.sig[i], vm * sm + vf * sf, 1e-12 * std::fabs(L.sig[i]) + 1e-12);
    double s = 0;
    for (int j = 0; j < 6; ++j) s += L.tangent(i, j) * EPS[j];
    EXPECT_NEAR(L.sig[i], s, 1e-6 * std::fabs(L.sig[i]) + 1e-9) << i;
  }
}

// The composite kernel against the published plane numbers (fibre axes,
// component 1 parallel): E 3 / nu 0.35 matrix at 0.4, E 70 / nu 0.2 fibre at 0.6.
TEST(SerialParallelKernel, PlaneCompositeAndLimits) {
  auto plane = [](double E, double nu, double* C) {
    const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
    const double rows[4][4] = {
        {lam + 2 * mu, lam, 0, lam}, {lam, lam + 2 * mu, 0, lam}, {0, 0, mu, 0}, {lam, lam, 0, lam + 2 * mu}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) C[i + 4 * j] = rows[i][j];
  };
  double M[16], F[16], C[16], Cs[16];
  plane(3, 0.35, M);
  plane(70, 0.2, F);
  CCOMP_SP(0.4, M, 0.6, F, 4, C);
  const double expect[4][4] = {{45.446914, 4.320988, 0, 4.320988},
                               {4.320988, 10.937219, 0, 5.681964},
                               {0, 0, 2.627628, 0},
                               {4.320988, 5.681964, 0, 10.937219}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(C[i + 4 * j], expect[i][j], 2e-6) << i << "," << j;
  // Swapping the pair gives the same composite.
  CCOMP_SP(0.6, F, 0.4, M, 4, Cs);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(Cs[i], C[i], 1e-12 * 50);
  // One material alone gives itself back.
  CCOMP_SP(1.0, M, 0.0, F, 4, Cs);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(Cs[i], M[i], 1e-13);
}

// A turned fibre and a turned layer: an orthotropic fibre whose stiff axis
// is turned 90 degrees about z works along the layer's y; the layer tangent
// is stored turned by the layer angles.
TEST_F(MixingTest, SerialParallelRotations) {
  const double Em = 5000, E1 = 150000, E2 = 9000, vm = 0.45, vf = 0.55;
  Layer L(2);
  L.m.isotropic(1, Em, 0.0);
  L.m.isotropic(2, E2, 0.0);
  L.m.PROPS(2, 1) = E1;   // stiff axis of the fibre
  L.m.PROPS(2, 72) = 90;  // first Euler angle: about z
  L.serialParallel(1, vm, 2, vf, {0, 1, 0, 0, 0, 0});
  const double la[3] = {30, 20, 10};
  for (int j = 0; j < 3; ++j) L.m.LAEULER(1, 1, j + 1) = la[j];
  L.open();
  const double e[6] = {1e-3, 2e-3, 0, -5e-4, 0, 0};
  L.run(e);
  ASSERT_EQ(cmod->IERR_SP, 1);
  const double Cyy = vm * Em + vf * E1, Cxx = 1 / (vm / Em + vf / E2), Czz = 1 / (vm / Em + vf / E2);
  EXPECT_NEAR(L.sig[1], Cyy * e[1], 1e-9 * Cyy * e[1]);
  EXPECT_NEAR(L.sig[0], Cxx * e[0], 1e-9 * Cxx * e[0]);
  EXPECT_NEAR(L.sig[3], Czz * e[3], 1e-9 * std::fabs(Czz * e[3]));
  // The stored tangent, turned back into layer axes, has the same normal entries.
  double C[36];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) C[i + 6 * j] = L.tangent(i, j);
  ROTM(C, la, 6, 1);
  EXPECT_NEAR(C[1 + 6 * 1], Cyy, 1e-9 * Cyy);
  EXPECT_NEAR(C[0], Cxx, 1e-9 * Cxx);
  EXPECT_NEAR(C[3 + 6 * 3], Czz, 1e-9 * Czz);
  EXPECT_NEAR(C[0 + 6 * 1], 0.0, 1e-9 * Cyy);
  // A second step from the accepted state: the turned fibre's start strain
  // comes back into layer axes, so the prediction is exact again.
  L.accept();
  const double e2[6] = {-5e-4, 3e-3, 0, 1e-3, 0, 0};
  L.run(e2);
  EXPECT_EQ(cmod->NPASS, 1);
  EXPECT_NEAR(L.sig[0], Cxx * e2[0], 1e-9 * std::fabs(Cxx * e2[0]));
  EXPECT_NEAR(L.sig[1], Cyy * e2[1], 1e-9 * Cyy * e2[1]);
  EXPECT_NEAR(L.sig[3], Czz * e2[3], 1e-9 * Czz * e2[3]);
}

// The stored layer tangent is the derivative of the layer stress: central
// differences of the manager itself, with coupled, turned components.
TEST_F(MixingTest, SerialParallelTangentMatchesCentralDifference) {
  Layer L(2);
  L.m.isotropic(1, 3000, 0.38);
  L.m.isotropic(2, 9000, 0.2);
  L.m.PROPS(2, 1) = 120000;
  L.m.PROPS(2, 72) = 25;
  L.m.PROPS(2, 44) = 15;
  L.serialParallel(1, 0.45, 2, 0.55, {1, 0, 1, 0, 0, 1});
  L.open(2);
  L.run(EPS);
  double C[36];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) C[i + 6 * j] = L.tangent(i, j);
  double D[36];
  const double Cmax = L.centralDifference(EPS, 1e-7, D);
  // Stresses of order 1e2 differenced over 2e-7: rounding near 1e-7 of Cmax.
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(C[k], D[k], 1e-6 * Cmax) << k % 6 << "," << k / 6;
}

// Viscous matrix of the initial tensor: law-7 components have eta times
// their elastic tensor as viscous stiffness, so the layer's viscous matrix
// is the composite of those: Voigt eta E along, Reuss across.
TEST(SerialParallelInitialTensor, ViscousMatrixComposesEtaTimesStiffness) {
  test::Model m(2);
  m.isotropic(1, 4000, 0.0);
  m.isotropic(2, 80000, 0.0);
  m.NTINT(1) = m.NTINT(2) = 7;
  m.PROPS(1, 50) = 0.5;
  m.PROPS(2, 50) = 2.0;
  m.PROPS(1, 4) = 1.2;
  m.PROPS(2, 4) = 2.5;
  const double vm = 0.3, vf = 0.6;
  double D[36], V[36], rho;
  for (const auto& flags : std::vector<std::vector<int>>{{1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}) {
    m.LCPRO(1, 1, 1) = 1;
    m.LCPRO(1, 1, 2) = 2;
    m.PARTV(1, 1, 1) = vm;
    m.PARTV(1, 1, 2) = vf;
    for (int i = 0; i < 6; ++i) m.SPDFLAG(1, 1, i + 1) = flags[i];
    m.parallelLayer({1, 2}, {vm, vf});
    m.buildRecords();
    CLAY_SP(m.PROPS, m.NTINT, m.LCPRO, m.PARTV, m.SPDFLAG, m.MAEULER, 1, 1, 2, 1, 1, m.BAS4, D, V, rho);
    EXPECT_DOUBLE_EQ(rho, vm * 1.2 + vf * 2.5);
    for (int i = 0; i < 6; ++i) {
      const double a = 0.5 * diagE(i, 4000), b = 2.0 * diagE(i, 80000);
      const double Vii = flags[i] == 1 ? vm * a + vf * b : 1.0 / (vm / a + vf / b);
      EXPECT_NEAR(V[i + 6 * i], Vii, 1e-9 * Vii) << i;
    }
  }
}

// A layer that cannot converge: a matrix whose law carries nothing (null
// law) next to an elastic fibre, iterated with initial stiffnesses, creeps
// towards a zero serial stress far slower than 160 passes allow.
TEST_F(MixingTest, SerialParallelFailureRaisesTheFlagAndWritesNothing) {
  Layer L(2);
  L.m.isotropic(1, 1e9, 0.0);
  L.m.NTINT(1) = 15;
  L.m.isotropic(2, 1000, 0.0);
  L.serialParallel(1, 0.5, 2, 0.5, {1, 0, 0, 0, 0, 0});
  L.open(1);
  const double before = L.tangent(1, 1);
  L.run(EPS);
  EXPECT_EQ(cmod->IERR_SP, 2);
  EXPECT_EQ(cmod->NPASS, 160);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(L.sig[i], 0.0);
  EXPECT_EQ(L.tangent(1, 1), before);
  EXPECT_EQ(L.v2(9, 2, 3), 1.0);
}

// Start matrices of the SP and NT iterations: a component whose accepted
// step was not elastic starts from its stored tangent (row by row, kept as
// it is, not symmetrised) when the stiffness is updated, otherwise from its
// elastic tensor; the NT fibre's elastic start carries its factor f2.
TEST_F(MixingTest, IterationsStartFromStoredTangentOrElasticTensor) {
  for (int kresl : {1, 2}) {
    SCOPED_TRACE(kresl);
    cmod->reset();
    Layer L(5);
    L.m.isotropic(1, 30000, 0.3);
    L.m.isotropic(2, 20000, 0.2);
    L.m.isotropic(3, 4000, 0.25);
    L.nt(1, 0.2, 2, 0.5, 3, 0.3, 1.0, 15.0, 2.0);
    L.open(kresl);
    // Component 5 (and the SP matrix, record 1) inelastic with a stored
    // non-symmetric tangent T = elastic + a skew part.
    double T[36];
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        T[i + 6 * j] = test::isoC(i, j, 4000, 0.25) + (j > i ? 100.0 * (i + 1) : 0.0);
        L.v2(cmod->LREC2() + i * 6 + j + 1, 1, 5) = L.v2(cmod->LREC2() + i * 6 + j + 1, 1, 1) = T[i + 6 * j];
      }
    L.v2(9, 1, 5) = L.v2(9, 1, 1) = 0.0;
    double CNT[36], CNTI[36], CIZ[36], CIZI[36], e4[6], e5[6];
    LAYPAR_NT3D(CNT, CNTI, CIZ, CIZI, e4, e5, L.vb1.data(), L.vb2.data(), L.vb4.data(), 6);
    double vm, vf, m0[6], f0[6], CMAT[36], CFIB[36];
    LAYPAR_SP3D(vm, vf, m0, f0, CMAT, CFIB, L.vb1.data(), L.vb2.data(), L.vb4.data(), 6);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        const double el5 = test::isoC(i, j, 4000, 0.25), el1 = test::isoC(i, j, 30000, 0.3);
        EXPECT_NEAR(CIZ[i + 6 * j], kresl > 1 ? T[i + 6 * j] : el5, 1e-9) << i << j;
        EXPECT_NEAR(CMAT[i + 6 * j], kresl > 1 ? T[i + 6 * j] : el1, 1e-9) << i << j;
        EXPECT_NEAR(CNT[i + 6 * j], 2.0 * test::isoC(i, j, 20000, 0.2), 1e-9) << i << j;
        EXPECT_NEAR(CFIB[i + 6 * j], test::isoC(i, j, 20000, 0.2), 1e-9) << i << j;
        // Each compliance is the inverse of its stiffness.
        double p = 0, q = 0;
        for (int k = 0; k < 6; ++k) {
          p += CIZ[i + 6 * k] * CIZI[k + 6 * j];
          q += CNT[i + 6 * k] * CNTI[k + 6 * j];
        }
        EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 1e-12);
        EXPECT_NEAR(q, i == j ? 1.0 : 0.0, 1e-12);
      }
    DEALLOCTRANSFERDATA();
  }
}
