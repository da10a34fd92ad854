/*
 * Feeds INPU1 small data files and checks the control array, the title, the listing and the
 * console text it leaves. A header is a type line, flags, a start word, a title and the size
 * numbers; the type decides how flags and sizes are read and which size checks apply. read() puts
 * the data on channel 1 and the listing on channel 2 and returns the stop, so an empty result
 * means the header was accepted.
 */
#include "core/run/header.h"

#include <gtest/gtest.h>

#include <optional>

#include "core_fixture.h"
#include "runtime/stop.h"

namespace zelk::test {
namespace {

class Header : public CoreTest {
 protected:
  // Reads the header of `data`; returns the stop, if the run ended.
  std::optional<rt::RunStop> read(const std::string& data, const std::string& path = "case.dts") {
    // The data always goes to case.dts; path is only the name handed to INPU1, which becomes the
    // title when the title line is blank or a comment.
    writeFile("case.dts", data);
    rt::open(1, "case.dts");
    rt::open(2, "case.mec.sal");
    HEAD.fill(std::string(64, ' '));
    try {
      INPU1(HEAD, CTRL, GMTOL, rt::fpad(path, 64));
    } catch (const rt::RunStop& s) {
      return s;
    }
    rt::flush(2);
    return std::nullopt;
  }
  std::string listing() { return readFile("case.mec.sal"); }
  std::string title() const { return std::string(rt::rtrim(HEAD[3])); }

