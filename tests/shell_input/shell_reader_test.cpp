// The shell part of a data file read into the shell data: the model, the
// composite and state tables, the loads, fixities and increment lines of a
// phase, and the run end of every broken file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "shell/model/shell_allocate.h"
#include "shell_input/shell_reader_fixture.h"

namespace zelk::testsupport {
namespace {

using ShellInput = ShellReader;

std::string replaceLine(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
std::string cutBefore(const std::string& text, const std::string& from) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.substr(0, at);
}

TEST_F(ShellInput, ModelAndCompositeTables) {
  ASSERT_EQ(read(fixture()).status, -1);
  // Element records, the second read over two lines.
  const ShellElementRecord& e2 = shl.VBAS5SH(2);
  EXPECT_EQ(e2.IMATC, 1);
  EXPECT_EQ(e2.IFASE, 2);
  EXPECT_EQ(e2.ENOD(1), 2);
  EXPECT_EQ(e2.ENOD(2), 4);
  EXPECT_EQ(e2.ENOD(3), 3);
  EXPECT_EQ(e2.FRACL, 0.25);
  EXPECT_EQ(e2.BFACT.size(), 18u);
  // Nodes given out of order.
  EXPECT_EQ(shl.COORD(1, 4), 2.5);
  EXPECT_EQ(shl.COORD(2, 3), 1.0);
  // Areas in the default frame (the XY plane) and their sums at the nodes.
  EXPECT_NEAR(shl.VBAS5SH(1).EAREA, 1.0, 1e-15);
  EXPECT_NEAR(e2.EAREA, 1.45, 1e-15);
  EXPECT_NEAR(shl.ARSUELEM(2), 2.45, 1e-15);
  EXPECT_EQ(shl.I_AREA(5), 7);
  EXPECT_EQ(shl.J_AREA(shl.I_AREA(3)), 1);
  EXPECT_EQ(shl.J_AREA(shl.I_AREA(3) + 1), 2);
  // Layers 0.01 (P, one material) and 0.03 (SP, two), stacked from -t/2.
  EXPECT_NEAR(shl.J_THTOT(1), 0.04, 1e-17);
  EXPECT_NEAR(shl.J_ZHLAY(1), -0.015, 1e-17);
  EXPECT_NEAR(shl.J_ZHLAY(2), 0.005, 1e-17);
  EXPECT_NEAR(shl.J_PVLAY(2), 0.75, 1e-15);
  EXPECT_EQ(shl.J_TYLAY(2), "SP  ");
  EXPECT_EQ(shl.I_MATS(3), 3);
  EXPECT_EQ(shl.J_MATS(3), 2);
  EXPECT_EQ(shl.J_SPDFLAG(3, 2), 1);
  EXPECT_EQ(shl.J_SPDFLAG(4, 2), 0);
  EXPECT_EQ(shl.NSTRUCMATC, 1);
  EXPECT_EQ(shl.STRUCMATC(1).EL_NLAY(3), 4);  // position 1: material 1; position 2: materials 1, 2
  // Stage records: element 2 becomes active in stage 2.
  ASSERT_EQ(shl.J_FASE.size(), 1u);
  EXPECT_EQ(shl.J_FASE(1).NELFASE, 1);
  EXPECT_EQ(shl.J_FASE(1).ELEMENTS(1), 2);
  // State databases: 2 layers per element, 3 points per element.
  EXPECT_EQ(shellSlotCount(), 4);
  EXPECT_EQ(shellPointCount(), 6);
  EXPECT_EQ(shl.J_BAS1MS.extent(1), 19 * 6);
  EXPECT_EQ(shl.J_BAS2MS.extent(1), 53 * 6);
}

// Fractions whose decimal sum is 1 may add up to a little more in binary
// (0.33 + 0.56 + 0.11 is 1 + 2e-16): they fill the layer, no more.
TEST_F(ShellInput, FractionsWhoseDecimalSumIsOneAreTakenAsTheWholeLayer) {
  ASSERT_EQ(0.33 + 0.56 + 0.11, 1.0 + 2.220446049250313e-16);
  // Three materials: the fixture's second card again as the third.
  std::string text = replaceLine(fixture(), "1 1 1.0", "3 1 0.33 2 0.56 3 0.11");
  const std::size_t from = text.find("!\n\n2\n"), to = text.find("END_MATERIALS");
  ASSERT_NE(from, std::string::npos);
  text.insert(to, replaceLine(text.substr(from, to - from), "\n2\n", "\n3\n"));
  ShellSizes three;
  three.NMATS = 3;
  ASSERT_EQ(read(text, three).status, -1);
  EXPECT_EQ(shl.I_MATS(2), 3);
  EXPECT_EQ(shl.J_PARTV(2), 0.56);
  EXPECT_EQ(shl.J_MATS(3), 3);
}

TEST_F(ShellInput, MaterialsAndStartingState) {
  ASSERT_EQ(read(fixture()).status, -1);
  EXPECT_EQ(shl.MATERIALNAME(1).TEXT.substr(0, 10), "STEELPLATE");
  EXPECT_EQ(shl.MATERIALNAME(1).LEN, 10);
  EXPECT_EQ(shl.MATERIALNAME(2).TEXT.substr(0, 10), "Sim-Mat02 ");
  EXPECT_EQ(shl.MATERIALNAME(2).LEN, 9);
  EXPECT_NEAR(shl.PROPS(6, 1), M_PI / 6.0, 1e-15);  // friction angle to radians
  // Slope 1.0 of a modulus 200000 becomes 1 / (1 - 1/200000).
  EXPECT_NEAR(shl.PROPS(11, 1), 1.0 / (1.0 - 1.0 / 200000.0), 1e-15);
  // Starting values: law 5 takes slot 7 at position 8, law 0 slot 30; the
  // elastic flag (position 9) is 1 for every point, in both columns.
  auto db2 = [](int p, int q, int g) { return shl.J_BAS2MS(53 * (p - 1) + q, g); };
  EXPECT_EQ(db2(1, 8, 1), 2.5);
  EXPECT_EQ(db2(3, 8, 2), 9.0);   // third point: second material of the SP layer
  EXPECT_EQ(db2(2, 16, 1), 9.0);  // first point of the SP layer: slot 30 of material 1
  for (int p = 1; p <= 6; ++p) {
    EXPECT_EQ(db2(p, 9, 1), 1.0) << p;
    EXPECT_EQ(db2(p, 9, 2), 1.0) << p;
    EXPECT_EQ(db2(p, 10, 2), 0.0) << p;
  }
  const std::string out = listing();
  EXPECT_NE(out.find("      INTEGRATION ALGORITHM.........................:  GENER. DAMAGE"),
            std::string::npos);
  EXPECT_NE(out.find("      YOUNG MODULUS FOR OTHOTROPY...................:    0.200000E+06(ExxO)"),
            std::string::npos);
  EXPECT_NE(out.find("      DAMAGE MODEL"), std::string::npos);
}

TEST_F(ShellInput, PhaseLoadsFixitiesAndIncrementLines) {
  ASSERT_EQ(read(fixture()).status, -1);
  ASSERT_EQ(shl.BC_DATA.size(), 1u);
  const ShellPhaseRecord& ph = shl.BC_DATA(1);
  EXPECT_EQ(ph.ISTAGE, 2);
  EXPECT_EQ(ph.NINCR, 3);
  EXPECT_EQ(ph.NLINES, 2);
  EXPECT_EQ(ph.INCREMENTDATA(5, 2), 20.0);
  EXPECT_EQ(ctl->ILAST, 1);
  // Mass per unit area: 0.01 x 7.8 + 0.03 x (0.6 x 7.8 + 0.4 x 2.7).
  const double m = 0.01 * 7.8 + 0.03 * (0.6 * 7.8 + 0.4 * 2.7);
  const double g1 = -9.81 * 1.0 * m / 3.0, g2 = -9.81 * 1.45 * m / 3.0;
  const double face = 1.45 * -100.0 / 3.0;
  auto z = [&](int n) { return ph.J_RHS(6 * (n - 1) + 3); };
  EXPECT_NEAR(z(1), g1, 1e-12);
  EXPECT_NEAR(z(2), 10.0 + g1 + g2 + face, 1e-12);
  EXPECT_NEAR(z(3), g1 + g2 + face, 1e-12);
  EXPECT_NEAR(z(4), -5.0 + g2 + face, 1e-12);
  EXPECT_EQ(ph.J_RHS(6 * 3 + 1), 0.0);
  // Node 1 clamped, node 3 held in translation: 24 - 9 equations in DOF order.
  EXPECT_EQ(ph.IPERM(6), 0);
  EXPECT_EQ(ph.IPERM(7), 1);
  EXPECT_EQ(ph.IPERM(15), 0);
  EXPECT_EQ(ph.IPERM(16), 7);
  EXPECT_EQ(ph.IPERM(24), 15);
  EXPECT_EQ(ctl->IDINA, 0);
  EXPECT_FALSE(rt::isOpen(1));
  const std::string out = listing();
  EXPECT_NE(out.find(std::string(30, '-') + " LOAD NUMBER:     1 " + std::string(30, '-')),
            std::string::npos);
  EXPECT_NE(out.find("    1       1      0.250     1     1     3     1     1     1     2     3      0.000    "
                     "  0.000      0.000"),
            std::string::npos);
  EXPECT_NE(out.find("0FIRST PHASE"), std::string::npos);
}

// A local pressure on an inclined element acts along the element normal,
// and the projected areas do not depend on the node order.
TEST_F(ShellInput, FaceLoadsOnAnInclinedElementFollowItsNormal) {
  // One element tilted about the X axis by 30 degrees: its default frame has
  // x = global X and z = (0, -sin 30, cos 30).
  const double s = 0.5, c = std::sqrt(3.0) / 2.0;
  std::string t = fixture();
  char yz[64];
  std::snprintf(yz, sizeof yz, " %.17g %.17g", c, s);
  t = replaceLine(t, "3 0.0 1.0 0.0", std::string("3 0.0") + yz);
  t = replaceLine(t, "4 2.5 1.2 0.0", std::string("4 2.0") + yz);
  t = replaceLine(t, "2 1 0\n0 0 -100.0", "1 1 0\n0 0 -100.0");
  ASSERT_EQ(read(t).status, -1);
  const ShellPhaseRecord& ph = shl.BC_DATA(1);
  const double A = shl.VBAS5SH(1).EAREA;
  EXPECT_NEAR(A, 1.0, 1e-15);
  // Node 1 carries only this face load among the loads of the phase (with its gravity).
  const double m = 0.01 * 7.8 + 0.03 * (0.6 * 7.8 + 0.4 * 2.7), grav = -9.81 * A * m / 3.0;
  EXPECT_NEAR(ph.J_RHS(1), 0.0, 1e-12);
  EXPECT_NEAR(ph.J_RHS(2), -100.0 * A / 3.0 * -s, 1e-9);
  EXPECT_NEAR(ph.J_RHS(3), -100.0 * A / 3.0 * c + grav, 1e-9);

  double ax = 0, ay = 0, az = 0;
  DKTOPTEVALELEMENTAREAPROYECTED(1, ax, ay, az);
  EXPECT_NEAR(ay, A * s, 1e-15);
  EXPECT_NEAR(az, A * c, 1e-15);
  std::swap(shl.VBAS5SH(1).ENOD(2), shl.VBAS5SH(1).ENOD(3));
  double bx = 0, by = 0, bz = 0;
  DKTOPTEVALELEMENTAREAPROYECTED(1, bx, by, bz);
  EXPECT_EQ(by, ay);
  EXPECT_EQ(bz, az);
}

struct Broken {
  const char* name;
  std::function<std::string(const std::string&)> edit;
  const char* says;
  ShellSizes sizes = {};
};

TEST_F(ShellInput, BrokenFilesEndTheRunWithAMessage) {
  const std::vector<Broken> cases = {
      {"end in the element block", [](auto t) { return cutBefore(t, "  2 4 3"); },
       "end of file in element record 2"},
      {"letter in an element record",
       [](auto t) { return replaceLine(t, "1 1 0 0.25 1 1 3", "1 x 0 0.25 1 1 3"); },
       "found \"x\" in element record 1"},
      {"node outside the mesh", [](auto t) { return replaceLine(t, "  2 4 3", "  2 9 3"); },
       "node 2 of element record 2 is 9, outside 1..4"},
      {"four-node element",
       [](auto t) { return replaceLine(t, "0.25 1 1 3 1 1 1 2 3", "0.25 1 1 4 1 1 1 2 3"); },
       "the node count of element record 1 is 4, outside 3..3"},
      {"unknown composite", [](auto t) { return replaceLine(t, "1 1 0 0.25", "1 3 0 0.25"); },
       "the composite of element record 1 is 3, outside 1..1"},
      {"too many layers", [](auto t) { return replaceLine(t, "1 2\nP", "1 3\nP"); },
       "the layer count of composite 1 is 3, outside 0..2"},
      {"material outside the block", [](auto t) { return replaceLine(t, "1 1 1.0", "1 5 1.0"); },
       "material 1 of layer 1 of composite 1 is 5, outside 1..2"},
      {"P fractions above the whole layer", [](auto t) { return replaceLine(t, "1 1 1.0", "2 1 0.6 2 0.6"); },
       "the volume fractions of layer 1 of composite 1 add up to 1.2, more than the whole layer"},
      {"P fractions 0.6 + 0.401, past round-off",
       [](auto t) { return replaceLine(t, "1 1 1.0", "2 1 0.6 2 0.401"); },
       "the volume fractions of layer 1 of composite 1 add up to 1.001, more than the whole layer"},
      // Another kind would read no material record, and every record after
      // it one record late.
      {"P in lower case", [](auto t) { return replaceLine(t, "P 0.01 0 0 0", "p 0.01 0 0 0"); },
       "line 5: unknown mixing rule of a composite layer: the kind \"p\" of layer 1 of composite 1 is not P"},
      {"NT, a kind of the 3D program", [](auto t) { return replaceLine(t, "'SP' 0.03", "NT 0.03"); },
       "line 7: unknown mixing rule of a composite layer: the kind \"NT\" of layer 2 of composite 1 is not "
       "P"},
      {"SP fractions above the whole layer",
       [](auto t) { return replaceLine(t, "1 0.6 2 0.4 1 1 1", "1 0.6 2 0.7 1 1 1"); },
       "the volume fractions of layer 2 of composite 1 add up to 1.3, more than the whole layer"},
      {"SP fraction 0", [](auto t) { return replaceLine(t, "1 0.6 2 0.4 1 1 1", "1 1.0 2 0 1 1 1"); },
       "the volume fraction 0 of material 2 of layer 2 of composite 1 is not above 0"},
      {"negative fraction", [](auto t) { return replaceLine(t, "1 1 1.0", "2 1 1.4 2 -0.4"); },
       "the volume fraction -0.4 of material 2 of layer 1 of composite 1 is below 0"},
      {"layers without thickness",
       [](auto t) { return replaceLine(replaceLine(t, "P 0.01", "P 0.0"), "'SP' 0.03", "'SP' 0.0"); },
       "total thickness of 0"},
      {"node number outside the mesh",
       [](auto t) { return replaceLine(t, "4 2.5 1.2 0.0", "5 2.5 1.2 0.0"); },
       "the node number of node record 4 is 5, outside 1..4"},
      {"end in a material card", [](auto t) { return cutBefore(t, "0.3 200000."); },
       "end of file in the anisotropy record of material 1"},
      {"material number outside the block", [](auto t) { return replaceLine(t, "!\n\n2\n", "!\n\n7\n"); },
       "the material number of material card 2 is 7, outside 1..2"},
      {"missing closing line", [](auto t) { return cutBefore(t, "END_MATERIALS"); },
       "the closing line of the material block"},
      {"collinear element", [](auto t) { return replaceLine(t, "4 2.5 1.2 0.0", "4 -2.0 2.0 0.0"); },
       "element 2 (nodes 2, 4, 3) has coincident or collinear nodes"},
      {"frame against the node order",
       [](auto t) { return replaceLine(t, "1 2 3 0.0 0.0 0.0", "1 2 3 0.0 3.141592653589793 0.0"); },
       "element 1 (nodes 1, 2, 3): its Euler angles give a frame whose z axis opposes the node order"},
      {"end in the point loads", [](auto t) { return cutBefore(t, "4\n0 0 -5.0"); },
       "end of file in a node record of the point loads of load phase 1"},
      {"point load on a node outside", [](auto t) { return replaceLine(t, "2\n0 0 10.0", "7\n0 0 10.0"); },
       "the node of a point load of load phase 1 is 7, outside 1..4"},
      {"face load on an element outside", [](auto t) { return replaceLine(t, "2 1 0\n", "3 1 0\n"); },
       "the element of face load 1 of load phase 1 is 3, outside 1..2"},
      {"face load system code", [](auto t) { return replaceLine(t, "2 1 0\n", "2 4 0\n"); },
       "the system code of face load 1 of load phase 1 is 4, outside 0..1"},
      {"fixity on a node outside", [](auto t) { return replaceLine(t, "3 111000", "8 111000"); },
       "the node of fixity record 2 of load phase 1 is 8, outside 1..4"},
      {"no increments", [](auto t) { return replaceLine(t, "1 3 1 1 0 1", "1 0 1 1 0 1"); },
       "gives 0 increments (at least 1 expected)"},
      {"increment lines past the count", [](auto t) { return replaceLine(t, "\n2 1.0 1.0", "\n4 1.0 1.0"); },
       "add up to 4 increments, more than the 3"},
      {"increment line of no increments", [](auto t) { return replaceLine(t, "\n2 1.0 1.0", "\n0 1.0 1.0"); },
       "increment line 1 of load phase 1 runs 0"},
      {"end in the increment lines", [](auto t) { return cutBefore(t, "1 1.0 1.0 1e-3"); },
       "end of file in increment line 2 of load phase 1"},
      {"a second phase that is not there", [](auto t) { return replaceLine(t, "G6\n1\n", "G6\n2\n"); },
       "end of file where the title of load phase 2 was expected"},
      {"node count of the header above the limit", [](auto t) { return t; }, "node count 400000000",
       ShellSizes{400000000}},
  };
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.name);
    clearAll();
    rt::resetChannels();
    const rt::RunStop stop = read(b.edit(fixture()), b.sizes);
    EXPECT_NE(stop.status, 0);
    EXPECT_NE(stop.status, -1);
    EXPECT_NE(stop.message.find(b.says), std::string::npos) << stop.message;
  }
}

}  // namespace
}  // namespace zelk::testsupport

