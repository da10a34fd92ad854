// The plane databases: column layout, element and node records through the
// node numbering, Gauss-point and material-matrix records, and the starting
// records of composite components.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "plane2d/driver/driver2d.h"
#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

using Database2DTest = Plane2D;

TEST_F(Database2DTest, ColumnLayoutOfBothProblemKinds) {
  struct Case {
    int nnodm, nevam, lrec5;
    std::vector<int> offsets;  // KMATNO .. KRLOADT
  };
  for (const Case& c : {Case{8, 24, 333, {11, 13, 37, 109, 157, 164, 165, 189, 261}}, Case{3, 9, 133, {}}}) {
    ctl->NNODM = c.nnodm, ctl->MDOFN = 3, ctl->MSTRE = 4, ctl->NELEM = 1, ctl->NPOIN = 1;
    OTABR01_V2D();
    EXPECT_EQ(c2d.NEVAM, c.nevam);
    EXPECT_EQ(ctl->LREC5, c.lrec5);
    if (c.offsets.empty()) continue;
    EXPECT_EQ((std::vector<int>{c2d.KMATNO, c2d.KTLOADM, c2d.KELOADM, c2d.KRLOADM, c2d.KVAREL, c2d.KFASEL,
                                c2d.KTLOADT, c2d.KELOADT, c2d.KRLOADT}),
              c.offsets);
  }
}

TEST_F(Database2DTest, RecordsGoInAndComeBackOut) {
  begin(twoQuadModel(), {6, 2, 2, 2, 1});
  ASSERT_EQ(read(), 0) << message();

  // Element: nodes stored in input numbering, fetched in internal numbering.
  for (int i = 1; i <= 6; ++i) mdl.LPNTN(i) = 7 - i, mdl.LPNINV(7 - i) = i;
  BASE5O_V2D(1);
  EXPECT_EQ(elm->LNODS(1), 6);  // input node 1
  EXPECT_EQ(elm->LNODS(3), 2);  // input node 5
  elm->LNODS(3) = -2;           // last-appearance mark survives the round trip
  for (int l = 1; l <= c2d.NEVAM; ++l) {
    elm->TLOAD(l) = l;
    elm->ELOAD(l, 1) = 100 + l, elm->ELOAD(l, 2) = 200 + l;
    elm->RLOAD(l, 1) = 300 + l, elm->RLOAD(l, 2) = 400 + l, elm->RLOAD(l, 3) = 500 + l;
  }
  c2d.VOLEL = 0.75;
  BASE5I_V2D(1);
  EXPECT_DOUBLE_EQ(db2d.VBAS5(c2d.KLNODS + 3, 1), -5.0);
  BASE5O_V2D(2);
  BASE5O_V2D(1);
  EXPECT_EQ(elm->LNODS(3), -2);
  EXPECT_DOUBLE_EQ(c2d.VOLEL, 0.75);
  EXPECT_DOUBLE_EQ(elm->TLOAD(24), 24.0);
  EXPECT_DOUBLE_EQ(elm->ELOAD(5, 2), 205.0);
  EXPECT_DOUBLE_EQ(elm->RLOAD(7, 2), 407.0);
  EXPECT_DOUBLE_EQ(elm->RLOAD(7, 3), 0.0);  // mechanical elements keep no third column
  for (int k = c2d.KTLOADT + 1; k <= ctl->LREC5; ++k) ASSERT_EQ(db2d.VBAS5(k, 1), 0.0) << k;

  // Gauss-point and material-matrix records: every row its own.
  for (int e = 1; e <= 2; ++e)
    for (int g = 1; g <= 2; ++g)
      for (int h = 1; h <= 2; ++h)
        for (int c = 0; c <= 2; ++c)
          for (int s = 1; s <= 2; ++s) {
            const double tag = 1000 * e + 100 * g + 10 * h + 3 * c + s;
            db2d.VB1_V2D.fill(tag);
            db2d.VB2_V2D.fill(-tag);
            BASE1_V2D(e, g, h, c, s, 1);
            BASE2_V2D(e, g, h, c, s, 1);
          }
  BASE1_V2D(2, 1, 2, 1, 2, 0);
  BASE2_V2D(1, 2, 1, 2, 1, -1);
  EXPECT_DOUBLE_EQ(db2d.VB1_V2D(c2d.NVB1), 2000 + 100 + 20 + 3 + 2);
  EXPECT_DOUBLE_EQ(db2d.VB2_V2D(1), -(1000 + 200 + 10 + 6 + 1));
  db2d.VB4.fill(7.5);
  BASE4_V2D(2, 2, 1);
  db2d.VB4.fill(0.0);
  BASE4_V2D(2, 2, 2);
  EXPECT_DOUBLE_EQ(db2d.VB4(c2d.NVB4), 7.5);
  BASE4_V2D(2, 1, 0);
  EXPECT_DOUBLE_EQ(db2d.VB4(1), 0.0);

  // An index outside a table ends the run naming the table.
  std::string msg;
  EXPECT_NE(runEnds([] { BASE1_V2D(1, 3, 1, 0, 1, 0); }, &msg), 0);
  EXPECT_NE(msg.find("BAS1_V2D INDEX 1 = 0"), std::string::npos) << msg;
  EXPECT_NE(runEnds([] { BASE2_V2D(1, 1, 1, 3, 1, 0); }, &msg), 0);
  EXPECT_NE(msg.find("POS_12 INDEX 5 = 4"), std::string::npos) << msg;
}

