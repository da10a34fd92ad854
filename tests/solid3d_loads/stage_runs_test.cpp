// Whole runs of the zelk executable on one or two elements, reading what a
// stage's loads and boundary conditions did from the listing: gravity loads
// against the element's weight, nodal loads against the reactions, a
// prescribed displacement against E A d / L, and the stops of broken stage
// data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e/standard_solid.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

struct Element {
  std::vector<int> nodes;
  int ngaus = 2;
  int group = 1;  // the stage group the element belongs to
};

// A model of linear elastic elements (Poisson's ratio 0) of one material:
// header, element cards, one composite, coordinates, material and an empty
// curve block with the last-case record (the stage count). The stages
// follow as text.
struct Deck {
  std::vector<Vec3> xyz;
  std::vector<Element> elements;
  double E = 1000.0, rho = 0.0;
  int stages = 1;
  int renumber = 0;

  std::string model(const char* title) const {
    std::ostringstream s;
    s.precision(17);
    s << "DOD3A\n1 0 0 0 0\nSTART1\nTITLE: " << title << "\n";
    int groups = 1;
    for (const Element& e : elements) groups = std::max(groups, e.group);
    s << xyz.size() << " " << elements.size() << " 1 1 1 " << groups << " 10 0 2 " << renumber
      << " 2 1 0 0 0\n";
    for (std::size_t e = 0; e < elements.size(); ++e) {
      s << e + 1 << " 1 0 1.0 6 " << elements[e].group << " " << elements[e].nodes.size() << " "
        << elements[e].ngaus << " 1";
      for (int n : elements[e].nodes) s << " " << n;
      s << " 0.0 0.0 0.0\n";
    }
    s << "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
    for (std::size_t i = 0; i < xyz.size(); ++i)
      s << i + 1 << " " << xyz[i][0] << " " << xyz[i][1] << " " << xyz[i][2] << "\n";
    s << "ELASTIC\n1\n0 0 0 1 1 1\n"
      << E << " 0.0 0.0 " << rho << " 0.0 0.0 1.0E30\n"
      << "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0 0 0\n0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n"
      << "0.0 " << E << " 0.0 0.0 " << E << " 0.0 0.0 " << E / 2 << " " << E / 2 << " " << E / 2 << "\n"
      << "0 0 0\n0 0 0 0 0 0\n1.0 1.0 1.0 1.0 1.0 1.0\n0 0\n0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\n"
      << "END_MATERIALS\nCURV,    0\n"
      << stages << "\n";
    return s.str();
  }
};

// Fixity records holding every DOF of nodes 1..n, then no free codes and the
// two thermal counts.
std::string holdAll(int n) {
  std::ostringstream s;
  s << n << " 0\n";
  for (int i = 1; i <= n; ++i) s << i << " 111 0.0 0.0 0.0\n";
  s << "0\n0\n";
  return s.str();
}

// One increment of factor 1 and time step dt.
std::string card(double dt = 1.0) {
  std::string s = "1 1.0 " + std::to_string(dt) + " 1e-10 10 0 2 0 0 2 0 0.0 0 0 0 0 0 0 0";
  for (int i = 0; i < 16; ++i) s += " 0";
  return s + "\n";
}

// The last reaction table of a listing, one row per fixity record.
std::vector<std::pair<int, Vec3>> lastReactions(const std::string& listing) {
  const auto lines = ZelkRun::lines(listing);
  std::size_t at = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "  REACTIONS") at = i;
  std::vector<std::pair<int, Vec3>> rows;
  for (std::size_t i = at + 2; i < lines.size() && lines[i].size() >= 8 + 3 * 14; ++i) {
    const int node = std::atoi(lines[i].substr(0, 8).c_str());
    if (node <= 0) break;
    rows.push_back({node, {field(lines[i], 8, 14), field(lines[i], 22, 14), field(lines[i], 36, 14)}});
  }
  return rows;
}

std::size_t lineIndex(const std::vector<std::string>& lines, const std::string& l) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == l) return i;
  return lines.size();
}

const std::vector<Vec3> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Unit right tetrahedron with its mid-edge nodes 5..10 on edges 1-2, 2-3,
// 3-1, 1-4, 2-4, 3-4.
std::vector<Vec3> tetrahedron(bool quadratic) {
  std::vector<Vec3> x = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (quadratic)
    for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}})
      x.push_back({(x[a][0] + x[b][0]) / 2, (x[a][1] + x[b][1]) / 2, (x[a][2] + x[b][2]) / 2});
  return x;
}

