// A nonlinear run on several threads writes what it writes on one: every
// file, the console and the exit status, but for the clock readings; and
// its element loops really run on those threads, none given up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/thread_runs.h"
#include "e2e_solid3d/results3d.h"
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

// Every value of every reaction table of a listing, in order.
std::vector<std::vector<double>> reactionTables(const std::string& listing) {
  const auto lines = ZelkRun::lines(listing);
  std::vector<std::vector<double>> tables;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "  REACTIONS") continue;
    std::vector<double> t;
    for (i += 2;
         i < lines.size() && lines[i].size() >= 8 + 3 * 14 && std::atoi(lines[i].substr(0, 8).c_str()) > 0;
         ++i)
      for (int k = 0; k < 3; ++k) t.push_back(field(lines[i], 8 + 14 * k, 14));
    tables.push_back(t);
  }
  return tables;
}

// ||a - b|| / ||a||, 2-norms.
double relative(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0, n = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    d += (a[i] - b[i]) * (a[i] - b[i]);
    n += a[i] * a[i];
  }
  return std::sqrt(d / n);
}

// Each Newton system solved only as closely as the next residual needs
// (the forcing tied to the Newton residual) leaves the Newton iterations
// and every increment's displacements, reactions and stresses of a run
// whose systems are all solved to 1e-10, and takes fewer iterations of
// conjugate gradients.
TEST(Nonlinear3dThreads, InexactNewtonKeepsTheResults) {
  std::string data =
      ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/tests/data/e2e_nonlinear3d/plastic_cube6.dts");
  // Every increment's results printed (final-output code 3).
  for (std::size_t at; (at = data.find(" 1.0E-6 20 0 0 0 0 2 ")) != std::string::npos;)
    data.replace(at, 21, " 1.0E-6 20 0 3 0 0 2 ");
  // Conjugate gradients on every system after the first factorisation.
  const Outcome exact =
      runWith("cube.dts", data, "1", {{"ZELK_SPD_KRYLOV", "40"}, {"ZELK_NEWTON_FORCING", "0"}});
  const Outcome inexact = runWith("cube.dts", data, "1", {{"ZELK_SPD_KRYLOV", "40"}});
  ASSERT_EQ(exact.result.status, 0) << exact.result.err;
  ASSERT_EQ(inexact.result.status, 0) << inexact.result.err;
  EXPECT_EQ(inexact.iterations, exact.iterations);
  EXPECT_LT(total(inexact.krylov), total(exact.krylov) * 3 / 4);

  auto listing = [](const Outcome& o) {
    for (std::size_t k = 0; k < o.files.size(); ++k)
      if (o.files[k] == "cube.mec.sal") return o.contents[k];
    ADD_FAILURE() << "no listing";
    return std::string();
  };
  const std::string a = listing(exact), b = listing(inexact);
  const auto da = displacementTables(a), db = displacementTables(b);
  const auto ra = reactionTables(a), rb = reactionTables(b);
  const auto sa = stressTables(a), sb = stressTables(b);
  ASSERT_EQ(da.size(), exact.iterations.size());
  ASSERT_EQ(db.size(), da.size());
  ASSERT_EQ(rb.size(), ra.size());
  ASSERT_EQ(ra.size(), da.size());
  ASSERT_EQ(sb.size(), sa.size());
  ASSERT_EQ(sa.size(), da.size());
  // 1e-6: what the results may move by; the listing's 6 digits move the
  // norms by a few 1e-7 where a few last digits round the other way.
  for (std::size_t i = 0; i < da.size(); ++i) {
    SCOPED_TRACE(i + 1);
    std::vector<double> u, v, s, t;
    for (std::size_t n = 0; n < da[i].size(); ++n)
      for (int k = 0; k < 3; ++k) u.push_back(da[i][n][k]), v.push_back(db[i].at(n)[k]);
    for (std::size_t g = 0; g < sa[i].size(); ++g)
      for (int k = 0; k < 6; ++k) s.push_back(sa[i][g].s[k]), t.push_back(sb[i].at(g).s[k]);
    ASSERT_EQ(rb[i].size(), ra[i].size());
    EXPECT_LE(relative(u, v), 1e-6);
    EXPECT_LE(relative(ra[i], rb[i]), 1e-6);
    EXPECT_LE(relative(s, t), 1e-6);
  }
}

}  // namespace
}  // namespace zelk::e2e
