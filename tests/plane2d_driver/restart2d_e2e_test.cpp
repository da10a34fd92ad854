// A plane run stopped after some increments and resumed from its restart
// file prints, from the save on, what the uninterrupted run prints: the
// listing line for line, the history curves and the dynamic and composite
// states included.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

// 2 x 1 strip of two plane-stress quadrilaterals, left edge held, the
// right edge pulled (or pushed) in x.
const char* kStrip =
    "1 1 0 0.0 3 1 4 2 1  1 2 5 4\n"
    "2 1 0 0.0 3 1 4 2 1  2 3 6 5\n";
const char* kCoords = "1 0.0 0.0\n2 1.0 0.0\n3 2.0 0.0\n4 0.0 1.0\n5 1.0 1.0\n6 2.0 1.0\n";

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// One material card: codes (record 3), modulus, yield stress, point curve
// (empty: none) and the fibre angle of column 44.
std::string material(int m, const char* codes, double E, double sy, const std::string& curve,
                     double angle = 0.0) {
  const double nu = 0.3;
  std::string s = "STEEL\n" + std::to_string(m) + "\n" + codes + "\n";
  s += num(E) + " " + num(nu) + " 1.0 7.8e-3 0. 0. " + num(sy) + (curve.empty() ? " 4.0 0" : " 5.0 2") +
       " 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n";
  s += "100. 0.0 0 0 0 0\n0 0 0\n";
  s += num(nu) + " " + num(E) + " " + num(nu) + " " + num(nu) + " " + num(E) + " " + num(nu) + " " + num(nu) +
       " 0 " + num(angle) + " 1 1 1 1 0 0\n";
  s += "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n" + curve;
  return s;
}

// Curves: displacement of node 3 in x against the first stress of element
// 1, and against the reaction of node 1 in x.
const char* kCurves =
    "CURV,    2\n"
    "DISPLACEMENT\nX-DISPL\n3 1 1\nY-STRES\n1 1 1 0 0\n"
    "REACTION\nX-DISPL\n3 1 1\nY-TREAC\n1 1\n";

