// Edits of a good data file for the broken-input tables: cut it before a
// line, or change one token of a line.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::e2e {

using Lines = std::vector<std::string>;

inline std::string join(const Lines& l) {
  std::string s;
  for (const std::string& x : l) s += x + "\n";
  return s;
}

inline std::size_t find(const Lines& l, const std::function<bool(const std::string&)>& pred) {
  for (std::size_t i = 0; i < l.size(); ++i)
    if (pred(l[i])) return i;
  ADD_FAILURE() << "line not found in the fixture";
  return 0;
}
inline auto startsWith(std::string p) {
  return [p](const std::string& s) { return s.rfind(p, 0) == 0; };
}
inline auto equals(std::string p) {
  return [p](const std::string& s) { return s == p; };
}

// The file up to (not including) the first line that `pred` picks, plus `skip`.
inline std::function<std::string(Lines)> truncateAt(std::function<bool(const std::string&)> pred,
                                                    int skip = 0) {
  return [pred, skip](Lines l) {
    l.resize(find(l, pred) + static_cast<std::size_t>(skip));
    return join(l);
  };
}
// The file without the first line that `pred` picks.
inline std::function<std::string(Lines)> dropLine(std::function<bool(const std::string&)> pred) {
  return [pred](Lines l) {
    l.erase(l.begin() + static_cast<long>(find(l, pred)));
    return join(l);
  };
}
// Replaces the first `from` in the first line that `pred` picks.
inline std::function<std::string(Lines)> replaceIn(std::function<bool(const std::string&)> pred,
                                                   std::string from, std::string to) {
  return [pred, from, to](Lines l) {
    std::string& s = l[find(l, pred)];
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << s;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return join(l);
  };
}

// The text with field `field` (1-based, blank-separated) of line `line`
// replaced by `value`; the line's fields are joined by one blank.
inline std::string edited(const std::string& text, int line, int field, const std::string& value) {
  std::vector<std::string> lines;
  std::istringstream all(text);
  for (std::string l; std::getline(all, l);) lines.push_back(l);
  std::istringstream in(lines.at(static_cast<std::size_t>(line - 1)));
  std::vector<std::string> f;
  for (std::string t; in >> t;) f.push_back(t);
  f.at(static_cast<std::size_t>(field - 1)) = value;
  std::string s;
  for (std::size_t i = 0; i < f.size(); ++i) s += (i ? " " : "") + f[i];
  lines[static_cast<std::size_t>(line - 1)] = s;
  return join(lines);
}

}  // namespace zelk::e2e
