// Fatigue: the S-N curve through its endurance point and the strength
// reduction at the end of each branch against its closed form.
#include <vector>

#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

using Fatigue = LawFixture;

double betaOf(double R) { return R / 3.3 + 50.0 / 63.0; }

TEST_F(Fatigue, WohlerCurvePassesTheEnduranceLimitAtTenMillionCycles) {
  for (double R : {-1.0, 0.0, 0.5}) {
    lb3.FAT.R = R;
    lb3.FAT.SMAX = betaOf(R) * 30.0;
    EXPECT_NEAR(WOHLER_B3D(30.0), 1e7, 1e-3) << R;
    lb3.FAT.SMAX = 0.5 * (1.0 + betaOf(R)) * 30.0;  // above the endurance limit: fewer cycles
    EXPECT_LT(WOHLER_B3D(30.0), 1e7);
  }
}

// On the S-N branch the factor reaches Smax / FU when n reaches the cycles to
// failure; on the endurance branch it reaches 1 - (1 - beta) Smax / (beta FU)
// at ten million cycles; at one cycle there is no reduction.
TEST_F(Fatigue, ReductionReachesItsClosedFormAtTheEndOfEachBranch) {
  const double FU = 30.0, R = 0.1;
  struct Case {
    double S;
    bool sn;
  };
  for (const Case& c : std::vector<Case>{{25.0, true}, {0.5 * betaOf(R) * FU, false}}) {
    lb3.FAT = {};
    lb3.FAT.RCARD = R;
    lb3.FAT.SMAX = c.S;
    lb3.FAT.R = R;
    const double Nf = c.sn ? WOHLER_B3D(FU) : 1e7;
    for (double n : {1.0, Nf}) {
      lb3.FAT.NCYCL = n;
      double S = c.S;
      STRFAT_B3D(1e9, S, FU, 1.0);
      const double b = betaOf(R);
      const double want = n == 1.0 ? 1.0 : (c.sn ? c.S / FU : 1.0 - (1.0 - b) * c.S / (b * FU));
      EXPECT_NEAR(lb3.TFACT, want, 1e-9) << "S " << c.S << " n " << n;
    }
    EXPECT_EQ(lb3.FAT.FAILED, c.sn ? 1 : 0);
  }
}

// The history mode forms the ratio from the last valley and peak.
TEST_F(Fatigue, HistoryModeTakesTheRatioOfValleyAndPeak) {
  lb3.FAT.RCARD = -9999.0;
  lb3.FAT.NCYCL = 10.0;
  ctl->IITER = ctl->IINCS = ctl->ISTAGE = 1;
  const std::vector<double> history = {5.0, 10.0, 4.0, -2.0, 8.0};
  for (std::size_t k = 0; k < history.size(); ++k) {
    double S = std::fabs(history[k]);
    STRFAT_B3D(1e9, S, 30.0, history[k]);
    if (k == 0) ctl->IITER = 2;
  }
  // peak 10 after the rise to 10, valley -2 before the rise to 8
  EXPECT_DOUBLE_EQ(lb3.FAT.PEAK, 10.0);
  EXPECT_DOUBLE_EQ(lb3.FAT.VALLEY, -2.0);
  EXPECT_DOUBLE_EQ(lb3.FAT.R, -0.2);
}

}  // namespace
}  // namespace zelk::testlaws
