// A shell run on several threads writes what it writes on one: every file
// but for the clock readings, the console and the exit status; and its
// element loops really run on those threads, none given up. Both roads are
// run, and a layered plastic strip whose layers leave the elastic range.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/thread_runs.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

ThreadedOutcome runWith(const std::string& data, const std::string& matlab, const char* threads) {
  std::vector<std::pair<std::string, std::string>> inputs{{"s.dts", data}};
  if (!matlab.empty()) inputs.emplace_back("s_Matlab_Results.txt", matlab);
  return runOnThreads(inputs, threads);
}

struct Model {
  const char* name;
  std::string data, matlab;
  std::string result;  // a GiD result that must be there and not all 0
};

// A plate on simple supports under pressure, small deformations.
Model pressedPlate() {
  ShellModel m = simplySupportedPlate(12);
  m.phases[0].lines = {{2, 0.5, 1e-8, 5}};
  return {"plate", m.text(), "", "Displ//Displacements"};
}

// A cantilever strip bent by an end moment into a quarter circle on the
// corotational road, its generalized and layer results written.
Model rolledStrip() {
  const double L = 10.0, t = 0.1, E = 1.2e7, M = 2.0 * 3.14159265358979 * (E * t * t * t / 12.0) / L;
  ShellModel m;
  m.large = 2;
  m.materials = {ShellMaterial::isotropic(E, 0.0)};
  m.composites = {{ShellLayer{t / 2, {{1, 1.0}}}, ShellLayer{t / 2, {{1, 1.0}}, 30.0}}};
  const int nx = 12, ny = 2;
  auto id = m.grid(nx, ny, [&](double s, double a) { return std::array<double, 3>{L * s, a, 0.0}; });
  ShellPhase p;
  for (int j = 0; j <= ny; ++j) p.fix.push_back({id[0][j], "111111", {}});
  for (int j = 0; j < ny; ++j) p.edges.push_back({{id[nx][j], id[nx][j + 1]}, {0, 0, 0, 0, 0.25 * M, 0}});
  p.lines = {{4, 0.25, 1e-5, 30}};
  p.layers = 1;
  m.phases = {p};
  return {"corotational strip", m.text(),
          "Iteration_History\nResultsOverElementThickness\n1\n5\nFinish_Matlab_Results\n",
          "Displ//Displacements"};
}

// A strip 4 x 1 of 8 x 2 cells held at x = 0 (its middle node fully, the
// others in x and in their rotations about x and z), every node kept from
// turning about z, the edge load q per unit length on its far end. Returns
// the fully held node.
int endLoadedStrip(ShellModel& m, ShellPhase& p, const std::array<double, 6>& q) {
  const int nx = 8, ny = 2;
  auto id = m.grid(nx, ny, [&](double s, double t) { return std::array<double, 3>{4.0 * s, t - 0.5, 0.0}; });
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= ny; ++j)
      p.fix.push_back({id[i][j], i > 0 ? "000001" : j == ny / 2 ? "111111" : "100011", {}});
  for (int j = 0; j < ny; ++j) p.edges.push_back({{id[nx][j], id[nx][j + 1]}, q});
  return id[0][ny / 2];
}

// A strip of ten von Mises layers bent past first yield: every element
// integrates its layers through the library and takes the numerical
// tangent; plastic strains and internal variables are written.
Model plasticStrip() {
  const double kT = 1.0, Mp = 200.0 * kT * kT / 4.0;
  ShellModel m;
  m.materials = {ShellMaterial::isotropic(200000.0, 0.0)};
  m.composites = {std::vector<ShellLayer>(10, ShellLayer{kT / 10, {{1, 1.0}}, 0.0})};
  ShellPhase p;
  const int held = endLoadedStrip(m, p, {0, 0, 0, 0, 0.9 * Mp, 0});
  p.lines = {{1, 0.6, 1e-4, 60}, {2, 0.2, 1e-4, 60}};
  p.layers = 1;
  p.plastic = 1;
  p.internal = {1, 2};
  m.phases = {p};
  return {"plastic strip", withMaterialCard(m.text(), shellVonMisesCard()),
          "Iteration_History\nResultsOverElementThickness\n2\n1\n16\n"
          "SumOfNodalReactions\n1\n1 0 0 0 0 1 0\n" +
              std::to_string(held) + "\nFinish_Matlab_Results\n",
          "Reactions//Momentus"};
}

