/*
 * Checks that Array stores its first index fastest: with bounds 0 to 2 and 1 to 3, a(0, 2) opens
 * the second column at data()[3].
 */
#include <gtest/gtest.h>

#include "runtime/array.h"

TEST(Array, ColumnMajorWithLowerBounds) {
  zelk::rt::Array<double> a;
  a.allocateBounds({{0, 2}, {1, 3}});
  a(2, 1) = 5.0;
  a(0, 2) = 7.0;
  EXPECT_EQ(a.data()[2], 5.0);
  EXPECT_EQ(a.data()[3], 7.0);
  EXPECT_EQ(a.size(), 9u);
}
