// The slit annular plate of the geometrically nonlinear shell benchmarks
// (inner radius 6, outer 10, thickness 0.03, E = 21e6, nu = 0; clamped along
// the radial edge at theta = 0, the other side of the slit lifted by a line
// force of 0.8 per unit length), 6 x 30 quadrilaterals of two triangles, 80
// equal increments on the corotational path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "e2e/run_zelk.h"
#include "support/gid_results.h"

namespace zelk::e2e {
namespace {

using testsupport::gidBlocks;
using testsupport::lastGidBlock;

// The lifted edge's inner corner A (node 31, r = 6) and outer corner B (node
// 217, r = 10) at the full load: the published deflections are 13.891 and
// 17.528 (Sze, Liu and Lo 2004, from a fine mesh of their shell element);
// this coarse mesh of flat triangles is a little stiffer, within 5 %. From
// the flat start Newton's iteration runs away to a singular system in the
// first increments: they are taken in smaller steps, and the run goes to its
// end.
TEST(ShellCorotational, SlitRingPlateLiftsToThePublishedDeflections) {
  ZelkRun run;
  run.cpuLimit = 300;
  run.copy("shell/slit_ring_plate_6x30.dts", "ring.dts");
  const RunResult r = run.run("ring.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("SINGULAR"), std::string::npos) << r.err;
  const std::string listing = run.read("ring.mec.sal");
  EXPECT_NE(
      listing.find("*** INCREMENT     1 FAILS AT ITERATION  10 (SINGULAR SYSTEM): STEP CUT TO 1/2 OF IT"),
      std::string::npos);
  const auto blocks = gidBlocks(run.read("ring.post.res"));
  const auto* d = lastGidBlock(blocks, "Displ//Displacements");
  ASSERT_NE(d, nullptr);
  EXPECT_NEAR(std::stod(d->words.at(3)), 1.0, 1e-9);  // the last block is the full load
  const double wA = d->at(31, 2), wB = d->at(217, 2);
  EXPECT_NEAR(wA / 13.891, 1.0, 0.05) << "W_A = " << wA;
  EXPECT_NEAR(wB / 17.528, 1.0, 0.05) << "W_B = " << wB;
}

}  // namespace
}  // namespace zelk::e2e
