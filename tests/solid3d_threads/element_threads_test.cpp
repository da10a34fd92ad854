// The threads of the 3D element loops: every block once, each thread on its
// own copies of the caller's state and floating-point settings, the caller
// ending with the last block; a write, an allocation or a stop on any thread
// gives the loop up without a trace.
#include <fenv.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "runtime/channels.h"
#include "runtime/fpenv.h"
#include "runtime/stop.h"
#include "solid3d/iteration/element_threads3d.h"
#include "support/scratch_dir.h"

namespace zelk::test {
namespace {

TEST(ElementThreads3D, EveryBlockOnceOnCopiesOfTheCallersState) {
  const int traps = fegetexcept();
  ASSERT_NE(traps, 0) << "the tests run with the program's traps";
  ctl->IELEM = -1;
  ctl->KGPNT = 100;
  ctl->NELEM = 12345;
  constexpr int kBlocks = 100;
  std::vector<std::atomic<int>> runs(kBlocks);
  std::mutex m;
  std::set<const ControlVars*> states;
  std::atomic<int> wrongSetting{0};
  const bool ok = runElementBlocks3D(
      kBlocks, 4,
      [&](int b) {
        ++runs[static_cast<std::size_t>(b)];
        // Long enough for the helpers to wake even on a busy machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (ctl->NELEM != 12345 || fegetexcept() != traps) ++wrongSetting;
        ctl->IELEM = b;
        ctl->KGPNT += 1;
        std::lock_guard<std::mutex> lock(m);
        states.insert(ctl);
      },
      [&](const ControlVars& c) { ctl->KGPNT += c.KGPNT - 100; });
  EXPECT_TRUE(ok);
  for (int b = 0; b < kBlocks; ++b) EXPECT_EQ(runs[static_cast<std::size_t>(b)], 1) << "block " << b;
  EXPECT_EQ(wrongSetting, 0);
  EXPECT_EQ(ctl->IELEM, kBlocks - 1);    // the caller took the last block
  EXPECT_EQ(ctl->KGPNT, 100 + kBlocks);  // its own count and the others' gathered
  EXPECT_EQ(ctl, &mainControl);          // and kept its own state
  EXPECT_GE(states.size(), 2u);
  EXPECT_LE(states.size(), 4u);
}

TEST(ElementThreads3D, OneThreadRunsTheBlocksInOrder) {
  std::vector<int> order;
  EXPECT_TRUE(runElementBlocks3D(5, 1, [&](int b) { order.push_back(b); }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Each of these on one block of many: the loop reports it gave up, the
// caller's state is as before, no file was written and no memory taken.
TEST(ElementThreads3D, AWriteAnAllocationOrAStopGivesTheLoopUp) {
  testsupport::ScratchDir dir;
  struct Case {
    const char* what;
    void (*act)();
  };
  static rt::Array<double> taken;
  const Case cases[] = {
      {"write", [] { rt::writeRecord(77, "a line"); }},
      {"allocation", [] { AMEMRP1(taken, 10, "taken", "test"); }},
      {"stop", [] { rt::stop(1, "stopped in a block"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int failing : {0, 37, 63}) {  // a helper's block, and the caller's (the last)
      const long givenUp = elementLoopsGivenUp3D();
      ctl->IELEM = 7;
      ctl->KGPNT = 3;
      const bool ok = runElementBlocks3D(64, 4, [&](int b) {
        ctl->IELEM = b;
        ctl->KGPNT = -1;
        if (b == failing) k.act();
      });
      EXPECT_FALSE(ok);
      EXPECT_EQ(elementLoopsGivenUp3D(), givenUp + 1);
      EXPECT_EQ(ctl->IELEM, 7);
      EXPECT_EQ(ctl->KGPNT, 3);
    }
  }
  EXPECT_FALSE(taken.allocated());
  EXPECT_FALSE(std::filesystem::exists("fort.77"));
  EXPECT_EQ(memst.calls, 0);
  // On one thread the same calls act as they always do.
  EXPECT_THROW(runElementBlocks3D(3, 1,
                                  [](int b) {
                                    if (b == 2) rt::stop(1, "stopped on one thread");
                                  }),
               rt::RunStop);
  rt::resetChannels();
}

// A trap on any thread ends the run as it does on one: its message, status 3.
TEST(ElementThreads3DDeathTest, ATrapOnAThreadEndsTheRunWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        rt::setFpEnvironment();
        runElementBlocks3D(64, 4, [](int b) {
          volatile double zero = 0.0;
          if (b == 5) ctl->DETF = 1.0 / zero;
        });
      },
      testing::ExitedWithCode(3), "floating-point exception: division by zero");
}

}  // namespace
}  // namespace zelk::test
