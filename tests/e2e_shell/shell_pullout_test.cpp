// The pull-out of an open cylinder of the geometrically nonlinear shell
// benchmarks (radius 4.953, length 10.35, thickness 0.094, E = 10.5e6, nu =
// 0.3125; an octant of 16 x 24 quadrilaterals of two triangles, pulled by
// 10000 at its point in 80 equal increments on the corotational path). Near
// its limit point the correction of some increments grows for a few
// iterations (to 6.9 times the first at iteration 3 of increment 42) before
// Newton converges: the step control must let them go through.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/run_zelk.h"
#include "support/gid_results.h"

namespace zelk::e2e {
namespace {

using testsupport::gidBlocks;

TEST(ShellCorotational, PulloutCylinderGoesThroughItsLimitPointUncut) {
  ZelkRun run;
  run.cpuLimit = 300;
  run.copy("shell/pullout_cylinder_16x24.dts", "pull.dts");
  const RunResult r = run.run("pull.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("pull.mec.sal");
  EXPECT_EQ(listing.find("STEP CUT"), std::string::npos);
  EXPECT_EQ(listing.find("NOT CONVERGED"), std::string::npos);
  // The iteration lines of the console: some correction after the first of
  // its increment is larger than the first.
  bool grew = false;
  for (std::size_t p = r.out.find("STEP:"); p != std::string::npos; p = r.out.find("STEP:", p + 1)) {
    int step = 0, iter = 0;
    double ratio = 0.0;
    if (std::sscanf(r.out.c_str() + p, "STEP: %d ITER: %d RATIO: %lf", &step, &iter, &ratio) == 3 &&
        iter >= 2 && ratio > 1.0)
      grew = true;
  }
  EXPECT_TRUE(grew) << "the case no longer shows a correction that grows";
  int steps = 0;
  double last = 0.0;
  for (const auto& b : gidBlocks(run.read("pull.post.res")))
    if (b.name() == "Displ//Displacements") {
      ++steps;
      last = std::stod(b.words.at(3));
    }
  EXPECT_EQ(steps, 80);
  EXPECT_NEAR(last, 1.0, 1e-9);
}

}  // namespace
}  // namespace zelk::e2e
