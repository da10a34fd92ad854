// Compressible neo-Hookean block (law 22) stretched to twice its length,
// against the closed form of uniaxial stress: with Kirchhoff stress
// tau = mu (b - 1) + lambda ln J 1, the lateral stretch l2 makes tau22 = 0
// and the force on the unit reference face is the nominal stress tau11 / l1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

struct Uniaxial {
  double l2, nominal;
};

Uniaxial neoHookean(double l1) {
  const double E = 1000, nu = 0.3, mu = E / (2 * (1 + nu)), lam = E * nu / ((1 + nu) * (1 - 2 * nu));
  double lo = 0.1, hi = 1.0;
  for (int i = 0; i < 200; ++i) {
    const double l2 = 0.5 * (lo + hi);
    (mu * (l2 * l2 - 1) + lam * std::log(l1 * l2 * l2) > 0 ? hi : lo) = l2;
  }
  const double l2 = 0.5 * (lo + hi);
  return {l2, (mu * (l1 * l1 - 1) + lam * std::log(l1 * l2 * l2)) / l1};
}

// Every reaction table of a listing: node i at [i - 1].
std::vector<std::vector<Vec3>> reactionTables(const std::string& listing) {
  return nodeTables(listing, "  REACTIONS");
}

// Total (1) and updated (2) Lagrangian formulations; ten increments of 0.1.
TEST(Nonlinear3dHyperelastic, NeoHookeanStretchToTwiceItsLength) {
  for (const char* file : {"neo_hookean_1.dts", "neo_hookean_2.dts"}) {
    SCOPED_TRACE(file);
    ZelkRun run;
    run.copy(std::string("e2e_nonlinear3d/") + file, "c.dts");
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("c.mec.sal");
    const auto u = displacementTables(listing);
    const auto f = reactionTables(listing);
    ASSERT_EQ(u.size(), 10u);
    ASSERT_EQ(f.size(), 10u);
    for (int k = 0; k < 10; ++k) {
      const Uniaxial want = neoHookean(1.0 + 0.1 * (k + 1));
      ASSERT_EQ(f[k].size(), 8u);
      double top = 0.0;
      for (int n = 4; n < 8; ++n) top += f[k][n][2];  // nodes 5..8 on z = 1
      // Four reactions of a quarter each, printed to six digits: half a unit
      // of the sixth digit is at most 5e-6 of a value.
      EXPECT_NEAR(top, want.nominal, 5e-6 * want.nominal) << "increment " << k + 1;
      EXPECT_NEAR(u[k][7][0], want.l2 - 1.0, 1e-6) << "increment " << k + 1;  // node 8 at x = y = 1
      EXPECT_NEAR(u[k][7][1], want.l2 - 1.0, 1e-6) << "increment " << k + 1;
    }
  }
}

}  // namespace
}  // namespace zelk::e2e
