// Free-format records: separators, null values, repeats, the slash, records
// over several lines, and the values refused with the record named.
#include "core/free_read.h"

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

TEST_F(FreeReading, ItemsAsTheRecordsGiveThem) {
  struct Case {
    const char* text;
    std::vector<int> expected;  // 7 marks an item left as it was
  } cases[] = {
      {"1 2\t3\r\n", {1, 2, 3}},    {"1, ,2,,3\n", {1, 7, 2, 7, 3}},
      {",4 ,5\n", {7, 4, 5}},       {"3*6 +2*5 -8\n", {6, 6, 6, 5, 5, -8}},
      {"2* 1\n", {7, 7, 1}},        {"4 / 9\n", {4, 7, 7}},
      {"+12\n-3 4\n", {12, -3, 4}}, {"1 2 3 4\n5\n", {1, 2}},  // the rest of the last line is skipped
  };
  for (const Case& c : cases) {
    resetAll();
    open(std::string(c.text) + "99\n");
    FreeRead rd(1, "test card");
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      int v = 7;
      ASSERT_TRUE(rd.integer(v)) << c.text;
      EXPECT_EQ(v, c.expected[k]) << c.text << " item " << k;
    }
    // The next record starts on the next line.
    FreeRead after(1, "next card");
    const int next = after.integer();
    EXPECT_TRUE(next == 99 || (std::string(c.text) == "1 2 3 4\n5\n" && next == 5)) << c.text;
  }
}

TEST_F(FreeReading, RealsTakeEveryExponentForm) {
  open("1.5D2 -2.5e-1 3 4.+1\n");
  FreeRead rd(1, "real card");
  EXPECT_EQ(rd.real(), 150.0);
  EXPECT_EQ(rd.real(), -0.25);
  EXPECT_EQ(rd.real(), 3.0);
  EXPECT_EQ(rd.real(), 40.0);
}

TEST_F(FreeReading, BadValuesStopNamingTheRecord) {
  struct Case {
    const char* text;
    bool real;
    const char* found;
  } cases[] = {
      {"12x\n", false, "found \"12x\""},  {"3000000000\n", false, "found \"3000000000\""},
      {"-\n", false, "found \"-\""},      {"1.5\n", false, "found \"1.5\""},
      {"+-4\n", false, "found \"+-4\""},  {"abc\n", true, "found \"abc\""},
      {"1e60\n", true, "1e60 is beyond"}, {"", false, "end of file"},
  };
  for (const Case& c : cases) {
    resetAll();
    open(c.text);
    FreeRead rd(1, "element card 17");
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

}  // namespace
}  // namespace zelk::test
