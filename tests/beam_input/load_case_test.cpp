// The load cases of the beam program: loads block, fixity block, the
// boundary-condition sets and the increment card.
#include <cmath>

#include "beam_input/beam_fixture.h"

namespace zelk::testb3d {
namespace {

// Writes a small beam model followed by load-case records into a data file, runs the readers on it
// and compares loads, fixities, factors and listing text with expected values. prepare reads the
// mesh and sections, loadCase then reads the loads and fixities, and the increment tests go on
// with TERMECB3D(1), INCREM_B3D and TERMECB3D(2). The program keeps its state in shared objects
// such as ctl, elm and mdl, so tests that loop over a table of cases call resetAll before each
// row. elm holds one element at a time: BASE5O_B3D must bring the element in before its loads are
// read.
const double kRho = 7850.0, kA = 0.1 * 0.2;

// prepare has to run before loadCase, because the load records stand behind the mesh in the same
// data file.
class LoadCase : public Beam {
 protected:
  // The model of the fixture (elements 1 and 2 long) followed by `cases`.
  void prepare(const std::string& cases, const std::string& elements = kElements, double rho = kRho,
               Sizes s = {}) {
    // The one section is 0.1 by 0.2, so its area is the 0.02 of kA from which the gravity test
    // works out its weights.
    begin(model(materialCard(1, 2.0e11, 0.3, rho), elements) + cases,
          sectionFile({rectangle(-0.05, 0.05, -0.1, 0.1, 1, 1)}), s);
    // The tests with an accelerogram or a factor table write this file before they call prepare.
    ctl->FILES[5] = rt::fpad("model.din", 64);
    // ASSERT_EQ needs a function that returns void, and a failure here leaves prepare only: the
    // calling test goes on to its own checks.
    ASSERT_EQ(run([&] { sections(); }), 0) << message();
  }
  // Sum of the reference loads of element `ie` in DOF d of every node.
  double resultant(int ie, int d) {
    // Makes element ie the current one and leaves it so, which lets a caller read elm->RLOAD
    // directly after the sum.
    BASE5O_B3D(ie);
    double s = 0;
    // Loads lie node by node, six to a node: DOF 3 of the second node is at (2 - 1) * 6 + 3 = 9.
    for (int n = 1; n <= ctl->NNODE; ++n) s += elm->RLOAD((n - 1) * 6 + d, 1);
    return s;
  }
  // The result is 0 when both readers finish and non-zero when one of them ends the run, so the
  // tests of broken input use it too.
  int loadCase(int number) {
    ctl->ISTAGE = number;
    // The order follows the data file, where the loads block up to END comes before the fixity
    // block.
    return run([&] {
      LOADPSB3D();
      INPU3_B3D();
    });
  }
};

// One restrained node and no release, node 1 held in its six DOFs at value zero, then no thermal
// fixity and no convection restriction. The test of broken load cases cuts this string after 26
// characters, just behind the digit of the thermal count, so a change of its length changes that
// case as well.
const char* kFixNode1 = "1 0\n1 111111 0 0 0 0 0 0\n0\n0\n";

// The weight is the mass per length times the acceleration of the record,
// rho A g L, on beams (type 1) and axial members (type 2) alike.
TEST_F(LoadCase, GravityLoadsEveryElementByItsLengthInAllThreeDirections) {
  // The fifth value of each record makes the elements type 2; their lengths, and so the expected
  // weights, stay the same.
  const char* type2 = "1 1 0 0.0 2 2 2 1 1 2\n2 1 0 0.0 2 2 2 1 2 3\n";
  // angles and g together fill the gravity record. Three zero angles point the load along -Z,
  // while 180 90 0 turns it to -Y.
  struct Case {
    const char* angles;
    double g;
    double x, y, z;  // direction of the load
    const char* elements;
  } cases[] = {{"0 0 0", 9.81, 0, 0, -1, kElements},
               {"180 90 0", 9.81, 0, -1, 0, kElements},
               {"0 0 0", 1.62, 0, 0, -1, kElements},
               {"0 0 0", 9.81, 0, 0, -1, type2}};
  for (const Case& k : cases) {
    resetAll();
    testsupport::ScratchDir d("zelkb3dgrav");
    prepare(std::string("SELF WEIGHT\n0 1 0 1 0 0 1\n") + k.angles + " " + num(k.g) + "\nEND\n" + kFixNode1,
            k.elements);
    ASSERT_EQ(loadCase(1), 0) << message();
    for (int ie : {1, 2}) {
      // With g = 9.81 element 1 weighs 7850 * 0.02 * 9.81 * 1 = 1540.17 and element 2 twice that,
      // 3080.34.
      const double w = kRho * kA * k.g * ie;  // element ie is ie long
      EXPECT_NEAR(resultant(ie, 1), k.x * w, 1e-9) << k.angles;
      EXPECT_NEAR(resultant(ie, 2), k.y * w, 1e-9) << k.angles;
      EXPECT_NEAR(resultant(ie, 3), k.z * w, 1e-9) << k.angles;
      // Entries 3 and 9 are the Z loads of the two nodes of the element that resultant left
      // current.
      EXPECT_NEAR(elm->RLOAD(3, 1), elm->RLOAD(9, 1), 1e-9);  // half to each node
    }
  }
}

// Each loaded element takes its number, its nodes, and then six values for each of the two nodes.
TEST_F(LoadCase, DistributedLoadsScaleWithTheElementLength) {
  // Normal 50 (towards +Y for an element along +X), tangential 0, Z -100 at both nodes.
  prepare(
      "SIDE LOADS\n0 1 0 0 1 0 1\n2\n1\n1 2\n50 0 -100 0 0 0  50 0 -100 0 0 0\n2\n2 3\n"
      "50 0 -100 0 0 0  50 0 -100 0 0 0\nEND\n" +
      std::string(kFixNode1));
  ASSERT_EQ(loadCase(1), 0) << message();
  for (int ie : {1, 2}) {
    EXPECT_NEAR(resultant(ie, 1), 0.0, 1e-12);
    // Both elements carry the same values per unit length, so element 1 gets 50 * 1 = 50 and
    // element 2 gets 50 * 2 = 100.
    EXPECT_NEAR(resultant(ie, 2), 50.0 * ie, 1e-12);
    EXPECT_NEAR(resultant(ie, 3), -100.0 * ie, 1e-12);
  }
  const std::string l = listing();
  EXPECT_NE(l.find("0     NO. DE LADOS CARGAD =    2"), std::string::npos);
  // The listing echoes the element number followed by its loaded nodes, here element 2 with nodes
  // 2 and 3.
  EXPECT_NE(l.find("         2         2    3\n"), std::string::npos);
}

// Inclined members: the first value loads normal to the axis (its X-Y normal
// turned a quarter left of the tangent), the second along it; each sums to
// value times length. Element 1 runs along (3, 4) (length 5), element 2
// along (-8, 6) (length 10).
TEST_F(LoadCase, DistributedLoadsOnInclinedMembersActNormalAndAlongTheAxis) {
  const double qn = 50.0, qt = 20.0;
  // prepare takes no coordinates, so its steps are repeated here with a mesh of its own. Node 3 at
  // (-5, 10) less node 2 at (3, 4) gives the (-8, 6) of the second member.
  begin(model(materialCard(1, 2.0e11, 0.3, kRho), kElements, "1 1 1\n", "1 0 0 0\n2 3 4 0\n3 -5 10 0\n") +
            "SIDE LOADS\n0 1 0 0 1 0 1\n2\n1\n1 2\n50 20 0 0 0 0  50 20 0 0 0 0\n2\n2 3\n"
            "50 20 0 0 0 0  50 20 0 0 0 0\nEND\n" +
            kFixNode1,
        sectionFile({rectangle(-0.05, 0.05, -0.1, 0.1, 1, 1)}));
  ctl->FILES[5] = rt::fpad("model.din", 64);
  ASSERT_EQ(run([&] { sections(); }), 0) << message();
  ASSERT_EQ(loadCase(1), 0) << message();
  struct Member {
    double c, s, L;  // unit tangent and length
  } members[] = {{0.6, 0.8, 5.0}, {-0.8, 0.6, 10.0}};
  for (int ie : {1, 2}) {
    const Member& m = members[ie - 1];
    const double fx = resultant(ie, 1), fy = resultant(ie, 2);
    // The normal is (-s, c). For element 1 the global sums are fx = -0.8 * 250 + 0.6 * 100 = -140
    // and fy = 0.6 * 250 + 0.8 * 100 = 230; projected back, 0.8 * 140 + 0.6 * 230 = 250 = 50 * 5.
    EXPECT_NEAR(-m.s * fx + m.c * fy, qn * m.L, 1e-9) << "normal part of element " << ie;
    EXPECT_NEAR(m.c * fx + m.s * fy, qt * m.L, 1e-9) << "axial part of element " << ie;
    EXPECT_NEAR(resultant(ie, 3), 0.0, 1e-12);
  }
}

// Node 2 belongs to both elements. Its load may be stored with one of them only, or it would count
// twice when the elements are summed.
TEST_F(LoadCase, NodalLoadGoesToTheLowestElementThatHoldsTheNode) {
  prepare("NODAL\n0 1 1 0 0 0 1\n2\n1 2 3 4 5 6\n3\n0 0 0 0 0 0\nEND\n" + std::string(kFixNode1));
  ASSERT_EQ(loadCase(1), 0) << message();
  BASE5O_B3D(1);
  // Node 2 is the second node of element 1, hence the offset 6; the six different values 1 to 6
  // would show up a swapped DOF.
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(elm->RLOAD(6 + d, 1), d);
  // In element 2 the same node comes first, so its entries are 1 to 6 and must stay empty.
  BASE5O_B3D(2);
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(elm->RLOAD(d, 1), 0.0);
  EXPECT_NE(
      listing().find("------------------------------ LOAD NUMBER:     1 ------------------------------\n"),
      std::string::npos);
}

// The first card covers three increments of 0.1 and the second one increment of 0.2; the fifth
// increment finds no card.
TEST_F(LoadCase, IncrementCardsScaleTheLoadsAndLeaveNoDisplacementIncrement) {
  prepare(
      "NODAL\n0 5 1 0 0 0 1\n2\n1 2 3 4 5 6\n3\n0 0 0 0 0 0\nEND\n1 0\n1 111111 0.001 0 0 0 0 0\n0\n0\n"
      "3 0.1 1.0 0.01 20 0 0 0 0 2 0 0 0 0 0\n1 0.2 1.0 0.01 20 0 0 0 0 2 0 0 0 0 0\n");
  ASSERT_EQ(loadCase(1), 0) << message();
  // Running sums of the card factors: 0.1, 0.2, 0.3 and then 0.3 + 0.2 = 0.5.
  const double expected[] = {0.1, 0.2, 0.3, 0.5};
  for (int inc = 1; inc <= 4; ++inc) {
    ctl->IINCS = inc;
    // Brings the boundary-condition set of the load case into the working arrays; mode 2 at the
    // end of the loop takes the displacements back.
    TERMECB3D(1);
    int result = -1;
    ASSERT_EQ(run([&] { result = INCREM_B3D(); }), 0) << message();
    EXPECT_EQ(result, 0);
    EXPECT_NEAR(ctl->FACTA, expected[inc - 1], 1e-15);
    BASE5O_B3D(1);
    // Entry 8 is DOF 2 of node 2 in element 1, loaded with 2.0, so the total reaches 2.0 * 0.5 =
    // 1.0 in increment 4.
    EXPECT_NEAR(elm->ELOAD(8, 1), 2.0 * expected[inc - 1], 1e-14);
    EXPECT_NEAR(elm->TLOAD(8), 2.0 * expected[inc - 1], 1e-14);
    // The increment's displacement correction starts from nothing.
    for (int i = 1; i <= ctl->NEQNS; ++i) EXPECT_EQ(mdl.DDISP(i, 1), 0.0) << i;
    // Unlike the loads, the prescribed displacement takes the factor of its own increment, not the
    // sum: 0.0001 in the first three and 0.0002 in the fourth.
    EXPECT_NEAR(mdl.FIXED(1), 0.001 * (inc == 4 ? 0.2 : 0.1), 1e-18);
    TERMECB3D(2);
  }
  ctl->IINCS = 5;
  TERMECB3D(1);
  // Running out of cards is reported by the return value 1, not by ending the run, and the load
  // factor keeps its last sum.
  EXPECT_EQ(INCREM_B3D(), 1);  // end of the data file
  EXPECT_NEAR(ctl->FACTA, 0.5, 1e-15);
  EXPECT_NE(listing().find("0  FACTOR DE CARGA       =   0.50000"), std::string::npos);
}

TEST_F(LoadCase, FixityCodesAndReleases) {
  // The code is read from the right, with missing leading digits as zeros: 111 holds DOFs 4 to 6
  // and 10 holds DOF 5 alone.
  struct Case {
    const char* code;
    int flags;  // DOFs 1..6 as digits
  } cases[] = {{"111111", 111111}, {"111", 111}, {"0", 0}, {"10", 10}};
  for (const Case& k : cases) {
    resetAll();
    testsupport::ScratchDir d("zelkb3dfix");
    // The header 1 1 announces one restrained node and one release. The release record names node
    // 2, code 000111 and element 1.
    prepare(std::string("NONE\n0 1 0 0 0 0 1\nEND\n1 1\n2 ") + k.code + " 1 2 3 4 5 6\n2 000111 1\n0\n0\n");
    ASSERT_EQ(loadCase(1), 0) << message();
    int flags = 0;
    // Packs the six flags of node 2 back into one decimal number; leading zeros vanish, which is
    // why 000111 compares equal to 111.
    for (int i = 1; i <= 6; ++i) flags = 10 * flags + mdl.IFFIXM(6 + i, 1);
    EXPECT_EQ(flags, k.flags) << k.code;
    EXPECT_EQ(mdl.FIXEMM(6 + 4), 4.0);  // values are kept for every DOF
    EXPECT_EQ(mdl.IFFIXM(6 + 1, 2), mdl.IFFIXM(6 + 1, 1));
    // Code 000111 releases the rotations only, so DOF 3 stays coupled and DOF 4 is free.
    EXPECT_EQ(mdl.IFLIB(6 + 3), 0);
    EXPECT_EQ(mdl.IFLIB(6 + 4), 1);
    EXPECT_EQ(mb3.LIBEL(1), 1);
  }
}

TEST_F(LoadCase, ReleasedSupportLeavesNoLoadAndThermalFixityNone) {
  // Load case 1: X load 7 at node 1, Z load 5 at node 3; nodes 1 and 3 held,
  // node 1 also thermally. Load case 2: no new loads, node 3 released, no
  // thermal fixity.
  prepare(
      "FIRST\n0 1 1 0 0 0 1\n1\n7 0 0 0 0 0\n3\n0 0 5 0 0 0\nEND\n2 0\n1 111111 0 0 0 0 0 0\n"
      "3 111111 0 0 0 0 0 0\n1\n1 20.0\n0\n1 1.0 1.0 0.01 20 0 0 0 0 2 0 0 0 0 0\n"
      "SECOND\n0 1 0 0 0 0 1\nEND\n1 0\n1 111111 0 0 0 0 0 0\n0\n0\n");
  ASSERT_EQ(loadCase(1), 0) << message();
  // The single card has factor 1.0, so this increment puts the full loads into TLOAD before the
  // second case changes the supports.
  ctl->IINCS = 1;
  TERMECB3D(1);
  ASSERT_EQ(INCREM_B3D(), 0);
  TERMECB3D(2);
  BASE5O_B3D(2);
  // Node 3 is the second node of element 2, and its Z load is entry 6 + 3 = 9. Without this value
  // the zeros checked below would prove nothing.
  ASSERT_EQ(elm->TLOAD(9), 5.0);
  // Reading goes on in the same data file, right behind the increment card of the first case.
  ASSERT_EQ(loadCase(2), 0) << message();
  BASE5O_B3D(2);
  for (int w = 7; w <= 12; ++w) EXPECT_EQ(elm->TLOAD(w), 0.0) << w;  // node 3 released
  BASE5O_B3D(1);
  EXPECT_EQ(elm->TLOAD(1), 7.0);  // the dropped thermal fixity touches no force
  EXPECT_EQ(mdl.IFFIXT(1, 2), 0);
}

TEST_F(LoadCase, AccelerogramResampledToTheTimeStep) {
  testsupport::writeFile(
      "model.din", "1 0.05 5 4 0 0 0 0.25 0.5 0 0 0.5 0 0 0\n3 2.0 1\nGROUND\n0 0 0\n0.1 1 -1\n0.2 0 0\n");
  prepare("QUAKE\n0 1 0 0 0 1 1\nEND\n" + std::string(kFixNode1));
  ASSERT_EQ(loadCase(1), 0) << message();
  // The step is 0.05 and the record has points at 0, 0.1 and 0.2. Step 2 lies halfway up the first
  // segment: 0.5 * 2 = 1.
  const double rows[] = {0, 1, 2, 1, 0};  // scaled by 2
  for (int j = 1; j <= 5; ++j) {
    EXPECT_NEAR(mdl.ACL(j, 1), rows[j - 1], 1e-12) << j;
    EXPECT_NEAR(mdl.ACL(j, 2), -rows[j - 1], 1e-12) << j;
  }
  EXPECT_EQ(ctl->ILASTI, 4);
  // The factors are 1 up to step ILASTI = 4 and 0 after it.
  EXPECT_EQ(mdl.FACTDM(5), 0.0);
  EXPECT_EQ(mdl.FACTDM(4), 1.0);
  EXPECT_DOUBLE_EQ(cb3->TOFFS, 0.5);
}

// A record sampled more finely than the time step: each step interpolates
// in the segment that holds its time (a zigzag between 0 and 1 every 0.1).
TEST_F(LoadCase, FinelySampledAccelerogramInterpolatesItsOwnSegment) {
  std::string din = "1 0.25 5 4 0 0 0 0.25 0.5 0 0 0.5 0 0 0\n11 1.0 1\nGROUND\n";
  const char* times[] = {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"};
  // Odd points carry 1 and -1, even ones 0 and 0. Time 0.25 lies between 0 at 0.2 and 1 at 0.3,
  // which gives 0.5; time 0.5 hits an odd point and gives 1.
  for (int k = 0; k <= 10; ++k) din += std::string(times[k]) + (k % 2 ? " 1 -1\n" : " 0 0\n");
  testsupport::writeFile("model.din", din);
  prepare("QUAKE\n0 1 0 0 0 1 1\nEND\n" + std::string(kFixNode1));
  ASSERT_EQ(loadCase(1), 0) << message();
  const double rows[] = {0, 0.5, 1, 0.5, 0};  // t = 0, 0.25, 0.5, 0.75, 1
  for (int j = 1; j <= 5; ++j) {
    EXPECT_NEAR(mdl.ACL(j, 1), rows[j - 1], 1e-12) << j;
    EXPECT_NEAR(mdl.ACL(j, 2), -rows[j - 1], 1e-12) << j;
  }
}

TEST_F(LoadCase, ThermalFixitiesAndConvectionRestrictions) {
  // Slot 57 (read 9) of the material: 2.5, taken by the restriction's value.
  std::vector<std::string> lines = testsupport::splitLines(materialCard(1, 2.0e11, 0.3, kRho));
  lines[8] = "0 0 2.5 0 0 0 0 0 0 0";
  std::string card;
  for (const std::string& l : lines) card += l + "\n";
  // After the held node come two thermal fixities, then one convection restriction: element 2, its
  // nodes 2 and 3, and the value 4.0.
  begin(model(card) + "T\n0 1 0 0 0 0 1\nEND\n1 0\n1 111111 0 0 0 0 0 0\n2\n1 25.7\n3 -3.9\n1\n2\n2 3\n4.0\n",
        sectionFile({rectangle(-0.05, 0.05, -0.1, 0.1, 1, 1)}));
  ASSERT_EQ(run([&] { sections(); }), 0) << message();
  ASSERT_EQ(loadCase(1), 0) << message();
  // The stored temperatures are whole numbers, while the listing checked below still shows
  // 25.700000.
  EXPECT_EQ(mdl.FIXEMT(1), 25);  // truncated toward zero
  EXPECT_EQ(mdl.FIXEMT(3), -3);
  EXPECT_EQ(mdl.IFFIXT(3, 1), 1);
  EXPECT_EQ(mdl.IFFIXT(2, 1), 0);
  EXPECT_EQ(mdl.ICONVE(1, 1), 2);
  EXPECT_EQ(mdl.ICONVE(1, 3), 3);
  const std::string l = listing();
  EXPECT_NE(l.find("\n    1      25.700000\n"), std::string::npos);
  // The second column is the value times the negative of the material slot: -2.5 * 4.0 = -10.
  EXPECT_NE(l.find("\n         2         2    3\n     4.000   -10.000\n     4.000   -10.000\n"),
            std::string::npos)
      << l;
}

TEST_F(LoadCase, LoadFactorTableOfADynamicLoadCase) {
  testsupport::writeFile("model.din", "0 0.1 4 10 0 0 0 0.25 0.5 0 0 0 0 0 3\n0.1 0\n0.3 0\n0.6 0\n1.0 0\n");
  prepare("TABLE\n0 1 0 0 0 1 1\nEND\n" + std::string(kFixNode1));
  ASSERT_EQ(loadCase(1), 0) << message();
  // The table holds running totals and the program stores their differences: 0.1, 0.3 - 0.1 = 0.2,
  // 0.6 - 0.3 = 0.3 and 1.0 - 0.6 = 0.4; steps past the table get 0.
  const double dm[] = {0.1, 0.2, 0.3, 0.4, 0, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(mdl.FACTDM(i), dm[i - 1], 1e-15) << i;
  int flags = 0;
  // Collects the ten flags as decimal digits, the first step leftmost; even ten ones would fit a
  // 32-bit int.
  for (int i = 1; i <= 10; ++i) flags = 10 * flags + static_cast<int>(mdl.FLEC(i, 3));
  EXPECT_EQ(flags, 1010010010);  // steps 1, 3, 6 and 9
  EXPECT_EQ(ctl->ILASTI, 10);
}

TEST_F(LoadCase, IncrementCardOptions) {
  // status counts only as zero or non-zero. The two large-displacement rows differ in one value of
  // the card, 1 against 2, and only the 2 is accepted.
  struct Case {
    const char* name;
    const char* cards;
    int large;
    int status;
    const char* listing;
  } cases[] = {
      {"arc-length pairs", "1 0.1 1 0.01 20 0 0 0 0 2 5 0.5 2 0 0\n1 2\n3 4\n", 0, 0,
       "0  PARES DE PUNTOS ARC-LENGTH\n     1     2\n     3     4\n"},
      {"pairs missing", "1 0.1 1 0.01 20 0 0 0 0 2 5 0.5 2 0 0\n1 2\n", 0, 1,
       "  >>>> ERROR EN LA LECTURA DE PARES DE PUNTOS"},
      {"large displacements need Newton-Raphson", "1 0.1 1 0.01 20 0 0 0 0 1 0 0 0 0 0\n", 1, 1,
       ">>>> ERROR EN GRANDES DEF. UTILIZAR NEWTON-RAPHSON"},
      {"large displacements with a new tangent each iteration", "1 0.1 1 0.01 20 0 0 0 0 2 0 0 0 0 0\n", 1, 0,
       "  LARGE =    1"},
  };
  for (const Case& k : cases) {
    resetAll();
    testsupport::ScratchDir d("zelkb3dinc");
    Sizes s;
    s.large = k.large;
    prepare("NONE\n0 1 0 0 0 0 1\nEND\n" + std::string(kFixNode1) + k.cards, kElements, kRho, s);
    ASSERT_EQ(loadCase(1), 0) << message();
    ctl->IINCS = 1;
    TERMECB3D(1);
    // The return value of INCREM_B3D is ignored here; what counts is whether the run was ended.
    EXPECT_EQ(run([] { INCREM_B3D(); }) != 0, k.status != 0) << k.name << ": " << message();
    EXPECT_NE(d.read("listing.sal").find(k.listing), std::string::npos) << k.name;
  }
}

TEST_F(LoadCase, BoundaryConditionSetsTravelBetweenIncrements) {
  prepare("NONE\n0 1 0 0 0 0 1\nEND\n" + std::string(kFixNode1));
  ASSERT_EQ(loadCase(1), 0) << message();
  // Sets the factors of the load case by hand after reading, so that the copies below can be told
  // from values the reader left.
  mdl.FACTDM(3) = 0.25;
  ctl->FACTM = 1.5;
  TERMECB3D(1);
  EXPECT_EQ(mdl.FACTD(3), 0.25);
  EXPECT_EQ(ctl->FACTA, 1.5);
  EXPECT_EQ(mdl.IFFIX(1, 1), 1);
  mdl.TDISP(4, 2) = 3.0;
  // Changes the working factor to 9.0 so that a copy back would overwrite the 0.25 and be noticed.
  mdl.FACTD(3) = 9.0;
  TERMECB3D(2);
  EXPECT_EQ(mdl.TDISPM(4, 2), 3.0);
  EXPECT_EQ(mdl.FACTDM(3), 0.25);  // factors travel one way only
}

// Load cases that end the run, each with a message naming the record.
TEST_F(LoadCase, BrokenLoadCasesEndTheRunWithAClearMessage) {
  const char* type2 = "1 1 0 0.0 2 2 2 1 1 2\n2 1 0 0.0 2 2 2 1 2 3\n";
  // console must occur in the message of the stopped run; a null listing means that no listing
  // text is checked for that row.
  struct Case {
    const char* name;
    std::string cases;
    const char* elements;
    double rho;
    const char* console;
    const char* listing;
  } cases[] = {
      {"distributed load on a truss", "S\n0 1 0 0 1 0 1\n1\n1\n1 2\n0 0 1 0 0 0 0 0 1 0 0 0\nEND\n", type2,
       kRho, "ON ELEMENT 1 OF TYPE 2", "ELEM. DE RETICUL. CON CARGA DISTRIBUIDA ? -- !NO!"},
      {"gravity without mass", "G\n0 1 0 1 0 0 1\n0 0 0 1\nEND\n", kElements, 0.0,
       "SECTION 1 OF ELEMENT 1 HAS NO MASS", nullptr},
      {"nodal load on node 9", "N\n0 1 1 0 0 0 1\n9\n", kElements, kRho, "nodal load on node 9, outside 1..3",
       nullptr},
      {"node twice in the fixity list",
       "N\n0 1 0 0 0 0 1\nEND\n2 0\n1 111111 0 0 0 0 0 0\n1 111 0 0 0 0 0 0\n0\n0\n", kElements, kRho,
       "error 25 x 1", " *** DIAGNOSTIGO DE CHECK3, ERROR 25      ASOCIADO CON EL NUMERO    1"},
      {"no restrained node", "N\n0 1 0 0 0 0 1\nEND\n0 0\n0\n0\n", kElements, kRho, "error 21 x 1",
       "CHECK3, ERROR 21"},
      {"restrained node 9", "N\n0 1 0 0 0 0 1\nEND\n1 0\n9 111111 0 0 0 0 0 0\n", kElements, kRho,
       "names node 9, outside 1..3", "NODO RESTRINGIDO FUERA"},
      {"too many restrained nodes", "N\n0 1 0 0 0 0 1\nEND\n19 0\n", kElements, kRho,
       "19 restrained nodes, more than NPOIN*MDOFN 18",
       "*** DIAG. DE INPU2, NUMERO DE RESTRICCIONES > NPOIN*MDOFN"},
      {"release on element 5", "N\n0 1 0 0 0 0 1\nEND\n1 1\n1 111111 0 0 0 0 0 0\n2 1 5\n", kElements, kRho,
       "names element 5, outside 1..2", nullptr},
      {"thermal node twice",
       "N\n0 1 0 0 0 0 1\nEND\n" + std::string("2 0\n1 1 0 0 0 0 0 0\n3 1 0 0 0 0 0 0\n2\n1 10\n1 20\n0\n"),
       kElements, kRho, "CHECKT", "DIAGNOSTIGO DE CHECKT, ERROR 25"},
      {"too many convection restrictions",
       "N\n0 1 0 0 0 0 1\nEND\n" + std::string(kFixNode1).substr(0, 26) + "0\n19\n", kElements, kRho,
       "MAXIMO NUMERO DE RESTR. CONV/RAD SUPERADO", "MAXIMO NUMERO DE RESTR. CONV/RAD SUPERADO"},
      {"file ends in the header", "N\n0 1 0\n", kElements, kRho, "the header record of the loads block",
       nullptr},
  };
  for (const Case& k : cases) {
    resetAll();
    testsupport::ScratchDir d("zelkb3dbadlc");
    // The mesh must read without error in each row, so that the failure checked next comes from
    // the load case. rho = 0 still passes here and fails only when gravity needs a mass.
    prepare(k.cases, k.elements, k.rho);
    EXPECT_NE(loadCase(1), 0) << k.name;
    EXPECT_NE(message().find(k.console), std::string::npos) << k.name << ": " << message();
    if (k.listing) {
      EXPECT_NE(d.read("listing.sal").find(k.listing), std::string::npos) << k.name;
    }
  }
}

}  // namespace
}  // namespace zelk::testb3d
