// The Kelvin-Voigt examples of the pages with Rayleigh damping: the law's
// dashpot and the Rayleigh terms damp the body once each, in the 3D and the
// plane program.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "e2e/oscillator_energy.h"
#include "e2e/page_files.h"
#include "e2e/run_zelk.h"

namespace zelk::e2e {
namespace {

// The column and the square of law 7 (k = 1000, lumped m = 10, eta 0.01:
// the dashpot eta k = 10 in the law's stress) under a force of 10 from the
// first step on, with the Rayleigh factors 0.5 and 0.002 (alpha m + beta k
// = 7). The motion follows c = 17 (the dashpot counted twice, c = 27,
// gives a first peak 6 % lower); the deformation power holds the dashpot's
// power, the damping power the Rayleigh terms'.
TEST(ViscousDamping, KelvinVoigtBodyWithRayleighTermsIsDampedByEachOnce) {
  const double dt = 0.01;
  const int steps = 100;
  for (const auto& [page, file, listing] : {std::tuple{"solids.md", "kv7.dts", "kv7.mec.sal"},
                                            std::tuple{"plane.md", "kvsquare.dts", "kvsquare.mec.sal"}}) {
    SCOPED_TRACE(file);
    ZelkRun run;
    const std::string name = file;
    run.write(name, pageDataFile(page, name));
    run.write(name.substr(0, name.size() - 3) + "din",
              "0 0.01 1 100 2 0.5 0.002 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n1.0 0.0\n");
    const RunResult r = run.run(name);
    ASSERT_EQ(r.status, 0) << r.err;
    oscillator::Spring s{10.0, 1000.0, 0.0, 0.5, 0.002};
    s.eta = 0.01;
    oscillator::expectLinesOf(oscillator::blocks(run.read(listing)),
                              oscillator::integrate(
                                  s, [](double) { return 1.0; }, steps, dt),
                              s.m);
  }
}

}  // namespace
}  // namespace zelk::e2e
