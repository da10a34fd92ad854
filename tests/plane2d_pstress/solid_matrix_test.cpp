// The solid matrix behind an isotropic plane-stress matrix: condensing its
// out-of-plane row and column gives the plane-stress matrix back, and its
// out-of-plane strain under a uniaxial stress is the -nu/E one of
// elasticity; a matrix that is not isotropic is left to the in-plane return.
#include <gtest/gtest.h>

#include <algorithm>

#include "plane2d/laws/plane_stress_return2d.h"

namespace zelk {
namespace {

void planeStressMatrix(double E, double nu, double* D) {
  std::fill(D, D + 16, 0.0);
  const double c = E / (1 - nu * nu);
  m4(D, 1, 1) = m4(D, 2, 2) = c, m4(D, 1, 2) = m4(D, 2, 1) = c * nu, m4(D, 3, 3) = E / (2 * (1 + nu));
  m4(D, 4, 4) = c;  // the elastic matrices carry a zz entry the laws do not read
}

TEST(PlaneStressSolid2D, CondensedSolidMatrixIsThePlaneStressOne) {
  const double E = 2.0e5;
  for (double nu : {0.0, 0.3, 0.45, -0.2}) {
    SCOPED_TRACE(nu);
    double Dps[16], D4[16];
    planeStressMatrix(E, nu, Dps);
    ASSERT_TRUE(isotropicSolid2D(Dps, D4));
    // Record words 1..33 with the solid matrix packed from word 18.
    double record[33] = {}, saved[33];
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) record[17 + (i - 1) * 4 + (j - 1)] = m4(D4, i, j);
    std::fill(saved, saved + 33, -1.0);
    PlaneStressSave2D keep;
    std::copy(saved, saved + 33, keep.RECORD);
    condensePlaneStress2D(record, keep);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(record[17 + (i - 1) * 3 + (j - 1)], m4(Dps, i, j), 1e-9 * E);
    // Words past the in-plane block keep what the record held.
    for (int w = 27; w <= 33; ++w) EXPECT_EQ(record[w - 1], -1.0) << w;
    // Uniaxial stress s: strains s/E along, -nu s/E across and through.
    // Solve D4 e = (s, 0, 0, 0) on the normal components by Cramer.
    const double s = 100.0, a = m4(D4, 1, 1), b = m4(D4, 1, 2);
    const double det = (a - b) * (a - b) * (a + 2 * b);
    const double e1 = s * (a * a - b * b) / det, e2 = s * (b * b - a * b) / det;
    EXPECT_NEAR(e1, s / E, 1e-12);
    EXPECT_NEAR(e2, -nu * s / E, 1e-12);
  }
}

TEST(PlaneStressSolid2D, OnlyAnIsotropicMatrixHasASolidOne) {
  double D[16], D4[16];
  planeStressMatrix(2.0e5, 0.3, D);
  m4(D, 2, 2) *= 0.5;  // orthotropic
  EXPECT_FALSE(isotropicSolid2D(D, D4));
  planeStressMatrix(2.0e5, 0.3, D);
  m4(D, 3, 3) *= 2.0;  // shear modulus of another material
  EXPECT_FALSE(isotropicSolid2D(D, D4));
  planeStressMatrix(2.0e5, 0.5, D);  // incompressible: no finite solid matrix
  EXPECT_FALSE(isotropicSolid2D(D, D4));
}

}  // namespace
}  // namespace zelk
