// A user reruns an example in its folder after editing the data file: a run
// that stops on its input leaves the earlier run's result files as they
// were (the listing and memory files, which runs append to, keep what they
// held), and a run that goes through replaces them with its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/data_edits.h"
#include "e2e/run_zelk.h"

namespace zelk::e2e {
namespace {

const char* const kExamples[] = {"cube_tension", "portal_frame", "beam_cantilever", "shell_plate_pressure"};

// The example's files in a fresh run directory, the data file as `data`.
void setUp(const ZelkRun& run, const std::string& example, const std::string& data) {
  const std::filesystem::path dir = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  run.write(example + ".dts", data);
  if (std::filesystem::exists(dir / (example + ".sec")))
    run.write(example + ".sec", ZelkRun::slurp(dir / (example + ".sec")));
}

std::string example(const std::string& name) {
  return ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / (name + ".dts"));
}

// The increment card every example ends with: its count, then its factor.
const auto incrementCard = [](const std::string& s) { return s.rfind("1 1.0 ", 0) == 0; };

std::map<std::string, std::string> outputs(const ZelkRun& run, const std::string& name) {
  std::map<std::string, std::string> files;
  for (const std::string& f : run.files())
    if (f != name + ".dts" && f != name + ".sec") files[f] = run.read(f);
  return files;
}

bool appended(const std::string& f) {
  const auto ends = [&](const std::string& e) {
    return f.size() >= e.size() && f.compare(f.size() - e.size(), e.size(), e) == 0;
  };
  return ends(".mec.sal") || ends(".mem");
}

TEST(Rerun, StoppingOnTheInputKeepsTheEarlierResults) {
  const struct {
    const char* what;
    std::function<std::string(Lines)> edit;
  } edits[] = {
      // The loads and everything after them cut off.
      {"cut two lines after END_MATERIALS", truncateAt(equals("END_MATERIALS"), 3)},
      {"1O for the increment count", replaceIn(incrementCard, "1 1.0", "1O 1.0")},
  };
  for (const char* name : kExamples) {
    for (const auto& e : edits) {
      SCOPED_TRACE(std::string(name) + ": " + e.what);
      ZelkRun run;
      const std::string good = example(name);
      setUp(run, name, good);
      ASSERT_EQ(run.run(std::string(name) + ".dts").status, 0);
      const std::map<std::string, std::string> before = outputs(run, name);
      ASSERT_TRUE(before.count(std::string(name) + ".post.res"));

      setUp(run, name, e.edit(ZelkRun::lines(good)));
      const RunResult r = run.run(std::string(name) + ".dts");
      EXPECT_EQ(r.status, 2) << r.err;
      const std::map<std::string, std::string> after = outputs(run, name);
      std::vector<std::string> namesBefore, namesAfter;
      for (const auto& [f, text] : before) namesBefore.push_back(f);
      for (const auto& [f, text] : after) namesAfter.push_back(f);
      EXPECT_EQ(namesAfter, namesBefore) << "no file made or lost, no draft left";
      for (const auto& [f, text] : before) {
        if (!after.count(f)) continue;
        // Compared whole, not printed: the files run to thousands of lines.
        const bool kept = appended(f) ? after.at(f).compare(0, text.size(), text) == 0 : after.at(f) == text;
        EXPECT_TRUE(kept) << f << ": " << text.size() << " bytes before, " << after.at(f).size() << " after";
      }
    }
  }
}

TEST(Rerun, RunThatGoesThroughReplacesTheEarlierResults) {
  for (const char* name : kExamples) {
    SCOPED_TRACE(name);
    // Twice the load: other results than the first run's.
    const std::string twice = replaceIn(incrementCard, "1 1.0", "1 2.0")(ZelkRun::lines(example(name)));
    ZelkRun fresh;
    setUp(fresh, name, twice);
    ASSERT_EQ(fresh.run(std::string(name) + ".dts").status, 0);

    ZelkRun run;
    setUp(run, name, example(name));
    ASSERT_EQ(run.run(std::string(name) + ".dts").status, 0);
    const std::map<std::string, std::string> first = outputs(run, name);
    setUp(run, name, twice);
    ASSERT_EQ(run.run(std::string(name) + ".dts").status, 0);
    const std::map<std::string, std::string> second = outputs(run, name), alone = outputs(fresh, name);
    for (const char* ext : {".post.msh", ".post.res"}) {
      const std::string f = name + std::string(ext);
      ASSERT_TRUE(second.count(f)) << f;
      // The mesh is the same; the results are not.
      if (std::string(ext) == ".post.res") {
        EXPECT_FALSE(second.at(f) == first.at(f)) << f;
      }
      EXPECT_TRUE(second.at(f) == alone.at(f)) << f;
    }
    for (const auto& [f, text] : second) EXPECT_EQ(f.find(".new"), std::string::npos) << f;
  }
}

// A run that goes through writes its history curves afresh: run twice in
// one folder, the curve files hold what one run writes (a header, then one
// line per increment), not the second history after the first.
TEST(Rerun, RunThatGoesThroughWritesItsCurvesAfresh) {
  const struct {
    const char* name;
    const char* curves;  // the curve block in the program's layout
  } cases[] = {
      {"cube_tension", "CURV,    1\nCORNER\nX-DISPL\n7 1 1\nY-DISPL\n7 3 1\n"},
      {"plate_hole_plane_stress", "CURV,    1\nCORNER\nX-DISPL\n1 1 1\nY-DISPL\n1 2 1\n"},
      {"beam_cantilever",
       "CURV,    1\nTIP\nX DISPL    5    1    1    0    0\nY DISPL    5    3    1    0    0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data =
        replaceIn(equals("CURV,    0"), "CURV,    0", c.curves)(ZelkRun::lines(example(c.name)));
    ZelkRun fresh, run;
    setUp(fresh, c.name, data);
    ASSERT_EQ(fresh.run(std::string(c.name) + ".dts").status, 0);
    setUp(run, c.name, data);
    ASSERT_EQ(run.run(std::string(c.name) + ".dts").status, 0);
    ASSERT_EQ(run.run(std::string(c.name) + ".dts").status, 0);
    const std::string aa = std::string(c.name) + ".AA";
    ASSERT_TRUE(fresh.exists(aa));
    const std::vector<std::string> once = ZelkRun::lines(fresh.read(aa));
    EXPECT_EQ(
        std::count_if(once.begin(), once.end(), [](const std::string& l) { return l.rfind("#", 0) == 0; }),
        std::string(c.name) == "cube_tension" ? 3 : 5);
    EXPECT_TRUE(run.read(aa) == fresh.read(aa))
        << aa << ": " << run.read(aa).size() << " bytes after two runs, " << fresh.read(aa).size()
        << " after one";
  }
}

}  // namespace
}  // namespace zelk::e2e
