// Tension/compression damage: uniaxial tension with exponential softening
// (stress f+ exp(-(x - 1)/A), x = strain over the strain at f+, and a
// dissipated energy of G+/l once the point is broken), unloading along the
// secant, compression with its own threshold and curve, and the length
// limit of the softening.
#include <algorithm>
#include <cmath>
#include <string>

#include "constitutive/laws/laws.h"
#include "law_point.h"

using namespace zelk;
using namespace zelk::lawtest;

namespace {

constexpr double E = 30000.0, NU = 0.2, FT = 3.0, FC = 30.0;

struct Damage19 : LawPoint {
  double D[36];
  double damnum = 0.0, disinc = 0.0, damden = 0.0;
  double detf = 1.0, dvolu = 0.5;
  void SetUp() override {
    LawPoint::SetUp();
    isotropicD(E, NU, D);
    prop(1) = E;
    prop(2) = NU;
    prop(10) = FT;
    prop(30) = FC;
    prop(54) = 0.1;       // G+
    prop(19) = 0.0;       // energy of the former length check, not used by the softening
    cmod->FRACL = 100.0;  // g+ = 1e-3, A = E g+/f+^2 - 1/2 = 17/6
  }
  static double A() { return E * (0.1 / cmod->FRACL) / (FT * FT) - 0.5; }
  // Uniaxial effective stress s along x; returns the damaged stress xx.
  double uniaxial(double s) {
    double sigma[6] = {s, 0, 0, 0, 0, 0}, strat[6] = {s / E, -NU * s / E, 0, -NU * s / E, 0, 0}, sgtot[6];
    DEGRAC(sigma, D, strat, detf, dvolu, damnum, disinc, damden, sgtot, cmod->INTVAR(9));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sigma[i], sgtot[i]);
    for (int i = 1; i < 6; ++i) EXPECT_NEAR(sgtot[i], 0.0, 1e-12 * std::fabs(s));
    return sgtot[0];
  }
};

TEST_F(Damage19, TensionSoftensExponentiallyAndDissipatesTheFractureEnergy) {
  const double a = A();
  cmod->INTVAR(9) = 1.0;
  // Below the strength a fresh point is elastic and its flag stays as it was.
  EXPECT_DOUBLE_EQ(uniaxial(0.99 * FT), 0.99 * FT);
  EXPECT_EQ(cmod->INTVAR(6), 0.0);
  EXPECT_EQ(cmod->INTVAR(9), 1.0);
  EXPECT_EQ(disinc, 0.0);
  EXPECT_EQ(damden, 0.0);
  const double dx = 0.004;
  double worst = 0.0;
  for (double x = 1.0 + dx; x < 1.0 + 30 * a; x += dx) {
    const double got = uniaxial(x * FT);
    worst = std::max(worst, std::fabs(got - FT * std::exp(-(x - 1) / a)));
  }
  EXPECT_LT(worst, 1e-9 * FT);
  EXPECT_EQ(cmod->INTVAR(9), 0.0);
  EXPECT_GT(cmod->INTVAR(6), 1.0 - 1e-12);
  EXPECT_EQ(cmod->INTVAR(13), 0.0);
  // Energy of the broken point: f+^2/E (A + 1/2) = g+; the accounting takes
  // each damage increment at the end of its step, an error of order dx.
  const double g = 0.1 / cmod->FRACL;
  EXPECT_NEAR(cmod->INTVAR(7), g, 0.01 * g);
  EXPECT_NEAR(disinc, cmod->INTVAR(7) * detf * dvolu, 1e-12);
  EXPECT_GT(damden, 0.0);
}

TEST_F(Damage19, UnloadingFollowsTheSecantAndReloadingDamagesNoFurther) {
  uniaxial(1.5 * FT);
  const double d = cmod->INTVAR(6), w = cmod->INTVAR(7), r = cmod->INTVAR(8), dis = disinc;
  ASSERT_GT(d, 0.0);
  for (double s : {0.75 * FT, 0.0001 * FT, 1.5 * FT}) {
    EXPECT_NEAR(uniaxial(s), (1 - d) * s, 1e-12 * FT);
    EXPECT_EQ(cmod->INTVAR(6), d);
    EXPECT_EQ(cmod->INTVAR(7), w);
    EXPECT_EQ(cmod->INTVAR(8), r);
    EXPECT_EQ(disinc, dis);
    EXPECT_EQ(cmod->INTVAR(9), 0.0);  // the flag of the last damaging step stays
  }
  // The damaged equivalent stress: (1 - d+) tau+, tau+ = s/sqrt(E).
  EXPECT_NEAR(cmod->INTVAR(4), (1 - d) * 1.5 * FT / std::sqrt(E), 1e-12);
}

