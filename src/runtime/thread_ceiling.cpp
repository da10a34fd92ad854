#include "runtime/thread_ceiling.h"

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/stop.h"

extern char** environ;

namespace zelk::rt {

namespace {

// A count from the environment: its first number (OMP_NUM_THREADS may hold
// a list, one per nesting level); 0 when unset or not a positive count.
int envCount(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (end == v || n <= 0) return 0;
  return static_cast<int>(std::min<long>(n, INT_MAX));
}

long long stackBytes() {
  // A thread's stack is the stack limit when it is finite, else glibc's 2 MB.
  rlimit r{};
  if (getrlimit(RLIMIT_STACK, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
    return std::max<long long>(static_cast<long long>(r.rlim_cur), 16384);
  return 2LL << 20;
}

struct Ceilings {
  int omp = 0, openblas = 0;  // of the environment as the user gave it; 0 none
  int blasSpace = INT_MAX, plainSpace = INT_MAX;
  long long limit = -1;
  int blasAsked = 0;  // what OpenBLAS would have started with, when the limit lowered it
};

Ceilings read() {
  Ceilings c;
  c.omp = envCount("OMP_NUM_THREADS");
  c.openblas = envCount("OPENBLAS_NUM_THREADS");
  c.limit = addressSpaceLimit();
  const long long stack = stackBytes();
  c.blasSpace = blasThreadsInSpace(c.limit, stack, INT_MAX);
  c.plainSpace = plainThreadsInSpace(c.limit, stack);
  return c;
}

Ceilings& ceilings() {
  static Ceilings c = read();
  return c;
}

}  // namespace

void rereadThreadCeilings() { ceilings() = read(); }

int processorsHere() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

long long addressSpaceLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return -1;
  return static_cast<long long>(std::min<rlim_t>(r.rlim_cur, LLONG_MAX));
}

void noteThreadsRefused(int had, int asked) {
  static std::atomic<bool> said{false};
  if (said.exchange(true)) return;
  errorLine("the system gave " + std::to_string(had) + " of the " + std::to_string(asked) +
            " threads asked: the run goes on with fewer threads");
}

bool addressSpaceRoom(double bytes) {
  if (addressSpaceLimit() < 0 || bytes <= 0) return true;
  const auto n = static_cast<std::size_t>(bytes);
  void* p = mmap(nullptr, n, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  munmap(p, n);
  return true;
}

// A quarter of the address space for the BLAS threads' stacks and buffers,
// an eighth for the other threads' stacks: the model's arrays need the rest.
int blasThreadsInSpace(long long bytes, long long stack, int asked) {
  if (bytes < 0) return asked;
  const long long fit = bytes / 4 / (kBlasBufferBytes + stack);
  return static_cast<int>(std::clamp<long long>(fit, 1, asked));
}

int plainThreadsInSpace(long long bytes, long long stack) {
  if (bytes < 0) return INT_MAX;
  return static_cast<int>(std::clamp<long long>(bytes / 8 / stack, 1, INT_MAX));
}

int threadCeiling(Pool pool, bool forced) {
  const Ceilings& c = ceilings();
  int asked = INT_MAX;
  if (!forced) {
    if (pool == Pool::blas && c.openblas > 0)
      asked = c.openblas;
    else if (c.omp > 0)
      asked = c.omp;
  }
  return std::min(asked, pool == Pool::blas ? c.blasSpace : c.plainSpace);
}

int withinCeiling(int n, Pool pool, bool forced) { return std::clamp(n, 1, threadCeiling(pool, forced)); }

int boundLibraryThreads(char** envp) {
  // Before the C library's start-up its environment is not yet set.
  if (environ == nullptr) environ = envp;
  Ceilings& c = ceilings();
  if (c.limit < 0) return 0;
  // A thread that allocates takes an arena of 64 MB of address space: one
  // for all (the loops over elements do not allocate).
  mallopt(M_ARENA_MAX, 1);
  // OpenBLAS starts its pool as it loads, each thread taking its buffer:
  // past the limit its threads retry their allocation for ever.
  const int goto_ = envCount("GOTO_NUM_THREADS");
  // It starts no more than the processors, whatever the variables ask.
  const int start = std::min(c.openblas > 0 ? c.openblas
                             : goto_ > 0    ? goto_
                             : c.omp > 0    ? c.omp
                                            : INT_MAX,
                             processorsHere());
  if (start <= c.blasSpace) return 0;
  c.blasAsked = start;
  return c.blasSpace;
}

std::string threadCeilingNotice() {
  const Ceilings& c = ceilings();
  if (c.blasAsked <= 0) return {};
  return "the address-space limit of " + byteText(static_cast<double>(c.limit)) + " leaves room for " +
         std::to_string(c.blasSpace) + " BLAS thread" + (c.blasSpace > 1 ? "s" : "") +
         " (their work buffers take " + byteText(static_cast<double>(kBlasBufferBytes)) + " each) where " +
         std::to_string(c.blasAsked) + " would run: the run goes on with fewer threads";
}

std::string byteText(double bytes) {
  char s[32];
  if (bytes >= 1024.0 * 1024.0 * 1024.0)
    std::snprintf(s, sizeof s, "%.3g GB", bytes / (1024.0 * 1024.0 * 1024.0));
  else
    std::snprintf(s, sizeof s, "%.0f MB", bytes / (1024.0 * 1024.0));
  return s;
}

}  // namespace zelk::rt
