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
  // Per increment: Newton iterations, factorisations, conjugate-gradient iterations.
  std::vector<long> iterations, factorisations, krylov;
};

// The column `key` of a phase-times row, by the header's keys.
long field(const std::string& head, const std::string& row, const std::string& key) {
  std::istringstream h(head), r(row);
  std::string k, v;
  while (h >> k && r >> v)
    if (k == key) return std::stol(v);
  ADD_FAILURE() << key << " not in " << head;
  return -1;
}

Outcome runWith(const std::string& name, const std::string& data, const char* threads,
                const std::vector<std::pair<const char*, const char*>>& env = {}) {
  setenv("ZELK_ELEMENT_THREADS", threads, 1);
  for (const auto& [k, v] : env) setenv(k, v, 1);
  ZelkRun run;
  run.write(name, data);
  // Beside the run's directory, so that its files are the run's own.
  const std::string phases = (run.dir().parent_path() / "phases.txt").string();
  setenv("ZELK_PHASE_TIMES", phases.c_str(), 1);
  Outcome o;
  o.result = run.run(name);
  unsetenv("ZELK_PHASE_TIMES");
  unsetenv("ZELK_ELEMENT_THREADS");
  for (const auto& [k, v] : env) unsetenv(k);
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
      o.iterations.push_back(field(rows[0], rows[r], "iterations"));
      o.factorisations.push_back(field(rows[0], rows[r], "factorisations"));
      o.krylov.push_back(field(rows[0], rows[r], "krylov"));
    }
  }
  return o;
}

long total(const std::vector<long>& v) {
  long t = 0;
  for (long x : v) t += x;
  return t;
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
    const Outcome one = runWith(name, data, "1");
    EXPECT_EQ(one.result.status, 0) << one.result.err;
    for (const char* threads : {"4", "16"}) {
      SCOPED_TRACE(threads);
      const Outcome many = runWith(name, data, threads);
      EXPECT_EQ(many.result.status, one.result.status);
      EXPECT_EQ(withoutClock(many.result.out), withoutClock(one.result.out));
      EXPECT_EQ(many.result.err, one.result.err);
      // Results alike could come from loops given up and rerun on one thread.
      EXPECT_GT(many.increments, 0);
      EXPECT_EQ(many.givenUp, 0);
      ASSERT_EQ(many.files, one.files);
      // The restart file among them: the element records of the first
      // formation (volumes, initial damage) and every point record.
      for (std::size_t k = 0; k < one.files.size(); ++k)
        EXPECT_EQ(withoutClock(many.contents[k]), withoutClock(one.contents[k])) << one.files[k];
    }
  }
}

// The solver's threads change nothing either: the factorisation, the
// solves on the factor and the conjugate gradients on a kept one give the
// same bits on any count, so every file of a plastic run is the same.
TEST(Nonlinear3dThreads, SolverThreadsWriteWhatOneWrites) {
  const std::string data =
      ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/tests/data/e2e_nonlinear3d/plastic_cube6.dts");
  const Outcome one = runWith("cube.dts", data, "1", {{"ZELK_BLAS_THREADS", "1"}, {"ZELK_SPD_KRYLOV", "40"}});
  ASSERT_EQ(one.result.status, 0) << one.result.err;
  ASSERT_GT(total(one.krylov), 0);
  for (const char* threads : {"3", "16"}) {
    SCOPED_TRACE(threads);
    const Outcome many =
        runWith("cube.dts", data, "1", {{"ZELK_BLAS_THREADS", threads}, {"ZELK_SPD_KRYLOV", "40"}});
    EXPECT_EQ(withoutClock(many.result.out), withoutClock(one.result.out));
    EXPECT_EQ(many.krylov, one.krylov);
    ASSERT_EQ(many.files, one.files);
    for (std::size_t k = 0; k < one.files.size(); ++k)
      EXPECT_EQ(withoutClock(many.contents[k]), withoutClock(one.contents[k])) << one.files[k];
  }
}

// The Newton systems of a plastic cube solved by conjugate gradients on a
// kept factor, preconditioned by its single-precision copy or by the factor
// itself, take the Newton iterations of a run that factorises every system:
// each system is solved to the same tolerance.
TEST(Nonlinear3dThreads, KeptFactorLeavesTheNewtonIterations) {
  const std::string data =
      ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/tests/data/e2e_nonlinear3d/plastic_cube6.dts");
  const Outcome direct = runWith("cube.dts", data, "1", {{"ZELK_SPD_KRYLOV", "0"}});
  ASSERT_EQ(direct.result.status, 0) << direct.result.err;
  ASSERT_GT(direct.increments, 1);
  EXPECT_EQ(total(direct.krylov), 0);
  EXPECT_GT(total(direct.factorisations), 1);
  for (const char* single : {"1", "0"}) {
    SCOPED_TRACE(single);
    const Outcome kept =
        runWith("cube.dts", data, "4", {{"ZELK_SPD_KRYLOV", "40"}, {"ZELK_SPD_SINGLE", single}});
    ASSERT_EQ(kept.result.status, 0) << kept.result.err;
    EXPECT_EQ(kept.iterations, direct.iterations);
    EXPECT_GT(total(kept.krylov), 0);
    EXPECT_LT(total(kept.factorisations), total(direct.factorisations));
  }
}

}  // namespace
}  // namespace zelk::e2e
