// The most threads the run's pools may take: what the user or a scheduler
// asked for in the environment, and what the address-space limit leaves
// room for (a scheduler enforces a job's memory as that limit; every
// thread costs its stack, and one that calls the BLAS a work buffer too).
#pragma once

#include <string>

namespace zelk::rt {

enum class Pool {
  plain,  // element loops, passes over arrays, solves, ordering
  blas,   // threads that call the BLAS (OpenBLAS's own, our factorisation's)
};

// Ceiling of a pool. OMP_NUM_THREADS, and for the BLAS pool
// OPENBLAS_NUM_THREADS before it, unless the program's own variable set
// the count (`forced`); the address-space limit always. INT_MAX for none.
int threadCeiling(Pool pool, bool forced = false);
// n kept within the ceiling, at least 1.
int withinCeiling(int n, Pool pool, bool forced = false);

// Address space a BLAS thread takes besides its stack: OpenBLAS's work
// buffer (its x86-64 build's BUFFER_SIZE).
constexpr long long kBlasBufferBytes = 128LL << 20;

// The BLAS pool's ceiling given the limit `bytes` of address space
// (negative: none), a thread's stack and the environment's ceiling `asked`.
int blasThreadsInSpace(long long bytes, long long stack, int asked);
// The other pools' ceiling within the same limit.
int plainThreadsInSpace(long long bytes, long long stack);

// Run before any library starts its threads (the executable's pre-init,
// with its environment): under an address-space limit, bounds the
// allocator's per-thread arenas, and returns the count OpenBLAS's pool
// should start with when the limit leaves room for fewer threads than it
// would start (0 when it has room).
int boundLibraryThreads(char** envp);
// What boundLibraryThreads lowered because of the address-space limit
// (empty when nothing): a warning for the console.
std::string threadCeilingNotice();

// Reads the environment and the limits again (tests).
void rereadThreadCeilings();

// Says once on standard error that the system gave `had` of the `asked`
// threads of a pool and that the run goes on with those it has.
void noteThreadsRefused(int had, int asked);

// The processors of this process's affinity mask, at least 1.
int processorsHere();

// The address-space limit in bytes, negative when there is none.
long long addressSpaceLimit();
// False when the address-space limit leaves less than `bytes` unmapped
// (an instant's reading: the space is mapped and given back at once).
bool addressSpaceRoom(double bytes);
// Bytes as "900 MB" or "2.5 GB".
std::string byteText(double bytes);

}  // namespace zelk::rt
