#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "drivers/main_program.h"
#include "runtime/channels.h"
#include "runtime/records.h"
#include "runtime/stop.h"
#include "runtime/thread_ceiling.h"
#include "solvers/cholesky/factor_threads.h"
#include "solvers/cholesky/ordering_helpers.h"

namespace {

// A failure that escaped every routine still leaves the files whole and
// says what happened.
int internalFailure(const std::string& what) {
  try {
    zelk::rt::closeAll();
  } catch (...) {
  }
  zelk::rt::errorLine(what);
  return zelk::rt::kOutOfMemoryStatus;
}

// OpenBLAS's counts, which its start-up takes as they stand when they are
// set (it reads the environment only when they are 0).
extern "C" int blas_cpu_number __attribute__((weak));
extern "C" int blas_num_threads __attribute__((weak));
extern "C" int openblas_get_num_threads(void);
// The count OpenBLAS was to start with under an address-space limit (0: its own).
int blasStart = 0;

// OpenBLAS's start-up, refused a thread (a limit of processes, ulimit -u),
// raises SIGINT: until main the run stops there saying so, with status 4.
char refusedLine[320];
int refusedLength = 0;
struct sigaction interruptBefore {};

void refusedAtStartUp(int) {
  if (::write(2, refusedLine, static_cast<std::size_t>(refusedLength)) < 0) {
  }
  ::_exit(zelk::rt::kOutOfMemoryStatus);
}

void stopWhenThreadsAreRefused() {
  rlimit r{};
  char limit[32] = "unlimited", space[64] = "";
  if (::getrlimit(RLIMIT_NPROC, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
    std::snprintf(limit, sizeof limit, "%llu", static_cast<unsigned long long>(r.rlim_cur));
  if (::getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
    std::snprintf(space, sizeof space, "; address space at most %llu MB (ulimit -v)",
                  static_cast<unsigned long long>(r.rlim_cur >> 20));
  refusedLength = std::snprintf(refusedLine, sizeof refusedLine,
                                "zelk: the system refused the threads the BLAS library starts with as the "
                                "program loads (processes and threads of the user at most %s (ulimit -u)%s): "
                                "set OMP_NUM_THREADS to fewer threads, 1 for none\n",
                                limit, space);
  refusedLength = std::clamp(refusedLength, 0, static_cast<int>(sizeof refusedLine) - 1);
  struct sigaction sa {};
  sa.sa_handler = refusedAtStartUp;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, &interruptBefore);
}

// Before the libraries' own start-up, which starts OpenBLAS's threads.
void boundThreadsBeforeLibraries(int, char**, char** envp) {
  stopWhenThreadsAreRefused();
  blasStart = zelk::rt::boundLibraryThreads(envp);
  if (blasStart > 0 && &blas_cpu_number && &blas_num_threads) blas_cpu_number = blas_num_threads = blasStart;
}

// A library that ignored the count (another build of OpenBLAS) is said:
// its threads may wait for ever on buffers the limit has no room for.
void noteBlasStartIgnored() {
  if (blasStart <= 0) return;
  if (const int n = openblas_get_num_threads(); n > blasStart)
    zelk::rt::errorLine("the BLAS library started " + std::to_string(n) +
                        " threads where the address-space " + "limit leaves room for " +
                        std::to_string(blasStart) +
                        ": set OPENBLAS_NUM_THREADS=" + std::to_string(blasStart));
}
__attribute__((section(".preinit_array"),
               used)) void (*const boundThreadsAtLoad)(int, char**, char**) = boundThreadsBeforeLibraries;

// What could not be had, for the line of a run that ran out of memory.
std::string refusedMemory() {
  std::string why = "out of memory";
  if (const std::size_t bytes = zelk::rt::lastRefusedAllocation(); bytes > 0)
    why += ": an allocation of " + zelk::rt::byteText(static_cast<double>(bytes)) + " was refused";
  if (const long long limit = zelk::rt::addressSpaceLimit(); limit >= 0)
    why += " (the address-space limit is " + zelk::rt::byteText(static_cast<double>(limit)) + ")";
  return why;
}

}  // namespace

// The size of a refused allocation is noted for the run's last line.
void* operator new(std::size_t bytes) {
  if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  zelk::rt::noteRefusedAllocation(bytes);
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) { return ::operator new(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  ::sigaction(SIGINT, &interruptBefore, nullptr);  // as the run was started with
  zelk::solv::releaseBlasPool();
  // A helper of a run's node ordering: nothing of a run is set up.
  if (argc > 1 && std::strcmp(argv[1], zelk::solv::kOrderingHelperFlag) == 0)
    return zelk::solv::orderingHelperMain(argc, argv);
  zelk::solv::orderOnOneThread();  // before any thread reads the environment
  zelk::rt::removeUnfinishedFileOnSignals();
  // A write past a file-size limit (ulimit -f) fails as one on a full disk
  // does, and the run stops naming the file: the signal would end it unsaid.
  ::signal(SIGXFSZ, SIG_IGN);
  try {
    if (const std::string notice = zelk::rt::threadCeilingNotice(); !notice.empty())
      zelk::rt::errorLine(notice);
    noteBlasStartIgnored();
    zelk::solv::reserveBlasBuffer();
    zelk::MAIN__();
    zelk::rt::closeAll();
    // A run whose files did not reach the disk did not succeed.
    if (const std::string why = zelk::rt::writeFailure(); !why.empty()) {
      zelk::rt::errorLine("error on " + why);
      return 2;
    }
    return 0;
  } catch (const zelk::rt::RunStop& s) {
    return s.status;
  } catch (const std::bad_alloc&) {
    return internalFailure(refusedMemory());
  } catch (const std::exception& e) {
    return internalFailure(std::string("internal error: ") + e.what());
  }
}
