// A nonlinear run on several threads writes what it writes on one: every
// file, the console and the exit status, but for the clock readings; and
// its element loops really run on those threads, none given up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

bool clockLine(const std::string& l) {
  return l.find("TIEMPO") != std::string::npos || l.find("CPU") != std::string::npos ||
         l.find("HORA") != std::string::npos;
}

std::vector<std::string> withoutClock(const std::string& text) {
  std::vector<std::string> v;
  for (const std::string& l : ZelkRun::lines(text))
    if (!clockLine(l)) v.push_back(l);
  return v;
}

struct Outcome {
  RunResult result;
  std::vector<std::string> files;
  std::vector<std::string> contents;
  long increments = 0, givenUp = 0;  // of the phase-times file
};

Outcome runWith(const std::string& name, const std::string& data, const char* threads) {
  setenv("ZELK_ELEMENT_THREADS", threads, 1);
  ZelkRun run;
  run.write(name, data);
  // Beside the run's directory, so that its files are the run's own.
  const std::string phases = (run.dir().parent_path() / "phases.txt").string();
  setenv("ZELK_PHASE_TIMES", phases.c_str(), 1);
  Outcome o;
  o.result = run.run(name);
  unsetenv("ZELK_PHASE_TIMES");
  unsetenv("ZELK_ELEMENT_THREADS");
  o.files = run.files();
  for (const std::string& f : o.files) o.contents.push_back(run.read(f));
  const std::vector<std::string> rows = ZelkRun::lines(ZelkRun::slurp(phases));
  if (!rows.empty()) {
    std::istringstream head(rows[0]);
    std::string key;
    int column = -1;
    for (int k = 0; head >> key; ++k)
      if (key == "given_up") column = k;
    EXPECT_GE(column, 0) << rows[0];
    for (std::size_t r = 1; r < rows.size() && column >= 0; ++r) {
      std::istringstream row(rows[r]);
      std::string v;
      for (int k = 0; k <= column; ++k) row >> v;
      o.givenUp += std::stol(v);
      ++o.increments;
    }
  }
  return o;
}

TEST(Nonlinear3dThreads, ManyThreadsWriteWhatOneWrites) {
  const std::string src = ZELK_SOURCE_DIR;
  const std::vector<std::pair<std::string, std::string>> models = {
      {"plastic_cube6.dts", src + "/tests/data/e2e_nonlinear3d/plastic_cube6.dts"},  // law 8, 216 elements
      {"plastic_bar_unloading.dts", src + "/examples/plastic_bar_unloading.dts"},
      {"notched_block_damage.dts", src + "/examples/notched_block_damage.dts"},  // arc length, softening
      {"sp_composite_bar.dts", src + "/examples/sp_composite_bar.dts"},
      {"rubber_block_stretch.dts", src + "/examples/rubber_block_stretch.dts"},  // finite strains
      {"tet10_block_pressure.dts", src + "/examples/tet10_block_pressure.dts"},
  };
  for (const auto& [name, path] : models) {
    SCOPED_TRACE(name);
    const std::string data = ZelkRun::slurp(path);
    const Outcome one = runWith(name, data, "1"), many = runWith(name, data, "5");
    EXPECT_EQ(one.result.status, 0) << one.result.err;
    EXPECT_EQ(many.result.status, one.result.status);
    EXPECT_EQ(withoutClock(many.result.out), withoutClock(one.result.out));
    EXPECT_EQ(many.result.err, one.result.err);
    // Results alike could come from loops given up and rerun on one thread.
    EXPECT_GT(many.increments, 0);
    EXPECT_EQ(many.givenUp, 0);
    ASSERT_EQ(many.files, one.files);
    for (std::size_t k = 0; k < one.files.size(); ++k)
      EXPECT_EQ(withoutClock(many.contents[k]), withoutClock(one.contents[k])) << one.files[k];
  }
}

}  // namespace
}  // namespace zelk::e2e
