// Threads of the sparse factorisation.
//
// The factorisation's speed comes from the threaded BLAS of its large
// fronts. Threads that wait at a barrier for a colleague the scheduler did
// not run (the machine is shared with other analyses or a build) spin and
// yield instead of working: on a busy machine 16 threads made the
// factorisation several times slower than 4. So the count is chosen when a
// factorisation starts, from the processors that are free then, and on a
// busy machine idle threads sleep at once instead of spinning for about
// 0.1 s (OpenBLAS reads its thread timeout only when its thread pool
// starts, so the pool is restarted when the timeout changes).
#include "solvers/cholesky/factor_threads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/cpu_load.h"
#include "solvers/family/solver_state.h"

extern "C" {
void openblas_set_num_threads(int);
int openblas_get_num_threads(void);
void openblas_read_env(void);
int blas_thread_shutdown_(void);
}

namespace zelk::solv {

using rt::chooseThreads;
using rt::CpuLoad;
using rt::sampleCpuLoad;
using rt::ThreadChoice;

namespace {

// Eight threads factorised the 45^3 and 60^3 cubes fastest on this 16-core
// machine even when it was quiet: more threads only wait on small fronts.
constexpr int kThreadCap = 8;
// Our own factorisation has no barriers inside a supernode: 16 threads
// were the fastest on the 45^3 cube, quiet or busy.
constexpr int kOwnThreadCap = 16;
// Below this many operations a factorisation takes well under a tenth of a
// second: one thread, and no time spent looking at the machine.
constexpr double kThreadedFlops = 1.0e9;
// OpenBLAS thread timeout (log2 of the spin cycles before an idle thread
// sleeps): its minimum on a busy machine, its default on a quiet one.
constexpr int kBusyTimeout = 4;
constexpr int kQuietTimeout = 28;

int currentTimeout = kQuietTimeout;

void setSpin(bool busy) {
  if (std::getenv("OPENBLAS_THREAD_TIMEOUT") && currentTimeout == kQuietTimeout) return;  // the user's own
  const int want = busy ? kBusyTimeout : kQuietTimeout;
  if (want == currentTimeout) return;
  setenv("OPENBLAS_THREAD_TIMEOUT", std::to_string(want).c_str(), 1);
  openblas_read_env();
  blas_thread_shutdown_();  // the pool starts again, with the new timeout, at the next BLAS call
  currentTimeout = want;
}

}  // namespace

int forcedThreads() {
  if (slv.blasThreads > 0) return slv.blasThreads;
  const char* v = std::getenv("ZELK_BLAS_THREADS");
  return v ? std::atoi(v) : 0;
}

ThreadChoice applyFactorThreads(double flops) {
  const int forced = forcedThreads();
  const bool fromOpenBlasEnv = forced <= 0 && std::getenv("OPENBLAS_NUM_THREADS") != nullptr;
  if (flops < kThreadedFlops && forced <= 0 && !fromOpenBlasEnv) {
    openblas_set_num_threads(1);
    slv.lastThreads = 1;
    return {1, false};
  }
  // About 40 ms of readings: the run queue of a build changes from one
  // instant to the next; the factorisation that follows takes seconds.
  const CpuLoad load = flops < kThreadedFlops ? sampleCpuLoad(1, 0) : sampleCpuLoad(9, 5000);
  const ThreadChoice choice = chooseThreads(load, kThreadCap);
  setSpin(choice.busy);
  const int n = fromOpenBlasEnv ? openblas_get_num_threads() : forced > 0 ? forced : choice.threads;
  if (!fromOpenBlasEnv) openblas_set_num_threads(n);
  slv.lastThreads = n;
  slv.lastOtherLoad = load.others;
  return {n, choice.busy};
}

ThreadChoice applyOwnFactorThreads(double flops) {
  const int forced = forcedThreads();
  ThreadChoice choice{1, false};
  if (forced > 0) {
    choice.threads = forced;
  } else if (flops >= kThreadedFlops) {
    // Every processor, busy or not: a descheduled thread holds up no other
    // (the work goes to whichever thread runs, idle threads sleep), and
    // with other work on the machine each thread is a share of the
    // processors. With 12 CPU-bound processes on the 16 processors the
    // 45^3 factorisation took 23 s on 4 threads, 14 s on 12 or 16.
    const CpuLoad load = sampleCpuLoad(1, 0);
    choice.threads = std::clamp(load.cpus, 1, kOwnThreadCap);
    choice.busy = load.others >= 1.0;
    slv.lastOtherLoad = load.others;
  }
  slv.lastThreads = choice.threads;
  return choice;
}

void orderOnOneThread() {
  const char* v = std::getenv("SCOTCH_PTHREAD_NUMBER");
  if (v == nullptr || std::strcmp(v, "1") != 0) setenv("SCOTCH_PTHREAD_NUMBER", "1", 1);
}

void releaseBlasPool() { setSpin(true); }  // leaves a user's OPENBLAS_THREAD_TIMEOUT as it is

void applySolveThreads() {
  if (std::getenv("OPENBLAS_NUM_THREADS") == nullptr) openblas_set_num_threads(1);
}

}  // namespace zelk::solv
