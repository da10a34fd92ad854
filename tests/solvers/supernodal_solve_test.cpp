// Threaded solves on CHOLMOD's supernodal factor: the same solution as
// CHOLMOD's own solve, and as the matrix itself says (residual), on factors
// of several shapes, with one and many threads and tiles small enough that
// small factors take every parallel path; bit for bit the same solution on
// any count of threads.
#include "solvers/cholesky/supernodal_solve.h"

#include <gtest/gtest.h>
#include <suitesparse/cholmod.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "factor_shapes.h"
#include "runtime/fpenv.h"
#include "runtime/team.h"
#include "runtime/team_ranges.h"
#include "solver_fixture.h"
#include "solvers/cholesky/cholesky_spd.h"
#include "solvers/cholesky/supernodal_factor.h"
#include "support/env_var.h"

namespace zelk::test {
namespace {

TEST(SupernodalSolve, SameSolutionAsCholmodOnEveryShapeAndThreadCount) {
  struct Shape {
    const char* name;
    Sym a;
  };
  const Shape shapes[] = {
      {"dense", denseSpd(45)}, {"2D grid", laplacian2d(31)}, {"arrow", arrow(60)},
      {"forest", forest()},    {"diagonal", diagonal(17)},   {"hexahedral cube", hexCube(6)},
  };
  struct Tuning {
    const char* name;
    solv::SupernodalTuning t;
  };
  const Tuning tunings[] = {
      {"defaults", {}},
      // every supernode above the cut shared, in tiles of 1, 3 or 7
      {"tiles of 3", {8, 4, 3, 0}},
      {"tiles of 1, deep cut", {8, 16, 1, 0}},
      {"tiles of 7, shallow cut", {4, 1, 7, 0}},
  };
  for (const Shape& shape : shapes) {
    Factor f(shape.a);
    ASSERT_TRUE(f.L->is_super) << shape.name;
    for (const Tuning& tuning : tunings) {
      solv::SupernodalSolve own;
      ASSERT_TRUE(own.prepare(f.L, tuning.t)) << shape.name;
      std::vector<double> first[2];  // the one-thread solutions, which every count must give bit for bit
      for (int threads : {1, 2, 3, 8, 16}) {
        for (int rhs = 0; rhs < 2; ++rhs) {
          std::vector<double> b(static_cast<std::size_t>(shape.a.n));
          for (int i = 0; i < shape.a.n; ++i) b[i] = rhs == 0 ? 1.0 : std::cos(0.3 * i * i);
          const std::vector<double> ref = f.reference(b);
          std::vector<double> x = b;
          own.solve(x.data(), x.data(), threads);  // in place
          const std::string where =
              std::string(shape.name) + ", " + tuning.name + ", " + std::to_string(threads) + " threads";
          double diff = 0.0;
          for (int i = 0; i < shape.a.n; ++i) diff = std::max(diff, std::fabs(x[i] - ref[i]));
          EXPECT_LE(diff, 1e-12 * maxAbs(ref)) << where;
          const std::vector<double> ax = shape.a.times(x);
          double res = 0.0;
          for (int i = 0; i < shape.a.n; ++i) res = std::max(res, std::fabs(ax[i] - b[i]));
          EXPECT_LE(res, 1e-11 * maxAbs(b)) << where;
          if (threads == 1)
            first[rhs] = x;
          else
            EXPECT_EQ(std::memcmp(x.data(), first[rhs].data(), sizeof(double) * x.size()), 0) << where;
        }
      }
    }
  }
}

// The single-precision copy: its solve is the solve (in double) of the
// whole factor rounded to floats, to the bit, on every shape, tuning and
// thread count, though the copy keeps neither the upper triangles of its
// diagonal blocks nor tiles above them;
// values in single precision adopted in the factor's layout (laid out as
// the copy is) give that solve to the bit; a factor with a value or pivot
// beyond a float's range keeps no copy, made or adopted.
TEST(SupernodalSolve, SinglePrecisionCopyIsTheSolveOfTheRoundedFactor) {
  const Sym shapes[] = {denseSpd(45), laplacian2d(31), arrow(60), forest(), hexCube(6)};
  const solv::SupernodalTuning tunings[] = {{}, {8, 4, 3, 0}, {4, 1, 7, 0}};
  for (const Sym& a : shapes) {
    Factor f(a);
    double* lx = static_cast<double*>(f.L->x);
    const std::vector<double> exact(lx, lx + f.L->xsize);
    std::vector<double> b(static_cast<std::size_t>(a.n));
    for (int i = 0; i < a.n; ++i) b[i] = std::cos(0.3 * i * i);
    const std::vector<double> ref = f.reference(b);
    for (const solv::SupernodalTuning& t : tunings) {
      solv::SupernodalSolve own;
      ASSERT_TRUE(own.prepare(f.L, t));
      ASSERT_TRUE(own.keepSingle(3));
      ASSERT_TRUE(own.hasSingle());
      // The same plan on the factor rounded in place gives the reference.
      for (std::size_t k = 0; k < exact.size(); ++k) lx[k] = static_cast<float>(exact[k]);
      std::vector<double> rounded = b;
      own.solve(rounded.data(), rounded.data(), 1);
      std::copy(exact.begin(), exact.end(), lx);
      std::vector<double> first;
      for (int threads : {1, 3, 8, 16}) {
        std::vector<double> x(b.size());
        own.solveSingle(b.data(), x.data(), threads);
        if (threads == 1) first = x;
        EXPECT_EQ(std::memcmp(x.data(), first.data(), sizeof(double) * x.size()), 0) << threads << " threads";
        EXPECT_EQ(std::memcmp(x.data(), rounded.data(), sizeof(double) * x.size()), 0)
            << threads << " threads";
        double fromExact = 0.0;
        for (int i = 0; i < a.n; ++i) fromExact = std::max(fromExact, std::fabs(x[i] - ref[i]));
        // Rounded: off the exact solution by about the float's precision
        // times the condition number (some 10 to 100 here), but off it.
        EXPECT_GT(fromExact, 0.0) << threads << " threads";
        EXPECT_LE(fromExact, 1e-4 * maxAbs(ref)) << threads << " threads";
      }
      solv::SupernodalSolve adopted;
      ASSERT_TRUE(adopted.prepare(f.L, t));
      float* values = solv::singleValues(exact.size());
      ASSERT_TRUE(values);
      for (std::size_t k = 0; k < exact.size(); ++k) values[k] = static_cast<float>(exact[k]);
      ASSERT_TRUE(adopted.adoptSingle(values, 3));
      ASSERT_TRUE(adopted.hasSingle());
      for (int threads : {1, 8}) {
        std::vector<double> x(b.size());
        adopted.solveSingle(b.data(), x.data(), threads);
        EXPECT_EQ(std::memcmp(x.data(), first.data(), sizeof(double) * x.size()), 0)
            << "adopted, " << threads << " threads";
      }
    }
    // A new plan (a new factorisation) drops the copy.
    solv::SupernodalSolve own;
    ASSERT_TRUE(own.prepare(f.L));
    ASSERT_TRUE(own.keepSingle(1));
    ASSERT_TRUE(own.prepare(f.L));
    EXPECT_FALSE(own.hasSingle());
  }
  // Pivots of 1e40 (beyond a float) and 1e-40 (below its normal range).
  for (double scale : {1e80, 1e-80}) {
    Sym a = diagonal(17);
    for (auto& [cr, v] : a.lower) v *= scale;
    Factor f(a);
    solv::SupernodalSolve own;
    ASSERT_TRUE(own.prepare(f.L));
    EXPECT_FALSE(own.keepSingle(2)) << scale;
    EXPECT_FALSE(own.hasSingle()) << scale;
    const double* lx = static_cast<const double*>(f.L->x);
    float* values = solv::singleValues(f.L->xsize);
    ASSERT_TRUE(values);
    {
      rt::FpTrapsOff off;  // rounded out of range, as a factorisation in floats would leave them
      for (std::size_t k = 0; k < f.L->xsize; ++k) values[k] = static_cast<float>(lx[k]);
    }
    EXPECT_FALSE(own.adoptSingle(values, 2)) << scale;
    EXPECT_FALSE(own.hasSingle()) << scale;
  }
  // A value off the diagonal beyond a float, in a tiled panel and outside one.
  for (const solv::SupernodalTuning& t : {solv::SupernodalTuning{}, solv::SupernodalTuning{8, 4, 3, 0}}) {
    Factor f(hexCube(4));
    const double* lx = static_cast<const double*>(f.L->x);
    solv::SupernodalSolve own;
    ASSERT_TRUE(own.prepare(f.L, t));
    float* values = solv::singleValues(f.L->xsize);
    ASSERT_TRUE(values);
    for (std::size_t k = 0; k < f.L->xsize; ++k) values[k] = static_cast<float>(lx[k]);
    const Long last = static_cast<const Long*>(f.L->px)[f.L->nsuper - 1];
    values[last + 1] = std::numeric_limits<float>::infinity();  // row 1 of the last supernode's column 0
    EXPECT_FALSE(own.adoptSingle(values, 2));
    EXPECT_FALSE(own.hasSingle());
  }
}

// The program's positive definite path on several threads: the direct
// solution of two load cases, then new values of the same pattern solved by
// conjugate gradients on the kept factor, preconditioned by its
// single-precision copy or (ZELK_SPD_SINGLE=0) by the factor itself: the
// same tolerance met either way, in about as many iterations.
TEST(SupernodalSolve, ProgramPathOnThreads) {
  Sym soft = hexCube(5);
  const Rows stiff(soft);
  for (auto& [cr, v] : soft.lower) v *= cr.first < soft.n / 2 ? 0.7 : 1.0;  // a softer half
  const Rows softer(soft);
  const int n = soft.n;
  int iterations[2] = {0, 0};
  for (bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "double");
    ScratchDir dir;
    slv.reset();
    slv.blasThreads = 3;
    slv.krylovBudget = 200;
    slv.krylovMinIterations = 1;
    if (!single) setenv("ZELK_SPD_SINGLE", "0", 1);
    std::vector<double> b(2 * static_cast<std::size_t>(n)), x(b.size());
    for (int i = 0; i < 2 * n; ++i) b[i] = i < n ? (i % 3 == 2 ? -1.0 : 0.0) : std::sin(0.1 * i);
    for (const Rows* m : {&stiff, &softer}) {
      ASSERT_EQ(solv::spdCholeskySolve(m->a.data(), b.data(), x.data(), m->ia.data(), m->ja.data(), n, 2, 7),
                solv::SpdOutcome::solved);
      for (int k = 0; k < 2; ++k) {
        const double* xk = x.data() + static_cast<std::size_t>(k) * n;
        const double* bk = b.data() + static_cast<std::size_t>(k) * n;
        double res = 0.0, load = 0.0;
        for (int r = 0; r < n; ++r) {
          double t = -bk[r];
          for (int p = m->ia[r] - 1; p < m->ia[r + 1] - 1; ++p) t += m->a[p] * xk[m->ja[p] - 1];
          res += t * t;
          load += bk[r] * bk[r];
        }
        EXPECT_LE(std::sqrt(res), 1e-9 * std::sqrt(load)) << k;
      }
    }
    unsetenv("ZELK_SPD_SINGLE");
    EXPECT_EQ(slv.factorCount, 1);
    EXPECT_GT(slv.lastKrylovIterations, 0);
    EXPECT_EQ(slv.lastKrylovSingle, single);
    iterations[single ? 0 : 1] = slv.lastKrylovIterations;
    solv::spdCholeskyRelease();
  }
  EXPECT_LE(std::abs(iterations[0] - iterations[1]), 2) << iterations[0] << " against " << iterations[1];
}

// Threads that read values another thread has not finished give a solution
// that differs from run to run: many solves on many threads, with tiles so
// small that each supernode above the cut is many tasks (for each of which
// a thread may come too early), all agree with the one-thread solution.
TEST(SupernodalSolve, RepeatedSolvesOnManyThreadsAgreeToTheBit) {
  Factor f(hexCube(7));
  for (const solv::SupernodalTuning& t :
       {solv::SupernodalTuning{16, 8, 3, 0}, solv::SupernodalTuning{16, 2, 5, 0}}) {
    solv::SupernodalSolve own;
    ASSERT_TRUE(own.prepare(f.L, t));
    ASSERT_TRUE(own.keepSingle(4));
    const int n = static_cast<int>(f.L->n);
    std::vector<double> b(static_cast<std::size_t>(n)), one(b.size()), oneSingle(b.size()), x(b.size());
    for (int i = 0; i < n; ++i) b[i] = std::sin(0.7 * i) + 0.1;
    own.solve(b.data(), one.data(), 1);
    own.solveSingle(b.data(), oneSingle.data(), 1);
    int differ = 0;
    for (int r = 0; r < 100; ++r) {
      own.solve(b.data(), x.data(), 16);
      differ += std::memcmp(x.data(), one.data(), sizeof(double) * x.size()) != 0;
      own.solveSingle(b.data(), x.data(), 16);
      differ += std::memcmp(x.data(), oneSingle.data(), sizeof(double) * x.size()) != 0;
    }
    EXPECT_EQ(differ, 0) << "block " << t.block;
  }
}

// The cut leaves the large supernodes above it and lower subtrees that
// share the rest; one thread planned for means no cut.
TEST(SupernodalSolve, CutOfTheTree) {
  Factor f(hexCube(6));
  solv::SupernodalSolve own;
  ASSERT_TRUE(own.prepare(f.L, {8, 4, 128, 1L << 16}));
  EXPECT_GE(own.subtrees(), 8u);
  EXPECT_GE(own.topSupernodes(), 1u);
  ASSERT_TRUE(own.prepare(f.L, {1, 4, 128, 1L << 16}));
  EXPECT_EQ(own.topSupernodes(), 0u);
}

// A simplicial factor is left to CHOLMOD's solve.
// The plan made on the symbolic factor, before any values, serves each
// factorisation into it once bound; a factor of another structure is not
// taken, and new values drop the single-precision copy of the old ones.
TEST(SupernodalSolve, PlanOfTheSymbolicFactorServesEveryFactorisation) {
  const Sym a = hexCube(6);
  Factor f(a);
  rt::FpTrapsOff off;
  solv::SupernodalFactor numeric;
  ASSERT_TRUE(numeric.prepare(f.A, f.symbolic));
  solv::SupernodalSolve own;
  ASSERT_TRUE(own.plan(f.symbolic, {8, 4, 3, 0}));
  EXPECT_FALSE(own.bind(f.symbolic));  // no values yet
  EXPECT_FALSE(own.bound());
  std::vector<double> b(static_cast<std::size_t>(a.n));
  for (int i = 0; i < a.n; ++i) b[i] = std::cos(0.3 * i * i);
  const std::vector<double> ref = f.reference(b);
  double* ax = static_cast<double*>(f.A->x);
  for (double scale : {1.0, 4.0}) {
    for (std::size_t k = 0; k < f.A->nzmax; ++k) ax[k] *= scale;
    own.dropValues();
    ASSERT_TRUE(numeric.factorize(f.A, f.symbolic, &f.c, 3));
    ASSERT_TRUE(own.bind(f.symbolic)) << scale;
    EXPECT_FALSE(own.hasSingle());
    for (int threads : {1, 5}) {
      std::vector<double> x(b.size());
      own.solve(b.data(), x.data(), threads);
      const double expected = scale == 1.0 ? 1.0 : 0.25;
      for (int i = 0; i < a.n; ++i)
        EXPECT_NEAR(x[i], expected * ref[i], 1e-12 * maxAbs(ref)) << scale << ", " << threads << " threads";
    }
    EXPECT_TRUE(own.keepSingle(2));
  }
  EXPECT_FALSE(own.bind(f.L));  // CHOLMOD's own factor: other arrays
  EXPECT_TRUE(own.ready());
  EXPECT_FALSE(own.bound());
}

TEST(SupernodalSolve, DeclinesASimplicialFactor) {
  const Sym a = laplacian2d(5);
  rt::FpTrapsOff off;
  cholmod_common c{};
  cholmod_l_start(&c);
  c.print = 0;
  c.supernodal = CHOLMOD_SIMPLICIAL;
  Factor tmp(a);  // the matrix in CHOLMOD's form
  cholmod_factor* L = cholmod_l_analyze(tmp.A, &c);
  cholmod_l_factorize(tmp.A, L, &c);
  ASSERT_FALSE(L->is_super);
  solv::SupernodalSolve own;
  EXPECT_FALSE(own.prepare(L));
  EXPECT_FALSE(own.ready());
  cholmod_l_free_factor(&L, &c);
  cholmod_l_finish(&c);
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

// Every member of the team runs once; a job that asks the team for threads
// of its own (an element loop whose body reaches a threaded solver routine)
// runs that work on its own thread instead of waiting for the team it is in.
TEST(SupernodalSolve, TeamRunsEveryMemberOnceAndNestedWorkInline) {
  for (int n : {1, 2, 5}) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(n));
    std::vector<int> inner(static_cast<std::size_t>(n), 0);
    const int members = rt::runOnTeam(n, [&](int m, int ms) {
      EXPECT_EQ(ms, n);
      ++runs[static_cast<std::size_t>(m)];
      inner[static_cast<std::size_t>(m)] = rt::runOnTeam(4, [](int, int) {});
    });
    EXPECT_EQ(members, n);
    for (int m = 0; m < n; ++m) {
      EXPECT_EQ(runs[static_cast<std::size_t>(m)].load(), 1);
      EXPECT_EQ(inner[static_cast<std::size_t>(m)], n == 1 ? 4 : 1);  // one member holds no team
    }
  }
  EXPECT_EQ(rt::runOnTeam(3, [](int, int) {}), 3);  // the team is free again
}

