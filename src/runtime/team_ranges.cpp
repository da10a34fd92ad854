/*
 * Cuts 0 .. n-1 into ranges of `grain` items that threads claim from one shared counter; the fill
 * and the zeroing only supply a body for that loop.
 */
#include "runtime/team_ranges.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/element_loop_threads.h"
#include "runtime/team.h"

namespace zelk::rt {

void forRangesOnTeam(long n, long grain, const std::function<void(long, long)>& body) {
  if (n <= 0) return;
  grain = std::max(grain, 1L);
  // Rounded up: n = 10 with grain 4 gives 3 ranges, the last cut to 8 .. 9 by the min below.
  const long ranges = (n + grain - 1) / grain;
  const int threads = static_cast<int>(
      std::min<long>(ranges, elementLoopThreads(static_cast<int>(std::min(ranges, 1L << 30)), 4, 16)));
  if (threads <= 1) {
    body(0, n);
    return;
  }
  std::atomic<long> next{0};
  runOnTeam(
      threads,
      [&](int, int) {
        // Each next++ yields a distinct k, so no range is run twice.
        for (long k = next++; k < ranges; k = next++) body(k * grain, std::min(n, (k + 1) * grain));
      },
      Members::asAvailable);
}

void fillOnTeam(double* a, long n, double value) {
  forRangesOnTeam(n, 1L << 18, [&](long i0, long i1) { std::fill(a + i0, a + i1, value); });
}

void touchOnTeam(void* a, std::size_t bytes) {
  auto* p = static_cast<unsigned char*>(a);
  forRangesOnTeam(static_cast<long>(bytes), 2L << 20,
                  [&](long i0, long i1) { std::memset(p + i0, 0, i1 - i0); });
}

}  // namespace zelk::rt
