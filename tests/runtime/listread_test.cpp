/*
 * Reads values from text and from files, both list-directed, where separators divide the values,
 * and by format, where columns do. Targets are passed as items that the read fills in order, so on
 * an early end or a bad value the items before it are set and the others keep what they had. The
 * status calls return Ok, End or Error, while plain readList throws RunStop for the last two.
 */
#include "runtime/listread.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace rt = zelk::rt;
using zelk::testsupport::ScratchDir;
using zelk::testsupport::writeFile;

namespace {

TEST(ListRead, ValuesAcrossLinesAndSeparators) {
  int n = 0, m = 0;
  double a = 0, b = 0;
  std::string name;
  // Five items are filled from three lines: the comma and tab count as one separator, the empty
  // line is passed over, and the words after 7 are left unread. The number with the text item is
  // its length, hence the six blanks after AB C.
  ASSERT_EQ(rt::readListFrom("  3,\t-2.5d2\n\n 1E-3 'AB C' 7 extra words\nnext", {n, a, b, {name, 10}, m}),
            rt::ReadStatus::Ok);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(a, -250.0);
  EXPECT_EQ(b, 1e-3);
  EXPECT_EQ(name, "AB C      ");
  EXPECT_EQ(m, 7);

  // bare words end at a blank, comma or slash; texts are padded or cut
  std::string w1, w2;
  ASSERT_EQ(rt::readListFrom("PLATE,longword", {{w1, 5}, {w2, 4}}), rt::ReadStatus::Ok);
  EXPECT_EQ(w1, "PLATE");
  EXPECT_EQ(w2, "long");
  // A doubled quote inside a quoted text stands for one quote.
  ASSERT_EQ(rt::readListFrom("'it''s'", {{w1, 6}}), rt::ReadStatus::Ok);
  EXPECT_EQ(w1, "it's  ");

  // plain numbers in real fields, signs and points
  std::vector<double> r(5);
  ASSERT_EQ(rt::readListFrom("1 +2. -.5 .5e1 3.0D-1", {std::span<double>(r)}), rt::ReadStatus::Ok);
  EXPECT_EQ(r, (std::vector<double>{1, 2, -0.5, 5, 0.3}));
}

TEST(ListRead, RepeatsNullsAndSlash) {
  std::vector<int> v(6, -1);
  // 3*0 and 2*7 fill five items; the slash then ends the read with the sixth still -1.
  ASSERT_EQ(rt::readListFrom("3*0 2*7 /", {std::span<int>(v)}), rt::ReadStatus::Ok);
  EXPECT_EQ(v, (std::vector<int>{0, 0, 0, 7, 7, -1}));

  std::fill(v.begin(), v.end(), -1);
  // Nothing between two commas skips one item and 2* without a value skips two, so 6 lands in the
  // sixth.
  ASSERT_EQ(rt::readListFrom("1,,3, 2*,6", {std::span<int>(v)}), rt::ReadStatus::Ok);
  EXPECT_EQ(v, (std::vector<int>{1, -1, 3, -1, -1, 6}));

  // "/" ends the read and keeps the remaining items
  std::fill(v.begin(), v.end(), -1);
  ASSERT_EQ(rt::readListFrom("4 5 / 9 9", {std::span<int>(v)}), rt::ReadStatus::Ok);
  EXPECT_EQ(v, (std::vector<int>{4, 5, -1, -1, -1, -1}));
  std::string t = "keep";
  // The skipped text is not even padded or cut.
  ASSERT_EQ(rt::readListFrom("6/", {v[0], {t, 4}}), rt::ReadStatus::Ok);
  EXPECT_EQ(t, "keep");
}

TEST(ListRead, BadValuesAndEndOfFile) {
  int n = 0, m = 0;
  double x = 0;
  struct Bad {
    const char* text;
    const char* message;
  };
  // The items are an int, then a real. A number out of range, such as 1e999 or an int too big for
  // its type, is an error and is not clipped.
  for (const Bad& b : std::vector<Bad>{
           {"abc 12", "expected an integer, found 'abc'"},
           {"1.5 2", "expected an integer, found '1.5'"},
           {"7 1e999", "expected a real number, found '1e999'"},
           {"7 'q'", "expected a real number, found a quoted text"},
           {"99999999999 1", "expected an integer, found '99999999999'"},
       }) {
    EXPECT_EQ(rt::readListFrom(b.text, {n, x}), rt::ReadStatus::Error) << b.text;
    EXPECT_NE(rt::errorText().find(b.message), std::string::npos) << rt::errorText();
  }
  n = m = 0;
  EXPECT_EQ(rt::readListFrom("5\n", {n, m}), rt::ReadStatus::End);
  EXPECT_EQ(n, 5);  // items read before the end keep their values
  EXPECT_NE(rt::errorText().find("end of file"), std::string::npos);
}

TEST(ListRead, FromAFileSkipsTheRestOfTheLastLine) {
  ScratchDir dir;
  writeFile("plate.dts", "1 2 3 ignored\n4\n5 6\n\nabc\n");
  rt::open(1, "plate.dts");
  int a = 0, b = 0, c = 0;
  rt::readList(1, {a, b});
  rt::readList(1, {c});
  // The first read takes 1 and 2 and drops the rest of its line, so c is 4; had it gone on in the
  // same line, c would be 3 and the sum 6.
  EXPECT_EQ(a + b + c, 7);
  rt::readList(1, {a, b});
  EXPECT_EQ(a * 10 + b, 56);
  EXPECT_EQ(rt::lineNumber(1), 3);
  try {
    rt::readList(1, {a});
    FAIL() << "bad value accepted";
  } catch (const rt::RunStop& s) {
    EXPECT_EQ(s.status, 2);
    EXPECT_EQ(s.message, "zelk: error reading file plate.dts, line 5: expected an integer, found 'abc'");
  }
  writeFile("short.dts", "1\n");
  rt::open(1, "short.dts");
  EXPECT_EQ(rt::readListStatus(1, {a}), rt::ReadStatus::Ok);
  EXPECT_EQ(rt::readListStatus(1, {a}), rt::ReadStatus::End);
  EXPECT_THROW(rt::readList(1, {a}), rt::RunStop);
}

TEST(FormattedRead, FixedFields) {
  ScratchDir dir;
  writeFile("curv.dts", "CURV,   12\nSOLID     tail\n 1 2    3.5   12 1.5E2\nCURV,abc\nx\n");
  rt::open(1, "curv.dts");
  std::string head, kind;
  int n = -1, i = 0, j = 0;
  double f = 0, g = 0, h = 0;
  // A5 takes the comma as text, and I5 the next five columns, "   12".
  ASSERT_EQ(rt::readFormattedStatus(1, "(A5,I5)", {{head, 5}, n}), rt::ReadStatus::Ok);
  EXPECT_EQ(head, "CURV,");
  EXPECT_EQ(n, 12);
  ASSERT_EQ(rt::readFormattedStatus(1, "(A10)", {{kind, 10}}), rt::ReadStatus::Ok);
  EXPECT_EQ(kind, "SOLID     ");
  // blanks inside I fields are ignored; a field without a point has d decimals
  ASSERT_EQ(rt::readFormattedStatus(1, "(I2,I3,F6.1,F5.2,1X,E5.0)", {i, j, f, g, h}), rt::ReadStatus::Ok);
  // By columns the record splits into " 1", " 2 ", "   3.5", "   12", one skipped column and
  // "1.5E2". The 12 has no point, so F5.2 puts two decimals in it; the point written in 3.5 and
  // 1.5E2 counts as it stands.
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(f, 3.5);
  EXPECT_EQ(g, 0.12);
  EXPECT_EQ(h, 150.0);
  // a bad field keeps what came before it
  n = -1;
  EXPECT_EQ(rt::readFormattedStatus(1, "(A5,I5)", {{head, 5}, n}), rt::ReadStatus::Error);
  EXPECT_EQ(head, "CURV,");
  EXPECT_EQ(n, -1);
  // a short record reads as blanks: all-blank I is zero
  n = -1;
  ASSERT_EQ(rt::readFormattedStatus(1, "(A1,I5)", {{head, 3}, n}), rt::ReadStatus::Ok);
  // A1 reads one column, and the item's own length of 3 adds the blanks.
  EXPECT_EQ(head, "x  ");
  EXPECT_EQ(n, 0);
  // Blanks stand in for missing columns, not for a missing record.
  EXPECT_EQ(rt::readFormattedStatus(1, "(A80)", {{head, 80}}), rt::ReadStatus::End);
}

TEST(FormattedRead, SlashAndReversionReadFurtherRecords) {
  int v[4] = {};
  // With no items to fill, empty text is no end of file.
  ASSERT_EQ(rt::readListFrom("", {}), rt::ReadStatus::Ok);
  ScratchDir dir;
  writeFile("t.txt", "    1    2\n    3\n    4\n");
  rt::open(1, "t.txt");
  // Two items are left after the first record, so the format starts again on the second. That one
  // ends after its first field, and v[3] reads as blank, not as the 4 of the third record.
  ASSERT_EQ(rt::readFormattedStatus(1, "(2I5)", {v[0], v[1], v[2], v[3]}), rt::ReadStatus::Ok);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(v[3], 0);
  rt::rewind(1);
  // The slash drops the unread 2 and moves to the next record.
  ASSERT_EQ(rt::readFormattedStatus(1, "(I5,/,I5)", {v[0], v[1]}), rt::ReadStatus::Ok);
  EXPECT_EQ(v[1], 3);
}

}  // namespace
