// The zelk executable on a cube of a multiscale material whose micro cell is
// a two-phase laminate (layers normal to z, half of each, no Poisson
// coupling): the macro response is the laminate's, the micro state of a
// requested point is the layers' own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e_nonlinear3d/listing_lines.h"
#include "e2e_solid3d/results3d.h"
#include "solid3d_multiscale/micro_cell.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

constexpr double kSoft = 1000.0, kStiff = 3000.0;
const double kReuss = 1.0 / (0.5 / kSoft + 0.5 / kStiff);  // modulus across the layers

std::string laminateCell() {
  mstest::Cell c;
  c.material = [](int, int, int k) { return k == 0 ? 1 : 2; };
  return c.file();
}

// Rows of a Gauss-point result of a binary GiD stream: per element its id,
// then points x components floats.
std::vector<std::vector<float>> gaussRows(const std::string& s, const std::string& header, int points,
                                          int comps, int elements) {
  std::vector<std::vector<float>> rows;
  std::size_t p = s.find(header);
  if (p == std::string::npos) return rows;
  const std::string values("Values -1 Indexed\0", 18);
  p = s.find(values, p);
  if (p == std::string::npos) return rows;
  p += values.size();
  for (int e = 1; e <= elements; ++e) {
    std::int32_t id;
    std::memcpy(&id, s.data() + p, 4);
    p += 4;
    EXPECT_EQ(id, e);
    std::vector<float> v(static_cast<std::size_t>(points * comps));
    std::memcpy(v.data(), s.data() + p, v.size() * 4);
    p += v.size() * 4;
    rows.push_back(v);
  }
  return rows;
}

TEST(MultiscaleCube, LaminatedCubeInTensionTakesTheModulusAcrossItsLayers) {
  // The example of examples/multiscale, whose cell is this laminate.
  const std::string examples = std::string(ZELK_SOURCE_DIR) + "/examples/multiscale/";
  ASSERT_EQ(ZelkRun::slurp(examples + "micro_01.dts"), laminateCell());
  ZelkRun run;
  run.write("cube_micro.dts", ZelkRun::slurp(examples + "cube_micro.dts"));
  run.write("micro_01.dts", laminateCell());
  const RunResult r = run.run("cube_micro.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("cube_micro.mec.sal");
  const Mesh mesh = readMesh(run.read("cube_micro.dts"));

  // Uniaxial pull of 100 along the laminate's normal: u = (0, 0, 100 z / E_Reuss).
  const auto tables = displacementTables(listing);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0].size(), mesh.coord.size());
  const double tol = 2e-6 * 100.0 / kReuss * 2;  // print rounding of values up to 100 / E
  for (std::size_t i = 0; i < mesh.coord.size(); ++i) {
    EXPECT_NEAR(tables[0][i][0], 0.0, tol) << "node " << i + 1;
    EXPECT_NEAR(tables[0][i][1], 0.0, tol) << "node " << i + 1;
    EXPECT_NEAR(tables[0][i][2], 100.0 / kReuss * mesh.coord[i][2], tol) << "node " << i + 1;
  }
  const auto stress = lastStressTable(listing);
  ASSERT_EQ(stress.size(), 64u);
  for (const GaussStress& g : stress)
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(g.s[k], k == 3 ? 100.0 : 0.0, 1e-4) << g.element << "/" << g.point;

  // Homogenised properties: in-plane Voigt, across Reuss, no coupling.
  const auto mat = run.readLines("cube_micro_Micro_01.mat");
  ASSERT_EQ(mat.size(), 20u);
  EXPECT_EQ(mat[6], "Exx =  2000.00  Eyy =  2000.00  Ezz =  1500.00");
  EXPECT_EQ(mat[7], "Gxy =  1000.00  Gxz =   750.00  Gyz =   750.00");

  // The requested point (element 8, point 7) has its own GiD file: soft
  // layer strain 100 / 1000, stiff layer 100 / 3000, no damage.
  const std::string bin = mstest::gunzip(run.path("cube_micro_Micro01_E8_G7.post.bin").string());
  ASSERT_GE(bin.size(), 8u);
  std::int32_t magic;
  std::memcpy(&magic, bin.data(), 4);
  EXPECT_EQ(magic, 2333);
  EXPECT_NE(bin.find("MESH \"HEXA8-G8\" dimension 3 ElemType Hexahedra Nnode 8"), std::string::npos);
  EXPECT_NE(bin.find("Result \"DISPLA\" \"DISPLA\" 1 Vector OnNodes"), std::string::npos);
  const auto strain = gaussRows(bin, "Result \"STRAIN//TOTAL\"", 8, 6, 8);
  ASSERT_EQ(strain.size(), 8u);
  for (int e = 0; e < 8; ++e)
    for (int g = 0; g < 8; ++g) {
      const float* v = strain[e].data() + 6 * g;
      EXPECT_NEAR(v[2], 100.0 / (e < 4 ? kSoft : kStiff), 1e-6) << "micro element " << e + 1;
      EXPECT_NEAR(v[0], 0.0, 1e-7);
    }
  const auto damage = gaussRows(bin, "Result \"DAMAGEd'\"", 8, 1, 8);
  ASSERT_EQ(damage.size(), 8u);
  for (const auto& d : damage)
    for (float v : d) EXPECT_EQ(v, 0.0f);
}

