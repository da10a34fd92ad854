// Hardening-softening curves: every slope against a central difference of
// its curve, the end values the curves are built on, the energy the
// softening curves dissipate in a one-element crack band, and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "runtime/stop.h"

using namespace zelk;
using namespace zelk::test;

namespace {

using Curve = std::function<void(double k, double& V, double& H)>;

struct CurveCase {
  std::string name;
  Curve curve;
  std::vector<double> kappas;
};

using HardeningCurves = PointFixture;

// Coefficients of P(x) = 12 + 4000 x - 1.5e6 x^2 for the tabulated curve, and
// its table data: eps1 = 0.001, sigma1 = P(eps1), eps2 = 0.003, eta = P(eps2).
std::vector<double> tabulated() {
  std::vector<double> hv = {0.001, 14.5, 0.003, 10.5, 12.0, 4000.0, -1.5e6, 0, 0, 0, 0};
  return hv;
}

TEST_F(HardeningCurves, SlopesAreDerivativesOfTheirCurves) {
  P(7) = 10.0;
  P(20) = 1.0;
  P(6) = 0.6;
  cmod->FRACL = 2.0;
  const double g = 0.1;
  const std::vector<double> hv5 = {0.001, 14.0, 0.003, 16.0};
  const std::vector<double> hv6 = tabulated();
  const double hvF1[4] = {0, 0, -0.5, 1};
  std::vector<CurveCase> cases = {
      {"PLEQF1 from the energy",
       [&](double k, double& V, double& H) { PLEQF1(k, 10, 0, 0, 50, H, V); },
       {0.1, 0.5, 0.9}},
      {"PLEQF1 imposed slope",
       [&](double k, double& V, double& H) { PLCURV(k, 50, 10, 1, 4, hvF1, V, H); },
       {0.3, 0.8}},
      {"PLEQF2", [&](double k, double& V, double& H) { PLEQF2(k, 10, H, V); }, {0.2, 0.7}},
      {"PLEQF3",
       [&](double k, double& V, double& H) { PLEQF3(k, 10, 15, 0.3, H, V); },
       {0.1, 0.3, 0.6, 0.95}},
      {"PLEQF4", [&](double k, double& V, double& H) { PLEQF4(k, 10, 15, 0.3, H, V); }, {0.1, 0.6, 0.95}},
      {"PLEQF5",
       [&](double k, double& V, double& H) { PLEQF5(k, g, 10, hv5.data(), H, V); },
       {0.05, 0.2, 0.35, 0.7}},
      {"PLEQF6",
       [&](double k, double& V, double& H) { PLEQF6(k, g, 10, hv6.data(), H, V); },
       {0.05, 0.2, 0.3, 0.6, 0.9}},
      // A smaller energy leaves a tail with K < 4: the closed-form root (n = 2).
      {"PLEQF6 quadratic tail",
       [&](double k, double& V, double& H) { PLEQF6(k, 0.05, 10, hv6.data(), H, V); },
       {0.5, 0.85, 0.95}},
      {"PLEQS1 power 0.5 imposed",
       [&](double k, double& V, double& H) {
         P(9) = 2.0, P(10) = 1.0, P(20) = 2.0, P(11) = 30.0, P(12) = 1.0;
         PLEQS1(1.0, k, V, H);
       },
       {0.01, 0.1, 0.4}},
      {"PLEQS1 linear from the energy",
       [&](double k, double& V, double& H) {
         P(9) = 1.0, P(10) = 1.0, P(20) = 1.0, P(12) = 0.0, P(13) = 0.4;
         PLEQS1(1.0, k, V, H);
       },
       {0.001, 0.01}},
      {"PLEQS2",
       [&](double k, double& V, double& H) {
         P(12) = 0.0, P(13) = 0.4;
         PLEQS2(1.0, k, V, H);
       },
       {0.0, 0.01, 0.05}},
      {"PLEQS1_E power 2",
       [&](double k, double& V, double& H) { PLEQS1_E(1, k, 10, 2.0, 0, 1, 40, H, V); },
       {0.1, 0.5}},
      {"PLEQS1_E power 0.5",
       [&](double k, double& V, double& H) { PLEQS1_E(1, k, 10, 0.5, 0, 1, -8, H, V); },
       {0.1, 0.5}},
      {"PLEQS2_E", [&](double k, double& V, double& H) { PLEQS2_E(1, k, 10, 0.4, 0, H, V); }, {0.0, 0.02}},
      {"PLEQS3_E",
       [&](double k, double& V, double& H) { PLEQS3_E(1, k, 10, 0.8, 0, 0.004, 13, H, V); },
       {0.001, 0.006, 0.009, 0.02}},
      {"PLANFI", [&](double k, double& V, double& H) { PLANFI(k, V, H); }, {0.1, 0.5, 0.8, 1.5}},
      {"DAEQF1 exponent 20",
       [&](double k, double& V, double& H) { DAEQF1(k, 10, 0, 0, V, H); },
       {0.0, 0.05, 0.3}},
      {"DAEQF1 through a limit stress",
       [&](double k, double& V, double& H) { DAEQF1(k, 10, 10 * std::exp(-8.0), 1, V, H); },
       {0.1, 0.6}},
      {"DAEQF2", [&](double k, double& V, double& H) { DAEQF2(k, 10, V, H); }, {0.2, 0.9}},
      // A mixed stress state weighs a falling tensile curve and a rising
      // compressive one: the modulus must be the slope of that weighted sum.
      {"PLEQUI tension and compression",
       [&](double k, double& V, double& H) {
         P(8) = 2.0;
         P(14) = 4.0, P(15) = 0.3, P(16) = 15.0;
         const double GE[2] = {g, g};
         PLEQUI(k, GE, 0.6, 0.4, V, H);
       },
       {0.1, 0.5, 0.8}},
  };
  for (const auto& c : cases) {
    for (double k : c.kappas) {
      double V, H, Vp, Vm, dummy;
      c.curve(k, V, H);
      const double h = 1e-7 * std::max(1.0, k);
      c.curve(k + h, Vp, dummy);
      if (k - h >= 0.0) {
        c.curve(k - h, Vm, dummy);
        EXPECT_NEAR(H, (Vp - Vm) / (2 * h), 2e-5 * std::max(1.0, std::fabs(H))) << c.name << " at " << k;
      } else {
        EXPECT_NEAR(H, (Vp - V) / h, 2e-4 * std::max(1.0, std::fabs(H))) << c.name << " at " << k;
      }
    }
  }
}

TEST_F(HardeningCurves, EndValuesOfTheCurves) {
  const std::vector<double> hv5 = {0.001, 14.0, 0.003, 16.0}, hv6 = tabulated();
  const double g = 0.1;
  double V, H;
  // Every curve starts at the initial yield stress.
  PLEQF3(0.0, 10, 15, 0.3, H, V);
  EXPECT_NEAR(V, 10.0, 1e-12);
  PLEQF3(0.3, 10, 15, 0.3, H, V);
  EXPECT_NEAR(V, 15.0, 1e-12);
  EXPECT_NEAR(H, 0.0, 1e-9);
  PLEQF3(1.0, 10, 15, 0.3, H, V);
  EXPECT_NEAR(V, 0.0, 1e-9);
  PLEQF5(0.0, g, 10, hv5.data(), H, V);
  EXPECT_NEAR(V, 10.0, 1e-12);
  // Segment ends of the three-segment curve: sigma1 at t, sigma2 (flat) at f', 0 at 1.
  const double h = 12.0 * 0.001, f = (14.0 + 32.0) * 0.002 / 3.0, t = h / g, fp = f / g + t;
  PLEQF5(t, g, 10, hv5.data(), H, V);
  EXPECT_NEAR(V, 14.0, 1e-9);
  PLEQF5(fp, g, 10, hv5.data(), H, V);
  EXPECT_NEAR(V, 16.0, 1e-9);
  EXPECT_NEAR(H, 0.0, 1e-6);
  PLEQF5(1.0, g, 10, hv5.data(), H, V);
  EXPECT_NEAR(V, 0.0, 1e-9);
  // The tabulated curve: eta where the tail starts, 0 at the end.
  auto I = [](double x) { return 12 * x + 2000 * x * x - 5e5 * x * x * x; };
  const double T6 = (10 + 14.5) / 2 * 0.001, t6 = T6 / g, fp6 = (I(0.003) - I(0.001)) / g + t6;
  // The tail equation carries n/(n-1) in single precision: 1e-7 relative.
  PLEQF6(fp6, g, 10, hv6.data(), H, V);
  EXPECT_NEAR(V, 10.5, 1e-6 * 10.5);
  EXPECT_NEAR(H, g * (4000 - 3e6 * 0.003) / 10.5, 1e-6 * 47.6);
  PLEQF6(1.0, g, 10, hv6.data(), H, V);
  EXPECT_NEAR(V, 0.0, 1e-6);
  // The same ends through the closed-form root of a short tail (g = 0.05).
  const double fp6b = (I(0.003) - I(0.001)) / 0.05 + T6 / 0.05;
  PLEQF6(fp6b, 0.05, 10, hv6.data(), H, V);
  EXPECT_NEAR(V, 10.5, 1e-9);
  PLEQF6(1.0, 0.05, 10, hv6.data(), H, V);
  EXPECT_NEAR(V, 0.0, 1e-9);
  // Past the end: a tiny residual without slope.
  PLEQF1(1.01, 10, 0, 0, 50, H, V);
  EXPECT_EQ(V, 1e-11);
  PLEQF4(1.01, 10, 15, 0.3, H, V);
  EXPECT_EQ(V, -1e-11);
  EXPECT_EQ(H, 0.0);
  // Friction angle: 0 on a virgin point (slope 0), the full angle at 0.8.
  P(6) = 0.6;
  PLANFI(0.0, V, H);
  EXPECT_EQ(V, 0.0);
  EXPECT_EQ(H, 0.0);
  PLANFI(0.8, V, H);
  EXPECT_NEAR(V, 0.6, 1e-12);
}

// Uniaxial bar of one element of length L with one point (point volume L^3,
// no card length): the plastic strain equals the hardening variable, so the
// energy per unit crack area is L times the area under the curve.
TEST_F(HardeningCurves, SofteningDissipatesTheFractureEnergyOfTheCrackBand) {
  const double s0 = 3.0, Gf = 0.12, L = 50.0;
  P(7) = s0;
  P(1) = 3e4;
  cmod->FRACL = 0.0;
  const double DVOLA = 1.0, DVOLB = L * L * L;
  auto bandEnergy = [&](const Curve& c, double kEnd) {
    const int n = 200000;
    double sum = 0.0, V, H;
    for (int i = 0; i <= n; ++i) {
      c(kEnd * i / n, V, H);
      sum += (i == 0 || i == n ? 0.5 : 1.0) * std::max(V, 0.0);
    }
    return L * sum * kEnd / n;
  };
  const double g = Gf / L;
  struct Case {
    const char* name;
    Curve c;
    double kEnd, expect, tol;
  };
  const std::vector<Case> cases = {
      // Exponential: 2.718281 for e costs 3e-7 of the energy; the tail past 40 g/s0 is below 1e-17.
      {"PLEQS2",
       [&](double k, double& V, double& H) {
         P(12) = 0, P(13) = Gf;
         PLEQS2(DVOLA, k, V, H, DVOLB);
       },
       40 * g / s0, Gf, 1e-6},
      // Linear down to the 2 % floor: Gf (1 - 0.02^2).
      {"PLEQS1 linear",
       [&](double k, double& V, double& H) {
         P(9) = 1, P(10) = 1, P(20) = 1, P(12) = 0, P(13) = Gf;
         PLEQS1(DVOLA, k, V, H, DVOLB);
       },
       0.98 * 2 * g / s0, Gf * (1 - 0.02 * 0.02), 1e-6},
      {"PLEQS1_E linear",
       [&](double k, double& V, double& H) { PLEQS1_E(DVOLA, k, s0, 1, Gf, 0, 0, H, V, DVOLB); }, 2 * g / s0,
       Gf, 1e-6},
      {"PLEQS2_E", [&](double k, double& V, double& H) { PLEQS2_E(DVOLA, k, s0, Gf, 0, H, V, DVOLB); },
       40 * g / s0, Gf, 1e-6},
      // Hump to 4.5 at kappa 1e-4, back to s0 at 2e-4, then the exponential tail.
      {"PLEQS3_E",
       [&](double k, double& V, double& H) { PLEQS3_E(DVOLA, k, s0, Gf, 0, 1e-4, 4.5, H, V, DVOLB); },
       2e-4 + 40 * g / s0, Gf, 1e-6},
  };
  for (const auto& c : cases) EXPECT_NEAR(bandEnergy(c.c, c.kEnd), c.expect, c.tol * Gf) << c.name;
}

// The tabulated curve's polynomial stretch is found by Newton's method on
// the dissipated energy from its nearer end. A curve that softens to almost
// nothing at eps2 (sigma = a (eps - eps2)^2 + 1e-9) throws the first step
// from eps2 far off: the search falls back on a bracket of the stretch and
// still lands on the point whose energy is the capacity's.
TEST_F(HardeningCurves, TabulatedStretchFoundFromABracketWhereNewtonIsThrownOff) {
  const double e1 = 0.001, e2 = 0.003, s1 = 14.5, d = 1e-9, s0 = 10.0, g = 0.1;
  const double a = (s1 - d) / ((e2 - e1) * (e2 - e1));
  const std::vector<double> hv = {e1, s1, e2, d, a * e2 * e2 + d, -2 * a * e2, a, 0, 0, 0, 0};
  auto sigma = [&](double e) { return a * (e - e2) * (e - e2) + d; };
  auto work = [&](double e) { return a * std::pow(e - e2, 3) / 3 + d * e; };  // its integral
  const double t = (s0 + s1) / 2 * e1 / g;
  for (double eps : {0.0024, 0.0026, 0.0029}) {
    SCOPED_TRACE("eps = " + std::to_string(eps));
    const double k = t + (work(eps) - work(e1)) / g;
    ASSERT_GT(k - t, (work(e2) - work(e1)) / g / 2) << "nearer eps2: the search starts there";
    double V = 0, H = 0;
    PLEQF6(k, g, s0, hv.data(), H, V);
    // The energy tolerance (1e-12 of it) moves eps by 1e-12 g k / sigma.
    EXPECT_NEAR(V, sigma(eps), 1e-7 * sigma(eps));
    EXPECT_NEAR(H, g * 2 * a * (eps - e2) / sigma(eps), 1e-6 * std::fabs(H));
  }
}

TEST_F(HardeningCurves, PiecewiseLinearTable) {
  P(9) = 3;
  const double x[3] = {0.0, 0.01, 0.03}, y[3] = {10, 20, 15};
  for (int i = 0; i < 3; ++i) cmod->AXISX(1, i + 1) = x[i], cmod->AXISY(1, i + 1) = y[i];
  struct Case {
    double k, V, H;
  };
  const std::vector<Case> cases = {
      {-1, 10, 0}, {0.005, 15, 1000}, {0.01, 20, 1000}, {0.02, 17.5, -250}, {1, 15, 0}};
  for (const auto& c : cases) {
    double V, H;
    PLEQS3(c.k, V, H);
    EXPECT_NEAR(V, c.V, 1e-12) << c.k;
    EXPECT_NEAR(H, c.H, 1e-9) << c.k;
  }
}

TEST_F(HardeningCurves, InvalidDataStopTheRun) {
  P(7) = 10;
  const std::vector<double> hv5 = {0.001, 14.0, 0.003, 16.0};
  const double hv4[4] = {}, noPeak[4] = {0.0, 14.0}, lowPeak[4] = {0.3, 8.0};
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  double V, H;
  const std::vector<Case> cases = {
      {"curve type 7", [&] { PLCURV(0.1, 1, 10, 7, 4, hv4, V, H); }},
      {"peak at zero dissipation", [&] { PLCURV(0.0, 1, 10, 4, 4, noPeak, V, H); }},
      {"peak below the initial yield", [&] { PLCURV(0.1, 1, 10, 3, 4, lowPeak, V, H); }},
      {"imposed slope steeper than the energy allows", [&] { PLEQF1(0.1, 10, -1.1, 1, 50, H, V); }},
      {"energy below the first two segments", [&] { PLEQF5(0.1, 0.01, 10, hv5.data(), H, V); }},
      {"strain curve type 4", [&] { PLCURV_E(1, 4, V, H, 0.1, 1, 10, 0, 0, 0, 0); }},
      {"zero exponent", [&] { PLEQS1_E(1, 0.1, 10, 0.0, 1, 1, 1, H, V); }},
      {"imposed exponential slope", [&] { PLEQS2_E(1, 0.1, 10, 1, 1, H, V); }},
      {"no length for the energy", [&] { PLEQS2_E(1, 0.1, 10, 1, 0, H, V, 0.0); }},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.name << ": no stop";
    } catch (const rt::RunStop& e) {
      EXPECT_NE(e.status, 0) << c.name;
    }
  }
  // The imposed slope equal to the energy's own is accepted: sqrt(1 - kappa) shape.
  PLEQF1(0.75, 10, -1.0, 1, 50, H, V);
  EXPECT_NEAR(V, 5.0, 1e-12);
}

}  // namespace
