// Every yield criterion at a zero and at a purely hydrostatic stress, where
// the deviator vanishes and its direction is undefined: the invariants,
// the equivalent stress against the criterion's closed form on three equal
// principal stresses, no flow vector formed, and a plastic step that raises
// no floating-point exception (a zero plastic factor where nothing hardens).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double PI = 3.141592653589793;
const double F_ID[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr int kFlagged = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

struct StressOrigin : PointFixture {
  void SetUp() override { point(6, 6); }
  // A point of NSTRE components of the element kind, whose constant yield
  // stress (a two-point table) hardens nothing.
  void point(int nstre, int kind) {
    setPoint(nstre, kind);
    cmod->HARTYP(1) = 3;
    P(8) = 5;
    P(9) = 2;
    cmod->AXISX(1, 1) = 0, cmod->AXISX(1, 2) = 10;
    cmod->AXISY(1, 1) = cmod->AXISY(1, 2) = 250.0;
    P(1) = 2e5;
    P(2) = 0.3;
    P(20) = R;
    P(23) = alpha;
    P(24) = gamma;
  }
  const double phi = 0.5, R = 3.0, alpha = 0.12, gamma = 3.0;

  // Equivalent stress of the criterion at three principal stresses p: Tresca
  // and von Mises 0; Mohr-Coulomb R s1 - s3; Drucker-Prager the cone through
  // the compression meridian, 2 sin(phi) p / (1 - sin(phi)); Lubliner-Oller
  // (3 alpha p + beta <p> - gamma <-p>) / (1 - alpha).
  double closedForm(int crit, double p) const {
    const double s = std::sin(phi), beta = (1 - alpha) * R - 1 - alpha;
    switch (crit) {
      case 3:
        return (R - 1) * p;
      case 4:
        return 2 * s * p / (1 - s);
      case 5:
        return (3 * alpha * p + (p > 0 ? beta : gamma) * p) / (1 - alpha);
      default:
        return 0.0;
    }
  }
};

TEST_F(StressOrigin, CriteriaAtAZeroDeviatorTakeNoFlowDirection) {
  struct Point {
    int nstre, kind;
  };
  for (const Point pt : {Point{6, 6}, Point{4, 4}}) {
    for (int crit : {1, 2, 3, 4, 5}) {
      for (double p : {0.0, 40.0, -40.0}) {
        SCOPED_TRACE(testing::Message() << "NSTRE " << pt.nstre << " criterion " << crit << " p " << p);
        point(pt.nstre, pt.kind);
        cmod->FLXCRIT(1) = cmod->POTSCH(1) = crit;
        cmod->INTVAR(2) = cmod->INTVAR(3) = phi;
        const int n = pt.nstre;
        // The plane point's matrices are the leading 4 x 4 blocks (xx yy xy zz).
        const Mat6 D6 = isotropic(2e5, 0.3), I6 = identity();
        double D[36], I[36];
        for (int j = 0; j < n; ++j)
          for (int i = 0; i < n; ++i) {
            D[i + n * j] = D6[i + 6 * j];
            I[i + n * j] = I6[i + 6 * j];
          }
        double sig[6] = {p, p, 0, p, 0, 0};
        const double zero[6] = {};
        rt::FpTrapsOff off;
        std::feclearexcept(FE_ALL_EXCEPT);

        double eq = -99, pm, j2, j3, q, dev[6], smx = 0, lode, dfdsy, dfdph;
        PLINVA(sig, zero, F_ID, phi, eq, pm, j2, j3, q, dev, smx, lode, dfdsy, dfdph, n);
        EXPECT_EQ(q, 0.0);
        EXPECT_NEAR(lode, PI / 6, 1e-15);
        EXPECT_NEAR(eq, closedForm(crit, p), 1e-12 * 40);
        double a[6] = {7, 7, 7, 7, 7, 7}, nrm = 7;
        PLYIEL(phi, smx, 1.0, j2, q, lode, dev, R, alpha, gamma, 0.0, crit, a, nrm);
        EXPECT_EQ(nrm, 7.0);  // not formed: the caller's vector stands
        EXPECT_EQ(a[0], 7.0);

        // A fresh point's step at that stress: no flow vector, no multiplier.
        double f[6] = {}, g[6] = {}, dv[6] = {}, scratch[6], plf = -1;
        MODAUX(sig, scratch, zero, F_ID, 1, 1, D, I, I, 2, 1, zero, f, g, dv, plf, eq);
        EXPECT_EQ(plf, 0.0);
        for (int i = 0; i < n; ++i) EXPECT_EQ(dv[i], 0.0) << "component " << i + 1;
        EXPECT_EQ(std::fetestexcept(kFlagged), 0);
      }
    }
  }
}

// Away from the origin the plastic factor is the inverse of its
// denominator, 1 / (H + g . D f), and at the origin of a hardening point
// 1 / H.
TEST_F(StressOrigin, PlasticFactorElsewhereIsTheInverseDenominator) {
  const Mat6 D = isotropic(2e5, 0.3);
  const double f[6] = {1, -0.5, 0, -0.5, 0, 0}, zero[6] = {};
  double dv[6], plf;
  cmod->INTVAR(5) = 0.0;
  PLFLOW(D.data(), f, f, 0.0, plf, dv);
  double gdf = 0;
  for (int i = 0; i < 6; ++i) gdf += f[i] * dv[i];
  EXPECT_DOUBLE_EQ(plf, 1.0 / gdf);
  cmod->INTVAR(5) = 3e4;
  PLFLOW(D.data(), zero, zero, 0.0, plf, dv);
  EXPECT_EQ(plf, 1.0 / 3e4);
}

}  // namespace
