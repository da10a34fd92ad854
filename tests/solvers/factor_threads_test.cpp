// Threads of the sparse factorisation: the count from the free processors,
// the processors this process may use, and the counts a user forces.
#include "solvers/cholesky/factor_threads.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/element_loop_threads.h"
#include "runtime/thread_ceiling.h"
#include "solvers/cholesky/ordering_helpers.h"
#include "solvers/family/solver_common.h"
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

// OMP_NUM_THREADS, as a scheduler sets it to a job's share, is the ceiling
// of every pool whose count the program's own variables leave unset:
// element loops, factorisation (ours and OpenBLAS's), solves, ordering
// helpers. OPENBLAS_NUM_THREADS bounds OpenBLAS's pool alone.
TEST(FactorThreads, OmpNumThreadsIsTheCeilingOfEveryPoolNotForced) {
  slv.reset();
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int two = std::min(CPU_COUNT(&all), 2);
  {
    EnvVar omp("OMP_NUM_THREADS", "2"), noBlas("ZELK_BLAS_THREADS", nullptr),
        noElement("ZELK_ELEMENT_THREADS", nullptr), noHelpers("ZELK_ORDER_HELPERS", nullptr),
        noOpenBlas("OPENBLAS_NUM_THREADS", nullptr);
    rt::rereadThreadCeilings();
    EXPECT_EQ(rt::chooseThreads(rt::CpuLoad{16, 0.0}, 8).threads, 2);
    EXPECT_EQ(solv::applyOwnFactorThreads(1.0e12).threads, two);
    EXPECT_LE(solv::applyFactorThreads(1.0e12).threads, 2);
    EXPECT_LE(openblas_get_num_threads(), 2);
    EXPECT_LE(elementLoopThreads(100000, 10, 16), 2);
    EXPECT_LE(solv::passThreads(10000000), 2);
    EXPECT_EQ(solv::HelperLaunch::fromSettings(8).count, two - 1);
    {
      EnvVar blas("OPENBLAS_NUM_THREADS", "1");
      rt::rereadThreadCeilings();
      EXPECT_EQ(rt::threadCeiling(rt::Pool::blas), 1);
      EXPECT_EQ(rt::threadCeiling(rt::Pool::plain), 2);
    }
    {
      // The program's own variables win.
      EnvVar blas("ZELK_BLAS_THREADS", "3"), element("ZELK_ELEMENT_THREADS", "5");
      rt::rereadThreadCeilings();
      EXPECT_EQ(solv::applyOwnFactorThreads(1.0e12).threads, 3);
      EXPECT_EQ(elementLoopThreads(100000, 10, 16), 5);
    }
  }
  rt::rereadThreadCeilings();
  slv.reset();
}

// Under an address-space limit each thread that calls the BLAS needs room
// for OpenBLAS's 128 MB work buffer and its stack: a quarter of the limit
// is theirs. Past it OpenBLAS retried its buffers for ever.
TEST(FactorThreads, AddressSpaceLimitBoundsTheThreadsThatCallTheBlas) {
  constexpr long long MB = 1LL << 20, stack = 8 * MB;
  const struct {
    long long limit;
    int blas, plain;
  } cases[] = {
      {-1, 16, INT32_MAX}, {100 * MB, 1, 1}, {900 * MB, 1, 14}, {2600 * MB, 4, 40}, {8192 * MB, 15, 128}};
  for (const auto& c : cases) {
    EXPECT_EQ(rt::blasThreadsInSpace(c.limit, stack, 16), c.blas) << c.limit;
    EXPECT_EQ(rt::plainThreadsInSpace(c.limit, stack), c.plain) << c.limit;
  }
  // In a process under 900 MB, forced counts too (the test process's own
  // OpenBLAS pool, started unbounded, is not asked to start again there).
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit as{900 * MB, 900 * MB};
    setrlimit(RLIMIT_AS, &as);
    setenv("ZELK_BLAS_THREADS", "16", 1);
    rt::rereadThreadCeilings();
    if (rt::threadCeiling(rt::Pool::blas, true) != 1) _exit(1);
    if (solv::applyOwnFactorThreads(1.0e12).threads != 1) _exit(2);
    if (rt::withinCeiling(16, rt::Pool::plain, true) != 14) _exit(3);
    _exit(0);
  }
  int ws = 0;
  ASSERT_EQ(waitpid(pid, &ws, 0), pid);
  EXPECT_TRUE(WIFEXITED(ws)) << ws;
  EXPECT_EQ(WEXITSTATUS(ws), 0) << "1: the BLAS ceiling, 2: our factorisation's, 3: the other pools'";
}

// CHOLMOD's OpenMP teams run on a quiet machine's 4 threads or more, but
// not under an address-space limit, however large: in a 35^3 cube under
// 3410 MB the OpenMP library could not start a team and ended the run with
// status 1 and its own line.
TEST(FactorThreads, CholmodTeamsOnlyWithoutAnAddressSpaceLimit) {
  EXPECT_TRUE(solv::cholmodTeamsAllowed({4, false}));
  EXPECT_FALSE(solv::cholmodTeamsAllowed({3, false}));
  EXPECT_FALSE(solv::cholmodTeamsAllowed({8, true}));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit as{64LL << 30, 64LL << 30};
    setrlimit(RLIMIT_AS, &as);
    _exit(solv::cholmodTeamsAllowed({16, false}) ? 1 : 0);
  }
  int ws = 0;
  ASSERT_EQ(waitpid(pid, &ws, 0), pid);
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << "teams under a limit of 64 GB";
}

// MUMPS's errors of memory end the run with status 4 and say what the
// phase could not have; INFO(2) counts entries, or millions when negative,
// where the code gives a size there (the analysis's refused real array,
// -5, had ended the run with status 1; the integer workspace's codes gave
// a size their INFO(2) does not hold).
TEST(FactorThreads, SparseSolverMemoryErrorsSayWhatWasShort) {
  const struct {
    int code, info2;
    bool memory;
    const char* says;
  } cases[] = {
      {-13, 1000000, true,
       "out of memory in the sparse solver's factorisation (MUMPS error -13): an allocation "
       "was refused, asking for 1000000 entries (8 MB)"},
      {-13, -250, true, "asking for 250000000 entries (1.86 GB)"},
      {-9, 131072, true, "its real workspace stayed too small, short of 131072 entries (1 MB)"},
      {-5, -2, true,
       "(MUMPS error -5): a real array could not be allocated, asking for 2000000 entries (15 MB)"},
      {-7, 262144, true, "an integer array could not be allocated, asking for 262144 entries (1 MB)"},
      // INFO(2) of -8 and -14 holds no size: none is said.
      {-8, 5000, true, "(MUMPS error -8): its integer workspace stayed too small"},
      {-14, 5000, true, "(MUMPS error -14): its integer workspace was too small for the solution"},
      {-19, 12, true, "the memory it is allowed was too small, short of 12 entries"},
      {-20, 3145728, true, "its reception buffer was too small, needing 3 MB"},
      {-10, 3, false, "the sparse solver (MUMPS) stopped in the factorisation with error -10 (INFO(2) = 3)"},
  };
  for (const auto& c : cases) {
    bool memory = !c.memory;
    const std::string text = solv::mumpsFailure(c.code, c.info2, "factorisation", memory);
    EXPECT_EQ(memory, c.memory) << c.code;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    if (c.code == -8 || c.code == -14) {
      EXPECT_EQ(text.find("5000"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace zelk::test
