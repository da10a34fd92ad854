// Elements that join a deformed structure at a later stage start without
// stress: their strain counts from the displacement of the stage they join.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/listing_compare.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

std::string card(double factor) {
  std::ostringstream s;
  s << "1 " << factor << " 1.0 1e-10 10 0 3 0 0 2 0 0.0 0 0 0 0 0 0 0";
  for (int i = 0; i < 16; ++i) s << " 0";
  return s.str() + "\n";
}

// Two unit cubes side by side (E = 1000, Poisson's ratio 0), cube 1 of
// group 1, cube 2 of group 2; bottom held, top held sideways and raised:
// by d1 in stage 1 (cube 1 alone), by d2 more in stage 2 (both cubes),
// stage 2 in `increments` equal increments.
std::string twoCubes(const char* restart, double d1, double d2, int increments, int cards) {
  std::ostringstream s;
  s.precision(17);
  s << "DOD3A\n1 0 0 0 0\n" << restart << "\nTITLE: Cube 2 joins in stage 2\n";
  s << "12 2 1 1 1 2 10 0 2 0 0 1 0 0 0\n";
  s << "1 1 0 1.0 6 1 8 2 1 1 2 5 4 7 8 11 10 0.0 0.0 0.0\n";
  s << "2 1 0 1.0 6 2 8 2 1 2 3 6 5 8 9 12 11 0.0 0.0 0.0\n";
  s << "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  for (int n = 0; n < 12; ++n) s << n + 1 << " " << n % 3 << " " << (n / 3) % 2 << " " << n / 6 << "\n";
  const double E = 1000.0;
  s << "ELASTIC\n1\n0 0 0 1 1 1\n"
    << E << " 0.0 0.0 0.0 0.0 0.0 1.0E30\n"
    << "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0 0 0\n0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n"
    << "0.0 " << E << " 0.0 0.0 " << E << " 0.0 0.0 " << E / 2 << " " << E / 2 << " " << E / 2 << "\n"
    << "0 0 0\n0 0 0 0 0 0\n1.0 1.0 1.0 1.0 1.0 1.0\n0 0\n0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\n"
    << "END_MATERIALS\nCURV,    0\n2\n";
  const auto stage = [&](int k, const char* groups, double d, int incs, int ncards) {
    s << "STAGE " << k << "\n" << groups << "\n0 " << incs << " 0 0 0 0 0 0 0 0 0.0\nEND OF LOADS\n12 0\n";
    for (int n = 1; n <= 12; ++n) s << n << " 111 0.0 0.0 " << (n > 6 ? d : 0.0) << "\n";
    s << "0\n0\n";
    for (int c = 0; c < ncards; ++c) s << card(1.0 / incs);
  };
  stage(1, "1 1", d1, 1, 1);
  stage(2, "2 1 2", d2, increments, cards);
  return s.str();
}

// The zz stresses of the last table, by element (2 x 2 x 2 points each).
std::pair<double, double> lastStresses(const std::string& listing) {
  const auto table = lastStressTable(listing);
  EXPECT_EQ(table.size(), 16u);
  double s[2] = {0.0, 0.0};
  for (const GaussStress& g : table) s[g.element - 1] += g.s[3] / 8.0;
  return {s[0], s[1]};
}

TEST(Solid3dStagedConstruction, CubeJoiningAtStageTwoCountsItsStrainFromThatStage) {
  struct Case {
    double d1, d2, s1, s2;  // hand values: E (d1 + d2) and E d2
  } cases[] = {{0.1, 0.05, 150.0, 50.0}, {0.1, 0.1, 200.0, 100.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d1) + " + " + std::to_string(c.d2));
    ZelkRun run;
    run.write("c.dts", twoCubes("START1", c.d1, c.d2, 2, 2));
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("c.mec.sal");
    const auto [s1, s2] = lastStresses(listing);
    // Print rounding of the stress table.
    EXPECT_NEAR(s1, c.s1, 1e-3);
    EXPECT_NEAR(s2, c.s2, 1e-3);
    const auto tables = stressTables(listing);
    ASSERT_EQ(tables.size(), 3u);
    // Halfway through stage 2 cube 2 carries half its stage's stress.
    double mid = 0.0;
    for (const GaussStress& g : tables[1])
      if (g.element == 2) mid += g.s[3] / 8.0;
    EXPECT_NEAR(mid, c.s2 / 2, 1e-3);

    // Stopped after stage 2's first increment and resumed: the same end.
    ZelkRun cut;
    cut.write("c.dts", twoCubes("START1", c.d1, c.d2, 2, 1));
    ASSERT_EQ(cut.run("c.dts").status, 0);
    cut.write("c.dts", twoCubes("START2", c.d1, c.d2, 2, 2));
    const RunResult again = cut.run("c.dts");
    ASSERT_EQ(again.status, 0) << again.err;
    const auto a = comparable(cut.read("c.mec.sal")), b = comparable(listing);
    EXPECT_TRUE(a == b) << firstDifference(a, b);
  }
}

// The bar of examples/plastic_bar_unloading.dts (1 x 1 x 4, von Mises with
// linear hardening, yield 200, E = 200000, h = 20000) pulled by a pressure
// on its end face z = 4 instead: load control, full Newton. A stage is its
// loads block (the face load p), its fixities and its cards of factors.
struct FaceLoadedBar {
  struct Stage {
    int continuation;
    double p;
    std::vector<double> factors;
  };
  std::vector<Stage> stages;

