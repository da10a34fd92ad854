// The beam element loop on several threads.
#include "beam/driver/beam_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "runtime/parallel_guard.h"

namespace zelk {
namespace {

// A loop given up half way (an element came to a write) runs each element
// once all the same: a large-rotation element turns its triads by the
// iteration's increment, so running it twice would turn them twice.
TEST(BeamElementLoop, EveryElementRunsOnceWhenTheLoopIsGivenUp) {
  setenv("ZELK_ELEMENT_THREADS", "4", 1);
  const int n = 1000;
  std::vector<std::atomic<int>> runs(n + 1);
  std::atomic<int> refused{0};
  beamElementLoop(n, [&](int ie) {
    if (ie == n / 2 && rt::inParallelLoop) {
      ++refused;
      rt::refuseInParallelLoop();
    }
    ++runs[static_cast<std::size_t>(ie)];
  });
  unsetenv("ZELK_ELEMENT_THREADS");
  EXPECT_EQ(refused, 1);
  for (int ie = 1; ie <= n; ++ie) EXPECT_EQ(runs[static_cast<std::size_t>(ie)], 1) << "element " << ie;
}

}  // namespace
}  // namespace zelk
