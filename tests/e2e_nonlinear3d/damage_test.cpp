// A unit cube of the damage law 4 pulled past its peak under prescribed
// displacement: von Mises threshold ft = 3, E = 30000, nu = 0, linear
// softening regularised by the fracture energy Gf = 0.01 over the element
// length 1. Closed form of uniaxial strain eps: sigma = E eps up to
// e0 = ft / E, then ft (ef - eps) / (ef - e0) down to zero at
// ef = 2 Gf / (ft L); the energy dissipated by complete softening is Gf
// times the crack area (1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_nonlinear3d/listing_lines.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

constexpr double kE = 30000, kFt = 3, kGf = 0.01, kE0 = kFt / kE, kEf = 2 * kGf / kFt;

struct DamageRun {
  std::vector<std::vector<GaussStress>> stress;
  double dissipated = 0;  // last line of the global dissipation
};

// Closed-form stress of the cube at strain eps.
double softening(double eps) {
  return eps <= kE0 ? kE * eps : std::max(0.0, kFt * (kEf - eps) / (kEf - kE0));
}

DamageRun runDamage(const std::string& file) {
  ZelkRun run;
  run.copy("e2e_nonlinear3d/" + file, "c.dts");
  const RunResult r = run.run("c.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("c.mec.sal");
  return {stressTables(listing), dissipated(listing)};
}

TEST(Nonlinear3dDamage, SofteningPathAndDissipatedEnergy) {
  const DamageRun coarse = runDamage("damage_bar_60.dts"), fine = runDamage("damage_bar_120.dts");
  ASSERT_EQ(coarse.stress.size(), 60u);
  for (std::size_t i = 0; i < coarse.stress.size(); ++i) {
    const double eps = 0.012 * (i + 1) / 60.0;
    const double want = softening(eps);
    for (const GaussStress& g : coarse.stress[i])  // print rounding, and the residual stiffness past ef
      EXPECT_NEAR(g.s[3], want, 1e-4) << "strain " << eps << " point " << g.point;
  }
  // The dissipation of each increment is integrated along the softening
  // line: Gf at either step, to the print and the residual stiffness past ef.
  EXPECT_NEAR(coarse.dissipated, kGf, 1e-4 * kGf);
  EXPECT_NEAR(fine.dissipated, kGf, 1e-4 * kGf);
}

// The same cube under a force of 1 on its top face, whose factor the
// displacement control of a top node sets (2e-4 per increment): the factor
// is the stress, and it follows the closed form up to the peak and down the
// softening branch.
TEST(Nonlinear3dDamage, DisplacementControlFollowsTheSofteningBranch) {
  ZelkRun run;
  run.copy("e2e_nonlinear3d/damage_bar_arc.dts", "c.dts");
  const RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("c.mec.sal");
  const std::vector<double> factor = loadFactors(listing);
  const auto u = displacementTables(listing);
  ASSERT_EQ(u.size(), 60u);
  ASSERT_EQ(factor.size(), 60u);
  for (std::size_t i = 0; i < u.size(); ++i) {
    const double eps = 2e-4 * (i + 1);
    EXPECT_NEAR(u[i][7][2], eps, 1e-9) << "increment " << i + 1;
    EXPECT_NEAR(factor[i], softening(eps), 1e-4) << "increment " << i + 1;  // five printed decimals
  }
}

// The same cube under the spherical paths, over all DOFs (type 3: the four
// top nodes, twice the step) and over the relative displacement of the
// pair 4-8 (type 6), and under the displacement control: each passes the
// peak at its first increment and goes down the tension branch with a
// positive factor, one step further at every increment; the dissipation,
// extrapolated from 60 and 120 increments to a zero step, is Gf times the
// crack area (1).
TEST(Nonlinear3dDamage, ArcLengthTypesPassThePeakAndDissipateTheFractureEnergy) {
  struct Case {
    int type;
    const char* coarse;
    const char* fine;
  };
  const Case cases[] = {{3, "damage_bar_arc3_60.dts", "damage_bar_arc3_120.dts"},
                        {4, "damage_bar_arc.dts", "damage_bar_arc4_120.dts"},
                        {6, "damage_bar_arc6_60.dts", "damage_bar_arc6_120.dts"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("arc-length type " + std::to_string(c.type));
    double energy[2] = {};
    int k = 0;
    for (const char* file : {c.coarse, c.fine}) {
      const std::size_t n = k == 0 ? 60 : 120;
      ZelkRun run;
      run.copy("e2e_nonlinear3d/" + std::string(file), "c.dts");
      if (c.type == 6) run.copy("e2e_nonlinear3d/damage_bar_arc6_" + std::to_string(n) + ".arc", "c.arc");
      const RunResult r = run.run("c.dts");
      ASSERT_EQ(r.status, 0) << file << "\n" << r.err;
      const std::string listing = run.read("c.mec.sal");
      const std::vector<double> factor = loadFactors(listing);
      const auto u = displacementTables(listing);
      ASSERT_EQ(factor.size(), n);
      ASSERT_EQ(u.size(), n);
      for (std::size_t i = 0; i < n; ++i) {
        const double eps = 0.012 * (i + 1) / n;
        EXPECT_NEAR(u[i][7][2], eps, 1e-9) << file << " increment " << i + 1;
        EXPECT_NEAR(factor[i], softening(eps), 1e-4) << file << " increment " << i + 1;
      }
      energy[k++] = dissipated(listing);
    }
    EXPECT_NEAR(2 * energy[1] - energy[0], kGf, 0.01 * kGf);
  }
}

}  // namespace
}  // namespace zelk::e2e