// Jobs whose members take their work from a counter, back to back with jobs
// that need every member (as in an iteration of conjugate gradients): each
// task runs once, a member that comes late runs nothing of a job already
// over (the counts stay as the job left them), and every member of the
// other kind runs once. Thousands of jobs, so that members come late, and
// a lost wake-up hangs the test.
TEST(SupernodalSolve, TeamMembersThatComeLateLeaveTheWorkToTheOthers) {
  constexpr int kTasks = 40;
  for (int round = 0; round < 4000; ++round) {
    const int n = 1 + round % 16;
    // Every third round after a pause: the members have gone to sleep.
    if (round % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::atomic<int> next{0}, outside{0};
    std::vector<std::atomic<int>> done(kTasks);
    const int members = rt::runOnTeam(
        n,
        [&](int m, int ms) {
          if (m >= ms || ms != n) ++outside;
          for (int t = next++; t < kTasks; t = next++) ++done[static_cast<std::size_t>(t)];
        },
        rt::Members::asAvailable);
    ASSERT_LE(members, n);
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(n));
    ASSERT_EQ(rt::runOnTeam(n, [&](int m, int) { ++runs[static_cast<std::size_t>(m)]; }), members);
    ASSERT_EQ(outside.load(), 0) << round;
    for (int t = 0; t < kTasks; ++t)
      ASSERT_EQ(done[static_cast<std::size_t>(t)].load(), 1) << round << " " << t;
    for (int m = 0; m < members; ++m)
      ASSERT_EQ(runs[static_cast<std::size_t>(m)].load(), 1) << round << " " << m;
  }
}

