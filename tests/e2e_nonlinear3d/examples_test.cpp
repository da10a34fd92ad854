// The nonlinear examples of examples/ give the results their notes promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_nonlinear3d/listing_lines.h"
#include "e2e_solid3d/results3d.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

std::vector<std::vector<GaussStress>> exampleStresses(const std::string& file) {
  ZelkRun run;
  run.write(file, ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/" + file));
  const RunResult r = run.run(file);
  EXPECT_EQ(r.status, 0) << r.err;
  return stressTables(run.read(file.substr(0, file.rfind('.')) + ".mec.sal"));
}

// zz stress of every Gauss point of every increment; print rounding of
// values up to 1000 is 5e-4.
void expectZz(const std::vector<std::vector<GaussStress>>& tables, const std::vector<double>& want, int k) {
  ASSERT_EQ(tables.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    for (const GaussStress& g : tables[i])
      EXPECT_NEAR(g.s[k], want[i], 1e-3) << "increment " << i + 1 << " element " << g.element;
}

TEST(Nonlinear3dExamples, PlasticBarLoadedPastYieldAndUnloaded) {
  const double E = 200000, h = 20000, Et = E * h / (E + h), ey = 1e-3;
  const double peak = 200 + Et * 2 * ey;
  expectZz(exampleStresses("plastic_bar_unloading.dts"),
           {100, 200, 200 + Et * ey, peak, peak - E * 0.5 * ey, peak - E * ey}, 3);
}

TEST(Nonlinear3dExamples, SerialParallelBarAlongItsFibres) {
  expectZz(exampleStresses("sp_composite_bar.dts"), {(0.6 * 100000 + 0.4 * 300000) * 1e-3}, 0);
}

TEST(Nonlinear3dExamples, RubberBlockStretchedToTwiceItsHeight) {
  // Cauchy stress tau_zz / J of the notes' closed form at l1 = 2 (tau_zz =
  // mu (l1^2 - 1) + lambda ln J, l2 = 0.798078): 1015.41.
  const auto tables = exampleStresses("rubber_block_stretch.dts");
  ASSERT_EQ(tables.size(), 10u);
  for (const GaussStress& g : tables.back()) EXPECT_NEAR(g.s[3], 1015.41, 0.01) << "point " << g.point;
}

TEST(Nonlinear3dExamples, NotchedConcretePlateCracksThroughItsLigament) {
  // Quarter of the plate: ligament 150 x 50 mm, ft = 3 MPa, Gf = 0.1 N/mm.
  const double ftA = 3.0 * 150 * 50, gfA = 0.1 * 150 * 50;
  const std::string file = "notched_block_damage.dts";
  ZelkRun run;
  run.write(file, ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/" + file));
  const RunResult r = run.run(file);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("notched_block_damage.mec.sal");
  const std::vector<double> factor = loadFactors(listing);
  const auto u = displacementTables(listing);
  ASSERT_EQ(factor.size(), 60u);
  ASSERT_EQ(u.size(), 60u);
  for (std::size_t i = 0; i < 60; ++i)  // the controlled top corner, node 43
    EXPECT_NEAR(u[i][42][2], 0.002 * (i + 1), 1e-9) << "increment " << i + 1;
  // The notch tip concentrates the stress: the peak stays below the
  // strength of the whole ligament, and the load falls to a few per cent
  // of it once the crack has run through.
  const auto peak = std::max_element(factor.begin(), factor.end());
  EXPECT_GT(*peak, 0.75 * ftA);
  EXPECT_LT(*peak, ftA);
  EXPECT_LT(peak - factor.begin(), 10);
  EXPECT_LT(factor.back(), 0.05 * *peak);
  // Gf times the crack area, plus the first-order excess of the increment
  // sum at this step (about a fifth: 920 against 860 with half the step).
  const double d = dissipated(listing);
  EXPECT_GT(d, gfA);
  EXPECT_LT(d, 1.3 * gfA);
}

}  // namespace
}  // namespace zelk::e2e
