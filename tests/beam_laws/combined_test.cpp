// Laws coupling damage and plasticity (12 and 13): an undamaged point
// returns the plastic stress of law 8, a damaged one scales it; law 13's
// damage leaves its stress on the threshold the plastic step shares.
#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

struct Combined : LawFixture {
  Mat6 D = isotropic(1000.0, 0.25);
  void SetUp() override {
    LawFixture::SetUp();
    codes(2, 2, 12, 2, 3, 0);
    P(1) = 1000.0;
    P(2) = 0.25;
    P(7) = 10.0;  // yield stress
    P(8) = P(9) = P(10) = P(20) = P(26) = P(12) = 1.0;
    P(11) = 100.0;
    P(30) = 1000.0;  // damage threshold of law 12, far above the stresses here
    P(31) = 1.0;
    P(51) = 2.0;
    P(54) = 1e6;
    lb3.ELMEAS = 1.0;
  }
  void freshRecord() {
    lb3.VB2 = {};
    lb3.VB2[3] = 10.0;
    lb3.VB2[7] = P(30);
    lb3.VB2[8] = lb3.VB2[10] = 1.0;
  }
  Vec6 plasticAlone(const Vec6& eps) {
    freshRecord();
    Vec6 sigma = times(D, eps), sg = sigma, strap{}, deepp{};
    ECUAD_B3D(sigma.data(), strap.data(), lb3.VB2.data(), lb3.VB2[8], D.data(), sg.data(), 1.0,
              lb3.VB2.data() + 12, deepp.data(), I.data(), I.data(), I.data(), eps.data(), F0);
    return sg;
  }
};

TEST_F(Combined, UndamagedPointReturnsThePlasticStress) {
  const Vec6 eps = {0.03, 0.0, 0.01, 0.0, -0.005, 0.0};
  const Vec6 want = plasticAlone(eps);
  freshRecord();
  Vec6 sigma = times(D, eps), sg{}, strap{}, deepp{}, stres{};
  Mat6 d = D;
  ECUAG_B3D(sigma.data(), stres.data(), strap.data(), d.data(), sg.data(), 1.0, deepp.data(), I.data(),
            I.data(), I.data(), eps.data(), F0);
  EXPECT_EQ(lb3.VB2[5], 0.0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(sg[i], want[i], 1e-9) << "entry " << i;
}

TEST_F(Combined, DamageScalesThePlasticStress) {
  P(30) = 5.0;  // the damage threshold now below the trial stress
  P(54) = 5.0;
  const Vec6 eps = {0.03, 0, 0, 0, 0, 0};
  const Vec6 plastic = plasticAlone(eps);
  freshRecord();
  lb3.VB2[7] = P(30);
  Vec6 sigma = times(D, eps), sg{}, strap{}, deepp{}, stres{};
  Mat6 d = D;
  ECUAG_B3D(sigma.data(), stres.data(), strap.data(), d.data(), sg.data(), 1.0, deepp.data(), I.data(),
            I.data(), I.data(), eps.data(), F0);
  const double dmg = lb3.VB2[5];
  ASSERT_GT(dmg, 0.0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(sg[i], (1.0 - dmg) * plastic[i], 1e-9);
}

// Law 13 with a fixed threshold and Poisson 0: the damage 1 - r/tau of the
// largest equivalent stress brings the stress back onto the threshold,
// which the plastic step shares (one record), so it adds no plastic strain:
// the stress is (1 - d) E eps on loading, unloading and reverse loading.
TEST_F(Combined, IterativeDamageThenPlasticityFollowsTheDamagedBar) {
  codes(2, 2, 13, 2, 3, 0);
  const double E = 1000.0, s0 = 10.0, ey = s0 / E;
  const Mat6 D0 = isotropic(E, 0.0);
  P(2) = 0.0;
  P(11) = 0.0;  // no plastic hardening
  P(13) = P(19) = 1.0;
  for (int k0 : {8, 14}) {  // both damage curves s0 + H kappa with an imposed H = 0
    P(k0) = 1.0;
    P(k0 + 2) = 1.0;
    P(k0 + 3) = 0.0;
    P(k0 + 4) = 1.0;
  }
  lb3.VB2 = {};
  lb3.VB2[3] = lb3.VB2[7] = s0;
  lb3.VB2[8] = lb3.VB2[10] = 1.0;
  Vec6 strap{};
  double taumax = s0;
  for (double a : {0.5, 2.0, 4.0, 1.0, -2.0, -6.0, 3.0}) {
    const Vec6 eps = {a * ey, 0, 0, 0, 0, 0};
    Vec6 sigma = times(D0, eps), sg{}, deepp{};
    Mat6 d = D0;
    ECUAH_B3D(sigma.data(), strap.data(), d.data(), sg.data(), 1.0, deepp.data(), I.data(), I.data(),
              I.data(), eps.data(), D0.data());
    taumax = std::max(taumax, E * std::fabs(eps[0]));
    const double dmg = 1.0 - s0 / taumax;
    EXPECT_NEAR(lb3.VB2[5], dmg, 1e-12) << "at " << a;
    EXPECT_NEAR(sg[0], (1.0 - dmg) * E * eps[0], 1e-9) << "at " << a;
    for (int i = 1; i < 6; ++i) EXPECT_NEAR(sg[i], 0.0, 1e-12) << "at " << a;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(strap[i], 0.0, 1e-12) << "at " << a;
  }
}

}  // namespace
}  // namespace zelk::testlaws
