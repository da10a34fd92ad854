// Shell analyses run end to end against closed forms and the classical
// benchmark solutions.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct ShellRun {
  RunResult r;
  std::string res, listing;
};

ShellRun runModel(const ShellModel& m, const std::string& name = "shell") {
  ZelkRun run;
  run.cpuLimit = 300;
  run.write(name + ".dts", m.text());
  ShellRun out;
  out.r = run.run(name + ".dts");
  if (run.exists(name + ".post.res")) out.res = run.read(name + ".post.res");
  if (run.exists(name + ".mec.sal")) out.listing = run.read(name + ".mec.sal");
  return out;
}

// Simply supported square plate (side 1, D = 1) under uniform pressure 1:
// the centre deflection of the Navier series is 0.00406235 q a^4 / D.
ShellModel navierPlate(int n) { return simplySupportedPlate(n); }

double centreDeflection(const ShellModel& m, const ShellRun& r, double cx, double cy, double cz = 0.0) {
  const GidValues d = gidResult(r.res, "Displ//Displacements", 1.0);
  for (std::size_t k = 0; k < m.nodes.size(); ++k)
    if (std::fabs(m.nodes[k][0] - cx) < 1e-9 && std::fabs(m.nodes[k][1] - cy) < 1e-9 &&
        std::fabs(m.nodes[k][2] - cz) < 1e-9) {
      const auto it = d.find(static_cast<int>(k) + 1);
      return it == d.end() ? NAN : it->second[2];
    }
  return NAN;
}

TEST(ShellVerification, NavierPlateCentreDeflectionConverges) {
  const double exact = -0.00406235;
  double previous = 1.0;
  for (int n : {8, 16}) {
    const ShellModel m = navierPlate(n);
    const ShellRun r = runModel(m);
    ASSERT_EQ(r.r.status, 0) << r.r.err;
    const double w = centreDeflection(m, r, 0.5, 0.5);
    const double err = std::fabs(w / exact - 1.0);
    // DKT converges from the stiff side at O(h^2): 1.3 % on 8 x 8, 0.34 %
    // on 16 x 16.
    EXPECT_LT(err, n == 8 ? 0.02 : 0.006) << "n = " << n << ", w = " << w;
    EXPECT_LT(err, previous);
    previous = err;
    // Bending moments of the elements at the centre: Navier's
    // Mx = My = 0.0479 q a^2 there (nu = 0.3); Mxy vanishes by symmetry.
    const GidValues mb = gidResult(r.res, "Element_Results//Gen_Stresses//Bending", 1.0);
    double mx = 0.0, my = 0.0, mxy = 0.0;
    int count = 0;
    for (std::size_t e = 0; e < m.tris.size(); ++e) {
      bool atCentre = false;
      for (int a : m.tris[e]) atCentre |= m.nodes[a - 1][0] == 0.5 && m.nodes[a - 1][1] == 0.5;
      if (!atCentre) continue;
      const auto& v = mb.at(static_cast<int>(e) + 1);
      mx += v[0], my += v[1], mxy += v[2];
      ++count;
    }
    ASSERT_GT(count, 0);
    // Element moments are constant: their centroids lie h/3 from the
    // centre: 5.7 % low on 8 x 8, 1.5 % on 16 x 16.
    EXPECT_NEAR(std::fabs(mx / count) / 0.0479, 1.0, n == 8 ? 0.08 : 0.025) << n;
    EXPECT_NEAR(std::fabs(my / count) / 0.0479, 1.0, n == 8 ? 0.08 : 0.025) << n;
    EXPECT_NEAR(mxy / count, 0.0, 1e-3 * 0.0479) << n;
  }
}

// Scordelis-Lo roof: R = 25, L = 50, t = 0.25, E = 4.32e8, nu = 0, self
// weight 90 per unit area, rigid diaphragms at the curved ends, a quarter
// by symmetry. The free-edge midpoint sags 0.3024.
ShellModel scordelisLo(int n) {
  ShellModel m;
  const double R = 25.0, L = 50.0, t = 0.25, phi = 40.0 * kPi / 180.0;
  m.materials = {ShellMaterial::isotropic(4.32e8, 0.0, 90.0 / t)};
  m.composites = {{ShellLayer{t, {{1, 1.0}}}}};
  auto id = m.grid(n, n, [&](double s, double a) {
    return std::array<double, 3>{s * L / 2, R * std::sin(a * phi), R * std::cos(a * phi)};
  });
  ShellPhase p;
  p.gravity = true;
  p.g = {0.0, 0.0, -1.0, 1.0};
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      int d[6] = {0, 0, 0, 0, 0, 0};
      if (i == 0) d[0] = d[4] = d[5] = 1;  // midspan symmetry
      if (j == 0) d[1] = d[3] = d[5] = 1;  // crown symmetry
      if (i == n) d[1] = d[2] = 1;         // diaphragm
      std::string code;
      for (int k : d) code += char('0' + k);
      if (code != "000000") p.fix.push_back({id[i][j], code, {}});
    }
  m.phases = {p};
  return m;
}

