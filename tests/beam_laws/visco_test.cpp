// Visco-elastic laws: the relaxing recursion of law 6 against the standard
// solid, the rate law 7 and its viscous dissipation, and the visco-damage
// law 11 at a state without stress.
#include <vector>

#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

constexpr double E = 1000.0, EP = 400.0, THETA = 2.0;

struct ViscoLaw : LawFixture {
  Mat6 D = isotropic(E, 0.0);  // no Poisson effect: xx is one-dimensional
  void SetUp() override {
    LawFixture::SetUp();
    codes(2, 2, 6, 2, 3, 0);
    P(1) = E;
    P(49) = EP;
    P(50) = THETA;
  }
};

// The recursion integrates sigma' + sigma/theta = E eps' + (E - E_p) eps /
// theta: instantaneous modulus E, relaxed modulus E - E_p. Under a constant
// strain rate r from rest its stress is (E - E_p) r t + E_p theta r (1 -
// exp(-t/theta)); held at eps afterwards it relaxes towards (E - E_p) eps.
double standardSolid(double t, double r, double tRamp) {
  const double Einf = E - EP;
  if (t <= tRamp) return Einf * r * t + EP * THETA * r * (1.0 - std::exp(-t / THETA));
  const double s1 = Einf * r * tRamp + EP * THETA * r * (1.0 - std::exp(-tRamp / THETA));
  const double eps = r * tRamp;
  return Einf * eps + (s1 - Einf * eps) * std::exp(-(t - tRamp) / THETA);
}

double simulate(const Mat6& D, double dt, double tEnd, double r, double tRamp) {
  ctl->DTIME = dt;
  Vec6 stress{}, epsOld{};
  const int steps = static_cast<int>(std::lround(tEnd / dt));
  for (int k = 1; k <= steps; ++k) {
    const double t = k * dt;
    Vec6 eps = {r * std::min(t, tRamp), 0, 0, 0, 0, 0}, dstrain{}, out{};
    for (int i = 0; i < 6; ++i) dstrain[i] = eps[i] - epsOld[i];
    double tanflg = 0.0;
    VISCOE_B3D(stress.data(), tanflg, D.data(), out.data(), eps.data(), dstrain.data());
    EXPECT_EQ(tanflg, 1.0);
    stress = out;
    epsOld = eps;
  }
  return stress[0];
}

TEST_F(ViscoLaw, RecursionConvergesToTheStandardSolidAtSecondOrder) {
  const double r = 0.01, tRamp = 3.0;
  for (double tEnd : {1.0, 3.0, 8.0}) {
    const double exact = standardSolid(tEnd, r, tRamp);
    const double e1 = std::fabs(simulate(D, 0.05, tEnd, r, tRamp) - exact);
    const double e2 = std::fabs(simulate(D, 0.025, tEnd, r, tRamp) - exact);
    EXPECT_LT(e1, 1e-3 * std::fabs(exact)) << "t = " << tEnd;
    EXPECT_NEAR(e1 / e2, 4.0, 0.3) << "t = " << tEnd;  // halving the step quarters the error
  }
  // long after the ramp only the relaxed spring carries the strain, to the
  // scheme's second-order error E_p (x coth x - 1), x = dt / (2 theta)
  EXPECT_NEAR(simulate(D, 0.05, 60.0, r, tRamp), (E - EP) * r * tRamp, 1e-4 * (E - EP) * r * tRamp);
}

TEST_F(ViscoLaw, VeryLongRelaxationTimeAddsTheElasticIncrement) {
  P(50) = 1e30;
  ctl->DTIME = 0.1;
  const Vec6 start = {3, 1, 0.5, 0, 0, 2}, eps = {0.01, 0.002, 0, 0, 0.004, 0},
             de = {0.004, 0, 0, 0, 0.004, 0};
  Vec6 out{};
  double tanflg = 0.0;
  VISCOE_B3D(start.data(), tanflg, D.data(), out.data(), eps.data(), de.data());
  const Vec6 inc = times(D, de);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], start[i] + inc[i], 1e-12);
}

