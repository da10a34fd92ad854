// Loads and increments of the plane program: nodal loads, thermal records,
// loaded-side checks, the fixity block with its set swap, the increment card
// and the accelerogram.
#include "plane2d/loads/loads2d.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

struct Loads2D : Plane2D {
  // Reads the two-quadrilateral model followed by `rest`.
  void model(const std::string& rest) {
    begin(twoQuadModel() + rest, {6, 2, 2, 2, 1});
    ASSERT_EQ(read(), 0) << message();
    ALLOCAUNO_V2D();
    ctl->ISTAGE = 1;
  }
  // Sum over the elements of RLOAD column 1 at DOF j of input node n.
  double nodeLoad(int n, int j, int col = 1) {
    double s = 0.0;
    for (int e = 1; e <= ctl->NELEM; ++e) {
      BASE5O_V2D(e);
      for (int k = 1; k <= ctl->NNODE; ++k)
        if (std::abs(elm->LNODS(k)) == mdl.LPNTN(n)) s += elm->RLOAD((k - 1) * ctl->NDOFN + j, col);
    }
    return s;
  }
};

std::string header(int points, int edges = 0, int thermalPoints = 0, int fixsw = 1) {
  return "LOAD CASE\n1 1\n" + std::to_string(fixsw) + " 4 " + std::to_string(points) + " 0 " +
         std::to_string(edges) + " 0 0 " + std::to_string(thermalPoints) + " 0 0\n";
}

const char* kFixities =
    "3 0\n"
    "1 11 0.0 0.0\n"
    "4 10 0.0 0.0\n"
    "3 1 0.5 0.7\n"
    "0\n0\n";

