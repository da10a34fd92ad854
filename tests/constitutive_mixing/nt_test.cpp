// "NT" layers: the shear-lag share, elastic layers against the closed form
// of the rule for several fibre stiffness factors, turned anisotropic
// components, the tangent against central differences, and the failure end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive_mixing/layer_fixture.h"

using namespace zelk;
using test::Layer;
using test::MixingTest;

namespace {

const double EPS[6] = {1e-3, -4e-4, 6e-4, 2e-4, -3e-4, 5e-4};

// Shear-lag share of a fibre (Ef, kf) in a matrix (Gm, km), radius r, length L.
double share(double Ef, double kf, double Gm, double km, double r, double L) {
  const double beta = std::sqrt(2 * Gm / (Ef * r * r * std::log(std::sqrt((kf + km) / kf))));
  const double t = std::cosh(beta * L) / 3;
  return t <= 1 ? 0.0 : std::acosh(t) / (beta * L);
}

// Materials 1 (parallel), 2 (fibre), 3 (matrix) with nu = 0; 4 and 5 unused.
struct NtCase {
  double E1 = 30000, Ef = 200000, Em = 4000, k1 = 0.2, kf = 0.5, km = 0.3, r = 1, L = 15;
  void setup(Layer& l, double f2) const {
    l.m.isotropic(1, E1, 0.0);
    l.m.isotropic(2, Ef, 0.0);
    l.m.isotropic(3, Em, 0.0);
    l.nt(1, k1, 2, kf, 3, km, r, L, f2);
  }
  // Closed form of the rule, entry i of the diagonal (d = 1 normals, 1/2 shears).
  double diag(int i, double f2) const {
    const double d = (i == 0 || i == 1 || i == 3) ? 1.0 : 0.5;
    const double n = share(Ef, kf, Em / 2, km, r, L), c2 = kf / (kf + km), c3 = km / (kf + km);
    return k1 * E1 * d + n * (kf * f2 * Ef + km * Em) * d +
           (1 - n) * (kf + km) / (c2 / (f2 * Ef * d) + c3 / (Em * d));
  }
};

}  // namespace

// Elastic layers: stress, stored tangent and initial tensor equal the
// closed form, and the serial pair agrees at the first evaluation whatever
// the fibre's stiffness factor and share.
TEST_F(MixingTest, NtElasticLayerMatchesClosedFormForAnyFibreFactor) {
  struct Case {
    double f2, L;
  };
  // L = 1 is a fibre too short to carry load in parallel (n = 0).
  for (const Case& k : {Case{1.0, 15}, Case{1.9, 15}, Case{3.0, 15}, Case{0.4, 15}, Case{3.0, 1}}) {
    const double f2 = k.f2;
    NtCase nt;
    nt.L = k.L;
    SCOPED_TRACE(::testing::Message() << "f2 " << f2 << " L " << k.L);
    cmod->reset();
    Layer L(5);
    nt.setup(L, f2);
    L.open(2);
    L.run(EPS);
    EXPECT_EQ(cmod->IERR_NT, 1);
    EXPECT_EQ(cmod->NPASS, 1);
    for (int i = 0; i < 6; ++i) {
      const double C = nt.diag(i, f2);
      EXPECT_NEAR(L.sig[i], C * EPS[i], 1e-9 * std::fabs(C * EPS[i])) << i;
      EXPECT_NEAR(L.tangent(i, i), C, 1e-9 * C) << i;
      EXPECT_NEAR(L.m.BAS4(58 + 7 * i, 6), C, 1e-9 * C) << i;
    }
    EXPECT_EQ(L.v2(9, 2, 6), 1.0);
    // The damage of the matrix's serial copy scales the share down.
    double n0, n1;
    CALNPAR(0.0, n0);
    CALNPAR(0.25, n1);
    EXPECT_NEAR(n0, share(nt.Ef, nt.kf, nt.Em / 2, nt.km, nt.r, nt.L), 1e-14);
    EXPECT_NEAR(n1, 0.75 * n0, 1e-15);
    DEALLOCTRANSFERDATA();
  }
}

// The undamaged share: closed form, zero for a fibre too short to reach
// cosh(beta L) = 3, the long-fibre limit where cosh overflows, a given
// shear modulus used as stored.
TEST(NtShare, ShearLagShareOverItsRange) {
  test::Model m(3);
  m.isotropic(2, 200000, 0.0);
  m.isotropic(3, 4000, 0.25);
  m.LCPRO(1, 1, 2) = 2;
  m.LCPRO(1, 1, 3) = 3;
  m.PARTV(1, 1, 2) = 0.5;
  m.PARTV(1, 1, 3) = 0.3;
  const double G = 4000 / 2.5, beta1 = std::sqrt(2 * G / (200000 * std::log(std::sqrt(1.6))));
  struct Case {
    double Gm, r, L, expect, tol = 1e-12;
  };
  const std::vector<Case> cases = {{0, 1, 15, share(200000, 0.5, G, 0.3, 1, 15)},
                                   {0, 2, 7, share(200000, 0.5, G, 0.3, 2, 7)},
                                   {0, 1, 1.0 / beta1, 0.0},  // beta L = 1: too short
                                   {0, 1, std::acosh(3.0) / beta1, 0.0,
                                    1e-7},  // acosh near 1 magnifies rounding          // exactly arcosh 3
                                   {0, 1, 800 / beta1, 1 - std::log(3.0) / 800},  // cosh(800) overflows
                                   {900, 1, 15, share(200000, 0.5, 900, 0.3, 1, 15)}};
  for (const Case& c : cases) {
    m.PROPS(3, 43) = c.Gm;
    const double data[3] = {c.r, c.L, 1.0};
    double n = -1;
    NPARORI(m.PROPS, m.LCPRO, m.PARTV, 1, 1, 3, 1, 1, data, n);
    EXPECT_NEAR(n, c.expect, c.tol) << c.Gm << " " << c.r << " " << c.L;
  }
}

