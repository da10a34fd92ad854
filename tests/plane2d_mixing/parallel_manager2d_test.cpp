// The parallel mixing manager at one Gauss point: two elastic components of
// a plane-stress composite under a given strain; the point's stress, record
// and tangent are the fraction-weighted sums of the closed-form component
// results, and each component keeps its own stress.
#include <gtest/gtest.h>

#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/pending2d.h"
#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

class ParallelManager2D : public Plane2D {};

TEST_F(ParallelManager2D, PointIsTheFractionWeightedSumOfItsComponents) {
  begin(twoQuadModel(), {6, 2, 2, 2, 1});
  ASSERT_EQ(read(), 0) << message();
  // Isotropic materials of moduli 2e5 and 1e5 with unit mapping ratios.
  const double E[2] = {2.0e5, 1.0e5}, nu = 0.3;
  for (int m = 1; m <= 2; ++m) {
    for (int k : {1, 37, 40}) mdl.PROPS(m, k) = E[m - 1];
    for (int k : {2, 36, 38, 39, 41, 42}) mdl.PROPS(m, k) = nu;
    mdl.PROPS(m, 43) = 0.0;
    for (int k = 45; k <= 48; ++k) mdl.PROPS(m, k) = 1.0;
  }
  ASSERT_EQ(ctl.NTYPE, 3);
  CALCIN_V2D();
  ctl.IELEM = 1, ctl.IMATC = 1, law2d.ILAYR = 1, ctl.NCOMP = mdl.NUCOM(1);
  ASSERT_EQ(ctl.NCOMP, 2);
  BASE4_V2D(1, 0, 2);
  double DINV[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) DINV[i + 4 * j] = db2d.VB4(c2d.KVDMANXI + 4 * i + j + 1);

  const double eps[4] = {1.0e-3, -2.0e-4, 5.0e-4, 0.0};
  double STRSG[4] = {}, STRAP[4] = {}, STRAT[4], STRAN[4], VST[4] = {}, VSN[4] = {}, F[9] = {};
  for (int i = 0; i < 4; ++i) STRAT[i] = STRAN[i] = eps[i];
  double s14 = -1.0, s13 = -1.0;
  MODUCO_V2D(1, STRSG, STRAP, STRAT, STRAN, s14, s13, DINV, 1.0, VST, VSN, F, 0.0, 0.0, 1, 1);

  // Plane-stress isotropic stiffness of modulus e.
  auto sigma = [&](double e, int i) {
    const double c = e / (1.0 - nu * nu);
    const double s[3] = {c * (eps[0] + nu * eps[1]), c * (nu * eps[0] + eps[1]), c * (1 - nu) / 2 * eps[2]};
    return s[i];
  };
  const double f[2] = {mdl.PARTV(1, 1, 1), mdl.PARTV(1, 1, 2)};
  ASSERT_DOUBLE_EQ(f[0] + f[1], 1.0);
  const double Emix = f[0] * E[0] + f[1] * E[1];
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(STRSG[i], sigma(Emix, i), 1e-9 * Emix) << i;
  EXPECT_EQ(STRSG[3], 0.0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(STRAP[i], 0.0, 1e-15) << i;
  EXPECT_EQ(s13, 0.0);
  EXPECT_EQ(s14, 0.0);

  // Point record: both components elastic, tangent the weighted sum.
  BASE2_V2D(1, 1, 1, 0, 2, 2);
  EXPECT_EQ(db2d.VB2_V2D(9), 1.0);
  const double cmix = Emix / (1.0 - nu * nu);
  const double D[3][3] = {{cmix, nu * cmix, 0}, {nu * cmix, cmix, 0}, {0, 0, cmix * (1 - nu) / 2}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(db2d.VB2_V2D(17 + 3 * i + j + 1), D[i][j], 1e-9 * cmix) << i << j;

  // Each component's own current record holds its own stress; the
  // converged ones are untouched.
  for (int k = 1; k <= 2; ++k) {
    BASE1_V2D(1, 1, 1, mdl.LOCMA(1, 1, k), 2, 2);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRSG + i + 1), sigma(E[k - 1], i), 1e-9 * E[0]);
    EXPECT_DOUBLE_EQ(db2d.VB1_V2D(c2d.KSTRAT + 1), eps[0]);
    BASE1_V2D(1, 1, 1, mdl.LOCMA(1, 1, k), 1, 2);
    EXPECT_EQ(db2d.VB1_V2D(c2d.KSTRSG + 1), 0.0);
  }
}

}  // namespace
}  // namespace zelk::test2d
