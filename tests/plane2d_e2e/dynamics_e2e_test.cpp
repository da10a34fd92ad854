// Dynamic load cases of the plane program run as a user runs them, held
// against the closed forms of an elastic bar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::ZelkRun;
namespace plane = e2e::plane;

// The x displacement of `node` after each increment: the X-DESP. column of
// every displacement block of the listing, in order.
std::vector<double> history(const std::string& listing, int node) {
  std::vector<double> u;
  std::size_t at = 0;
  while ((at = listing.find("X-DESP.", at)) != std::string::npos) {
    const std::size_t end = listing.find("NUMERO DE INCREMENTO", at);
    for (const auto& row :
         plane::block(listing.substr(at, end == std::string::npos ? end : end - at), "X-DESP."))
      if (static_cast<int>(row[0]) == node) u.push_back(row[1]);
    ++at;
  }
  return u;
}

// Times at which u - level goes from below to above, interpolated.
std::vector<double> upwardCrossings(const std::vector<double>& u, double level, double dt) {
  std::vector<double> t;
  for (std::size_t k = 1; k < u.size(); ++k)
    if (u[k - 1] < level && u[k] >= level)
      t.push_back(dt * (static_cast<double>(k) + (level - u[k - 1]) / (u[k] - u[k - 1])));
  return t;
}

// A 10 x 1 strip of 8-node quadrilaterals (E = 1, rho = 1, nu = 0: bar
// speed c = 1), held in x at x = 0, under an end force of 1 switched on at
// t = 0; lumped mass, Newmark beta 1/4, gamma 1/2, which no positive mass
// makes unstable. The tip swings between 0 and twice the static value
// F L / (E A) = 10 with the period 4 L / c = 40.
TEST(Plane2DDynamics, QuadraticStripUnderAStepEndLoadSwingsWithTheBarPeriod) {
  const double L = 10.0, dt = 0.4;
  const int steps = 160;
  plane::Mesh mesh(8, true);
  mesh.addBlock(10, 1, [&](double s, double t) { return plane::Pt{L * s, t}; });
  plane::Model m{mesh};
  m.E = 1.0, m.nu = 0.0, m.rho = 1.0;
  m.dynamic = true, m.dtime = dt, m.increments = steps;
  for (int n : m.mesh.nodesWhere([](plane::Pt p) { return p.x == 0.0; }))
    m.fix(n, m.mesh.at(n).y == 0.0 ? 11 : 10);
  const int tip = m.mesh.find({L, 0.5});
  m.load(m.mesh.find({L, 0.0}), 1.0 / 6, 0.0);
  m.load(tip, 4.0 / 6, 0.0);
  m.load(m.mesh.find({L, 1.0}), 1.0 / 6, 0.0);
  ZelkRun run;
  run.write("strip.dts", m.text());
  // Lumped mass, one load-factor row (the step), output at every step.
  run.write("strip.din", "0 " + plane::num(dt) + " 1 " + std::to_string(steps) +
                             " 2 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n1.0 0.0\n");
  const auto r = run.run("strip.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto u = history(run.read("strip.mec.sal"), tip);
  ASSERT_EQ(u.size(), static_cast<std::size_t>(steps));
  const double us = L;  // static tip displacement
  for (double v : u) ASSERT_LT(std::abs(v), 2.2 * us) << "unbounded";
  std::vector<double> from0{0.0};
  from0.insert(from0.end(), u.begin(), u.end());
  const auto up = upwardCrossings(from0, us, dt);
  ASSERT_GE(up.size(), 2u);
  EXPECT_NEAR(up[1] - up[0], 4 * L, 0.01 * 4 * L);
}

}  // namespace
}  // namespace zelk
