// Work beside the caller: every part runs once, a job's result is there
// after wait(), and what the job threw reaches the waiter.
#include "runtime/own_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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

}  // namespace
}  // namespace zelk::test
