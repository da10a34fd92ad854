// The zelk executable started as a helper of the node ordering, with a data
// file named: whatever else its command line holds, it does no part of a
// run, writes nothing and fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "solvers/cholesky/ordering_helpers.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

TEST(HelperMode, DoesNoPartOfARun) {
  const std::string flag = solv::kOrderingHelperFlag;
  const std::vector<std::vector<std::string>> cases = {
      {flag},                              // no caller
      {flag, "1"},                         // a caller that did not start it
      {flag, "x"},                         // not a process
      {flag, std::to_string(::getpid())},  // its caller, with no socket to read
      {flag, std::to_string(::getpid()), "more"},
  };
  for (const std::vector<std::string>& args : cases) {
    ZelkRun run;
    run.copy("e2e_solid3d/cube_tension.dts", "cube.dts");
    run.args = args;
    const RunResult r = run.run("cube.dts");
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(run.files(), std::vector<std::string>{"cube.dts"}) << shown;
    EXPECT_EQ(r.out + r.err, "") << shown;
  }
}

}  // namespace
}  // namespace zelk::e2e