// An unsymmetric [0/90] strip pulled at its end: its neutral axes leave
// the mid-surface, so the phase starts with the membrane-bending correction
// (an elastic solution and every element's offset moments).
Model unsymmetricStrip() {
  ShellModel m;
  ShellMaterial mat;
  mat.name = "CFRP";
  mat.E1 = 140000.0;
  mat.E2 = mat.E3 = 10000.0;
  mat.nu12 = mat.nu13 = 0.3;
  mat.nu23 = 0.4;
  mat.G12 = mat.G13 = 5000.0;
  mat.G23 = 10000.0 / 2.8;
  m.materials = {mat};
  m.composites = {{ShellLayer{0.5, {{1, 1.0}}, 0.0}, ShellLayer{0.5, {{1, 1.0}}, 90.0}}};
  ShellPhase p;
  endLoadedStrip(m, p, {10.0, 0, 0, 0, 0, 0});
  p.lines = {{2, 0.5, 1e-8, 20}};
  p.layers = 1;
  m.phases = {p};
  return {"unsymmetric laminate", m.text(), "", "Displ//Displacements"};
}

TEST(ShellThreads, ManyThreadsWriteWhatOneWrites) {
  for (const Model& m : {pressedPlate(), rolledStrip(), plasticStrip(), unsymmetricStrip()}) {
    SCOPED_TRACE(m.name);
    const ThreadedOutcome one = runWith(m.data, m.matlab, "1");
    ASSERT_EQ(one.result.status, 0) << one.result.err;
    EXPECT_EQ(one.result.out.find("NOT CONVERGED"), std::string::npos) << one.result.out;
    // The results compared are not empty: the last step moved.
    std::size_t resAt = 0;
    while (resAt < one.files.size() && one.files[resAt] != "s.post.res") ++resAt;
    ASSERT_LT(resAt, one.files.size());
    const GidValues last = gidResult(one.contents[resAt], m.result, static_cast<int>(one.increments));
    ASSERT_FALSE(last.empty());
    double size = 0.0;
    for (const auto& [k, v] : last)
      for (double x : v) size += std::fabs(x);
    EXPECT_GT(size, 0.0);
    for (const char* threads : {"4", "16"}) {
      SCOPED_TRACE(threads);
      const ThreadedOutcome many = runWith(m.data, m.matlab, threads);
      EXPECT_EQ(many.increments, one.increments);
      EXPECT_EQ(many.iterations, one.iterations);
      expectSameRun(many, one);
    }
  }
}

// The corotational plate goes to the sparse solver with pivoting, whose
// ordering ran on as many threads as the ordering library chose: the last
// digits of the results followed the processor count and, on a busy
// machine, which of those threads got ahead. Sixteen ordering threads in
// the environment stand for such a machine.
TEST(ShellThreads, OrderingThreadsLeaveTheResultsAsTheyAre) {
  std::string data =
      ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / "shell_plate_pressure.dts");
  const std::size_t line2 = data.find('\n') + 1;
  ASSERT_EQ(data.compare(line2, 10, "0 0 0 0 0\n"), 0);
  data.replace(line2, 3, "0 2");  // large displacements, corotational
  std::string results[2];
  for (int k = 0; k < 2; ++k) {
    if (k == 1) setenv("SCOTCH_PTHREAD_NUMBER", "16", 1);
    ZelkRun run;
    run.write("s.dts", data);
    const RunResult r = run.run("s.dts");
    unsetenv("SCOTCH_PTHREAD_NUMBER");
    ASSERT_EQ(r.status, 0) << r.err;
    results[k] = run.read("s.post.res");
  }
  EXPECT_FALSE(results[0].empty());
  EXPECT_EQ(results[1], results[0]);
}

}  // namespace
}  // namespace zelk::e2e
