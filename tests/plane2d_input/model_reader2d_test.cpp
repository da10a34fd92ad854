// The plane model reader: a small model read and echoed, the material
// block's derived values, and broken records that end the run.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

using Reader2D = Plane2D;

std::string lineWith(const std::string& text, const std::string& what) {
  const auto p = text.find(what);
  if (p == std::string::npos) return "<missing: " + what + ">";
  const auto b = text.rfind('\n', p) + 1;
  return text.substr(b, text.find('\n', p) - b);
}

TEST_F(Reader2D, SmallModelIsStoredAndEchoed) {
  begin(twoQuadModel(), {6, 2, 2, 2, 1});
  ASSERT_EQ(read(), 0) << message() << listing();

  // Elements: column 2 holds what its card gave; nodes as read.
  BASE5O_V2D(2);
  EXPECT_EQ(m2d.MATNO(1), 2);
  EXPECT_DOUBLE_EQ(m2d.VAREL(1), 0.25);
  EXPECT_EQ(ctl->NTYPE, 3);
  EXPECT_EQ(ctl->NEVAB, 8);
  EXPECT_EQ((std::vector<int>{elm->LNODS(1), elm->LNODS(2), elm->LNODS(3), elm->LNODS(4), elm->LNODS(5)}),
            (std::vector<int>{2, 3, 6, 5, 0}));
  EXPECT_EQ(ctl->ISAME, 1);
  // Six nodes of two DOFs each.
  EXPECT_EQ(ctl->NEQNS, 12);
  BASE6O_V2D(-4);
  EXPECT_EQ(c2d.NDFNOD, 2);
  EXPECT_EQ(c2d.LEQNOD, 8);
  EXPECT_DOUBLE_EQ(mdl.COORD(6, 1), 2.0);
  EXPECT_DOUBLE_EQ(mdl.COORD(6, 2), 1.0);
  EXPECT_DOUBLE_EQ(mdl.COORD(7, 1), 0.0);  // spare row

  // Composites: the parallel one as read, the layered one with its
  // fibre-buckling values derived.
  EXPECT_EQ(mdl.NULAY(1), 1);
  EXPECT_EQ(mdl.NUCOM(1), 2);
  EXPECT_EQ(mdl.LCPRO(1, 1, 2), 2);
  EXPECT_DOUBLE_EQ(mdl.PARTV(1, 1, 1), 0.6);
  EXPECT_EQ(rt::rtrim(m2d.TYCOM(2)), "SP");
  // t = V/(1-V) 2D = 0.021 > 2A = 0.002: F = 2A/t = 2/21.
  EXPECT_NEAR(m2d.FIBUCK(2, 1, 4), 2.0 / 21.0, 1e-15);
  // A shallow arc of rise A over chord c = W/2 = 2 is c + 8A^2/(3c) long
  // (to order A^4).
  EXPECT_NEAR(m2d.FIBUCK(2, 1, 5), 2.0 + 8.0e-6 / 6.0, 1e-11);
  // Components numbered by position: composite rows 0, 1, 2.
  EXPECT_EQ(c2d.MAXCOM, 2);
  EXPECT_EQ(c2d.NROW12, 2 * 4 * 3 * 2);
  EXPECT_EQ(c2d.NROW4, 6);

  // Curves: the FORCE axis's DOF becomes the place of DOF 2 of node 6 in
  // element 2 (third node, two DOFs per node).
  EXPECT_EQ(ctl->NCURV, 2);
  EXPECT_EQ(mdl.KDATS(1, 1), 5);
  EXPECT_EQ(mdl.KDATS(1, 6), 2);
  EXPECT_EQ(mdl.KDATS(1, 7), 2 * 2 + 2);
  EXPECT_EQ(mdl.KDATS(2, 1), 0);
  EXPECT_EQ(mdl.KDATS(2, 7), 1);
  EXPECT_EQ(rt::rtrim(mdl.CURVA(1, 1)), "DISPLACEMENT LON");
  EXPECT_EQ(rt::rtrim(mdl.CURVA(2, 3)), "Y-TREAC");

  const std::string out = listing();
  EXPECT_NE(out.find("                                    MESH DATA\n"), std::string::npos);
  EXPECT_EQ(lineWith(out, "        2       2"),
            std::string("        2") + "   " + "    2" + " " + "     0.250" + " " + "    3" + " " +
                "     1     4     2     1" + "  " + "        2        3        6        5");
  EXPECT_EQ(lineWith(out, "        5     1.000"), std::string("   ") + "        5     1.000     1.000" +
                                                      std::string(10, ' ') + "        6     2.000     1.000");
}

