// Expected texts are what the Fortran run-time prints for the same format.
#include "runtime/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/array.h"
#include "runtime/stop.h"

namespace rt = zelk::rt;

namespace {

// One row of a table: the format, the items given to it and the exact text it must produce, blanks
// included.
struct Case {
  const char* fmt;
  std::vector<rt::Item> items;
  const char* expected;
};

// Rows differ mostly in width, because the width decides the form: a field is right-justified,
// gives up its optional leading zero when short by one, and turns to asterisks when still too
// long.
TEST(FormatWriter, FieldsMatchTheFortranRunTime) {
  // For -25.0 the full form -0.2500E+02 has 11 characters, so E12.4 adds a blank, E10.4 drops the
  // zero and E9.4 prints nine asterisks. G12.4 keeps four columns for the exponent it does not
  // print: 9.81 becomes F8.3 and four blanks. 9999.5 rounds up to five digits before the point and
  // so takes the E form. 12345.0 is an exact half at four digits and goes to the even 0.1234E+05.
  const std::vector<Case> cases = {
      // E: leading "0." when room, three-digit exponent drops the E
      {"(E12.4)", {25.0}, "  0.2500E+02"},
      {"(E14.6)", {1.5}, "  0.150000E+01"},
      {"(E14.6)", {2.1e5}, "  0.210000E+06"},
      {"(2E20.8)", {1234.5, -1234.5}, "      0.12345000E+04     -0.12345000E+04"},
      {"(E12.4)", {1.2345678e123}, "  0.1235+124"},
      {"(E12.4)", {-1.2345678e-123}, " -0.1235-122"},
      {"(E10.4)", {25.0}, "0.2500E+02"},
      {"(E10.4)", {-25.0}, "-.2500E+02"},
      {"(E9.4)", {-25.0}, "*********"},
      {"(E12.4)", {0.0}, "  0.0000E+00"},
      {"(E12.4)", {-0.0}, " -0.0000E+00"},
      {"(E9.2)", {0.5e-3}, " 0.50E-03"},
      {"(E12.3)", {0.99996}, "   0.100E+01"},
      {"(E12.4E3)", {1e5}, " 0.1000E+006"},
      {"(E15.7E1)", {1.5}, "   0.1500000E+1"},
      {"(E14.6)", {1e-100}, "  0.100000E-99"},
      // ES
      {"(ES15.8)", {-0.00123}, "-1.23000000E-03"},
      {"(ES15.3,3X,ES15.3)", {1.0, -123456.0}, "      1.000E+00        -1.235E+05"},
      {"(ES12.4)", {0.0}, "  0.0000E+00"},
      {"(ES12.4)", {1e200}, "  1.0000+200"},
      {"(ES10.3)", {9.9996e99}, " 1.000+100"},
      // F: rounding of exact halves to even, sign of a value rounding to zero
      {"(F5.2)", {0.125}, " 0.12"},
      {"(F5.2)", {0.375}, " 0.38"},
      {"(F5.2)", {-0.001}, "-0.00"},
      {"(F4.2)", {0.5}, "0.50"},
      {"(F4.2)", {-0.5}, "-.50"},
      {"(F7.2)", {12345.678}, "*******"},
      {"(F10.5)", {123456.7}, "**********"},
      {"(F10.3)", {2.5}, "     2.500"},
      {"(F6.0)", {2.5}, "    2."},
      {"(F6.0)", {-0.4}, "   -0."},
      {"(F3.0)", {0.1}, " 0."},
      {"(F0.3)", {-2.5}, "-2.500"},
      {"(F0.3)", {0.25}, ".250"},
      {"(3(1X,F12.8))", {1.0, 2.0, 3.0}, "   1.00000000   2.00000000   3.00000000"},
      // I
      {"(I5)", {-1234}, "-1234"},
      {"(I4)", {-1234}, "****"},
      {"(I2)", {100}, "**"},
      {"(I5.3)", {7}, "  007"},
      {"(I3.0)", {0}, "   "},
      {"(I0)", {-42}, "-42"},
      {"(I)", {5}, "           5"},
      // A
      {"(A5)", {"ab"}, "   ab"},
      {"(A2)", {"abcd"}, "ab"},
      {"(A,'|')", {"ab  "}, "ab  |"},
      {"(A)", {"DISIPACI\xD3N"}, "DISIPACI\xD3N"},
      // G
      {"(G12.4)", {0.0}, "   0.000    "},
      {"(G12.4)", {0.5}, "  0.5000    "},
      {"(G12.4)", {9.81}, "   9.810    "},
      {"(G12.4)", {9999.5}, "  0.1000E+05"},
      {"(G12.4)", {12345.0}, "  0.1234E+05"},
      {"(G12.4)", {0.01}, "  0.1000E-01"},
      {"(G12.4)", {-0.09999}, " -0.9999E-01"},
      {"(G14.6)", {2.1e5}, "   210000.    "},
      {"(G10.3)", {1.0}, "  1.00    "},
      {"(G12.4)", {7}, "           7"},
      {"(G12.4)", {"ab"}, "          ab"},
      {"(G4.1)", {1.0}, "****"},
      {"(G5.1)", {1.0}, "*****"},
      {"(G9.3)", {-999.6}, "-.100E+04"},
      {"(G12.4)", {-0.0}, "  -0.000    "},
      {"(F8.3)", {-0.0}, "  -0.000"},
  };
  for (const Case& c : cases) {
    // The format is the failure message, since many rows share the same item.
    EXPECT_EQ(rt::format(c.fmt, c.items), c.expected) << c.fmt;
  }
}

// The text holds line ends only between records; the last record has none of its own, as the row
// "(I3,5X)" shows.
TEST(FormatWriter, RecordsGroupsAndReversion) {
  // With seven items, "(3I4)" starts a new record after each three. "(I2,2(I3,'x'))" uses I2 once:
  // the first record takes 1, 2 and 3, then control goes back to the group with its repeat count
  // and takes two items a record. Text after the group, such as 'e', is printed on each pass. In
  // "(I3,5X,I2)" with one item, the blanks of 5X are never written because I2 stops the output
  // first.
  const std::vector<Case> cases = {
      // trailing X does not extend the record; X before a literal does
      {"(I3,5X)", {1}, "  1"},
      {"('[',I3,5X,']')", {1}, "[  1     ]"},
      // output stops at the first data descriptor without an item
      {"(I3,5X,I2)", {1}, "  1"},
      {"('a',I2,'b')", {}, "a"},
      {"(2X,I3,:,'sep',I3)", {5}, "    5"},
      // reversion to the start, or to the last top-level group
      {"(3I4)", {1, 2, 3, 4, 5, 6, 7}, "   1   2   3\n   4   5   6\n   7"},
      {"(I2,2(I3,'x'))", {1, 2, 3, 4, 5, 6, 7}, " 1  2x  3x\n  4x  5x\n  6x  7x"},
      {"(I2,2(I3,'x'),'e')", {1, 2, 3, 4, 5, 6, 7}, " 1  2x  3xe\n  4x  5xe\n  6x  7xe"},
      // slashes: leading, trailing, consecutive, repeated
      {"(/,'a',/)", {}, "\na\n"},
      {"(//)", {}, "\n\n"},
      {"(2/'x')", {}, "\n\nx"},
      {"(/,/,5X,34('* '),/)",
       {},
       "\n\n     * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * \n"},
      {"(' -->',A10,/,10X,2(3X,E12.4))",
       {"ab", 1.0, -2.0},
       " -->        ab\n               0.1000E+01    -0.2000E+01"},
      {"('It''s',1X,\"q\"\"\")", {}, "It's q\""},
      {"(i3,e12.4)", {1, 25.0}, "  1  0.2500E+02"},
      // an int written with a real descriptor is converted
      {"(F5.1)", {2}, "  2.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::format(c.fmt, c.items), c.expected) << c.fmt;
  }
}

TEST(FormatWriter, ArraysExpandInOrder) {
  const std::vector<int> two{1, 2}, none;
  const std::vector<double> reals{0.5, 25.0};
  // An empty vector takes up no descriptor, so the 3 lands in the third field and not in a fourth.
  EXPECT_EQ(rt::format("(3I3)", {two, none, 3}), "  1  2  3");
  EXPECT_EQ(rt::format("(I2,2E12.4)", {7, reals}), " 7  0.5000E+00  0.2500E+02");
  // List output expands a vector too, giving each int 12 columns.
  EXPECT_EQ(rt::listFormat({two}), "           1           2");
  rt::Array<double> a(2, 2);
  // The first index runs fastest in storage, so (2,1) is the second of the four elements; the
  // other three are the zeros of the allocation.
  a(2, 1) = 1.0;
  EXPECT_EQ(rt::format("(4F4.1)", {a.span()}), " 0.0 1.0 0.0 0.0");
}

TEST(FormatWriter, NonFiniteValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(rt::format("(E12.4)", {inf}), "    Infinity");
  // The eight letters just fill the field. With a minus sign nine columns are needed, so the five
  // of F5.1 below get the short form instead.
  EXPECT_EQ(rt::format("(F8.2)", {inf}), "Infinity");
  EXPECT_EQ(rt::format("(E12.4)", {-inf}), "   -Infinity");
  EXPECT_EQ(rt::format("(F5.1)", {-inf}), " -Inf");
  EXPECT_EQ(rt::format("(E12.4)", {nan}), "         NaN");
}

TEST(FormatWriter, BadFormatsAndItemsStopTheRun) {
  // The single item is used up by I5 in the first format, yet the bad descriptor behind it still
  // stops the run. "(F10)" fails for want of its decimals.
  for (const char* fmt : {"(I5,P3)", "(3L2)", "(I5", "(F10)", "(T5,I2)"}) {
    EXPECT_THROW(rt::format(fmt, {1}), rt::RunStop) << fmt;
  }
  EXPECT_THROW(rt::format("(I5)", {1.5}), rt::RunStop);
  EXPECT_THROW(rt::format("(F5.1)", {"x"}), rt::RunStop);
  EXPECT_THROW(rt::format("(A)", {3}), rt::RunStop);
  EXPECT_THROW(rt::format("('x')", {3}), rt::RunStop);  // items but nowhere to put them
}

// Unlike a format, list output picks its own widths: 12 columns for an int and 26 for a real, with
// 17 significant digits.
TEST(FormatWriter, ListDirected) {
  EXPECT_EQ(rt::listFormat({1, 2}), "           1           2");
  // A blank goes before a text at the start or after a number, but not between two texts, hence
  // "xy".
  EXPECT_EQ(rt::listFormat({"abc", 1, "x", "y"}), " abc           1 xy");
  // Each real ends in five blanks, the room an exponent such as E-005 would take.
  EXPECT_EQ(rt::listFormat({1.5, -2.25}), "   1.5000000000000000       -2.2500000000000000     ");
  EXPECT_EQ(rt::listFormat({0.0, 1e-5, 1e20, 123456789.123, 0.1, -1e-100}),
            "   0.0000000000000000        1.0000000000000001E-005   1.0000000000000000E+020   "
            "123456789.12300000       0.10000000000000001       -1.0000000000000000E-100");
  // The digits stay at 17 while the point moves: 1e15 keeps one decimal and 1e16 none. Just below
  // 0.1 the exponent form takes over.
  EXPECT_EQ(rt::listFormat({1e15, 1e16, 9.99e-2}),
            "   1000000000000000.0        10000000000000000.        9.9900000000000003E-002");
  EXPECT_EQ(rt::listFormat({-7, 1.5, "a"}), "          -7   1.5000000000000000      a");
  EXPECT_EQ(rt::listFormat({"ZELK: * * * END OF ANALYSIS * * *"}), " ZELK: * * * END OF ANALYSIS * * *");
  // No items give no text at all, not even the leading blank.
  EXPECT_EQ(rt::listFormat({}), "");
}

TEST(FormatWriter, FieldHelpers) {
  // The helpers take the value, then the width, then the decimals, and return one field as the
  // matching descriptor prints it.
  EXPECT_EQ(rt::fmtE(25.0, 12, 4), "  0.2500E+02");
  // Where E drops its letter (three-digit exponents), the readable form
  // widens the exponent field instead; elsewhere it is E itself.
  EXPECT_EQ(rt::fmtE(-1.4772452e99, 20, 8), "     -0.14772452+100");
  // The number needs 16 columns with its E and 15 without, so the readable form has one leading
  // blank less in the same width of 20.
  EXPECT_EQ(rt::fmtEReadable(-1.4772452e99, 20, 8), "    -0.14772452E+100");
  EXPECT_EQ(rt::fmtEReadable(2.5e-120, 20, 8), "     0.25000000E-119");
  // 9.9e98 and 1.5e-99 are written 0.99E+99 and 0.15E-98: the mantissa lies below 1, so both still
  // have two-digit exponents and keep the E.
  for (double v : {25.0, -0.001, 0.0, 9.9e98, 1.5e-99})
    EXPECT_EQ(rt::fmtEReadable(v, 20, 8), rt::fmtE(v, 20, 8)) << v;
  EXPECT_EQ(rt::fmtES(-0.00123, 15, 8), "-1.23000000E-03");
  EXPECT_EQ(rt::fmtF(-0.5, 4, 2), "-.50");
  EXPECT_EQ(rt::fmtI(100, 2), "**");
  EXPECT_EQ(rt::fmtG(9.81, 12, 4), "   9.810    ");
  EXPECT_EQ(rt::fmtA("abcdef", 3), "abc");
}

}  // namespace
