// The data-file reference in docs/ ends every program's page with a complete
// data file and the answer it gives. The files are taken from the pages as
// they stand, run, and their GiD results checked against the page's answer,
// so that the pages cannot drift from the readers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_zelk.h"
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

TEST(ManualPages, EachProgramsExampleGivesTheAnswerItsPageStates) {
  for (const char* page : {"solids.md", "plane.md", "shell.md", "beam.md"}) {
    SCOPED_TRACE(page);
    const std::string text = ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "docs" / page);
    ASSERT_FALSE(text.empty());
    ZelkRun run;
    std::string data;
    std::vector<std::string> checks;
    for (const Block& b : fencedBlocks(text)) {
      if (b.kind == "check") {
        std::istringstream in(b.text);
        for (std::string l; std::getline(in, l);)
          if (!l.empty()) checks.push_back(l);
      } else if (!b.name.empty() && (b.kind == "dts" || b.kind == "sec" || b.kind == "mat")) {
        run.write(b.name, b.text);
        if (b.kind == "dts") data = b.name;
      }
    }
    ASSERT_FALSE(data.empty()) << "no data file on the page";
    ASSERT_FALSE(checks.empty()) << "no answer on the page";
    const RunResult r = run.run(data);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto blocks = testsupport::gidBlocks(run.read(data.substr(0, data.find('.')) + ".post.res"));
    for (const std::string& c : checks) {
      std::istringstream in(c);
      std::string result, component;
      int id = 0;
      double expected = 0.0, tolerance = 0.0;
      ASSERT_TRUE(in >> result >> component >> id >> expected >> tolerance) << c;
      const testsupport::GidBlock* b = testsupport::lastGidBlock(blocks, result, component);
      ASSERT_NE(b, nullptr) << c;
      const double v = b->at(id, testsupport::gidComponent(*b, component));
      EXPECT_NEAR(v, expected, tolerance * std::fabs(expected)) << c;
    }
  }
}

// Further examples of a page ("```zelk name.dts" blocks), each run on its
// own, with the history-curve values the page states ("```curve" lines:
// curve file, time, value, relative tolerance).
TEST(ManualPages, SectionExamplesGiveTheCurvesTheirPagesState) {
  for (const char* page : {"solids.md", "plane.md"}) {
    SCOPED_TRACE(page);
    const std::string text = ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "docs" / page);
    std::vector<std::pair<std::string, std::unique_ptr<ZelkRun>>> runs;
    std::vector<std::string> checks;
    for (const Block& b : fencedBlocks(text)) {
      if (b.kind == "zelk") {
        auto run = std::make_unique<ZelkRun>();
        run->write(b.name, b.text);
        const RunResult r = run->run(b.name);
        EXPECT_EQ(r.status, 0) << b.name << "\n" << r.err;
        runs.emplace_back(b.name.substr(0, b.name.find('.')), std::move(run));
      } else if (b.kind == "curve") {
        std::istringstream in(b.text);
        for (std::string l; std::getline(in, l);)
          if (!l.empty()) checks.push_back(l);
      }
    }
    ASSERT_FALSE(runs.empty()) << "no section example on the page";
    ASSERT_FALSE(checks.empty()) << "no curve values on the page";
    for (const std::string& c : checks) {
      std::istringstream in(c);
      std::string file;
      double t = 0.0, expected = 0.0, tolerance = 0.0;
      ASSERT_TRUE(in >> file >> t >> expected >> tolerance) << c;
      const ZelkRun* run = nullptr;
      for (const auto& [base, r] : runs)
        if (file.substr(0, file.find('.')) == base) run = r.get();
      ASSERT_NE(run, nullptr) << c;
      bool found = false;
      for (const std::string& l : ZelkRun::lines(run->read(file))) {
        std::istringstream row(l);
        double x = 0.0, y = 0.0;
        if (l.empty() || l[0] == '#' || !(row >> x >> y) || std::fabs(x - t) > 1e-9 * std::max(1.0, t))
          continue;
        EXPECT_NEAR(y, expected, tolerance * std::fabs(expected)) << c;
        found = true;
      }
      EXPECT_TRUE(found) << "no row at that time: " << c;
    }
  }
}

}  // namespace
}  // namespace zelk::e2e