  std::string text() const {
    std::string d = ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/plastic_bar_unloading.dts");
    d.resize(d.find("CURV,"));
    d.replace(d.find("20 4 1 1 1 1 6 0 6 0 2 1 0 0 0"), 30, "20 4 1 1 1 1 20 0 6 0 0 1 0 0 0");
    d += "CURV,    0\n" + std::to_string(stages.size()) + "\n";
    const char* held[] = {"1 111",  "2 011",  "3 101",  "4 001",  "5 110",  "6 010",
                          "7 100",  "9 110",  "10 010", "11 100", "13 110", "14 010",
                          "15 100", "17 110", "18 010", "19 100", "20 000"};
    for (const Stage& s : stages) {
      std::ostringstream b;
      b << "STAGE\n1 1\n"
        << s.continuation << " " << s.factors.size() << " 0 0 1 0 0 0 0 0 0.0\n1\n4\n17 18 20 19\n"
        << s.p << "\nEND OF LOADS\n17 0\n";
      for (const char* h : held) b << h << " 0.0 0.0 0.0\n";
      b << "0\n0\n";
      for (double f : s.factors) {
        b << "1 " << f << " 1.0 1e-08 20 0 3 0 0 2 0 0.0 0 0 0 0 0 0 0";
        for (int i = 0; i < 16; ++i) b << " 0";
        b << "\n";
      }
      d += b.str();
    }
    return d;
  }
};

// The zz plastic strain of every point in the listing's last table of them.
std::vector<double> lastPlasticZz(const std::string& listing) {
  const std::vector<std::string> lines = ZelkRun::lines(listing);
  std::size_t at = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("0 G.P.      XX-STRAIP", 0) == 0) at = i;
  std::vector<double> out;
  for (std::size_t i = at + 1; i < lines.size(); ++i) {
    if (lines[i].find("ELEMENT NO.") != std::string::npos) continue;
    std::istringstream in(lines[i]);
    int g, a, b;
    double xx, yy, xy, zz;
    if (lines[i].empty() || lines[i][0] != ' ' || !(in >> g >> a >> b >> xx >> yy >> xy >> zz)) break;
    out.push_back(zz);
  }
  return out;
}

// What each run must end with: the zz stress of every point after every
// increment (the bar is statically determinate: minus the pressure), the
// plastic zz strain at the end, and at most `iterations` per increment.
TEST(Solid3dStagedConstruction, UnloadingIncrementsConvergeUnderLoadControl) {
  struct Case {
    const char* what;
    FaceLoadedBar bar;
    std::vector<double> stress;
    double plastic;
    int iterations;
  } cases[] = {
      // Stage 2 lists a new face load with the load-continuation switch 0:
      // the end load starts again from zero, the reference load of both
      // stages (-150 + 50) applied by the stage's factor. Elastic throughout.
      {"continuation switch 0, not yielded",
       {{{0, -150.0, {1.0}}, {0, 50.0, {1.0}}}},
       {150.0, 100.0},
       0.0,
       2},
      {"continuation switch 0, two increments",
       {{{0, -150.0, {1.0}}, {0, 50.0, {0.5, 0.5}}}},
       {150.0, 50.0, 100.0},
       0.0,
       2},
      // Past yield to 220, then unloaded by two increments of -100: the
      // points unload elastically, the plastic strain (220 - 200) / h stays.
      {"yielded, then unloaded",
       {{{0, -100.0, {1.5, 0.7, -1.0, -1.0}}}},
       {150.0, 220.0, 120.0, 20.0},
       0.001,
       3},
      // The same unloading where a stage begins: its factor reversed (switch
      // 1, no new load), or its end load started again from zero (switch 0,
      // the reference load -100 + 80).
      {"yielded, unloaded by the next stage's factor",
       {{{0, -100.0, {1.5, 0.7}}, {1, 0.0, {-1.0}}}},
       {150.0, 220.0, 120.0},
       0.001,
       3},
      {"yielded, unloaded by the next stage's switch 0",
       {{{0, -100.0, {1.5, 0.7}}, {0, 80.0, {1.0}}}},
       {150.0, 220.0, 20.0},
       0.001,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write("b.dts", c.bar.text());
    const RunResult r = run.run("b.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("b.mec.sal");
    const auto tables = stressTables(listing);
    ASSERT_EQ(tables.size(), c.stress.size());
    for (std::size_t k = 0; k < tables.size(); ++k)
      for (const GaussStress& g : tables[k]) EXPECT_NEAR(g.s[3], c.stress[k], 1e-3) << "increment " << k + 1;
    std::istringstream in(listing);
    int worst = 0;
    for (std::string l; std::getline(in, l);)
      if (l.rfind("0 IITER.=", 0) == 0) worst = std::max(worst, std::atoi(l.substr(9, 3).c_str()));
    EXPECT_LE(worst, c.iterations);
    const std::vector<double> straps = lastPlasticZz(listing);
    ASSERT_EQ(straps.size(), 32u);
    for (double e : straps) EXPECT_NEAR(e, c.plastic, 1e-9);
  }
}

}  // namespace
}  // namespace zelk::e2e
