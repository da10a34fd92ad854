// The fixity block and the thermal records of a stage, read into a model
// built through the program's own databases: restraint and free codes
// decoded into DOF flags, prescribed values, the echo, the reactions carried
// from stage to stage, the previous-stage copies, and the stops on bad input.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/loads/loads.h"
#include "solid3d_output/model3d_fixture.h"

namespace zelk {
namespace {

using testing3d::linesOf;
using testing3d::slurp;

// Two unit cubes side by side: nodes 1..6 at z = 0, 7..12 at z = 1.
class StageBlocks : public testing3d::Model3DTest {
 protected:
  void SetUp() override {
    Model3DTest::SetUp();
    std::vector<std::array<double, 3>> xyz;
    for (double z : {0.0, 1.0})
      for (double y : {0.0, 1.0})
        for (double x : {0.0, 1.0, 2.0}) xyz.push_back({x, y, z});
    build(xyz, {{8, 2, {1, 2, 5, 4, 7, 8, 11, 10}}, {8, 2, {2, 3, 6, 5, 8, 9, 12, 11}}});
    ctl->ECHO_SW = "true ";
    ctl->ISTAGE = 1;
    rt::open(2, "case.mec.sal");
  }

  // The stage's block as the next lines of the data file.
  void data(const std::string& text) {
    rt::close(1);
    std::ofstream("case.dts") << text;
    rt::open(1, "case.dts");
  }

  // Reads one stage's block; returns the run stop it ended with (status -1: none).
  rt::RunStop read(const std::string& text) {
    data(text);
    try {
      INPU3_V3D();
    } catch (const rt::RunStop& s) {
      return s;
    }
    return rt::RunStop(-1, "");
  }

  std::vector<std::string> listing() {
    rt::flushAll();
    return linesOf(slurp("case.mec.sal"));
  }

  // Reads the block on a fresh listing: the run must stop with a failure
  // status, and its message or the listing must say `says`.
  void expectStopSays(const std::string& text, const std::string& says) {
    rt::resetChannels();
    std::remove("case.mec.sal");
    rt::open(2, "case.mec.sal");
    const rt::RunStop s = read(text);
    EXPECT_GT(s.status, 0) << s.message;
    std::string all = s.message + "\n";
    for (const std::string& l : listing()) all += l + "\n";
    EXPECT_NE(all.find(says), std::string::npos) << all;
  }

  // Global DOF m of input node p.
  static int dof(int p, int m) {
    BASE6O_V3D(mdl.LPNTN(p));
    return ctl->LASTEQ - ctl->NDOFNP + m;
  }

