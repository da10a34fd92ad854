/*
 * Runs the command reader on real files in a scratch directory. open() writes a case to disk and
 * connects it as input with an echo file beside it; each LISTEN call then leaves one logical line
 * in L as words and numbers, which the tests read by slot or look up by keyword. Keywords are kept
 * in upper case, padded or cut to five characters. Refused input shows as rt::RunStop, with its
 * text on the console or in the echo file.
 */
#include "core/run/command_reader.h"

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "runtime/stop.h"

namespace zelk::test {
namespace {

class Commands : public CoreTest {
 protected:
  void open(const std::string& text) {
    writeFile("cmd.txt", text);
    rt::open(5, "cmd.txt");
    rt::open(9, "echo.txt");
    SETLUNITS(L, 5, 9);
  }
  std::string word(int i) const { return L.WORDS(i); }
  std::string echo() {
    // The channel is still open here, so its text is flushed before the file is read back.
    rt::flush(9);
    return readFile("echo.txt");
  }
  // resetAll() resets listenState but not this object; a test that loops over cases keeps the same
  // listener and gives it its channels again through open().
  Listener L;
};

TEST_F(Commands, NumbersSitBesideTheirKeywords) {
  open("LOAD 1 2 3\nTIME=5 STEPS=10\n7 8 word\ntimestep 3, T_I_M_E=2.5\n");
  LISTEN(L, "      ");
  EXPECT_EQ(word(1), "LOAD ");
  EXPECT_EQ(L.PARAM(1), 1);
  EXPECT_EQ(L.PARAM(3), 3);
  // A number shares the slot of the keyword before it and further numbers take slots of their own:
  // 1 sits beside LOAD in slot 1, 2 and 3 fill slots 2 and 3, so there are 3 items and not 4.
  EXPECT_EQ(L.items, 3);

  LISTEN(L, "      ");
  EXPECT_EQ(GETINT(L, "TIME ", 0, "time"), 5);
  EXPECT_EQ(GETINT(L, "STEPS", 0, "steps"), 10);
  EXPECT_EQ(L.items, 2);

  LISTEN(L, "      ");
  EXPECT_EQ(word(1), "     ");  // numbers before any word
  EXPECT_EQ(L.PARAM(1), 7);
  EXPECT_EQ(L.PARAM(2), 8);
  EXPECT_EQ(word(3), "WORD ");

  LISTEN(L, "      ");
  // The long word is cut to TIMES, while T_I_M_E loses its underscores and becomes TIME, so the
  // two stay separate keys.
  EXPECT_EQ(word(1), "TIMES");
  EXPECT_EQ(GETREA(L, "TIMES", 0, ""), 3);
  EXPECT_EQ(GETREA(L, "TIME ", 0, ""), 2.5);
  EXPECT_TRUE(EXISTS(L, "TIME"));
  EXPECT_FALSE(EXISTS(L, "LOAD "));
  // An absent keyword gives the default as long as the description does not begin with an
  // exclamation mark.
  EXPECT_EQ(GETINT(L, "ABSNT", -4, "optional"), -4);
}

// The reader's arrays as the caller sees them after a line, and the input
// read again from its first line after a rewind.
TEST_F(Commands, ArraysOfTheLastLineAndRewind) {
  open("LOAD 1 2 3\nTIME=5\n");
  LISTEN(L, "      ");
  ListenArrays a = GETARRS(L);
  EXPECT_EQ(a.WORDS(1), "LOAD ");
  EXPECT_EQ(a.PARAM(2), 2);
  EXPECT_EQ(a.NNPAR, 3);
  EXPECT_EQ(a.NNWOR, 1);
  LISTEN(L, "      ");
  EXPECT_EQ(a.WORDS(1), "TIME ");  // the same arrays, refilled
  REWIND(L);
  LISTEN(L, "      ");
  EXPECT_EQ(word(1), "LOAD ");
  EXPECT_EQ(L.PARAM(3), 3);
}

TEST_F(Commands, GetintCutsTowardZero) {
  open("A 2.9 B -2.9\n");
  LISTEN(L, "      ");
  // Flooring would turn -2.9 into -3 and rounding would turn 2.9 into 3; both signs are needed to
  // tell the rules apart.
  EXPECT_EQ(GETINT(L, "A    ", 0, ""), 2);
  EXPECT_EQ(GETINT(L, "B    ", 0, ""), -2);
}

TEST_F(Commands, ContinuationCommentsAndBlankLines) {
  // The blank line and the $ line are passed over, the backslash joins the next line, and the text
  // after the exclamation mark is dropped. One call therefore sees LOAD 1 2 STEP 4, with 2 alone
  // in slot 2 and STEP beside 4 in slot 3.
  open("\n$ a comment\nLOAD 1 \\\n 2 STEP 4 ! note\nNEXT\n");
  LISTEN(L, "      ");
  EXPECT_EQ(word(1), "LOAD ");
  EXPECT_EQ(L.PARAM(1), 1);
  EXPECT_EQ(L.PARAM(2), 2);
  EXPECT_EQ(word(3), "STEP ");
  EXPECT_EQ(L.PARAM(3), 4);
  EXPECT_EQ(L.nwords, 2);
  EXPECT_EQ(L.nnums, 3);
  LISTEN(L, "      ");
  EXPECT_EQ(word(1), "NEXT ");
}

TEST_F(Commands, EchoSwitchIsConsumedAndLabelsTheEchoes) {
  open("ECHO ON\nLOAD 1 \\\n2\nECHO OFF\nQUIET 3\n");
  LISTEN(L, "MYPROG");
  EXPECT_EQ(word(1), "LOAD ");
  EXPECT_EQ(L.PARAM(2), 2);
  LISTEN(L, "MYPROG");
  EXPECT_EQ(word(1), "QUIET");
  // Switch lines carry the fixed label LISTEN and other lines the caller's label. Each physical
  // line is echoed by itself, with the continuation mark shown as a slash. ECHO OFF is still
  // echoed; QUIET, read after it, is not.
  EXPECT_EQ(echo(),
            " LISTEN <-- ECHO ON\n"
            " MYPROG <-- LOAD 1 /\n"
            " MYPROG <-- 2\n"
            " LISTEN <-- ECHO OFF\n");
}

TEST_F(Commands, TitleKeepsTheRestOfTheLine) {
  open("TITLE  A plate with a hole\n");
  LISTEN(L, "      ");
  EXPECT_EQ(std::string(rt::rtrim(L.text)), "A plate with a hole");
}

TEST_F(Commands, IncludeFilesNestAndReturn) {
  writeFile("inner.txt", "INNER 2\n");
  writeFile("outer.txt", "OUTER 1\nINCLUDE inner.txt\n");
  open("ECHO ON\nINCLUDE outer.txt\nMAIN 3\n");
  // Getting from INNER to MAIN crosses the ends of both included files within one LISTEN call.
  const char* expect[] = {"OUTER", "INNER", "MAIN "};
  for (const char* w : expect) {
    LISTEN(L, "      ");
    EXPECT_EQ(word(1), w);
  }
  EXPECT_EQ(L.PARAM(1), 3);
  const std::string e = echo();
  EXPECT_NE(e.find(" listen <-- INCLUDE outer.txt\n"), std::string::npos);
  EXPECT_NE(e.find(" LISTEN <-- END OF INCLUDE FILE\n"), std::string::npos);
  EXPECT_EQ(listenState.lastChannel, 12);
}

TEST_F(Commands, FaultsEndTheRunWithTheirMessage) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"INCLUDE\n", "LISTEN: BLANK IS ILEGAL HEAR"},
      {"INCLUDE missing.txt\n", "ERROR WHEN OPENING THE LISTEN_INCLUDE FILE"},
      {"", "LISTEN: END OF FILE DETECTED"},
      {"INCLUDE a.txt\n", "LISTEN: INCLUDE NESTED TOO DEEP"},
  };
  // Three includes in a chain, one more than IncludeFilesNestAndReturn reads, so the last case
  // stops before DEEP is reached.
  writeFile("a.txt", "INCLUDE b.txt\n");
  writeFile("b.txt", "INCLUDE c.txt\n");
  writeFile("c.txt", "DEEP 1\n");
  for (const Case& c : cases) {
    resetAll();
    rt::setConsole(&console_, &stdin_);
    // Emptied for each case, or the message of an earlier one could satisfy the search below.
    console_.str("");
    open(c.text);
    EXPECT_THROW(LISTEN(L, "      "), rt::RunStop) << c.text;
    EXPECT_NE(console().find("     AN ERROR HAS BEEN DETECTED: " + std::string(c.message)), std::string::npos)
        << console();
  }
}

