// Ground motion in the 3D program held against the closed forms of one
// degree of freedom: one hexahedron held at its base, its top free to shear
// along one direction, lumped mass. Shear stiffness G A / h = 500 (E 1000,
// Poisson 0), top mass rho V / 2 = 10, so omega = sqrt(50) and the period
// is 0.889: time step 0.01 is T/89. The load is + M a of the record's value
// a, so the displacement relative to the base is, from rest,
//   step a0:          u = (a0 / omega^2)(1 - cos omega t)
//   a0 sin(W t):      u = a0 / (omega^2 - W^2) (sin W t - (W / omega) sin omega t).
// Newmark's average acceleration errs by (omega dt)^2 / 12 in phase per
// radian: a few tenths of a percent of the peak over 200 steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

constexpr double kDt = 0.01, kOmega2 = 50.0;
constexpr int kSteps = 200;

// The cube under an accelerogram stage: base held, the top held but in
// direction `dir` (0 x, 1 y).
std::string shearModel(int dir) {
  std::ostringstream d;
  d << cubeModel("ground motion", kSteps + 10, 1000.0, 20.0)
    << "GROUND MOTION\n1 1\n0 1 0 0 0 1 1 0 0 0 0.0\nEND OF LOADS\n8 0\n";
  for (int n = 1; n <= 4; ++n) d << n << " 111 0.0 0.0 0.0\n";
  for (int n = 5; n <= 8; ++n) d << n << (dir == 0 ? " 11" : " 101") << " 0.0 0.0 0.0\n";
  d << "0\n0\n" << card(kDt, 1);
  return d.str();
}

// Dynamic data: lumped mass, no damping, Newmark 1/4, 1/2, output at every
// step; the accelerogram a(t) in component `dir` at `per` points per step,
// resampled.
std::string groundMotion(int rows, int per, int dir, const std::function<double(double)>& a) {
  std::ostringstream din;
  din.precision(17);
  const int points = kSteps * per + 1;
  din << "1 " << kDt << " " << rows << " " << kSteps << " 2 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n"
      << points << " 1.0 1\nRECORD\n";
  for (int i = 0; i < points; ++i) {
    const double t = i * kDt / per;
    din << t << " " << (dir == 0 ? a(t) : 0.0) << " " << (dir == 1 ? a(t) : 0.0) << "\n";
  }
  return din.str();
}

// Displacement of node 5 along dir after each step.
std::vector<double> response(ZelkRun& run, int dir, const std::string& din) {
  run.write("g.dts", shearModel(dir));
  run.write("g.din", din);
  const RunResult r = run.run("g.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> u;
  for (const auto& t : displacementTables(run.read("g.mec.sal"))) u.push_back(t[4][dir]);
  return u;
}

double largest(const std::vector<double>& u) {
  double m = 0.0;
  for (double v : u) m = std::max(m, std::abs(v));
  return m;
}

TEST(GroundMotion3D, OneDegreeOfFreedomFollowsTheClosedForms) {
  const double w = std::sqrt(kOmega2), a0 = 2.0, W = 6.0;
  struct Case {
    const char* name;
    int dir, per;
    std::function<double(double)> a, exact;
  };
  const auto step = [&](double) { return a0; };
  const auto stepU = [&](double t) { return a0 / kOmega2 * (1 - std::cos(w * t)); };
  const auto sine = [&](double t) { return a0 * std::sin(W * t); };
  const auto sineU = [&](double t) {
    return a0 / (kOmega2 - W * W) * (std::sin(W * t) - W / w * std::sin(w * t));
  };
  const std::vector<Case> cases = {
      {"step in x", 0, 1, step, stepU},
      {"step in y", 1, 1, step, stepU},
      {"sine in x, one point per step", 0, 1, sine, sineU},
      {"sine in x, four points per step", 0, 4, sine, sineU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    const auto u = response(run, c.dir, groundMotion(kSteps, c.per, c.dir, c.a));
    ASSERT_EQ(static_cast<int>(u.size()), kSteps);
    std::vector<double> exact;
    for (int n = 1; n <= kSteps; ++n) exact.push_back(c.exact(n * kDt));
    const double peak = largest(exact);
    double err = 0.0;
    for (int n = 0; n < kSteps; ++n) err = std::max(err, std::abs(u[n] - exact[n]));
    EXPECT_LT(err, 0.005 * peak);
    EXPECT_NEAR(largest(u), peak, 0.005 * peak);
  }
}

// Table rows that do not cover the steps would drop the ground motion after
// them: the run is refused, naming the item and the numbers.
TEST(GroundMotion3D, TableRowsShortOfTheStepsAreRefused) {
  for (int rows : {0, kSteps - 1}) {
    SCOPED_TRACE(rows);
    ZelkRun run;
    run.write("g.dts", shearModel(0));
    run.write("g.din", groundMotion(rows, 1, 0, [](double) { return 1.0; }));
    const RunResult r = run.run("g.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("table rows (item 3 of the dynamic data record) " + std::to_string(rows) +
                         " do not cover the 200 time steps"),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace zelk::e2e
