#include "core/run/material_constants.h"

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace zelk::test {
namespace {

class MaterialConstants : public CoreTest {
 protected:
  void card(int ncrit, int ncrip, int nhard) {
    for (auto* a : {&mdl.NCRIT, &mdl.NCRIP, &mdl.NHARD}) a->allocate(1);
    mdl.NCRIT(1) = ncrit, mdl.NCRIP(1) = ncrip, mdl.NHARD(1) = nhard;
    mdl.PROPS.allocate(1, 100);
    for (int c = 1; c <= 100; ++c) mdl.PROPS(1, c) = 1.0;
    mdl.PROPS(1, 5) = 0.0;   // dilatancy, degrees
    mdl.PROPS(1, 6) = 30.0;  // friction, degrees
  }
  static double P(int c) { return mdl.PROPS(1, c); }
};

// sin 30 = 1/2 gives |(1/2 + 3) / (3/2 - 3)| = 7/3, exact to rounding.
TEST_F(MaterialConstants, DruckerPragerRatiosFromTheAnglesInRadians) {
  card(4, 4, 2);
  deriveCardConstants(1);
  EXPECT_EQ(P(5), 0.0);
  EXPECT_NEAR(P(6), M_PI / 6.0, 1e-15);
  EXPECT_NEAR(P(20), 7.0 / 3.0, 1e-14);
  EXPECT_NEAR(P(26), 1.0, 1e-15);  // no dilatancy: |3 / -3|
  EXPECT_EQ(P(10), 1.0);           // not work-hardened: the curve stays as read
}

TEST_F(MaterialConstants, WorkHardeningScaledAndNoPoissonPotentialZeroed) {
  card(1, 6, 1);
  mdl.PROPS(1, 20) = 2.5;
  deriveCardConstants(1);
  EXPECT_EQ(P(10), 2.5);
  EXPECT_EQ(P(11), 2.5);
  EXPECT_EQ(P(12), 1.0);
  for (int c : {2, 38, 41}) EXPECT_EQ(P(c), 0.0) << c;
  EXPECT_EQ(P(20), 2.5);  // no Drucker-Prager yield: the ratio as read
}

}  // namespace
}  // namespace zelk::test