TEST(ShellVerification, ScordelisLoRoofFreeEdgeMidpoint) {
  const ShellModel m = scordelisLo(16);
  const ShellRun r = runModel(m, "roof");
  ASSERT_EQ(r.r.status, 0) << r.r.err;
  const double phi = 40.0 * kPi / 180.0;
  const double w = centreDeflection(m, r, 0.0, 25.0 * std::sin(phi), 25.0 * std::cos(phi));
  // 0.3012 on this mesh of 16 x 16 cells.
  EXPECT_NEAR(w / -0.3024, 1.0, 0.01) << w;
}

// Pinched cylinder with rigid diaphragms: R = 300, L = 600, t = 3,
// E = 3e6, nu = 0.3, two opposite loads P = 1 at midlength; an octant by
// symmetry carries P/4. Deflection under the load 1.8248e-5.
TEST(ShellVerification, PinchedCylinderDeflectionUnderLoad) {
  ShellModel m;
  const double R = 300.0, L = 600.0, t = 3.0;
  const int n = 24;
  m.materials = {ShellMaterial::isotropic(3.0e6, 0.3)};
  m.composites = {{ShellLayer{t, {{1, 1.0}}}}};
  // x along the axis from midlength (0) to the diaphragm (L/2); the load
  // acts at x = 0 on the top generator (y = 0, z = R) along -z.
  auto id = m.grid(n, n, [&](double s, double a) {
    const double th = a * kPi / 2;
    return std::array<double, 3>{s * L / 2, R * std::sin(th), R * std::cos(th)};
  });
  ShellPhase p;
  p.point[id[0][0]] = {0.0, 0.0, -0.25, 0.0, 0.0, 0.0};
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      int d[6] = {0, 0, 0, 0, 0, 0};
      if (i == 0) d[0] = d[4] = d[5] = 1;  // plane x = 0
      if (j == 0) d[1] = d[3] = d[5] = 1;  // plane y = 0
      if (j == n) d[2] = d[3] = d[4] = 1;  // plane z = 0
      if (i == n) d[1] = d[2] = 1;         // diaphragm
      std::string code;
      for (int k : d) code += char('0' + k);
      if (code != "000000") p.fix.push_back({id[i][j], code, {}});
    }
  m.phases = {p};
  const ShellRun r = runModel(m, "cylinder");
  ASSERT_EQ(r.r.status, 0) << r.r.err;
  const double w = centreDeflection(m, r, 0.0, 0.0, R);
  // 1.8283e-5 on this mesh of 24 x 24 cells.
  EXPECT_NEAR(w / -1.8248e-5, 1.0, 0.01) << w;
}

// An increment stopped at its iteration limit is accepted, written, and
// reported on the console and in the listing.
TEST(ShellDriverRuns, NonConvergedIncrementIsAcceptedAndReported) {
  ShellModel m = navierPlate(4);
  m.phases[0].lines = {{2, 0.5, 0.0, 1}};  // tolerance 0 is never met
  const ShellRun r = runModel(m);
  ASSERT_EQ(r.r.status, 0) << r.r.err;
  for (int inc : {1, 2}) {
    const std::string msg = " *** INCREMENT     " + std::to_string(inc) + " NOT CONVERGED IN    1 ITERATIONS";
    EXPECT_NE(r.r.out.find(msg), std::string::npos) << r.r.out;
    EXPECT_NE(r.listing.find(msg), std::string::npos);
    EXPECT_FALSE(gidResult(r.res, "Displ//Displacements", inc).empty()) << inc;
  }
}

// The two shell examples run as they stand and give what their notes say.
TEST(ShellExamples, PlateAndRoofGiveTheirNotedResults) {
  struct Case {
    const char* name;
    int node;
    double dz;
  } cases[] = {{"shell_plate_pressure", 145, -4.04835e-03}, {"shell_scordelis_lo", 273, -0.301165}};
  for (const Case& c : cases) {
    ZelkRun run;
    run.cpuLimit = 120;
    const std::string dts = std::string(c.name) + ".dts";
    std::filesystem::copy_file(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / dts, run.path(dts));
    const RunResult r = run.run(dts);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    const GidValues d = gidResult(run.read(std::string(c.name) + ".post.res"), "Displ//Displacements", 1.0);
    EXPECT_NEAR(d.at(c.node)[2] / c.dz, 1.0, 1e-5) << c.name;
  }
}

}  // namespace
}  // namespace zelk::e2e
