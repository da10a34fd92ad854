// Inside the runtime layer only: parsed format strings, shared by the
// writer and the formatted reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelk::rt::detail {

struct FormatNode {
  enum Type { I, F, E, ES, G, A, X, Literal, Slash, Colon, Group } type = X;
  int repeat = 1;
  int w = -1;  // -1: no width given (bare A)
  int d = 0;
  int m = -1;                        // Iw.m minimum digits; -1 when absent
  int e = 0;                         // exponent digits of Ew.dEe; 0 when absent
  std::string text;                  // literal
  std::vector<FormatNode> children;  // group

  bool isData() const { return type <= A; }
};

struct ParsedFormat {
  std::string source;
  std::vector<FormatNode> nodes;
  std::size_t reversion = 0;  // index in nodes where a new record starts again
  bool hasData = false;
};

// The parsed form of a format string, cached. An unsupported descriptor stops the run.
const ParsedFormat& parsedFormat(std::string_view fmt);

}  // namespace zelk::rt::detail