std::string card(int repeat, double factor, int kresl = 2) {
  return std::to_string(repeat) + " " + std::to_string(factor) + " 0.0 0.1 10 0 0 0 0 " +
         std::to_string(kresl) + " 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

TEST_F(Loads2D, NodalLoadsGoOnceToTheLowestElementHoldingTheNode) {
  // Node 5 is shared by both elements, node 2 listed twice adds up.
  model(header(1) + "5\n10.0 -20.0\n2\n1.0 0.0\n2\n2.0 3.0\n6\n0 0\nNO HEAT\n");
  LOADPS_V2D();
  EXPECT_DOUBLE_EQ(nodeLoad(5, 1), 10.0);
  EXPECT_DOUBLE_EQ(nodeLoad(5, 2), -20.0);
  EXPECT_DOUBLE_EQ(nodeLoad(2, 1), 3.0);
  EXPECT_DOUBLE_EQ(nodeLoad(2, 2), 3.0);
  BASE5O_V2D(2);
  EXPECT_EQ(elm->RLOAD(7, 1), 0.0);  // node 5 of element 2 takes nothing
  EXPECT_EQ(ctl->ILASTI, 4);
  EXPECT_EQ(mdl.ACTIV(1), 1);
  const std::string out = listing();
  EXPECT_NE(out.find("    5  0.10000E+02 -0.20000E+02"), std::string::npos);
  EXPECT_NE(out.find("      POINTS LOADS............................."
                     ".....:  YES\n"),
            std::string::npos);
  EXPECT_NE(out.find("      TYPE OF LOAD............................."
                     ".....:  STATIC    \n"),
            std::string::npos);
}

// A plane run is uncoupled: the thermal records are read, but their amounts
// never reach the mechanical element loads.
TEST_F(Loads2D, ThermalRecordsAreReadAndAddNothing) {
  model(header(0, 0, 1) + "HEAT TITLE\n3\n5.0\n6\n0.0\n" + kFixities);
  LOADPS_V2D();
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(nodeLoad(n, 1) + nodeLoad(n, 2), 0.0) << n;
  INPU3_V2D(loadCaseTitle2D());  // the fixity block follows the thermal records
  EXPECT_EQ(ctl->NFIXN, 3);
}

TEST_F(Loads2D, LoadedSideMustBeASideOfItsElement) {
  struct Case {
    const char* side;
    const char* expect;
  };
  for (const Case& c : {Case{"5 6", "LADO NO ES DEL ELEMENTO 1: NODOS 5 6"},
                        Case{"3 6", "LADO NO ES DEL ELEMENTO 1: NODOS 3 6"}}) {
    SCOPED_TRACE(c.side);
    resetAll();
    model(header(0, 1) + "1\n1\n" + c.side + "\n1.0 0.0 1.0 0.0\nNO HEAT\n");
    std::string msg;
    EXPECT_NE(runEnds([] { LOADPS_V2D(); }, &msg), 0);
    EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
  }
}

TEST_F(Loads2D, FixityCodesValuesAndTheSetSwapBetweenLoadCases) {
  model(header(0) + "NO HEAT\n" + kFixities + header(0, 0, 0, 0) + "NO HEAT\n" +
        "2 0\n4 11 0.0 0.0\n6 10 0.0 0.0\n0\n0\n");
  LOADPS_V2D();
  INPU3_V2D(loadCaseTitle2D());
  // Node n has equations 2n - 1, 2n. Code 11 both, 10 the first, 1 the second.
  const std::vector<int> expect = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
  for (int e = 1; e <= 12; ++e) EXPECT_EQ(mdl.IFFIXM(e, 1), expect[e - 1]) << e;
  EXPECT_DOUBLE_EQ(mdl.FIXEMM(6), 0.7);
  EXPECT_DOUBLE_EQ(mdl.FIXEMM(5), 0.5);  // kept for the free DOF as well
  TERMEC_V2D(1);
  EXPECT_EQ(mdl.NOFIX(3), 3);
  EXPECT_EQ(mdl.IFFIX(6, 1), 1);

  // Reactions accumulated in case 1, by the node's place in the list.
  mdl.TREACM(1, 1) = 11.0;  // node 1
  mdl.TREACM(2, 1) = 44.0;  // node 4
  mdl.TDISP(3, 1) = 0.25;
  TERMEC_V2D(2);
  // Case 2 changes the loads of element 1 at node 4 (switch 0): its total
  // load there restarts from zero, and the reaction it held leaves TREACM so
  // that the next reaction pass does not count it twice.
  BASE5O_V2D(1);
  elm->TLOAD(7) = 44.0;  // node 4 is the fourth node of element 1
  elm->RLOAD(7, 1) = 1.0;
  BASE5I_V2D(1);
  ctl->ISTAGE = 2;
  LOADPS_V2D();  // column 1 cleared: differs from column 2 at element 1, DOF 7
  BASE5O_V2D(1);
  elm->RLOAD(7, 2) = 1.0;  // as the first case's fixity block left it
  BASE5I_V2D(1);
  INPU3_V2D(loadCaseTitle2D());
  EXPECT_EQ(ctl->NFIXN, 2);
  EXPECT_DOUBLE_EQ(mdl.TREACM(1, 1), 44.0 - 44.0);  // node 4, now row 1
  EXPECT_DOUBLE_EQ(mdl.TREACM(2, 1), 0.0);          // node 6, newly restrained
  BASE5O_V2D(1);
  EXPECT_EQ(elm->TLOAD(7), 0.0);
  TERMEC_V2D(1);
  EXPECT_DOUBLE_EQ(mdl.TDISP(3, 1), 0.25);  // displacements carry on
  EXPECT_EQ(mdl.IFFIX(1, 1), 0);
  EXPECT_EQ(mdl.IFFIX(11, 1), 1);
}

TEST_F(Loads2D, NodeRestrainedTwiceStopsTheRun) {
  model(header(0) + "NO HEAT\n2 0\n1 11 0 0\n1 11 0 0\n0\n0\n");
  LOADPS_V2D();
  EXPECT_NE(runEnds([] { INPU3_V2D(loadCaseTitle2D()); }), 0);
  EXPECT_NE(listing().find(" *** DIAGNOSTIGO DE CHECK3, ERROR 25      ASOCIADO CON EL NUMERO    1"),
            std::string::npos);
}

TEST_F(Loads2D, IncrementCardsRepeatScaleTheLoadsAndEnd) {
  model(header(1) + "5\n10.0 -20.0\n6\n0 0\nNO HEAT\n" + kFixities + card(3, 0.5) + card(1, 0.25));
  LOADPS_V2D();
  INPU3_V2D(loadCaseTitle2D());
  std::vector<double> factors;
  for (ctl->IINCS = 1; ctl->IINCS <= 5; ++ctl->IINCS) {
    TERMEC_V2D(1);
    const int end = INCREM_V2D();
    if (end == 1) {
      EXPECT_EQ(ctl->IINCS, 5);  // the data file ends where the fifth card is due
      break;
    }
    factors.push_back(ctl->DFACT);
    TERMEC_V2D(2);
  }
  EXPECT_EQ(factors, (std::vector<double>{0.5, 0.5, 0.5, 0.25}));
  EXPECT_DOUBLE_EQ(ctl->FACTA, 1.75);
  // Element loads hold the total applied load: 1.75 times the reference.
  BASE5O_V2D(1);
  EXPECT_DOUBLE_EQ(elm->TLOAD(5), 17.5);
  EXPECT_DOUBLE_EQ(elm->ELOAD(6, 1), -35.0);
  // The increment's prescribed values: the unit ones times its factor.
  EXPECT_DOUBLE_EQ(mdl.FIXED(6), 0.7 * 0.25);
  EXPECT_EQ(ctl->KRESL, 2);
  EXPECT_NE(listing().find("  ALGORITMO DE SOLUCION =    2"), std::string::npos);
}

TEST_F(Loads2D, IncrementCardsThatCannotRunAreRefused) {
  struct Case {
    int kresl, large;
    const char* expect;
  };
  for (const Case& c : {Case{0, 0, "KRESL FUERA DE 1 A 4"}, Case{5, 0, "KRESL FUERA DE 1 A 4"},
                        Case{1, 1, "ERROR EN GRANDES DEF. UTILIZAR NEWTON-RAPHSON"}}) {
    SCOPED_TRACE(c.kresl);
    resetAll();
    model(header(0) + "NO HEAT\n" + kFixities + card(1, 1.0, c.kresl));
    ctl->LARGE = c.large;
    LOADPS_V2D();
    INPU3_V2D(loadCaseTitle2D());
    ctl->IINCS = 1;
    TERMEC_V2D(1);
    std::string msg;
    EXPECT_NE(runEnds([] { INCREM_V2D(); }, &msg), 0);
    EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
  }
}

TEST_F(Loads2D, AccelerogramIsScaledAndResampled) {
  auto run = [](const std::string& din, int R, int S, double dt) {
    testsupport::writeFile("model.din", din);
    rt::open(16, "model.din", {rt::Status::Old});
    ctl->NTABL = R, ctl->NSTEP = S, ctl->DTIME = dt;
    ACELER_V2D();
    rt::close(16);
  };
  model("");
  // Three points on a 0.1 s grid, resampled at 0.05 s: the midpoints
  // interpolate, the steps after the record are zero.
  run("3 1.0 1\nTITLE\n0.0 0 0  0.1 1 2  0.2 0 0\n", 4, 6, 0.05);
  const std::vector<double> x = {0, 0.5, 1.0, 0.5, 0, 0, 0};
  for (int i = 1; i <= 7; ++i) {
    EXPECT_NEAR(mdl.ACL(i, 1), x[i - 1], 1e-14) << i;
    EXPECT_NEAR(mdl.ACL(i, 2), 2 * x[i - 1], 1e-14) << i;
  }
  // sin(2 pi t) sampled every 0.01 s and resampled at 0.02 s: every step
  // falls on a record point, so the values are the samples themselves.
  std::string din = "101 9.81 1\nSINE\n";
  for (int i = 0; i <= 100; ++i)
    din +=
        std::to_string(0.01 * i) + " " + std::to_string(std::sin(2 * std::numbers::pi * 0.01 * i)) + " 0\n";
  run(din, 40, 40, 0.02);
  for (int j : {2, 11, 31, 40}) {
    const double t = 0.02 * (j - 1);
    EXPECT_NEAR(mdl.ACL(j, 1), 9.81 * std::sin(2 * std::numbers::pi * t), 1e-5) << t;
  }
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

// A dynamic case: the time table gives the load factor of every step, the
// output marks follow the interval, and increments after the first read no
// card.
TEST_F(Loads2D, DynamicCaseTakesItsFactorsFromTheTimeTable) {
  // Header: 10 steps (S), 3 table rows (R), output every 3rd step.
  testsupport::writeFile("model.din", "0 0.1 3 10 1 0 0 0.25 0.5 0 0 0 0 0 3\n0.5 0\n1.0 0\n1.0 0\n");
  std::string text = "LOAD CASE\n1 1\n1 4 0 0 0 1 1 0 0 0\nNO HEAT\n";
  // The card's own time increment (item 3) is the one the time advances by.
  model(text + kFixities + "1 9.0 0.1 0.1 10 0 0 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  ctl->FILES[5] = rt::fpad("model.din", 64);  // as the file set names it
  LOADPS_V2D();
  EXPECT_EQ(ctl->ILASTI, 10);
  const std::vector<double> marks = {1, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(mdl.FLEC(k, 3), marks[k - 1]) << k;
  INPU3_V2D(loadCaseTitle2D());
  std::vector<double> factors;
  for (ctl->IINCS = 1; ctl->IINCS <= 3; ++ctl->IINCS) {
    TERMEC_V2D(1);
    ctl->IARCL = 3;
    ASSERT_EQ(INCREM_V2D(), 0);
    factors.push_back(ctl->DFACT);
    EXPECT_EQ(ctl->IARCL, 0);
    TERMEC_V2D(2);
  }
  // Total factors 0.5, 1.0, 1.0: increments 0.5, 0.5, 0.
  EXPECT_EQ(factors, (std::vector<double>{0.5, 0.5, 0.0}));
  EXPECT_NEAR(ctl->TREAL, 0.3, 1e-15);
}

}  // namespace
}  // namespace zelk::test2d
