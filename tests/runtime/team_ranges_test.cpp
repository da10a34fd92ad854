// Large tables set up on the team: every byte written once, whatever the
// size against the ranges, and the pages in memory before a loop needs them.
#include "runtime/team_ranges.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/team.h"

namespace zelk::test {
namespace {

// Forces the team (a few ranges would otherwise run on one thread).
struct FourThreads {
  FourThreads() { setenv("ZELK_ELEMENT_THREADS", "4", 1); }
  ~FourThreads() { unsetenv("ZELK_ELEMENT_THREADS"); }
};

constexpr long kRange = (2L << 20) / 8;  // doubles per range of the touch

// The count comes from one reading of the load for a while, within each
// caller's cap whichever cap read it.
TEST(TeamRanges, FreeThreadsKeepToEveryCap) {
  for (int cap : {16, 1, 3, 0, 64}) {
    SCOPED_TRACE(cap);
    const int n = rt::freeTeamThreads(cap);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, std::max(cap, 1));
  }
}

TEST(TeamRanges, TouchZeroesEveryItemWhateverTheSizeAgainstTheRanges) {
  const FourThreads four;
  for (long n : {1L, kRange - 1, kRange, kRange + 1, 5 * kRange + 3}) {
    SCOPED_TRACE(n);
    rt::Array<double> a(n);
    a.fill(7.0);
    rt::touchOnTeam(a);
    long left = 0;
    for (double v : a) left += v != 0.0;
    EXPECT_EQ(left, 0);
  }
}

TEST(TeamRanges, TouchedPagesAreInMemoryBeforeAnyoneWritesThem) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer's allocator fills a fresh block: its pages are in memory at once";
#endif
  const FourThreads four;
  // Above the largest size the allocator keeps in its heap: fresh pages.
  const long n = 64L << 17;  // 64 MiB of doubles
  rt::Array<double> a(n);
  const long page = sysconf(_SC_PAGESIZE);
  auto resident = [&] {
    auto from = reinterpret_cast<std::uintptr_t>(a.data());
    const std::uintptr_t lo = (from + page - 1) / page * page, hi = (from + n * 8) / page * page;
    std::vector<unsigned char> in((hi - lo) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void*>(lo), hi - lo, in.data()), 0);
    long k = 0;
    for (unsigned char c : in) k += c & 1;
    return static_cast<double>(k) / static_cast<double>(in.size());
  };
  EXPECT_LT(resident(), 0.1);
  rt::touchOnTeam(a);
  EXPECT_EQ(resident(), 1.0);
}

TEST(TeamRanges, CopyTakesTheBoundsAndEveryValue) {
  const FourThreads four;
  rt::Array<double> from;
  from.allocateBounds({{0, 2}, {1, kRange}});
  for (long j = 1; j <= kRange; ++j)
    for (long i = 0; i <= 2; ++i) from(i, j) = static_cast<double>(i + 3 * j);
  rt::Array<double> to(5);  // another size: new storage
  to.fill(1.0);
  rt::copyOnTeam(to, from);
  ASSERT_TRUE(to.allocated());
  EXPECT_EQ(to.rank(), 2);
  EXPECT_EQ(to.lbound(1), 0);
  EXPECT_EQ(to.ubound(2), kRange);
  long wrong = 0;
  for (long j = 1; j <= kRange; ++j)
    for (long i = 0; i <= 2; ++i) wrong += to(i, j) != from(i, j);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace zelk::test
