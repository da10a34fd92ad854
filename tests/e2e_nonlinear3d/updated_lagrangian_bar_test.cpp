// A unit cube pulled to a stretch of 1.5 on the updated Lagrangian path
// (flags 1 1 2 2 0): Newton converges in a few iterations an increment, and
// the elastic and elasto-plastic laws give the closed forms of their model,
// the small-strain law on the Kirchhoff stress and the pushed-forward strain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

constexpr double kE = 200000.0, kNu = 0.3, kFy = 200.0, kStretch = 1.5;

// Symmetric eighth of a bar: nodes 5 to 8 moved to z = 1.5 in `steps`
// increments; `law` 0 or 8 (von Mises, tangent `nmatx`, slope et of the
// stress against the total strain past yield).
std::string barData(int law, int nmatx, double et, int steps) {
  const std::string n = std::to_string(steps), du = std::to_string((kStretch - 1.0) / steps);
  std::string d = "DOD3A      Von Mises bar stretched to 1.5, updated Lagrangian\n1 1 2 2 0\nSTART1\n";
  d += "TITLE: bar\n8 1 1 1 1 1 " + n + " 0 6 0 2 1 0 0 0\n";
  d += "1 1 0 1.0 6 1 8 2 1 1 2 4 3 5 6 8 7 0.0 0.0 0.0\n1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  d += "1 0.0 0.0 0.0\n2 1.0 0.0 0.0\n3 0.0 1.0 0.0\n4 1.0 1.0 0.0\n";
  d += "5 0.0 0.0 1.0\n6 1.0 0.0 1.0\n7 0.0 1.0 1.0\n8 1.0 1.0 1.0\n";
  d += "STEEL\n1\n2 2 " + std::to_string(law) + " 1 3 " + std::to_string(nmatx) + "\n";
  d += "200000.0 0.3 0.0 0.0 0.0 0.0 200.0\n1.0 1.0 1.0 " + std::to_string(et) + " 1.0 0.0\n";
  d += "1.0 1.0 1.0 0.0 1.0 0.0\n1.0 0.0 0.0\n0.0 0.0 0.0\n1.0 0.0 0.0 0.0\n";
  d += "0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n0.0 0.0 0.0\n";
  d += "0.3 200000.0 0.3 0.3 200000.0 0.3 0.3 76923.07692307692 76923.07692307692 76923.07692307692\n";
  d += "0.0 0.0 0.0\n0.0 0.0 0.0 0.0 0.0 0.0\n1.0 1.0 1.0 1.0 1.0 1.0\n0.0 0.0\n0.0 0.0 0.0 0.0\n0.0 0.0\n";
  d += "0.0 0.0 0.0 0.0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n1\nSTRETCH\n1 1\n";
  d += "0 " + n + " 0 0 0 0 0 0 0 0 0.0\nEND OF LOADS\n8 0\n";
  const char* fix[8] = {"111", "011", "101", "001", "111", "011", "101", "001"};
  for (int k = 0; k < 8; ++k)
    d += std::to_string(k + 1) + " " + fix[k] + " 0.0 0.0 " + (k < 4 ? "0.0" : du) + "\n";
  d += "0\n0\n" + n + " 1.0 1.0 1e-08 30 0 3 0 0 2 0 0.0 0 0 0 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return d;
}

struct Bar {
  double sigma = 0.0, lateral = 0.0;  // axial Cauchy stress, lateral stretch
  int maxIterations = 0, increments = 0;
};

