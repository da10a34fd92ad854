// The plane GiD result file of a whole run: a distorted plane-stress patch
// under uniform tension must carry the closed-form uniform stress and
// strain at every Gauss point of every written step, whatever the commit
// mode of the header, and the steps must carry their load factor (static
// cases) or their analysis time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"
#include "runtime/format.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

constexpr double kE = 2.0e5, kNu = 0.3, kThick = 0.5;
constexpr double kForce = 20.0;  // total force on the right edge (height 2)
constexpr double kStress = kForce / (2.0 * kThick);

struct Card {
  int ipath;     // commit mode of the header
  int incs;      // increments of the load case
  double dfact;  // load factor per increment
  double dtime;  // time step per increment
  int noutp1;    // listing at every iteration (> 0) or once per increment
};

std::string patchModel(const Card& c) {
  std::ostringstream s;
  s << "MEC2D\n" << c.ipath << " 0 0 0 0\nSTART1\nPATCH\n9 4 1 1 1 1 10 0 2 1 0 1 0 0 0\n";
  const int els[4][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}};
  for (int e = 0; e < 4; ++e)
    s << e + 1 << " 1 0 0.0 3 1 4 2 1  " << els[e][0] << ' ' << els[e][1] << ' ' << els[e][2] << ' '
      << els[e][3] << '\n';
  s << "1 P 1\n1 1.0\n";
  const double xy[9][2] = {{0, 0},    {0.9, 0}, {2, 0},   {0, 1.1}, {1.2, 0.85},
                           {2, 0.95}, {0, 2},   {1.1, 2}, {2, 2}};
  for (int i = 0; i < 9; ++i) s << i + 1 << ' ' << xy[i][0] << ' ' << xy[i][1] << '\n';
  char m[512];
  std::snprintf(m, sizeof m,
                "STEEL\n1\n2 2 0 1 1 1\n"
                "%g %g %g 7.8 30. 30. 250. 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 0 0\n%g %g %g %g %g %g %g 0 0 1 1 1 1 0 0\n"
                "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n",
                kE, kNu, kThick, kNu, kE, kNu, kNu, kE, kNu, kNu);
  s << m << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 " << c.incs << " 1 0 0 0 0 0 0 0\n";
  // Consistent nodal forces of a uniform traction on the right edge.
  s << "3\n"
    << kForce * 0.95 / 4 << " 0.0\n6\n"
    << kForce / 2 << " 0.0\n9\n"
    << kForce * 1.05 / 4 << " 0.0\n";
  s << "NO HEAT\n3 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n7 10 0.0 0.0\n0\n0\n";
  s << c.incs << ' ' << c.dfact << ' ' << c.dtime << " 0.1 10 " << c.noutp1
    << " 3 0 0 2 0 0.0 0 0 5  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// One result block of a GiD result file: its name, analysis, step value
// and the numbers of its value lines (element numbers dropped).
struct Block {
  std::string name, analysis;
  double step = 0.0;
  std::vector<std::vector<double>> rows;
};

std::vector<Block> resultBlocks(const std::string& text) {
  std::vector<Block> blocks;
  std::istringstream in(text);
  std::string line;
  Block* b = nullptr;
  bool values = false;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string first;
    ls >> first;
    if (first == "Result") {
      blocks.emplace_back();
      b = &blocks.back();
      ls >> b->name >> b->analysis >> b->step;
      values = false;
    } else if (first == "Values") {
      values = b != nullptr;
    } else if (first == "End") {
      values = false;
    } else if (values) {
      std::istringstream vs(line.size() > 9 ? line.substr(9) : std::string());
      std::vector<double> v;
      double x;
      while (vs >> x) v.push_back(x);
      b->rows.push_back(v);
    }
  }
  return blocks;
}

