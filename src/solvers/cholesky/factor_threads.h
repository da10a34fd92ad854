// Threads of the sparse factorisation: how many, chosen when a factorisation
// starts from the processors this process may use and the work already
// running on them, and how long an idle BLAS thread spins before it sleeps.
#pragma once

#include "runtime/cpu_load.h"

namespace zelk::solv {

using rt::ThreadChoice;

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

// Whether CHOLMOD's supernodal factorisation may run its OpenMP teams (of a
// fixed 4 threads, each calling the BLAS) beside the BLAS threads `threads`
// chose: on 4 or more on a quiet machine, and never under an address-space
// limit, whose thread ceilings do not count them (short of room for their
// stacks, the OpenMP library ends the process with status 1).
bool cholmodTeamsAllowed(const ThreadChoice& threads);

// One BLAS thread for a run of triangular solves with one right-hand side:
// they are memory-bound, and on a busy machine waking sleeping threads for
// every supernode cost more than the solves. The next factorisation sets
// its own count again.
void applySolveThreads();

// MUMPS's SCOTCH ordering on one thread: on several, its ordering depends
// on the thread count and on which thread gets ahead, so the last digits of
// every result changed with the machine's processors and its load. A
// SCOTCH_PTHREAD_NUMBER in the environment is overridden too: set for some
// other program, it would do the same. Call it before threads start.
void orderOnOneThread();

// OpenBLAS starts its thread pool when the program loads, and its idle
// threads spin for about a tenth of a second after each start (up to 15
// processors' worth of system time on a short run) before they sleep. The
// pool is restarted with threads that sleep at once; a factorisation on
// threads of a quiet machine gives them their spin again.
void releaseBlasPool();

// Under an address-space limit, the BLAS work buffer of the calling thread
// is taken at start-up (OpenBLAS would retry for ever to map it later, once
// the model's arrays fill the space); a limit that leaves no room for it
// stops the run with status 4.
void reserveBlasBuffer();

}  // namespace zelk::solv
