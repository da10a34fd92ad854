#include "runtime/release.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "runtime/array.h"

namespace zelk {
namespace {

// Blocks that start and end inside pages, side by side in one buffer: the
// pages wholly inside each block read zero afterwards, and every byte
// outside the blocks, the neighbours' bytes in their shared pages included,
// keeps its value. Blocks too short to be worth the system call are left.
TEST(Release, DropsOnlyTheWholePagesInsideEachBlock) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> buf(std::size_t(72) << 20, 0xA5);
  unsigned char* base = buf.data();
  struct Case {
    std::size_t from, size;
  };
  const Case cases[] = {
      {page + 123, (std::size_t(30) << 20) + 777},  // starts and ends inside a page
      {(std::size_t(31) << 20) + 5, std::size_t(20) << 20},
      {(std::size_t(60) << 20), page * 3},  // too short: left to free()
  };
  std::vector<rt::Bytes> blocks;
  for (const Case& c : cases) blocks.push_back({base + c.from, c.size});
  for (int threads : {1, 5}) {
    std::fill(buf.begin(), buf.end(), 0xA5);
    rt::dropPages(blocks, threads);
    for (std::size_t i = 0; i < buf.size(); i += 97) {
      const auto at = reinterpret_cast<std::uintptr_t>(base + i);
      bool dropped = false;
      for (const Case& c : cases) {
        if (c.size < (std::size_t(4) << 20)) continue;
        const auto b = reinterpret_cast<std::uintptr_t>(base + c.from);
        dropped = dropped || (at >= (b + page - 1) / page * page && at < (b + c.size) / page * page);
      }
      ASSERT_EQ(buf[i], dropped ? 0 : 0xA5) << "byte " << i << ", " << threads << " threads";
    }
  }
}

// The owners are empty as soon as their arrays are taken (arrays, vectors,
// an array of records whose elements own memory of their own); an array
// never allocated is passed over.
TEST(Release, TakenArraysLeaveTheirOwners) {
  rt::Array<double> a(1000, 3000), none;
  rt::Array<int> b(5000000);
  std::vector<int> v(3000000, 7);
  rt::Array<std::vector<double>> records(40);
  records(3).assign(1000, 1.5);
  a(7, 9) = 2.5;
  rt::ArraysToRelease r;
  r.take(a);
  r.take(b);
  r.take(v);
  r.take(none);
  r.destroyLater(records);
  EXPECT_FALSE(a.allocated());
  EXPECT_EQ(a.size(), 0u);
  EXPECT_FALSE(b.allocated());
  EXPECT_TRUE(v.empty());
  EXPECT_FALSE(records.allocated());
  auto t = rt::releaseAside(std::move(r), 3);
  t.join();
  a.allocate(10);
  EXPECT_EQ(a(10), 0.0);
}

}  // namespace
}  // namespace zelk
