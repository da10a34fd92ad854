// Temperatures in the 3D program, as docs/solids.md ("Temperatures" and the
// heated bars) states them: the stage temperature heats every material from
// its reference temperature at once, 0 gives no temperature, each stage gives
// its own, and node temperatures and convection faces end the run. The page's
// own data files, run with the one change each case names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/page_files.h"
#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

constexpr double kE = 210000.0, kNu = 0.3, kAlpha = 1.2e-5;

// The data file `name` of docs/solids.md.
std::string pageFile(const std::string& name) { return pageDataFile("solids.md", name); }

// The heated bars with the stage temperature T and the reference temperature T0.
std::string bars(double T, double T0) {
  std::string d = replaced(pageFile("heated.dts"), "0 1 0 0 0 0 0 0 0 0 120.0",
                           "0 1 0 0 0 0 0 0 0 0 " + std::to_string(T));
  return replaced(d, "1.2e-5 1.2e-5 1.2e-5 20.0", "1.2e-5 1.2e-5 1.2e-5 " + std::to_string(T0));
}

struct Finished {
  RunResult r;
  std::string listing;
};

Finished run(const std::string& data) {
  ZelkRun z;
  z.write("heated.dts", data);
  Finished f{z.run("heated.dts"), {}};
  f.listing = z.read("heated.mec.sal");
  return f;
}

// One increment's stresses and displacements of the bars heated by dT: bar 1
// (elements 1, 2; nodes 1 to 12) held along x, -E alpha dT in xx and free
// across, alpha (1 + nu) dT; bar 2 free, alpha dT every way from (0, 2, 0).
// `exact`: nothing may move at all (a run that nothing loads prints zeros).
void expectHeatedBars(const std::vector<GaussStress>& stress, const std::vector<Vec3>& u, const Mesh& mesh,
                      double dT, bool exact = false) {
  const double sxx = -kE * kAlpha * dT;
  const double stol = exact ? 0.0 : 1e-6 * kE * kAlpha * 100.0;  // the listing's six digits of 252
  ASSERT_EQ(stress.size(), 4u * 8u);
  for (const GaussStress& g : stress)
    for (int k = 0; k < 6; ++k) {
      const double want = (g.element <= 2 && k == 0) ? sxx : 0.0;
      EXPECT_NEAR(g.s[k], want, stol)
          << "element " << g.element << " point " << g.point << " component " << k;
    }
  ASSERT_EQ(u.size(), mesh.coord.size());
  const double utol = exact ? 0.0 : 1e-9;  // half a unit of the sixth digit of 2.4e-3
  for (std::size_t i = 0; i < u.size(); ++i) {
    const Vec3& x = mesh.coord[i];
    const bool held = i < 12;
    const double across = kAlpha * dT * (held ? 1.0 + kNu : 1.0);
    const Vec3 want = {held ? 0.0 : kAlpha * dT * x[0], across * (x[1] - (held ? 0.0 : 2.0)), across * x[2]};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(u[i][k], want[k], utol) << "node " << i + 1 << " direction " << k;
  }
}

// Runs the bars and checks every printed increment i (one per increment) for
// the heating dT[i].
void expectBarsRun(const std::string& data, const std::vector<double>& dT, bool exact = false) {
  const Finished f = run(data);
  ASSERT_EQ(f.r.status, 0) << f.r.err;
  const auto stress = stressTables(f.listing);
  const auto u = displacementTables(f.listing);
  ASSERT_EQ(stress.size(), dT.size());
  ASSERT_EQ(u.size(), dT.size());
  const Mesh mesh = readMesh(data);
  for (std::size_t i = 0; i < dT.size(); ++i) {
    SCOPED_TRACE("increment " + std::to_string(i + 1));
    expectHeatedBars(stress[i], u[i], mesh, dT[i], exact);
  }
}

