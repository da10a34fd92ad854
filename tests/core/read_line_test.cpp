/*
 * Checks how one input line is split into up to five words and a list of numbers. A test writes
 * its text to a file opened on channel 1, and each next() reads one line into the fixture's
 * members. Those members are not cleared between calls, because several tests check what a comment
 * line or the end of the file leaves behind.
 */
#include "core/run/read_line.h"

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace zelk::test {
namespace {

class ReadLine : public CoreTest {
 protected:
  // Reads the lines of `text` one call each, from a file on channel 1.
  void open(const std::string& text) {
    writeFile("in.dts", text);
    rt::open(1, "in.dts");
  }
  void next() { READ_LINE(1, iend, w[0], w[1], w[2], w[3], w[4], nnum, nums); }
  // Entries of nums past nnum do not belong to the current line and are left out.
  std::vector<double> numbers() const {
    std::vector<double> v;
    for (int i = 1; i <= nnum; ++i) v.push_back(nums(i));
    return v;
  }
  // Words come back padded to 25 columns; trimming lets the tests compare them with plain text.
  std::vector<std::string> words() const {
    std::vector<std::string> v;
    for (const auto& s : w) v.emplace_back(rt::rtrim(s));
    return v;
  }

  int iend = 0, nnum = 0;
  std::string w[5];
  rt::Array<double> nums;
};

// A comma with no number directly before it stands for a zero: 5,,7 gives 5 0 7, and in "5 , 6"
// the blank has already ended the 5, so the comma adds a zero. A comma at the end of the line adds
// none. Words past the fifth are dropped while later numbers still count.
TEST_F(ReadLine, SplitsWordsAndNumbers) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    std::vector<double> numbers;
  } cases[] = {
      {"MATERIAL 1 2.5E3, -0.5 ! note 7", {"MATERIAL", "", "", "", ""}, {1, 2500, -0.5}},
      {"5,,7", {"", "", "", "", ""}, {5, 0, 7}},
      {",5", {"", "", "", "", ""}, {0, 5}},
      {"5 , 6", {"", "", "", "", ""}, {5, 0, 6}},
      {"5,6,", {"", "", "", "", ""}, {5, 6}},
      {"-.5 .5 +3 1D2", {"", "", "", "", ""}, {-0.5, 0.5, 3, 100}},
      {"- . +. -x E5", {"-", ".", "+.", "-x", "E5"}, {}},
      {"a 1 b 2 c d e f g 3", {"a", "b", "c", "d", "e"}, {1, 2, 3}},
      {"x\ty\t4", {"x", "y", "", "", ""}, {4}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234 2", {"ABCDEFGHIJKLMNOPQRSTUVWXY", "", "", "", ""}, {2}},
      {"   ! only a note", {"", "", "", "", ""}, {}},
      {"Plate 2 holes", {"Plate", "holes", "", "", ""}, {2}},
  };
  std::string text;
  // The cases share one file, so a word or number left over from one line would show up in the
  // next.
  for (const Case& c : cases) text += std::string(c.line) + "\n";
  open(text);
  for (const Case& c : cases) {
    next();
    EXPECT_EQ(words(), c.words) << c.line;
    EXPECT_EQ(numbers(), c.numbers) << c.line;
    EXPECT_EQ(w[0].size(), 25u);
  }
  EXPECT_EQ(iend, 0);
}

TEST_F(ReadLine, CommentAndBlankLinesOnlyMarkTheFirstWord) {
  open("WORD 1 2\n! comment\n\n");
  next();
  for (int i = 0; i < 2; ++i) {
    next();
    // The mark overwrites just the first character: WORD becomes !ORD, followed by 21 blanks to
    // fill 25 columns.
    EXPECT_EQ(w[0], "!ORD" + std::string(21, ' '));
    EXPECT_EQ(numbers(), (std::vector<double>{1, 2}));  // the previous line's values stay
  }
}

TEST_F(ReadLine, EndOfFileParsesThePreviousLineAgain) {
  open("A 7\n");
  next();
  EXPECT_EQ(iend, 0);
  // Cleared so that the 7 found below must come from parsing again, not from the earlier call.
  nnum = 0;
  next();
  EXPECT_EQ(iend, 1);
  EXPECT_EQ(words()[0], "A");
  EXPECT_EQ(numbers(), std::vector<double>{7});
}

TEST_F(ReadLine, EmptyFileGivesACommentMark) {
  open("");
  next();
  EXPECT_EQ(iend, 1);
  EXPECT_EQ(w[0][0], '!');
  EXPECT_EQ(nnum, 0);
}

TEST_F(ReadLine, TokenThatLooksNumericButIsNotIsReportedAndDropped) {
  open("1abc 5 word\n");
  next();
  // The leading digit makes 1abc a number candidate. Its failure does not stop the line: the 5 and
  // the word after it are still stored.
  EXPECT_EQ(numbers(), std::vector<double>{5});
  EXPECT_EQ(words()[0], "word");
  EXPECT_EQ(console(),
            " Some error has occurred during the lecture of the input data file\n"
            " Last parameter read: 1abc                     ");
}

TEST_F(ReadLine, LongLinesAreCutAtColumn501AndNumbersPastTheHundredthDropped) {
  std::string many;
  for (int i = 1; i <= 120; ++i) many += std::to_string(i % 10) + " ";  // 240 columns
  // 12 ends at column 497 and 3456789 starts at column 499. It is still open at column 501, so it
  // is dropped whole instead of being read as 345.
  std::string longLine = std::string(495, ' ') + "12 3456789 WORD";     // token open at column 501
  open(many + "\n" + longLine + "\n");
  next();
  EXPECT_EQ(nnum, 100);
  EXPECT_EQ(nums(100), 0.0);  // the 100th number is 100 % 10
  EXPECT_EQ(nums(99), 9.0);
  next();
  EXPECT_EQ(numbers(), std::vector<double>{12});
  EXPECT_EQ(words()[0], "");
}

TEST(CheckNum, SetsFlagOnlyForDigits) {
  for (char c : std::string("0123456789")) {
    int f = 0;
    CHECK_NUM(c, f);
    EXPECT_EQ(f, 1);
  }
  for (char c : std::string(" .+-eEa")) {
    // Starting from 7 tells a flag left alone from one that is cleared to 0.
    int f = 7;
    CHECK_NUM(c, f);
    EXPECT_EQ(f, 7);
  }
}

}  // namespace
}  // namespace zelk::test
