// Composite layers of two elastic materials without lateral contraction
// (E1 = 100000, E2 = 300000, volume fractions 0.6 and 0.4) against the closed
// forms of the mixing rules: along a parallel direction the strains are
// equal, sigma = (k1 E1 + k2 E2) eps; along a serial one the stresses are,
// sigma = eps / (k1 / E1 + k2 / E2).
#include <gtest/gtest.h>

#include <string>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

TEST(Nonlinear3dComposite, LayersFollowTheParallelAndSerialRules) {
  const double eps = 1e-3, k1 = 0.6, k2 = 0.4, E1 = 100000, E2 = 300000;
  const double voigt = (k1 * E1 + k2 * E2) * eps, reuss = eps / (k1 / E1 + k2 / E2);
  struct Case {
    const char* file;
    int component;  // stress component loaded: 0 xx, 1 yy, 3 zz
    double stress;
  };
  // The "SP" layer is parallel in its xx direction only; turned by 90
  // degrees about z, its parallel direction is the global y.
  const Case cases[] = {
      {"composite_p_x.dts", 0, voigt},         {"composite_p_z.dts", 3, voigt},
      {"composite_sp_x.dts", 0, voigt},        {"composite_sp_z.dts", 3, reuss},
      {"composite_sp_turned_y.dts", 1, voigt}, {"composite_sp_turned_x.dts", 0, reuss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    run.copy(std::string("e2e_nonlinear3d/") + c.file, "c.dts");
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto stress = lastStressTable(run.read("c.mec.sal"));
    ASSERT_EQ(stress.size(), 8u);
    for (const GaussStress& g : stress)
      for (int k = 0; k < 6; ++k)  // print rounding of values up to 200
        EXPECT_NEAR(g.s[k], k == c.component ? c.stress : 0.0, 1e-3)
            << "point " << g.point << " component " << k;
  }
}

}  // namespace
}  // namespace zelk::e2e