namespace zelk::testsupport {
namespace {

TEST_F(ShellInput, MemoryLogAndKinematicsVariants) {
  ASSERT_EQ(read(fixture()).status, -1);
  std::string log = memoryLog();
  // One stage record listing one element: 8 + 52 bytes.
  EXPECT_NE(log.find("J_FASE         60.00  bytes"), std::string::npos) << log;
  for (const char* label : {"VBAS5sh", "J_Bas2Ms", "I_Lay", "StrucMATC", "BC_Data", "El_StrucComp"})
    EXPECT_NE(log.find(label), std::string::npos) << label;
  EXPECT_EQ(log.find("COORD_Reference"), std::string::npos);
  // Corotational: no database-2, the corotational copies of the coordinates.
  clearAll();
  rt::resetChannels();
  ShellSizes s;
  s.LARGE = 2;
  ASSERT_EQ(read(fixture(), s).status, -1);
  log = memoryLog();
  EXPECT_EQ(log.find("J_Bas2Ms"), std::string::npos);
  EXPECT_NE(log.find("COORD_Reference"), std::string::npos);
  EXPECT_EQ(shl.J_BAS1MS.extent(1), 13 * 6);
  EXPECT_EQ(shl.COORD_ITERATED(1, 4), 2.5);
  EXPECT_EQ(shl.VBAS5SH(1).BFACT.size(), 0u);
  EXPECT_EQ(shl.BC_DATA(1).IPERM_CO(7), 1);
}

TEST(ShellSetUp, RunRecordsAndTheGidSwitch) {
  for (auto [echo, sw] : {std::pair{0, "false"}, {1, "false"}, {2, "true "}}) {
    ctl->reset();
    RunRecords R;
    R.CTRL(2) = 0, R.CTRL(6) = 4, R.CTRL(14) = echo, R.CTRL(25) = 3, R.CTRL(26) = 2;
    R.RUNCON(7) = 2;
    DKTOPT_SETS_UP_INITIAL_DATA(R);
    EXPECT_EQ(ctl->POST_SW, sw);
    EXPECT_EQ(ctl->NPOIN, 4);
    EXPECT_EQ(ctl->NNODM, 3);
    EXPECT_EQ(ctl->NFASE, 2);
    EXPECT_EQ(ctl->IINCS, 0);
  }
  ctl->reset();
}

}  // namespace
}  // namespace zelk::testsupport

