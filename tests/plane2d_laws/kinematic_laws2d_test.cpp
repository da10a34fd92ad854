// Law 3 (kinematic hardening) and law 9 (60-pass correction): the tolerance
// of the increment card is left alone, the residual of law 3 is measured in
// the material's stress scale, and a correction that cannot converge ends
// the run.
#include <cmath>
#include <cstdio>
#include <string>

#include "law_point.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk::test2d {
namespace {

class KinematicLaws2D : public LawPoint {
 protected:
  // Von Mises with isotropic modulus A and kinematic modulus HK, in units of
  // `unit` (1 for MPa, 1e6 for Pa).
  void material(double unit, double A, double HK) {
    SetUp();
    setup(3, 4, 200e3 * unit, 0.3);
    mdl.NCRIT(1) = mdl.NCRIP(1) = 2, mdl.NFLUG(1) = 2, mdl.NHARD(1) = 3;
    mdl.PROPS(1, 7) = 250.0 * unit, mdl.PROPS(1, 32) = HK * unit, mdl.PROPS(1, 34) = 1.0;
    convergedWord(4) = 250.0 * unit, convergedWord(5) = A * unit, convergedWord(11) = 1.0;
    ctl.TOLER = 1e-2, ctl.KRESL = 2;
  }
};

TEST_F(KinematicLaws2D, ZeroIncrementReturnsAtOnceInAnyStressUnit) {
  // The residual is measured against the stress scale: a converged point in
  // Pa returns as one in MPa does, and the card's tolerance stays.
  for (double unit : {1.0, 1e6}) {
    material(unit, 10e3, 5e3);
    const Vec eps{5e-4, -1e-4, 2e-4, 0.0};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) stress[i] += D[i + 4 * j] * eps[j];
    strain = eps;
    const Vec s = step(eps);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s[i], stress[i], 1e-12 * std::abs(stress[i]) + 1e-9) << unit;
    EXPECT_EQ(word(9), 0.0);
    EXPECT_EQ(numtan, 1);
    EXPECT_EQ(ctl.TOLER, 1e-2) << unit;
  }
}

TEST_F(KinematicLaws2D, UnresolvedCorrectionEndsTheRun) {
  // An increment whose residual the correction cannot remove (the deviator
  // residual of an elastic increment) ends the run instead of looping.
  testsupport::ScratchDir dir("kin2d");
  material(1e6, 10e3, 5e3);
  try {
    step({2e-4, 0, 0, 0});
    ADD_FAILURE() << "ran on";
  } catch (const rt::RunStop&) {
    EXPECT_NE(ctl.STOP_TEXT.find("DETENIDO EN -ECUAC-"), std::string::npos) << ctl.STOP_TEXT;
    EXPECT_EQ(ctl.TOLER, 1e-2);
  }
}

TEST_F(KinematicLaws2D, SixtyPassLawFollowsThePureShearClosedForm) {
  const double E = 200e3, nu = 0.3, s0 = 250.0, H = 20e3, g = E / (2 * (1 + nu));
  SetUp();
  setup(9, 4, E, nu);
  mdl.NCRIT(1) = mdl.NCRIP(1) = 2, mdl.NFLUG(1) = 2, mdl.NHARD(1) = 3;
  mdl.PROPS(1, 7) = s0, mdl.PROPS(1, 8) = 5, mdl.PROPS(1, 9) = 2;
  mdl.XEPS.allocate(1, 100), mdl.YSIG.allocate(1, 100);
  mdl.XEPS(1, 1) = 0.0, mdl.XEPS(1, 2) = 10.0, mdl.YSIG(1, 1) = s0, mdl.YSIG(1, 2) = s0 + 10.0 * H;
  convergedWord(4) = s0, convergedWord(11) = 1.0;
  ctl.TOLER = 1e-3, ctl.KRESL = 2;
  const double gy = s0 / (std::sqrt(3.0) * g);
  for (double f : {0.8, 1.5, 2.5}) {
    const Vec s = step({0, 0, f * gy, 0});
    commit();
    const double gp =
        std::max(0.0, (std::sqrt(3.0) * g * f * gy - s0) / (std::sqrt(3.0) * g + H / std::sqrt(3.0)));
    EXPECT_NEAR(s[2], g * (f * gy - gp), 1e-6 * s0) << f;
  }
  EXPECT_EQ(ctl.DAMDEN, 0.0);  // this law leaves the damaged volume alone
  EXPECT_GT(ctl.DAMNUM, 0.0);
}

TEST_F(KinematicLaws2D, CorrectionLawsEndTheRunWhenTheyCannotReturn) {
  // A threshold falling faster than the elastic stress: the state never
  // returns, and each iterating law ends the run at its pass limit. With the
  // fourth output code 1 the listing also shows the passes of the point,
  // read back from the history channel.
  struct Case {
    int law;
    std::string text;
    int passes, first;
  };
  for (int history : {0, 1})
    for (const Case& c : {Case{9, "DETENIDO EN -ECUAE-", 60, 1}, Case{1, "DETENIDO EN -ECUAA-", 1000, 1}}) {
      testsupport::ScratchDir dir("kin2d");
      SetUp();
      setup(c.law, 4, 200e3, 0.3);
      mdl.NCRIT(1) = mdl.NCRIP(1) = 2, mdl.NFLUG(1) = 2, mdl.NHARD(1) = 3;
      mdl.PROPS(1, 7) = 250.0, mdl.PROPS(1, 8) = 5, mdl.PROPS(1, 9) = 2;
      mdl.XEPS.allocate(1, 100), mdl.YSIG.allocate(1, 100);
      mdl.XEPS(1, 1) = 0.0, mdl.XEPS(1, 2) = 1e-3, mdl.YSIG(1, 1) = 250.0, mdl.YSIG(1, 2) = 0.0;
      mdl.NOUTP.allocate(4);
      mdl.NOUTP(4) = history;
      convergedWord(4) = 250.0, convergedWord(11) = 1.0, convergedWord(5) = -1e9;
      ctl.TOLER = 1e-3;
      try {
        step({0, 0, 0.01, 0});
        ADD_FAILURE() << "law " << c.law << " ran on";
      } catch (const rt::RunStop&) {
        EXPECT_NE(ctl.STOP_TEXT.find(c.text), std::string::npos) << ctl.STOP_TEXT;
        const std::string listing = testsupport::readFile("fort.2");
        EXPECT_NE(listing.find("## NO HAY CONVERGENCIA - INTEGRA. ECUA. CONSTITUTIVA"), std::string::npos)
            << c.law;
        int lines = 0;
        for (std::size_t p = listing.find(" NKONT="); p != std::string::npos;
             p = listing.find(" NKONT=", p + 1))
          ++lines;
        EXPECT_EQ(lines, history ? c.passes : 0) << c.law;
        if (history) {
          char first[32];
          std::snprintf(first, sizeof first, " NKONT=%3d  COECO=", c.first);
          EXPECT_NE(listing.find(first), std::string::npos) << c.law << listing.substr(0, 400);
        }
      }
    }
}

}  // namespace
}  // namespace zelk::test2d