// Layers parallel to the pull (normal to x); the stiff layer follows the
// micro damage law (threshold 30, A = 0.1 with the points' length 0.25). At
// a macro stress s the common strain e solves 500 e + 1500 (1 - d(3000 e)) e = s.
// Loaded to 40, unloaded to 20 and reloaded to 40: unloading follows the
// damaged secant through the origin, reloading returns to the loaded state.
TEST(MultiscaleCube, DamagingCellUnloadsAlongItsAcceptedDamage) {
  const double r0 = 30.0, A = 0.1;
  auto d = [&](double tau) { return tau > r0 ? 1.0 - (r0 / tau) * std::exp(A * (1.0 - tau / r0)) : 0.0; };
  auto macroStress = [&](double e) { return 500.0 * e + 1500.0 * (1.0 - d(3000.0 * e)) * e; };
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 200; ++i) (macroStress(0.5 * (lo + hi)) < 40.0 ? lo : hi) = 0.5 * (lo + hi);
  const double eLoad = lo, dLoad = d(3000.0 * lo);
  const double eUnload = 20.0 / (500.0 + 1500.0 * (1.0 - dLoad));
  ASSERT_GT(dLoad, 0.5);

  ZelkRun run;
  run.copy("multiscale/cube_micro_damage.dts", "cube.dts");
  mstest::Cell c;
  c.material = [](int i, int, int) { return i == 0 ? 1 : 2; };
  run.write("micro_01.dts", c.file());
  const RunResult r = run.run("cube.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const Mesh mesh = readMesh(run.read("cube.dts"));
  const auto tables = displacementTables(run.read("cube.mec.sal"));
  ASSERT_EQ(tables.size(), 3u);
  const double want[3] = {eLoad, eUnload, eLoad};
  for (int inc = 0; inc < 3; ++inc)
    for (std::size_t i = 0; i < mesh.coord.size(); ++i) {
      // The macro iteration stops at a residual of 1e-6 of the load.
      EXPECT_NEAR(tables[inc][i][2], want[inc] * mesh.coord[i][2], 2e-5 * eLoad) << "increment " << inc + 1;
      EXPECT_NEAR(tables[inc][i][0], 0.0, 1e-9);
    }
  // The energy the stiff half of the unit cube dissipated on loading, the
  // work done on it less the energy it still holds (Simpson's rule); the
  // unloading and reloading dissipate nothing.
  const int n = 2000;
  double work = 0.0;
  for (int k = 0; k <= n; ++k) {
    const double e = eLoad * k / n, w = k == 0 || k == n ? 1 : k % 2 ? 4 : 2;
    work += w * 3000.0 * (1.0 - d(3000.0 * e)) * e * eLoad / n / 3;
  }
  const double dissipated = 0.5 * (work - 0.5 * 3000.0 * (1.0 - dLoad) * eLoad * eLoad);
  ASSERT_GT(dissipated, 0.0);
  const std::string listing = run.read("cube.mec.sal");
  EXPECT_NEAR(e2e::dissipated(listing), dissipated, 1e-4 * dissipated);
  // The damage index over the damaged volume: the stiff layer's damage.
  const std::string label = "DANO GLOBAL -medida energetica-:";
  const std::size_t at = listing.rfind(label);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(listing.substr(at + label.size(), 21)), dLoad, 1e-5);
}

// The same cube saved after its loading increment and resumed: the unloading
// and reloading follow the damage the micro cells had accepted, as in the
// run that never stopped (a resumed run used to start its cells afresh and
// unload along the undamaged stiffness).
TEST(MultiscaleCube, RestartKeepsTheMicroDamage) {
  mstest::Cell c;
  c.material = [](int i, int, int) { return i == 0 ? 1 : 2; };
  ZelkRun whole;
  whole.copy("multiscale/cube_micro_damage.dts", "cube.dts");
  whole.write("micro_01.dts", c.file());
  RunResult r = whole.run("cube.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string data = whole.read("cube.dts");
  const auto want = displacementTables(whole.read("cube.mec.sal"));
  ASSERT_EQ(want.size(), 3u);

  const std::string first = "1 0.4 1.0 1e-06 200";
  std::string cut = data;
  cut.resize(cut.find('\n', cut.find(first)) + 1);
  std::string resume = data;
  resume.replace(resume.find("START1"), 6, "START2");
  ZelkRun run;
  run.write("micro_01.dts", c.file());
  run.write("cube.dts", cut);
  r = run.run("cube.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  run.write("cube.dts", resume);
  r = run.run("cube.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto got = displacementTables(run.read("cube.mec.sal"));
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t inc = 1; inc < 3; ++inc)
    for (std::size_t i = 0; i < want[inc].size(); ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(got[inc][i][k], want[inc][i][k]) << "increment " << inc + 1 << " node " << i + 1;
}

TEST(MultiscaleCube, BadMultiscaleInputEndsTheRunWithItsReason) {
  const std::string data =
      ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/multiscale/cube_micro.dts");
  const struct {
    const char* what;
    std::string dts;
    bool cell;
    const char* message;
  } cases[] = {
      {"27-point multiscale element",
       [&] {
         std::string s = data;
         s.replace(s.find("\n1 1 0 1.0 6 1 8 2 1 "), 21, "\n1 1 0 1.0 6 1 8 3 1 ");
         return s;
       }(),
       true, "MULTISCALE ELEMENT WITH MORE THAN 8 GAUSS POINTS"},
      {"no micro-cell file", data, false, "micro_01.dts NOT FOUND"},
  };
  for (const auto& t : cases) {
    ZelkRun run;
    run.write("cube_micro.dts", t.dts);
    if (t.cell) run.write("micro_01.dts", laminateCell());
    const RunResult r = run.run("cube_micro.dts");
    EXPECT_NE(r.status, 0) << t.what;
    EXPECT_NE(r.err.find(t.message), std::string::npos) << t.what << ": " << r.err;
  }
}

}  // namespace
}  // namespace zelk::e2e
