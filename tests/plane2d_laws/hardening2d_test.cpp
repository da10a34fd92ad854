// Hardening variable and threshold curves of the plane laws: the curves
// against their closed forms and their slopes against central differences,
// the dissipation measure of each scheme by hand, the friction-angle curve
// at a virgin point, and the softening length limit.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "law_point.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk::test2d {
namespace {

class Hardening2D : public LawPoint {
 protected:
  double ebase[17] = {};
  void SetUp() override {
    LawPoint::SetUp();
    setup(1, 4, 2e4, 0.2);
    m2d.VAREL.allocate(7);
    ebase[10] = 1.0;
  }
  // Threshold and slope of curve NINDI of scheme 1 at kappa.
  std::pair<double, double> curve(int nindi, double kappa, double g, double s0, double sp, double kp) {
    ebase[0] = kappa;
    double F = 0, D = 0, H = 0;
    PLCURV_V2D(nindi, F, D, ebase, g, s0, sp, kp, H, 0);
    return {F, D};
  }
};

TEST_F(Hardening2D, SchemeOneCurvesAndTheirSlopes) {
  const double s0 = 3.0, sp = 4.5, kp = 0.3, g = 2.0;
  struct Case {
    int nindi;
    double kappa, F;  // F < 0: not a closed-form point, slope only
  };
  for (const Case& c : std::vector<Case>{{1, 0.0, s0},
                                         {1, 0.36, s0 * 0.8},
                                         {2, 0.25, 0.75 * s0},
                                         {2, 1.0000001, 1e-11},
                                         {3, 0.0, s0},
                                         {3, kp, sp},
                                         {3, 1.0, 0.0},
                                         {3, 0.6, -1},
                                         {3, 0.65, 3.328018289838785},  // hand-evaluated closed form
                                         {4, 0.0, s0},
                                         {4, kp, sp},
                                         {4, 1.0, 0.0},
                                         {4, 0.1, -1},
                                         {4, 0.7, -1},
                                         {4, 0.65, 0.5 * sp},
                                         {4, 0.15, 4.125}}) {
    const auto [F, D] = curve(c.nindi, c.kappa, g, s0, sp, kp);
    if (c.F >= 0.0) {
      EXPECT_NEAR(F, c.F, 1e-9) << c.nindi << " at " << c.kappa;
    }
    if (c.kappa > 0.0 && c.kappa < 1.0) {
      const double h = 1e-6;
      const double fd = (curve(c.nindi, c.kappa + h, g, s0, sp, kp).first -
                         curve(c.nindi, c.kappa - h, g, s0, sp, kp).first) /
                        (2 * h);
      EXPECT_NEAR(D, fd, 1e-5 * (1 + std::abs(fd))) << c.nindi << " at " << c.kappa;
    }
  }
  // Beyond the exhausted energy the parabolic curves leave a tiny negative threshold.
  EXPECT_EQ(curve(3, 1.5, g, s0, sp, kp).first, -1e-11);
  EXPECT_EQ(curve(1, 1.5, g, s0, sp, kp).first, 1e-11);
}

// A mixed stress state weighs a falling tensile curve and a rising
// compressive one: the modulus must be the slope of that weighted sum.
TEST_F(Hardening2D, WeightedThresholdSlopeIsItsDerivative) {
  mdl.PROPS(1, 7) = 3.0;
  mdl.PROPS(1, 8) = 2.0;
  mdl.PROPS(1, 14) = 4.0, mdl.PROPS(1, 15) = 0.3, mdl.PROPS(1, 16) = 4.5;
  const double g[2] = {2.0, 2.0}, r = 0.6, s = 0.4;
  auto threshold = [&](double k, double& D) {
    double e[17] = {};
    e[0] = k;
    double C = 0.0;
    PLEQUI_V2D(C, e, D, g, r, s);
    return C;
  };
  for (double k : {0.1, 0.5, 0.8}) {
    const double h = 1e-6;
    double D, dummy;
    threshold(k, D);
    const double fd = (threshold(k + h, dummy) - threshold(k - h, dummy)) / (2 * h);
    EXPECT_NEAR(D, fd, 1e-6 * (1 + std::abs(fd))) << k;
  }
}

TEST_F(Hardening2D, ImposedSquareRootSlopeSteeperThanTheEnergyStops) {
  testsupport::ScratchDir dir("hard2d");
  const double s0 = 3.0, g = 2.0, Hmin = -s0 * s0 / (2 * g);
  ebase[0] = 0.5;
  double F, D, H = Hmin;
  PLCURV_V2D(1, F, D, ebase, g, s0, 0, 0, H, 1);
  EXPECT_NEAR(F, s0 * std::sqrt(0.5), 1e-12);
  H = Hmin * 1.001;
  EXPECT_THROW(PLCURV_V2D(1, F, D, ebase, g, s0, 0, 0, H, 1), rt::RunStop);
  EXPECT_NE(ctl->STOP_TEXT.find("pend. impuesta debe ser >"), std::string::npos);
}

TEST_F(Hardening2D, PeakCurvesWithoutTheirPeakDataEndTheRunNamingTheMaterial) {
  testsupport::ScratchDir dir("hard2d");
  struct Case {
    int nindi;
    double sp, kp;
    const char* text;
  };
  for (const Case& c : {Case{4, 4.5, 0.0, "PEAK PLASTIC DISSIPATION OUTSIDE 0..1"},
                        Case{3, 4.5, 1.0, "PEAK PLASTIC DISSIPATION OUTSIDE 0..1"},
                        Case{3, 2.0, 0.3, "PEAK YIELD STRESS BELOW THE INITIAL ONE"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_THROW(curve(c.nindi, 0.2, 2.0, 3.0, c.sp, c.kp), rt::RunStop);
    EXPECT_NE(ctl->STOP_TEXT.find(c.text), std::string::npos) << ctl->STOP_TEXT;
  }
}

TEST_F(Hardening2D, TabulatedCurve) {
  const double X[3] = {0.0, 0.1, 0.3}, Y[3] = {10.0, 12.0, 6.0};
  struct Case {
    double x, F, D;
  };
  for (const Case& c :
       {Case{-0.1, 10.0, 0.0}, Case{0.0, 10.0, 20.0}, Case{0.05, 11.0, 20.0}, Case{0.1, 12.0, 20.0},
        Case{0.2, 9.0, -30.0}, Case{0.3, 6.0, -30.0}, Case{0.5, 6.0, 0.0}}) {
    double F, D;
    PLEQS3_V2D(F, c.x, D, 3, X, Y);
    EXPECT_NEAR(F, c.F, 1e-12) << c.x;
    EXPECT_NEAR(D, c.D, 1e-9) << c.x;
  }
}

TEST_F(Hardening2D, FrictionAngleCurveStartsAtAVirginPoint) {
  mdl.PROPS(1, 6) = 0.6;
  double phi = -1, d = -1;
  ebase[0] = 0.0;
  PLANFI_V2D(phi, ebase, d);  // would divide 0 by 0
  EXPECT_EQ(phi, 0.0);
  EXPECT_EQ(d, 0.0);
  ebase[0] = 0.8;
  PLANFI_V2D(phi, ebase, d);
  EXPECT_NEAR(phi, 0.6, 1e-12);
  for (double k : {0.05, 0.8, 2.0}) {
    const double h = 1e-7;
    double pp, pm, dd;
    ebase[0] = k + h, PLANFI_V2D(pp, ebase, dd);
    ebase[0] = k - h, PLANFI_V2D(pm, ebase, dd);
    ebase[0] = k, PLANFI_V2D(phi, ebase, d);
    EXPECT_NEAR(d, (pp - pm) / (2 * h), 1e-6) << k;
  }
}

TEST_F(Hardening2D, DissipationMeasureOfEachScheme) {
  // Uniaxial tension f with a plastic strain increment dp: the plastic work
  // per unit volume is f dp.
  const double f = 3.0, dp = 1e-4, lc = 50.0, Gt = 0.2, Gc = 4.0;
  mdl.PROPS(1, 7) = f, mdl.PROPS(1, 13) = Gt, mdl.PROPS(1, 19) = Gc, mdl.PROPS(1, 20) = 10.0;
  mdl.PROPS(1, 8) = 2, mdl.PROPS(1, 14) = 2;  // linear curves
  m2d.VAREL(1) = lc;
  const Vec sig{f, 0, 0, 0}, DP{dp, 0, 0, 0}, vg{1.0, -0.5, 0, -0.5};
  double A, C, phi = 0, psi = 0, dfs = -1, dfp = 0;
  // Scheme 1: kappa grows by the work over the tensile energy per volume,
  // only on the correction stage.
  mdl.NHARD(1) = 1;
  for (int stage : {1, 2}) {
    ebase[0] = 0.1;
    PLVARI_V2D(A, 1.0, sig.data(), DP.data(), ebase, C, vg.data(), phi, psi, dfs, dfp, f, stage, 0.0,
               vg.data());
    const double dk = f * dp / (Gt / lc);
    EXPECT_NEAR(ebase[0], stage == 2 ? 0.1 + dk : 0.1, 1e-12) << stage;
    EXPECT_NEAR(C, (1 - ebase[0]) * f, 1e-12);
    // A = dC/dkappa . (HCAPA . VECTG) with HCAPA = sigma / g_t.
    EXPECT_NEAR(A, -f * (f * lc / Gt * 1.0), 1e-9 * f * f * lc / Gt);
  }
  // Scheme 3: work over the yield value, on every call; the implicit laws
  // count from the start of the step.
  mdl.NHARD(1) = 3, mdl.PROPS(1, 8) = 5, mdl.PROPS(1, 9) = 2;
  mdl.XEPS.allocate(1, 100), mdl.YSIG.allocate(1, 100);
  mdl.XEPS(1, 1) = 0, mdl.XEPS(1, 2) = 1, mdl.YSIG(1, 1) = f, mdl.YSIG(1, 2) = 2 * f;
  for (int law : {1, 8}) {
    mdl.NTINT(1) = law;
    ebase[0] = 0.01;
    for (int call = 0; call < 2; ++call)
      PLVARI_V2D(A, 1.0, sig.data(), DP.data(), ebase, C, vg.data(), phi, psi, dfs, dfp, f, 1, 0.01,
                 vg.data());
    EXPECT_NEAR(ebase[0], 0.01 + (law == 8 ? 1 : 2) * dp, 1e-15) << law;
    EXPECT_NEAR(C, f * (1 + ebase[0]), 1e-12);
  }
}

TEST_F(Hardening2D, SofteningLengthLimitTestsTheEnergyPerArea) {
  // E = 2e4, s0 = 3, Gc = 0.15: linear softening dissipates Gc without
  // snap-back while lc < 2 E Gc / s0^2 = 666.7.
  testsupport::ScratchDir dir("hard2d");
  mdl.NHARD(1) = 2;
  mdl.PROPS(1, 7) = 3.0, mdl.PROPS(1, 13) = 0.05, mdl.PROPS(1, 19) = 0.15, mdl.PROPS(1, 20) = 10.0;
  mdl.PROPS(1, 8) = mdl.PROPS(1, 14) = 1, mdl.PROPS(1, 10) = mdl.PROPS(1, 16) = 1.0;  // linear power law
  const Vec sig{-3.0, 0, 0, 0}, DP{-1e-5, 0, 0, 0}, vg{-1.0, 0.5, 0, 0.5};
  double A, C, phi = 0, psi = 0, dfs = -1, dfp = 0;
  for (double lc : {100.0, 600.0}) {
    m2d.VAREL(1) = lc;
    ebase[0] = 0.0;
    PLVARI_V2D(A, 1.0, sig.data(), DP.data(), ebase, C, vg.data(), phi, psi, dfs, dfp, 3.0, 2, 0.0,
               vg.data());
    EXPECT_NEAR(C, 3.0 - 3.0 * 3.0 / (2 * 0.15 / lc) * ebase[0], 1e-9) << lc;
    // The softening modulus of the element stays below the elastic one.
    const double Hsoft = 3.0 * 3.0 / (2 * 0.15 / lc);
    EXPECT_LT(Hsoft, 2e4) << lc;
  }
  m2d.VAREL(1) = 700.0;
  try {
    PLVARI_V2D(A, 1.0, sig.data(), DP.data(), ebase, C, vg.data(), phi, psi, dfs, dfp, 3.0, 2, 0.0,
               vg.data());
    ADD_FAILURE() << "an element beyond the limit ran on";
  } catch (const rt::RunStop&) {
    EXPECT_NE(ctl->STOP_TEXT.find("MAYOR QUE EL LIMITE"), std::string::npos);
  }
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

// Integral over kappa in [a, b] of a threshold, by Simpson's rule.
template <class Fn>
double dissipated(Fn F, double a, double b, int n = 20000) {
  const double h = (b - a) / n;
  double s = F(a) + F(b);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * F(a + i * h);
  return s * h / 3.0;
}

// The softening curves of schemes 2 and 3 dissipate the energy per unit
// volume G / lc along kappa, and their slopes are their derivatives. The
// power law of scheme 3 (curve 1) with the automatic slope falls linearly
// from s0 and stops at 2 % of it.
TEST_F(Hardening2D, SofteningCurvesDissipateTheEnergyOverTheLength) {
  const double s0 = 3.0, G = 0.2, lc = 50.0, g = G / lc, sp = 4.0, kp = 1e-4;
  m2d.VAREL(1) = lc;
  mdl.PROPS(1, 7) = s0, mdl.PROPS(1, 13) = G, mdl.PROPS(1, 20) = 1.0;
  struct Case {
    const char* name;
    std::function<void(double, double&, double&)> curve;
    double top;
  };
  const std::vector<Case> cases = {
      {"scheme 2, exponential",
       [&](double k, double& F, double& D) {
         ebase[0] = k;
         PLCURV_E_V2D(2, F, D, ebase, G, s0, 0.0, 0.0, 0.0, 0);
       },
       40 * g / s0},
      {"scheme 2, parabola and exponential",
       [&](double k, double& F, double& D) {
         ebase[0] = k;
         PLCURV_E_V2D(3, F, D, ebase, G, s0, sp, kp, 0.0, 0);
       },
       40 * g / s0},
      {"scheme 3, exponential",
       [&](double k, double& F, double& D) {
         ebase[0] = k;
         PLEQS2_V2D(F, ebase, D);
       },
       40 * g / s0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto value = [&](double k) {
      double F, D;
      c.curve(k, F, D);
      return F;
    };
    // The exponential tails hold e^-40 of the energy past `top`, Simpson's
    // error is far below 1e-9 of it (the hump's end at 2 kp taken apart),
    // and the base 2.718281 of the exponentials adds 3.4e-7 of it.
    EXPECT_NEAR(dissipated(value, 0.0, 2 * kp) + dissipated(value, 2 * kp, c.top), g, 1e-6 * g);
    EXPECT_NEAR(value(0.0), s0, 1e-12);
    for (double k : {0.3 * kp, 1.5 * kp, 0.2 * g / s0, 2 * g / s0}) {
      double F, D;
      c.curve(k, F, D);
      const double h = 1e-7 * g / s0, fd = (value(k + h) - value(k - h)) / (2 * h);
      EXPECT_NEAR(D, fd, 1e-5 * std::abs(fd) + 1e-9) << "at " << k;
    }
  }
  // The hump peaks at sp at kp.
  double F, D;
  ebase[0] = kp;
  PLCURV_E_V2D(3, F, D, ebase, G, s0, sp, kp, 0.0, 0);
  EXPECT_NEAR(F, sp, 1e-12);
  EXPECT_NEAR(D, 0.0, 1e-9);
  // Scheme 3, curve 1: K = -s0^2 / (2 g) on (c kappa)^n with c = n = 1, a
  // straight fall that would reach zero at 2 g / s0; it holds at 0.02 s0.
  mdl.PROPS(1, 9) = 1.0, mdl.PROPS(1, 10) = 1.0, mdl.PROPS(1, 12) = 0.0;
  for (double k : {0.0, 0.5 * g / s0, g / s0, 1.5 * g / s0, 3 * g / s0}) {
    ebase[0] = k;
    PLEQS1_V2D(F, ebase, D);
    EXPECT_NEAR(F, std::max(s0 - s0 * s0 / (2 * g) * k, 0.02 * s0), 1e-6 * s0) << "at " << k;
    EXPECT_NEAR(D, -s0 * s0 / (2 * g), 1e-9 * s0 * s0 / g) << "at " << k;
  }
}

// Dilatancy from friction (property 22): the dilatancy angle is the
// mobilised friction angle less the constant-volume angle of Rowe's
// relation, sin phi_cv = (sin phi - sin psi) / (1 - sin phi sin psi) with
// the peak angles, and nothing below it.
TEST_F(Hardening2D, DilatancyFollowsTheMobilisedFrictionAngle) {
  const double phiP = 0.6, psiP = 0.3, f = 3.0, lc = 50.0, Gt = 0.2, Gc = 4.0;
  mdl.PROPS(1, 6) = phiP, mdl.PROPS(1, 5) = psiP, mdl.PROPS(1, 21) = 1.0, mdl.PROPS(1, 22) = 1.0;
  mdl.PROPS(1, 7) = f, mdl.PROPS(1, 13) = Gt, mdl.PROPS(1, 19) = Gc, mdl.PROPS(1, 8) = mdl.PROPS(1, 14) = 2;
  mdl.NHARD(1) = 1;
  m2d.VAREL(1) = lc;
  const double phicv = std::asin((std::sin(phiP) - std::sin(psiP)) / (1 - std::sin(phiP) * std::sin(psiP)));
  const Vec sig{f, 0, 0, 0}, vg{1.0, -0.5, 0, -0.5};
  for (double dp : {1e-6, 2e-4, 1e-3}) {
    const Vec DP{dp, 0, 0, 0};
    double A, C, phi = 0, psi = -1, dfs = -1, dfp = 0;
    ebase[0] = 0.0;
    PLVARI_V2D(A, 1.0, sig.data(), DP.data(), ebase, C, vg.data(), phi, psi, dfs, dfp, f, 2, 0.0, vg.data());
    double phiK, dphi;
    PLANFI_V2D(phiK, ebase, dphi);
    EXPECT_NEAR(phi, phiK, 1e-15) << dp;
    EXPECT_NEAR(psi, std::max(phiK - phicv, 0.0), 1e-12) << dp;
  }
}

}  // namespace
}  // namespace zelk::test2d