  // The fixity records of nodes `nodes`, all three DOFs held, with no free
  // codes and no thermal records.
  static std::string held(const std::vector<int>& nodes) {
    std::string s = std::to_string(nodes.size()) + " 0\n";
    for (int n : nodes) s += std::to_string(n) + " 111 0 0 0\n";
    return s + "0\n0\n";
  }
};

TEST_F(StageBlocks, CodesFlagTheirDofsAndEveryValueIsStored) {
  // Leading zeros may be left out: 10 is DOF 2, 1 is DOF 3.
  struct Rec {
    int node;
    const char* code;
    std::array<int, 3> held;
  };
  const std::vector<Rec> recs = {{1, "111", {1, 1, 1}}, {2, "101", {1, 0, 1}}, {3, "10", {0, 1, 0}},
                                 {4, "1", {0, 0, 1}},   {5, "0", {0, 0, 0}},   {6, "110", {1, 1, 0}},
                                 {7, "011", {0, 1, 1}}};
  std::string text = std::to_string(recs.size()) + " 2\n";
  for (const Rec& r : recs)
    text += std::to_string(r.node) + " " + r.code + " " + std::to_string(r.node) + ".5 -" +
            std::to_string(r.node) + ".25 0.125\n";
  text += "9 101\n10.0 10\n0\n0\n";  // free codes: DOFs 1 and 3 of node 9, DOF 2 of node 10
  const rt::RunStop s = read(text);
  ASSERT_EQ(s.status, -1) << s.message;

  ASSERT_EQ(ctl->NFIXN, 7);
  for (const Rec& r : recs) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(mdl.NOFIXM(static_cast<int>(&r - recs.data()) + 1), r.node);
    for (int m = 1; m <= 3; ++m) {
      const int d = dof(r.node, m);
      EXPECT_EQ(mdl.IFFIXM(d, 1), r.held[m - 1]) << "DOF " << m;
      EXPECT_EQ(mdl.IFFIXM(d, 2), r.held[m - 1]) << "stage 1 copies the flags";
      // Values are kept for free DOFs too.
      const double v[3] = {r.node + 0.5, -(r.node + 0.25), 0.125};
      EXPECT_EQ(mdl.FIXEMM(d), v[m - 1]);
    }
  }
  // Nodes not listed are free; free codes flag IFLIB only.
  for (int p = 9; p <= 10; ++p)
    for (int m = 1; m <= 3; ++m) {
      EXPECT_EQ(mdl.IFFIXM(dof(p, m), 1), 0);
      EXPECT_EQ(mdl.FIXEMM(dof(p, m)), 0.0);
    }
  for (int p = 1; p <= 12; ++p)
    for (int m = 1; m <= 3; ++m) {
      const bool released = (p == 9 && m != 2) || (p == 10 && m == 2);
      EXPECT_EQ(mdl.IFLIB(dof(p, m)), released ? 1 : 0) << "node " << p << " DOF " << m;
    }
  EXPECT_EQ(mdl.NOINT(1), 9.0);
  EXPECT_EQ(mdl.NOINT(2), 10.0);
  EXPECT_EQ(mdl.TREACM.extent(1), 7);
  for (double r : mdl.TREACM) EXPECT_EQ(r, 0.0);
}

TEST_F(StageBlocks, EchoOfTheBlockAndTheFrequencySummary) {
  ctl->IFREQ = 1;
  ASSERT_EQ(read("2 1\n5 101 0.5 -2.25 0.0\n12 1 0 0 1.0\n3 11\n0\n0\n").status, -1);
  const auto l = listing();
  const std::vector<std::string> expected = {
      "",
      "",
      "          ECHO OF FIXITY DATA FOLLOWS :",
      "          ===========================",
      "",
      "      NODE      CODE              FIXED VALUES",
      "         5        101       0.500000 -2.250000  0.000000",
      "        12          1       0.000000  0.000000  1.000000",
      "",
      "",
      " NODE      COD. FREE ",
      "         3         11",
  };
  ASSERT_EQ(l.size(), expected.size());
  for (std::size_t i = 0; i < l.size(); ++i) EXPECT_EQ(l[i], expected[i]) << "line " << i + 1;
  // Stage 1 also goes to the frequency summary: the count, then the node lines.
  const auto f = linesOf(slurp("fort.161"));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(rt::rtrim(f[0]).substr(rt::rtrim(f[0]).find_first_not_of(' ')), "2");
  EXPECT_EQ(f[1], expected[6]);
  EXPECT_EQ(f[2], expected[7]);
}

TEST_F(StageBlocks, NoEchoWhenTheSwitchIsOff) {
  ctl->ECHO_SW = "false";
  ASSERT_EQ(read("1 1\n5 111 0 0 0\n3 11\n0\n0\n").status, -1);
  EXPECT_TRUE(listing().empty());
}

// Reactions follow their nodes into the next stage whatever the order of the
// records; a node newly restrained starts from zero, a node let go loses its
// reactions and its restraint.
TEST_F(StageBlocks, ReactionsAreCarriedOverByNode) {
  ASSERT_EQ(read(held({3, 1, 2})).status, -1);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) mdl.TREACM(i, k) = 10 * i + k, mdl.TREACT(i, k) = -(10 * i + k);
  ctl->ISTAGE = 2;
  ASSERT_EQ(read(held({2, 5, 3})).status, -1);
  const int from[3] = {3, 0, 1};  // old row of each new row (node 2 was row 3, node 3 row 1)
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) {
      const double old = from[i - 1] ? 10 * from[i - 1] + k : 0.0;
      EXPECT_EQ(mdl.TREACM(i, k), old) << "row " << i;
      EXPECT_EQ(mdl.TREACT(i, k), -old) << "row " << i;
    }
  for (int m = 1; m <= 3; ++m) {
    EXPECT_EQ(mdl.IFFIXM(dof(1, m), 1), 0) << "node 1 is free in stage 2";
    EXPECT_EQ(mdl.IFFIXM(dof(5, m), 1), 1);
  }
}

// With the load-continuation switch 0 an element DOF whose reference load
// changed since the previous stage loses its accumulated load; with 1 every
// accumulated load stays. Either way the new reference load becomes the
// previous-stage copy.
TEST_F(StageBlocks, AccumulatedLoadClearedWhereTheReferenceLoadChanged) {
  for (int ilcon : {0, 1}) {
    SCOPED_TRACE(ilcon);
    ctl->ISTAGE = 1;
    for (int e = 1; e <= 2; ++e) {
      BASE5O_V3D(e);
      for (int v = 1; v <= ctl->NEVAB; ++v) elm->RLOAD(v, 1) = 1.0, elm->RLOAD(v, 2) = 0.0;
      BASE5I_V3D(e);
    }
    ASSERT_EQ(read(held({1})).status, -1);
    for (int e = 1; e <= 2; ++e) {
      BASE5O_V3D(e);
      for (int v = 1; v <= ctl->NEVAB; ++v) EXPECT_EQ(elm->RLOAD(v, 2), 1.0);
      for (int v = 1; v <= ctl->NEVAB; ++v) elm->TLOAD(v) = 7.0;
      if (e == 2) elm->RLOAD(5, 1) = 3.0;  // node 2 of element 2, DOF 2
      BASE5I_V3D(e);
    }
    ctl->ISTAGE = 2;
    ctl->ILCON = ilcon;
    ASSERT_EQ(read(held({1})).status, -1);
    for (int e = 1; e <= 2; ++e) {
      BASE5O_V3D(e);
      for (int v = 1; v <= ctl->NEVAB; ++v) {
        EXPECT_EQ(elm->TLOAD(v), (ilcon == 0 && e == 2 && v == 5) ? 0.0 : 7.0)
            << "element " << e << " entry " << v;
        EXPECT_EQ(elm->RLOAD(v, 2), elm->RLOAD(v, 1));
      }
    }
  }
}

