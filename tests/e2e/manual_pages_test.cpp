// The data-file reference in docs/ gives complete data files with the answers
// they give. The files are taken from the pages as they stand, run, and their
// GiD results (and, for the 3D program, the stresses of its listing) checked
// against the page's answer, so that the pages cannot drift from the readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_nonlinear3d/listing_lines.h"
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

// A page's examples: each "dts" block with the "check" blocks that follow it.
// Side files ("sec", "mat", "din", "micro") go with every example of the page.
struct Example {
  std::string data;
  std::vector<std::string> checks;
};

struct Page {
  std::vector<Block> sideFiles;
  std::vector<Example> examples;
};

Page pageExamples(const std::string& text) {
  Page p;
  for (const Block& b : fencedBlocks(text)) {
    if (b.kind == "check" && !p.examples.empty()) {
      std::istringstream in(b.text);
      for (std::string l; std::getline(in, l);)
        if (!l.empty()) p.examples.back().checks.push_back(l);
    } else if (b.kind == "dts" && !b.name.empty()) {
      p.sideFiles.push_back(b);
      p.examples.push_back({b.name, {}});
    } else if (!b.name.empty() &&
               (b.kind == "sec" || b.kind == "mat" || b.kind == "din" || b.kind == "micro")) {
      p.sideFiles.push_back(b);
    }
  }
  return p;
}

std::string baseName(const std::string& data) { return data.substr(0, data.find('.')); }

// The data file of a page, by name.
std::string pageFile(const char* page, const std::string& name) {
  const Page p = pageExamples(ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "docs" / page));
  for (const Block& b : p.sideFiles)
    if (b.name == name) return b.text;
  return {};
}

std::string replacedIn(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Y of the row whose X is `x` in the curve file <name>.<suffix>.
bool curveValue(const std::string& file, double x, double& y) {
  std::istringstream in(file);
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream row(l);
    double rx = 0.0, ry = 0.0;
    // The times are sums of steps: equal to the printed digits.
    if (row >> rx >> ry && std::fabs(rx - x) <= 1e-9 * std::max(1.0, std::fabs(x))) {
      y = ry;
      return true;
    }
  }
  return false;
}

// A check line is "result component id value tolerance [step]" for a GiD
// result (the last step when none is given), "curve suffix x value
// tolerance" for the Y of a history curve at that X, "LISTING ..." for a
// stress of the 3D listing, or "DISSIPATION GLOBAL value tolerance" for the
// listing's last global dissipation.
void checkLine(const ZelkRun& run, const std::string& data, const std::vector<testsupport::GidBlock>& blocks,
               const std::string& c) {
  std::istringstream in(c);
  std::string result, component;
  ASSERT_TRUE(in >> result >> component) << c;
  if (result == "LISTING") {
    // "LISTING component element value tolerance": the first Gauss point of
    // the element in the last stress table of the 3D listing.
    int id = 0;
    double expected = 0.0, tolerance = 0.0;
    ASSERT_TRUE(in >> id >> expected >> tolerance) << c;
    const std::vector<std::string> names = {"Sxx", "Syy", "Sxy", "Szz", "Sxz", "Syz"};
    const auto k = std::find(names.begin(), names.end(), component);
    ASSERT_NE(k, names.end()) << c;
    const auto table = lastStressTable(run.read(baseName(data) + ".mec.sal"));
    const auto g =
        std::find_if(table.begin(), table.end(), [&](const GaussStress& p) { return p.element == id; });
    ASSERT_NE(g, table.end()) << c;
    EXPECT_NEAR(g->s[k - names.begin()], expected, tolerance * std::fabs(expected)) << c;
    return;
  }
  if (result == "DISSIPATION") {
    double expected = 0.0, tolerance = 0.0;
    ASSERT_TRUE(in >> expected >> tolerance) << c;
    EXPECT_NEAR(dissipated(run.read(baseName(data) + ".mec.sal")), expected, tolerance * std::fabs(expected))
        << c;
    return;
  }
  if (result == "curve") {
    double x = 0.0, expected = 0.0, tolerance = 0.0, y = 0.0;
    ASSERT_TRUE(in >> x >> expected >> tolerance) << c;
    ASSERT_TRUE(curveValue(run.read(baseName(data) + "." + component), x, y)) << c;
    EXPECT_NEAR(y, expected, tolerance * std::fabs(expected)) << c;
    return;
  }
  int id = 0;
  double expected = 0.0, tolerance = 0.0;
  ASSERT_TRUE(in >> id >> expected >> tolerance) << c;
  std::string step;
  in >> step;
  const testsupport::GidBlock* b = nullptr;
  if (step.empty()) {
    b = testsupport::lastGidBlock(blocks, result, component);
  } else {
    for (const testsupport::GidBlock& g : blocks)
      if (g.words.size() > 3 && g.name() == result && g.words[3] == step && !g.rows.empty()) b = &g;
  }
  ASSERT_NE(b, nullptr) << c;
  const double v = b->at(id, testsupport::gidComponent(*b, component));
  EXPECT_NEAR(v, expected, tolerance * std::fabs(expected)) << c;
}