// One increment card: repeat count, load factor, time step; GiD results
// (displacements to plastic strains) after every increment.
std::string card(int repeat, double factor, double dt = 0.0) {
  return std::to_string(repeat) + " " + num(factor) + " " + num(dt) +
         " 1e-4 30 0 0 0 0 2 0 0.0 0 0 6  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

// A load case: x loads f3 and f6 on nodes 3 and 6, `increments` of them.
std::string loadCase(const char* title, int increments, double f3, double f6, int dynamic = 0) {
  return std::string(title) + "\n1 1\n1 " + std::to_string(increments) + " 1 0 0 " + std::to_string(dynamic) +
         " 1 0 0 0\n3\n" + num(f3) + " 0.0\n6\n" + num(f6) +
         " 0.0\nNO HEAT\n2 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n0\n0\n";
}

struct Model {
  int ipath = 1, nmatc = 1, nmats = 1, solver = 2;
  std::string composites = "1 P 1\n1 1.0\n", materials, cases, din;
  int lastCase = 1;
};

// NINCM takes two columns, so that a cut run's data file keeps every
// byte position of the whole run's.
std::string dataFile(const Model& m, int nincm, const char* restart = "START1") {
  char h[128];
  std::snprintf(h, sizeof h, "6 2 %d 1 %d 1 %2d 0 %d 1 0 1 0 0 0\n", m.nmatc, m.nmats, nincm, m.solver);
  return "MEC2D\n" + std::to_string(m.ipath) + " 0 0 0 0\n" + restart + "\nSTRIP\n" + h + kStrip +
         m.composites + kCoords + m.materials + "END_MATERIALS\n" + kCurves + std::to_string(m.lastCase) +
         "\n" + m.cases;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Listing lines without the clock stamps and the time summary at the end.
std::vector<std::string> listingLines(const std::string& text) {
  std::vector<std::string> v;
  for (const std::string& l : linesOf(text)) {
    if (l.find("END OF ANALYSIS") != std::string::npos || l.find("TIME SUMMARY") != std::string::npos) break;
    if (l.find("-->>> TIEMPO") == std::string::npos) v.push_back(l);
  }
  return v;
}

struct Case {
  const char* name;
  Model model;
  int cutAfter;  // increments of the first load case run before the stop
  // Or the data file of the cut run ends where this text starts.
  const char* cutAt = nullptr;
};

Model elastic() {
  Model m;
  m.materials = material(1, "2 2 0 1 1 1", 2.0e5, 250.0, "");
  // The first card's repeat count is not used up at the save.
  m.cases = loadCase("PULL", 3, 50.0, 50.0) + card(3, 0.5) + loadCase("PUSH", 2, -30.0, -30.0) + card(2, 0.5);
  m.lastCase = 2;
  return m;
}

Model solver(Model m, int code) {
  m.solver = code;
  return m;
}

Model plastic() {
  Model m;
  // Von Mises with linear hardening: yield, unloading, reverse loading.
  // The edge stress is 200 per unit load factor: yield in the third
  // increment, unloading in the next five. The first unloading step is
  // small: its first iteration still takes the plastic tangent, and a long
  // step would overshoot into reverse yield.
  m.materials = material(1, "2 2 1 2 3 2", 2.0e5, 250.0, "0.0 250.0\n10.0 200250.0\n");
  m.cases = loadCase("CYCLE", 8, 100.0, 100.0) + card(3, 0.55) + card(1, -0.05) + card(4, -0.5);
  return m;
}

Model newmark() {
  Model m;
  m.ipath = 1;
  // Step load at t = 0, trapezoidal rule, eight steps; then half of it
  // taken off, six steps. The second case reads the second block of the
  // dynamic data file.
  m.cases = loadCase("STEP LOAD", 8, 50.0, 50.0, 1) + card(1, 1.0, 2.0e-4) +
            loadCase("RELEASE", 6, 50.0, 50.0, 1) + card(1, 1.0, 2.0e-4);
  m.lastCase = 2;
  m.materials = material(1, "2 2 0 1 1 1", 2.0e5, 250.0, "");
  m.din =
      "0 2.0e-4 1 8 1 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 0\n1.0 0.0 1.0\n"
      "0 2.0e-4 1 6 1 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 0\n-0.5 0.0 1.0\n";
  return m;
}

// The same two dynamic cases with a static one between them: the third
// reads the second block of the dynamic data file.
Model newmarkAroundStatic() {
  Model m = newmark();
  const std::size_t release = m.cases.find("RELEASE");
  m.cases.insert(release, loadCase("HOLD", 1, 0.0, 0.0) + card(1, 0.0));
  m.lastCase = 3;
  return m;
}

Model fibreBuckling() {
  Model m;
  m.nmats = 2;
  // Serial/parallel layer: matrix and fibres along x, with fibre micro
  // buckling data, pushed along the fibres.
  m.composites = "1 SP 1\n1.0 1 0.4 2 0.6 0.007 0.001 4.0 0 0\n";
  m.materials = material(1, "2 2 0 1 1 1", 3.0e3, 50.0, "") + material(2, "2 2 0 1 1 1", 2.3e5, 2000.0, "");
  m.cases = loadCase("PUSH", 4, -2000.0, -2000.0) + card(4, 1.0);
  return m;
}

TEST(Plane2DRestart, ResumedRunPrintsWhatTheWholeRunPrints) {
  const std::vector<Case> cases = {
      {"static elastic, two load cases, inside a repeated card", elastic(), 2},
      {"static elastic, at the end of the first load case", elastic(), 10, "PUSH"},
      {"plastic, stopped in the unloading", plastic(), 5},
      {"plastic, sparse solver", solver(plastic(), 6), 5},
      {"plastic, frontal solver", solver(plastic(), 1), 5},
      {"Newmark, stopped between steps", newmark(), 3},
      {"Newmark, resumed into the second dynamic case", newmark(), 10, "RELEASE"},
      {"Newmark, resumed after a static case", newmarkAroundStatic(), 10, "RELEASE"},
      {"serial/parallel with fibre buckling", fibreBuckling(), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun whole;
    whole.write("c.dts", dataFile(c.model, 10));
    if (!c.model.din.empty()) whole.write("c.din", c.model.din);
    const RunResult w = whole.run("c.dts");
    ASSERT_EQ(w.status, 0) << w.err;

    // The cut run stops where its increment limit is passed or its data
    // file ends, after the save of its last increment.
    ZelkRun run;
    std::string cut = dataFile(c.model, c.cutAfter);
    if (c.cutAt) cut.resize(cut.find(c.cutAt));
    run.write("c.dts", cut);
    if (!c.model.din.empty()) run.write("c.din", c.model.din);
    run.run("c.dts");
    ASSERT_TRUE(run.exists("fort.7"));
    // The file holds the model's state and the rows in use of the fixed
    // 5000-row load and step tables, which whole would take 360 KB.
    EXPECT_LT(std::filesystem::file_size(run.path("fort.7")), 100000u);
    run.write("c.dts", dataFile(c.model, 10, "START2"));
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;

    const auto wl = listingLines(whole.read("c.mec.sal")), rl = listingLines(run.read("c.mec.sal"));
    std::size_t at = 0;
    while (at < rl.size() && rl[at].find("####---> RESTART") == std::string::npos) ++at;
    ASSERT_LT(at, rl.size()) << "no restart line";
    // The set-up counter of the save (2: the case's elastic set-up ran) plus one.
    EXPECT_EQ(rl[at], "####---> RESTART   Nro.:    3");
    ASSERT_GE(at, 1u);
    // The resumed listing is the cut run's up to the save, then the restart
    // lines, then what the whole run printed after the save.
    const std::size_t saved = at - 1;
    ASSERT_EQ(rl.size() - 2, wl.size());
    for (std::size_t i = saved; i < wl.size(); ++i) ASSERT_EQ(rl[i + 2], wl[i]) << "listing line " << i + 1;
    for (const char* file : {"c.AA", "c.AB", "c.AC", "c.post.res"})
      EXPECT_EQ(run.read(file), whole.read(file)) << file;
  }
}

// The console of a resumed run says where it takes the analysis up, or that
// the restart file holds the data file's last increment and nothing is left.
TEST(Plane2DRestart, ResumedRunSaysWhatItFindsToDo) {
  ZelkRun run;
  run.write("c.dts", dataFile(elastic(), 2));
  run.run("c.dts");
  ASSERT_TRUE(run.exists("fort.7"));
  run.write("c.dts", dataFile(elastic(), 10, "START2"));
  RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" RESTART: SAVED AFTER INCREMENT 2 OF 3 OF LOAD CASE 1; GOING ON FROM LOAD CASE 1, "
                       "INCREMENT 3\n"),
            std::string::npos)
      << r.out;
  // Its file now holds the last increment of the last case.
  const std::string listing = run.read("c.mec.sal");
  r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" RESTART: SAVED AFTER INCREMENT 2 OF 2 OF LOAD CASE 2, AND THE DATA FILE RUNS 2 LOAD "
                       "CASES: NOTHING LEFT TO RUN (GIVE MORE LOAD CASES TO GO ON)\n"),
            std::string::npos)
      << r.out;
}

// A restart file that cannot take its bytes (a link to a full device) fails
// the plane run with one line naming it, written beside the results as it is.
TEST(Plane2DRestart, RestartFileThatCannotBeWrittenFailsTheRun) {
  ZelkRun run;
  run.write("c.dts", dataFile(elastic(), 10));
  std::filesystem::create_symlink("/dev/full", run.path("fort.7"));
  const RunResult r = run.run("c.dts");
  EXPECT_GT(r.status, 0);
  EXPECT_LT(r.status, 128) << "ended by a signal";
  EXPECT_EQ(r.err, "zelk: error on file fort.7: write failed: No space left on device\n");
}

}  // namespace
}  // namespace zelk
