// Free-format records: separators, null values, repeats, the slash, records
// over several lines, and the values refused with the record named.
#include "core/run/free_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "runtime/stop.h"

namespace zelk::test {
namespace {

class FreeReading : public CoreTest {
 protected:
  void open(const std::string& text) {
    writeFile("data.txt", text);
    rt::open(1, "data.txt");
  }
};

// A blank beside a comma belongs to that comma, so ",4 ,5" has one null value, the one before the
// first comma. A count with nothing after its star gives that many nulls: "2* 1" is two nulls and
// then 1. A slash ends the record and leaves the items still asked for as they were, so the 9 in
// "4 / 9" is not read.
TEST_F(FreeReading, ItemsAsTheRecordsGiveThem) {
  struct Case {
    const char* text;
    std::vector<int> expected;  // 7 marks an item left as it was
  } cases[] = {
      {"1 2\t3\r\n", {1, 2, 3}},
      {"1, ,2,,3\n", {1, 7, 2, 7, 3}},
      {",4 ,5\n", {7, 4, 5}},
      {"3*6 +2*5 -8\n", {6, 6, 6, 5, 5, -8}},
      {"2* 1\n", {7, 7, 1}},
      {"4 / 9\n", {4, 7, 7}},
      {"+12\n-3 4\n", {12, -3, 4}},
      {"1 2 3 4\n5\n", {1, 2}},  // the rest of the last line is skipped
      {"3* 4\n", {7, 7, 7, 4}},
      {"2147483647,-2147483648\n", {2147483647, -2147483647 - 1}},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35\n",
       {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
        19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35}},
  };
  for (const Case& c : cases) {
    resetAll();
    // The extra line shows where the next reader starts, and so how much of the file the first one
    // used up.
    open(std::string(c.text) + "99\n");
    FreeRead rd(1, "test card");
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      // Preset again for each item, because a null value returns true without touching v.
      int v = 7;
      ASSERT_TRUE(rd.integer(v)) << c.text;
      EXPECT_EQ(v, c.expected[k]) << c.text << " item " << k;
    }
    // The next record starts on the next line.
    FreeRead after(1, "next card");
    const int next = after.integer();
    // Only the case that asks for two items leaves a line of its own unread; its next reader gets
    // 5, the others 99.
    EXPECT_TRUE(next == 99 || (std::string(c.text) == "1 2 3 4\n5\n" && next == 5)) << c.text;
  }
}

TEST_F(FreeReading, RealsTakeEveryExponentForm) {
  // The last item has no exponent letter: the sign alone starts the exponent, so 4.+1 is 4 times
  // 10, or 40. The four results are exact in binary, which allows EXPECT_EQ.
  open("1.5D2 -2.5e-1 3 4.+1\n");
  FreeRead rd(1, "real card");
  EXPECT_EQ(rd.real(), 150.0);
  EXPECT_EQ(rd.real(), -0.25);
  EXPECT_EQ(rd.real(), 3.0);
  EXPECT_EQ(rd.real(), 40.0);
}

TEST_F(FreeReading, BadValuesStopNamingTheRecord) {
  struct Case {
    // Several cases sit just past a limit: 2147483648 is one more than the largest int, which the
    // test above accepts, and a repeat count of 0 is refused like a missing one. 1e60 would fit a
    // double, so the reader's own limit for reals is lower.
    const char* text;
    bool real;
    const char* found;
  } cases[] = {
      {"12x\n", false, "found \"12x\""},
      {"3000000000\n", false, "found \"3000000000\""},
      {"-\n", false, "found \"-\""},
      {"1.5\n", false, "found \"1.5\""},
      {"+-4\n", false, "found \"+-4\""},
      {"abc\n", true, "found \"abc\""},
      {"1e60\n", true, "1e60 is beyond"},
      {"", false, "end of file"},
      {"2147483648\n", false, "found \"2147483648\""},
      {"0*5\n", false, "found \"0*5\""},
      {"*5\n", false, "found \"*5\""},
  };
  for (const Case& c : cases)
    for (bool numbered : {false, true}) {
      resetAll();
      open(c.text);
      // The record number may be part of the name or a separate argument, and both must give the
      // same text in the message. Making a reader takes no record: counted still finds the only
      // line although named was made before it.
      FreeRead named(1, "element card 17"), counted(1, "element card", 17);
      FreeRead& rd = numbered ? counted : named;
      try {
        if (c.real)
          rd.real();
        else
          rd.integer();
        ADD_FAILURE() << c.text << " was accepted";
      } catch (const rt::RunStop& s) {
        EXPECT_NE(s.status, 0);
        EXPECT_NE(s.message.find(c.found), std::string::npos) << s.message;
        EXPECT_NE(s.message.find("element card 17"), std::string::npos) << s.message;
      }
    }
}

// A reader keeps its own line while another reads the next record.
TEST_F(FreeReading, ReadersAliveTogetherKeepTheirOwnLines) {
  // Each reader takes a line at its first item: first gets 1 2 3, second 4 5, third 6. The 5 must
  // still come from second's line after third has read on.
  open("1 2 3\n4 5\n6\n");
  FreeRead first(1, "first card");
  EXPECT_EQ(first.integer(), 1);
  {
    FreeRead second(1, "second card");
    EXPECT_EQ(second.integer(), 4);
    FreeRead third(1, "third card");
    EXPECT_EQ(third.integer(), 6);
    EXPECT_EQ(second.integer(), 5);
  }
  // second and third are destroyed by now, and the rest of first's line must have outlived them.
  EXPECT_EQ(first.integer(), 2);
  EXPECT_EQ(first.integer(), 3);
}

}  // namespace
}  // namespace zelk::test
