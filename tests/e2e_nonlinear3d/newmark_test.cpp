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

#include "e2e/free_spin.h"
#include "e2e/oscillator_energy.h"
#include "e2e/run_zelk.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

// A twelfth of the period 2 pi / omega, as the data files' six digits give it.
double twelfth(double omega) {
  std::ostringstream step;
  step << 2 * std::numbers::pi / omega / 12;
  return std::stod(step.str());
}

// The column's data file and its dynamic data of `steps` steps, run.
void runColumn(ZelkRun& run, const std::string& data, double dt, int steps) {
  run.write("column.dts", data);
  run.write("column.din", columnDynamics(dt, steps, 1, 0.0));
  const RunResult r = run.run("column.dts");
  ASSERT_EQ(r.status, 0) << r.err;
}

TEST(Nonlinear3dNewmark, StepLoadFollowsTheDiscreteClosedForm) {
  // K = E A / L = 1000, consistent mass of the uniform-strain mode rho V / 3,
  // twelve steps per period, so that the discrete period is 2.6 % longer.
  const double E = 1000.0, rho = 3.0, f = 2.5, K = E, F = 4 * f, M = rho / 3;
  const double omega = std::sqrt(K / M), dt = twelfth(omega);
  const int steps = 40;
  ZelkRun run;
  ASSERT_NO_FATAL_FAILURE(
      runColumn(run, columnModel("Step load on a column", steps + 10, E, rho, f, dt), dt, steps));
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

// A stage driven by a load table runs on the card's time step: the dynamic
// data record's, which only resamples an accelerogram, may be left at any
// value there (0, or another step), as stored files leave it.
TEST(Nonlinear3dNewmark, TableStageRunsOnTheCardsTimeStepWhateverTheRecordGives) {
  const double E = 1000.0, rho = 3.0, f = 2.5, M = rho / 3, omega = std::sqrt(E / M), dt = twelfth(omega);
  const int steps = 12;
  const std::string data = columnModel("Step load on a column", steps + 10, E, rho, f, dt);
  ZelkRun same;
  ASSERT_NO_FATAL_FAILURE(runColumn(same, data, dt, steps));
  const auto want = displacementTables(same.read("column.mec.sal"));
  ASSERT_EQ(static_cast<int>(want.size()), steps);
  for (double record : {0.0, dt / 2}) {
    SCOPED_TRACE(record);
    ZelkRun run;
    std::string din = columnDynamics(dt, steps, 1, 0.0);
    std::ostringstream step;
    step << "0 " << dt << " ";
    din.replace(0, step.str().size(), "0 " + std::to_string(record) + " ");
    run.write("column.dts", data);
    run.write("column.din", din);
    const RunResult r = run.run("column.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(displacementTables(run.read("column.mec.sal")), want);
  }
}

// The same column of perfectly plastic von Mises steel (Poisson 0) under a
// step load that takes it past yield: in uniaxial strain w the stress is
// E w while elastic; yielding holds the deviator, so that
// sigma_zz = K w + (2/3) s0 sign with K = E / 3, and it unloads with E.
// Steps that cross the yield surface or turn back from it take several
// equilibrium iterations. The test integrates the same one-degree-of-
// freedom system by the same Newmark rule on its own, solving each step's
// nonlinear equation by bisection, and follows the yield state on its own.
struct PlasticColumn {
  double E, s0;
  double ep = 0.0;  // plastic strain zz (xx and yy are -ep / 2)
  // Stress zz at total strain w from the accepted state; `commit` keeps it.
  double stress(double w, bool commit) {
    const double G = E / 2, K = E / 3;
    const double s = 2 * G * (2 * w / 3 - ep);  // deviator zz; q = 3/2 |s|
    if (1.5 * std::abs(s) <= s0) return K * w + s;
    const double sy = std::copysign(2 * s0 / 3, s);
    if (commit) ep = 2 * w / 3 - sy / (2 * G);
    return K * w + sy;
  }
};

TEST(Nonlinear3dNewmark, PlasticColumnFollowsAnIndependentIntegration) {
  const double E = 1000.0, rho = 3.0, f = 2.5, F = 4 * f, M = rho / 3, s0 = 1.4 * F;
  const double dt = twelfth(std::sqrt(E / M));
  const int steps = 40;
  ZelkRun run;
  ASSERT_NO_FATAL_FAILURE(runColumn(
      run, columnModel("Plastic column under a step load", steps + 10, E, rho, f, dt, s0), dt, steps));
  const std::string listing = run.read("column.mec.sal");
  const auto tables = displacementTables(listing);
  ASSERT_EQ(static_cast<int>(tables.size()), steps);

  // Average acceleration from rest, zero starting acceleration, the load
  // standing from the first step.
  const double beta = 0.25, gamma = 0.5;
  PlasticColumn col{E, s0};
  double w = 0.0, v = 0.0, a = 0.0, peak = 0.0;
  int plasticSteps = 0;
  for (int n = 1; n <= steps; ++n) {
    const double wp = w + dt * v + dt * dt * (0.5 - beta) * a;
    auto residual = [&](double x) { return M * (x - wp) / (beta * dt * dt) + col.stress(x, false) - F; };
    double lo = -10 * F / E, hi = 10 * F / E;  // the residual rises with x
    for (int k = 0; k < 200 && hi - lo > 1e-15 * F / E; ++k)
      (residual(0.5 * (lo + hi)) > 0 ? hi : lo) = 0.5 * (lo + hi);
    const double wn = 0.5 * (lo + hi), an = (wn - wp) / (beta * dt * dt);
    const double epBefore = col.ep;
    col.stress(wn, true);
    if (col.ep != epBefore) ++plasticSteps;
    v += dt * ((1 - gamma) * a + gamma * an);
    w = wn;
    a = an;
    peak = std::max(peak, w);
    // half a unit of the sixth printed digit of values up to 3 F / E
    EXPECT_NEAR(tables[n - 1][4][2], w, 5e-6 * 3 * F / E) << "step " << n;
  }
  // The run went past yield (an elastic column would peak at 2 F / E) and
  // its yielding steps took more than one iteration.
  EXPECT_GT(plasticSteps, 2);
  EXPECT_GT(peak, 2.05 * F / E);
  int iterated = 0;
  for (const std::string& l : ZelkRun::lines(listing))
    if (l.rfind("0 IITER.=", 0) == 0 && std::stoi(l.substr(9, 3)) > 1) ++iterated;
  EXPECT_GT(iterated, 2);
}

// The cube (E 1e9, rho 1000, Poisson 0) on the updated Lagrangian path,
// free (its one restraint record holds nothing: code 000) and spun about
// the axis through its centre along Y by a pulse (e2e/free_spin.h): lumped
// masses m = rho / 8 at the corners, forces m alpha (-dz, 0, dx) about the
// centre, which turn the rigid cube at the angular acceleration alpha. Once
// the load is zero the step used to be accepted at its first iteration
// against a load norm of nothing, and the spin died away; a millionth of
// the pulse left standing made the steps fail to converge, measured against
// that load alone. The cube must turn on at the closed form's rate, keep its
// centre and change its edges by no more than its centripetal stretch.
TEST(Nonlinear3dNewmark, FreeSpinKeepsTheRatePulseGaveIt) {
  const double E = 1e9, rho = 1000.0, m = rho / 8, w = spin::spinAfterPulse(spin::kAlpha);
  const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::ostringstream stage;
  stage << "SPIN\n1 1\n0 1 1 0 0 1 1 0 0 0 0.0\n";
  for (int n = 0; n < 8; ++n)
    stage << n + 1 << "\n"
          << -m * spin::kAlpha * (xyz[n][2] - 0.5) << " 0.0 " << m * spin::kAlpha * (xyz[n][0] - 0.5) << "\n";
  stage << "END OF LOADS\n1 0\n1 000 0.0 0.0 0.0\n0\n0\n" << card(spin::kDt, 1);
  std::string data = cubeModel("Free spinning cube", spin::kSteps + 10, E, rho) + stage.str();
  data.replace(data.find("\n1 0 0 0 0\n"), 11, "\n1 1 2 2 0\n");
  for (const double rest : {0.0, 1e-6}) {
    SCOPED_TRACE("load left after the pulse " + std::to_string(rest));
    ZelkRun run;
    run.write("spin.dts", data);
    std::ostringstream din;
    din << "0 " << spin::kDt << " " << spin::kSteps << " " << spin::kSteps
        << " 0 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n"
        << spin::pulseTable(rest);
    run.write("spin.din", din.str());
    const RunResult r = run.run("spin.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto tables = displacementTables(run.read("spin.mec.sal"));
    ASSERT_EQ(static_cast<int>(tables.size()), spin::kSteps);
    // Twice the stretch rho w^2 a^2 / (2 E) of the spin's centripetal forces.
    const double stretch = rho * w * w / E;
    double before = 0.0;
    for (int i = 1; i <= spin::kSteps; ++i) {
      Vec3 p[8], centre{};
      for (int n = 0; n < 8; ++n)
        for (int k = 0; k < 3; ++k) {
          p[n][k] = xyz[n][k] + tables[i - 1][n][k];
          centre[k] += p[n][k] / 8;
        }
      auto length = [&](int a, int b) {
        return std::hypot(p[b][0] - p[a][0], p[b][1] - p[a][1], p[b][2] - p[a][2]);
      };
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], 0.5, 1e-9) << "step " << i;
      EXPECT_NEAR(length(0, 1), 1.0, stretch) << "step " << i;
      EXPECT_NEAR(length(0, 6), std::sqrt(3.0), std::sqrt(3.0) * stretch) << "step " << i;
      const double angle = std::atan2(p[1][2] - p[0][2], p[1][0] - p[0][0]);
      // From the step after the pulse the cube is free; the pulse, four
      // steps long, is integrated to 4e-4 of the rate (the millionth left
      // standing adds 1e-5).
      if (i > spin::kPulseSteps + 1) {
        EXPECT_NEAR((angle - before) / spin::kDt, w, 1e-3 * w) << "step " << i;
      }
      before = angle;
    }
  }
}

// The free cube (one record of code 000, E 1e9, rho 1000, Poisson 0) on the
// updated Lagrangian path, heated at once by 100 degrees (alpha 5e-4) in a
// dynamic stage: nothing loads it and nothing holds it, only its internal
// and inertia forces balance. It breathes about its free expansion alpha dT
// = 0.05, each edge from its length at rest, where it starts, to about
// 1 + 2 alpha dT (the finite strain shifts it by 1e-3), undamped: neither
// turning point may drift. Measured against a load norm of nothing, every
// step used to be accepted at its first iteration, and the swing grew by
// 4e-3 a period.
TEST(Nonlinear3dNewmark, SuddenlyHeatedFreeCubeKeepsItsTurningPoints) {
  const double E = 1e9, rho = 1000.0, dt = 2e-4, expansion = 5e-4 * 100.0;
  const int steps = 100;  // twelve periods of eight and a half steps
  std::string data = cubeModel("Heated free cube", steps + 10, E, rho);
  data.replace(data.find("\n1 0 0 0 0\n"), 11, "\n1 1 2 2 0\n");
  data.replace(data.find("0 0 0 0\n0\n0\n0\nEND_MATERIALS"), 14, "5e-4 5e-4 5e-4 20.0\n0\n0\n0\n");
  std::ostringstream stage, din;
  stage << "HEAT\n1 1\n0 1 0 0 0 1 1 0 0 0 120.0\nEND OF LOADS\n1 0\n1 000 0.0 0.0 0.0\n0\n0\n"
        << card(dt, 1);
  din << "0 " << dt << " " << steps << " " << steps << " 0 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
  for (int i = 0; i < steps; ++i) din << "1.0 0.0\n";
  ZelkRun run;
  run.write("heat.dts", data + stage.str());
  run.write("heat.din", din.str());
  const RunResult r = run.run("heat.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto tables = displacementTables(run.read("heat.mec.sal"));
  ASSERT_EQ(static_cast<int>(tables.size()), steps);
  double longest = 0.0, shortest = 2.0;
  for (int i = 1; i <= steps; ++i) {
    const double edge = 1.0 + tables[i - 1][1][0] - tables[i - 1][0][0];
    longest = std::max(longest, edge);
    shortest = std::min(shortest, edge);
    // The steps sample the swing: its ends are missed by up to 1e-3.
    EXPECT_GT(edge, 1.0 - 1e-3) << "step " << i;
    EXPECT_LT(edge, 1.0 + 2 * expansion + 2e-3) << "step " << i;
  }
  EXPECT_NEAR(longest, 1.0 + 2 * expansion, 2e-3);
  EXPECT_NEAR(shortest, 1.0, 2e-3);
}

// The column of one degree of freedom (E 1000, rho 3, lumped: the moving top
// carries m = rho / 2) with a second cube stacked on it, of the construction
// stage 2 that the dynamic stage leaves inactive, its top held: its bottom
// moves with the column's top. Its mass, stiffness and damping are left out
// of the motion, so the energy block is the oscillator's (e2e/oscillator_energy.h)
// under a half-sine load of peak 4 f over 40 steps, then free vibration,
// with Rayleigh damping alpha m + beta k. Counted
// at full size in the block, the inactive cube doubled the kinetic power
// and the damping power, and the sum of the powers left the input power.
TEST(Nonlinear3dNewmark, InactiveStageMovedByItsNodesAddsNoEnergy) {
  const double E = 1000.0, rho = 3.0, f = 2.5, m = rho / 2, alpha = 0.5, beta = 0.002;
  // omega dt = 0.063: the trapezoidal sums of the powers hold the energies to a
  // few tenths of a percent.
  const double dt = twelfth(std::sqrt(E / m)) * 12 / 100;
  const int steps = 150;
  std::string data = cubeModel("Staged column", steps + 10, E, rho);
  data.replace(data.find("8 1 1 1 1 1 "), 12, "12 2 1 1 1 2 ");
  const std::string first = "1 1 0 1.0 6 1 8 2 1 1 2 3 4 5 6 7 8 0.0 0.0 0.0\n";
  data.replace(data.find(first), first.size(),
               first + "2 1 0 1.0 6 2 8 2 1 5 6 7 8 9 10 11 12 0.0 0.0 0.0\n");
  const std::string top = "8 0 1 1\n";
  data.replace(data.find(top), top.size(), top + "9 0 0 2\n10 1 0 2\n11 1 1 2\n12 0 1 2\n");
  std::ostringstream stage;
  stage << "DYNAMIC STAGE\n1 1\n0 1 1 0 0 1 1 0 0 0 0.0\n";
  for (int n = 5; n <= 8; ++n) stage << n << "\n0.0 0.0 " << f << "\n";
  stage << "12\n0.0 0.0 0.0\nEND OF LOADS\n12 0\n";
  for (int n = 1; n <= 12; ++n) stage << n << (n >= 5 && n <= 8 ? " 110" : " 111") << " 0.0 0.0 0.0\n";
  stage << "0\n0\n" << card(dt, 1);
  ZelkRun run;
  run.write("col.dts", data + stage.str());
  const auto pulse = oscillator::halfSine(4 * f / m, 40 * dt);
  std::ostringstream din;
  din << "0 " << dt << " " << steps << " " << steps << " 0 " << alpha << " " << beta
      << " 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
  for (int i = 1; i <= steps; ++i) din << pulse(i * dt) * m / (4 * f) << " 0.0\n";
  run.write("col.din", din.str());
  const RunResult r = run.run("col.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const oscillator::Spring spring{m, E, 0.0, alpha, beta};
  const auto ref = oscillator::integrate(spring, pulse, steps, dt);
  oscillator::expectLinesOf(oscillator::blocks(run.read("col.mec.sal")), ref, m);
}

}  // namespace
}  // namespace zelk::e2e