Bar pull(int law, int nmatx, double et, int steps) {
  ZelkRun run;
  run.write("bar.dts", barData(law, nmatx, et, steps));
  const RunResult r = run.run("bar.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("bar.mec.sal");
  Bar b;
  for (const std::string& l : ZelkRun::lines(listing)) {
    const auto at = l.find("IITER.=");
    if (at == std::string::npos) continue;
    b.maxIterations = std::max(b.maxIterations, std::atoi(l.substr(at + 7).c_str()));
    ++b.increments;
  }
  const auto table = lastStressTable(listing);
  EXPECT_EQ(table.size(), 8u);
  if (!table.empty()) b.sigma = table[0].s[3];
  const auto disp = displacementTables(listing);
  if (!disp.empty() && disp.back().size() >= 8) b.lateral = 1.0 + disp.back()[7][0];
  return b;
}

// Uniaxial stretch lambda of the model: tau = E e along the pull, e the
// Almansi strain of the elastic stretch; the plastic strain advances in the
// current configuration, kappa its equivalent value, tau = fy + h kappa.
// Then tau = E/2 [1 - (1 - 2 fy/E) (lambda0/lambda)^k], k = 2h / (E + h),
// and the lateral stretch mu from the plastic metric a = exp(-int dkappa /
// (1 + 2 nu tau/E)), mu^2 = a / (1 + 2 nu tau / E); sigma = tau / (lambda mu^2).
Bar closedForm(double h) {
  const double l0 = 1.0 / std::sqrt(1.0 - 2.0 * kFy / kE);
  double tau = kFy, lna = 0.0;
  if (h == 0.0) {
    lna = -(1.0 - 2.0 * kFy / kE) * std::log(kStretch / l0) / (1.0 + 2.0 * kNu * kFy / kE);
  } else {
    const double k = 2.0 * h / (kE + h);
    tau = kE / 2.0 * (1.0 - (1.0 - 2.0 * kFy / kE) * std::pow(l0 / kStretch, k));
    lna = -(kE / (2.0 * kNu * h)) * std::log((1.0 + 2.0 * kNu * tau / kE) / (1.0 + 2.0 * kNu * kFy / kE));
  }
  const double mu2 = std::exp(lna) / (1.0 + 2.0 * kNu * tau / kE);
  return {tau / (kStretch * mu2), std::sqrt(mu2)};
}

// Elastic: tau = E e, e = (1 - lambda^-2) / 2, exact at any step size.
TEST(UpdatedLagrangianBar, ElasticStretchConvergesAndIsExact) {
  const Bar b = pull(0, 1, 0.0, 100);
  EXPECT_EQ(b.increments, 100);
  EXPECT_LE(b.maxIterations, 3);
  const double e = (1.0 - 1.0 / (kStretch * kStretch)) / 2.0, tau = kE * e;
  const double mu = 1.0 / std::sqrt(1.0 + 2.0 * kNu * e);  // lateral Almansi strain -nu e
  EXPECT_NEAR(b.sigma, tau / (kStretch * mu * mu), 1e-5 * tau);
  EXPECT_NEAR(b.lateral, mu, 2e-6);
}

// Von Mises, perfectly plastic and hardening (E_t = 25000, h = E E_t / (E -
// E_t)), continuum and algorithmic tangents: three iterations an increment,
// and the results tend to the closed form at first order in the step: the
// extrapolation of 100 and 400 steps meets it.
TEST(UpdatedLagrangianBar, PlasticStretchConvergesToTheModelsClosedForm) {
  for (double et : {0.0, 25000.0})
    for (int nmatx : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "E_t " << et << ", tangent " << nmatx);
      const Bar coarse = pull(8, nmatx, et, 100), fine = pull(8, nmatx, et, 400);
      EXPECT_EQ(coarse.increments, 100);
      EXPECT_LE(coarse.maxIterations, 3);
      EXPECT_LE(fine.maxIterations, 3);
      const Bar want = closedForm(et * kE / (kE - et));
      const double sigma = (4.0 * fine.sigma - coarse.sigma) / 3.0;
      const double lateral = (4.0 * fine.lateral - coarse.lateral) / 3.0;
      EXPECT_NEAR(sigma, want.sigma, 2e-5 * want.sigma);
      EXPECT_NEAR(lateral, want.lateral, 1e-5);
      EXPECT_LT(coarse.sigma, want.sigma);  // the step's error lowers the stress
      // The figures of docs/solids.md.
      EXPECT_NEAR(coarse.sigma, et == 0.0 ? 199.218 : 9314.01, 1e-5 * coarse.sigma);
      EXPECT_NEAR(want.sigma, et == 0.0 ? 199.710 : 9362.06, 2e-6 * want.sigma);
      if (et == 0.0) {
        EXPECT_NEAR(kStretch * lateral * lateral, 1.00145, 1e-5);
      }
    }
}

}  // namespace
}  // namespace zelk::e2e
