// Material cards a law cannot compute with end the run before the analysis,
// or at the first point that meets them, with a message saying why and a
// non-zero exit.
#include <gtest/gtest.h>

#include <string>

#include "e2e/run_zelk.h"

namespace zelk::e2e {
namespace {

TEST(Nonlinear3dBadMaterial, CardOutOfRangeEndsTheRunWithItsReason) {
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"bad_negative_yield.dts", ">>>> NEGATIVE YIELD STRESS, MATERIAL STEEL"},
      {"bad_poisson_half.dts", ">>>> POISSON RATIO OUTSIDE (-1, 0.5), MATERIAL STEEL"},
      {"bad_curve_one_point.dts", ">>>> HARDENING CURVE NEEDS 2 OR MORE POINTS, MATERIAL STEEL"},
      // the fracture energy cannot soften an element of this length: the
      // length and the largest length it allows
      {"bad_fracture_energy.dts",
       ">>>> CHARACTERISTIC LENGTH OF THE ELEMENT BEYOND LIMIT   0.1000E+01  0.4444E-03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    run.copy(std::string("e2e_nonlinear3d/") + c.file, "c.dts");
    const RunResult r = run.run("c.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace zelk::e2e
