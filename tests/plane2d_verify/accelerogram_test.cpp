// A ground-acceleration record resampled onto the time step: every step
// takes the straight line between the two record points around it, whether
// the record is finer or coarser than the step and whether or not the two
// grids meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/run/control.h"
#include "plane2d/loads/loads2d.h"
#include "runtime/array.h"

namespace zelk {
namespace {

TEST(Plane2DVerify, AccelerogramResamplingInterpolatesTheRecord) {
  const double dt = 0.02;
  const int steps = 60;
  for (double h : {0.015, 0.035, 0.0125}) {
    SCOPED_TRACE(h);
    auto f = [](double t) { return std::sin(2 * std::numbers::pi * t); };
    const int points = static_cast<int>(1.5 / h) + 1;
    rt::Array<double> time(5000), x(5000), work(5000);
    for (int i = 1; i <= points; ++i) time(i) = (i - 1) * h, x(i) = f(time(i));
    ctl->NTABL = steps + 1, ctl->NSTEP = steps, ctl->DTIME = dt;
    int n = points;
    INTERP_V2D(n, time, x, work);
    EXPECT_EQ(n, steps + 1);
    for (int j = 1; j <= steps + 1; ++j) {
      const double t = (j - 1) * dt;
      const int k = std::min(static_cast<int>(std::floor(t / h + 1e-9)), points - 2);
      const double t0 = k * h, line = f(t0) + (f(t0 + h) - f(t0)) * (t - t0) / h;
      EXPECT_NEAR(x(j), line, 1e-12) << "t = " << t;
      // The line stays within the interpolation error of the sine itself.
      EXPECT_NEAR(x(j), f(t), h * h / 8 * 4 * std::numbers::pi * std::numbers::pi) << "t = " << t;
    }
  }
}

}  // namespace
}  // namespace zelk
