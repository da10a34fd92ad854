// The beam mesh reader, element types, material cards and curve block, and
// the data files they refuse.
#include <cmath>

#include "beam_input/beam_fixture.h"

namespace zelk::testb3d {
namespace {

// Feeds the mesh, material and curve readers with small data files and checks the arrays, the
// equation count and the listing they leave, then does the same with broken files that must stop
// the run. Most tests build a file with model and begin, call sections inside run and then look at
// the shared objects ctl, elm, mdl, cb3 and wb3. A few call single routines such as TYPE_B3D,
// INTE_B3D or COMPON_B3D directly and therefore set their inputs and allocate their arrays by
// hand. Loops over cases call resetAll and open a new scratch directory for each row, since the
// program state outlives a run.
const Section kRect = rectangle(-0.05, 0.05, -0.1, 0.1, 1, 1);

TEST_F(Beam, ReadsElementsNodesAndMaterialsAndCountsTheEquations) {
  begin(model(materialCard(1, 2.0e11, 0.3, 7850.0)), sectionFile({kRect}));
  ASSERT_EQ(run([&] { sections(); }), 0) << message();
  EXPECT_EQ(ctl->NEQNS, 18);  // three nodes of six DOFs
  EXPECT_EQ(ctl->ISAME, 1);   // both elements of type 1
  // elm and wb3 show one element at a time, so element 2 is made current before its nodes and
  // material are read.
  BASE5O_B3D(2);
  EXPECT_EQ(elm->LNODS(1), 2);
  EXPECT_EQ(elm->LNODS(2), 3);
  EXPECT_EQ(wb3->MATNO(1), 1);
  // Two nodes of six DOFs make 12 element variables.
  EXPECT_EQ(ctl->NEVAB, 12);
  // The second point of the two-point Gauss rule lies at 1 / sqrt(3).
  EXPECT_DOUBLE_EQ(elm->POSGP(2), 0.5773502691896258);
  EXPECT_DOUBLE_EQ(mdl.COORD(3, 1), 3.0);
  // Node 3 is the last node, so its last equation is 3 * 6 = 18, the same as the total.
  BASE6O_B3D(3);
  EXPECT_EQ(ctl->LASTEQ, 18);
  EXPECT_EQ(ctl->NDOFNP, 6);
  const std::string l = listing();
  EXPECT_NE(l.find("     2      1      0.000     1    2    2    1      2    3"), std::string::npos) << l;
  // The listing prints two nodes on a line, which leaves node 3 on a line of its own.
  EXPECT_NE(l.find("       1     0.000     0.000     0.000           2     1.000     0.000     0.000"),
            std::string::npos);
  EXPECT_NE(l.find("       3     3.000     0.000     0.000"), std::string::npos);
  EXPECT_NE(l.find("      YIELD FUNCTION................................:  VON MISES     \n"),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("      FLOW TYPE.....................................:    CONSTANT"), std::string::npos);
  EXPECT_NE(l.find("      FRACTION OF TOTAL VOLUME.......................:        1.000000\n"),
            std::string::npos);
}

TEST_F(Beam, MaterialCardDerivedValues) {
  // Drucker-Prager yield with a friction angle of 30 degrees.
  std::string card = materialCard(1, 200.0, 0.25, 1.0, 1.0, "0 0 0", "1 1 1 1 1 1", "4 6 0 1 1 1");
  // Puts 30 in slot 6 of the card. Should the fixture's card no longer contain this text, find
  // returns npos and replace throws, so the test cannot pass on an unchanged card.
  card.replace(card.find(" 0 0 250"), 8, " 0 30 250");
  begin(model(card), sectionFile({kRect}));
  ASSERT_EQ(run([&] { sections(); }), 0) << message();
  // The card gives degrees and the table keeps radians: 30 degrees is pi / 6.
  EXPECT_NEAR(mdl.PROPS(1, 6), 0.5235987755982988, 1e-15);
  // With sin 30 = 0.5 this is 3.5 / 1.5 = 7/3.
  EXPECT_NEAR(mdl.PROPS(1, 20), 7.0 / 3.0, 1e-12);  // |(sin 30 + 3) / (3 sin 30 - 3)|
  EXPECT_EQ(mdl.PROPS(1, 2), 0.0);                  // potential 6 zeroes the ratios
  EXPECT_EQ(mdl.PROPS(1, 38), 0.0);
}

// A card's slot values, given as (slot, value) pairs over the fixture's card.
std::string cardWith(int m, const std::string& codes, std::initializer_list<std::pair<int, double>> slots,
                     const std::string& after = "") {
  // after goes behind the finished card, where the reader expects the points of a hardening curve.
  // Slots must lie in 1 to 29, because only the fourth line is rewritten and the slot indexes its
  // values directly.
  std::string card = materialCard(m, 200.0, 0.25, 1.0, 1.0, "0 0 0", "1 1 1 1 1 1", codes);
  // Read 4 is the fourth line: slots 1 to 29.
  std::vector<std::string> lines = testsupport::splitLines(card);
  std::vector<std::string> v;
  // Splits the line at white space; the rebuilt line keeps the order of the values but not their
  // column widths.
  std::istringstream in(lines[3]);
  for (std::string t; in >> t;) v.push_back(t);
  // Slots count from 1 and the vector from 0, so slot 8 changes v[7].
  for (const auto& [slot, value] : slots) v[slot - 1] = num(value);
  std::string l4;
  for (const std::string& t : v) l4 += t + " ";
  lines[3] = l4;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out + after;
}

TEST_F(Beam, MaterialListingShowsTheBlocksTheCodesAskFor) {
  // shown must occur in the listing and hidden must not. The two cards are opposites: the first
  // prints the damage block without the viscoelastic one, the second the reverse.
  struct Case {
    std::string card;
    std::vector<const char*> shown, hidden;
  } cases[] = {
      {cardWith(1, "6 5 4 1 2 1", {{8, 1}, {10, 2.5}, {12, 1}}),
       {"      YIELD FUNCTION................................:  DAMAGE P. STRE\n",
        "      INTEGRATION ALGORITHM.........................:  SIMPLE DAMAGE\n",
        "      INTERNAL VARIABLE.............................:  STRAIN (E.C.)\n",
        "      CURVE TYPE....................................:  STRAIGHT    \n",
        "      Q EXPONENT....................................:               2.500\n",
        "      SLOPE STRAIGHT CURVE..........................:", "DATA FOR LUBLINER-OLLER POTENTIAL CRITERIA",
        "      DAMAGE MODEL\n"},
       {"VISCOELASTIC MODEL"}},
      {cardWith(1, "8 1 6 2 1 2", {{8, 2}, {9, 0.5}}),
       {"      YIELD FUNCTION................................:                \n",
        "      FLOW TYPE.....................................:    VARIABLE\n",
        "      CONSTITUTIVE MATRIX...........................:  ALGORITHMIC \n",
        "      CURVE TYPE....................................:  EXP. W/MAX. \n",
        "      NORMALIZED PLASTIC DISIPATION ................:        0.500000\n", "VISCOELASTIC MODEL"},
       {"DAMAGE MODEL", "LUBLINER-OLLER", "Q EXPONENT"}},
  };
  for (const Case& k : cases) {
    resetAll();
    testsupport::ScratchDir d("zelkb3dlist");
    // Both cards go through the full reader, since the listing blocks are printed while the
    // materials are read.
    begin(model(k.card), sectionFile({kRect}));
    ASSERT_EQ(run([&] { sections(); }), 0) << message();
    const std::string l = d.read("listing.sal");
    // The texts include their padding and mostly the line end, so a shifted column fails as well
    // as a wrong word.
    for (const char* t : k.shown) EXPECT_NE(l.find(t), std::string::npos) << t << "\n" << l;
    for (const char* t : k.hidden) EXPECT_EQ(l.find(t), std::string::npos) << t;
  }
}

TEST_F(Beam, PointDefinedHardeningCurves) {
  // Two materials need both counts raised, and the composite records below give each its own.
  Sizes two;
  two.nmats = two.nmatc = 2;
  // Slot 9 is the number of points, which must match the lines appended behind the card: 3 here
  // and 2 for the second curve.
  const std::string c1 = cardWith(1, "2 2 0 1 3 1", {{8, 5}, {9, 3}}, "0.001 100\n0.002 150\n0.004 160\n");
  const std::string c2 = cardWith(2, "2 2 0 1 3 1", {{8, 5}, {9, 2}}, "0.01 1\n0.02 2\n");
  begin(model(c1 + c2, kElements, "1 1 1\n2 1 2\n"), sectionFile({kRect}), two);
  ASSERT_EQ(run([&] { sections(); }), 0) << message();
  // The first curve sets the table width to 3, and the shorter second curve fits inside it.
  EXPECT_EQ(mdl.XEPS.extent(2), 3);
  EXPECT_EQ(mdl.YSIG(1, 3), 160.0);
  EXPECT_EQ(mdl.XEPS(2, 2), 0.02);
  // A later curve longer than the first does not fit its tables.
  resetAll();
  testsupport::ScratchDir d("zelkb3dcurve");
  // Here the curve read first has 2 points and this one has 4, so points 3 and 4 have no place in
  // the tables.
  const std::string c3 = cardWith(2, "2 2 0 1 3 1", {{8, 5}, {9, 4}}, "1 1\n2 2\n3 3\n4 4\n");
  begin(model(c2 + c3, kElements, "1 1 1\n2 1 2\n"), sectionFile({kRect}), two);
  EXPECT_NE(run([&] { sections(); }), 0);
  EXPECT_NE(d.read("listing.sal").find("CURVA POR PUNTOS MAS LARGA QUE LA PRIMERA"), std::string::npos);
}

TEST_F(Beam, ElementTypesAndAxisRules) {
  mb3.reset();
  // No mesh is read in this test, so the arrays of the rule are allocated here; 3 is the largest
  // number of points used below.
  elm->POSGP.allocate(3);
  elm->WEIGP.allocate(3);
  // axis is the expected number of points along the axis, which need not equal ngaus: type 30 is
  // given 1 and type 50 is given 2, yet both end with 1.
  struct Case {
    int ntype, nnode, ngaus, ndofn, axis;
  } cases[] = {{1, 2, 2, 6, 2}, {10, 3, 2, 6, 2}, {30, 2, 1, 6, 1}, {50, 2, 2, 3, 1}};
  for (const Case& k : cases) {
    ctl->NTYPE = k.ntype, ctl->NNODE = k.nnode, ctl->NGAUS = k.ngaus;
    // Takes type, nodes and points from ctl, which is why they are set just before the call.
    TYPE_B3D();
    EXPECT_EQ(ctl->NDOFN, k.ndofn) << k.ntype;
    EXPECT_EQ(cb3->NGAUA, k.axis) << k.ntype;
    // For example, type 10 has 6 * 3 = 18 element variables and type 50 has 3 * 2 = 6.
    EXPECT_EQ(ctl->NEVAB, k.ndofn * k.nnode) << k.ntype;
  }
  // Each rule integrates the polynomials it is exact for.
  struct Rule {
    // With ninte 1, n points are exact up to degree 2n - 1, that is 1, 3 and 5. The other two
    // rules reach only 1 with two points and 3 with three.
    int ninte, n, exactDegree;
  } rules[] = {{1, 1, 1}, {1, 2, 3}, {1, 3, 5}, {2, 2, 1}, {3, 3, 3}};
  for (const Rule& r : rules) {
    ctl->NINTE = r.ninte;
    INTE_B3D(r.n);
    for (int p = 0; p <= r.exactDegree; ++p) {
      double sum = 0.0;
      // For p = 0 the power is 1 even at a point 0, so this pass checks that the weights add up to
      // 2.
      for (int g = 1; g <= r.n; ++g) sum += elm->WEIGP(g) * std::pow(elm->POSGP(g), p);
      // The exact integral of s^p from -1 to 1 is 0 for odd p and 2 / (p + 1) for even p, so p = 2
      // gives 2/3.
      EXPECT_NEAR(sum, p % 2 ? 0.0 : 2.0 / (p + 1), 1e-15) << r.ninte << " " << r.n << " " << p;
    }
  }
  ctl->NINTE = 1;
  // Loads a known rule first, so that the call with 4 points has something to leave untouched.
  INTE_B3D(2);
  INTE_B3D(4);  // no such rule: the previous one stays
  EXPECT_DOUBLE_EQ(elm->POSGP(1), -0.5773502691896258);
}

TEST_F(Beam, PackedSectionMatrixRoundTrip) {
  ctl->MSTRE = 6;
  // A symmetric 6 by 6 matrix has 6 * 7 / 2 = 21 distinct entries, the size of the packed vector.
  rt::Array<double> D(6, 6), E(6, 6), v(21);
  for (int i = 1; i <= 6; ++i)
    for (int j = i; j <= 6; ++j) D(i, j) = D(j, i) = 10 * i + j;
  // Mode 2 packs the matrix into the vector and mode 1 below unpacks it.
  COMPON_B3D(v, D, 2);
  // Row 1 fills positions 1 to 6, so position 7 holds D(2, 2) = 22. Each later row starts at its
  // diagonal and is one shorter.
  EXPECT_EQ(v(7), 22.0);  // row 2 starts at position 7
  EXPECT_EQ(v(21), 66.0);
  COMPON_B3D(v, E, 1);
  // Compares the lower triangle too, which is not in the vector and has to be mirrored when
  // unpacking.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(E(i, j), D(i, j));
}

TEST_F(Beam, FrontWidthOfTheFrontalSolver) {
  Sizes s;
  // The value 1 selects the frontal solver, for which the front width is worked out.
  s.nsolv = 1;
  begin(model(materialCard(1, 2.0e11, 0.3, 7850.0)), sectionFile({kRect}), s);
  ASSERT_EQ(run([&] { sections(); }), 0) << message();
  BASE5O_B3D(1);
  // The first element brings two new nodes of six DOFs into the front, 12 in total, which is also
  // the maximum in the listing.
  EXPECT_EQ(cb3->NCHFR, 12);
  BASE5O_B3D(2);
  EXPECT_EQ(cb3->NCHFR, 0);
  EXPECT_NE(listing().find(" MAXIMO ANCHO DE FRENTE ENCONTRADO =    12"), std::string::npos);
}

TEST_F(Beam, ForceCurveAxisBecomesAnElementDof) {
  // The force record names element 2, node 3 and axis 3.
  const std::string curves = "CURV,    1\nFORCE CURVE\n  IINCS    1\n  FORCE    2    3    3\n";
  begin(model(materialCard(1, 2.0e11, 0.3, 7850.0), kElements, "1 1 1\n", kCoordinates, curves),
        sectionFile({kRect}));
  ASSERT_EQ(run([&] { sections(); }), 0) << message();
  EXPECT_EQ(ctl->NCURV, 1);
  // The axis is turned into a position in the element: the six DOFs of its first node come before
  // it, which gives 9.
  EXPECT_EQ(mdl.KDATS(1, 7), 6 + 3);  // node 3 is the second node of element 2
  // The stored title is padded with blanks, so it is trimmed before comparing.
  EXPECT_EQ(rt::rtrim(mdl.CURVA(1, 1)), "FORCE CURVE");
}

// Broken data files: each ends the run with a non-zero status, a message on
// the console naming what is wrong, and (where the program has one) its
// diagnostic in the listing.
TEST_F(Beam, BrokenDataFilesEndTheRunWithAClearMessage) {
  const std::string good = materialCard(1, 2.0e11, 0.3, 7850.0);
  // sizes are the dimensions handed to the program beside the data, so a row can clash with them
  // while its file is well formed. A null listing skips the listing check.
  struct Case {
    const char* name;
    std::string data;
    Sizes sizes;
    const char* console;
    const char* listing;
  };
  Sizes frontal;
  frontal.nsolv = 1;
  Sizes seven;
  seven.nsolv = 7;
  Sizes twoComposites;
  twoComposites.nmatc = 2;
  // Two elements of two nodes can touch at most four nodes, so five can never fit together.
  Sizes fiveNodes;
  fiveNodes.npoin = 5;
  // Four nodes pass that count, which lets the row with the unused node 4 get as far as the
  // frontal check.
  Sizes frontalFour;
  frontalFour.nsolv = 1;
  frontalFour.npoin = 4;
  // Each row breaks one thing in a file that otherwise reads well, so the message can be tied to
  // that fault.
  const std::vector<Case> cases = {
      {"element type 7",
       model(good, "1 1 0 0.0 7 2 2 1 1 2\n2 1 0 0.0 1 2 2 1 2 3\n"),
       {},
       "ERROR EN EL TIPO DE ELEMENTO: element record 1",
       "*** DIAGNOSTICO DE CHECK1, ERROR EN EL TIPO DE ELEMENTO"},
      {"three axis points",
       model(good, "1 1 0 0.0 1 2 3 1 1 2\n2 1 0 0.0 1 2 2 1 2 3\n"),
       {},
       "CHECK1",
       "*** DIAG. DE CHECK1, MAXIMO CUADRATURA SUPERADA"},
      {"too few elements for the nodes", model(good), fiveNodes, "CHECK1",
       "SIN CONGRUENCIA ENTRE NPOIN Y NELEM"},
      {"section 0",
       model(good, "1 0 0 0.0 1 2 2 1 1 2\n2 1 0 0.0 1 2 2 1 2 3\n"),
       {},
       "ELEMENT 1 NAMES CROSS SECTION 0",
       "*** NUMERO DE MATERIAL 0 O MAYOR A NMATC"},
      // Two composites but one section: section 2 is checked against the sections.
      {"section above the section count",
       model(good, "1 2 0 0.0 1 2 2 1 1 2\n2 1 0 0.0 1 2 2 1 2 3\n", "1 1 1\n2 1 1\n"), twoComposites,
       "NAMES CROSS SECTION 2, OUTSIDE 1..1", "*** NUMERO DE MATERIAL 0 O MAYOR A NMATC"},
      {"solver code without a beam path", model(good), seven, "CODIGO DE SOLVER SIN CAMINO",
       "CODIGO DE SOLVER"},
      {"node 0 in an element",
       model(good, "1 1 0 0.0 1 2 2 1 1 0\n2 1 0 0.0 1 2 2 1 2 3\n"),
       {},
       "error 15 x 1",
       " *** DIAGNOSTICO DE CHECK2, ERROR 15      ASOCIADO  CON EL NUMERO    1"},
      {"node above NPOIN",
       model(good, "1 1 0 0.0 1 2 2 1 1 9\n2 1 0 0.0 1 2 2 1 2 3\n"),
       {},
       "error 16 x 1",
       "ERROR 16"},
      {"node twice in an element (frontal)", model(good, "1 1 0 0.0 1 2 2 1 1 1\n2 1 0 0.0 1 2 2 1 2 3\n"),
       frontal, "error 17 x 1", "ERROR 17"},
      {"node in no element (frontal)",
       model(good, kElements, "1 1 1\n", "1 0 0 0\n2 1 0 0\n3 3 0 0\n4 5 0 0\n"), frontalFour,
       "error 18 x 1 (first: node 4 in no element), error 19 x 1",
       " CONTROLE POR QUE EL NODO   4 NO APARECE NUNCA"},
      {"zero modulus",
       model(materialCard(1, 0.0, 0.3, 7850.0)),
       {},
       "MATERIAL 1 HAS A ZERO OR NEGATIVE YOUNG",
       "** MATERIAL CON MODULO ELASTICO NULO O NEGATIVO  **"},
      {"material number outside",
       model(materialCard(3, 2.0e11, 0.3, 7850.0)),
       {},
       "NAMES MATERIAL 3, OUTSIDE 1..1",
       "NUMERO DE MATERIAL FUERA"},
      {"no curve block",
       model(good, kElements, "1 1 1\n", kCoordinates, ""),
       {},
       "NO \"CURV,\" RECORD",
       "No encuentro: CURV"},
      {"force curve on a foreign node",
       model(good, kElements, "1 1 1\n", kCoordinates,
             "CURV,    1\nT\n  IINCS    1\n  FORCE    1    3    3\n"),
       {},
       "NODE 3 IS NOT A NODE OF ELEMENT 1",
       "** EL PUNTO NO PERTENECE AL ELEMENTO **"},
      {"element number above NELEM",
       model(good, "3 1 0 0.0 1 2 2 1 1 2\n2 1 0 0.0 1 2 2 1 2 3\n"),
       {},
       "NUMERO DE ELEMENTO FUERA",
       "NUMERO DE ELEMENTO FUERA DE 1..NELEM"},
      {"more nodes than NNODM",
       model(good, "1 1 0 0.0 1 4 2 1 1 2 3 1\n2 1 0 0.0 1 2 2 1 2 3\n"),
       {},
       "MAS NODOS QUE NNODM",
       "MAS NODOS QUE NNODM"},
      {"coordinate of node 7",
       model(good, kElements, "1 1 1\n", "1 0 0 0\n7 1 0 0\n3 3 0 0\n"),
       {},
       "NODO DE COORDENADAS FUERA",
       "NODO DE COORDENADAS"},
      {"component material outside",
       model(good, kElements, "1 1 4\n"),
       {},
       "COMPONENTE FUERA",
       "COMPONENTE FUERA"},
      {"text where a number is due",
       model(good, "1 1 0 0.0 1 2 two 1 1 2\n"),
       {},
       "element record 1",
       nullptr},
      {"file ends in the element block", "1 1 0 0.0 1 2 2 1 1 2\n", {}, "element record 2", nullptr},
  };
  for (const Case& k : cases) {
    resetAll();
    testsupport::ScratchDir d("zelkb3dbad");
    begin(k.data, sectionFile({kRect}), k.sizes);
    // Only the failure counts, not the exact status; the texts below tell whether the run stopped
    // for the intended reason.
    const int status = run([&] { sections(); });
    EXPECT_NE(status, 0) << k.name;
    EXPECT_NE(message().find(k.console), std::string::npos) << k.name << ": " << message();
    if (k.listing) {
      // Reads the listing from the scratch directory of this row, so text from an earlier row
      // cannot satisfy the check.
      EXPECT_NE(d.read("listing.sal").find(k.listing), std::string::npos) << k.name;
    }
  }
}

}  // namespace
}  // namespace zelk::testb3d
