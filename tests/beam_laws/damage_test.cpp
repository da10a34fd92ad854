// Scalar damage (law 4): the uniaxial path against the closed-form damage
// curve, the energy dissipated to failure, the damaged tangents against
// central differences and their mapping to the real material.
#include <vector>

#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

constexpr double E = 1000.0;

struct DamageLaw : LawFixture {
  Mat6 D = isotropic(E, 0.0);
  void SetUp() override {
    LawFixture::SetUp();
    codes(7, 7, 4, 2, 3, 0);
    P(1) = E;
    P(30) = 1.0;  // damage threshold f
    P(31) = 1.0;  // n
    P(51) = 2.0;  // exponential softening
    P(54) = 2.0;  // fracture energy
    lb3.ELMEAS = 1.0;
  }
  std::array<double, 12> fresh() const {
    std::array<double, 12> e{};
    e[7] = P(30);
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
  Out run(const std::array<double, 12>& ebase, const Vec6& eps, const Mat6& maps1, const Mat6& maps2) {
    Out o;
    o.ebase = ebase;
    Vec6 sigma = times(D, eps), sgtot = sigma, strap{}, stres{};
    Mat6 d = D;
    DEGRAA_B3D(sigma.data(), stres.data(), strap.data(), o.ebase.data(), o.tanflg, d.data(), sgtot.data(),
               o.slotv, eps.data(), 1.0, maps1.data(), maps2.data(), F0);
    o.stress = sgtot;
    return o;
  }
  Out run(const std::array<double, 12>& ebase, const Vec6& eps) { return run(ebase, eps, I, I); }
};

// Damage of the energy norm with exponential softening: A = 1/(g/f^2 - 1/2).
double damageOf(double tau, double f, double g) {
  if (tau <= f) return 0.0;
  const double A = 1.0 / (g / (f * f) - 0.5);
  return 1.0 - f / tau * std::exp(A * (1.0 - tau / f));
}

TEST_F(DamageLaw, UniaxialPathLoadsUnloadsAndReloadsInReverse) {
  const double e0 = P(30) / std::sqrt(E);  // strain at the threshold
  const std::vector<double> path = {0.5, 1.5, 3.0, 1.0, 0.0, -2.0, -4.0, -1.0, 2.0};
  auto ebase = fresh();
  double taumax = P(30);
  for (double a : path) {
    const Vec6 eps = {a * e0, 0, 0, 0, 0, 0};
    const Out o = run(ebase, eps);
    const double tau = std::sqrt(E) * std::fabs(eps[0]);
    taumax = std::max(taumax, tau);
    const double d = damageOf(taumax, P(30), P(54));
    EXPECT_NEAR(o.stress[0], (1.0 - d) * E * eps[0], 1e-12) << "at " << a;
    EXPECT_NEAR(o.ebase[5], d, 1e-14);
    EXPECT_NEAR(o.ebase[7], taumax, 1e-12);  // the threshold never falls
    EXPECT_EQ(o.tanflg, tau >= taumax && tau > P(30) ? 0.0 : 1.0) << "at " << a;
    ebase = o.ebase;
  }
}

// Driven to failure, the energy dissipated per unit volume is the fracture
// energy per unit volume g, whatever the element length.
TEST_F(DamageLaw, DissipatesTheFractureEnergyToFailure) {
  for (double length : {1.0, 0.5}) {
    lb3.ELMEAS = length;
    lb3.DISIP = 0.0;
    auto ebase = fresh();
    const double e0 = P(30) / std::sqrt(E), g = P(54) / length;
    const int steps = 20000;
    for (int k = 1; k <= steps; ++k) ebase = run(ebase, {60.0 * e0 * k / steps, 0, 0, 0, 0, 0}).ebase;
    EXPECT_GT(ebase[5], 1.0 - 1e-6);
    EXPECT_NEAR(ebase[6], g, 2e-3 * g) << "length " << length;
    EXPECT_DOUBLE_EQ(lb3.DISIP, ebase[6]);
  }
}

// Damage tangents against central differences: energy norm, von Mises with
// linear softening, and the principal-stress norm (its tangent is a forward
// difference of its own, hence the looser bound).
TEST_F(DamageLaw, LoadingTangentMatchesCentralDifferences) {
  struct Case {
    int crit, softening;
    double f, G, tol;
  };
  const std::vector<Case> cases = {{7, 2, 1.0, 2.0, 1e-5}, {2, 1, 10.0, 0.5, 1e-5}, {6, 2, 10.0, 0.5, 2e-3}};
  for (const Case& c : cases) {
    codes(c.crit, c.crit, 4, 2, 3, 0);
    P(30) = c.f;
    P(51) = c.softening;
    P(54) = c.G;
    P(31) = c.crit == 6 ? 1.3 : 1.0;
    auto ebase = fresh();
    const Vec6 dir = {1.0, -0.2, 0.3, 0.1, -0.25, 0.15};
    double scale = 2.0 * c.f / std::sqrt(times(D, dir)[0] * dir[0] + 1e-30);
    if (c.crit != 7) scale = 2.0 * c.f / E;
    Vec6 eps{};
    for (int i = 0; i < 6; ++i) eps[i] = scale * dir[i];
    const Out o = run(ebase, eps);
    ASSERT_EQ(o.tanflg, 0.0) << "criterion " << c.crit;
    const double h = 1e-7 * scale;
    for (int j = 0; j < 6; ++j) {
      Vec6 a = eps, b = eps;
      a[j] += h;
      b[j] -= h;
      const Vec6 sa = run(ebase, a).stress, sb = run(ebase, b).stress;
      for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(slot(o.slotv, i, j), (sa[i] - sb[i]) / (2 * h), c.tol * E)
            << "criterion " << c.crit << " entry " << i << "," << j;
    }
  }
}

TEST_F(DamageLaw, UnloadingTangentIsTheDamagedSecant) {
  const double e0 = P(30) / std::sqrt(E);
  auto ebase = run(fresh(), {3 * e0, 0, 0, 0, 0, 0}).ebase;
  const double d = ebase[5];
  ASSERT_GT(d, 0.1);
  const Out o = run(ebase, {e0, 0.1 * e0, 0, 0, 0.2 * e0, 0});
  EXPECT_EQ(o.tanflg, 1.0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(slot(o.slotv, i, j), (1 - d) * D[i + 6 * j], 1e-12);
}

// The damaged tangent of the real material is mapped as the elastic one:
// with no damage it is that tangent, whatever the maps.
TEST_F(DamageLaw, DamagedTangentMapsLikeTheElasticOne) {
  Mat6 asmti = I, aemx = I;
  asmti[0 + 6 * 1] = 0.3;
  asmti[2 + 6 * 0] = -0.2;
  aemx[1 + 6 * 0] = 0.5;
  aemx[3 + 6 * 4] = 0.4;
  double mapped[36], damaged[36];
  const Vec6 zero{};
  ANISOT_B3D(D.data(), aemx.data(), asmti.data(), mapped);
  DARIGI_B3D(D.data(), damaged, 0.0, asmti.data(), aemx.data(), F0, 0.0, zero.data(), zero.data());
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(damaged[k], mapped[k], 1e-12) << k;
  // ASMTI * D * AEMX by hand, entry (1, 1): 0.3 * D21 * 1 + ... reaches AEMX(2,1) too
  double want = 0.0;
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b) want += asmti[0 + 6 * a] * D[a + 6 * b] * aemx[b + 6 * 0];
  EXPECT_NEAR(mapped[0], want, 1e-12);
}

// A point at zero strain has no equivalent stress: the principal-stress and
// energy-norm criteria return the elastic state without dividing by zero.
TEST_F(DamageLaw, ZeroStressIsElasticUnderEveryCriterion) {
  for (int crit : {2, 6, 7}) {
    codes(crit, crit, 4, 2, 3, 0);
    const Out o = run(fresh(), {});
    EXPECT_EQ(o.tanflg, 1.0);
    EXPECT_EQ(o.ebase[5], 0.0);
    for (double s : o.stress) EXPECT_EQ(s, 0.0);
  }
}

TEST_F(DamageLaw, SofteningThatCannotBeRegularisedStopsTheRun) {
  const double e0 = P(30) / std::sqrt(E);
  P(53) = 1.0;  // exponential softening with an imposed parameter
  EXPECT_NE(stopMessage([&] { run(fresh(), {3 * e0, 0, 0, 0, 0, 0}); }).find("slot 53"), std::string::npos);
  P(53) = 0.0;
  lb3.ELMEAS = 10.0;  // g = 0.2 per unit volume: snap-back, 2 g / f^2 below 1
  EXPECT_NE(stopMessage([&] { run(fresh(), {3 * e0, 0, 0, 0, 0, 0}); }).find("snap-back"), std::string::npos);
}

}  // namespace
}  // namespace zelk::testlaws
