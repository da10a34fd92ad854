// Output driven by Fortran format strings: I, F, E, ES, G, A, nX, quoted
// literals, /, repeat counts, nested groups and format reversion. Formats
// are parsed once and cached; an unsupported descriptor stops at parse
// time. Widths are given in the string, so run-time widths are formats
// built at run time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::rt {

// One output item; a span expands to its elements in order.
struct Item {
  enum Kind { Int, Real, Text, IntSpan, RealSpan } kind;
  std::int64_t i = 0;
  double r = 0;
  std::string_view s;
  std::span<const int> is;
  std::span<const double> rs;

  Item(int v) : kind(Int), i(v) {}
  Item(long v) : kind(Int), i(v) {}
  Item(long long v) : kind(Int), i(v) {}
  Item(unsigned v) : kind(Int), i(v) {}
  Item(unsigned long v) : kind(Int), i(static_cast<std::int64_t>(v)) {}
  Item(double v) : kind(Real), r(v) {}
  Item(float v) : kind(Real), r(v) {}
  Item(const char* v) : kind(Text), s(v) {}
  Item(std::string_view v) : kind(Text), s(v) {}
  Item(const std::string& v) : kind(Text), s(v) {}
  Item(std::span<const int> v) : kind(IntSpan), is(v) {}
  Item(std::span<const double> v) : kind(RealSpan), rs(v) {}
  Item(const std::vector<int>& v) : kind(IntSpan), is(v) {}
  Item(const std::vector<double>& v) : kind(RealSpan), rs(v) {}
  Item(std::span<int> v) : kind(IntSpan), is(v) {}  // Array::span() of a non-const array
  Item(std::span<double> v) : kind(RealSpan), rs(v) {}
};

using Items = std::initializer_list<Item>;

// The records a format produces for the items, joined with '\n' (no final
// line end). This is the internal write.
std::string format(std::string_view fmt, Items items);
std::string format(std::string_view fmt, const std::vector<Item>& items);
// Formats and writes each record to the unit.
void write(int unit, std::string_view fmt, Items items = {});
void write(int unit, std::string_view fmt, const std::vector<Item>& items);

// List-directed output: one record starting with a blank; numbers in a free
// form between blanks; adjacent texts with nothing between them.
std::string listFormat(Items items);
void writeList(int unit, Items items = {});

// Single fields, for callers that build a line field by field.
std::string fmtI(std::int64_t v, int w);
std::string fmtF(double v, int w, int d);
std::string fmtE(double v, int w, int d);
// Ew.d where the exponent has at most two digits; beyond that Ew.dE3, so the
// exponent keeps its letter and the field reads back as a number.
std::string fmtEReadable(double v, int w, int d);
std::string fmtES(double v, int w, int d);
std::string fmtG(double v, int w, int d);
std::string fmtA(std::string_view s, int w);  // longer: first w; shorter: right-aligned

// A value too large or too small for its F or G field, or too long for its
// E field, fills the field with asterisks, as the Fortran run-time writes
// it. Switched on, it is written in exponent form in the same field with
// the decimals that fit (at least one; a field narrower than 8 keeps its
// asterisks): the program's listing then shows every value a data file
// gives and every result, keeping the layout of the values that fit.
void setExponentWhereTooWide(bool on);
// Gw.d where the value fits; where it does not, a G field 4 or 8 wider,
// and a blank after it in exponent form (for a G field whose value 0 has no
// blank before it, as in G10.6, which would join an exponent form in its
// place to the field after it).
std::string fmtGWidened(double v, int w, int d);

}  // namespace zelk::rt
