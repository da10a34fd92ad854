// Plastic plane strips run as a user runs them, under prescribed end
// displacements (a homogeneous state, so every Gauss point is the exact
// material point):
// - a perfectly plastic von Mises strip in plane strain pulled in tension
//   reaches the limit stress 2 sigma_y / sqrt 3, with sigma_zz at half of it;
// - a plane-stress strip (uniaxial stress) of the elasto-plastic laws with
//   linear hardening, loaded, reversed and reloaded, follows the exact 1D
//   path of isotropic hardening at every increment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_data.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::incrementStresses;
using e2e::RunResult;
using e2e::ZelkRun;

constexpr double kE = 200e3, kNu = 0.3, kS0 = 250.0, kEy = kS0 / kE;

// Von Mises material of law `law` with the point curve (0, s0), (10, s0 + 10 H);
// law 3 takes its linear hardening modulus from slot 33 instead.
std::string material(int law, double H) {
  char b[1024];
  std::snprintf(b, sizeof b,
                "STEEL\n1\n2 2 %d 2 3 0\n"
                "%g %g 1.0 7.8 0 0 %g 5 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 %g 0\n"
                "%g %g %g %g %g %g %g 0 0 1 1 1 1 0 0\n"
                "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n"
                "0 %g\n10 %g\n",
                law, kE, kNu, kS0, law == 3 ? H : 0.0, kNu, kE, kNu, kNu, kE, kNu, kNu, kS0, kS0 + 10.0 * H);
  return b;
}

// A 2 x 1 strip of two quadrilaterals (element type ntype), the left edge
// held in x (its lower node in y too), the right edge moved along x by
// `factor` times an end displacement of 2 eps_y per increment card unit.
// Each card is (increments, load factor of each).
std::string strip(int law, double H, int ntype, const std::vector<std::pair<int, double>>& cards) {
  int total = 0;
  for (const auto& c : cards) total += c.first;
  std::ostringstream s;
  // Path-dependent analysis: the converged state of each increment is kept.
  s << "MEC2D\n1 0 0 0 0\nSTART1\nSTRIP\n6 2 1 1 1 1 " << total << " 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 0.0 " << ntype << " 1 4 2 1  1 2 5 4\n2 1 0 0.0 " << ntype << " 1 4 2 1  2 3 6 5\n";
  s << "1 P 1\n1 1.0\n";
  s << "1 0 0\n2 1 0\n3 2 0\n4 0 1\n5 1 1\n6 2 1\n";
  s << material(law, H);
  s << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 " << total << " 0 0 0 0 0 0 0 0\n";
  const double u = 2.0 * kEy;
  s << "FIXITY\n4 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n3 10 " << u << " 0.0\n6 10 " << u << " 0.0\n0\n0\n";
  for (const auto& c : cards)
    s << c.first << ' ' << c.second
      << " 0.0 0.0001 60 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

TEST(PlasticStrip2D, PlaneStrainTensionReachesTheLimitStress) {
  // sigma_yy = 0 and eps_zz = 0 with incompressible flow: sigma_zz tends to
  // sigma_xx / 2 and the von Mises condition gives sigma_xx = 2 s0 / sqrt 3.
  for (int law : {1, 8, 9, 10}) {
    SCOPED_TRACE("law " + std::to_string(law));
    ZelkRun run;
    run.write("strip.dts", strip(law, 0.0, 4, {{40, 0.5}}));
    const RunResult r = run.run("strip.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = incrementStresses(run.read("strip.mec.sal"));
    ASSERT_EQ(s.size(), 40u);
    const double limit = 2.0 * kS0 / std::sqrt(3.0);
    // Elastic at the first increment: plane-strain uniaxial stress.
    EXPECT_NEAR(s[0][0], kE / (1 - kNu * kNu) * 0.5 * kEy, 1e-5 * kS0);
    for (const auto& v : s) EXPECT_LT(v[0], limit * (1 + 1e-5));
    const auto& f = s.back();  // at 20 eps_y
    EXPECT_NEAR(f[0], limit, 2e-4 * limit);
    EXPECT_NEAR(f[1], 0.0, 1e-4 * kS0);
    EXPECT_NEAR(f[3], f[0] / 2.0, 2e-4 * limit);
    const double p = (f[0] + f[1] + f[3]) / 3.0;
    const double mises = std::sqrt(1.5 * ((f[0] - p) * (f[0] - p) + (f[1] - p) * (f[1] - p) +
                                          (f[3] - p) * (f[3] - p) + 2 * f[2] * f[2]));
    EXPECT_NEAR(mises, kS0, 1e-4 * kS0);
    // The elasto-plastic tangent of the first Gauss point of each pass
    // leaves its trace line (increment, iteration, three entries) on the
    // default file of channel 401, from the first plastic increment on.
    if (law != 3) {
      const auto trace = run.readLines("fort.401");
      ASSERT_FALSE(trace.empty());
      EXPECT_EQ(trace[0].size(), 77u) << trace[0];
      EXPECT_EQ(trace[0].substr(0, 6), " 3   1") << trace[0];
    }
  }
}

TEST(PlasticStrip2D, UniaxialCycleFollowsTheExact1DPath) {
  // Load to 3 eps_y, reverse to -3 eps_y, reload to 2 eps_y in steps of
  // eps_y / 4: sigma = E (eps - ep), |sigma| = s0 + H kappa on the
  // accumulated plastic strain kappa.
  const double H = 20e3;
  const std::vector<std::pair<int, double>> cards{{12, 0.25}, {24, -0.25}, {20, 0.25}};
  for (int law : {1, 3, 8, 9, 10}) {
    SCOPED_TRACE("law " + std::to_string(law));
    ZelkRun run;
    run.write("strip.dts", strip(law, H, 3, cards));
    const RunResult r = run.run("strip.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = incrementStresses(run.read("strip.mec.sal"));
    ASSERT_EQ(s.size(), 56u);
    double eps = 0.0, ep = 0.0, kappa = 0.0;
    std::size_t k = 0;
    for (const auto& c : cards)
      for (int i = 0; i < c.first; ++i, ++k) {
        eps += c.second * kEy;
        double sig = kE * (eps - ep);
        const double g = std::abs(sig) - (kS0 + H * kappa);
        if (g > 0.0) {
          const double dk = g / (kE + H), sg = sig > 0.0 ? 1.0 : -1.0;
          kappa += dk, ep += sg * dk, sig -= kE * sg * dk;
        }
        EXPECT_NEAR(s[k][0], sig, 1e-4 * kS0) << "increment " << k + 1;
        EXPECT_NEAR(s[k][1], 0.0, 1e-4 * kS0) << "increment " << k + 1;
      }
  }
}

}  // namespace
}  // namespace zelk