TEST(ManualPages, EachProgramsExampleGivesTheAnswerItsPageStates) {
  for (const char* page : {"solids.md", "plane.md", "shell.md", "beam.md"}) {
    SCOPED_TRACE(page);
    const std::string text = ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "docs" / page);
    ASSERT_FALSE(text.empty());
    const Page p = pageExamples(text);
    ASSERT_FALSE(p.examples.empty()) << "no data file on the page";
    for (const Example& e : p.examples) {
      SCOPED_TRACE(e.data);
      ASSERT_FALSE(e.checks.empty()) << "no answer on the page for " << e.data;
      ZelkRun run;
      for (const Block& b : p.sideFiles) run.write(b.name, b.text);
      const RunResult r = run.run(e.data);
      ASSERT_EQ(r.status, 0) << r.err;
      const auto blocks = testsupport::gidBlocks(run.read(baseName(e.data) + ".post.res"));
      for (const std::string& c : e.checks) checkLine(run, e.data, blocks, c);
    }
  }
}

// The shell page says its two-phase strip ends at the same values, each
// within 1e-4, on the corotational path: phase 1's moment stays applied in
// phase 2 there as well. The page's checks, on both paths.
TEST(ManualPages, ShellStripAddsThePhasesLoadsOnTheCorotationalPathToo) {
  const Page p = pageExamples(ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "docs" / "shell.md"));
  const Example* strip = nullptr;
  for (const Example& e : p.examples)
    if (e.data == "strip.dts") strip = &e;
  ASSERT_NE(strip, nullptr);
  std::vector<std::string> lines = ZelkRun::lines(pageFile("shell.md", "strip.dts"));
  ASSERT_GT(lines.size(), 2u);
  std::vector<testsupport::GidBlock> paths[2];
  for (int large : {0, 1}) {
    lines[1] = large ? "0 2 0 0 0" : "0 0 0 0 0";
    std::string data;
    for (const std::string& l : lines) data += l + "\n";
    ZelkRun run;
    run.write("strip.dts", data);
    const RunResult r = run.run("strip.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    paths[large] = testsupport::gidBlocks(run.read("strip.post.res"));
  }
  auto value = [](const std::vector<testsupport::GidBlock>& blocks, const std::string& result,
                  const std::string& component, int id, const std::string& step) {
    const testsupport::GidBlock* b = nullptr;
    for (const testsupport::GidBlock& g : blocks)
      if (g.words.size() > 3 && g.name() == result && (step.empty() || g.words[3] == step) && !g.rows.empty())
        b = &g;
    EXPECT_NE(b, nullptr) << result;
    return b ? b->at(id, testsupport::gidComponent(*b, component)) : 0.0;
  };
  for (const std::string& c : strip->checks) {
    std::istringstream in(c);
    std::string result, component, step;
    int id = 0;
    double expected = 0.0, tolerance = 0.0;
    in >> result >> component >> id >> expected >> tolerance >> step;
    const double small = value(paths[0], result, component, id, step);
    EXPECT_NEAR(value(paths[1], result, component, id, step), small, 1e-4 * std::fabs(small)) << c;
  }
}

// solids.md: a face load is dead on both Lagrangian paths. The page's cube
// of law 22 under its face load, run on the updated path too, meets the
// page's checks (the dead-load closed form) there as well.
TEST(ManualPages, SolidsFaceLoadIsDeadOnTheUpdatedLagrangianPathToo) {
  const Page p = pageExamples(ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "docs" / "solids.md"));
  const Example* dead = nullptr;
  for (const Example& e : p.examples)
    if (e.data == "dead.dts") dead = &e;
  ASSERT_NE(dead, nullptr);
  ZelkRun run;
  run.write("dead.dts", replacedIn(pageFile("solids.md", "dead.dts"), "\n1 1 1 1 0\n", "\n1 1 2 2 0\n"));
  const RunResult r = run.run("dead.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto blocks = testsupport::gidBlocks(run.read("dead.post.res"));
  for (const std::string& c : dead->checks) checkLine(run, "dead.dts", blocks, c);
}

