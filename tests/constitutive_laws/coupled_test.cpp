// Coupled laws 12 and 13: damage scaling the stress of the plastic law.
#include <gtest/gtest.h>

#include <cmath>

#include "constitutive/laws/laws.h"
#include "law_fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double E = 1000.0, NU = 0.25, G = E / (2 * (1 + NU)), S0 = 1.7320508075688772;  // tau_y = 1

// Von Mises for both component laws, perfect plasticity at S0, damage from
// half the yield stress with exponential softening.
void setupCoupled(int law) {
  setupPoint(6);
  cmod->INTSCH(1) = law;
  cmod->FLXCRIT(1) = cmod->POTSCH(1) = 2;
  cmod->TYPEFLUX(1) = 2;
  cmod->HARTYP(1) = 3;
  cmod->FRACL = 1.0;
  cmod->TOLER = 1e-8;
  cmod->KRESL = 1;  // the coupled laws drop their components' tangents
  prop(1) = E;
  prop(2) = NU;
  prop(7) = S0;
  prop(8) = prop(9) = prop(10) = prop(20) = 1.0;
  prop(11) = 0.0;  // no hardening
  prop(12) = 1.0;
  prop(30) = 0.5 * S0;
  prop(31) = 1.0;
  prop(51) = 2.0;
  prop(54) = 0.003;
  iv(4) = S0;
  iv(8) = prop(30);
  iv(11) = 1.0;
}

struct Call {
  Vec strap{};
  Vec trial, out;
};

// One call of the coupled law at total shear strain g from the committed
// plastic strain.
void shear(int law, double g, Call& c) {
  const Mat D = isoMatrix(E, NU, 6);
  Vec strat{0, 0, g, 0, 0, 0}, elastic;
  for (int i = 0; i < 6; ++i) elastic[i] = strat[i] - c.strap[i];
  c.trial = matVec(D, elastic, 6);
  Vec sigma = c.trial, sgtot = sigma;
  Mat Dm = D, I{};
  for (int i = 0; i < 6; ++i) I[i + 6 * i] = 1.0;
  double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, A = 1.0, B = 1.0, s1 = 0, s2 = 0, s3 = 0;
  if (law == 12)
    ECUAG(sigma.data(), strat.data(), c.strap.data(), F, B, A, Dm.data(), I.data(), I.data(), I.data(), s1,
          s2, s3, sgtot.data());
  else
    ECUAH(sigma.data(), strat.data(), c.strap.data(), F, B, A, Dm.data(), Dm.data(), I.data(), I.data(),
          I.data(), s1, s2, s3, sgtot.data());
  c.out = sgtot;
  if (law == 12) {
    EXPECT_EQ(sigma, c.trial) << "law 12 leaves the caller's trial stress";
  }
}

// Monotonic shear: the effective stress is capped at the yield stress, the
// damage follows the largest trial equivalent stress reached, and the
// nominal stress is (1 - d) times the effective one.
TEST(CoupledLaws, Law12ShearIsDamagedPerfectPlasticity) {
  setupCoupled(12);
  const double tau0 = prop(30), g = prop(54) / cmod->FRACL, A = 1.0 / (g * E / (tau0 * tau0) - 0.5);
  auto damage = [&](double tau) {
    return tau <= tau0 ? 0.0 : 1.0 - tau0 / tau * std::exp(A * (1.0 - tau / tau0));
  };
  Call c;
  double tauMax = 0.0;
  const double gy = 1.0 / G;
  for (int k = 1; k <= 300; ++k) {
    const double gamma = 3.0 * gy * k / 300;
    shear(12, gamma, c);
    tauMax = std::max(tauMax, std::sqrt(3.0) * std::fabs(c.trial[2]));
    const double eff = std::min(G * gamma, 1.0);
    // The implicit return stops within 1e-12 of the surface (TOLER 1e-8).
    EXPECT_NEAR(c.out[2], (1.0 - damage(tauMax)) * eff, 1e-9) << "gamma " << gamma;
    EXPECT_NEAR(iv(6), damage(tauMax), 1e-12);
  }
  EXPECT_GT(iv(6), 0.5);
  EXPECT_NEAR(c.strap[2], 3.0 * gy - gy, 1e-9) << "plastic shear beyond the yield strain";
}

// Law 13 with a damage already recorded and a step below both thresholds:
// the caller's trial stress and the result are the trial scaled by (1 - d).
TEST(CoupledLaws, Law13ScalesTheTrialStressInPlace) {
  setupCoupled(13);
  iv(6) = 0.3;
  iv(8) = 10.0 * S0;  // damage threshold far away
  Call c;
  const Mat D = isoMatrix(E, NU, 6);
  Vec strat{0.0004, -0.0002, 0.0003, 0.0001, 0.0, 0.0002};
  Vec sigma = matVec(D, strat, 6), sgtot = sigma, strap{};
  const Vec trial = sigma;
  Mat Dm = D, I{};
  for (int i = 0; i < 6; ++i) I[i + 6 * i] = 1.0;
  double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, A = 1.0, B = 1.0, s1 = 0, s2 = 0, s3 = 0;
  ECUAH(sigma.data(), strat.data(), strap.data(), F, B, A, Dm.data(), Dm.data(), I.data(), I.data(), I.data(),
        s1, s2, s3, sgtot.data());
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(sigma[i], 0.7 * trial[i], 1e-14);
    EXPECT_NEAR(sgtot[i], 0.7 * trial[i], 1e-14);
  }
  EXPECT_EQ(strap, Vec{});
  EXPECT_NEAR(s1, 0.3, 1e-15) << "damage times volume";
  EXPECT_EQ(s3, 1.0) << "a damaged point counts its volume";
}

}  // namespace

// Law 13 in uniaxial tension (the threshold curve (1 - kappa) sigma0)
// softens to a fully damaged point, which then carries no stress and goes on
// without ending the run.
TEST(CoupledLaws, Law13FullyDamagedPointCarriesNothing) {
  setupCoupled(13);
  prop(2) = 0.0;
  prop(8) = prop(14) = 1.0;
  prop(13) = prop(19) = 0.003;
  iv(8) = S0;
  const Mat D = isoMatrix(E, 0.0, 6);
  double peak = 0.0, last = 1e9;
  for (int k = 1; k <= 40; ++k) {
    const double eps = 4.0 * 2.0 * 0.003 / S0 * k / 40;  // to four times the end of softening
    Vec strat{eps, 0, 0, 0, 0, 0}, strap{};
    Vec sigma = matVec(D, strat, 6), sgtot = sigma;
    Mat Dm = D, I{};
    for (int i = 0; i < 6; ++i) I[i + 6 * i] = 1.0;
    double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, A = 1.0, B = 1.0, s1 = 0, s2 = 0, s3 = 0;
    ECUAH(sigma.data(), strat.data(), strap.data(), F, B, A, Dm.data(), Dm.data(), I.data(), I.data(),
          I.data(), s1, s2, s3, sgtot.data());
    peak = std::max(peak, sgtot[0]);
    if (sgtot[0] < peak) {
      EXPECT_LE(sgtot[0], last + 1e-12) << "softening " << eps;
    }
    last = sgtot[0];
  }
  EXPECT_EQ(iv(6), 1.0);
  EXPECT_EQ(last, 0.0);
  EXPECT_GT(peak, 0.5 * S0);
}
