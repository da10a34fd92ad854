// Unit tests run under the floating-point environment of a run, so a NaN
// born in a test fails it.
#include <gtest/gtest.h>

#include "runtime/fpenv.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zelk::rt::setFpEnvironment();
  return RUN_ALL_TESTS();
}
