// Threads of the sparse factorisation: the count from the free processors,
// the processors this process may use, and the counts a user forces.
#include "solvers/cholesky/factor_threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "solvers/family/solvers.h"
#include "support/env_var.h"

extern "C" int openblas_get_num_threads(void);

namespace zelk::test {
namespace {

TEST(FactorThreads, CountFollowsTheFreeProcessors) {
  struct Case {
    int cpus;
    double others;
    int threads;
    bool busy;
  };
  const Case cases[] = {
      {16, 0.0, 8, false},  // quiet: the cap, more threads only wait on small fronts
      {16, 0.6, 8, false},  // a shell or a short-lived process is not a busy machine
      {16, 3.0, 8, false},  // processors to spare beside the eight threads
      {16, 8.0, 8, true},   // the eight threads fill the machine
      {16, 12.0, 4, true},  // twelve CPU-bound processes beside it
      {16, 9.5, 7, true},   // half a processor counts as free
      {16, 15.6, 1, true},  // nothing free: one thread, never none
      {16, 80.0, 1, true},  // a parallel build
      {4, 0.0, 4, false},   // affinity mask of four processors
      {1, 0.0, 1, false},
  };
  for (const Case& c : cases) {
    const rt::ThreadChoice got = rt::chooseThreads({c.cpus, c.others}, 8);
    EXPECT_EQ(got.threads, c.threads) << c.cpus << " cpus, " << c.others << " others";
    EXPECT_EQ(got.busy, c.busy) << c.cpus << " cpus, " << c.others << " others";
  }
}

// The processors counted are those of the affinity mask (taskset, a batch
// system's cpuset), not the machine's.
TEST(FactorThreads, ProcessorsComeFromTheAffinityMask) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const rt::CpuLoad load = rt::sampleCpuLoad(1, 0);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(load.cpus, 1);
  EXPECT_GE(load.others, 0.0);
  EXPECT_EQ(rt::sampleCpuLoad(1, 0).cpus, CPU_COUNT(&all));
}

TEST(FactorThreads, ForcedCountsWin) {
  EnvVar noOpenBlas("OPENBLAS_NUM_THREADS", nullptr);
  slv.reset();
  {
    EnvVar none("ZELK_BLAS_THREADS", nullptr);
    EXPECT_EQ(solv::applyFactorThreads(1.0e6).threads, 1);  // a small factorisation: one thread
    EXPECT_EQ(openblas_get_num_threads(), 1);
  }
  {
    EnvVar three("ZELK_BLAS_THREADS", "3");
    EXPECT_EQ(solv::applyFactorThreads(1.0e12).threads, 3);
    EXPECT_EQ(openblas_get_num_threads(), 3);
    EXPECT_EQ(solv::applyFactorThreads(1.0e6).threads, 3);  // forced even for a small one
    setSolverThreads(2);
    EXPECT_EQ(solv::applyFactorThreads(1.0e12).threads, 2);
    EXPECT_EQ(openblas_get_num_threads(), 2);
  }
  slv.reset();
}

// Our own factorisation takes every processor of the mask (at most 16),
// however busy, one for a small factorisation, and a forced count.
TEST(FactorThreads, OwnFactorisationTakesEveryProcessor) {
  slv.reset();
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  {
    EnvVar none("ZELK_BLAS_THREADS", nullptr);
    EXPECT_EQ(solv::applyOwnFactorThreads(1.0e12).threads, std::min(CPU_COUNT(&all), 16));
    EXPECT_EQ(solv::applyOwnFactorThreads(1.0e6).threads, 1);
  }
  {
    EnvVar three("ZELK_BLAS_THREADS", "3");
    EXPECT_EQ(solv::applyOwnFactorThreads(1.0e12).threads, 3);
    EXPECT_EQ(solv::applyOwnFactorThreads(1.0e6).threads, 3);
  }
  slv.reset();
}

}  // namespace
}  // namespace zelk::test
