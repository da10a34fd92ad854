// Runs under the limits a scheduler or a user sets: an address-space limit
// (ulimit -v) and thread counts in the environment.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "e2e/hex_cube.h"
#include "e2e/run_zelk.h"
#include "support/env_var.h"

namespace zelk::e2e {
namespace {

using test::EnvVar;

constexpr long long kMB = 1LL << 20;
// Far above what these small runs take unlimited (well under a second): a
// run that waits on threads or memory it cannot have is killed there.
constexpr int kHangSeconds = 60;

// The Dz of the listing's line of `node` in its last displacement table.
double topDz(const std::string& listing, int node) {
  const std::size_t table = listing.rfind("DISPLACEMENTS");
  if (table == std::string::npos) return 0.0;
  char key[32];
  std::snprintf(key, sizeof key, "\n%8d ", node);
  const std::size_t at = listing.find(key, table);
  if (at == std::string::npos) return 0.0;
  double dx = 0, dy = 0, dz = 0;
  std::sscanf(listing.c_str() + at, "%*d %lf %lf %lf", &dx, &dy, &dz);
  return dz;
}

// Under a limit the BLAS's start-up pool does not fit in (each of its
// threads maps a work buffer of 128 MB), the run had its threads retry
// their buffers for ever, or OpenBLAS stopped it by SIGINT. It goes on with
// the threads that fit, says so, and computes the cube: a top corner under
// a pull of 1 moves 1/E, a little less with the base held (3 % here).
TEST(RunLimits, AddressSpaceLimitBelowTheBlasPoolRunsOnFewerThreads) {
  // Sixteen at start-up, or as many as the processors (OpenBLAS takes the
  // fewer): two buffers, the caller's and the libraries leave the model
  // little of 400 MB.
  const EnvVar blas("OPENBLAS_NUM_THREADS", "16");
  for (const long long mb : {400LL, 500LL}) {
    SCOPED_TRACE(mb);
    ZelkRun run;
    run.write("cube.dts", hexCube(10));
    run.addressSpace = mb * kMB;
    run.wallLimit = kHangSeconds;
    const RunResult r = run.run("cube.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    // Said where the library would start more than one.
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const std::string said =
        "zelk: the address-space limit of " + std::to_string(mb) +
        " MB leaves room for 1 BLAS thread (their work buffers take 128 MB each) where " +
        std::to_string(std::min(CPU_COUNT(&set), 16)) + " would run";
    if (CPU_COUNT(&set) > 1) {
      EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    }
    const double dz = topDz(run.read("cube.mec.sal"), 1331), E = 210000.0;
    EXPECT_GT(dz, 0.9 / E);
    EXPECT_LT(dz, 1.0 / E);
  }
}

// The threads of a process, from /proc.
int threadsOf(pid_t pid) {
  DIR* d = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (!d) return 0;
  int n = 0;
  while (const dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

// With no thread variable set, OpenBLAS starts a thread for each
// processor as the program loads: under a limit with room for one BLAS
// thread it starts none beside the main one, on any count of processors.
// Counted while the run waits for its data file (a pipe), before any
// thread of the program's own.
TEST(RunLimits, BlasPoolStartsWithinTheAddressSpaceLimitWithoutThreadVariables) {
  const EnvVar omp("OMP_NUM_THREADS", nullptr), blas("OPENBLAS_NUM_THREADS", nullptr),
      go("GOTO_NUM_THREADS", nullptr);
  ZelkRun run;
  ASSERT_EQ(::mkfifo(run.path("cube.dts").c_str(), 0600), 0);
  run.addressSpace = 400 * kMB;
  run.wallLimit = kHangSeconds;
  const pid_t pid = run.start("cube.dts");
  // The pipe opens for writing once the run has opened it for reading.
  int fd = -1, ws = 0;
  bool ended = false;
  for (int ms = 0; fd < 0 && !ended && ms < 1000 * kHangSeconds; ++ms) {
    fd = ::open(run.path("cube.dts").c_str(), O_WRONLY | O_NONBLOCK);
    ended = fd < 0 && ::waitpid(pid, &ws, WNOHANG) == pid;
    if (fd < 0) ::usleep(1000);
  }
  if (fd < 0) {
    if (!ended) ::kill(pid, SIGKILL);
    const RunResult r = ended ? run.finish(pid, ws) : run.finish(pid);
    ADD_FAILURE() << "the run never opened its data file (status " << r.status << "): " << r.err;
    return;
  }
  EXPECT_EQ(threadsOf(pid), 1);
  ::fcntl(fd, F_SETFL, 0);
  const std::string data = hexCube(4);
  EXPECT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ::close(fd);
  const RunResult r = run.finish(pid);
  EXPECT_EQ(r.status, 0) << r.err;
}

// Under a limit of processes and threads (ulimit -u) that refuses every
// thread, OpenBLAS's start-up, which cannot do with fewer, had ended the run
// by SIGINT (status 130) with lines of its own. The run stops at once with
// status 4 and a line that says which limit, or, where the library starts
// no thread (one processor), runs on the threads it has.
TEST(RunLimits, ThreadsRefusedAtStartUpStopTheRunSayingWhichLimit) {
  if (::geteuid() != 0) GTEST_SKIP() << "the limit binds only a user other than root";
  const EnvVar omp("OMP_NUM_THREADS", nullptr), blas("OPENBLAS_NUM_THREADS", nullptr),
      go("GOTO_NUM_THREADS", nullptr);
  ZelkRun run;
  run.write("cube.dts", hexCube(4));
  namespace fs = std::filesystem;
  fs::permissions(run.dir().parent_path(),
                  fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  fs::permissions(run.dir(), fs::perms::all);
  fs::permissions(run.path("cube.dts"), fs::perms::all);
  run.asUser = 65534;
  run.processes = 1;
  run.wallLimit = kHangSeconds;
  const RunResult r = run.run("cube.dts");
  // Not started: the user could not be taken, or has more processes than
  // the limit already (the system then refuses the program itself).
  if (r.status == 126 || r.status == 127) GTEST_SKIP() << "cannot start a run as user 65534";
  if (r.status == 0) return;
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.find("zelk: the system refused the threads"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(ulimit -u)"), std::string::npos) << r.err;
}

// Below what the model needs the run stops at once with status 4 and a
// line that names what it could not have, wherever the memory ran out
// (the BLAS buffer at start-up, a named array, the sparse solver's
// analysis or factorisation): it had ended with status 1 and the solver's
// code alone, an empty error block in the listing, an abort in the
// ordering library, or had not ended.
TEST(RunLimits, AddressSpaceLimitBelowTheModelStopsWithStatusFourSayingWhat) {
  for (long long mb = 150; mb <= 320; mb += 10) {
    SCOPED_TRACE(mb);
    ZelkRun run;
    run.write("cube.dts", hexCube(10));
    run.addressSpace = mb * kMB;
    run.wallLimit = kHangSeconds;
    const RunResult r = run.run("cube.dts");
    if (r.status == 0) continue;
    ASSERT_EQ(r.status, 4) << r.out << r.err;
    const bool named = r.err.find("zelk: out of memory") != std::string::npos ||
                       r.err.find("CANNOT BE ALLOCATED (") != std::string::npos;
    EXPECT_TRUE(named) << r.err;
    if (r.out.find("The following ERROR was detected:") != std::string::npos) {
      EXPECT_NE(r.err.find("zelk: out of memory in the sparse solver's "), std::string::npos) << r.err;
      // The listing's error block says it too.
      EXPECT_NE(run.read("cube.mec.sal").find(" --> out of memory in the sparse solver's "),
                std::string::npos);
    }
  }
}

// The most threads the run's process had at once, read from /proc while it
// runs.
int peakThreads(ZelkRun& run, const char* data) {
  int peak = 0;
  run.whileRunning = [&peak](pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    int n = 0;
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
    peak = std::max(peak, n);
  };
  const RunResult r = run.run(data);
  EXPECT_EQ(r.status, 0) << r.err;
  return peak;
}

// OMP_NUM_THREADS, as schedulers set it to a job's share, bounds every
// pool the program's own variables leave unset: the element loops, the
// factorisation and solves, OpenBLAS's pool. The cube (2744 elements, past
// the element loops' threshold) had run 17 threads on 16 processors. What
// is left are the main thread and those that work beside it, one each (the
// analysis started during assembly and its two jobs aside, the restart
// file's writer, the closing of a file replaced).
TEST(RunLimits, OmpNumThreadsBoundsEveryPool) {
  const EnvVar omp("OMP_NUM_THREADS", "1");
  const EnvVar element("ZELK_ELEMENT_THREADS", nullptr), blasOwn("ZELK_BLAS_THREADS", nullptr);
  const EnvVar blas("OPENBLAS_NUM_THREADS", nullptr);
  ZelkRun run;
  run.write("cube.dts", hexCube(14));
  run.wallLimit = kHangSeconds;
  EXPECT_LE(peakThreads(run, "cube.dts"), 6);
}

}  // namespace
}  // namespace zelk::e2e