// Law 7: stress D (eps + eta eps') and the trapezoidal viscous power.
TEST_F(ViscoLaw, RateLawStressAndViscousDissipation) {
  const double eta = 0.5, dt = 0.2, W = 3.0;
  P(50) = eta;
  ctl->DTIME = dt;
  const Vec6 eps = {0.01, 0, 0.02, 0, 0, 0}, rate = {0.1, 0, -0.05, 0, 0, 0};
  struct Case {
    double start;   // rate at the start of the step as a fraction of the end rate
    double factor;  // dissipation in units of W dt rate' (eta D) rate
  };
  for (const Case& c : std::vector<Case>{{1.0, 1.0}, {0.0, 0.5}}) {
    Vec6 vstran{}, out{};
    for (int i = 0; i < 6; ++i) vstran[i] = (1.0 - c.start) * rate[i];
    lb3.DISIP = 0.0;
    double tanflg = 0.0;
    VISCOK_B3D(tanflg, D.data(), out.data(), W, eps.data(), vstran.data(), rate.data());
    Vec6 total{};
    for (int i = 0; i < 6; ++i) total[i] = eps[i] + eta * rate[i];
    const Vec6 want = times(D, total), Dr = times(D, rate);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], want[i], 1e-12);
    double power = 0.0;
    for (int i = 0; i < 6; ++i) power += rate[i] * eta * Dr[i];
    EXPECT_NEAR(lb3.DISIP, c.factor * W * dt * power, 1e-14);
  }
}

TEST_F(ViscoLaw, ViscoDamageAtZeroStressStaysUndamaged) {
  codes(6, 6, 11, 2, 3, 0);
  P(13) = 1.0;
  P(30) = 5.0;
  P(31) = 1.0;
  lb3.ELMEAS = 1.0;
  ctl->DTIME = 0.1;
  std::array<double, 12> eb{};
  eb[7] = 5.0;
  Vec6 sigma{}, stres{}, start{}, strap{}, eps{}, de{}, out{};
  double tanflg = 0.0;
  VISDAM_B3D(sigma.data(), stres.data(), start.data(), strap.data(), eb.data(), tanflg, D.data(), out.data(),
             1.0, eps.data(), de.data(), F0);
  EXPECT_EQ(eb[5], 0.0);
  for (double s : out) EXPECT_EQ(s, 0.0);
}

// Law 11 with a very long relaxation time: the damaged elastic response,
// the damage of the largest equivalent stress, the dissipated energy.
TEST_F(ViscoLaw, ViscoDamageLoadsAndUnloadsOnTheDamagedModulus) {
  codes(6, 6, 11, 2, 3, 0);
  P(50) = 1e30;
  P(13) = 2.0;  // fracture energy
  P(30) = 5.0;  // damage stress
  P(31) = 1.0;
  lb3.ELMEAS = 1.0;
  ctl->DTIME = 0.1;
  std::array<double, 12> eb{};
  eb[7] = 5.0;
  const double A = 1.0 / (E * 2.0 / 25.0 - 0.5);
  Vec6 start{};
  double last = 0.0;
  for (double e : {0.004, 0.01, 0.005, 0.012}) {
    const Vec6 eps = {e, 0, 0, 0, 0, 0};
    Vec6 de{}, out{}, sigma = times(D, eps), stres{}, strap{};
    for (int i = 0; i < 6; ++i) de[i] = eps[i] - last;
    double tanflg = 0.0;
    const double d0 = eb[5], D0 = eb[6];
    lb3.DISIP = 0.0;
    VISDAM_B3D(sigma.data(), stres.data(), start.data(), strap.data(), eb.data(), tanflg, D.data(),
               out.data(), 1.0, eps.data(), de.data(), F0);
    const double tau = E * e, taumax = std::max(5.0, std::max(eb[7], tau));
    const double d = taumax > 5.0 ? 1.0 - 5.0 / taumax * std::exp(A * (1.0 - taumax / 5.0)) : 0.0;
    EXPECT_NEAR(eb[5], d, 1e-12) << e;
    // the stress increment of the step on the damaged modulus
    EXPECT_NEAR(out[0], start[0] + (1.0 - d) * E * de[0], 1e-9) << e;
    const double W = 0.5 * e * E * e;
    EXPECT_NEAR(eb[6] - D0, (d - d0) * W, 1e-12) << e;
    EXPECT_NEAR(lb3.DISIP, (d - d0) * W, 1e-12);
    start = out;
    last = e;
  }
}

}  // namespace
}  // namespace zelk::testlaws