// Broken fixity blocks: a code or node that cannot be decoded stops the run
// naming the record; the restrained-node check reports its error number and
// count in the listing and ends the run.
TEST_F(StageBlocks, BadFixityBlocksStop) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;  // in the stop message or the listing
  };
  const std::vector<Case> cases = {
      // A code is a digit 0 or 1 a DOF: any other is a slip that would hold
      // other DOFs than those meant.
      {"negative code", "1 0\n4 -1 0 0 0\n0\n0\n", "node 4: the code \"-1\" is not 3 digits of 0 and 1"},
      {"digit 2", "1 0\n4 200 0 0 0\n0\n0\n", "node 4: the code \"200\" is not 3 digits of 0 and 1"},
      {"four digits", "1 0\n4 0011 0 0 0\n0\n0\n",
       "node 4: the code \"0011\" is not 3 digits of 0 and 1 (one a DOF, the first for DOF 1; leading zeros "
       "may be "
       "left out) in fixity record 1 of stage 1"},
      {"negative free code", "1 1\n1 111 0 0 0\n3 -12\n0\n0\n", "node 3: the code \"-12\""},
      {"free code of four digits", "1 1\n1 111 0 0 0\n3.0 1000\n0\n0\n",
       "node 3: the code \"1000\" is not 3 digits of 0 and 1"},
      // Counted with the restrained node out of range; the records after it are still read.
      {"free node out of range", "2 2\n1 111 0 0 0\n14 111 0 0 0\n13 1\n1 1\n0\n0\n",
       " *** DIAGNOSTIGO DE CHECK3, ERROR 23      ASOCIADO CON EL NUMERO    2"},
      {"letter in a value", "1 0\n1 111 0 x 0\n0\n0\n", "\"x\""},
      {"end inside a record", "2 0\n1 111 0 0 0\n2 111 0\n", "end of file in fixity record 2 of stage 1"},
      {"restrained node out of range", "2 0\n1 111 0 0 0\n13 111 0 0 0\n0\n0\n",
       " *** DIAGNOSTIGO DE CHECK3, ERROR 23      ASOCIADO CON EL NUMERO    1"},
      {"no restrained node", "0 0\n0\n0\n",
       " *** DIAGNOSTIGO DE CHECK3, ERROR 21      ASOCIADO CON EL NUMERO    1"},
      {"more restrained nodes than nodes", held({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}),
       " *** DIAGNOSTIGO DE CHECK3, ERROR 21      ASOCIADO CON EL NUMERO    1"},
      // Pairs 2-1, 3-1 and 3-2.
      {"one node three times", held({4, 4, 1, 4}),
       " *** DIAGNOSTIGO DE CHECK3, ERROR 25      ASOCIADO CON EL NUMERO    3"},
      {"more records than DOFs", "37 0\n", "*** DIAG. DE INPU2, NUMERO DE RESTRICCIONES > NPOIN*MDOFN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectStopSays(c.text, c.says);
  }
}

// The 3D program solves no heat conduction: its material points are at the
// stage temperature, so a stage may give neither node temperatures nor
// convection faces; it still reads the two counts, and 0 and 0 read nothing
// more.
TEST_F(StageBlocks, ThermalRecordsOtherThanTwoZeroCountsStop) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const std::string fix = "1 0\n1 111 0 0 0\n";
  const std::vector<Case> cases = {
      {"node temperatures", fix + "3\n3 37.9\n5 -0.5\n12 -3.9\n0\n",
       "line 3: prescribed-temperature count 3 of stage 1: the 3D program takes no node temperatures, only "
       "the stage temperature (the last value of the load control record); give 0 here"},
      {"negative count", fix + "-1\n0\n",
       " *** DIAGNOSTIGO DE CHECKT, ERROR 21      ASOCIADO CON EL NUMERO    1"},
      {"a convection face", fix + "0\n1\n1\n1 2 8\n2.0\n",
       "line 4: convection-face count 1 of stage 1: the 3D program solves no heat conduction and takes no "
       "convection faces; give 0 here"},
      {"negative face count", fix + "0\n-2\n", "convection-face count -2 of stage 1"},
      {"no face count", fix + "0\n", "end of file in convection-face count of stage 1"},
      {"no thermal counts", fix, "end of file in prescribed-temperature count of stage 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectStopSays(c.text, c.says);
  }
  rt::resetChannels();
  rt::open(2, "case.mec.sal");
  ASSERT_EQ(read("1 0\n1 111 0 0 0\n0\n0\n").status, -1);
  EXPECT_EQ(ctl->NFIXT, 0);
  EXPECT_EQ(ctl->NCONVE, 0);
  for (int m = 1; m <= ctl->NEQNS; ++m) EXPECT_EQ(mdl.IFFIXT(m, 1) + mdl.FIXEMT(m), 0) << m;
}

}  // namespace
}  // namespace zelk
