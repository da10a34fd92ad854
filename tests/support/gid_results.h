// Reads the result blocks of a GiD text result file (.post.res) as every
// program writes it: a "Result" line with quoted names, "ComponentNames",
// "Values", rows "id v1 v2 ..." (the further Gauss points of an element
// without the id) and "End Values".
#pragma once

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::testsupport {

struct GidBlock {
  std::vector<std::string> words;       // the Result line's words, quotes and blanks around names dropped
  std::vector<std::string> components;  // component names, trimmed
  std::map<int, std::vector<std::vector<double>>> rows;  // id -> one row per node or Gauss point

  const std::string& name() const { return words.at(1); }
  // Value of component `c` (0-based) of the entity's point `point` (0-based).
  double at(int id, std::size_t c, std::size_t point = 0) const { return rows.at(id).at(point).at(c); }
};

namespace detail {
// Splits a line into words; a quoted text is one word, its blanks inside trimmed.
inline std::vector<std::string> gidWords(const std::string& line) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
    } else if (line[i] == '"') {
      const std::size_t e = line.find('"', i + 1);
      std::string t = line.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      while (!t.empty() && t.front() == ' ') t.erase(t.begin());
      w.push_back(t);
      i = e == std::string::npos ? line.size() : e + 1;
    } else {
      std::size_t e = i;
      while (e < line.size() && !std::isspace(static_cast<unsigned char>(line[e])) && line[e] != '"') ++e;
      w.push_back(line.substr(i, e - i));
      i = e;
    }
  }
  return w;
}
}  // namespace detail

// Every result block of the file, in file order.
inline std::vector<GidBlock> gidBlocks(const std::string& res) {
  std::vector<GidBlock> blocks;
  std::istringstream in(res);
  std::string line;
  bool inValues = false;
  int lastId = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> w = detail::gidWords(line);
    if (w.empty()) continue;
    if (w[0] == "Result") {
      blocks.emplace_back();
      blocks.back().words = w;
      inValues = false;
    } else if (blocks.empty()) {
      continue;
    } else if (w[0] == "ComponentNames") {
      blocks.back().components.assign(w.begin() + 1, w.end());
    } else if (w[0] == "Values") {
      inValues = true;
    } else if (w[0] == "End" && w.size() > 1 && w[1] == "Values") {
      inValues = false;
    } else if (inValues) {
      GidBlock& b = blocks.back();
      std::vector<double> v;
      for (const std::string& s : w) v.push_back(std::stod(s));
      // A row with more numbers than components starts with its id.
      const std::size_t nc = b.components.empty() ? v.size() - 1 : b.components.size();
      if (v.size() > nc) {
        lastId = static_cast<int>(v[0]);
        v.erase(v.begin());
      }
      b.rows[lastId].push_back(v);
    }
  }
  return blocks;
}

// The last block (the last step) of that name that holds values, with that
// component when one is named; null when there is none.
inline const GidBlock* lastGidBlock(const std::vector<GidBlock>& blocks, const std::string& name,
                                    const std::string& component = {}) {
  const GidBlock* found = nullptr;
  for (const GidBlock& b : blocks) {
    if (b.words.size() < 2 || b.name() != name || b.rows.empty()) continue;
    if (!component.empty()) {
      bool has = false;
      for (const std::string& c : b.components) has = has || c == component;
      if (!has) continue;
    }
    found = &b;
  }
  return found;
}

// Index of a component by name; components.size() when it is not there.
inline std::size_t gidComponent(const GidBlock& b, const std::string& name) {
  std::size_t k = 0;
  while (k < b.components.size() && b.components[k] != name) ++k;
  return k;
}

}  // namespace zelk::testsupport
