// Whole runs of the zelk executable on one hexahedron: a one-DOF column
// whose period and amplitude the time integration must reproduce, and the
// reactions printed beside the nodes of their fixity records.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

double zOfNode(const std::vector<Vec3>& table, int node) { return table.at(node - 1)[2]; }

// The column: bottom held, every node held in x and y, the top face free to
// move in z as one (the cube's symmetry). Stiffness K = E A / L, mass of the
// uniform-strain mode rho V / 3 (consistent) or rho V / 2 (lumped), a step
// load F from rest: w(t) = F/K (1 - cos wt) with Rayleigh damping 0, a
// decaying oscillation about F/K with it.
TEST(Runs, SpringMassColumnHasTheAnalyticPeriodAndAmplitude) {
  struct Case {
    const char* name;
    int imass;
    double alpha;      // mass-proportional damping
    double modalMass;  // in units of rho V
  };
  const double E = 1000.0, rho = 3.0, f = 2.5, K = E, F = 4 * f;
  for (const Case c : {Case{"consistent", 1, 0.0, 1.0 / 3}, Case{"lumped", 0, 0.0, 0.5},
                       Case{"consistent, damped", 1, 1.0, 1.0 / 3}}) {
    SCOPED_TRACE(c.name);
    const double M = c.modalMass * rho, omega = std::sqrt(K / M), T = 2 * std::numbers::pi / omega;
    const int steps = 120;
    const double dt = 2.2 * T / steps;
    ZelkRun run;
    run.write("column.dts", columnModel("Spring-mass column", steps + 10, E, rho, f, dt));
    run.write("column.din", columnDynamics(dt, steps, c.imass, c.alpha));
    const RunResult r = run.run("column.dts");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto tables = displacementTables(run.read("column.mec.sal"));
    ASSERT_EQ(static_cast<int>(tables.size()), steps);

    std::vector<double> w(1, 0.0);  // w[n] at t = n dt
    for (const auto& t : tables) {
      w.push_back(zOfNode(t, 5));
      for (int n = 6; n <= 8; ++n) ASSERT_NEAR(zOfNode(t, n), w.back(), 1e-12);  // one DOF
    }
    // Crossings of the static position F/K, upwards and downwards.
    const double ws = F / K;
    std::vector<double> cross;
    for (int n = 1; n <= steps; ++n)
      if ((w[n - 1] - ws) * (w[n] - ws) < 0)
        cross.push_back((n - 1 + (ws - w[n - 1]) / (w[n] - w[n - 1])) * dt);
    ASSERT_GE(cross.size(), 4u);
    // Newmark's average acceleration lengthens the period by about
    // (omega dt)^2 / 12, here 0.3%; damping of 1.6% by 0.01%.
    EXPECT_NEAR(cross[2] - cross[0], T, 0.006 * T);
    EXPECT_NEAR(cross[3] - cross[1], T, 0.006 * T);
    // Peaks of the swing about F/K: F/K undamped (sampling costs at most
    // 1 - cos(pi dt / T), 0.2%); with damping ratio zeta = alpha / (2 omega)
    // each half period scales the swing by exp(-zeta pi / sqrt(1 - zeta^2)).
    const double zeta = c.alpha / (2 * omega);
    const double decay = std::exp(-zeta * std::numbers::pi / std::sqrt(1 - zeta * zeta));
    double amp = ws;
    for (std::size_t k = 0; k + 1 < cross.size() && k < 4; ++k) {
      double peak = 0.0;
      for (int n = 0; n <= steps; ++n)
        if (n * dt > cross[k] && n * dt < cross[k + 1]) peak = std::max(peak, std::fabs(w[n] - ws));
      amp *= decay;
      EXPECT_NEAR(peak, amp, 0.006 * ws) << "half period " << k + 1;
    }
  }
}

TEST(Runs, ReactionsArePrintedBesideTheirFixityRecords) {
  // Bottom nodes held in records out of node order, a top node listed with
  // code 0 among them; the top face pulled by 4 x 5.
  std::ostringstream d;
  d << cubeModel("Reactions of a pulled cube", 10, 1000.0, 0.0)
    << "STATIC STAGE\n1 1\n0 1 1 0 0 0 0 0 0 0 0.0\n"
    << topLoads(5.0) << "END OF LOADS\n5 0\n"
    << "7 000 0.0 0.0 0.0\n4 111 0.0 0.0 0.0\n1 111 0.0 0.0 0.0\n3 111 0.0 0.0 0.0\n2 111 0.0 0.0 0.0\n"
    << "0\n0\n"
    << card(1.0, 2);
  ZelkRun run;
  run.write("pull.dts", d.str());
  const RunResult r = run.run("pull.dts");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const auto lines = ZelkRun::lines(run.read("pull.mec.sal"));
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "  REACTIONS") at = i;
  ASSERT_GT(at, 0u);
  const int order[5] = {7, 4, 1, 3, 2};
  double sum[3] = {0, 0, 0};
  for (int k = 0; k < 5; ++k) {
    const std::string& l = lines.at(at + 2 + k);
    EXPECT_EQ(std::atoi(l.substr(0, 8).c_str()), order[k]) << l;
    const Vec3 R = {field(l, 8, 14), field(l, 22, 14), field(l, 36, 14)};
    for (int m = 0; m < 3; ++m) sum[m] += R[m];
    if (order[k] == 7) {
      EXPECT_EQ(R, (Vec3{0, 0, 0})) << "the free node carries no reaction";
    } else {
      EXPECT_NEAR(R[2], -5.0, 1e-9) << "node " << order[k];  // symmetry: a quarter of the pull each
    }
  }
  for (int m = 0; m < 3; ++m) EXPECT_NEAR(sum[m], m == 2 ? -20.0 : 0.0, 1e-9);
}

}  // namespace
}  // namespace zelk::e2e
