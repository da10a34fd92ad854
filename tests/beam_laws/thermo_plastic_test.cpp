// Law 3 and the temperature factor of its threshold.
#include <vector>

#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

struct Law3 : LawFixture {
  Mat6 D = isotropic(1000.0, 0.25);
  void SetUp() override {
    LawFixture::SetUp();
    codes(2, 2, 3, 2, 3, 0);
    P(1) = 1000.0;
    P(2) = 0.25;
    P(7) = 10.0;
    P(34) = 1.0;
    elm->reset();
  }
  void TearDown() override {
    elm->reset();
    LawFixture::TearDown();
  }
};

// The threshold at the point's temperature: a curve from 10 at 0 degrees to
// 6 at 200 degrees, read at the temperature of a 3-node element whose nodes
// hold one temperature.
TEST_F(Law3, TemperatureFactorIsTheCurveOverTheReferenceValue) {
  ctl->NNODE = ctl->NNODM = 3;
  elm->SHAPEN.allocate(3);
  for (auto* a : {&elm->DERIV, &elm->CARTD, &elm->ELCOD}) a->allocate(3, 3);
  elm->LNODS.allocate(3);
  mdl.TDISPT.allocate(3, 3);
  for (int i = 1; i <= 3; ++i) elm->LNODS(i) = i;
  ctl->ICOUP = 2;
  P(66) = 2.9;  // two points
  lb3.XTEMP.allocate(2, 100);
  lb3.YTEMP.allocate(2, 100);
  lb3.XTEMP(1, 1) = 0.0;
  lb3.YTEMP(1, 1) = 10.0;
  lb3.XTEMP(1, 2) = 200.0;
  lb3.YTEMP(1, 2) = 6.0;
  struct Case {
    double T, factor;
  };
  for (const Case& c : std::vector<Case>{{100.0, 0.8}, {-50.0, 1.0}, {400.0, 0.6}}) {
    for (int n = 1; n <= 3; ++n) mdl.TDISPT(n, 1) = c.T;
    lb3.TFACT = 1.0;
    MATTEMP1_B3D(0.2, 0.3, 7);
    EXPECT_NEAR(lb3.TFACT, c.factor, 1e-12) << c.T;
  }
}

// A trial stress equal to the start stress with no strain increment leaves
// nothing to correct, and the stress comes back as it went in.
TEST_F(Law3, NoIncrementMakesNoCorrection) {
  std::array<double, 12> eb{};
  eb[3] = 10.0;
  eb[4] = 50.0;  // the law needs a hardening modulus
  Vec6 start = {30, 0, 5, 0, 0, 0}, sigma = start, desig{}, strap{}, sg{}, deepp{}, stran{}, strat{};
  double tanflg = 1.0, slotv[36] = {};
  slotv[0] = -1.0;
  ECUAC_B3D(sigma.data(), desig.data(), strap.data(), start.data(), eb.data(), tanflg, D.data(), sg.data(),
            1.0, slotv, deepp.data(), strat.data(), stran.data(), I.data(), I.data(), F0, I.data(), F0, 0.0,
            0.0);
  EXPECT_EQ(tanflg, 0.0);  // the law reports every step as inelastic
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(sg[i], start[i]);
    EXPECT_EQ(strap[i], 0.0);
  }
  EXPECT_EQ(slotv[0], -1.0);
  EXPECT_EQ(eb[11], eb[3]);
}

// Strain paths that stay below the threshold: the stress is the elastic one
// and the hardening state stays as it was. In shear the corrections used to
// rescale the hardening modulus by 2^(1/4) each (50 grew past 10^6 over the
// path) until the residual they left wore down.
TEST_F(Law3, StepsBelowTheThresholdAreElasticAndLeaveTheState) {
  const double G = 400.0, s0 = 10.0;
  struct Case {
    const char* what;
    Vec6 step;  // strain increment, 12 of them reach 0.9 of the threshold
  };
  const double gy = s0 / (std::sqrt(3.0) * G), ey = s0 / (2.0 * G);
  const Case cases[] = {{"shear", {0, 0, 0.9 * gy / 12, 0, 0, 0}},
                        {"uniaxial strain", {0.9 * ey / 12, 0, 0, 0, 0, 0}},
                        {"out-of-plane shears", {0, 0, 0, 0, 0.5 * gy / 12, 0.6 * gy / 12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<double, 12> eb{};
    eb[3] = s0;
    eb[4] = 50.0;
    Vec6 stress{}, strap{}, total{};
    for (int n = 1; n <= 12; ++n) {
      Vec6 start = stress, desig = times(D, c.step), sigma{}, sg{}, deepp{}, stran = c.step;
      for (int i = 0; i < 6; ++i) {
        sigma[i] = start[i] + desig[i];
        total[i] += c.step[i];
      }
      double tanflg = 1.0, slotv[36] = {};
      ECUAC_B3D(sigma.data(), desig.data(), strap.data(), start.data(), eb.data(), tanflg, D.data(),
                sg.data(), 1.0, slotv, deepp.data(), total.data(), stran.data(), I.data(), I.data(), F0,
                I.data(), F0, 0.0, 0.0);
      stress = sg;
    }
    const Vec6 elastic = times(D, total);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(stress[i], elastic[i], 1e-12 * s0) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(strap[i], 0.0);
    EXPECT_EQ(eb[0], 0.0);
    EXPECT_EQ(eb[3], s0);
    EXPECT_EQ(eb[4], 50.0);
  }
}

// The law's corrections carry no limit of their own: a step whose residual
// they do not bring down ends the run with a message instead of looping.
TEST_F(Law3, CorrectionsThatDoNotSettleEndTheRun) {
  P(34) = 100.0;
  std::array<double, 12> eb{};
  eb[3] = 10.0;
  eb[4] = 50.0;
  const Vec6 de = {0.03, 0, 0, 0, 0, 0};
  Vec6 start{}, sigma = times(D, de), desig = sigma, strap{}, sg{}, deepp{}, strat = de, stran = de;
  double tanflg = 1.0, slotv[36] = {};
  const std::string msg = stopMessage([&] {
    ECUAC_B3D(sigma.data(), desig.data(), strap.data(), start.data(), eb.data(), tanflg, D.data(), sg.data(),
              1.0, slotv, deepp.data(), strat.data(), stran.data(), I.data(), I.data(), F0, I.data(), F0, 0.0,
              0.0);
  });
  EXPECT_NE(msg.find("law 3 of element 3"), std::string::npos) << msg;
}

}  // namespace
}  // namespace zelk::testlaws
