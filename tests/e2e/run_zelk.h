// Runs the zelk executable in a fresh temporary directory.
//
//   zelk::e2e::ZelkRun run;                       // makes <tmp>/zelk-e2e-XXXXXX/run
//   run.write("plate.dts", "DOD3A\n...");         // or run.copy("plate.dts") from tests/data
//   auto r = run.run("plate.dts");                // FOR005=plate.dts, cwd = run.dir()
//   EXPECT_EQ(r.status, 0) << r.err;
//   std::string listing = run.read("plate.mec.sal");
//
// run() with std::nullopt leaves FOR005 unset; `args` go on the command line. Standard output and error
// are kept beside the run directory, so the directory holds only what the
// program wrote. Set ZELK_KEEP_TMP=1 to keep the directory for a look.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "zelk_test_paths.h"

#ifndef ZELK_EXE
#error "ZELK_EXE must name the zelk executable"
#endif

namespace zelk::e2e {

struct RunResult {
  int status = -1;  // exit status; 128 + n when killed by signal n
  std::string out;  // standard output
  std::string err;  // standard error
};

class ZelkRun {
 public:
  ZelkRun() : root_("zelk-e2e"), dir_(root_.path() / "run") { std::filesystem::create_directory(dir_); }
  ZelkRun(const ZelkRun&) = delete;
  ZelkRun& operator=(const ZelkRun&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  // Writes a file (bytes as given) in the run directory.
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(path(name).parent_path());
    testsupport::writeFile(path(name), text);
  }
  // Copies a file of tests/data into the run directory.
  void copy(const std::string& dataFile, const std::string& name = {}) const {
    std::filesystem::copy_file(std::filesystem::path(dataDir()) / dataFile,
                               path(name.empty() ? dataFile : name),
                               std::filesystem::copy_options::overwrite_existing);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
  std::string read(const std::string& name) const { return slurp(path(name)); }
  std::vector<std::string> readLines(const std::string& name) const { return lines(read(name)); }
  // Names of the files in the run directory, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

  // Seconds of processor time a run may take (0: no limit); a run past it is
  // killed by a signal, so a hang fails the test instead of stalling it.
  int cpuLimit = 0;
  // Seconds of elapsed time (0: no limit), the same for a run that waits.
  int wallLimit = 0;
  // Bytes of address space the run may map (0: no limit), as a scheduler's
  // memory limit (ulimit -v) sets it.
  long long addressSpace = 0;
  // Bytes a file the run writes may reach (0: no limit), as ulimit -f sets it.
  long long fileSize = 0;
  // The most processes and threads of the user the run may start (0: no
  // limit), as ulimit -u sets it; counted by the system for a user other
  // than root, as whom the run goes when `asUser` is a user id (a test run
  // by root: the run directory is opened to every user).
  long long processes = 0;
  int asUser = -1;
  // Called every few milliseconds with the run's process id while it runs.
  std::function<void(pid_t)> whileRunning;
  // Arguments after the program's name.
  std::vector<std::string> args;

  // Runs zelk with FOR005 = for005 (unset when nullopt) in the run directory.
  RunResult run(const std::optional<std::string>& for005) const { return finish(start(for005)); }

  // run() in two halves, for a test that acts on the run while it goes:
  // start() returns the running process; finish() waits for it (or takes the
  // wait status of a process already reaped) and reads its console.
  pid_t start(const std::optional<std::string>& for005) const {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(126);
      if (cpuLimit > 0) {
        const rlimit cpu{static_cast<rlim_t>(cpuLimit), static_cast<rlim_t>(cpuLimit)};
        ::setrlimit(RLIMIT_CPU, &cpu);
      }
      if (addressSpace > 0) {
        const rlimit as{static_cast<rlim_t>(addressSpace), static_cast<rlim_t>(addressSpace)};
        ::setrlimit(RLIMIT_AS, &as);
      }
      if (processes > 0) {
        const rlimit np{static_cast<rlim_t>(processes), static_cast<rlim_t>(processes)};
        ::setrlimit(RLIMIT_NPROC, &np);
      }
      if (fileSize > 0) {
        const rlimit fs{static_cast<rlim_t>(fileSize), static_cast<rlim_t>(fileSize)};
        ::setrlimit(RLIMIT_FSIZE, &fs);
      }
      if (wallLimit > 0) ::alarm(static_cast<unsigned>(wallLimit));  // kept across exec
      if (for005)
        ::setenv("FOR005", for005->c_str(), 1);
      else
        ::unsetenv("FOR005");
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open(outFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(errFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (asUser >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(asUser)) != 0 ||
                          ::setuid(static_cast<uid_t>(asUser)) != 0))
        ::_exit(126);
      std::vector<char*> argv{const_cast<char*>(ZELK_EXE)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(ZELK_EXE, argv.data());
      ::_exit(127);
    }
    return pid;
  }
  RunResult finish(pid_t pid, std::optional<int> reaped = std::nullopt) const {
    int ws = reaped.value_or(0);
    if (reaped) {
      // the caller waited for it
    } else if (whileRunning) {
      for (pid_t got = 0; got != pid; got = ::waitpid(pid, &ws, WNOHANG)) {
        if (got != 0) continue;  // interrupted
        whileRunning(pid);
        ::usleep(2000);
      }
    } else {
      while (::waitpid(pid, &ws, 0) < 0) {
      }
    }
    RunResult r;
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    r.out = slurp(outFile());
    r.err = slurp(errFile());
    return r;
  }
  static std::string slurp(const std::filesystem::path& p) { return testsupport::readFile(p); }
  // Lines of a text without their line ends.
  static std::vector<std::string> lines(const std::string& text) { return testsupport::splitLines(text); }
  static const char* dataDir() {
#ifdef ZELK_TEST_DATA
    return ZELK_TEST_DATA;
#else
    return "tests/data";
#endif
  }

 private:
  // Kept beside the run directory, which holds only what the program wrote.
  std::string outFile() const { return (root_.path() / "stdout").string(); }
  std::string errFile() const { return (root_.path() / "stderr").string(); }
  testsupport::TempDir root_;
  std::filesystem::path dir_;
};

}  // namespace zelk::e2e
