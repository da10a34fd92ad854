// Elasto-plastic runs of the zelk executable against closed-form paths. The
// listing prints stresses with six significant digits (E14.6), which sets
// the floor of every tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// One hexahedron of von Mises law 8 with linear hardening of tangent modulus
// Et, every node prescribed to simple shear in xy or yz, from 0.9 to 1.5
// yield strains in one step, at the tight tolerances a card may give. The
// card's orthotropic shear modulus (26923.0769231 against E / 2.6) leaves the
// anisotropic mapping 1e-12 off the unit matrix. For von Mises the trial's
// flow is the returned stress's, so the constant flow (NFLUG 1) meets the
// radial return: tau = (s0 + H dl) / sqrt(3), dl = (sqrt(3) G g - s0) /
// (3 G + H), H = E Et / (E - Et).
std::string shearCube(double nu, const std::string& shearModulus, double et, bool yz, double toler,
                      int nflug) {
  const double E = 70000.0, gy = 100.0 / std::sqrt(3.0) / (E / (2 * (1 + nu)));
  auto num = [](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return std::string(b);
  };
  const std::string n = num(nu), g = shearModulus, h = num(et), t = num(toler);
  std::string d =
      "DOD3A      von Mises, constant flow, simple shear\n1 0 0 0 0\nSTART1\nTITLE: shear step\n"
      "8 1 1 1 1 1 2 0 6 0 1 1 0 0 0\n1 1 0 1 6 1 8 2 1  1 2 4 3 5 6 8 7  0 0 0\n1 1\nP 1.0 0 0 0\n1 1 1.0\n"
      "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n5 0 0 1\n6 1 0 1\n7 0 1 1\n8 1 1 1\nMAT1\n1\n2 2 8 " +
      std::to_string(nflug) + " 3 1\n70000 " + n + " 0.0 0.0 0.0 0.0 100\n1 1 1 " + h + " 1 0\n1 1 1 " + h +
      " 1 0\n1.0 0 0\n0 0 0\n0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n0 0 0\n" + n + " 70000 " + n + " " + n +
      " 70000 " + n + " " + n + " " + g + " " + g + " " + g +
      "\n0 0 0\n0 0 0 0 0 0\n1.0 1.0 1.0 1.0 1.0 1.0\n0 0\n0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\n"
      "END_MATERIALS\nCURV,    0\n1\nSTAGE 1\n1 1\n0 2 0 0 0 0 0 0 0 0 0.0\nEND OF LOADS\n8 0\n";
  const int coord[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                           {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (int i = 0; i < 8; ++i) {
    const double ux = yz ? 0.0 : gy * coord[i][1], uy = yz ? gy * coord[i][2] : 0.0;
    d += std::to_string(i + 1) + " 111 " + num(ux) + " " + num(uy) + " 0\n";
  }
  d += "0\n0\n";
  for (const char* f : {"0.9", "0.6"})
    d += std::string("1 ") + f + " 1 " + t +
         " 30 0 3 0 0 2 0 0.0 0 0 0 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return d;
}

TEST(Nonlinear3dPlasticity, ConstantFlowShearStepMeetsTheRadialReturnAtAnyTolerance) {
  const double E = 70000.0, s0 = 100.0;
  struct Card {
    double nu;
    const char* G;
  };
  for (const Card& card : {Card{0.3, "26923.0769231"}, Card{0.0, "35000"}})
    for (double et : {7000.0, 0.0})
      for (bool yz : {false, true})
        for (double toler : {1e-9, 1e-10}) {
          const std::string where = "nu " + std::to_string(card.nu) + " Et " + std::to_string(et) +
                                    (yz ? " yz" : " xy") + " tolerance " + std::to_string(toler);
          ZelkRun run;
          run.write("c.dts", shearCube(card.nu, card.G, et, yz, toler, 1));
          const RunResult r = run.run("c.dts");
          ASSERT_EQ(r.status, 0) << where << "\n" << r.err;
          const auto tables = stressTables(run.read("c.mec.sal"));
          ASSERT_EQ(tables.size(), 2u) << where;
          const double G = E / (2 * (1 + card.nu)), H = E * et / (E - et), g = 1.5 * s0 / std::sqrt(3.0) / G;
          const double dl = (std::sqrt(3.0) * G * g - s0) / (3 * G + H), tau = (s0 + H * dl) / std::sqrt(3.0);
          ASSERT_EQ(tables[1].size(), 8u) << where;
          for (const GaussStress& p : tables[1]) {
            // Six printed digits.
            EXPECT_NEAR(p.s[yz ? 5 : 2], tau, 1e-5 * tau) << where << " point " << p.point;
            for (int k = 0; k < 6; ++k)
              if (k != (yz ? 5 : 2)) {
                EXPECT_NEAR(p.s[k], 0.0, 1e-9 * tau) << where << " point " << p.point;
              }
          }
        }
}

// A truly orthotropic shear modulus (26923.0769231 with nu 0, E / 2 being
// 35000) maps the flow far from the unit matrix: kept from the trial stress,
// the constant flow still returns where the variable flow does.
TEST(Nonlinear3dPlasticity, ConstantFlowOfAnOrthotropicShearModulusReturnsWhereTheVariableFlowDoes) {
  std::vector<double> tau;
  for (int nflug : {1, 2}) {
    ZelkRun run;
    run.write("c.dts", shearCube(0.0, "26923.0769231", 7000.0, false, 1e-10, nflug));
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << "NFLUG " << nflug << "\n" << r.err;
    const auto tables = stressTables(run.read("c.mec.sal"));
    ASSERT_EQ(tables.size(), 2u);
    tau.push_back(tables[1].at(0).s[2]);
  }
  EXPECT_NEAR(tau[0], tau[1], 1e-5 * tau[1]);
}
}  // namespace
}  // namespace zelk::e2e
