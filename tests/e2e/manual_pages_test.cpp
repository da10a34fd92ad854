// The data-file reference in docs/ gives complete data files with the answers
// they give. The files are taken from the pages as they stand, run, and their
// GiD results (and, for the 3D program, the stresses of its listing) checked
// against the page's answer, so that the pages cannot drift from the readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"
#include "support/gid_results.h"

namespace zelk::e2e {
namespace {

struct Block {
  std::string kind, name, text;
};

// The fenced blocks of a page: "```kind name" ... "```".
std::vector<Block> fencedBlocks(const std::string& page) {
  std::vector<Block> out;
  std::istringstream in(page);
  std::string line;
  Block* open = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (open) {
        open = nullptr;
        continue;
      }
      std::istringstream head(line.substr(3));
      Block b;
      head >> b.kind >> b.name;
      out.push_back(b);
      open = &out.back();
      continue;
    }
    if (open) open->text += line + "\n";
  }
  return out;
}

// A page's data files, each with the answers of the check blocks that follow
// it (up to the next data file).
struct Example {
  std::string data;
  std::vector<std::string> checks;
};

TEST(ManualPages, EachProgramsExampleGivesTheAnswerItsPageStates) {
  for (const char* page : {"solids.md", "plane.md", "shell.md", "beam.md"}) {
    SCOPED_TRACE(page);
    const std::string text = ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "docs" / page);
    ASSERT_FALSE(text.empty());
    ZelkRun run;
    std::vector<Example> examples;
    for (const Block& b : fencedBlocks(text)) {
      if (b.kind == "check") {
        ASSERT_FALSE(examples.empty()) << "an answer before any data file";
        std::istringstream in(b.text);
        for (std::string l; std::getline(in, l);)
          if (!l.empty()) examples.back().checks.push_back(l);
      } else if (!b.name.empty() && (b.kind == "dts" || b.kind == "sec" || b.kind == "mat")) {
        run.write(b.name, b.text);
        if (b.kind == "dts") examples.push_back({b.name, {}});
      }
    }
    ASSERT_FALSE(examples.empty()) << "no data file on the page";
    for (const Example& ex : examples) {
      SCOPED_TRACE(ex.data);
      ASSERT_FALSE(ex.checks.empty()) << "no answer on the page";
      const RunResult r = run.run(ex.data);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string base = ex.data.substr(0, ex.data.find('.'));
      const auto blocks = testsupport::gidBlocks(run.read(base + ".post.res"));
      for (const std::string& c : ex.checks) {
        std::istringstream in(c);
        std::string result, component;
        int id = 0;
        double expected = 0.0, tolerance = 0.0;
        ASSERT_TRUE(in >> result >> component >> id >> expected >> tolerance) << c;
        double v = 0.0;
        if (result == "LISTING") {
          // The first Gauss point of element id in the last stress table.
          const std::vector<std::string> names = {"Sxx", "Syy", "Sxy", "Szz", "Sxz", "Syz"};
          const auto k = std::find(names.begin(), names.end(), component);
          ASSERT_NE(k, names.end()) << c;
          const auto table = lastStressTable(run.read(base + ".mec.sal"));
          const auto g =
              std::find_if(table.begin(), table.end(), [&](const GaussStress& p) { return p.element == id; });
          ASSERT_NE(g, table.end()) << c;
          v = g->s[k - names.begin()];
        } else {
          const testsupport::GidBlock* b = testsupport::lastGidBlock(blocks, result, component);
          ASSERT_NE(b, nullptr) << c;
          v = b->at(id, testsupport::gidComponent(*b, component));
        }
        EXPECT_NEAR(v, expected, tolerance * std::fabs(expected)) << c;
      }
    }
  }
}

}  // namespace
}  // namespace zelk::e2e
