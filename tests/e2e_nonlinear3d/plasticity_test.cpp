// Elasto-plastic runs of the zelk executable against closed-form paths. The
// listing prints stresses with six significant digits (E14.6), which sets
// the floor of every tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

// The values of tests/data/e2e_nonlinear3d/make_data.py.
constexpr double kE = 200000.0, kS0 = 200.0;
const std::vector<double> kCycle = {0.5, 1.5, 2.2, 4.0, 1.0, 0.0, -1.5, -3.0, -5.0, -2.0, 1.0, 3.0, 6.0};

// One-dimensional return map of linear isotropic (h) and Prager kinematic (c)
// hardening under prescribed strain: exact for linear hardening, whatever
// the step size.
struct Uniaxial {
  double h, c, ep = 0, alpha = 0, kappa = 0, s = 0;
  void strainTo(double eps) {
    s = kE * (eps - ep);
    const double xi = s - alpha, f = std::abs(xi) - (kS0 + h * kappa);
    if (f <= 0) return;
    const double dg = f / (kE + h + c), sg = xi > 0 ? 1.0 : -1.0;
    ep += sg * dg;
    alpha += sg * c * dg;
    kappa += dg;
    s = kE * (eps - ep);
  }
};

// One hexahedron of unit size pulled on z = 1 through the cycle of load
// factors (in yield strains), von Mises material: every Gauss point follows
// the uniaxial path, loading, unloading, reverse yield and reloading.
// Runs one data file of tests/data/e2e_nonlinear3d in a fresh directory.
std::string listingOf(ZelkRun& run, const std::string& file) {
  run.copy("e2e_nonlinear3d/" + file, "c.dts");
  const RunResult r = run.run("c.dts");
  EXPECT_EQ(r.status, 0) << file << "\n" << r.err;
  return run.read("c.mec.sal");
}

// Every table of the cycle against the exact path; tolerance: print
// rounding of values up to 300, and the return's own tolerance.
void expectCycle(const std::vector<std::vector<GaussStress>>& tables, double h, double c) {
  ASSERT_EQ(tables.size(), kCycle.size());
  Uniaxial u{h, c};
  for (std::size_t i = 0; i < kCycle.size(); ++i) {
    u.strainTo(kCycle[i] * kS0 / kE);
    ASSERT_EQ(tables[i].size(), 8u);
    for (const GaussStress& g : tables[i]) {
      EXPECT_NEAR(g.s[3], u.s, 2e-3) << "increment " << i + 1 << " point " << g.point;
      for (int k : {0, 1, 2, 4, 5}) EXPECT_NEAR(g.s[k], 0.0, 1e-3) << "increment " << i + 1;
    }
  }
}

TEST(Nonlinear3dPlasticity, UniaxialCycleFollowsTheExactHardeningPath) {
  struct Case {
    const char* file;
    double h, c;
  };
  const Case cases[] = {
      {"cycle_law1_iso.dts", 20000, 0},  {"cycle_law8_iso.dts", 20000, 0},  {"cycle_law9_iso.dts", 20000, 0},
      {"cycle_law10_iso.dts", 20000, 0}, {"cycle_law1_kin.dts", 0, 20000},  {"cycle_law8_kin.dts", 0, 20000},
      {"cycle_law9_kin.dts", 0, 20000},  {"cycle_law10_kin.dts", 0, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    expectCycle(stressTables(listingOf(run, c.file)), c.h, c.c);
  }
}

// Stopped after increment 5, in the elastic unloading from 4 to 1 yield
// strains, and resumed from the restart file: the back stress comes back
// with the record, so reverse yield comes at the shifted surface and the
// resumed run prints what the uninterrupted run prints.
TEST(Nonlinear3dPlasticity, RestartInsideTheUnloadingReproducesTheWholeRun) {
  ZelkRun whole;
  const auto wholeTables = stressTables(listingOf(whole, "cycle_law8_kin.dts"));
  ZelkRun run;
  ASSERT_EQ(stressTables(listingOf(run, "cycle_law8_kin_cut5.dts")).size(), 5u);
  const std::string listing = listingOf(run, "cycle_law8_kin_resume.dts");
  EXPECT_NE(listing.find("####---> RESTART   Nro.:"), std::string::npos);
  const auto tables = stressTables(listing);
  expectCycle(tables, 0, 20000);
  ASSERT_EQ(tables.size(), wholeTables.size());
  for (std::size_t i = 5; i < tables.size(); ++i)
    for (std::size_t p = 0; p < tables[i].size(); ++p)
      EXPECT_EQ(tables[i][p].s, wholeTables[i][p].s) << "increment " << i + 1 << " point " << p + 1;
}

// A bar past yield (stress 250, plastic strain 50 / h = 0.00175 with
// h = 25000 E / (E - 25000)) unloaded to exactly zero load: by its top
// force, where loads and reactions end at round-off, and by its top
// displacement to the closed-form unloaded length. Both converge to a
// stress-free bar that keeps its plastic elongation 4 x 0.00175.
TEST(Nonlinear3dPlasticity, UnloadingToZeroLoadConvergesToTheStressFreeBar) {
  const double h = 25000 * kE / (kE - 25000);
  struct Case {
    const char* file;
    double stress[4];
  };
  for (const Case& c : {Case{"unload_to_zero_force.dts", {200, 250, 200, 0}},
                        Case{"unload_to_zero_disp.dts", {200, 250, 150, 0}}}) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    const std::string listing = listingOf(run, c.file);
    const auto tables = stressTables(listing);
    ASSERT_EQ(tables.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
      for (const GaussStress& g : tables[i]) EXPECT_NEAR(g.s[3], c.stress[i], 1e-3) << "increment " << i + 1;
    const auto u = displacementTables(listing);
    ASSERT_EQ(u.size(), 4u);
    for (int node = 17; node <= 20; ++node)
      EXPECT_NEAR(u[3][node - 1][2], 4 * 50 / h, 1e-8) << "node " << node;
  }
}

}  // namespace
}  // namespace zelk::e2e
