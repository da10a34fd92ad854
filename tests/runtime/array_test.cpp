// Arrays: every allocation, first or again, of any size, hands out zeroed
// contents, and records get their own initial values.
#include "runtime/array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace rt = zelk::rt;

namespace {

struct Record {
  int count = 7;
  double value;  // no initialiser: zero as the array's contents
  std::string name;
};

TEST(Arrays, EveryAllocationIsZero) {
  rt::Array<double> a;
  // small and large (fresh pages from the system), again at the same size,
  // smaller and larger after being written
  for (long n : {5L, 3L << 20, 3L << 20, 4L, 4L << 20}) {
    a.allocate(n);
    ASSERT_EQ(static_cast<long>(a.size()), n);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](double v) { return v == 0.0; })) << n;
    std::fill(a.begin(), a.end(), 3.5);
  }
  a.deallocate();
  a.allocate(2, 3);
  EXPECT_EQ(a(2, 3), 0.0);

  rt::Array<Record> r(3);
  r(2) = {1, 2.5, "written"};
  r.allocate(3);
  for (const Record& x : r) {
    EXPECT_EQ(x.count, 7);
    EXPECT_EQ(x.value, 0.0);
    EXPECT_TRUE(x.name.empty());
  }
}

}  // namespace
