// A nonlinear run on several threads writes what it writes on one: every
// file, the console and the exit status, but for the clock readings; and
// its element loops really run on those threads, none given up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/thread_runs.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

using Outcome = ThreadedOutcome;

Outcome runWith(const std::string& name, const std::string& data, const char* threads,
                const std::vector<std::pair<const char*, const char*>>& env = {}) {
  return runOnThreads({{name, data}}, threads, env);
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
      // The restart file among the files: the element records of the first
      // formation (volumes, initial damage) and every point record.
      expectSameRun(runWith(name, data, threads), one);
    }
  }
}

// The solver's threads change nothing either: the factorisations (in
// double, and in single precision after the first), the solves on the
// factor and the conjugate gradients on a kept one give the same bits on
// any count, so every file of a plastic run is the same.
TEST(Nonlinear3dThreads, SolverThreadsWriteWhatOneWrites) {
  const std::string data =
      ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/tests/data/e2e_nonlinear3d/plastic_cube6.dts");
  // 10 iterations a system: the kept factor gives way to one in single precision once.
  const Outcome one = runWith("cube.dts", data, "1", {{"ZELK_BLAS_THREADS", "1"}, {"ZELK_SPD_KRYLOV", "10"}});
  ASSERT_EQ(one.result.status, 0) << one.result.err;
  ASSERT_GT(total(one.krylov), 0);
  ASSERT_GT(total(one.single), 0);
  for (const char* threads : {"3", "16"}) {
    SCOPED_TRACE(threads);
    const Outcome many =
        runWith("cube.dts", data, "1", {{"ZELK_BLAS_THREADS", threads}, {"ZELK_SPD_KRYLOV", "10"}});
    EXPECT_EQ(withoutClock(many.result.out), withoutClock(one.result.out));
    EXPECT_EQ(many.krylov, one.krylov);
    EXPECT_EQ(many.single, one.single);
    ASSERT_EQ(many.files, one.files);
    for (std::size_t k = 0; k < one.files.size(); ++k)
      EXPECT_EQ(withoutClock(many.contents[k]), withoutClock(one.contents[k])) << one.files[k];
  }
}

// The Newton systems of a plastic cube solved by conjugate gradients on a
// kept factor, preconditioned by its single-precision copy, by a factor
// made in single precision or by the factor itself, take the Newton
// iterations of a run that factorises every system: each system is solved
// to the same tolerance.
TEST(Nonlinear3dThreads, KeptFactorLeavesTheNewtonIterations) {
  const std::string data =
      ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/tests/data/e2e_nonlinear3d/plastic_cube6.dts");
  const Outcome direct = runWith("cube.dts", data, "1", {{"ZELK_SPD_KRYLOV", "0"}});
  ASSERT_EQ(direct.result.status, 0) << direct.result.err;
  ASSERT_GT(direct.increments, 1);
  EXPECT_EQ(total(direct.krylov), 0);
  EXPECT_GT(total(direct.factorisations), 1);
  struct Mode {
    const char *single, *singleFactor;
  };
  for (const Mode& m : {Mode{"1", "1"}, Mode{"1", "0"}, Mode{"0", "1"}}) {
    SCOPED_TRACE(std::string(m.single) + m.singleFactor);
    const Outcome kept = runWith("cube.dts", data, "4",
                                 {{"ZELK_SPD_KRYLOV", "10"},
                                  {"ZELK_SPD_SINGLE", m.single},
                                  {"ZELK_SPD_SINGLE_FACTOR", m.singleFactor}});
    ASSERT_EQ(kept.result.status, 0) << kept.result.err;
    EXPECT_EQ(kept.iterations, direct.iterations);
    EXPECT_GT(total(kept.krylov), 0);
    EXPECT_LT(total(kept.factorisations), total(direct.factorisations));
    // In single precision only when the single copy serves, and never the first.
    EXPECT_EQ(total(kept.single) > 0, std::string(m.single) == "1" && std::string(m.singleFactor) == "1");
    EXPECT_LT(total(kept.single), total(kept.factorisations));
  }
}

}  // namespace
}  // namespace zelk::e2e
