// Work beside the caller: every part runs once, a job's result is there
// after wait(), and what the job threw reaches the waiter.
#include "runtime/own_threads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zelk::test {
namespace {

TEST(OwnThreads, EveryPartRunsOnceAndTheAsideJobBesideTheCaller) {
  std::vector<std::atomic<int>> runs(7);
  rt::onOwnThreads(7, [&](int t) { ++runs[t]; });
  for (const auto& r : runs) EXPECT_EQ(r.load(), 1);

  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ran;
  int value = 0;
  rt::AsideJob job([&] {
    ran = std::this_thread::get_id();
    value = 42;
  });
  job.wait();
  EXPECT_EQ(value, 42);
  EXPECT_NE(ran, caller);
  job.wait();  // once only
  EXPECT_EQ(value, 42);
}

TEST(OwnThreads, WhatTheAsideJobThrewReachesTheWaiterAndTheDestructorDropsIt) {
  rt::AsideJob failing([] { throw std::runtime_error("no room"); });
  EXPECT_THROW(failing.wait(), std::runtime_error);
  EXPECT_NO_THROW(failing.wait());
  {
    rt::AsideJob dropped([] { throw std::runtime_error("unseen"); });
  }
}

// Threads the system refuses (here: no address space left for their
// stacks, past the few the C library keeps from threads that ended): the
// parts run on the caller, and the run is told once.
TEST(OwnThreads, RefusedThreadsLeaveTheirPartsToTheCallerAndAreSaidOnce) {
  char err[] = "/tmp/zelk-own-threads-XXXXXX";
  const int fd = mkstemp(err);
  ASSERT_GE(fd, 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fd, 2);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit as{now, now};
    setrlimit(RLIMIT_AS, &as);
    std::vector<std::atomic<int>> runs(64);
    for (int pass = 0; pass < 2; ++pass) rt::onOwnThreads(64, [&](int t) { ++runs[t]; });
    for (const auto& r : runs)
      if (r.load() != 2) _exit(1);
    _exit(0);
  }
  int ws = 0;
  ASSERT_EQ(waitpid(pid, &ws, 0), pid);
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << ws;
  std::stringstream said;
  said << std::ifstream(err).rdbuf();
  close(fd);
  std::remove(err);
  const std::string line = said.str();
  EXPECT_EQ(line.rfind("zelk: the system gave ", 0), 0u) << line;
  const std::string tail = " threads asked: the run goes on with fewer threads\n";
  EXPECT_EQ(line.find(tail), line.size() - tail.size()) << line;  // once
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

}  // namespace
}  // namespace zelk::test