// A compliance does not turn like a stiffness: an orthotropic fibre turned
// in the layer must still pair with the inverse of its turned stiffness, so
// the serial pair agrees at once and the initial tensor is the exact serial
// composition of the turned tensors.
TEST_F(MixingTest, NtTurnedOrthotropicFibre) {
  Layer L(5);
  NtCase nt;
  nt.setup(L, 1.5);
  L.m.isotropic(2, 12000, 0.2);
  L.m.PROPS(2, 1) = 200000;
  L.m.PROPS(2, 72) = 30;
  L.m.PROPS(2, 44) = 40;
  L.m.isotropic(3, 4000, 0.35);
  L.open(2);
  L.run(EPS);
  EXPECT_EQ(cmod->IERR_NT, 1);
  EXPECT_EQ(cmod->NPASS, 1);
  // Expected initial tensor from the turned stiffnesses, compliances by inversion.
  double C[4][36], CI[4][36];
  for (int j = 1; j <= 3; ++j) {
    for (int i = 0; i < 36; ++i) C[j][i] = L.m.BAS4(58 + (i % 6) * 6 + i / 6, j);
    const double a[3] = {L.m.MAEULER(1, j), L.m.MAEULER(2, j), L.m.MAEULER(3, j)};
    ROTM(C[j], a, 6, 2);
  }
  for (int i = 0; i < 36; ++i) C[2][i] *= 1.5;
  INVMTX(6, C[2], CI[2]);
  INVMTX(6, C[3], CI[3]);
  const double n = share(200000, nt.kf, 4000 / 2.7, nt.km, nt.r, nt.L), c2 = 0.5 / 0.8, c3 = 0.3 / 0.8;
  double S[36], CSER[36];
  for (int i = 0; i < 36; ++i) S[i] = c2 * CI[2][i] + c3 * CI[3][i];
  INVMTX(6, S, CSER);
  double Cmax = 0;
  for (int i = 0; i < 36; ++i) {
    const double e = nt.k1 * C[1][i] + n * (nt.kf * C[2][i] + nt.km * C[3][i]) + (1 - n) * 0.8 * CSER[i];
    Cmax = std::max(Cmax, std::fabs(e));
    EXPECT_NEAR(L.m.BAS4(58 + (i % 6) * 6 + i / 6, 6), e, 1e-9 * 200000) << i;
    EXPECT_NEAR(L.tangent(i % 6, i / 6), e, 1e-9 * 200000) << i;
  }
  // A second step from the accepted state, whose serial copies hold turned
  // strains of their own: still exact at once.
  L.accept();
  double e2[6];
  for (int i = 0; i < 6; ++i) e2[i] = 2 * EPS[i] + 1e-4;
  L.run(e2);
  EXPECT_EQ(cmod->NPASS, 1);
  for (int i = 0; i < 6; ++i) {
    double s = 0;
    for (int j = 0; j < 6; ++j) s += L.tangent(i, j) * e2[j];
    EXPECT_NEAR(L.sig[i], s, 1e-9 * 200) << i;
  }
}

// The stored tangent is the derivative of the layer stress (central
// differences), here with coupled and turned components.
TEST_F(MixingTest, NtTangentMatchesCentralDifference) {
  Layer L(5);
  NtCase nt;
  nt.setup(L, 2.5);
  L.m.isotropic(1, 30000, 0.3);
  L.m.PROPS(1, 73) = 20;
  L.m.isotropic(3, 4000, 0.35);
  for (int j = 0; j < 3; ++j) L.m.LAEULER(1, 1, j + 1) = 10.0 * (j + 1);
  L.open(2);
  L.run(EPS);
  double C[36];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) C[i + 6 * j] = L.tangent(i, j);
  // The manager's stress is in layer axes, the stored tangent in outer axes.
  const double la[3] = {10, 20, 30};
  ROTM(C, la, 6, 1);
  double D[36];
  const double Cmax = L.centralDifference(EPS, 1e-7, D);
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(C[k], D[k], 1e-6 * Cmax) << k % 6 << "," << k / 6;
}

// A matrix copy that carries nothing (null law) against a stiff initial
// matrix: the modified Newton steps creep and the layer fails after 160.
TEST_F(MixingTest, NtFailureRaisesTheFlag) {
  Layer L(5);
  NtCase nt;
  nt.setup(L, 1.0);
  L.m.isotropic(3, 1e9, 0.0);
  L.m.NTINT(3) = 15;
  L.open(1);
  L.run(EPS);
  EXPECT_EQ(cmod->IERR_NT, 2);
  EXPECT_EQ(cmod->NPASS, 160);
  EXPECT_EQ(L.tangent(0, 0), 0.0);
}
