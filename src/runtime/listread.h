// Input: list-directed and formatted reads of the data records.
// List-directed: a read starts at a new record, takes the items it asks for
// across as many lines as needed and skips the rest of its last line;
// blanks, tabs and commas separate; r*value repeats; "/" ends the list and
// leaves the remaining items unchanged; a text item is a bare word or a
// quoted text, padded or cut to its length; E or D exponents.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::rt {

enum class ReadStatus { Ok, End, Error };

// One input item. Texts have a fixed length (padded or cut).
struct Target {
  enum Kind { Int, Real, Text, IntSpan, RealSpan } kind;
  int* i = nullptr;
  double* r = nullptr;
  std::string* s = nullptr;
  std::size_t len = 0;
  std::span<int> is;
  std::span<double> rs;

  Target(int& v) : kind(Int), i(&v) {}
  Target(double& v) : kind(Real), r(&v) {}
  Target(std::string& v, std::size_t n) : kind(Text), s(&v), len(n) {}
  Target(std::span<int> v) : kind(IntSpan), is(v) {}
  Target(std::span<double> v) : kind(RealSpan), rs(v) {}
  Target(std::vector<int>& v) : kind(IntSpan), is(v) {}
  Target(std::vector<double>& v) : kind(RealSpan), rs(v) {}
};

using Targets = std::initializer_list<Target>;

// Status form: End or Error keep the items already read. On Error or End,
// errorText() says what went wrong (file, line, item expected).
ReadStatus readListStatus(int unit, Targets targets);
// Default form: end of file or a bad value stops the run (ioError).
void readList(int unit, Targets targets);

// Formatted read of one record (or more when the format has '/').
// Descriptors: A, Aw, Iw (blanks ignored, all-blank = 0), Fw.d, Ew.d, nX.
ReadStatus readFormattedStatus(int unit, std::string_view fmt, Targets targets);
void readFormatted(int unit, std::string_view fmt, Targets targets);

// The message of the last failed status read.
const std::string& errorText();

// Internal read: list-directed items from a string.
ReadStatus readListFrom(std::string_view text, Targets targets);

}  // namespace zelk::rt
