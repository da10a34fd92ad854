// A shell run on several threads writes what it writes on one: every file
// but for the clock readings, the console and the exit status; and its
// element loops really run on those threads, none given up. Both roads are
// run, and a layered plastic strip whose layers leave the elastic range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

bool clockLine(const std::string& l) {
  return l.find("TIEMPO") != std::string::npos || l.find("CPU") != std::string::npos ||
         l.find("HORA") != std::string::npos || l.find(" S SOLVE") != std::string::npos;
}

std::vector<std::string> withoutClock(const std::string& text) {
  std::vector<std::string> v;
  for (const std::string& l : ZelkRun::lines(text))
    if (!clockLine(l)) v.push_back(l);
  return v;
}

// "" when the texts agree but for clock lines, else the first line apart.
std::string firstDifference(const std::string& a, const std::string& b) {
  const std::vector<std::string> x = withoutClock(a), y = withoutClock(b);
  for (std::size_t k = 0; k < std::max(x.size(), y.size()); ++k) {
    const std::string u = k < x.size() ? x[k] : "(end)", v = k < y.size() ? y[k] : "(end)";
    if (u != v) return "line " + std::to_string(k + 1) + ": \"" + u + "\" against \"" + v + "\"";
  }
  return "";
}

struct Outcome {
  RunResult result;
  std::vector<std::string> files, contents;
  int increments = 0, givenUp = 0, threads = 0;  // of the per-increment time lines
};

Outcome runWith(const std::string& data, const std::string& matlab, const char* threads) {
  setenv("ZELK_ELEMENT_THREADS", threads, 1);
  setenv("ZELK_SHELL_TIMES", "1", 1);
  ZelkRun run;
  run.cpuLimit = 120;
  run.write("s.dts", data);
  if (!matlab.empty()) run.write("s_Matlab_Results.txt", matlab);
  Outcome o;
  o.result = run.run("s.dts");
  unsetenv("ZELK_SHELL_TIMES");
  unsetenv("ZELK_ELEMENT_THREADS");
  o.files = run.files();
  for (const std::string& f : o.files) o.contents.push_back(run.read(f));
  for (const std::string& l : ZelkRun::lines(o.result.out)) {
    const std::size_t t = l.find(" THREADS"), g = l.find(" GIVEN UP");
    if (l.rfind(" INCREMENT", 0) != 0 || t == std::string::npos || g == std::string::npos) continue;
    ++o.increments;
    o.threads = std::stoi(l.substr(t + 8, g - t - 8));
    o.givenUp += std::stoi(l.substr(g + 9));
  }
  return o;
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
    const Outcome one = runWith(m.data, m.matlab, "1");
    ASSERT_EQ(one.result.status, 0) << one.result.err;
    EXPECT_EQ(one.result.out.find("NOT CONVERGED"), std::string::npos) << one.result.out;
    // The results compared are not empty: the last step moved.
    std::size_t resAt = 0;
    while (resAt < one.files.size() && one.files[resAt] != "s.post.res") ++resAt;
    ASSERT_LT(resAt, one.files.size());
    const GidValues last = gidResult(one.contents[resAt], m.result, one.increments);
    ASSERT_FALSE(last.empty());
    double size = 0.0;
    for (const auto& [k, v] : last)
      for (double x : v) size += std::fabs(x);
    EXPECT_GT(size, 0.0);
    for (const char* threads : {"4", "16"}) {
      SCOPED_TRACE(threads);
      const Outcome many = runWith(m.data, m.matlab, threads);
      EXPECT_EQ(many.result.status, one.result.status);
      EXPECT_EQ(firstDifference(many.result.out, one.result.out), "");
      EXPECT_EQ(many.result.err, one.result.err);
      // Results alike could come from loops given up and run on one thread.
      EXPECT_EQ(many.increments, one.increments);
      EXPECT_EQ(many.threads, std::atoi(threads));
      EXPECT_EQ(many.givenUp, 0);
      ASSERT_EQ(many.files, one.files);
      for (std::size_t k = 0; k < one.files.size(); ++k)
        EXPECT_EQ(firstDifference(many.contents[k], one.contents[k]), "") << one.files[k];
    }
  }
}

}  // namespace
}  // namespace zelk::e2e