namespace zelk::testsupport {
namespace {

// Composites grouped by layer count, and the simple materials met at each
// layer position of a group, ascending and once each.
TEST_F(ShellInput, CompositeGroups) {
  rt::open(3, "case.mem");
  ctl->NMATC = 3, ctl->NMATS = 5, ctl->NELEM = 2;
  const int layers[4] = {0, 2, 3, 2};
  // Materials by global layer: composite 1: {4, 2}, {1}; composite 2: {3},
  // {3}, {5}; composite 3: {2}, {5, 1}.
  const std::vector<std::vector<int>> mats = {{4, 2}, {1}, {3}, {3}, {5}, {2}, {5, 1}};
  shl.NULAY.allocate(3);
  shl.I_LAY.allocate(4);
  for (int c = 1; c <= 3; ++c) shl.NULAY(c) = layers[c], shl.I_LAY(c + 1) = shl.I_LAY(c) + layers[c];
  shl.I_MATS.allocate(8);
  shl.J_MATS.allocate(10);
  int m = 0;
  for (int L = 1; L <= 7; ++L) {
    for (int j : mats[L - 1]) shl.J_MATS(++m) = j;
    shl.I_MATS(L + 1) = m;
  }
  shl.VBAS5SH.allocate(2);
  shl.VBAS5SH(1).IMATC = 3, shl.VBAS5SH(2).IMATC = 2;
  DKTOPTALLOCATECOMPOSITEINFO_SORTOUT();
  ASSERT_EQ(shl.NSTRUCMATC, 2);
  const ShellStrucMatc& g1 = shl.STRUCMATC(1);
  EXPECT_EQ(g1.NU_CMAT, 2);
  EXPECT_EQ(g1.ID_CMAT(2), 3);
  EXPECT_EQ(g1.NU_LAY, 2);
  // Position 1: materials 2, 4; position 2: 1, 5.
  const std::vector<int> ids = {2, 4, 1, 5};
  ASSERT_EQ(g1.ID_ELEM.size(), ids.size());
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(g1.ID_ELEM(k), ids[k - 1]);
  EXPECT_EQ(g1.EL_NLAY(2), 3);
  EXPECT_EQ(shl.STRUCMATC(2).NU_LAY, 3);
  EXPECT_EQ(shl.EL_STRUCCOMP(1), 1);
  EXPECT_EQ(shl.EL_STRUCCOMP(2), 2);
}

}  // namespace
}  // namespace zelk::testsupport
