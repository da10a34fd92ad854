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
#include <vector>

#include "runtime/cpu_load.h"
#include "runtime/stop.h"
#include "runtime/thread_ceiling.h"
#include "solvers/family/solver_state.h"

extern "C" {
void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
            const int*, const double*, const int*, const double*, double*, const int*);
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
  // OPENBLAS_NUM_THREADS was OpenBLAS's own count at start-up, within the
  // address space (boundLibraryThreads); OMP_NUM_THREADS bounds the choice.
  const int n = fromOpenBlasEnv
                    ? openblas_get_num_threads()
                    : rt::withinCeiling(forced > 0 ? forced : choice.threads, rt::Pool::blas, forced > 0);
  if (!fromOpenBlasEnv) openblas_set_num_threads(n);
  slv.lastThreads = n;
  slv.lastOtherLoad = load.others;
  return {n, choice.busy};
}

ThreadChoice applyOwnFactorThreads(double flops) {
  const int forced = forcedThreads();
  ThreadChoice choice{1, false};
  if (forced > 0) {
    choice.threads = rt::withinCeiling(forced, rt::Pool::blas, true);
  } else if (flops >= kThreadedFlops) {
    // Every processor, busy or not: a descheduled thread holds up no other
    // (the work goes to whichever thread runs, idle threads sleep), and
    // with other work on the machine each thread is a share of the
    // processors. With 12 CPU-bound processes on the 16 processors the
    // 45^3 factorisation took 23 s on 4 threads, 14 s on 12 or 16.
    const CpuLoad load = sampleCpuLoad(1, 0);
    // Each calls the BLAS: the address space bounds them as it bounds
    // OpenBLAS's own; OMP_NUM_THREADS bounds them as every pool.
    choice.threads = std::min({std::clamp(load.cpus, 1, kOwnThreadCap),
                               rt::threadCeiling(rt::Pool::blas, true), rt::threadCeiling(rt::Pool::plain)});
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

void releaseBlasPool() { setSpin(true); }

void reserveBlasBuffer() {
  const long long limit = rt::addressSpaceLimit();
  if (limit < 0) return;
  // OpenBLAS retries a buffer it cannot map for ever: the calling thread's
  // is taken now, while the address space is free, and kept for the run.
  if (!rt::addressSpaceRoom(static_cast<double>(rt::kBlasBufferBytes + (8 << 20))))
    rt::stop(rt::kOutOfMemoryStatus,
             "out of memory: the address-space limit of " + rt::byteText(static_cast<double>(limit)) +
                 " leaves no room for the " + rt::byteText(static_cast<double>(rt::kBlasBufferBytes)) +
                 " work buffer of the BLAS");
  constexpr int n = 256;  // past OpenBLAS's small-matrix path, which takes no buffer
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0), c(a.size(), 0.0);
  const double one = 1.0, zero = 0.0;
  dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, a.data(), &n, &zero, c.data(), &n);
}  // leaves a user's OPENBLAS_THREAD_TIMEOUT as it is

bool cholmodTeamsAllowed(const ThreadChoice& threads) {
  return threads.threads >= 4 && !threads.busy && rt::addressSpaceLimit() < 0;
}

void applySolveThreads() {
  if (std::getenv("OPENBLAS_NUM_THREADS") == nullptr) openblas_set_num_threads(1);
}

}  // namespace zelk::solv
