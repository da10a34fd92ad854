// A step load on an elastic column of one degree of freedom (one
// hexahedron, bottom held, the top face moving as one along z) integrated
// by Newmark's average acceleration (beta 1/4, gamma 1/2) from rest, with
// zero starting acceleration. The scheme's own closed form: with
// x = (omega dt)^2 / 4 and cos(Omega dt) = (1 - x) / (1 + x), a load present
// from t = 0 would give F/K (1 - cos(n Omega dt)); a load that starts with
// the first step enters as the average over that step,
// w_n = F/K (1 - (cos(n Omega dt) + cos((n - 1) Omega dt)) / 2).
// The discrete period 2 pi / Omega is longer than 2 pi / omega, and the
// swing about F/K is F/K cos(Omega dt / 2).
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

TEST(Nonlinear3dNewmark, StepLoadFollowsTheDiscreteClosedForm) {
  // K = E A / L = 1000, consistent mass of the uniform-strain mode rho V / 3,
  // twelve steps per period, so that the discrete period is 2.6 % longer.
  const double E = 1000.0, rho = 3.0, f = 2.5, K = E, F = 4 * f, M = rho / 3;
  const double omega = std::sqrt(K / M);
  // The data files carry six digits: the step is the one they give.
  std::ostringstream step;
  step << 2 * std::numbers::pi / omega / 12;
  const double dt = std::stod(step.str());
  const int steps = 40;
  ZelkRun run;
  run.write("column.dts", columnModel("Step load on a column", steps + 10, E, rho, f, dt));
  run.write("column.din", columnDynamics(dt, steps, 1, 0.0));
  const RunResult r = run.run("column.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto tables = displacementTables(run.read("column.mec.sal"));
  ASSERT_EQ(static_cast<int>(tables.size()), steps);

  const double x = omega * dt * omega * dt / 4, Omega = std::acos((1 - x) / (1 + x)) / dt;
  EXPECT_GT(2 * std::numbers::pi / Omega / (2 * std::numbers::pi / omega), 1.02);
  for (int n = 1; n <= steps; ++n) {
    const double want = F / K * (1 - (std::cos(n * Omega * dt) + std::cos((n - 1) * Omega * dt)) / 2);
    // half a unit of the sixth printed digit of values up to 2 F/K
    EXPECT_NEAR(tables[n - 1][4][2], want, 5e-6 * 2 * F / K) << "step " << n;
  }
}

}  // namespace
}  // namespace zelk::e2e
