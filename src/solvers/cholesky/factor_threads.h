// Threads of the sparse factorisation: how many, chosen when a factorisation
// starts from the processors this process may use and the work already
// running on them, and how long an idle BLAS thread spins before it sleeps.
#pragma once

namespace zelk::solv {

// What the machine looks like when a factorisation starts.
struct CpuLoad {
  int cpus = 1;         // processors in this process's affinity mask
  double others = 0.0;  // runnable threads of other processes on them
};

// Samples the processors (sched_getaffinity) and the run queue
// (/proc/stat procs_running less this process's own running threads);
// `samples` readings `gapMicros` apart, averaged. One reading when
// samples <= 1.
CpuLoad sampleCpuLoad(int samples, int gapMicros);

// Threads for a factorisation: the free processors, at least 1 and at most
// `cap`. Busy: other work and these threads fill the processors, so idle
// threads should sleep at once.
struct ThreadChoice {
  int threads = 1;
  bool busy = false;
};
ThreadChoice chooseThreads(const CpuLoad& load, int cap);

// The thread count forced by setSolverThreads or ZELK_BLAS_THREADS; 0 when none is.
int forcedThreads();

// Sets the BLAS threads for a factorisation of about `flops` operations.
// A count forced by setSolverThreads, ZELK_BLAS_THREADS or
// OPENBLAS_NUM_THREADS wins; otherwise the count comes from the machine's
// load. Returns the count in force and whether the machine is busy.
ThreadChoice applyFactorThreads(double flops);

// Threads of our own supernodal factorisation of about `flops` operations
// (single-threaded BLAS in each): every processor of the affinity mask, at
// most 16, whatever else runs on them; one below 1 GFLOP. A count forced by
// setSolverThreads or ZELK_BLAS_THREADS wins.
ThreadChoice applyOwnFactorThreads(double flops);

// One BLAS thread for a run of triangular solves with one right-hand side:
// they are memory-bound, and on a busy machine waking sleeping threads for
// every supernode cost more than the solves. The next factorisation sets
// its own count again.
void applySolveThreads();

}  // namespace zelk::solv