// Components are numbered by their place in the layer: materials 3 and 5
// take rows 1 and 2 and leave the composite's own row alone, and a material
// used twice in a layer gets two rows. A serial/parallel layer's threshold
// and fibre length do not leak into the components that follow it.
TEST_F(Database2DTest, StartingRecordsOfComponentsTakeTheirOwnRows) {
  std::string model =
      "1 2 0 0.0 3 1 4 1 1  1 2 5 4\n"
      "2 1 0 0.0 3 1 4 1 1  2 3 6 5\n"
      "3 3 0 0.0 3 1 4 1 1  2 3 6 5\n"
      "1 P 2\n3 0.6 5 0.4\n"
      "2 SP 1\n1.0 1 0.6 2 0.4 0.007 0.001 4.0 0 0\n"
      "3 P 2\n4 0.5 4 0.5\n";
  model += kCoordinates;
  for (int m = 1; m <= 5; ++m) model += materialCard(m, "2 2 0 1 1 1", 4.0, 0.0, 10.0 * m);
  model += "END\nCURV,    0\n";
  begin(model, {6, 3, 3, 5, 1});
  ASSERT_EQ(read(), 0) << message();
  ZERO_V2D();
  const double deg = std::numbers::pi / 180.0;
  auto entry = [](int e, int comp, int state, int k) {
    BASE2_V2D(e, 1, 1, comp, state, 0);
    return db2d.VB2_V2D(k);
  };
  // Element 2, composite 1 (materials 3 and 5).
  EXPECT_NEAR(entry(2, 1, 1, 2), 30 * deg, 1e-15);
  EXPECT_NEAR(entry(2, 2, 2, 2), 50 * deg, 1e-15);
  EXPECT_EQ(entry(2, 0, 1, 2), 0.0);
  EXPECT_EQ(entry(2, 0, 1, 9), 1.0);
  // Element 3, composite 3 (material 4 twice): both rows written.
  EXPECT_NEAR(entry(3, 1, 1, 2), 40 * deg, 1e-15);
  EXPECT_NEAR(entry(3, 2, 1, 2), 40 * deg, 1e-15);
  // Element 1 (serial/parallel, read first): the second component carries the
  // layer's misalignment and both the first one's threshold (column 30).
  EXPECT_DOUBLE_EQ(entry(1, 2, 1, 13), 0.001);
  EXPECT_DOUBLE_EQ(entry(1, 2, 1, 16), 100.0);
  EXPECT_DOUBLE_EQ(entry(1, 1, 1, 16), 100.0);
  EXPECT_EQ(entry(1, 1, 1, 13), 0.0);
  // The parallel components read after it start clear.
  EXPECT_EQ(entry(2, 1, 1, 16), 0.0);
  EXPECT_EQ(entry(2, 2, 1, 17), 0.0);
  EXPECT_EQ(mdl.IFFIX(7, 2), 1);
}

}  // namespace
}  // namespace zelk::test2d