// Uniaxial compression reaches its threshold at f-; beyond, with x = tau-/r0-
// = sqrt(|s|/f-), 1 - d- = 3.7627 e^(0.7097 (1 - x)) - 2.7627/x, which
// passes 1 just past the threshold (its slope there is 2.7627 - 3.7627 x
// 0.7097 < 0): the damage stays 0 there, never a stiffening.
TEST_F(Damage19, CompressionHasItsOwnThresholdAndCurve) {
  EXPECT_DOUBLE_EQ(uniaxial(-0.999 * FC), -0.999 * FC);
  EXPECT_EQ(cmod->INTVAR(13), 0.0);
  for (double s : {1.001, 1.04, 1.1, 2.0, 9.0, 400.0}) {
    const double x = std::sqrt(s);
    const double keep = std::clamp(3.7627 * std::exp(0.7097 * (1 - x)) - 2.7627 / x, 0.0, 1.0);
    EXPECT_NEAR(uniaxial(-s * FC), -keep * s * FC, 1e-9 * s * FC) << s;
    EXPECT_NEAR(cmod->INTVAR(13), 1 - keep, 1e-9);
    EXPECT_EQ(cmod->INTVAR(6), 0.0);  // tension untouched
  }
  EXPECT_EQ(cmod->INTVAR(13), 1.0);  // capped
  // Tension after crushing: the tension part keeps its full stiffness.
  EXPECT_DOUBLE_EQ(uniaxial(0.5 * FT), 0.5 * FT);
}

TEST_F(Damage19, CrackedPointRegainsItsStiffnessInCompression) {
  uniaxial(4.0 * FT);
  ASSERT_GT(cmod->INTVAR(6), 0.5);
  EXPECT_DOUBLE_EQ(uniaxial(-0.5 * FC), -0.5 * FC);
  // A mixed state: the positive principal stress is damaged, the negative not.
  const double dt = cmod->INTVAR(6);
  double sigma[6] = {2.0, -10.0, 0, 0, 0, 0}, strat[6] = {}, sgtot[6];
  DEGRAC(sigma, D, strat, detf, dvolu, damnum, disinc, damden, sgtot, cmod->INTVAR(9));
  EXPECT_NEAR(sgtot[0], (1 - dt) * 2.0, 1e-12);
  EXPECT_NEAR(sgtot[1], -10.0, 1e-12);
}

// The softening needs A = E g+/f+^2 - 1/2 > 0, that is l < 2 E G+/f+^2; the
// length is the element's, or the cube root of the point volume.
TEST_F(Damage19, LengthBeyondTheSofteningLimitStopsTheRun) {
  const double lmax = 2 * E * 0.1 / (FT * FT);
  struct Case {
    double fracl, detf, dvolu;
    bool stops;
  };
  const Case cases[] = {{0.9 * lmax, 1, 1, false},
                        {lmax, 1, 1, true},
                        {1.5 * lmax, 1, 1, true},
                        {0.0, 2.0, lmax * lmax * lmax / 2.0, true},
                        {0.0, 2.0, 0.5 * lmax * lmax * lmax / 2.0, false}};
  for (const Case& cs : cases) {
    SetUp();
    cmod->FRACL = cs.fracl;
    detf = cs.detf;
    dvolu = cs.dvolu;
    if (!cs.stops) {
      EXPECT_GT(uniaxial(1.2 * FT), 0.0);
      EXPECT_GT(cmod->INTVAR(6), 0.0);
      EXPECT_LT(cmod->INTVAR(6), 1.0);
      continue;
    }
    const std::string report = expectStop([&] { uniaxial(1.2 * FT); });
    EXPECT_NE(report.find(" -->        >>>> CHARACTERISTIC LENGTH OF THE ELEMENT BEYOND LIMIT"),
              std::string::npos)
        << report;
    // Compression alone does not use the tension softening.
    SetUp();
    cmod->FRACL = cs.fracl;
    detf = cs.detf;
    dvolu = cs.dvolu;
    uniaxial(-2.0 * FC);
    EXPECT_GT(cmod->INTVAR(13), 0.0);
  }
}

}  // namespace
