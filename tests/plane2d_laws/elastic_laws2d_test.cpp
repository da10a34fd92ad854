// The dispatcher with the elastic, relaxation and Kelvin laws: predictor,
// turn to the material axes, tangent back in the global axes, relaxation
// against the exponential closed form, viscous dissipation, run ends.
#include <cmath>
#include <numbers>
#include <string>

#include "law_point.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk::test2d {
namespace {

using ElasticLaws2D = LawPoint;

// Stress (tensor shear) and strain (engineering shear) turns by theta for the
// components xx, yy, xy, zz; column-major.
Mat stressTurn(double t) {
  const double c = std::cos(t), s = std::sin(t);
  Mat m{};
  auto at = [&](int i, int j) -> double& { return m[(i - 1) + 4 * (j - 1)]; };
  at(1, 1) = c * c, at(1, 2) = s * s, at(1, 3) = 2 * s * c;
  at(2, 1) = s * s, at(2, 2) = c * c, at(2, 3) = -2 * s * c;
  at(3, 1) = -s * c, at(3, 2) = s * c, at(3, 3) = c * c - s * s;
  at(4, 4) = 1.0;
  return m;
}
Mat strainTurn(double t) {
  const double c = std::cos(t), s = std::sin(t);
  Mat m{};
  auto at = [&](int i, int j) -> double& { return m[(i - 1) + 4 * (j - 1)]; };
  at(1, 1) = c * c, at(1, 2) = s * s, at(1, 3) = s * c;
  at(2, 1) = s * s, at(2, 2) = c * c, at(2, 3) = -s * c;
  at(3, 1) = -2 * s * c, at(3, 2) = 2 * s * c, at(3, 3) = c * c - s * s;
  at(4, 4) = 1.0;
  return m;
}

TEST_F(ElasticLaws2D, ElasticPointInTurnedAxesKeepsIsotropicTangent) {
  // Plane stress and plane strain; thermal strain subtracted by the predictor.
  for (int ntype : {3, 4}) {
    SetUp();
    setup(0, ntype, 200e9, 0.3);
    const double th = std::numbers::pi / 6.0;
    asmt = stressTurn(th), aemx = strainTurn(th), asmti = stressTurn(-th);
    thermal = {1e-4, 1e-4, 0.0, ntype == 3 ? 0.0 : 1e-4};
    const Vec eps{1e-3, -2e-4, 5e-4, 0.0};
    const Vec s = step(eps);
    // Expected: D (eps - eps_th) in global axes, turned into the material axes.
    Vec g{}, e{};
    for (int i = 0; i < 4; ++i) e[i] = eps[i] - thermal[i];
    for (int i = 0; i < ctl->NSTRE; ++i)
      for (int j = 0; j < ctl->NSTRE; ++j) g[i] += D[i + 4 * j] * e[j];
    for (int i = 0; i < 4; ++i) {
      double x = 0.0;
      for (int j = 0; j < 4; ++j) x += asmt[i + 4 * j] * g[j];
      EXPECT_NEAR(s[i], x, 1e-9 * 200e9 * 1e-3) << "ntype " << ntype << " component " << i + 1;
    }
    if (ntype == 3) {
      EXPECT_EQ(s[3], 0.0);
    }
    // An isotropic matrix is the same in every axes.
    for (int i = 0; i < ctl->NSTRE; ++i)
      for (int j = 0; j < ctl->NSTRE; ++j) EXPECT_NEAR(tangent[i + 4 * j], D[i + 4 * j], 1e-6 * 200e9);
    EXPECT_EQ(word(9), 1.0);
    EXPECT_EQ(numtan, 0);
  }
}

TEST_F(ElasticLaws2D, RelaxationFollowsTheExponential) {
  // Standard solid: a held strain relaxes from D eps to D eps (1 - Ev/E)
  // with the relaxation time theta.
  const double E = 30e9, Ev = 12e9, theta = 2.0;
  // The visco-damage law below its damage threshold relaxes the same way.
  for (int law : {6, 11}) {
    setup(law, 4, E, 0.2);
    mdl.PROPS(1, 49) = Ev, mdl.PROPS(1, 50) = theta;
    mdl.NCRIT(1) = 5, mdl.PROPS(1, 30) = 1e12, mdl.PROPS(1, 31) = 1.0;
    convergedWord(8) = 1e12;
    m2d.VAREL.allocate(7);
    m2d.VAREL(1) = 1.0;
    const int n = 2000;
    ctl->DTIME = 2.0 * theta / n;
    const Vec eps{1e-4, 0.0, 0.0, 0.0};
    Vec s{};
    for (int k = 1; k <= n; ++k) {
      s = step(eps);
      commit();
    }
    const double t = 2.0 * theta - ctl->DTIME;  // the first step loads, the rest relax
    for (int i : {0, 1}) {
      const double de = D[i] * eps[0];
      const double exact = de * ((1.0 - Ev / E) + Ev / E * std::exp(-t / theta));
      // Trapezoidal integration: error of order DTIME/theta.
      EXPECT_NEAR(s[i], exact, 2e-3 * std::abs(de)) << "law " << law << " component " << i;
    }
    EXPECT_EQ(word(9), 1.0);
  }
}

// Steps long against the relaxation time: a held strain still relaxes to
// the long-term stiffness E - Ev, never below it (the plain trapezoidal
// weight took it below zero from a step of about 3.8 theta for Ev = E/2);
// and a relaxation time that is not positive ends the run naming the
// material.
TEST_F(ElasticLaws2D, RelaxationAtLongStepsEndsAtTheLongTermStiffness) {
  const double E = 30e9, theta = 2.0;
  for (int law : {6, 11})
    for (double ratio : {0.5, 0.9})
      for (double r : {1.0, 4.0, 20.0}) {
        SetUp();
        setup(law, 4, E, 0.2);
        mdl.PROPS(1, 49) = ratio * E, mdl.PROPS(1, 50) = theta;
        mdl.NCRIT(1) = 5, mdl.PROPS(1, 30) = 1e12, mdl.PROPS(1, 31) = 1.0;
        convergedWord(8) = 1e12;
        m2d.VAREL.allocate(7);
        m2d.VAREL(1) = 1.0;
        ctl->DTIME = r * theta;
        const Vec eps{1e-4, 0.0, 0.0, 0.0};
        Vec s{};
        for (int k = 1; k <= 60; ++k) {
          s = step(eps);
          commit();
        }
        for (int i : {0, 1}) {
          const double de = D[i] * eps[0];
          EXPECT_NEAR(s[i], (1.0 - ratio) * de, 1e-9 * std::abs(de))
              << "law " << law << " Ev/E " << ratio << " dt/theta " << r << " component " << i;
        }
      }
  testsupport::ScratchDir dir("laws2d");
  for (int law : {6, 11})
    for (double theta0 : {0.0, -1.0}) {
      SetUp();
      setup(law, 4, E, 0.2);
      mdl.PROPS(1, 49) = 0.5 * E, mdl.PROPS(1, 50) = theta0;
      ctl->DTIME = 0.1;
      try {
        step({1e-4, 0.0, 0.0, 0.0});
        ADD_FAILURE() << "law " << law << ", theta " << theta0 << " did not end the run";
      } catch (const rt::RunStop& e) {
        EXPECT_NE(e.status, 0);
        EXPECT_NE(ctl->STOP_TEXT.find("RELAXATION TIME OF THE MATERIAL NOT POSITIVE"), std::string::npos)
            << ctl->STOP_TEXT;
      }
    }
}

TEST_F(ElasticLaws2D, KelvinStressAndViscousDissipation) {
  const double eta = 0.05;
  setup(7, 4, 10e9, 0.25);
  mdl.PROPS(1, 50) = eta;
  ctl->IDINA = 1, ctl->DTIME = 0.01, dvolu = 2.0;
  const Vec v{0.1, -0.02, 0.04, 0.0};
  // Constant rate: the converged rate equals the current one.
  rate = v;
  const Vec eps{1e-3, -2e-4, 4e-4, 0.0};
  const Vec s = step(eps, v);
  double power = 0.0;
  for (int i = 0; i < 4; ++i) {
    double x = 0.0, dv = 0.0;
    for (int j = 0; j < 4; ++j) x += D[i + 4 * j] * (eps[j] + eta * v[j]), dv += D[i + 4 * j] * v[j];
    power += eta * v[i] * dv;
    EXPECT_NEAR(s[i], x, 1e-9 * std::abs(x) + 1.0);
  }
  EXPECT_NEAR(ctl->DISINC, power * ctl->DTIME * dvolu, 1e-12 * power);
}

TEST_F(ElasticLaws2D, RunEndsAndUnbuiltCodes) {
  testsupport::ScratchDir dir("laws2d");
  struct Case {
    int code, idina;
    std::string text;  // empty: no stop
  };
  for (const Case& c : {Case{7, 0, "Este modelo no anda en prob.estaticos"},
                        Case{15, 0, "DETENIDO EN -ECUAJ-"}, Case{16, 0, ""}, Case{-1, 0, ""}}) {
    SetUp();
    setup(c.code, 4, 1e9, 0.3);
    convergedWord(1) = 0.25;
    if (c.text.empty()) {
      const Vec s = step({1e-3, 0, 0, 0});
      EXPECT_NEAR(s[0], D[0] * 1e-3, 1e-6) << c.code;
      EXPECT_EQ(scalB, 0.25) << c.code;
      EXPECT_EQ(tangent, D) << c.code;
      continue;
    }
    try {
      step({1e-3, 0, 0, 0});
      ADD_FAILURE() << "code " << c.code << " did not end the run";
    } catch (const rt::RunStop& e) {
      EXPECT_NE(e.status, 0);
      EXPECT_NE(ctl->STOP_TEXT.find(c.text), std::string::npos) << ctl->STOP_TEXT;
    }
  }
}

TEST_F(ElasticLaws2D, ShearOnlyPotentialKeepsTheNormalComponents) {
  // The Kelvin law with a shear-only potential: only the shear component
  // carries the viscous term.
  setup(7, 4, 10e9, 0.25);
  mdl.NCRIP(1) = 7, mdl.PROPS(1, 50) = 0.1, ctl->IDINA = 1;
  const Vec v{1.0, 1.0, 1.0, 0.0}, eps{1e-3, 1e-3, 1e-3, 0.0};
  const Vec s = step(eps, v);
  const double l = D[4], g = D[10];  // D(1,2), D(3,3)
  EXPECT_NEAR(s[0], (D[0] + l) * 1e-3, 1.0);
  EXPECT_NEAR(s[2], g * (1e-3 + 0.1), 1.0);
}

TEST_F(ElasticLaws2D, PrincipalValues) {
  struct Case {
    double sxx, syy, sxy, s1, s2, angle;
  };
  for (const Case& c :
       {Case{0, 1, 0, 1, 0, 1.570796327}, Case{2, 2, 1, 3, 1, 0.7853981635},
        Case{3, 1, 1, 2 + std::sqrt(2.0), 2 - std::sqrt(2.0), std::numbers::pi / 8},
        Case{1, 3, 1, 2 + std::sqrt(2.0), 2 - std::sqrt(2.0), -std::numbers::pi / 8 + 1.570796327}}) {
    double s1, s2, a;
    PRINSI_V2D(c.sxx, c.syy, c.sxy, s1, s2, a);
    EXPECT_NEAR(s1, c.s1, 1e-12);
    EXPECT_NEAR(s2, c.s2, 1e-12);
    EXPECT_NEAR(a, c.angle, 1e-9);
  }
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

using StrengthCoupling2D = LawPoint;

TEST_F(StrengthCoupling2D, FibrePotentialComponentFollowsTheWeakestActiveOne) {
  // Two components in one layer; the second (law 14, fibre potential) has
  // threshold 200, the first is active with threshold 50.
  struct Case {
    double w1;        // word 1 of the first component (0: inactive)
    double factor11;  // expected strength factor of the second
  };
  for (const Case& c : {Case{0.3, 0.25}, Case{0.0, 1.0}}) {
    setup(14, 4, 200e3, 0.3);
    mdl.NCRIT(1) = 2, mdl.NCRIP(1) = 6, mdl.NFLUG(1) = 2, mdl.NHARD(1) = 3;
    mdl.PROPS(1, 7) = 200.0, mdl.PROPS(1, 8) = 5, mdl.PROPS(1, 9) = 2;
    mdl.XEPS.allocate(1, 100), mdl.YSIG.allocate(1, 100);
    mdl.XEPS(1, 2) = 1.0, mdl.YSIG(1, 1) = mdl.YSIG(1, 2) = 200.0;
    mdl.NUCOM(1) = 2, ctl->NCOMP = 2, mdl.LOCMA(1, 1, 2) = 2, law2d.KCOMP = 2;
    c2d.MAXCOM = 2;
    db2d.POS_12.allocate(1, 3, 3, 6);
    for (int r = 1; r <= 6; ++r) db2d.POS_12(1, 1, 1, r) = r;
    db2d.BAS2_V2D.allocate(6, 33);
    for (int r = 1; r <= 6; ++r) db2d.BAS2_V2D(r, 9) = db2d.BAS2_V2D(r, 11) = 1.0;
    db2d.BAS2_V2D(2, 1) = c.w1, db2d.BAS2_V2D(2, 4) = 50.0;     // first component, converged
    db2d.BAS2_V2D(3, 4) = 200.0, db2d.BAS2_V2D(3, 12) = 200.0;  // second component, converged
    ctl->TOLER = 1e-3;
    step({1e-5, 0, 0, 0});
    EXPECT_DOUBLE_EQ(db2d.BAS2_V2D(6, 11), c.factor11) << c.w1;
  }
}

}  // namespace
}  // namespace zelk::test2d