TEST_F(Reader2D, RestartReadsTheSameModelWithoutEcho) {
  begin(twoQuadModel(), {6, 2, 2, 2, 1}, "MEC2D", "START2");
  ASSERT_EQ(read(), 0) << message();
  EXPECT_EQ(ctl->NEQNS, 12);
  EXPECT_EQ(listing().find("MESH DATA"), std::string::npos);
  EXPECT_EQ(listing().find("MATERIAL NUMBER"), std::string::npos);
}

TEST_F(Reader2D, MaterialValuesAreDerivedAndEchoed) {
  // Material 1: Drucker-Prager yield (NCRIT 4) with work hardening, slope
  // 1000 of a straight tension curve. Material 2: codes outside the name
  // tables (potential 7, curve type 0), law 14.
  const std::string model = std::string(kElements) + kComposites + kCoordinates +
                            materialCard(1, "4 2 0 1 1 1", 4.0, 1000.0) +
                            materialCard(2, "2 7 14 3 1 1", 0.0) + "END\n" + kCurves;
  begin(model, {6, 2, 2, 2, 1});
  ASSERT_EQ(read(), 0) << message() << listing();
  const double phi = 30.0 * std::numbers::pi / 180.0;
  EXPECT_DOUBLE_EQ(mdl.PROPS(1, 5), phi);
  EXPECT_DOUBLE_EQ(mdl.PROPS(1, 6), phi);
  // Drucker-Prager ratio |(s + 3)/(3s - 3)| at s = 1/2: 7/3.
  EXPECT_NEAR(mdl.PROPS(1, 20), 7.0 / 3.0, 1e-14);
  // The slope is scaled by the ratio, then made plastic: p/(1 - p/E).
  const double p = 1000.0 * 7.0 / 3.0, E = 2.1e5;
  EXPECT_NEAR(mdl.PROPS(1, 11), p / (1.0 - p / E), 1e-9);
  // Plane stress keeps the thickness.
  EXPECT_DOUBLE_EQ(mdl.PROPS(1, 3), 0.5);

  const std::string out = listing();
  EXPECT_EQ(lineWith(out, "YIELD FUNCTION"),
            "      YIELD FUNCTION................................:  DRUCKER-PRAGER");
  EXPECT_EQ(lineWith(out, "YOUNG MODULUS FOR OTHOTROPY"),
            "      YOUNG MODULUS FOR OTHOTROPY...................:    0.210000E+06(ExxO)");
  EXPECT_EQ(lineWith(out, "DILATANCY ANGLE"),
            "      DILATANCY ANGLE...............................:        0.523599");
  // Codes outside the tables print a placeholder instead of reading past them.
  const auto second = out.find("MATERIAL NUMBER:    2");
  ASSERT_NE(second, std::string::npos);
  const std::string card2 = out.substr(second);
  EXPECT_EQ(lineWith(card2, "POTENTIAL FUNCTION"),
            "      POTENTIAL FUNCTION............................:       UNDEFINED");
  EXPECT_EQ(lineWith(card2, "FLOW TYPE"),
            "      FLOW TYPE.....................................:   UNDEFINED");
  EXPECT_EQ(lineWith(card2, "CURVE TYPE"),
            "      CURVE TYPE....................................:     UNDEFINED");
  EXPECT_EQ(lineWith(card2, "INTEGRATION ALGORITHM"),
            "      INTEGRATION ALGORITHM.........................:  EULER + FIBRE");
}