// The page's bars, and the reactions of the held one's ends: E alpha dT on
// the unit section, a quarter at each corner, pushing the ends together.
TEST(Solid3dTemperature, HeatedBarsOfThePageHaveTheirHandAnswer) {
  const std::string data = pageFile("heated.dts");
  expectBarsRun(data, {100.0});
  const std::vector<std::string> l = ZelkRun::lines(run(data).listing);
  const auto at = std::find(l.begin(), l.end(), "  REACTIONS");
  ASSERT_NE(at, l.end());
  int rows = 0;
  for (auto i = at + 2; i != l.end(); ++i, ++rows) {
    std::istringstream in(*i);
    int node = 0;
    Vec3 r{};
    if (!(in >> node >> r[0] >> r[1] >> r[2])) break;
    const double x = node > 12 ? 0.0 : (node % 3 == 1 ? 63.0 : -63.0);
    const Vec3 want = {x, 0.0, 0.0};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[k], want[k], 1e-4) << "node " << node;  // six digits of 63
  }
  EXPECT_EQ(rows, 12) << "a row per held node";
}

// Not scaled by the load factor: two increments of 0.5 both hold the whole
// thermal state.
TEST(Solid3dTemperature, StageTemperatureActsInFullFromTheFirstIncrement) {
  std::string data =
      replaced(pageFile("heated.dts"), "0 1 0 0 0 0 0 0 0 0 120.0", "0 2 0 0 0 0 0 0 0 0 120.0");
  expectBarsRun(replaced(data, "\n1 1.0 1.0 1e-08 10 0 3", "\n2 0.5 1.0 1e-08 10 0 3"), {100.0, 100.0});
}