TEST(PlaneGidRun, PatchStressesStrainsAndStepValuesOfEveryStep) {
  struct Case {
    const char* name;
    Card card;
    std::vector<double> steps;    // expected step values
    std::vector<double> factors;  // load factor at each step
  };
  const std::vector<Case> cases = {
      {"never committed, static", {0, 2, 0.5, 0.0, 0}, {0.5, 1.0}, {0.5, 1.0}},
      {"committed per increment, static", {1, 2, 0.5, 0.0, 3}, {0.5, 1.0}, {0.5, 1.0}},
      {"committed per iteration, timed", {2, 2, 0.5, 0.25, 0}, {0.25, 0.5}, {0.5, 1.0}},
      {"never committed, timed", {0, 3, 0.25, 0.1, 3}, {0.1, 0.2, 0.3}, {0.25, 0.5, 0.75}},
  };
  const double tol = 1e-9 * kStress;  // a patch test is exact to round-off
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("patch.dts", patchModel(c.card));
    const RunResult r = run.run("patch.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Block> blocks = resultBlocks(run.read("patch.post.res"));
    int stressBlocks = 0, strainBlocks = 0, principalBlocks = 0;
    std::vector<double> dispSteps;
    for (const Block& b : blocks) {
      if (b.name == "\"DISPLACEMENTS\"") {
        dispSteps.push_back(b.step);
        continue;
      }
      std::size_t k = 0;
      while (k < c.steps.size() && std::abs(c.steps[k] - b.step) > 1e-9) ++k;
      ASSERT_LT(k, c.steps.size()) << b.name << " at step " << b.step;
      const double s = kStress * c.factors[k];
      ASSERT_EQ(b.rows.size(), 16u) << b.name;
      for (const auto& v : b.rows) {
        if (b.name == "\"STRESSES\"") {
          ASSERT_EQ(v.size(), 4u);
          EXPECT_NEAR(v[0], s, tol);
          EXPECT_NEAR(v[1], 0.0, tol);
          EXPECT_NEAR(v[2], 0.0, tol);
        } else if (b.name == "\"STRAINS\",") {
          ASSERT_EQ(v.size(), 4u);
          EXPECT_NEAR(v[0], s / kE, tol / kE);
          EXPECT_NEAR(v[1], -kNu * s / kE, tol / kE);
          EXPECT_NEAR(v[2], 0.0, tol / kE);
        } else if (b.name == "\"STRESSES_PR\"") {
          ASSERT_EQ(v.size(), 3u);
          EXPECT_NEAR(v[0], s, tol);
          EXPECT_NEAR(v[1], 0.0, tol);
          EXPECT_NEAR(v[2], 0.0, 1e-6);  // degrees
        }
      }
      stressBlocks += b.name == "\"STRESSES\"";
      strainBlocks += b.name == "\"STRAINS\",";
      principalBlocks += b.name == "\"STRESSES_PR\"";
    }
    const int n = static_cast<int>(c.steps.size());
    EXPECT_EQ(stressBlocks, n);
    EXPECT_EQ(strainBlocks, n);
    EXPECT_EQ(principalBlocks, n);
    ASSERT_EQ(dispSteps.size(), c.steps.size());
    for (int k = 0; k < n; ++k) EXPECT_NEAR(dispSteps[k], c.steps[k], 1e-12);

    // The listing of the last increment reads the same rows: its stress
    // block holds the xx stress at each of the 16 points.
    const std::string listing = run.read("patch.mec.sal");
    const std::size_t from = listing.rfind("XX-STRESS"), to = listing.find("XX-STRAIN", from);
    ASSERT_NE(from, std::string::npos);
    const std::string block = listing.substr(from, to - from);
    const std::string expected = rt::fmtE(kStress * c.factors.back(), 14, 6);
    int count = 0;
    for (std::size_t at = block.find(expected); at != std::string::npos; at = block.find(expected, at + 1))
      ++count;
    EXPECT_GE(count, 16) << expected;
  }
}