TEST_F(Reader2D, StrengthTableFollowsItsCount) {
  // With slot 66 on, slot 67 counts the (temperature, strength) lines that
  // follow it; a count of 1, of more than 20, or temperatures that do not
  // increase end the run naming the material. With slot 66 off no line
  // follows slot 67, whatever it holds.
  struct Case {
    std::string table, expect;
  };
  const std::vector<Case> cases = {{"3\n0 250\n400 150\n800 100\n", ""},
                                   {"1\n0 250\n", "TEMPERATURE TABLE NEEDS 2 TO 20 POINTS"},
                                   {"21\n", "TEMPERATURE TABLE NEEDS 2 TO 20 POINTS"},
                                   {"2\n400 150\n0 250\n", "TEMPERATURES OF A TABLE DO NOT INCREASE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    resetAll();
    std::string card = materialCard(1);
    card.replace(card.size() - 4, 4, "1\n" + c.table);  // the last lines are slots 66 and 67
    begin(std::string(kElements) + kComposites + kCoordinates + card + materialCard(2) + "END\n" + kCurves,
          {6, 2, 2, 2, 1});
    const int status = read();
    if (c.expect.empty()) {
      ASSERT_EQ(status, 0) << message() << listing();
      EXPECT_EQ(mdl.PROPS(1, 67), 3.0);
      EXPECT_EQ(mdl.XTEMPS(2, 1), 400.0);
      EXPECT_EQ(mdl.YDATAS(3, 1), 100.0);
      EXPECT_EQ(mdl.PROPS(2, 67), 0.0);
      // A bar's second moment of area in slot 67 reads no table.
      resetAll();
      std::string bar = materialCard(1);
      bar.replace(bar.size() - 2, 2, "8.5\n");
      begin(std::string(kElements) + kComposites + kCoordinates + bar + materialCard(2) + "END\n" + kCurves,
            {6, 2, 2, 2, 1});
      ASSERT_EQ(read(), 0) << message();
      EXPECT_EQ(mdl.PROPS(1, 67), 8.5);
    } else {
      EXPECT_NE(status, 0);
      EXPECT_NE((message() + listing()).find(c.expect), std::string::npos) << message();
    }
  }
}

TEST_F(Reader2D, SlopeAtOrAboveYoungsModulusIsRefused) {
  for (double slope : {2.1e5, 4.2e5}) {
    SCOPED_TRACE(slope);
    resetAll();
    const std::string model = std::string(kElements) + kComposites + kCoordinates +
                              materialCard(1, "2 2 0 1 2 1", 4.0, slope) + materialCard(2) + "END\n" +
                              kCurves;
    begin(model, {6, 2, 2, 2, 1});
    EXPECT_NE(read(), 0);
    EXPECT_NE(listing().find("PENDIENTE MAYOR O IGUAL AL MODULO ELASTICO"), std::string::npos);
  }
}

// Broken records: each ends the run naming the file, the line and what was
// found, or the table and the index that is out of range.
TEST_F(Reader2D, BrokenRecordsEndTheRunSayingWhere) {
  struct Case {
    const char* name;
    std::string from, to;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"element type not a number", "1 1 0 0.0 3 1 4", "1 1 0 0.0 x3 1 4", "model.dts, line 1"},
      {"coordinate not a number", "5 1.0 1.0", "5 1.0 1.o", "1.o"},
      {"element number beyond NELEM", "2 2 0 0.25", "9 2 0 0.25", "TABLE VBAS5 INDEX 2 = 9 OUTSIDE 1..2"},
      {"node number beyond the coordinate rows", "6 2.0 1.0", "8 2.0 1.0",
       "TABLE COORD INDEX 1 = 8 OUTSIDE 1..6"},
      {"composite number beyond NMATC", "2 SP 1", "3 SP 1", "TABLE TYCOM INDEX 1 = 3 OUTSIDE 1..2"},
      {"component material beyond NMATS", "1 0.6 2 0.4\n", "1 0.6 2 0.4 3 0.1\n", ""},
      {"curve integer not a number", "5 2 1\n", "5 b 1\n", "line 40"},
      {"end of file in the coordinates", "", "", "end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetAll();
    std::string model = twoQuadModel();
    if (!c.from.empty()) {
      const auto at = model.find(c.from);
      ASSERT_NE(at, std::string::npos);
      model.replace(at, c.from.size(), c.to);
    } else {
      model = std::string(kElements) + kComposites + "1 0.0 0.0\n2 1.0 0.0\n";
    }
    begin(model, {6, 2, 2, 2, 1});
    const int status = read();
    if (c.expect.empty()) {  // values after the record's items are ignored
      EXPECT_EQ(status, 0) << message();
      continue;
    }
    EXPECT_NE(status, 0);
    EXPECT_NE((message() + listing()).find(c.expect), std::string::npos) << message();
  }
}

TEST(ElementTypes2D, CountsAndRulesOfEachType) {
  struct Case {
    int ntype, nnode, ngaus, ninte;
    int nstre, ndofn, ngaux, ngauy, nevab;
    double weightSum;  // over the points the element visits
  };
  const std::vector<Case> cases = {
      {4, 8, 2, 1, 4, 2, 2, 2, 16, 4.0},  // quadrilateral: 2 x 2 on [-1,1]^2
      {3, 4, 3, 1, 3, 2, 3, 3, 8, 4.0},   // 3 x 3 Gauss-Legendre
      {3, 6, 3, 5, 3, 2, 3, 1, 12, 0.5},  // triangle, mid-side points
      {5, 3, 1, 4, 4, 2, 1, 1, 6, 0.5},   // triangle, centroid
      {1, 2, 2, 1, 3, 3, 2, 1, 6, 2.0},   // Timoshenko bar
      {2, 3, 3, 2, 1, 2, 3, 1, 6, 2.0},   // closed rule with the ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.ntype << " nodes " << c.nnode);
    elm->POSGP.allocate(3);
    elm->WEIGP.allocate(3);
    ctl->NTYPE = c.ntype, ctl->NNODE = c.nnode, ctl->NGAUS = c.ngaus, ctl->NINTE = c.ninte;
    TYPEV2D();
    INTEV2D(ctl->NGAUX);
    EXPECT_EQ(ctl->NSTRE, c.nstre);
    EXPECT_EQ(ctl->NDOFN, c.ndofn);
    EXPECT_EQ(ctl->NGAUX, c.ngaux);
    EXPECT_EQ(ctl->NGAUY, c.ngauy);
    EXPECT_EQ(ctl->NEVAB, c.nevab);
    double sum = 0.0;
    for (int i = 1; i <= ctl->NGAUX; ++i)
      for (int j = 1; j <= ctl->NGAUY; ++j)
        sum += ctl->NGAUY == 1 ? elm->WEIGP(i) : elm->WEIGP(i) * elm->WEIGP(j);
    EXPECT_NEAR(sum, c.weightSum, 1e-15);
  }
  // The 3-point Gauss-Legendre rule integrates x^4 exactly: 2/5.
  ctl->NINTE = 1;
  INTEV2D(3);
  double q = 0.0;
  for (int i = 1; i <= 3; ++i) q += elm->WEIGP(i) * std::pow(elm->POSGP(i), 4);
  EXPECT_NEAR(q, 0.4, 1e-15);
  mdl.reset();
  ctl->reset();
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

using Checks2D = Plane2D;

// Bad models: each ends the run with its diagnostic and a non-zero status.
TEST_F(Checks2D, BadModelsEndWithTheirDiagnostic) {
  struct Case {
    const char* name;
    const char* element1;  // replaces the first element card
    const char* expect;
  };
  const std::vector<Case> cases = {
      {"element type 7", "1 1 0 0.0 7 1 4 2 1  1 2 5 4", "ERROR EN EL TIPO DE ELEMENTO"},
      {"nine nodes", "1 1 0 0.0 3 1 9 2 1  1 2 5 4 1 2 5 4 1", "MAXIMO NUM. DE NODOS POR ELEMENTOS SUPERADO"},
      {"four Gauss points", "1 1 0 0.0 3 1 4 4 1  1 2 5 4", "MAXIMO CUADRATURA SUPERADA"},
      {"no Gauss point", "1 1 0 0.0 3 1 4 0 1  1 2 5 4", "CUADRATURA SIN PUNTOS"},
      {"rule code 6", "1 1 0 0.0 3 1 4 2 6  1 2 5 4", "REGLA DE INTEGRACION INEXISTENTE"},
      {"triangle with a line rule", "1 1 0 0.0 3 1 3 3 1  1 2 5", "CUADRAT RADAU o COWPER"},
      {"triangle with two points", "1 1 0 0.0 3 1 3 2 4  1 2 5", "1 O 3 PUNTOS DE GAUSS"},
      {"material 0", "1 0 0 0.0 3 1 4 2 1  1 2 5 4", "NUMERO DE MATERIAL 0 O MAYOR A NMATC"},
      {"node 0", "1 1 0 0.0 3 1 4 2 1  1 2 0 4",
       "DIAGNOSTICO DE CHECK2, ERROR 15      ASOCIADO  CON EL NUMERO    1"},
      {"node beyond NPOIN", "1 1 0 0.0 3 1 4 2 1  1 2 9 4", "ERROR 16      ASOCIADO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetAll();
    std::string model = twoQuadModel();
    model.replace(0, model.find('\n'), c.element1);
    begin(model, {6, 2, 2, 2, 1});
    EXPECT_GT(read(), 0);
    EXPECT_NE(listing().find(c.expect), std::string::npos) << listing().substr(0, 4000);
  }
}

TEST_F(Checks2D, FrontalSolverFrontAndUnusedNodes) {
  // Node 7 at (1, 0) belongs to no element: codes 18 and 19.
  std::string model = std::string(kElements) + kComposites + kCoordinates + "7 1.0 0.0\n" + materialCard(1) +
                      materialCard(2) + "END\n" + kCurves;
  begin(model, {7, 2, 2, 2, 1});
  ctl->NSOLV = 1;
  EXPECT_GT(read(), 0);
  const std::string out = listing();
  EXPECT_NE(out.find(" CONTROLE POR QUE EL NODO   7 NO APARECE NUNCA"), std::string::npos);
  EXPECT_NE(out.find("ERROR 18      ASOCIADO  CON EL NUMERO    1"), std::string::npos);
  EXPECT_NE(out.find("ERROR 19      ASOCIADO  CON EL NUMERO    1"), std::string::npos);
  // Element 1 brings nodes 1, 2, 5, 4 (8 DOFs); element 2 brings 3 and 6
  // (+4) and retires 1 and 4, last seen in element 1 (-4): largest front 8.
  EXPECT_NE(out.find(" MAXIMO ANCHO DE FRENTE ENCONTRADO =     8"), std::string::npos);
  EXPECT_NE(out.find(" SIGUE LA LISTA DE TARJETAS POST-ERROR "), std::string::npos);

  // A node named twice in one element: code 17 (and node 4, named by none,
  // codes 18 and 19).
  resetAll();
  std::string twice = twoQuadModel();
  twice.replace(0, twice.find('\n'), "1 1 0 0.0 3 1 4 2 1  1 2 5 1");
  begin(twice, {6, 2, 2, 2, 1});
  ctl->NSOLV = 1;
  EXPECT_GT(read(), 0);
  EXPECT_NE(listing().find("ERROR 17      ASOCIADO  CON EL NUMERO    1"), std::string::npos);
  EXPECT_NE(listing().find(" CONTROLE POR QUE EL NODO   4 NO APARECE NUNCA"), std::string::npos);
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

// A Timoshenko bar (3 DOFs per node) beside a plane element (2): shared
// nodes take 3, and the equations run on in node order.
TEST_F(Reader2D, NodesTakeTheLargestDofCountOfTheirElements) {
  std::string model = "1 1 0 0.0 3 1 4 2 1  1 2 5 4\n2 1 0 0.0 1 1 3 2 1  2 3 6\n";
  model += std::string(kComposites) + kCoordinates + materialCard(1) + materialCard(2) + "END\n" + kCurves;
  const auto at =
      model.find("2 2 6\n");  // the FORCE curve of element 2, node 6: DOF 2 of the bar's third node
  ASSERT_NE(at, std::string::npos);
  begin(model, {6, 2, 2, 2, 1});
  ASSERT_EQ(read(), 0) << message();
  EXPECT_EQ(ctl->ISAME, 0);
  const std::vector<int> last = {2, 5, 8, 10, 12, 15};
  for (int n = 1; n <= 6; ++n) {
    BASE6O_V2D(n);
    EXPECT_EQ(c2d.LEQNOD, last[n - 1]) << n;
  }
  EXPECT_EQ(ctl->NEQNS, 15);
  EXPECT_EQ(mdl.KDATS(1, 7), 2 * 3 + 2);
  // The plane-stress element keeps its thickness although a bar is read last.
  EXPECT_EQ(mdl.PROPS(1, 3), 0.5);
}

}  // namespace
}  // namespace zelk::test2d
