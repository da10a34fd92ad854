// The shell's element loops: every element formed once into its own slot
// on the threads, the adds in element order; a loop whose thread comes to a
// write, an allocation or a stop is given up, counted, and run again on one
// thread with the caller's state as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "core/run/control.h"
#include "runtime/parallel_guard.h"
#include "shell/driver/shell_driver.h"

namespace zelk {
namespace {

struct ShellThreadsTest : ::testing::Test {
  void SetUp() override {
    mainControl.reset();
    setenv("ZELK_ELEMENT_THREADS", "8", 1);
  }
  void TearDown() override {
    unsetenv("ZELK_ELEMENT_THREADS");
    mainControl.reset();
  }
};

// Slot values whose running sum depends on the order of the adds.
double value(int e) { return 1.0 / (e * 0.37 + 1.0) + 1e-9 * e * e; }

TEST_F(ShellThreadsTest, FormsEveryElementOnceAndAddsInElementOrder) {
  const int nelem = 5000, chunk = 1024;
  double serial = 0.0;
  for (int e = 1; e <= nelem; ++e) serial += value(e);
  std::vector<double> slot(chunk);
  std::vector<int> formed(nelem + 1, 0);
  std::vector<int> order;
  double sum = 0.0;
  const long givenUp = shellLoopsGivenUp();
  shellFormThenAdd(
      nelem, chunk,
      [&](int e, int k) {
        ++formed[e];
        slot[k] = value(e);
      },
      [&](int e, int k) {
        order.push_back(e);
        sum += slot[k];
      });
  EXPECT_EQ(sum, serial);  // bitwise: the same additions in the same order
  ASSERT_EQ(order.size(), static_cast<std::size_t>(nelem));
  for (int e = 1; e <= nelem; ++e) {
    EXPECT_EQ(formed[e], 1) << e;
    EXPECT_EQ(order[e - 1], e);
  }
  EXPECT_EQ(shellLoopsGivenUp(), givenUp);
}

TEST_F(ShellThreadsTest, LoopGivenUpRunsAgainOnOneThreadWithTheCallersState) {
  const int nelem = 3000;
  ctl->IELEM = 17;
  ctl->IITER = 3;
  std::vector<double> slot(nelem);
  const long givenUp = shellLoopsGivenUp();
  std::atomic<bool> onThreads = false;
  // Element 2500 would write a channel: on a thread it refuses.
  const bool ran = shellElementLoop(nelem, [&](int e) {
    ctl->IELEM = e;
    if (rt::inParallelLoop) onThreads = true;
    if (e == 2500) rt::refuseInParallelLoop();
    slot[e - 1] = value(e);
  });
  EXPECT_TRUE(onThreads);
  EXPECT_FALSE(ran);
  EXPECT_EQ(shellLoopsGivenUp(), givenUp + 1);
  EXPECT_EQ(ctl->IELEM, 17);  // as before the loop
  EXPECT_EQ(ctl->IITER, 3);
  EXPECT_FALSE(rt::inParallelLoop);

  // The same through the form-then-add loop: the chunk runs again on this
  // thread, where the refusal passes, and every slot is added once.
  double sum = 0.0, serial = 0.0;
  for (int e = 1; e <= nelem; ++e) serial += value(e);
  shellFormThenAdd(
      nelem, nelem,
      [&](int e, int k) {
        if (e == 2500) rt::refuseInParallelLoop();
        slot[k] = value(e);
      },
      [&](int, int k) { sum += slot[k]; });
  EXPECT_EQ(sum, serial);
  EXPECT_EQ(shellLoopsGivenUp(), givenUp + 2);
}

}  // namespace
}  // namespace zelk