// A stage temperature of 0 is none: no thermal strain whatever the reference
// temperature, as when the two are equal; one given heats from a negative
// reference all the same.
TEST(Solid3dTemperature, NoTemperatureGivenLoadsNothingWhateverTheReference) {
  const struct { double T, T0; } cases[] = {{0.0, 20.0}, {0.0, -40.0}, {0.0, 0.0}, {120.0, 120.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("T " + std::to_string(c.T) + ", T0 " + std::to_string(c.T0));
    expectBarsRun(bars(c.T, c.T0), {0.0}, true);
  }
  expectBarsRun(bars(60.0, -40.0), {100.0});
}

// Stage 1 at 120, stage 2 at 70, stage 3 at 0 (the reference again), each of
// one increment with the same restraints.
TEST(Solid3dTemperature, EachStageGivesItsOwnTemperature) {
  std::string data = pageFile("heated.dts");
  const std::size_t stage = data.find("HEATED TO 120\n");
  ASSERT_NE(stage, std::string::npos);
  const std::string block = data.substr(stage);
  data = replaced(data, "CURV,    0\n1\n", "CURV,    0\n3\n");
  // Every stage's loaded-stages record "1 1" keeps the elements of stage 1 active.
  for (const char* T : {"70.0", "0.0"})
    data += replaced(block, " 0 0 0 0 120.0\n", std::string(" 0 0 0 0 ") + T + "\n");
  expectBarsRun(data, {100.0, 50.0, 0.0});
}

// A run resumed inside a heated stage (its data file ended after the first
// of two cards of 0.5) keeps the stage's temperature, which it does not read
// again: its second increment is the page's answer.
TEST(Solid3dTemperature, RunResumedInsideAStageKeepsItsTemperature) {
  std::string data =
      replaced(pageFile("heated.dts"), "0 1 0 0 0 0 0 0 0 0 120.0", "0 2 0 0 0 0 0 0 0 0 120.0");
  const std::size_t card = data.find("\n1 1.0 1.0 1e-08 10 0 3");
  ASSERT_NE(card, std::string::npos);
  const std::string half = data.substr(card + 1).replace(0, 7, "1 0.5 1");
  const std::string cut = data.substr(0, card + 1) + half;
  ZelkRun z;
  z.write("heated.dts", cut);
  RunResult r = z.run("heated.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  z.write("heated.dts", replaced(cut, "START1", "START2") + half);
  r = z.run("heated.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = z.read("heated.mec.sal");
  ASSERT_NE(listing.find("####---> RESTART   Nro.:"), std::string::npos);
  const auto stress = stressTables(listing);
  const auto u = displacementTables(listing);
  ASSERT_FALSE(stress.empty());
  ASSERT_FALSE(u.empty());
  expectHeatedBars(stress.back(), u.back(), readMesh(data), 100.0);
}

// The page's cube with a Young's-modulus table (slot 65), 210000 at the
// reference temperature 20 and 105000 at 220, and a Poisson's-ratio table
// (slot 66), 0.3 at 20 and 0.1 at 220: the pulled cube's top moves by 100 / E
// and its side by -nu 100 / E, E and nu read at the stage temperature when
// one is given and the slots' own values when it is 0 (the tables would give
// 220500 and 0.32 at 0 degrees).
TEST(Solid3dTemperature, ElasticTablesAreReadOnlyAtAGivenTemperature) {
  std::string cube = pageFile("cube.dts");
  cube = replaced(cube, "0 0 0 0\n0\n0\n0\nEND_MATERIALS",
                  "0 0 0 20.0\n2\n20.0 210000.0\n220.0 105000.0\n2\n20.0 0.3\n220.0 0.1\n0\nEND_MATERIALS");
  const struct {
    double T, E, nu;
  } cases[] = {{0.0, 210000.0, 0.3}, {20.0, 210000.0, 0.3}, {120.0, 157500.0, 0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("T " + std::to_string(c.T));
    ZelkRun z;
    z.write("cube.dts",
            replaced(cube, "0 1 0 0 1 0 0 0 0 0 0.0", "0 1 0 0 1 0 0 0 0 0 " + std::to_string(c.T)));
    const RunResult r = z.run("cube.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto u = displacementTables(z.read("cube.mec.sal"));
    ASSERT_EQ(u.size(), 1u);
    ASSERT_EQ(u[0].size(), 8u);
    const double tol = 2e-6 * 100.0 / c.E;  // half a unit of the sixth printed digit
    EXPECT_NEAR(u[0][7][2], 100.0 / c.E, tol);
    EXPECT_NEAR(u[0][7][0], -c.nu * 100.0 / c.E, tol);
  }
}

// Node temperatures and convection faces would act on nothing (or, read as
// loads, on unrelated DOFs): a count that is not 0 ends the run naming its line.
TEST(Solid3dTemperature, NodeTemperaturesAndConvectionFacesEndTheRun) {
  std::string nodes = "24\n";
  for (int n = 1; n <= 24; ++n) nodes += std::to_string(n) + " 120.0\n";
  const std::string held = "22 100 0.0 0.0 0.0\n0\n0\n";
  const struct {
    const char* what;
    std::string data;
    const char* says;
  } cases[] = {
      {"every node at 120", replaced(bars(0.0, 20.0), held, "22 100 0.0 0.0 0.0\n" + nodes + "0\n"),
       "line 79: prescribed-temperature count 24 of stage 1: the 3D program takes no node temperatures, only "
       "the "
       "stage temperature (the last value of the load control record); give 0 here"},
      {"a convection face",
       replaced(pageFile("heated.dts"), held, "22 100 0.0 0.0 0.0\n0\n1\n1\n1 2 3\n2.0\n"),
       "line 80: convection-face count 1 of stage 1: the 3D program solves no heat conduction and takes no "
       "convection faces; give 0 here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished f = run(c.data);
    EXPECT_GT(f.r.status, 0);
    EXPECT_NE(f.r.err.find(c.says), std::string::npos) << f.r.err;
    EXPECT_EQ(f.listing.find("XX-STRESS"), std::string::npos) << "no increment ran";
  }
}

}  // namespace
}  // namespace zelk::e2e
