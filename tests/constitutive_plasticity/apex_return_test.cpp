// The return to the apex of a Mohr-Coulomb or Drucker-Prager cone (30
// degrees, R = 3: the yield value of a hydrostatic stress p is 2 p, the
// potential's gradient has the trace 2 per unit multiplier, fc = 100, the
// apex at p = 50 without hardening): the stress at the apex, the plastic
// strain the elastic excess, the tangent against a difference of the
// return, and the edges of the region it serves.
#include <gtest/gtest.h>

#include <cmath>

#include "constitutive/plasticity/plasticity_detail.h"
#include "fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double E = 1e4, NU = 0.25, KB = E / (3 * (1 - 2 * NU));

struct ApexReturn : PointFixture {
  void material(int crit, double H) {
    setPoint(6, 6);
    cmod->FLXCRIT(1) = cmod->POTSCH(1) = crit;
    cmod->INTVAR(2) = cmod->INTVAR(3) = 3.141592653589793 / 6;
    P(20) = P(26) = crit == 3 ? 3.0 : (3 + 0.5) / (3 - 1.5);
    cmod->INTVAR(4) = 100.0;
    cmod->INTVAR(5) = H;
  }
  bool ret(const Vec6& trial, Vec6& s, Vec6& ep, Mat6& T) const {
    const Mat6 I = identity();
    return plast::pointApexReturn(trial.data(), D.data(), I.data(), I.data(), s.data(), ep.data(), T.data());
  }
  // The trial stress of the apex stress sa and a plastic strain ep.
  Vec6 trialOf(double sa, const Vec6& ep) const {
    Vec6 t{sa, sa, 0, sa, 0, 0};
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) t[i] += D[i + 6 * j] * ep[j];
    return t;
  }
  const Mat6 D = isotropic(E, NU);
};

TEST_F(ApexReturn, StressAtTheApexPlasticStrainTheExcessTangentItsDerivative) {
  for (int crit : {3, 4})
    for (double H : {0.0, 2000.0}) {
      SCOPED_TRACE(testing::Message() << "criterion " << crit << " H " << H);
      material(crit, H);
      const Vec6 trial{90, 84, 1.5, 96, -0.5, 2};
      Vec6 s, ep;
      Mat6 T;
      ASSERT_TRUE(ret(trial, s, ep, T));
      // 2 p = 100 + H tr(ep) / 2, tr(ep) = (ptr - p) / K.
      const double ptr = 90, p = (100 + H * ptr / (2 * KB)) / (2 + H / (2 * KB));
      for (int i : {0, 1, 3}) EXPECT_NEAR(s[i], p, 1e-12 * ptr);
      for (int i : {2, 4, 5}) EXPECT_EQ(s[i], 0.0);
      EXPECT_NEAR(ep[0] + ep[1] + ep[3], (ptr - p) / KB, 1e-15);
      const Vec6 back = trialOf(p, ep);
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i], trial[i], 1e-12 * ptr) << i;
      // Tangent: the stress of a trial moved by D de, over de.
      const double h = 1e-7;
      for (int j = 0; j < 6; ++j) {
        Vec6 t2 = trial, s2, ep2;
        Mat6 T2;
        for (int i = 0; i < 6; ++i) t2[i] += D[i + 6 * j] * h;
        ASSERT_TRUE(ret(t2, s2, ep2, T2));
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(T[i + 6 * j], (s2[i] - s[i]) / h, 1e-5 * KB) << i << " " << j;
      }
      EXPECT_NEAR(T[0], H == 0.0 ? 0.0 : KB * H / (4 * KB + H), 1e-9 * KB);
      EXPECT_EQ(T[2 + 6 * 2], 0.0);
    }
}

// It serves a plastic strain within the potential's normal cone at the
// apex: for Mohr-Coulomb the mixtures of the faces' gradients (3, 0, -1)
// and their permutations, for Drucker-Prager a deviator of length up to
// k / sqrt(2), k = sqrt(3) (3 - s) / (3 (1 - s)), per unit multiplier. Just
// outside it, or a trial below the apex pressure, it leaves the point to
// the face returns.
TEST_F(ApexReturn, ServesTheNormalConeOfThePotentialAlone) {
  const double mu = 1e-3;
  for (int crit : {3, 4})
    for (double scale : {0.999, 1.001}) {
      SCOPED_TRACE(testing::Message() << "criterion " << crit << " scale " << scale);
      material(crit, 0.0);
      // The volume mu 2, a deviator on the cone's edge scaled.
      Vec6 ep{};
      if (crit == 3) {
        const double g[3] = {3, 0, -1};
        for (int i = 0; i < 3; ++i) ep[i == 2 ? 3 : i] = 2 * mu / 3 + scale * mu * (g[i] - 2.0 / 3);
      } else {
        const double k = std::sqrt(3.0) * 2.5 / 1.5, len = scale * mu * k / std::sqrt(2.0);
        const double n[3] = {1 / std::sqrt(6.0), 1 / std::sqrt(6.0), -2 / std::sqrt(6.0)};
        for (int i = 0; i < 3; ++i) ep[i == 2 ? 3 : i] = 2 * mu / 3 + len * n[i];
      }
      Vec6 s, e2;
      Mat6 T;
      EXPECT_EQ(ret(trialOf(50.0, ep), s, e2, T), scale < 1.0);
    }
  material(4, 0.0);
  Vec6 s, ep;
  Mat6 T;
  EXPECT_FALSE(ret({49.9, 49.9, 0, 49.9, 0, 0}, s, ep, T));
  EXPECT_TRUE(ret({50.1, 50.1, 0, 50.1, 0, 0}, s, ep, T));
  EXPECT_NEAR(s[0], 50.0, 1e-12);
}

}  // namespace
