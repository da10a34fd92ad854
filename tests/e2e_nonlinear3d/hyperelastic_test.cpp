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
#include "support/gid_results.h"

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

// Law 16 on the hybrid element, every node moved to the stretch 1.2 along x
// (J = 1.2): the isochoric energy A (I1bar - 3) with A = 0.5 and the element
// pressure p = -kappa (J - 1), kappa = 100, of the .mat file give the Cauchy
// stress 2 A dev(bbar) / J + kappa (J - 1) in the listing and the second
// Piola-Kirchhoff stress J sigma / lambda^2 in the GiD file.
TEST(Nonlinear3dHyperelastic, Law16HoldsItsVolumeByTheElementPressure) {
  ZelkRun run;
  run.copy("e2e_nonlinear3d/law16_block.dts", "b.dts");
  run.copy("e2e_nonlinear3d/law16_block.mat", "b.mat");
  const RunResult r = run.run("b.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const double kappa = 100, A = 0.5, J = 1.2, l[3] = {1.2, 1.0, 1.0};
  double bbar[3], I1 = 0;
  for (int a = 0; a < 3; ++a) I1 += bbar[a] = std::pow(J, -2.0 / 3.0) * l[a] * l[a];
  const auto table = lastStressTable(run.read("b.mec.sal"));
  ASSERT_EQ(table.size(), 8u);
  const auto blocks = testsupport::gidBlocks(run.read("b.post.res"));
  const int voigt[3] = {0, 1, 3};
  const char* names[3] = {"Sxx", "Syy", "Szz"};
  for (int a = 0; a < 3; ++a) {
    const double sigma = 2 * A * (bbar[a] - I1 / 3) / J + kappa * (J - 1);
    // Six printed digits; the single-precision exponent of J^(-2/3).
    for (const GaussStress& g : table) EXPECT_NEAR(g.s[voigt[a]], sigma, 1e-5 * sigma) << names[a];
    const testsupport::GidBlock* b = testsupport::lastGidBlock(blocks, "Stresses//Composite", names[a]);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->at(1, testsupport::gidComponent(*b, names[a])), J * sigma / (l[a] * l[a]), 1e-5 * sigma);
  }
}

}  // namespace
}  // namespace zelk::e2e
