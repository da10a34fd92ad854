// A cantilever strip rolled up by an end moment on the corotational path:
// the moment M = 2 pi D b / L bends it into a full circle, and every load
// fraction f into an arc of angle 2 pi f and radius L / (2 pi f).
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(ShellCorotational, CantileverStripRollsIntoACircle) {
  const double L = 10.0, b = 1.0, t = 0.1, E = 1.2e7;  // nu = 0: D = E t^3 / 12 = 1000
  const double D = E * t * t * t / 12.0, M = 2.0 * kPi * D / L;
  const int steps = 40;
  ShellModel m;
  m.large = 2;
  m.materials = {ShellMaterial::isotropic(E, 0.0)};
  m.composites = {{ShellLayer{t, {{1, 1.0}}}}};
  const int nx = 20, ny = 1;
  auto id = m.grid(nx, ny, [&](double s, double a) { return std::array<double, 3>{L * s, b * a, 0.0}; });
  ShellPhase p;
  for (int j = 0; j <= ny; ++j) p.fix.push_back({id[0][j], "111111", {}});
  for (int j = 0; j < ny; ++j) p.edges.push_back({{id[nx][j], id[nx][j + 1]}, {0, 0, 0, 0, M / b, 0}});
  // At most 8 iterations an increment: one over the limit is reported as not converged.
  p.lines = {{double(steps), 1.0 / steps, 1e-5, 8}};
  p.stresses = p.strains = 0;
  m.phases = {p};
  ZelkRun run;
  run.cpuLimit = 300;
  run.write("strip.dts", m.text());
  const RunResult r = run.run("strip.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT CONVERGED"), std::string::npos) << r.out;
  const std::string res = run.read("strip.post.res");
  for (int k : {10, 20, 40}) {
    const double f = double(k) / steps, th = 2.0 * kPi * f, R = L / th;
    const GidValues u = gidResult(res, "Displ//Displacements", k);
    ASSERT_FALSE(u.empty()) << k;
    for (int j = 0; j <= ny; ++j) {
      const auto& tip = u.at(id[nx][j]);
      // Tip at (R sin th, R (1 - cos th)) from the clamp: within 1 % of L.
      EXPECT_NEAR(L + tip[0], R * std::sin(th), 0.01 * L) << "step " << k;
      EXPECT_NEAR(std::fabs(tip[2]), R * (1.0 - std::cos(th)), 0.01 * L) << "step " << k;
      EXPECT_NEAR(tip[1], 0.0, 1e-6 * L);
    }
  }
}

}  // namespace
}  // namespace zelk::e2e