TEST_F(Commands, CompulsoryKeywordMissing) {
  open("LOAD 1\n");
  LISTEN(L, "      ");
  // The leading exclamation mark makes the keyword compulsory: the default 0 is not returned, and
  // the mark itself is left out of the message.
  EXPECT_THROW(GETINT(L, "NSTEP", 0, "!Number of steps"), rt::RunStop);
  EXPECT_EQ(echo(),
            "\n    *** ERROR: NSTEP = Number of steps                   \n"
            "               IS A COMPULSORY PARAMETER. SPECIFY IT !\n");
}

TEST_F(Commands, RunEndReportsOnItsChannel) {
  rt::open(20, "report.txt");
  RUNEND_INIT(20);
  // This text ends the run normally: the call returns without a throw, and the error report below
  // follows it in the same file.
  RUNEND_TESK("O.K.!");
  EXPECT_EQ(console(), "\n\n     * * * END OF ANALYSIS * * *\n");
  EXPECT_THROW(RUNEND_TESK("BAD THING"), rt::RunStop);
  EXPECT_EQ(
      readFile("report.txt"), "\n\n     * * * END OF ANALYSIS * * *\n\n\n\n     " + [] {
        std::string s;
        for (int i = 0; i < 34; ++i) s += "* ";
        return s;
      }() + "\n\n                         AN ERROR HAS BEEN DETECTED:\n\n\n     BAD THING\n\n");
}

TEST_F(Commands, Decod1AndUpcase) {
  // Starts at neither result, so the 0 expected below must have been written by the call.
  int ierr = -1;
  double v = 0;
  DECOD1(L, 4, "", "1.5E2", ierr, v);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(v, 150);
  DECOD1(L, 4, "", "12a4", ierr, v);
  EXPECT_EQ(ierr, 1);
  DECOD1(L, 1, "", "E", ierr, v);
  EXPECT_EQ(ierr, 1);  // number characters that do not convert
  std::string w = "ab_c9xyz";
  UPCASE(L, w);
  // Only the first five characters are raised, the width of a stored word, and the underscore
  // stays.
  EXPECT_EQ(w, "AB_C9xyz");
}

}  // namespace
}  // namespace zelk::test
