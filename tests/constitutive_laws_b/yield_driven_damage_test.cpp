// Tension/compression damage driven by the yield criterion (von Mises here,
// so a uniaxial stress s has the equivalent stress |s|), with linear
// softening: past the strength f the stress falls as (f + H tau)/(1 + H),
// H = -f^2/(2 E g), to zero at tau = 2 E g/f, and a broken point has
// dissipated g = m^2 G/l.
#include <cmath>
#include <string>

#include "constitutive/laws/laws.h"
#include "law_point.h"

using namespace zelk;
using namespace zelk::lawtest;

namespace {

constexpr double E = 30000.0, F0 = 3.0, M = 10.0, G = 0.1, L = 20000.0;

struct Damage18 : LawPoint {
  double damnum = 0.0, disinc = 0.0, damden = 0.0, detf = 1.0, dvolu = 0.5;
  void SetUp() override {
    LawPoint::SetUp();
    cmod->FLXCRIT(1) = 2;
    prop(1) = E;
    prop(2) = 0.2;
    prop(30) = F0;
    prop(31) = M;
    prop(54) = G;
    prop(51) = 1.0;  // linear softening in tension
    prop(94) = 1.0;  // and in compression
    cmod->FRACL = L;
  }
  static double g() { return M * M * G / L; }
  static double H() { return -F0 * F0 / (2 * E * g()); }
  double call(double* sigma) {
    double strat[6], sgtot[6];
    for (int i = 0; i < 6; ++i) strat[i] = sigma[i] / E;  // energy weights only
    DEGRA18(sigma, strat, detf, dvolu, damnum, disinc, damden, sgtot, cmod->INTVAR(9));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sigma[i], sgtot[i]);
    return sgtot[0];
  }
  double uniaxial(double s) {
    double sigma[6] = {s, 0, 0, 0, 0, 0};
    const double out = call(sigma);
    for (int i = 1; i < 6; ++i) EXPECT_NEAR(sigma[i], 0.0, 1e-12 * std::fabs(s));
    return out;
  }
};

TEST_F(Damage18, TensionSoftensLinearlyAndDissipatesTheFractureEnergy) {
  EXPECT_DOUBLE_EQ(uniaxial(0.99 * F0), 0.99 * F0);
  EXPECT_EQ(cmod->INTVAR(9), 1.0);
  EXPECT_EQ(cmod->INTVAR(8), 0.0);  // thresholds start when the strength is reached
  EXPECT_EQ(disinc, 0.0);
  const double end = -F0 / H(), dt = (end - F0) / 4000;
  for (double t = F0 + dt; t < end; t += dt)
    EXPECT_NEAR(uniaxial(t), (F0 + H() * t) / (1 + H()), 1e-9 * F0) << t;
  EXPECT_EQ(cmod->INTVAR(9), 0.0);
  EXPECT_EQ(cmod->INTVAR(15), F0);
  EXPECT_EQ(cmod->INTVAR(16), F0);
  EXPECT_EQ(cmod->INTVAR(13), 0.0);
  // Beyond the end the damage stays below 1: a residual of the order of 1e-5.
  EXPECT_LT(uniaxial(2 * end), 1e-4 * 2 * end);
  EXPECT_LT(cmod->INTVAR(6), 1.0);
  EXPECT_NEAR(cmod->INTVAR(7), g(), 0.005 * g());
  EXPECT_NEAR(disinc, cmod->INTVAR(7) * detf * dvolu, 1e-12);
  EXPECT_GT(damden, 0.0);
}

TEST_F(Damage18, UnloadingIsSecantAndCompressionHasItsOwnThreshold) {
  const double t1 = 1.5 * F0;
  uniaxial(t1);
  const double dt = cmod->INTVAR(6), w = cmod->INTVAR(7);
  ASSERT_GT(dt, 0.0);
  EXPECT_NEAR(uniaxial(0.5 * t1), (1 - dt) * 0.5 * t1, 1e-12);
  EXPECT_EQ(cmod->INTVAR(7), w);
  EXPECT_EQ(cmod->INTVAR(9), 1.0);
  // Compression below f: the crack closes and the full stiffness is back.
  EXPECT_DOUBLE_EQ(uniaxial(-0.9 * F0), -0.9 * F0);
  // Compression past f (though below the tension threshold): only the
  // compression damage grows, along its own linear branch.
  const double s = 1.2 * F0;
  EXPECT_NEAR(uniaxial(-s), -(F0 + H() * s) / (1 + H()), 1e-9 * F0);
  EXPECT_EQ(cmod->INTVAR(6), dt);
  EXPECT_NEAR(cmod->INTVAR(14), s, 1e-12);
  EXPECT_EQ(cmod->INTVAR(8), t1);
}

TEST_F(Damage18, CompressionDamageDragsTheTensionDamage) {
  // Fresh point in compression: the compression branch runs, and the tension
  // damage follows once the compression damage exceeds it.
  const double s = 1.5 * F0, d = (1 - F0 / s) / (1 + H());
  uniaxial(-s);
  EXPECT_NEAR(cmod->INTVAR(13), d, 1e-12);
  EXPECT_NEAR(cmod->INTVAR(6), d, 1e-12);
}

TEST_F(Damage18, LengthBeyondTheSofteningLimitStopsTheRun) {
  const double lmax = 2 * E * M * M * G / (F0 * F0);
  cmod->FRACL = 0.95 * lmax;
  EXPECT_GT(uniaxial(1.01 * F0), 0.0);
  SetUp();
  cmod->FRACL = lmax;
  const std::string report = expectStop([&] { uniaxial(1.01 * F0); });
  EXPECT_NE(report.find(" -->        >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE"),
            std::string::npos)
      << report;
  // Without a length on the element card: the cube root of the point volume.
  SetUp();
  cmod->FRACL = 0.0;
  detf = 2.0;
  dvolu = lmax * lmax * lmax / 2.0;
  expectStop([&] { uniaxial(1.01 * F0); });
}

}  // namespace
