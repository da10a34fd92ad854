// The GiD text result files of the plane and beam programs, read as GiD reads
// them: each result header's type and location, its component names (each
// quoted on its own, without blanks inside the quotes), every row holding
// one value per component of its type, and each result of a step written
// once for an element type. Keyword case and spacing are left free, as GiD
// leaves them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk::e2e {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Token {
  std::string text;
  bool quoted = false;
  bool joined = false;  // a quoted text that starts right where the one before ended
};

std::vector<Token> tokens(const std::string& line) {
  std::vector<Token> out;
  std::size_t i = 0;
  bool lastClosedHere = false;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      lastClosedHere = false;
    } else if (line[i] == '"') {
      const std::size_t e = line.find('"', i + 1);
      out.push_back(
          {line.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1), true, lastClosedHere});
      i = e == std::string::npos ? line.size() : e + 1;
      lastClosedHere = true;
    } else {
      std::size_t e = i;
      while (e < line.size() && !std::isspace(static_cast<unsigned char>(line[e])) && line[e] != '"') ++e;
      out.push_back({line.substr(i, e - i), false, false});
      i = e;
      lastClosedHere = false;
    }
  }
  return out;
}

// Values a row holds (after its id) for a result type; empty when the type
// is not one GiD knows.
std::set<std::size_t> rowSizes(const std::string& type) {
  const std::string t = lower(type);
  if (t == "scalar") return {1};
  if (t == "vector") return {2, 3};  // a fourth value would be read as the modulus
  if (t == "matrix") return {3, 6};
  if (t == "plaindeformationmatrix") return {4};
  if (t == "mainmatrix") return {12};
  if (t == "localaxes") return {3};
  return {};
}

// What GiD would read otherwise than it was written; one line a fault.
std::vector<std::string> gidFaults(const std::string& res) {
  std::vector<std::string> faults;
  std::map<std::string, std::string> setType;  // Gauss-point set -> element type
  std::set<std::string> seen;                  // result, analysis, step, element type
  std::istringstream in(res);
  std::string line;
  int lineNo = 0;
  std::string where, gaussSet;
  std::size_t components = 0, perRow = 0;
  std::set<std::size_t> typeSizes;
  bool values = false, onGauss = false;
  auto fault = [&](const std::string& what) { faults.push_back(where + ": " + what); };
  while (std::getline(in, line)) {
    ++lineNo;
    const std::vector<Token> w = tokens(line);
    if (w.empty()) continue;
    const std::string key = lower(w[0].text);
    if (key == "gausspoints" && w.size() >= 4) {
      gaussSet = w[1].text;
      for (std::size_t i = 2; i + 1 < w.size(); ++i)
        if (lower(w[i].text) == "elemtype") setType[gaussSet] = lower(w[i + 1].text);
      continue;
    }
    if (key == "result") {
      where = "line " + std::to_string(lineNo) + " (" + line + ")";
      values = false;
      if (w.size() < 6) {
        fault("a result line of fewer than six items");
        continue;
      }
      typeSizes = rowSizes(w[4].text);
      if (typeSizes.empty()) fault("no result type " + w[4].text);
      perRow = typeSizes.empty() ? 0 : *typeSizes.rbegin();
      const std::string loc = lower(w[5].text);
      onGauss = loc == "ongausspoints";
      if (!onGauss && loc != "onnodes") fault("no location " + w[5].text);
      std::string elemType = "nodes";
      if (onGauss) {
        if (w.size() < 7 || !setType.count(w[6].text))
          fault("Gauss points of no declared set");
        else
          elemType = setType[w[6].text];
      }
      for (std::size_t k = 1; k <= 2; ++k)
        if (w[k].text.empty() || w[k].text.front() == ' ' || w[k].text.back() == ' ')
          fault("a name with blanks at its ends: \"" + w[k].text + "\"");
      const std::string id = w[1].text + "|" + w[2].text + "|" + w[3].text + "|" + elemType;
      if (!seen.insert(id).second) fault("the result written again at this step");
      components = 0;
      continue;
    }
    if (key == "componentnames") {
      components = w.size() - 1;
      for (std::size_t k = 1; k < w.size(); ++k) {
        if (!w[k].quoted) fault("an unquoted component name " + w[k].text);
        if (w[k].joined) fault("component names with no blank between them");
        if (w[k].text.empty() || w[k].text.front() == ' ' || w[k].text.back() == ' ')
          fault("a component name with blanks at its ends: \"" + w[k].text + "\"");
      }
      if (!typeSizes.empty() && !typeSizes.count(components))
        fault(std::to_string(components) + " components for its type");
      continue;
    }
    if (key == "values") {
      values = true;
      if (components != 0) perRow = components;
      continue;
    }
    if (key == "end" && w.size() > 1 && lower(w[1].text) == "values") {
      values = false;
      continue;
    }
    if (!values) continue;
    // A row holds its id and a value per component; the further Gauss points
    // of an element, the values alone.
    const std::size_t n = w.size();
    if (n != perRow + 1 && !(onGauss && n == perRow))
      fault("line " + std::to_string(lineNo) + " holds " + std::to_string(n) + " numbers for " +
            std::to_string(perRow) + " components");
  }
  return faults;
}

TEST(GidFiles, PlaneAndBeamResultsReadAsWritten) {
  struct Case {
    const char* file;
    std::vector<const char*> sides;
  } cases[] = {
      {"plate_hole_plane_stress.dts", {}},
      {"thick_cylinder_axisymmetric.dts", {}},
      {"strip_footing_von_mises.dts", {}},
      {"portal_frame.dts", {}},
      {"heated_strip.dts", {}},
      {"beam_cantilever.dts", {"beam_cantilever.sec"}},
      {"beam_frame.dts", {"beam_frame.sec"}},
  };
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    std::filesystem::copy_file(examples / c.file, run.path(c.file));
    for (const char* s : c.sides) std::filesystem::copy_file(examples / s, run.path(s));
    const RunResult r = run.run(c.file);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string stem = std::string(c.file).substr(0, std::string(c.file).find('.'));
    const std::string res = run.read(stem + ".post.res");
    ASSERT_NE(res.find("Result"), std::string::npos);
    for (const std::string& f : gidFaults(res)) ADD_FAILURE() << f;
  }
}

}  // namespace
}  // namespace zelk::e2e
