// Node renumbering of the plane program: a badly numbered strip gets a
// narrower band by both methods, and a system solved in the new numbering
// gives the same displacements at every input node.
#include <cmath>
#include <string>
#include <vector>

#include "plane2d/driver/driver2d.h"
#include "solvers/family/solvers.h"
#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

// Five quadrilaterals in a row, bottom nodes 1-6 and top nodes 7-12: every
// element spans 7 node numbers.
std::string strip() {
  std::string s;
  for (int e = 1; e <= 5; ++e)
    s += std::to_string(e) + " 1 0 0.0 3 1 4 1 1 " + std::to_string(e) + " " + std::to_string(e + 1) + " " +
         std::to_string(e + 7) + " " + std::to_string(e + 6) + "\n";
  s += kComposites;
  for (int i = 1; i <= 6; ++i) s += std::to_string(i) + " " + std::to_string(i - 1) + ".0 0.0\n";
  for (int i = 1; i <= 6; ++i) s += std::to_string(i + 6) + " " + std::to_string(i - 1) + ".0 1.0\n";
  return s + materialCard(1) + materialCard(2) + "END\nCURV,    0\n";
}

struct Renumber2D : Plane2D {
  void SetUp() override {
    Plane2D::SetUp();
    begin(strip(), {12, 5, 2, 2, 1});
    ASSERT_EQ(read(), 0) << message();
  }
  // Largest difference of internal node numbers within an element.
  static int band() {
    int b = 0;
    for (int e = 1; e <= ctl->NELEM; ++e) {
      BASE5O_V2D(e);
      for (int i = 1; i <= ctl->NNODE; ++i)
        for (int j = 1; j <= ctl->NNODE; ++j) b = std::max(b, std::abs(elm->LNODS(i) - elm->LNODS(j)));
    }
    return b;
  }
  // Every element a set of unit springs between all its nodes, in x and in
  // y; node 1 held, a load (1, 2) at node 12. Returns the displacements of
  // the input nodes, x and y.
  static std::vector<double> solveSprings() {
    connectSolvers2D();
    useSpringElements();
    for (int e = 1; e <= 5; ++e) {
      BASE5O_V2D(e);
      elm->ELOAD.fill(0.0);
      if (e == 5) elm->ELOAD(5, 1) = 1.0, elm->ELOAD(6, 1) = 2.0;  // node 12 is its third node
      BASE5I_V2D(e);
    }
    mdl.IFFIX.fill(0);
    BASE6O_V2D(mdl.LPNTN(1));
    mdl.IFFIX(c2d.LEQNOD - 1, 1) = mdl.IFFIX(c2d.LEQNOD, 1) = 1;
    mdl.FIXED.fill(0.0);
    ctl->IINCS = ctl->IITER = 1;
    ctl->IREAS = 1;
    PERMUT_V2D();
    CALC_NBA_V2D();
    ALOKA2_V2D(2);
    SOLVER_V2D(1);
    std::vector<double> u;
    for (int p = 1; p <= ctl->NPOIN; ++p) {
      BASE6O_V2D(mdl.LPNTN(p));
      u.push_back(mdl.ASDIS(c2d.LEQNOD - 1));
      u.push_back(mdl.ASDIS(c2d.LEQNOD));
    }
    return u;
  }
};

TEST_F(Renumber2D, BothMethodsNarrowTheBandAndKeepTheSolution) {
  ASSERT_EQ(band(), 7);
  const std::vector<double> before = solveSprings();
  // The load reaches node 12 and pulls it away from the held node.
  EXPECT_GT(before[2 * 11], 0.0);
  EXPECT_NEAR(before[2 * 11 + 1], 2 * before[2 * 11], 1e-12);
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    for (int i = 1; i <= 12; ++i) mdl.LPNTN(i) = mdl.LPNINV(i) = i;
    ctl->IRENU = method;
    RENUMN_V2D();
    EXPECT_LE(band(), 3);
    int last = 0;
    for (int k = 1; k <= 12; ++k) {
      EXPECT_EQ(mdl.LPNINV(mdl.LPNTN(k)), k);
      BASE6O_V2D(k);
      EXPECT_EQ(c2d.LEQNOD, last + 2);
      last = c2d.LEQNOD;
    }
    const std::vector<double> after = solveSprings();
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-12) << i;
  }
  EXPECT_NE(listing().find("RENUMBERED NODES :"), std::string::npos);
}

// A single 8-node quadrilateral: its neighbour lists need 137 positions of
// the level-structure work table.
TEST_F(Plane2D, LevelStructureNumberingOfAnEightNodeElement) {
  std::string model = "1 1 0 0.0 4 1 8 2 1  1 2 3 4 5 6 7 8\n";
  model += "1 P 1\n1 1.0\n";
  for (int i = 1; i <= 8; ++i) model += std::to_string(i) + " " + std::to_string(i) + ".0 0.0\n";
  model += materialCard(1) + "END\nCURV,    0\n";
  begin(model, {8, 1, 1, 1, 1});
  ASSERT_EQ(read(), 0) << message();
  ctl->IRENU = 2;
  std::string msg;
  ASSERT_EQ(runEnds([] { RENUMN_V2D(); }, &msg), 0) << msg;
  std::vector<int> seen(9, 0);
  for (int i = 1; i <= 8; ++i) ++seen[mdl.LPNTN(i)];
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(seen[k], 1) << k;
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

// A fan of 51 triangles around node 1 gives it 52 neighbours, more than the
// 50 its neighbour list holds.
TEST_F(Plane2D, NodeWithMoreThanFiftyNeighboursEndsTheBandSearch) {
  std::string model;
  const int ne = 51, np = ne + 2;
  for (int e = 1; e <= ne; ++e)
    model += std::to_string(e) + " 1 0 0.0 3 1 3 1 4 1 " + std::to_string(e + 1) + " " +
             std::to_string(e + 2) + "\n";
  model += "1 P 1\n1 1.0\n";
  model += "1 0.0 0.0\n";
  for (int i = 2; i <= np; ++i) model += std::to_string(i) + " " + std::to_string(i) + ".0 1.0\n";
  model += materialCard(1) + "END\nCURV,    0\n";
  begin(model, {np, ne, 1, 1, 1});
  ASSERT_EQ(read(), 0) << message();
  ctl->IRENU = 1;
  std::string msg;
  EXPECT_NE(runEnds([] { RENUMN_V2D(); }, &msg), 0);
  EXPECT_NE(msg.find("MAX.NUM. CONECTIVITIES PER NODE EXCEEDED"), std::string::npos) << msg;
  for (int i = 1; i <= np; ++i) ASSERT_EQ(mdl.LPNTN(i), i);  // nothing renumbered
}

}  // namespace
}  // namespace zelk::test2d