  std::array<std::string, 4> HEAD;
  rt::Array<int> CTRL;
  // Starts at a value no test expects, so the tolerance checked later must come from the data.
  double GMTOL = -1;
};

// A 3D header around a size line.
std::string solid(const std::string& sizes, const std::string& title = "Cube") {
  return "DOD3A\n1 0 0 0 0\nSTART1\n" + title + "\n" + sizes + "\n";
}

TEST_F(Header, SolidSizeLineChoosesSolverAndFillsControl) {
  ASSERT_FALSE(read(solid("8 1 1 2 1 1 10 0 2 1 1 1 1 1 1 99")));
  // Slots count from 1, so expect[0] is a filler. The sizes do not land in reading order: the
  // fourth number, 2, goes to slot 15, the seventh, 10, to slot 10, and the ninth, the solver code
  // 2, to slot 12. The sixteenth number, 99, reaches no slot.
  const int expect[30] = {0, 1, 0, 0, 0, 0, 8, 1, 1, 1, 10, 0, 2, 1, 1,
                          2, 0, 0, 3, 1, 1, 0, 0, 0, 0, 0,  1, 1, 1, 1};
  for (int i = 1; i <= 29; ++i) EXPECT_EQ(CTRL(i), expect[i]) << "slot " << i;
  EXPECT_EQ(HEAD[1], rt::fpad("DOD3A", 64));
  EXPECT_EQ(HEAD[2], rt::fpad("START1", 64));
  EXPECT_NE(listing().find("      LU SOLVER - RENUMBER\n"), std::string::npos);

  // The ninth and tenth numbers are the solver and renumber codes. For a 3D problem codes 3 and 5
  // both become solver 6, which also turns the renumber code 1 into 0.
  struct Case {
    const char* sizes;
    int solver, irenu;
    const char* line;
  } cases[] = {
      {"8 1 1 1 1 1 10 0 3 1", 6, 0, "      PARDISO SOLVER\n"},
      {"8 1 1 1 1 1 10 0 5 1", 6, 0, "      PARDISO SOLVER\n"},
      {"8 1 1 1 1 1 10 0 2 0", 2, 0, "      LU SOLVER - NO RENUMBER\n"},
      {"8.9 1 1 1 1 1 10 0 2.7 1", 2, 1, "      LU SOLVER - RENUMBER\n"},  // cut toward zero
  };
  for (const Case& c : cases) {
    resetAll();
    ASSERT_FALSE(read(solid(c.sizes))) << c.sizes;
    EXPECT_EQ(CTRL(6), 8);
    EXPECT_EQ(CTRL(12), c.solver) << c.sizes;
    EXPECT_EQ(CTRL(13), c.irenu) << c.sizes;
    EXPECT_NE(listing().find(c.line), std::string::npos) << c.sizes;
  }
}

TEST_F(Header, SolidSizeLineWithTwelveNumbersLeavesTheFlagsZero) {
  // The size line may be short for this type: the flags whose numbers are absent are 0, where the
  // longer line of the test above gives 1.
  ASSERT_FALSE(read(solid("8 1 1 1 1 1 10 0 2 0 1 1")));
  EXPECT_EQ(CTRL(27), 0);
  EXPECT_EQ(CTRL(28), 0);
  EXPECT_EQ(CTRL(29), 0);
}

TEST_F(Header, BlankSizeLineReusesTheTitleNumbersAndStopsOnNodes) {
  // A blank size line does not clear the numbers of the line before, so the 2 in the title is
  // taken as the node count. The run then stops on the number of load increments.
  const auto stop = read(solid("", "Plate 2 holes"));
  ASSERT_TRUE(stop);
  EXPECT_NE(stop->status, 0);
  EXPECT_EQ(CTRL(6), 2);  // the title's number
  EXPECT_NE(listing().find("NUMERO DE INCREMENTOS DE CARGA < 1"), std::string::npos);
}

// The title is put together from at most five words and 64 characters, and loose numbers drop out,
// though 3D counts as a word. The keyword takes one of the five places, so "TITLE: A 3D frame, two
// bays" loses bays. A word holds 25 characters: TITLE and its colon use 6, which leaves 19 for
// letters joined to them. A line of numbers alone gives an empty title, not the path.
TEST_F(Header, TitleRules) {
  struct Case {
    std::string line;
    std::string title;
  } cases[] = {
      {"TITLE: Beam test", " Beam test"},
      {"TITLE : Beam test", " Beam test"},
      {"TITLE Beam test", " Beam test"},
      {"TITLE:Beam", "Beam"},
      {"Plate 2 holes", "Plate holes"},
      {"1 2 3", ""},
      {"a b c d e f g", "a b c d e"},
      // common.md's title: the keyword is one of the five words, commas part words.
      {"TITLE: Unit cube of side 1, pulled along x by a load of 300", " Unit cube of side"},
      {"TITLE: A 3D frame, two bays", " A 3D frame two"},
      {"TITLE:" + std::string(30, 'w'), std::string(19, 'w')},
      {"! a comment", "dir/case.dts"},
      {"", "dir/case.dts"},
      {"Long " + std::string(20, 'x') + " " + std::string(20, 'y') + " " + std::string(20, 'z'),
       "Long " + std::string(20, 'x') + " " + std::string(20, 'y') + " " + std::string(17, 'z')},
      // After the keyword the blank that follows it is one of the 64.
      {"TITLE: " + std::string(25, 'x') + " " + std::string(25, 'y') + " " + std::string(25, 'z'),
       " " + std::string(25, 'x') + " " + std::string(25, 'y') + " " + std::string(11, 'z')},
  };
  for (const Case& c : cases) {
    resetAll();
    ASSERT_FALSE(read(solid("8 1 1 1 1 1 10 0 2 0", c.line), "dir/case.dts")) << c.line;
    EXPECT_EQ(title(), std::string(rt::rtrim(c.title))) << c.line;
  }
}

TEST_F(Header, PlaneSizeLineIsFreeFormatOverSeveralLines) {
  // The fifteen sizes are split 3 and 12 over two lines and read as one record. Of the start line
  // only the first word is kept.
  ASSERT_FALSE(read("MEC2D\n0 1 0 0 0\nSTART2 ignored\nT\n9 4 1\n1 1 2 5 0 2 0 1 1 0 0 0\n"));
  EXPECT_EQ(HEAD[2], rt::fpad("START2", 64));
  EXPECT_EQ(CTRL(2), 1);   // LARGE
  EXPECT_EQ(CTRL(6), 9);   // NPOIN
  EXPECT_EQ(CTRL(26), 2);  // NFASE
  EXPECT_EQ(CTRL(10), 5);  // NINCM
  EXPECT_EQ(CTRL(12), 2);  // solver code as read
  EXPECT_NE(listing().find("      FINITE STRAIN\n      LU SOLVER - NO RENUMBER\n"), std::string::npos);
}

TEST_F(Header, BeamTypesReadThreeFlagsAndPresetTheRest) {
  // Beam sizes carry no layer or stage count, so the load increments are the fifth number, 6, and
  // not the seventh as for the other types.
  ASSERT_FALSE(read("RUVUV3O\n1 0 5\nSTART1\nFrame\n4 3 1 1 6 0 2 0 1\n"));
  EXPECT_EQ(CTRL(1), 1);
  EXPECT_EQ(CTRL(3), 0);   // ISIME always 0
  EXPECT_EQ(CTRL(4), 1);   // KLAR1
  EXPECT_EQ(CTRL(5), 1);   // KLAR2
  EXPECT_EQ(CTRL(19), 1);  // ICOUP
  EXPECT_EQ(CTRL(15), 0);  // MLAYR
  EXPECT_EQ(CTRL(10), 6);  // NINCM
  EXPECT_EQ(CTRL(26), 0);  // no stages: not checked for beams
}

TEST_F(Header, GmresParametersAreReadAndEchoed) {
  // For a shell the ninth size, 3, chooses GMRES, where the 3D header turns it into PARDISO, and
  // one more line is read after the sizes. Its tolerance comes back through GMTOL because the
  // control array holds integers.
  ASSERT_FALSE(read("SHELL\n0 0 0 0 0\nSTART1\nShell\n3 1 1 0 1 0 4 0 3 0 0 2 0 0 0\n30 200 1.5E-6 7\n"));
  EXPECT_EQ(CTRL(21), 30);
  EXPECT_EQ(CTRL(22), 200);
  EXPECT_EQ(GMTOL, 1.5e-6);
  EXPECT_EQ(CTRL(24), 7);
  EXPECT_NE(
      listing().find("\n\n\n      GMRES SOLVER PARAMETERS\n      -----------------------\n\n"
                     "      KRYLOVS SUBSPACE.............................:         30(NKRYLO)\n"
                     "      MAXIMUM NUMBER OF ITERATIONS.................:        200(NITER)\n"
                     "      TOLERANCE....................................:      1.50000E-06(GMTOL)\n\n\n\n"),
      std::string::npos);
  // ICOUP 2 shows the coupled-problem frame on the console.
  EXPECT_EQ(console(), "\n\n      -----------------\n      PROBLEMA ACOPLADO\n      -----------------\n\n");
}

TEST_F(Header, UnknownTypeStopsAtTheSizeLine) {
  // An unknown type has no flag line, so START1 follows at once. Type and title are listed before
  // the stop, the general information is not.
  const auto stop = read("PLATE3D\nSTART1\nTITLE: x\n");
  ASSERT_TRUE(stop);
  EXPECT_NE(stop->status, 0);
  EXPECT_EQ(console(), " --> UNKNOWN PROBLEM TYPE..........S:INPU1.F\n\n");
  const std::string l = listing();
  EXPECT_NE(l.find("PROBLEM TYPE TO SOLVE : PLATE3D   \n"), std::string::npos);
  EXPECT_NE(l.find("PROBLEM TITLE :  x"), std::string::npos);
  EXPECT_EQ(l.find("GENERAL INFORMATION"), std::string::npos);
}

TEST_F(Header, EndOfFileInAHeaderReadNamesFileAndLine) {
  // The data ends after the flags, so the read of the start word meets the end of the file.
  const auto stop = read("DOD3A\n1 0 0 0 0\n");
  ASSERT_TRUE(stop);
  EXPECT_NE(stop->status, 0);
  EXPECT_NE(stop->message.find("case.dts"), std::string::npos) << stop->message;
}

TEST_F(Header, SizeChecksAtTheirBoundaries) {
  // The stage check's text is cut to 64 characters.
  const char* kStages = "NUMBER OF CONSTRUCTION STEP < 1 *** DIAGNOSTICO DE CHKCON, NUMER\n";
  struct Case {
    const char* type;
    const char* sizes;  // NPOIN NELEM NMATC MLAYR NMATS NFASE NINCM
    const char* stop;   // nullptr: passes
  } cases[] = {
      {"DOD3A", "8 2 2 1 1 1 5", nullptr},  // NMATC = NELEM passes
      {"MEC2D", "8 2 3 1 1 1 5", "MAT. COMP.< 0 O > NELEM"},
      {"MEC2D", "8 2 1 1 1 3 5", kStages},  // NFASE > NELEM
      // The 3D program holds neither count to the element count.
      {"DOD3A", "8 1 3 1 1 1 5", nullptr},
      {"DOD3A", "8 1 1 1 1 3 5", nullptr},
      {"DOD3A", "8 2 1 1 1 0 5", kStages},
      {"SHELL", "8 2 1 1 1 0 5", nullptr},  // shells have no stages to check
      {"MEC2D", "8 2 1 1 1 0 5", kStages},
  };
  for (const Case& c : cases) {
    resetAll();
    // The eight numbers added here complete the fifteen sizes, with solver code 2 in ninth place.
    // Each case varies only the first seven.
    const auto stop = read(std::string(c.type) + "\n0 0 0 0 0\nSTART1\nT\n" + c.sizes + " 0 2 0 0 0 0 0 0\n");
    if (!c.stop) {
      EXPECT_FALSE(stop) << c.type << " " << c.sizes;
      continue;
    }
    ASSERT_TRUE(stop) << c.type << " " << c.sizes;
    EXPECT_NE(listing().find(c.stop), std::string::npos) << c.type << " " << c.sizes;
  }
}

}  // namespace
}  // namespace zelk::test