// Ranges of a loop shared out on the team: every index in exactly one range,
// each range a whole grain but the last, on one thread and on several.
TEST(SupernodalSolve, RangesOnTheTeamCoverTheLoopOnce) {
  struct Case {
    long n, grain;
    const char* threads;
  };
  const Case cases[] = {{10, 3, "3"}, {10, 3, "1"}, {7, 7, "4"}, {100000, 1000, "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " by " + std::to_string(c.grain) + " on " + c.threads);
    const EnvVar threads("ZELK_ELEMENT_THREADS", c.threads);
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.n));
    std::atomic<int> ranges{0}, misplaced{0};
    rt::forRangesOnTeam(c.n, c.grain, [&](long i0, long i1) {
      ++ranges;
      const bool single = std::string(c.threads) == "1";
      if (single ? (i0 != 0 || i1 != c.n) : (i0 % c.grain != 0 || i1 != std::min(c.n, i0 + c.grain)))
        ++misplaced;
      for (long i = i0; i < i1; ++i) ++seen[static_cast<std::size_t>(i)];
    });
    EXPECT_EQ(misplaced.load(), 0);
    for (long i = 0; i < c.n; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)].load(), 1) << i;
    EXPECT_EQ(ranges.load(), std::string(c.threads) == "1" ? 1 : (c.n + c.grain - 1) / c.grain);
  }
}

}  // namespace
}  // namespace zelk::test
