/*
 * Checks the two routines that end a run, RUNEND_V3D and RUNEND, which both finish by throwing
 * rt::RunStop. Tests set the times in ctl, catch the exception and then read the listing of
 * channel 2 and, for the summary of times, fort.31. The files are read without a flush, so their
 * text must be complete on disk once the exception arrives.
 */
#include "core/run/runend.h"

#include <gtest/gtest.h>

#include "core/run/file_set.h"
#include "core_fixture.h"
#include "runtime/stop.h"

namespace zelk::test {
namespace {

class RunEnd : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    rt::open(1, "run.dts");
    rt::open(2, "run.mec.sal");
    rt::open(3, "run.mem");
  }
};

// The last star keeps its trailing blank, which the exact comparison of lines needs: 5 + 34 x 2 =
// 73 columns.
std::string stars() {
  std::string s(5, ' ');
  for (int i = 0; i < 34; ++i) s += "* ";
  return s;
}

TEST_F(RunEnd, ErrorBlockSummaryAndEndLine) {
  // 12.5 s elapsed; matrices 5 s (1 + 2 + 2), solving 2.5 s, residual 1.25 s.
  ctl->TSTART = -12.5;
  // The charged times add up to 5 + 2.5 + 1.25 = 8.75 s, which leaves 3.75 s, or 30 % of 12.5, for
  // other operations. Indented entries are percentages of their own group: 1 s of the 5 s for
  // matrices is 20 %.
  ctl->TINIC = 1.0;
  ctl->TSTIF = 2.0;
  ctl->TASEM = 2.0;
  ctl->TDECO = 2.5;
  ctl->TRESI = 1.25;
  EXPECT_THROW(RUNEND_V3D(17.0, -0.00125, "  >>>> DETENIDO EN LA RUTINA TEST"), rt::RunStop);
  // The solving time is not set above; the routine derives it from its parts, here the
  // decomposition alone.
  EXPECT_EQ(ctl->TSOLV, 2.5);
  EXPECT_FALSE(rt::isOpen(1));
  EXPECT_FALSE(rt::isOpen(3));

  // Kept apart from the listing because the same lines are expected twice: inside the listing and
  // as the whole of fort.31.
  const std::vector<std::string> summary = {
      "",
      "          SUMMARY OF COMPUTING TIMES :",
      "          ==========================",
      "",
      "               TOTAL CPU TIME             :     12.50",
      "               COMPUTING MATRICES         :      5.00 ( 40.00 % )",
      "                    INITIAL COMPUTATIONS       :      1.00 ( 20.00 % )",
      "                    STIFFNESS MATRIX           :      2.00 ( 40.00 % )",
      "                    ASSEMBLY PROCESS           :      2.00 ( 40.00 % )",
      "               SOLVING EQUATIONS          :      2.50 ( 20.00 % )",
      "                    COMPUTING DECOMPOSITION    :      2.50 (100.00 % )",
      "                    SOLVING LOWER MATRIX       :      0.00 (  0.00 % )",
      "                    SOLVING UPPER MATRIX       :      0.00 (  0.00 % )",
      "               UPDATING DISPLACEMENTS     :      0.00 (  0.00 % )",
      "               EVALUATING RESIDUAL FORCES :      1.25 ( 10.00 % )",
      "               CHECKING CONVERGENCE       :      0.00 (  0.00 % )",
      "               I/O   OPERATIONS           :      0.00 (  0.00 % )",
      "                    INPUT OPERATIONS           :      0.00 (  0.00 % )",
      "                    OUTPUT TO EXTERNAL FILES   :      0.00 (  0.00 % )",
      "                    I/O RESTART FILE           :      0.00 (  0.00 % )",
      "               RENUMBERING OPERATIONS     :      0.00 (  0.00 % )",
      "               OTHER OPERATIONS           :      3.75 ( 30.00 % )",
      "",
      "",
  };
  std::vector<std::string> listing = {
      "",
      "",
      stars(),
      "",
      "                         AN ERROR HAS BEEN DETECTED :",
      "",
      " -->      " + rt::fpad("  >>>> DETENIDO EN LA RUTINA TEST", 64),
      "               0.1700E+02    -0.1250E-02",
      "",
      "",
      "                         ==============================",
      "                                 STOP CARD FOUND",
      "                         ==============================",
      "",
      "",
  };
  listing.insert(listing.end(), summary.begin(), summary.end());
  listing.push_back(" ZELK: * * * END OF ANALYSIS * * *");
  EXPECT_EQ(lines(readFile("run.mec.sal")), listing);
  EXPECT_EQ(lines(readFile("fort.31")), summary);
}

TEST_F(RunEnd, NothingChargedGivesAllTheTimeToOtherOperations) {
  ctl->TSTART = -3.0;
  EXPECT_THROW(RUNEND_V3D(0, 0, "X"), rt::RunStop);
  const auto l = lines(readFile("run.mec.sal"));
  // Counted from the end: the closing line, two blank lines, then this entry.
  EXPECT_EQ(l[l.size() - 4], "               OTHER OPERATIONS           :      3.00 (100.00 % )");
  // The I/O group has no time at all, so its parts must show 0.00 % instead of the result of a
  // division by zero.
  EXPECT_EQ(l[l.size() - 8], "                    INPUT OPERATIONS           :      0.00 (  0.00 % )");
}

TEST_F(RunEnd, BeamRunEndClosesTheSectionFiles) {
  for (const char* type : {"RUVUV3O", "SUBPROG"}) {
    // Each program type starts from a reset state, so the listing is opened again and the names in
    // ctl are set again after it.
    resetAll();
    rt::open(2, "run.mec.sal");
    ctl->PTYPE = rt::fpad(type, 64);
    ctl->FILES[7] = rt::fpad("run.sec", 64);
    ctl->FILES[9] = rt::fpad("run.mec.sec", 64);
    // An empty section file is put in place before INICIAL opens the channels.
    testsupport::writeFile("run.sec", "");
    INICIAL(3);
    EXPECT_TRUE(rt::isOpen(10));
    EXPECT_TRUE(rt::isOpen(11));
    try {
      RUNEND_V3D(0, 0, "X");
    } catch (const rt::RunStop& s) {
      EXPECT_EQ(s.status, kRunEndStatus);
    }
    EXPECT_FALSE(rt::isOpen(10)) << type;
  }
}

TEST_F(RunEnd, HeaderRunEndWritesNoSummary) {
  try {
    // The text comes first here and the two values after it, the reverse of RUNEND_V3D.
    RUNEND("*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MATERIALES < 1", 0, 1);
    FAIL();
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.message.find("MINIMO NUMERO DE MATERIALES"), std::string::npos);
  }
  const auto l = lines(readFile("run.mec.sal"));
  // The error block alone: two blank lines, the stars, a blank, the heading, a blank, the message
  // and the values. No stop card or closing line follows.
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[6], " -->      *** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MATERIALES < 1      ");
  EXPECT_EQ(l[7], "               0.0000E+00     0.1000E+01");
  EXPECT_FALSE(std::filesystem::exists("fort.31"));
}

}  // namespace
}  // namespace zelk::test
