// Element, node and Gauss-point databases: records stored and loaded back,
// node numbers through the renumbering maps, the coupled program's loads.
#include <string>

#include "fixture3d.h"

namespace zelk::test3d {
namespace {

using Database3DTest = Model3D;

void fillLoads(int seed) {
  for (long i = 1; i <= elm->TLOAD.extent(1); ++i) elm->TLOAD(i) = seed + 0.5 * i;
  for (long c = 1; c <= elm->ELOAD.extent(2); ++c)
    for (long i = 1; i <= elm->ELOAD.extent(1); ++i) elm->ELOAD(i, c) = seed * 100.0 + 10.0 * c + i;
  for (long c = 1; c <= elm->RLOAD.extent(2); ++c)
    for (long i = 1; i <= elm->RLOAD.extent(1); ++i) elm->RLOAD(i, c) = -seed * 100.0 - 10.0 * c - i;
}

TEST_F(Database3DTest, ElementRecordKeepsInputNumbersAcrossRenumbering) {
  begin(dataText("hexa2.dts"), {12, 2});
  ASSERT_EQ(read(), 0) << listing();
  // Input node 12 becomes internal node 7 and the other way round.
  mdl.LPNTN(12) = 7;
  mdl.LPNTN(7) = 12;
  mdl.LPNINV(7) = 12;
  mdl.LPNINV(12) = 7;
  BASE5O_V3D(2);
  elm->LNODS(1) = -7;
  fillLoads(3);
  for (int k = 1; k <= 3; ++k) elm->EAEULER(k) = 5.0 * k;
  BASE5I_V3D(2);
  EXPECT_EQ(db3d.VBAS5(ctl->NPOS5[3] + 1, 2), -12.0);

  // A load brings back everything the record keeps; column 3 is not in a
  // "DOD3A" record and keeps what the last user left there.
  fillLoads(9);
  elm->ELOAD.fill(0.0);
  BASE5O_V3D(2);
  EXPECT_EQ(elm->LNODS(1), -7);
  EXPECT_EQ(elm->TLOAD(24), 3 + 12.0);
  EXPECT_EQ(elm->ELOAD(5, 2), 300.0 + 20.0 + 5);
  EXPECT_EQ(elm->RLOAD(24, 1), -300.0 - 10.0 - 24);
  EXPECT_EQ(elm->RLOAD(1, 3), -900.0 - 30.0 - 1);
  EXPECT_EQ(elm->EAEULER(3), 15.0);
}

TEST_F(Database3DTest, CoupledProgramKeepsItsElementLoads) {
  begin(dataText("hexa2.dts"), {12, 2}, "VURI3Z");
  ASSERT_EQ(read(), 0) << listing();
  EXPECT_EQ(ctl->LREC5, 13 * 24 + 8 + 15);
  BASE5O_V3D(1);
  fillLoads(4);
  BASE5I_V3D(1);
  elm->TLOAD.fill(0.0);
  elm->ELOAD.fill(0.0);
  elm->RLOAD.fill(0.0);
  BASE5O_V3D(1);
  EXPECT_EQ(elm->TLOAD(7), 4 + 3.5);
  EXPECT_EQ(elm->ELOAD(24, 3), 400.0 + 30.0 + 24);
  EXPECT_EQ(elm->RLOAD(2, 2), -400.0 - 20.0 - 2);
  // The other element's record is untouched.
  BASE5O_V3D(2);
  EXPECT_EQ(elm->TLOAD(7), 0.0);
}

TEST_F(Database3DTest, GaussPointRecordsAndTheirIterationCopies) {
  begin(dataText("hexa2.dts"), {12, 2});
  ASSERT_EQ(read(), 0) << listing();
  for (int i = 1; i <= ctl->LREC1; ++i) vb3d->VB1_V3D(i) = i * 1.25;
  BASE1_V3D(2, 3, 1, 2, 1);  // iteration copy, component record
  const int r = db3d.POINT_12(2, 3, 2);
  EXPECT_EQ(db3d.AUXBAS1_V3D(ctl->LREC1, r), ctl->LREC1 * 1.25);
  EXPECT_EQ(db3d.BAS1_V3D(ctl->LREC1, r), 0.0);

  // Fetching the database gives its value, not the one stored in the copy.
  BASE1_V3D(2, 3, 1, 1, 0);
  EXPECT_EQ(vb3d->VB1_V3D(1), 0.0);
  // Any other IBASE moves nothing, whatever ITASK says.
  vb3d->VB1_V3D(1) = 7.0;
  BASE1_V3D(2, 3, 1, 3, 1);
  BASE1_V3D(2, 3, 1, 3, 2);
  EXPECT_EQ(vb3d->VB1_V3D(1), 7.0);
  EXPECT_EQ(db3d.AUXBAS1_V3D(1, r), 1.25);
  // ITASK 2 fetches like 0.
  BASE1_V3D(2, 3, 1, 2, 2);
  EXPECT_EQ(vb3d->VB1_V3D(1), 1.25);

  // Database 2 starts with 1.0 at position 9 of every record.
  BASE2_V3D(1, 8, 0, 2, 0);
  EXPECT_EQ(vb3d->VB2_V3D(9), 1.0);

  // Database 4: column IREC, or NMATS + composite when IREC is 0.
  for (int i = 1; i <= ctl->LREC4; ++i) vb3d->VB4_V3D(i) = -i;
  BASE4_V3D(1, 0, 1);
  EXPECT_EQ(db3d.BAS4_V3D(213, 2), -213.0);
  EXPECT_EQ(db3d.BAS4_V3D(213, 1), 0.0);
  vb3d->VB4_V3D.fill(0.0);
  BASE4_V3D(9, 2, 0);
  EXPECT_EQ(vb3d->VB4_V3D(100), -100.0);
}

TEST_F(Database3DTest, InitialStateRestrainsEveryEquationAndClearsLoads) {
  begin(dataText("hexa2.dts"), {12, 2});
  ASSERT_EQ(read(), 0) << listing();
  BASE5O_V3D(1);
  fillLoads(2);
  BASE5I_V3D(1);
  db3d.BAS1_V3D(3, 5) = 4.0;
  ZERO_V3D();
  BASE5O_V3D(1);
  EXPECT_EQ(elm->RLOAD(3, 1), 0.0);
  EXPECT_EQ(elm->TLOAD(3), 0.0);
  EXPECT_EQ(db3d.BAS1_V3D(3, 5), 0.0);
  for (int q = 1; q <= ctl->NEQNS; ++q) ASSERT_EQ(mdl.IFFIX(q, 2), 1);
  // Component record of the elastic material: properties 6, 5, 7 at
  // positions 2, 3, 4 and 12; 1.0 at 9 and 11; in both copies.
  const int r = db3d.POINT_12(2, 1, 1);
  EXPECT_EQ(db3d.BAS2_V3D(4, r), 250.0);
  EXPECT_EQ(db3d.AUXBAS2_V3D(12, r), 250.0);
  EXPECT_EQ(db3d.BAS2_V3D(11, r), 1.0);
  EXPECT_EQ(db3d.BAS2_V3D(8, r), 0.0);
}

}  // namespace
}  // namespace zelk::test3d