// A determinate truss of pin-jointed bars: the GiD file carries each bar's
// axial force, which the method of joints gives.
TEST(PlaneGidRun, TrussBarsGetTheirForceBlocks) {
  const std::string truss =
      "VIGAS2D\n1 0 0\nSTART1\nTRUSS\n3 3 1 1 1 0 2 1 0 1 1\n"
      "1 1 0 0.0 2 0 2 1 1  1 2\n2 1 0 0.0 2 0 2 1 1  2 3\n3 1 0 0.0 2 0 2 1 1  1 3\n"
      "1 P 1\n1 1.0\n1 0 0\n2 4 0\n3 1.5 3\n"
      "STEEL\n1\n2 2 0 1 1 1\n"
      "200 0.3 0.0 7.8 30. 30. 250. 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n"
      "100. 0.0 0 0 0 0\n0 0 0\n0.3 200 0.3 0.3 200 0.3 0.3 0 0 1 1 1 1 0 0\n"
      "0 0 0 0 0 0 0 0 0 0\n0.01\n0\n1e-4\nEND_MATERIALS\nCURV,    0\n1\nLOAD CASE\n0\n"
      "1 1 1 0 0 0 0 0 0 0\n3\n10 -20\nNO HEAT\n2 0\n1 11     0.0 0.0\n2 01     0.0 0.0\n0\n0\n"
      "1 1.0 0.0 0.1 10 0 3 0 0 2 0 0.0 0 0 5  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  ZelkRun run;
  run.write("truss.dts", truss);
  const RunResult r = run.run("truss.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  // Reactions 10 left at node 1, 5 and 15 up at nodes 1 and 2.
  const double expected[3] = {12.5, -15.0 * std::sqrt(2.5 * 2.5 + 9.0) / 3.0,
                              -5.0 * std::sqrt(1.5 * 1.5 + 9.0) / 3.0};
  int forces = 0, strains = 0;
  for (const Block& b : resultBlocks(run.read("truss.post.res"))) {
    if (b.name == "\"BAR_FORCES\"") {
      ++forces;
      ASSERT_EQ(b.rows.size(), 3u);
      for (int e = 0; e < 3; ++e) {
        ASSERT_EQ(b.rows[static_cast<std::size_t>(e)].size(), 3u);
        EXPECT_NEAR(b.rows[static_cast<std::size_t>(e)][0], expected[e], 1e-9 * 20) << "bar " << e + 1;
      }
    } else if (b.name == "\"BAR_STRAINS\"") {
      ++strains;
      ASSERT_EQ(b.rows.size(), 3u);
      // Axial strain N / (E A).
      for (int e = 0; e < 3; ++e)
        EXPECT_NEAR(b.rows[static_cast<std::size_t>(e)][0], expected[e] / (200 * 0.01), 1e-9)
            << "bar " << e + 1;
    } else {
      EXPECT_EQ(b.name, "\"DISPLACEMENTS\"");  // no plane blocks for bars
    }
  }
  EXPECT_EQ(forces, 1);
  EXPECT_EQ(strains, 1);
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// The increment card's internal-variable switches write those variables'
// blocks to the GiD file. A square of perfectly plastic von Mises plane
// stress (yield 250, E = 2e5) stretched along x by a prescribed edge
// displacement is in uniaxial stress: past yield the threshold stays 250
// and the hardening variable (plastic work over the yield stress) is the
// plastic strain eps - 250 / E.
TEST(PlaneGidRun, InternalVariableSwitchesWriteTheirBlocks) {
  namespace pl = e2e::plane;
  const double E = 2.0e5, s0 = 250.0, u = 0.006;
  pl::Mesh mesh(4);
  mesh.addBlock(2, 2, [](double s, double t) { return pl::Pt{s, t}; });
  pl::Model m(mesh);
  m.E = E, m.nu = 0.3, m.yield = s0, m.increments = 4;
  for (int n : m.mesh.nodesWhere([](pl::Pt p) { return p.x == 0.0; }))
    m.fix(n, m.mesh.at(n).y == 0.0 ? 11 : 10);
  for (int n : m.mesh.nodesWhere([](pl::Pt p) { return p.x == 1.0; })) m.fix(n, 10, u);
  std::string d = m.text();
  // Results at level 7, with the switches of CAPAP (1) and PREYS (4).
  const std::size_t card = d.rfind("\n", d.size() - 2) + 1;
  d = d.substr(0, card) + "4 0.25 0.0 0.001 30 3 3 0 0 2 0 0.0 0 0 7  1 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  ZelkRun run;
  run.write("sq.dts", d);
  const RunResult r = run.run("sq.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  int capap = 0, preys = 0;
  for (const Block& b : resultBlocks(run.read("sq.post.res"))) {
    const bool isCapap = b.name.find("CAPAP") != std::string::npos,
               isPreys = b.name.find("PREYS") != std::string::npos;
    if (!isCapap && !isPreys) continue;
    SCOPED_TRACE(b.name + " at step " + std::to_string(b.step));
    capap += isCapap, preys += isPreys;
    ASSERT_EQ(b.rows.size(), 16u);  // four points in each of four elements
    const double eps = u * b.step;
    for (const auto& v : b.rows) {
      ASSERT_FALSE(v.empty());
      // The iteration tolerance (0.001 %) on the stress, and print digits.
      EXPECT_NEAR(v[0], isCapap ? eps - s0 / E : s0, isCapap ? 1e-5 * eps : 1e-5 * s0);
    }
  }
  EXPECT_EQ(capap, 4);
  EXPECT_EQ(preys, 4);
}

}  // namespace
}  // namespace zelk