// The README and common.md say which runs leave the second copy of the time
// summary in fort.31: only a stop on the program's own checks past the
// header. The solids page's cube, as it stands and with one slip each.
TEST(ManualPages, OnlyAStopOnTheProgramsChecksWritesFort31) {
  const std::string cube = pageFile("solids.md", "cube.dts");
  ASSERT_FALSE(cube.empty());
  auto replaced = [&](const std::string& from, const std::string& to) { return replacedIn(cube, from, to); };
  struct Case {
    const char* what;
    std::string data;
    int status;
    bool fort31;
  } cases[] = {
      {"normal end", cube, 0, false},
      {"element names composite 5 of 1", replaced("\n1 1 0 1.0 6 1 8", "\n1 5 0 1.0 6 1 8"), 1, true},
      {"no nodes (header check)", replaced("\n8 1 1 1 1 1 1 0 6", "\n0 1 1 1 1 1 1 0 6"), 1, false},
      {"a number that does not read", replaced("210000.0 0.3 0.0", "21OOOO 0.3 0.0"), 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write("cube.dts", c.data);
    const RunResult r = run.run("cube.dts");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(run.exists("fort.31"), c.fort31);
    if (c.fort31) {
      EXPECT_NE(run.read("fort.31").find("SUMMARY OF COMPUTING TIMES"), std::string::npos);
    }
  }
}

// common.md's statements on the elastic slots and the decimal comma, on the
// pages' own examples with the one change each statement names.
TEST(ManualPages, TheElasticSlotsAndTheCommaDoWhatCommonMdSays) {
  const std::string cube = pageFile("solids.md", "cube.dts"), membrane = pageFile("shell.md", "membrane.dts");
  ASSERT_FALSE(cube.empty());
  ASSERT_FALSE(membrane.empty());
  struct Case {
    const char* what;
    const char* file;
    std::string data;
    int status;
    const char* result;  // GiD result checked, with component, node and value
    const char* component;
    int node;
    double value;
    const char* listing;  // a text the listing or standard error holds
  } cases[] = {
      {"3D: slot 2 alone leaves a pull along z as it was", "cube.dts",
       replacedIn(cube, "210000.0 0.3 0.0", "210000.0 0.2 0.0"), 0, "DISPLACEMENTS", "Dx", 8, -1.428571E-04,
       nullptr},
      {"3D: slot 1 alone stops on the derived NUyx", "cube.dts",
       replacedIn(cube, "210000.0 0.3 0.0", "100000.0 0.3 0.0"), 1, nullptr, nullptr, 0, 0.0,
       "Poisson Nuyx greater than 0.5"},
      {"shell: a pull along x contracts by slot 36", "membrane.dts",
       replacedIn(membrane, "\n0.25 1000 0.25", "\n0.1 1000 0.25"), 0, "Displ//Displacements", "DY", 3,
       -0.001, nullptr},
      {"shell: and not by slot 2", "membrane.dts", replacedIn(membrane, "1000 0.25 0.0 0", "1000 0.1 0.0 0"),
       0, "Displ//Displacements", "DY", 3, -0.0025, nullptr},
      {"a decimal comma is two numbers", "cube.dts", replacedIn(cube, "210000.0 0.3 0.0", "210000.0 0,3 0.0"),
       0, nullptr, nullptr, 0, 0.0, "THICKNESS PLAIN STRESS........................:        3.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write(c.file, c.data);
    const RunResult r = run.run(c.file);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string base = baseName(c.file);
    if (c.listing) {
      EXPECT_NE((run.read(base + ".mec.sal") + r.err).find(c.listing), std::string::npos) << r.err;
    }
    if (!c.result) continue;
    const auto blocks = testsupport::gidBlocks(run.read(base + ".post.res"));
    const testsupport::GidBlock* b = testsupport::lastGidBlock(blocks, c.result, c.component);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->at(c.node, testsupport::gidComponent(*b, c.component)), c.value,
                1e-5 * std::fabs(c.value));
  }
}

// plane.md says law 12's damage sets the threshold its plastic step starts
// from, the yield stress entering only once the point flows, and that the
// answer depends on the step size (damage alone does not). The page's two
// squares, square 1 turned to law 12 with a damage stress of 80, stretched in
// ten or twenty steps, with a yield stress of 100 or 300.
TEST(ManualPages, PlaneLaw12DependsOnTheStepSizeAndTheYieldStress) {
  std::string law12 = pageFile("plane.md", "plastic.dts");
  ASSERT_FALSE(law12.empty());
  law12 = replacedIn(law12, "2 2 8 1 3 1\n200000 0.3 1 0.0 0 0 100 1 1 1 0 1 0 ",
                     "2 2 12 1 3 1\n200000 0.3 1 0.0 0 0 100 1 1 1 0 1 0.1 ");
  law12 = replacedIn(law12, "\n0 0 0 0 0 0\n", "\n80 1 2 0 0 1.0\n");
  law12 = replacedIn(law12, "8 2 2 1 2 1 2 0 2", "8 2 2 1 2 1 20 0 2");
  auto stepped = [](std::string t, int n) {
    const std::string count = std::to_string(n), factor = n == 10 ? "0.1" : "0.05";
    t = replacedIn(t, "\n0 2 0 0 0 0 0 0 0 0\n", "\n0 " + count + " 0 0 0 0 0 0 0 0\n");
    return replacedIn(t, "\n2 0.5 0.0 1e-6 30", "\n" + count + " " + factor + " 0.0 1e-4 50");
  };
  // Sxx of square 1 at each step's factor.
  auto run = [](const std::string& data) {
    ZelkRun z;
    z.write("law12.dts", data);
    const RunResult r = z.run("law12.dts");
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, double> sxx;
    for (const testsupport::GidBlock& b : testsupport::gidBlocks(z.read("law12.post.res")))
      if (b.name() == "STRESSES" && b.words.size() > 3 && b.rows.count(1)) sxx[b.words[3]] = b.at(1, 0);
    return sxx;
  };
  const auto ten = run(stepped(law12, 10)), twenty = run(stepped(law12, 20));
  const auto strong = run(stepped(replacedIn(law12, "0 0 100 1 1 1 0 1 0.1 ", "0 0 300 1 1 1 0 1 0.1 "), 10));
  ASSERT_TRUE(ten.count("0.500000") && ten.count("1.000000") && twenty.count("1.000000"));
  ASSERT_TRUE(strong.count("0.500000") && strong.count("1.000000"));
  // Past the damage stress of 80 but before the point flows the three agree.
  EXPECT_NEAR(ten.at("0.500000"), strong.at("0.500000"), 1e-9 * strong.at("0.500000"));
  EXPECT_NEAR(ten.at("0.500000"), twenty.at("0.500000"), 1e-9 * twenty.at("0.500000"));
  EXPECT_LT(ten.at("0.500000"), 80.0);
  // Once it flows, the step size and the yield stress change the answer.
  EXPECT_GT(std::fabs(ten.at("1.000000") - twenty.at("1.000000")), 0.05 * twenty.at("1.000000"));
  EXPECT_GT(std::fabs(ten.at("1.000000") - strong.at("1.000000")), 0.05 * strong.at("1.000000"));
}

// shell.md: a plastic return that does not converge stops the run (where an
// increment at its iteration limit is accepted). The page's membrane made
// plastic with work hardening and no fracture energy: its threshold is
// nothing, and the return at element 1, Gauss point 1 finds no stress.
TEST(ManualPages, ShellPlasticReturnThatDoesNotConvergeStopsTheRun) {
  std::string data = pageFile("shell.md", "membrane.dts");
  ASSERT_FALSE(data.empty());
  data =
      replacedIn(data, "\n2 2 0 1 1 1\n1000 0.25 0.0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
                 "\n2 2 8 1 1 1\n1000 0.25 0.0 0 0 0 1e9 1 1 1 0 1 0\n1 1 1 0 1 0 1 0 0 0 0 0 0 0 0 0\n");
  ZelkRun run;
  run.write("membrane.dts", data);
  const RunResult r = run.run("membrane.dts");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.rfind("zelk: error in the constitutive library: ", 0), 0u) << r.err;
  EXPECT_NE(
      r.err.find("the plastic return of element 1, integration point 1 found no stress on the yield surface"),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("(see ErrMsg.dat)"), std::string::npos) << r.err;
  EXPECT_TRUE(run.exists("ErrMsg.dat"));
}

}  // namespace
}  // namespace zelk::e2e
