// Unit tests run under the floating-point environment of a run, so a NaN
// born in a test fails it.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/fpenv.h"
#include "solvers/cholesky/ordering_helpers.h"

int main(int argc, char** argv) {
  // The node ordering's helpers are this executable started again.
  if (argc > 1 && std::strcmp(argv[1], zelk::solv::kOrderingHelperFlag) == 0)
    return zelk::solv::orderingHelperMain(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  zelk::rt::setFpEnvironment();
  return RUN_ALL_TESTS();
}