// Gravity on one element whose every node is held: each node's reaction is
// minus its share of the weight, so the reactions add up to rho g V along
// the upward direction. The -z axis turned by the angles (fi, theta, hi)
// points along -(sin fi sin theta, -cos fi sin theta, cos theta); hi turns
// about that axis and changes nothing.
TEST(StageRuns, GravityOnOneElementSumsToItsWeight) {
  struct Case {
    const char* name;
    std::vector<Vec3> xyz;
    int ngaus;
    double rho, g, fi, theta, hi;
    double volume;
    Vec3 centroid;
    std::vector<double> share;  // fraction of the weight per node; empty: not known by hand
  };
  // A hexahedron whose top face is narrowed to x <= 0.5: a trapezoidal prism
  // of volume 3/4 with its centroid at x = 7/18, z = 4/9.
  std::vector<Vec3> prism = kCube;
  prism[5][0] = prism[6][0] = 0.5;
  const std::vector<Case> cases = {
      {"cube", kCube, 2, 2.0, 10.0, 0, 0, 0, 1.0, {0.5, 0.5, 0.5}, std::vector<double>(8, 0.125)},
      {"prism, turned", prism, 2, 2.0, 10.0, 30, 60, 45, 0.75, {7.0 / 18, 0.5, 4.0 / 9}, {}},
      {"tetrahedron, one point",
       tetrahedron(false),
       1,
       3.0,
       4.0,
       0,
       90,
       0,
       1.0 / 6,
       {0.25, 0.25, 0.25},
       std::vector<double>(4, 0.25)},
      {"tetrahedron, four points",
       tetrahedron(false),
       2,
       3.0,
       4.0,
       90,
       90,
       0,
       1.0 / 6,
       {0.25, 0.25, 0.25},
       std::vector<double>(4, 0.25)},
      // Consistent shares of the quadratic tetrahedron: -1/20 at the corners,
      // 1/5 at the mid-edge nodes.
      {"quadratic tetrahedron",
       tetrahedron(true),
       2,
       3.0,
       4.0,
       0,
       180,
       0,
       1.0 / 6,
       {0.25, 0.25, 0.25},
       {-0.05, -0.05, -0.05, -0.05, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck deck;
    deck.xyz = c.xyz;
    std::vector<int> nodes;
    for (std::size_t i = 1; i <= c.xyz.size(); ++i) nodes.push_back(static_cast<int>(i));
    deck.elements = {{nodes, c.ngaus}};
    deck.rho = c.rho;
    std::ostringstream d;
    d << deck.model("Weight of one element") << "GRAVITY\n1 1\n0 1 0 1 0 0 0 0 0 0 0.0\n"
      << c.fi << " " << c.theta << " " << c.hi << " " << c.g << "\n1 1\nEND OF LOADS\n"
      << holdAll(static_cast<int>(nodes.size())) << card();
    ZelkRun run;
    run.write("w.dts", d.str());
    const RunResult r = run.run("w.dts");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto R = lastReactions(run.read("w.mec.sal"));
    ASSERT_EQ(R.size(), nodes.size());

    const double deg = std::numbers::pi / 180, W = c.rho * c.g * c.volume;
    const Vec3 up = {std::sin(c.fi * deg) * std::sin(c.theta * deg),
                     -std::cos(c.fi * deg) * std::sin(c.theta * deg), std::cos(c.theta * deg)};
    // The reactions are printed with 6 digits.
    const double tol = 2e-6 * W;
    Vec3 sum{0, 0, 0}, moment{0, 0, 0};
    for (std::size_t j = 0; j < R.size(); ++j) {
      ASSERT_EQ(R[j].first, static_cast<int>(j + 1));
      const Vec3& f = R[j].second;
      const double s = f[0] * up[0] + f[1] * up[1] + f[2] * up[2];  // this node's share of W
      for (int m = 0; m < 3; ++m) {
        sum[m] += f[m];
        moment[m] += s * c.xyz[j][m];
        EXPECT_NEAR(f[m], s * up[m], tol) << "node " << j + 1 << ": not along gravity";
        if (!c.share.empty()) {
          EXPECT_NEAR(f[m], c.share[j] * W * up[m], tol) << "node " << j + 1;
        }
      }
    }
    for (int m = 0; m < 3; ++m) {
      EXPECT_NEAR(sum[m], W * up[m], 4 * tol);
      // The shares place the weight at the centroid.
      EXPECT_NEAR(moment[m], W * c.centroid[m], 4 * tol);
    }
  }
}

TEST(StageRuns, GravityEchoAndElementLoads) {
  Deck deck;
  deck.xyz = kCube;
  deck.elements = {{{1, 2, 3, 4, 5, 6, 7, 8}, 2}};
  deck.rho = 2.0;
  ZelkRun run;
  run.write("w.dts", deck.model("Weight of a cube") +
                         "GRAVITY\n1 1\n0 1 0 1 0 0 0 0 0 0 0.0\n0.0 0.0 0.0 10.0\n1 1\nEND OF LOADS\n" +
                         holdAll(8) + card());
  ASSERT_EQ(run.run("w.dts").status, 0);
  const auto l = ZelkRun::lines(run.read("w.mec.sal"));
  // The stage heading, the title cut to 72 columns, then the load control
  // record: increments, then the switches as words; without nodal loads the
  // separator line follows, then the gravity echo.
  const std::size_t h = lineIndex(l, std::string(18, ' ') + "ECHO OF THERMAL LOADS DATA FOLLOWS :");
  const std::vector<std::string> head = {
      "",
      "",
      std::string(18, ' ') + "ECHO OF THERMAL LOADS DATA FOLLOWS :",
      std::string(10, ' ') + std::string(49, '='),
      "",
      "",
      std::string(30, '-') + " LOAD NUMBER:     1 " + std::string(30, '-'),
      "",
      "",
      "GRAVITY" + std::string(65, ' '),
      "",
  };
  ASSERT_TRUE(h >= 2 && h + head.size() + 9 < l.size());
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(l[h - 2 + i], head[i]) << "heading line " << i;
  const std::size_t c = h - 2 + head.size();
  EXPECT_EQ(l[c], "      NUMBER OF INCREMENTS..........................:      1");
  EXPECT_EQ(l[c + 5], "");
  EXPECT_EQ(l[c + 6], "");
  EXPECT_EQ(l[c + 7], std::string(80, '-'));
  EXPECT_EQ(l[c + 8], "");
  EXPECT_EQ(l[c + 9], " * ---- FI ---- THETA ---- HI ----- GRAVY ---- *");
  EXPECT_EQ(l[c + 1], "      POINTS LOADS..................................:  NO ");
  EXPECT_EQ(l[c + 2], "      GRAVITY LOADS.................................:  YES");
  EXPECT_EQ(l[c + 3], "      FACE LOAD.....................................:  NO ");
  EXPECT_EQ(l[c + 4], "      TYPE OF LOAD..................................:  STATIC    ");
  const std::size_t at = lineIndex(l, " * ---- FI ---- THETA ---- HI ----- GRAVY ---- *");
  ASSERT_LT(at + 2, l.size());
  EXPECT_EQ(l[at + 1], "     0.000     0.000     0.000    10.000");
  EXPECT_EQ(l[at + 2], "  Fases Cargadas:      1");
  // Each node carries an eighth of rho g V = 20 downwards, 12 values a line.
  const std::size_t e = lineIndex(l, "0     NUMERO TOTAL DE CARGAS POR ELEMENTO");
  ASSERT_LT(e + 4, l.size());
  std::string four;
  for (int i = 0; i < 4; ++i) four += "  0.0000E+00  0.0000E+00 -0.2500E+01";
  EXPECT_EQ(l[e + 3], "         1     " + four);
  EXPECT_EQ(l[e + 4], std::string(15, ' ') + four);
}

// Two cubes side by side (x from 0 to 2), nodes 1..6 at z = 0 and 7..12 at z = 1.
Deck twoCubes() {
  Deck d;
  for (double z : {0.0, 1.0})
    for (double y : {0.0, 1.0})
      for (double x : {0.0, 1.0, 2.0}) d.xyz.push_back({x, y, z});
  d.elements = {{{1, 2, 5, 4, 7, 8, 11, 10}, 2}, {{2, 3, 6, 5, 8, 9, 12, 11}, 2}};
  return d;
}

// Every node held: each node's reaction is minus the load put on it. The
// list of nodal loads ends after the record of the last node (12), in
// whatever order the others come; a node of both elements is loaded once.
TEST(StageRuns, NodalLoadListEndsAtTheLastNodeAndLoadsEachNodeOnce) {
  struct Case {
    const char* name;
    std::string records;
    std::vector<std::pair<int, Vec3>> loads;
  };
  const std::vector<Case> cases = {
      {"shared nodes, out of order",
       "8\n1.0 2.0 3.0\n5\n0.0 0.0 -4.0\n12\n0.5 0.0 0.0\n",
       {{8, {1, 2, 3}}, {5, {0, 0, -4}}, {12, {0.5, 0, 0}}}},
      // The first record is the last node's: the list holds that one node,
      // and the next line is the closing line, not another record.
      {"last node first", "12\n1.0 -1.0 2.0\n", {{12, {1, -1, 2}}}},
  };
  for (const Case& c : cases)
    for (int renumber : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (renumber ? ", renumbered" : ""));
      Deck deck = twoCubes();
      deck.renumber = renumber;
      ZelkRun run;
      run.write("n.dts", deck.model("Nodal loads") + "NODAL\n1 1\n0 1 1 0 0 0 0 0 0 0 0.0\n" + c.records +
                             "END OF LOADS\n" + holdAll(12) + card());
      const RunResult r = run.run("n.dts");
      ASSERT_EQ(r.status, 0) << r.err << r.out;
      const std::string listing = run.read("n.mec.sal");
      const auto R = lastReactions(listing);
      ASSERT_EQ(R.size(), 12u);
      for (const auto& [node, f] : R) {
        Vec3 load{0, 0, 0};
        for (const auto& [n, p] : c.loads) {
          if (n == node) load = p;
        }
        for (int m = 0; m < 3; ++m) EXPECT_NEAR(f[m], -load[m], 1e-9) << "node " << node;
      }
    }
  // The echo of one record: the node in 9 columns after 8 blanks, then each
  // component after 4 blanks in 12 columns with 5 decimals.
  ZelkRun run;
  run.write("n.dts", twoCubes().model("Nodal loads") + "NODAL\n1 1\n0 1 1 0 0 0 0 0 0 0 0.0\n" +
                         cases[0].records + "END OF LOADS\n" + holdAll(12) + card());
  ASSERT_EQ(run.run("n.dts").status, 0);
  const auto l = ZelkRun::lines(run.read("n.mec.sal"));
  const std::size_t at = lineIndex(l, "          NODE          X-DIR          Y-DIR          Z-DIR");
  ASSERT_LT(at + 4, l.size());
  EXPECT_EQ(l[at + 2], "                8     0.10000E+01     0.20000E+01     0.30000E+01");
  EXPECT_EQ(l[at + 3], "                5     0.00000E+00     0.00000E+00    -0.40000E+01");
  EXPECT_EQ(l[at + 4], "               12     0.50000E+00     0.00000E+00     0.00000E+00");
}

// Gravity loads only the elements of the groups in its list: with both
// groups active and group 2 listed, the nodes of element 2 carry an eighth of
// its weight each and the nodes of element 1 alone carry nothing.
TEST(StageRuns, GravityLoadsOnlyTheListedGroups) {
  Deck deck = twoCubes();
  deck.elements[1].group = 2;
  deck.rho = 2.0;
  ZelkRun run;
  run.write("g.dts", deck.model("Weight of one group") +
                         "GRAVITY\n2 1 2\n0 1 0 1 0 0 0 0 0 0 0.0\n0.0 0.0 0.0 10.0\n1 2\nEND OF LOADS\n" +
                         holdAll(12) + card());
  const RunResult r = run.run("g.dts");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const std::string listing = run.read("g.mec.sal");
  EXPECT_NE(listing.find("\n  Fases Cargadas:      2\n"), std::string::npos);
  const auto R = lastReactions(listing);
  ASSERT_EQ(R.size(), 12u);
  for (const auto& [node, f] : R) {
    const bool inElement2 = node == 2 || node == 3 || node == 5 || node == 6 || node == 8 || node == 9 ||
                            node == 11 || node == 12;
    EXPECT_NEAR(f[2], inElement2 ? 2.5 : 0.0, 1e-9) << "node " << node;
    EXPECT_EQ(f[0], 0.0);
    EXPECT_EQ(f[1], 0.0);
  }
}

// A cube of E = 1000, Poisson's ratio 0, held on its base by the minimal
// symmetric restraints, its top face pulled up by a prescribed displacement
// of 0.01 per stage: the top moves by 0.01 per stage and each top node
// carries E A d / L / 4. In stage 2 the same nodes come in reverse order, so
// the reactions carried over from stage 1 must follow their nodes.
TEST(StageRuns, PrescribedDisplacementAndReactionsCarriedIntoTheNextStage) {
  Deck deck;
  deck.xyz = kCube;
  deck.elements = {{{1, 2, 3, 4, 5, 6, 7, 8}, 2}};
  deck.stages = 2;
  const char* records[8] = {"1 111 0.0 0.0 0.0",  "2 011 0.0 0.0 0.0",  "3 001 0.0 0.0 0.0",
                            "4 101 0.0 0.0 0.0",  "5 001 0.0 0.0 0.01", "6 001 0.0 0.0 0.01",
                            "7 001 0.0 0.0 0.01", "8 001 0.0 0.0 0.01"};
  std::ostringstream d;
  d << deck.model("Pulled by its top") << "STAGE 1\n1 1\n0 1 0 0 0 0 0 0 0 0 0.0\nEND OF LOADS\n8 0\n";
  for (const char* rec : records) d << rec << "\n";
  d << "0\n0\n" << card() << "STAGE 2\n1 1\n0 1 0 0 0 0 0 0 0 0 0.0\nEND OF LOADS\n8 0\n";
  for (int i = 7; i >= 0; --i) d << records[i] << "\n";
  d << "0\n0\n" << card();
  ZelkRun run;
  run.write("p.dts", d.str());
  const RunResult r = run.run("p.dts");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const std::string listing = run.read("p.mec.sal");
  const auto tables = displacementTables(listing);
  ASSERT_EQ(tables.size(), 2u);
  for (int s = 0; s < 2; ++s)
    for (int n = 1; n <= 8; ++n) {
      const Vec3 u = tables[s].at(n - 1);
      EXPECT_NEAR(u[0], 0.0, 1e-12);
      EXPECT_NEAR(u[1], 0.0, 1e-12);
      EXPECT_NEAR(u[2], n > 4 ? 0.01 * (s + 1) : 0.0, 1e-12) << "stage " << s + 1 << " node " << n;
    }
  const auto R = lastReactions(listing);
  ASSERT_EQ(R.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) {
    const auto& [node, f] = R[k];
    EXPECT_EQ(node, 8 - static_cast<int>(k));
    // Total uz 0.02: E A uz / L = 20 over four nodes.
    EXPECT_NEAR(f[2], node > 4 ? 5.0 : -5.0, 1e-6) << "node " << node;
    EXPECT_NEAR(f[0], 0.0, 1e-9);
    EXPECT_NEAR(f[1], 0.0, 1e-9);
  }
}

// Two dynamic stages of a held cube loaded on its top nodes, one block of
// the dynamic data file each: a record (3 then 2 steps of 0.01, Newmark
// 1/4, 1/2, output every step) and a two-column load-history table.
struct DynamicRun {
  std::string dts, din;
  // firstStatic: stage 1 is a static stage of one increment and the file
  // holds stage 2's block only.
  explicit DynamicRun(bool firstStatic = false) {
    Deck deck;
    deck.xyz = kCube;
    deck.elements = {{{1, 2, 3, 4, 5, 6, 7, 8}, 2}};
    deck.rho = 3.0;
    deck.stages = 2;
    std::ostringstream d;
    d << deck.model("Two dynamic stages");
    for (int st = 1; st <= 2; ++st) {
      const bool dynamic = st == 2 || !firstStatic;
      d << "STAGE " << st << "\n1 1\n0 " << (dynamic ? 4 - st : 1) << " 1 0 0 " << dynamic
        << " 1 0 0 0 0.0\n";
      for (int n = 5; n <= 8; ++n) d << n << "\n0.0 0.0 2.5\n";
      d << "END OF LOADS\n8 0\n";
      for (int n = 1; n <= 8; ++n) d << n << (n <= 4 ? " 111" : " 110") << " 0.0 0.0 0.0\n";
      d << "0\n0\n" << card(dynamic ? 0.01 : 1.0);
    }
    dts = d.str();
    if (!firstStatic) din = "0 0.01 3 3 1 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n0.5 0.0\n1.5 0.0\n1.0 0.0\n";
    din += "0 0.01 2 2 1 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n2.0 0.0\n2.5 0.0\n";
  }
};

// Each stage takes its step count and its load factors from its own block:
// the table holds the total factor of each step, so the run's total factor
// follows it in stage 1 and goes on from there by the table's steps in stage 2.
TEST(StageRuns, EachDynamicStageReadsItsOwnBlock) {
  // After a static stage of factor 1, the dynamic stage's tables are made
  // when its block is read.
  for (bool firstStatic : {false, true}) {
    SCOPED_TRACE(firstStatic ? "static stage first" : "two dynamic stages");
    const DynamicRun dyn(firstStatic);
    ZelkRun run;
    run.write("d.dts", dyn.dts);
    run.write("d.din", dyn.din);
    const RunResult r = run.run("d.dts");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::vector<double> f = totalFactors(run.read("d.mec.sal"));
    // The factor is printed twice per step.
    std::vector<double> once;
    for (std::size_t i = 0; i < f.size(); i += 2) once.push_back(f[i]);
    const std::vector<double> expected =
        firstStatic ? std::vector<double>{1.0, 3.0, 3.5} : std::vector<double>{0.5, 1.5, 1.0, 3.0, 3.5};
    ASSERT_EQ(once.size(), expected.size());
    for (std::size_t i = 0; i < once.size(); ++i)
      EXPECT_NEAR(once[i], expected[i], 1e-12) << "step " << i + 1;
  }
}

// A dynamic data file that is missing or ends early stops the run with a
// message naming the file, the record and the stage.
TEST(StageRuns, MissingOrShortDynamicFileStopsNamingFileRecordAndStage) {
  const DynamicRun dyn;
  const std::size_t stage2 = dyn.din.find("0 0.01 2 2");
  struct Case {
    const char* name;
    std::optional<std::string> din;
    std::vector<std::string> says;
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt, {"d.din", "dynamic data record of stage 1"}},
      {"short record",
       "0 0.01 3 3 1 0.0 0.0 0.25 0.5 0\n",
       {"d.din", "end of file in dynamic data record of stage 1"}},
      {"short table", dyn.din.substr(0, dyn.din.find("1.0 0.0")), {"d.din", "load-history table of stage 1"}},
      {"one block only",
       dyn.din.substr(0, stage2),
       {"d.din", "end of file in dynamic data record of stage 2"}},
      {"letter in the record",
       "0 0.01 3 x 1 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n",
       {"d.din, line 1", "\"x\" in dynamic data record of stage 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("d.dts", dyn.dts);
    if (c.din) run.write("d.din", *c.din);
    const RunResult r = run.run("d.dts");
    EXPECT_GT(r.status, 0);
    EXPECT_LT(r.status, 128) << "ended by a signal";
    for (const std::string& w : c.says)
      EXPECT_NE((r.out + r.err).find(w), std::string::npos) << w << "\n" << r.err;
    // What the stages wrote before the fault is kept, in whole lines.
    const std::string listing = run.read("d.mec.sal");
    EXPECT_NE(listing.find("LOAD NUMBER:     1"), std::string::npos);
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.back(), '\n');
  }
}

// Broken loads blocks of a one-cube stage end the run with a message and a
// failure status; gravity on a massless or inactive element stops at once.
TEST(StageRuns, BadLoadsBlocksStop) {
  struct Case {
    const char* name;
    double rho;
    std::string block;  // from the loaded-stages record to the closing line
    const char* says;
  };
  const std::string gravity = "0 1 0 1 0 0 0 0 0 0 0.0\n0.0 0.0 0.0 10.0\n1 1\n";
  const std::vector<Case> cases = {
      {"nodal load on a node above NPOIN", 0.0, "1 1\n0 1 1 0 0 0 0 0 0 0 0.0\n9\n1.0 0.0 0.0\n",
       "node 9 outside 1..8 in nodal-load record of stage 1"},
      // Without the record of node 8 the closing line is read as a node number.
      {"nodal list not ended by the last node", 0.0, "1 1\n0 1 1 0 0 0 0 0 0 0 0.0\n5\n1.0 0.0 0.0\n",
       "\"END\" in nodal-load record of stage 1"},
      {"switch outside 0 and 1", 0.0, "1 1\n0 1 2 0 0 0 0 0 0 0 0.0\n", "(0 or 1 expected)"},
      {"loaded stage beyond the groups", 0.0, "1 2\n0 1 0 0 0 0 0 0 0 0 0.0\n",
       "stage 2 outside 1..1 in loaded-stages record of stage 1"},
      {"gravity without density", 0.0, "1 1\n" + gravity, " NO PUEDE RESOLVER CON DENSIDAD NULA "},
      // Group 2 (a second element on the same nodes) is loaded, group 1 has the weight.
      {"gravity on an inactive group", 2.0, "1 2\n" + gravity, " ERROR: FASE NO ACTIVA CON PESO "},
      {"no loaded stage holds an element", 0.0, "0\n0 1 0 0 0 0 0 0 0 0 0.0\n",
       "loaded-stages record of stage 1 names no stage that holds an element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck deck;
    deck.xyz = kCube;
    deck.elements = {{{1, 2, 3, 4, 5, 6, 7, 8}, 2}};
    if (c.rho > 0.0) deck.elements.push_back({{1, 2, 3, 4, 5, 6, 7, 8}, 2, 2});
    deck.rho = c.rho;
    ZelkRun run;
    run.write("b.dts",
              deck.model("Broken loads") + "STAGE\n" + c.block + "END OF LOADS\n" + holdAll(8) + card());
    const RunResult r = run.run("b.dts");
    EXPECT_GT(r.status, 0);
    EXPECT_LT(r.status, 128) << "ended by a signal";
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line says why: " << r.err;
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// The cyclic load programme of a dynamic stage (cyclic-load flag 1, the
// segments read from the dynamic file): one segment of two cycles between
// 1 and 0.2. From the maximum the load comes down to the minimum in eight
// increments and back up in eight, the same way (fractions 0.05, 0.15, 0.3,
// 0.5, 0.7, 0.85, 0.95 and 1 of the range below the maximum), sixteen
// increments a cycle, and the run ends when the programme does, after
// increment 32: as a run ends that has done all it was asked, with the
// restart file of increment 32. Without mass the column of
// one hexahedron (bottom held, top held sideways, four top loads f, E =
// 1000, Poisson's ratio 0) carries them statically: its top moves by 4 f
// times the load factor over E.
TEST(StageRuns, CyclicProgrammeRunsItsCyclesBetweenTheSegmentBoundsAndEnds) {
  const double E = 1000.0, f = 2.5, top = 1.0, bottom = 0.2;
  const std::string d = cyclicColumn(40, "START1", f);
  ZelkRun run;
  run.write("c.dts", d);
  run.write("c.din", cyclicColumnDynamics());
  const RunResult r = run.run("c.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<double> below = {0.0, 0.05, 0.15, 0.3, 0.5, 0.7, 0.85, 0.95,
                                     1.0, 0.95, 0.85, 0.7, 0.5, 0.3, 0.15, 0.05};
  const std::string listing = run.read("c.mec.sal");
  const std::size_t end = listing.find("\n  >>>> SE HA LLEGADO AL FINAL DE LA CARGA\n");
  EXPECT_NE(end, std::string::npos);
  EXPECT_NE(listing.find("END OF ANALYSIS", end), std::string::npos);
  EXPECT_EQ(listing.find("AN ERROR HAS BEEN DETECTED"), std::string::npos);
  EXPECT_TRUE(run.exists("c.post.res"));
  const auto tables = displacementTables(listing);
  const std::vector<double> factors = totalFactors(listing);
  ASSERT_EQ(tables.size(), 32u);
  ASSERT_EQ(factors.size(), 64u);  // printed twice per increment
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // Single-precision shape factors: 1e-7 of the range.
    const double lambda = top - below[i % 16] * (top - bottom);
    EXPECT_NEAR(factors[2 * i], lambda, 1e-6) << "increment " << i + 1;
    // Print rounding of the sixth digit.
    EXPECT_NEAR(tables[i][6][2], 4.0 * f * lambda / E, 1e-5 * 4.0 * f / E) << "increment " << i + 1;
  }
  // The restart file holds increment 32, the programme's last: a run
  // resumed from it finds nothing left to run.
  std::string resumed = d;
  resumed.replace(resumed.find("START1"), 6, "START2");
  run.write("c.dts", resumed);
  const RunResult again = run.run("c.dts");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(
      again.out.find(" RESTART: SAVED AFTER INCREMENT 32 OF 32 OF STAGE 1, AND THE DATA FILE RUNS 1 STAGE: "
                     "NOTHING LEFT TO RUN"),
      std::string::npos)
      << again.out;
  EXPECT_EQ(displacementTables(run.read("c.mec.sal")).size(), 32u);
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// Programmes of several segments: every step of every segment follows the
// wave between that segment's own bounds, the first step of a segment going
// to its maximum, and the run ends after the last segment's last step as a
// completed run, which leaves no second copy of the time summary (fort.31
// marks a run the program's checks stopped). No step lands on a zero load,
// where the column's residual ratio to a vanishing load is round-off.
TEST(StageRuns, CyclicProgrammeOfSeveralSegmentsFollowsTheWaveOfEachSegment) {
  struct Segment {
    int cycles;
    double top, bottom;
  };
  const std::vector<std::vector<Segment>> programmes = {
      {{1, 1.0, -0.6}, {2, 1.0, 0.2}},
      {{1, 1.0, -0.6}, {1, 0.5, -0.3}},
      {{1, 0.5, 0.1}, {1, 2.0, 1.0}, {1, -1.0, -2.0}},
  };
  const std::vector<double> below = {0.0, 0.05, 0.15, 0.3, 0.5, 0.7, 0.85, 0.95,
                                     1.0, 0.95, 0.85, 0.7, 0.5, 0.3, 0.15, 0.05};
  const double E = 1000.0, f = 2.5;
  for (const auto& programme : programmes) {
    std::string segments = std::to_string(programme.size()) + "\n";
    std::vector<double> expected;
    for (const Segment& s : programme) {
      segments +=
          std::to_string(s.cycles) + " " + std::to_string(s.top) + " " + std::to_string(s.bottom) + " 1.0\n";
      for (int i = 0; i < 16 * s.cycles; ++i) expected.push_back(s.top - below[i % 16] * (s.top - s.bottom));
    }
    SCOPED_TRACE(segments);
    ZelkRun run;
    run.write("c.dts", cyclicColumn(100, "START1", f));
    run.write("c.din", cyclicColumnDynamics(0.1, segments, 80));
    const RunResult r = run.run("c.dts");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string listing = run.read("c.mec.sal");
    EXPECT_NE(listing.find("\n  >>>> SE HA LLEGADO AL FINAL DE LA CARGA\n"), std::string::npos);
    EXPECT_FALSE(run.exists("fort.31"));
    const auto tables = displacementTables(listing);
    const std::vector<double> factors = totalFactors(listing);
    ASSERT_EQ(tables.size(), expected.size());
    ASSERT_EQ(factors.size(), 2 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(factors[2 * i], expected[i], 1e-6) << "increment " << i + 1;
      EXPECT_NEAR(tables[i][6][2], 4.0 * f * expected[i] / E, 2e-5 * 4.0 * f / E) << "increment " << i + 1;
    }
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// Cycle jumps in a middle segment. The column's material is damage law 4
// with a threshold far above its stress, so it stays elastic while the
// fatigue counter runs. Each of its eight points closes a cycle at step 10
// of each cycle. Segment 2's first cycle has the ratio 0.202 where segment
// 1's was 0.2: eight points add 8 x 0.0099, a norm below 0.1, and segment 2
// jumps by half a cycle a step until its three cycles are done. Segment 3's
// ratio of 0.5 stops the jumps, so it runs its one cycle step by step. The
// cycle count (the curve's time) only grows, reaching 1 + 3 + 1 at the end,
// and segment 3 runs the sixteen steps of its own wave.
TEST(StageRuns, CycleJumpsInAMiddleSegmentLeaveTheCountAtTheCyclesDone) {
  const double f = 2.5;
  std::string d = cyclicColumn(200, "START1", f, 1.0, true);
  const std::string elasticEnd = "0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  const std::size_t a = d.find("ELASTIC\n1\n"), b = d.find(elasticEnd, a) + elasticEnd.size();
  d.replace(a, b - a,
            "DAMAGE\n1\n2 2 4 1 1 1\n1000.0 0.0 0.0 0.0 0.0 0.0 100.0\n"
            "2.0 0.0 0.0 0.0 0.0 100.0\n2.0 0.0 0.0 0.0 0.0 100.0\n1.0 0.0 0.0\n0.0 0.0 0.0\n"
            "1.0 0.0 0.0 0.0\n100.0 1.0 2.0 0.0 0 100.0 0 0 0 0 0 0 0 0\n");
  ZelkRun run;
  run.write("c.dts", d);
  std::string din = cyclicColumnDynamics(1.0, "3\n1 1.0 0.2 1.0\n3 1.0 0.202 1.0\n1 1.0 0.5 1.0\n", 200);
  din.replace(din.find(" 0.0 0.0 0.0 0.0 1\n"), 19, " 0.0 0.0 0.0 0.5 1\n");  // half a cycle a jump
  run.write("c.din", din);
  const RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("c.mec.sal");
  EXPECT_NE(listing.find("\n  >>>> SE HA LLEGADO AL FINAL DE LA CARGA\n"), std::string::npos);
  const TimeRows curve = curveAfterStart(run.read("c.AA"));
  ASSERT_FALSE(curve.empty());
  int jumps = 0;
  for (std::size_t i = 1; i < curve.size(); ++i) {
    EXPECT_GT(curve[i].first, curve[i - 1].first) << "step " << i + 1;
    if (curve[i].first - curve[i - 1].first > 0.1) ++jumps;
  }
  EXPECT_GE(jumps, 2);
  EXPECT_NEAR(curve.back().first, 5.0, 1e-7);
  // 16 steps, 10 to segment 2's first closed cycle, 5 jumps, 16 steps.
  EXPECT_EQ(curve.size(), 47u);
  const std::vector<double> below = {0.0, 0.05, 0.15, 0.3, 0.5, 0.7, 0.85, 0.95,
                                     1.0, 0.95, 0.85, 0.7, 0.5, 0.3, 0.15, 0.05};
  const std::vector<double> factors = totalFactors(listing);
  ASSERT_GE(factors.size(), 32u);
  for (std::size_t i = 0; i < 16; ++i)  // printed twice per increment
    EXPECT_NEAR(factors[factors.size() - 32 + 2 * i], 1.0 - below[i] * 0.5, 1e-6)
        << "segment 3, step " << i + 1;
  EXPECT_NEAR(curve[curve.size() - 17].first, 4.0, 1e-7);  // the jump that ends segment 2
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

const std::vector<double> kBelow = {0.0, 0.05, 0.15, 0.3, 0.5, 0.7, 0.85, 0.95,
                                    1.0, 0.95, 0.85, 0.7, 0.5, 0.3, 0.15, 0.05};

// The column's programme with a stage cycle offset (item 12 of the dynamic
// data record).
std::string offsetDynamics(const std::string& segments, double offset) {
  std::string din = cyclicColumnDynamics(0.1, segments, 80);
  din.replace(din.find(" 1 0.0 0.0 0.0 0.0 1\n"), 21, " 1 0.0 " + std::to_string(offset) + " 0.0 0.0 1\n");
  return din;
}

// A stage cycle offset of c cycles takes c cycles off the first segment the
// count has not passed, and the programme still ends when the count reaches
// the sum of the segments' cycles. An offset of the first segment's own
// cycles leaves that segment nothing; an offset off the sixteenths ends a
// segment at the step that takes the count past its end. A segment of no
// cycles is passed over.
TEST(StageRuns, StageCycleOffsetTakesItsCyclesOffTheProgramme) {
  struct Step {
    double top, bottom;
    int phase;  // of the segment's wave, from 0
  };
  struct Case {
    const char* what;
    const char* segments;
    double offset;
    std::vector<Step> steps;
  };
  std::vector<Case> cases = {
      {"half a cycle off the first", "2\n1 1.0 0.2 1.0\n1 1.0 0.5 1.0\n", 0.5, {}},
      {"the first segment's cycle off", "2\n1 1.0 0.2 1.0\n2 1.0 0.5 1.0\n", 1.0, {}},
      {"0.1 off one segment", "1\n1 1.0 0.2 1.0\n", 0.1, {}},
      {"a segment of no cycles", "3\n1 1.0 0.2 1.0\n0 5.0 4.0 1.0\n1 1.0 0.5 1.0\n", 0.0, {}},
  };
  for (int i = 0; i < 8; ++i) cases[0].steps.push_back({1.0, 0.2, i});
  for (int i = 0; i < 16; ++i) cases[0].steps.push_back({1.0, 0.5, i});
  for (int i = 0; i < 32; ++i) cases[1].steps.push_back({1.0, 0.5, i});
  for (int i = 0; i < 15; ++i) cases[2].steps.push_back({1.0, 0.2, i});
  for (int i = 0; i < 16; ++i) cases[3].steps.push_back({1.0, 0.2, i});
  for (int i = 0; i < 16; ++i) cases[3].steps.push_back({1.0, 0.5, i});
  const double E = 1000.0, f = 2.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write("c.dts", cyclicColumn(100, "START1", f));
    run.write("c.din", offsetDynamics(c.segments, c.offset));
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("c.mec.sal");
    EXPECT_NE(listing.find("\n  >>>> SE HA LLEGADO AL FINAL DE LA CARGA\n"), std::string::npos);
    const auto tables = displacementTables(listing);
    const std::vector<double> factors = totalFactors(listing);
    ASSERT_EQ(tables.size(), c.steps.size());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const double lambda = s.top - kBelow[s.phase % 16] * (s.top - s.bottom);
      EXPECT_NEAR(factors[2 * i], lambda, 1e-6) << "increment " << i + 1;
      EXPECT_NEAR(tables[i][6][2], 4.0 * f * lambda / E, 2e-5 * 4.0 * f / E) << "increment " << i + 1;
    }
  }
}

// A second cyclic stage runs its own programme's wave from its own first
// step, on top of the load factor the first stage left (as a second stage's
// table does), whatever segment changes the first stage made: its phase is
// counted from its own start, where counting from the first stage's last
// segment change held the card's factor as each step's increment.
TEST(StageRuns, ASecondCyclicStageRunsItsWaveFromItsOwnStart) {
  const double f = 2.5;
  std::string d = cyclicColumn(100, "START1", f);
  d.replace(d.find("CURV,    0\n1\n"), 13, "CURV,    0\n2\n");
  const std::size_t stage = d.find("CYCLIC STAGE\n");
  d += "CYCLIC STAGE 2" + d.substr(stage + 12);
  ZelkRun run;
  run.write("c.dts", d);
  // Stage 1 stops 4 steps into its second segment (at 1 - 0.3 x 0.4); stage
  // 2 starts its count afresh by its offset.
  std::string second = cyclicColumnDynamics(0.1, "1\n1 2.0 1.0 1.0\n", 16);
  second.replace(second.find(" 1 0.0 0.0 0.0 0.0 1\n"), 21, " 1 0.0 -1.25 0.0 0.0 1\n");
  run.write("c.din", cyclicColumnDynamics(0.1, "2\n1 1.0 0.2 1.0\n1 1.0 0.6 1.0\n", 20) + second);
  const RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> factors = totalFactors(run.read("c.mec.sal"));
  ASSERT_EQ(factors.size(), 2u * 36);
  const double left = 1.0 - 0.3 * 0.4;
  EXPECT_NEAR(factors[2 * 19], left, 1e-6);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(factors[2 * (20 + i)], left + 2.0 - kBelow[i] * 1.0, 1e-6) << "stage 2, increment " << i + 1;
}

}  // namespace
}  // namespace zelk::e2e
