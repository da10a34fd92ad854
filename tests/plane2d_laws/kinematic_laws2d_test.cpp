// Law 3 (kinematic hardening) and law 9 (60-pass correction): the tolerance
// of the increment card is left alone, the residual of law 3 is measured in
// the material's stress scale, and a correction that cannot converge ends
// the run.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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
    ctl->TOLER = 1e-2, ctl->KRESL = 2;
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
    EXPECT_EQ(ctl->TOLER, 1e-2) << unit;
  }
}

TEST_F(KinematicLaws2D, UniaxialCycleFollowsTheExactPragerPath) {
  // Law 3 under uniaxial stress (plane stress: yy free; axisymmetry: yy and
  // the hoop component free, found by Newton on the law's own tangent)
  // against the 1D closed form: |sigma - HK ep| = s0 + A kappa, plastic
  // modulus E (A + HK) / (E + A + HK), in MPa and in Pa.
  const double E = 200e3, s0 = 250.0, ey = s0 / E;
  struct Case {
    int ntype;
    double A, HK, unit;
  };
  for (const Case c :
       {Case{3, 10e3, 5e3, 1.0}, Case{3, 0.0, 20e3, 1e6}, Case{5, 10e3, 5e3, 1.0}, Case{5, 2e3, 0.0, 1e6}}) {
    SetUp();
    setup(3, c.ntype, E * c.unit, 0.3);
    mdl.NCRIT(1) = mdl.NCRIP(1) = 2, mdl.NFLUG(1) = 2;
    mdl.PROPS(1, 7) = s0 * c.unit, mdl.PROPS(1, 32) = c.HK * c.unit, mdl.PROPS(1, 33) = c.A * c.unit;
    convergedWord(4) = s0 * c.unit, convergedWord(5) = c.A * c.unit, convergedWord(11) = 1.0;
    ctl->TOLER = 1e-3, ctl->KRESL = 2;
    double sig1 = 0.0, ep1 = 0.0, kap1 = 0.0;  // the 1D state
    Vec eps{};
    std::vector<double> path;
    for (double f = 0.25; f <= 3.0; f += 0.25) path.push_back(f);
    for (double f = 2.75; f >= -3.0; f -= 0.25) path.push_back(f);
    for (double f = -2.75; f <= 2.0; f += 0.25) path.push_back(f);
    for (double f : path) {
      eps[0] = f * ey;
      // 1D: elastic trial, then the return with the modulus E + A + HK.
      const double tr = E * (eps[0] - ep1), g = std::abs(tr - c.HK * ep1) - (s0 + c.A * kap1);
      sig1 = tr;
      if (g > 0.0) {
        const double dk = g / (E + c.A + c.HK), sg = tr - c.HK * ep1 > 0.0 ? 1.0 : -1.0;
        kap1 += dk, ep1 += sg * dk, sig1 = tr - E * sg * dk;
      }
      Vec s{};
      for (int it = 0; it < 30; ++it) {
        s = step(eps);
        const double r2 = s[1], r4 = c.ntype == 5 ? s[3] : 0.0;
        if (std::abs(r2) + std::abs(r4) < 1e-10 * s0 * c.unit) break;
        if (c.ntype == 3) {
          eps[1] -= r2 / tangent[5];
        } else {
          const double a = tangent[5], b = tangent[1 + 4 * 3], d = tangent[3 + 4 * 1], e = tangent[15];
          const double det = a * e - b * d;
          eps[1] -= (e * r2 - b * r4) / det, eps[3] -= (a * r4 - d * r2) / det;
        }
      }
      commit();
      EXPECT_NEAR(s[0] / c.unit, sig1, 1e-8 * s0) << c.ntype << " at " << f << " ey";
      EXPECT_NEAR(word(1), kap1, 1e-9 * ey) << c.ntype << " at " << f;
      EXPECT_NEAR(plastic[0], ep1, 1e-9 * ey) << c.ntype << " at " << f;
    }
  }
}

TEST_F(KinematicLaws2D, RadialReturnTangentIsTheDerivativeOfTheUpdate) {
  // A plastic step of a mixed strain from a hardened state, then central
  // differences in every active strain component (plane stress condenses
  // sigma_zz = 0 into its 3 x 3 tangent).
  const double ey = 250.0 / 200e3, G = 200e3 / 2.6;
  for (int ntype : {3, 4, 5}) {
    material(1.0, 10e3, 5e3);
    setup(3, ntype, 200e3, 0.3);
    mdl.NCRIT(1) = mdl.NCRIP(1) = 2, mdl.PROPS(1, 7) = 250.0, mdl.PROPS(1, 32) = 5e3;
    convergedWord(4) = 250.0, convergedWord(5) = 10e3, convergedWord(11) = 1.0;
    ctl->KRESL = 2;
    step({3 * ey, -ey, ey, 0});
    commit();
    const Vec eps{2 * ey, 2 * ey, 3 * ey, ntype == 5 ? ey : 0.0};
    step(eps);
    const Mat T = tangent;
    const int n = ctl->NSTRE;
    for (int j = 0; j < n; ++j) {
      const double h = 1e-6 * ey;
      Vec ep = eps, em = eps;
      ep[j] += h, em[j] -= h;
      const Vec sp = step(ep), sm = step(em);
      for (int i = 0; i < n; ++i)
        EXPECT_NEAR(T[i + 4 * j], (sp[i] - sm[i]) / (2 * h), 1e-5 * G)
            << ntype << " (" << i << ", " << j << ")";
    }
    EXPECT_GT(word(1), convergedWord(1)) << "a plastic step";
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
  ctl->TOLER = 1e-3, ctl->KRESL = 2;
  const double gy = s0 / (std::sqrt(3.0) * g);
  for (double f : {0.8, 1.5, 2.5}) {
    const Vec s = step({0, 0, f * gy, 0});
    commit();
    const double gp =
        std::max(0.0, (std::sqrt(3.0) * g * f * gy - s0) / (std::sqrt(3.0) * g + H / std::sqrt(3.0)));
    EXPECT_NEAR(s[2], g * (f * gy - gp), 1e-6 * s0) << f;
  }
  EXPECT_EQ(ctl->DAMDEN, 0.0);  // this law leaves the damaged volume alone
  EXPECT_GT(ctl->DAMNUM, 0.0);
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
      ctl->TOLER = 1e-3;
      try {
        step({0, 0, 0.01, 0});
        ADD_FAILURE() << "law " << c.law << " ran on";
      } catch (const rt::RunStop&) {
        EXPECT_NE(ctl->STOP_TEXT.find(c.text), std::string::npos) << ctl->STOP_TEXT;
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
