// Iterative damage (law 5): with a fixed threshold the damage is 1 - r/tau
// of the largest equivalent stress, the stress stays on the threshold while
// it loads, and the tangent is the derivative of that stress.
#include <vector>

#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

constexpr double E = 1000.0, S0 = 10.0;

struct IterativeDamage : LawFixture {
  Mat6 D = isotropic(E, 0.0);
  void SetUp() override {
    LawFixture::SetUp();
    codes(2, 2, 5, 2, 3, 0);
    P(1) = E;
    P(7) = S0;
    P(20) = 1.0;
    P(13) = P(19) = 1.0;
    lb3.ELMEAS = 1.0;
    // both threshold curves S0 + H kappa^Q with an imposed H = 0: a fixed threshold
    for (int k0 : {8, 14}) {
      P(k0) = 1.0;
      P(k0 + 2) = 1.0;
      P(k0 + 3) = 0.0;
      P(k0 + 4) = 1.0;
    }
  }
  std::array<double, 12> fresh() const {
    std::array<double, 12> e{};
    e[3] = e[7] = S0;
    e[8] = 1.0;
    e[10] = 1.0;
    return e;
  }
  struct Out {
    Vec6 stress{};
    double slotv[36] = {};
    double tanflg = 0.0;
    std::array<double, 12> ebase{};
  };
  Out run(const std::array<double, 12>& eb, const Vec6& eps) {
    Out o;
    o.ebase = eb;
    Vec6 sigma = times(D, eps), sg = sigma, strap{};
    Mat6 d = D;
    DEGRAB_B3D(sigma.data(), strap.data(), o.ebase.data(), o.tanflg, o.ebase[9], d.data(), sg.data(), o.slotv,
               I.data(), I.data(), eps.data(), F0);
    o.stress = sg;
    return o;
  }
};

TEST_F(IterativeDamage, FixedThresholdPathLoadsUnloadsAndReverses) {
  const double ey = S0 / E;
  auto eb = fresh();
  double taumax = S0;
  for (double a : {0.5, 2.0, 4.0, 1.0, -2.0, -6.0, 3.0}) {
    const Vec6 eps = {a * ey, 0, 0, 0, 0, 0};
    const Out o = run(eb, eps);
    taumax = std::max(taumax, E * std::fabs(eps[0]));
    const double d = 1.0 - S0 / taumax;
    EXPECT_NEAR(o.stress[0], (1.0 - d) * E * eps[0], 1e-9) << "at " << a;
    EXPECT_NEAR(o.ebase[5], d, 1e-12) << "at " << a;
    eb = o.ebase;
  }
}

TEST_F(IterativeDamage, LoadingTangentMatchesCentralDifferences) {
  const double ey = S0 / E;
  const auto eb = run(fresh(), {2 * ey, 0, 0, 0, 0, 0}).ebase;
  const Vec6 eps = {3 * ey, -0.4 * ey, 0.8 * ey, 0.3 * ey, -0.5 * ey, 0.6 * ey};
  const Out o = run(eb, eps);
  ASSERT_EQ(o.tanflg, 0.0);
  const double h = 1e-7 * ey;
  for (int j = 0; j < 6; ++j) {
    Vec6 a = eps, b = eps;
    a[j] += h;
    b[j] -= h;
    const Vec6 sa = run(eb, a).stress, sb = run(eb, b).stress;
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(slot(o.slotv, i, j), (sa[i] - sb[i]) / (2 * h), 1e-5 * E) << i << "," << j;
  }
}

// A softening threshold: the damage grows with the dissipation, the
// threshold falls, and the normalised dissipation stays within [0, 1].
TEST_F(IterativeDamage, SofteningThresholdFallsAsDissipationGrows) {
  for (int k0 : {8, 14}) P(k0 + 4) = 0.0;  // automatic slope: S0 (1 - kappa)
  const double ey = S0 / E;
  auto eb = fresh();
  double last = S0;
  for (double a : {1.5, 2.0, 3.0, 4.0}) {
    const Out o = run(eb, {a * ey, 0, 0, 0, 0, 0});
    EXPECT_LT(o.ebase[3], last);
    EXPECT_GT(o.ebase[9], eb[9]);
    EXPECT_LE(o.ebase[9], 1.0);
    // the converged threshold and damage agree: d = 1 - r / tau
    EXPECT_NEAR(o.ebase[5], 1.0 - o.ebase[3] / (E * a * ey), 1e-2 * ctl->TOLER + 1e-9);
    last = o.ebase[3];
    eb = o.ebase;
  }
}

// The softening threshold unloaded partly and reloaded: below the largest
// equivalent stress reached the point follows its secant, damage, threshold
// and kappa kept, and it resumes damaging only past it.
TEST_F(IterativeDamage, SofteningThresholdUnloadsAndReloadsAlongTheSecant) {
  for (int k0 : {8, 14}) P(k0 + 4) = 0.0;
  P(13) = P(19) = 10.0;
  const double ey = S0 / E;
  auto eb = fresh();
  for (double a : {1.5, 2.0, 3.0, 4.0}) eb = run(eb, {a * ey, 0, 0, 0, 0, 0}).ebase;
  ASSERT_GT(eb[5], 0.5);
  ASSERT_LT(eb[5], 0.9);
  const double d = eb[5], r = eb[3], kappa = eb[9];
  for (double a : {3.0, 2.0, 0.5, 2.5, 3.9}) {
    const Out o = run(eb, {a * ey, 0, 0, 0, 0, 0});
    EXPECT_NEAR(o.stress[0], (1.0 - d) * E * a * ey, 1e-9) << "at " << a;
    EXPECT_EQ(o.ebase[5], d) << "at " << a;
    EXPECT_EQ(o.ebase[3], r) << "at " << a;
    EXPECT_EQ(o.ebase[9], kappa) << "at " << a;
    eb = o.ebase;
  }
  const Out o = run(eb, {4.5 * ey, 0, 0, 0, 0, 0});
  EXPECT_GT(o.ebase[5], d);
  EXPECT_LT(o.ebase[3], r);
}

TEST_F(IterativeDamage, NonPositiveCurveExponentStopsTheRun) {
  P(10) = 0.0;
  EXPECT_NE(stopMessage([&] {
              run(fresh(), {3 * S0 / E, 0, 0, 0, 0, 0});
            }).find("exponent"),
            std::string::npos);
}

}  // namespace
}  // namespace zelk::testlaws
