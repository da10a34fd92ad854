// The 3D model reader: whole models read with their echo, the layout they
// produce, and every kind of malformed record ending the run with its
// diagnostic.
#include <cmath>
#include <string>
#include <vector>

#include "fixture3d.h"

namespace zelk::test3d {
namespace {

using Reader3D = Model3D;

TEST_F(Reader3D, HexahedralModelReadsWithItsEcho) {
  begin(dataText("hexa2.dts"), {12, 2});
  ASSERT_EQ(read(), 0) << listing();

  // Layout of an 8-node model: MEVAB 24, element record 5*24 + 8 + 6.
  EXPECT_EQ(ctl->NNODM, 8);
  EXPECT_EQ(ctl->MEVAB, 24);
  EXPECT_EQ(ctl->LREC5, 134);
  EXPECT_EQ(ctl->LREC1, 28);
  EXPECT_EQ(ctl->LREC4, 213);
  // Same element type on both cards: every node gets 3 DOFs in node order.
  EXPECT_EQ(ctl->NEQNS, 36);
  BASE6O_V3D(12);
  EXPECT_EQ(ctl->NDOFNP, 3);
  EXPECT_EQ(ctl->LASTEQ, 36);
  // The node's own count, by the search over the elements (both of its
  // forms), is what the reader stored.
  for (int same : {1, 0}) {
    ctl->ISAME = same;
    for (int ip = 1; ip <= 12; ++ip) {
      BASE6O_V3D(ip);
      const int stored = ctl->NDOFNP;
      ctl->NDOFNP = -1;
      NGLIB1_V3D(ip);
      EXPECT_EQ(ctl->NDOFNP, stored) << "node " << ip << ", ISAME " << same;
    }
  }
  // One layer with one component: a point record and a component record at
  // each of the 8 Gauss points of each element, element by element.
  EXPECT_EQ(mdl.FER(1), 2);
  EXPECT_EQ(ctl->NREC, 32);
  EXPECT_EQ(db3d.POINT_12(1, 1, 1), 1);
  EXPECT_EQ(db3d.POINT_12(2, 8, 2), 32);
  for (int r = 1; r <= ctl->NREC; ++r) ASSERT_EQ(db3d.BAS2_V3D(9, r), 1.0);
  // Cards came in the order 2, 1: tables by number, ELECOM in reading order.
  EXPECT_EQ(mdl.ELECOM(1, 1), 2);
  EXPECT_EQ(mdl.ELECOM(1, 2), 1);
  // The card split over three lines reads as one.
  BASE5O_V3D(1);
  const std::vector<int> want = {1, 2, 5, 4, 7, 8, 11, 10};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(elm->LNODS(i), want[i - 1]);
  EXPECT_EQ(elm->EAEULER(2), 20.0);
  EXPECT_EQ(mdl.COORD(1, 12), 2.0);
  EXPECT_EQ(mdl.COORD(3, 12), 1.0);
  EXPECT_EQ(mdl.VARELEM(6, 2), 2);

  const std::string out = listing();
  // The block heading and the two tables' headings, blank lines included.
  const std::string rule = std::string(25, ' ') + std::string(30, '=');
  const std::string group = " NODE  X-COORD  Y-COORD  Z-COORD";
  const std::string head =
      rule + "\n" + std::string(36, ' ') + "MESH DATA\n" + rule + "\n\n\n" +
      "      ELEMENTS DEFINITION :\n      " + std::string(19, '-') + "\n\n\n\n\n" +
      " ELEMENT   MATNO    FRACL   NTYPE   NFASE NNODE NGAUS NINTE     NODE     NUMBERS" +
      std::string(51, ' ') + "ANGLES" + std::string(23, ' ') + "DAMAGE\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  const std::string coords = "\n\n\n      COORDINATES DEFINITION :\n      " + std::string(22, '-') +
                             "\n\n\n" + std::string(5, ' ') + group + std::string(13, ' ') + group + "\n";
  EXPECT_NE(out.find("10.00     20.00     30.00       0.0" + coords), std::string::npos) << out;
  std::string line2 = "     2       1      1.000     6      1     8     2     1  ";
  for (int n : {2, 3, 6, 5, 8, 9, 12, 11})
    line2 += rt::fpad("", 8 - std::to_string(n).size()) + std::to_string(n);
  line2 += "         0.00      0.00      0.00       0.0\n";
  EXPECT_NE(out.find(line2), std::string::npos) << out;
  EXPECT_NE(out.find("        1     0.000     0.000     0.000" + std::string(7, ' ') +
                     "        2     1.000     0.000     0.000\n"),
            std::string::npos);
}

TEST_F(Reader3D, QuadraticTetrahedronHasFourGaussPoints) {
  begin(dataText("tet10.dts"), {10, 1});
  ASSERT_EQ(read(), 0) << listing();
  EXPECT_EQ(ctl->MEVAB, 30);
  EXPECT_EQ(ctl->LREC5, 5 * 30 + 10 + 6);
  EXPECT_EQ(ctl->NEQNS, 30);
  EXPECT_EQ(ctl->NREC, 4 * 2);
  EXPECT_EQ(db3d.POINT_12(2, 4, 1), 8);
  EXPECT_EQ(db3d.POINT_12(1, 5, 1), 0);
}

TEST_F(Reader3D, MalformedRecordsEndTheRunWithTheirDiagnostic) {
  struct Case {
    const char* what;
    std::string from, to;
    const char* diag;
  };
  const std::vector<Case> cases = {
      {"node above NPOIN", "12 11 0.0", "12 13 0.0", "NUMERO DE NODO MAYOR QUE NPOIN"},
      {"missing node", "12 11 0.0", "12 0 0.0",
       " *** DIAGNOSTICO DE CHECK2, ERROR 15      ASOCIADO  CON EL NUMERO    1"},
      {"material 0", "2 1 0 1.0", "2 0 0 1.0", "*** NUMERO DE MATERIAL 0 O MAYOR A NMATC"},
      {"material above NMATC", "2 1 0 1.0", "2 2 0 1.0", "*** NUMERO DE MATERIAL 0 O MAYOR A NMATC"},
      {"element number", "2 1 0 1.0", "3 1 0 1.0", "NUMERO DE ELEMENTO FUERA DE 1..NELEM"},
      // One stage and two elements: a bound taken from the element count
      // would let stage 2 index the activation table past its end.
      {"stage above NFASE", "1.0 6 1 8 2 1 2 3", "1.0 6 2 8 2 1 2 3", "ETAPA (NFASE) FUERA DE 1..NFASE"},
      {"type without element routines", "1.0 6 1 8 2 1 2", "1.0 20 1 8 2 1 2",
       "ELEMENTOS TIPO 20 Y 21 NO DISPONIBLES"},
      {"unknown type", "1.0 6 1 8 2 1 2", "1.0 7 1 8 2 1 2", "ERROR EN EL TIPO DE ELEMENTO"},
      {"too many Gauss points", "1.0 6 1 8 2 1 2", "1.0 6 1 8 4 1 2", "MAXIMO CUADRATURA SUPERADA"},
      {"composite fractions", "1 1 1.0\n", "1 1 1.5\n",
       "Suma Part. Vol. es mayor a 1 en la Layer P nro, Compuesto nro,"},
      {"composite count", "1 1 1.0\n", "2 1 0.5\n", "Falta o sobra algun dato en la Layer P nro"},
      {"composite number", "1 1\nP", "2 1\nP", "Numero de Compuesto fuera de 1..NMATC"},
      // The whole message fits the stop text, the numbers' names included.
      {"component material", "1 1 1.0\n", "1 2 1.0\n",
       "Material fuera de 1..NMATS en la Layer nro, Compuesto nro,"},
      {"coordinate node", "12 2.0 1.0 1.0", "13 2.0 1.0 1.0", "COORDENADAS: NUMERO DE NODO FUERA"},
      {"curve header", "CURV,    0", "CURV     0", "ERROR!!! No se encuentra: CURV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = dataText("hexa2.dts");
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    db3d.reset();
    begin(text, {12, 2});
    EXPECT_GT(read(), 0);
    EXPECT_NE(listing().find(c.diag), std::string::npos) << listing();
  }
}

// A node count the node tables cannot hold: where the element checks refuse
// the card they report it (diagnostic line, stop text, values 0 and 0);
// otherwise the reader names the element and its count.
TEST_F(Reader3D, NodeCountBeyondTheTablesIsReportedByTheElementChecks) {
  struct Case {
    const char* what;
    std::string from, to;
    const char* diag;
    const char* stop;
    const char* values;
  };
  const std::vector<Case> cases = {
      {"22 nodes", "1.0 6 1 8 2 1 2 3", "1.0 6 1 22 2 1 2 3",
       "*** DIAG. DE CHECK1, MAXIMO NUM. DE NODOS POR ELEMENTOS SUPERADO",
       "  >>>> DETENIDO EN LA RUTINA CHECK1", "               0.0000E+00     0.0000E+00\n"},
      {"no nodes", "1.0 6 1 8 2 1 2 3", "1.0 6 1 0 2 1 2 3",
       "*** DIAGNOSTICO DE CHECK1, SIN CONGRUENCIA ENTRE NPOIN Y NELEM",
       "  >>>> DETENIDO EN LA RUTINA CHECK1", "               0.0000E+00     0.0000E+00\n"},
      {"22 nodes of an unknown type", "  6 1 8 2 1\n", "  7 1 22 2 1\n",
       "*** DIAGNOSTICO DE CHECK1, ERROR EN EL TIPO DE ELEMENTO", "  >>>> DETENIDO EN LA RUTINA CHECK1",
       "               0.0000E+00     0.0000E+00\n"},
      {"more nodes than the first card", "  6 1 8 2 1\n", "  6 1 9 2 1\n",
       "*** DIAG. DE CHECK1, MAXIMO NUM. DE NODOS POR ELEMENTOS SUPERADO",
       "  >>>> DETENIDO EN LA RUTINA INPUV3D", "               0.1000E+01     0.9000E+01\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = dataText("hexa2.dts");
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    resetAll();
    begin(text, {12, 2});
    EXPECT_GT(read(), 0);
    const std::string out = listing();
    EXPECT_NE(out.find("\n -->      " + rt::fpad(c.diag, 64) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n -->      " + rt::fpad(c.stop, 64) + "\n" + c.values), std::string::npos) << out;
  }
}

TEST_F(Reader3D, DataFileEndingInsideTheElementBlockStops) {
  std::string text = dataText("hexa2.dts");
  text = text.substr(0, text.find("  1 2 5 4"));
  begin(text, {12, 2});
  EXPECT_GT(read(), 0);
}

TEST(ElementRules3D, IntegrationRulesByCodeAndCount) {
  struct Case {
    int ninte, ntype, count, n;
    double p[3], w[3];
  };
  const double s = 1.0 / 6.0, t1 = static_cast<double>(1.0f / 3.0f);
  const std::vector<Case> cases = {
      {1, 6, 1, 1, {0.25}, {s}},
      {1, 6, 2, 2, {-0.5773502691896258, 0.5773502691896258}, {1.0, 1.0}},
      {3, 6, 2, 2, {-1.0, 1.0}, {1.0, 1.0}},
      {1, 6, 3, 3, {-0.7745966692414834, 0.0, 0.7745966692414834}, {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0}},
      {2, 6, 3, 3, {-1.0, 0.0, 1.0}, {1.0 / 3.0, 4.0 / 3.0, 1.0 / 3.0}},
      {4, 6, 1, 1, {t1}, {0.5}},
      {4, 6, 2, 3, {s, 2.0 / 3.0, s}, {s, s, s}},
      {5, 6, 3, 3, {0.5, 0.5, 0.0}, {s, s, s}},
      {5, 1, 3, 1, {0.25}, {s}},
  };
  elm->POSGP.allocate(3);
  elm->WEIGP.allocate(3);
  for (const Case& c : cases) {
    ctl->NINTE = c.ninte;
    ctl->NTYPE = c.ntype;
    INTEGR3D(c.count);
    for (int i = 0; i < c.n; ++i) {
      EXPECT_EQ(elm->POSGP(i + 1), c.p[i]) << c.ninte << " " << c.count;
      EXPECT_EQ(elm->WEIGP(i + 1), c.w[i]) << c.ninte << " " << c.count;
    }
  }
  // Gauss-Legendre weights integrate a cubic exactly on [-1, 1]: x^2 -> 2/3.
  ctl->NINTE = 1;
  INTEGR3D(2);
  double q = 0.0;
  for (int i = 1; i <= 2; ++i) q += elm->WEIGP(i) * elm->POSGP(i) * elm->POSGP(i);
  EXPECT_NEAR(q, 2.0 / 3.0, 1e-15);
  mdl.reset();
}

}  // namespace
}  // namespace zelk::test3d
