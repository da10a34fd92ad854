// Visco-damage law 11: relaxation against the exponential closed form at
// several time steps, damage from the strength on with its closed form, the
// criterion's angle, the zero state and the energy of a crack band.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "constitutive/laws/laws.h"
#include "law_fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double E = 1000.0, EV = 400.0, TV = 2.0, FS = 2.0, GF = 0.05;

void setupVisco(int crit, double n = 1.0) {
  setupPoint(6);
  cmod->FLXCRIT(1) = crit;
  cmod->FRACL = 5.0;
  prop(1) = E;
  prop(13) = GF;
  prop(30) = FS;
  prop(31) = n;
  prop(49) = EV;
  prop(50) = TV;
}

// One step to uniaxial strain `now` from `before` (Poisson's ratio 0), the
// stress of the start of the step `s0`; returns the new xx stress.
double step(double before, double now, double s0, double dt, double* dissipated = nullptr, double V = 1.0) {
  cmod->DTIME = dt;
  const Mat D = isoMatrix(E, 0.0, 6);
  Vec strat{now, 0, 0, 0, 0, 0}, stran{now - before, 0, 0, 0, 0, 0}, presg{s0, 0, 0, 0, 0, 0};
  Vec sigma = matVec(D, strat, 6), stres{}, strap{}, sgtot{};
  double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, Dm[36];
  std::copy(D.begin(), D.end(), Dm);
  double A = V, B = 1.0, s1 = 0, s2 = 0, s3 = 0, flag = 0.0;
  VISDAM(sigma.data(), stres.data(), presg.data(), strat.data(), strap.data(), stran.data(), Dm, A, F, B, s1,
         s2, s3, sgtot.data(), flag);
  EXPECT_EQ(flag, 1.0);
  EXPECT_EQ(sigma[0], sgtot[0]);
  if (dissipated) *dissipated += s2;
  return sgtot[0];
}

// Strain ramped to eps0 over the first step, then held: the relaxing stress
// is q(t) = (Ev/E) E eps0 [1 - (tv/tr)(1 - exp(-tr/tv)) exp(-(t - tr)/tv)]
// after the ramp time tr, the stress E eps0 - q. The integration is exact for
// this history, whatever the step, and ends at the long-term (E - Ev) eps0.
TEST(ViscoDamageLaw11, RelaxationFollowsTheExponentialAtAnyTimeStep) {
  const double eps0 = 1e-3;  // half the strength: no damage
  for (double dt : {0.05, 0.5, 2.0, 6.0}) {
    SCOPED_TRACE("time step " + std::to_string(dt));
    setupVisco(2);
    double s = step(0.0, eps0, 0.0, dt);
    const int steps = static_cast<int>(40.0 * TV / dt);  // forty relaxation times
    for (int k = 1; k <= steps; ++k) {
      const double t = k * dt;
      const double q =
          EV / E * E * eps0 * (1.0 - TV / dt * (-std::expm1(-dt / TV)) * std::exp(-(t - dt) / TV));
      EXPECT_NEAR(s, E * eps0 - q, 1e-12 * E * eps0) << "t = " << t;
      s = step(eps0, eps0, s, dt);
    }
    EXPECT_NEAR(s, (E - EV) * eps0, 1e-6 * E * eps0);
    EXPECT_EQ(iv(6), 0.0);
  }
}

// Loading from a virgin point (threshold 0 in the record): no damage below
// the strength, then d = 1 - (f/tau) exp(A (1 - tau/f)); unloading keeps d.
TEST(ViscoDamageLaw11, DamageStartsAtTheStrengthAndFollowsItsCurve) {
  setupVisco(2);
  const double L = cmod->FRACL, g = GF / L, A = 1.0 / (E * g / (FS * FS) - 0.5);
  struct Probe {
    double eps, damage;
  } probes[] = {
      {0.5 * FS / E, 0.0}, {0.99 * FS / E, 0.0}, {1.5 * FS / E, -1}, {3.0 * FS / E, -1}, {2.0 * FS / E, -2}};
  double dmax = 0.0, rmax = FS;
  for (const auto& p : probes) {
    const double tau = E * p.eps;
    double expect = p.damage;
    if (p.damage == -1) expect = dmax = 1.0 - FS / tau * std::exp(A * (1.0 - tau / FS));
    if (p.damage == -2) expect = dmax;  // unloading
    // One step from zero with no time: the stress is (1 - d) E eps.
    const double s = step(0.0, p.eps, 0.0, 0.0);
    EXPECT_NEAR(iv(6), expect, 1e-14) << p.eps;
    EXPECT_NEAR(s, (1.0 - expect) * E * p.eps, 1e-12) << p.eps;
    EXPECT_NEAR(iv(4), (1.0 - expect) * tau, 1e-12) << "damaged equivalent stress";
    rmax = std::max(rmax, tau);
    EXPECT_NEAR(iv(8), rmax, 1e-12) << "threshold";
  }
  EXPECT_GT(dmax, 0.3);
}

// Damage recorded beyond what the curve gives at the current stress (an
// initial damage) does not heal.
TEST(ViscoDamageLaw11, DamageNeverDecreases) {
  setupVisco(2);
  iv(6) = 0.6;
  iv(8) = FS;
  const double s = step(0.0, 1.2 * FS / E, 0.0, 0.0);
  EXPECT_EQ(iv(6), 0.6);
  EXPECT_NEAR(s, 0.4 * 1.2 * FS, 1e-12);
  EXPECT_EQ(iv(8), 1.2 * FS);
}

// The yield criteria measure the stress with the point's friction angle
// (zero here: Drucker-Prager is von Mises, the uniaxial stress itself), not
// with the strength ratio n.
TEST(ViscoDamageLaw11, CriterionUsesThePointsAngle) {
  setupVisco(4, 10.0);
  step(0.0, 0.5 * FS / E, 0.0, 0.0);
  EXPECT_NEAR(iv(4), 0.5 * FS, 1e-12);
  EXPECT_EQ(iv(6), 0.0);
}

TEST(ViscoDamageLaw11, ZeroStressGivesZeroEquivalentStress) {
  for (int crit : {2, 5, 6}) {
    setupVisco(crit);
    EXPECT_EQ(step(0.0, 0.0, 0.0, 0.1), 0.0);
    EXPECT_EQ(iv(4), 0.0) << crit;
    EXPECT_EQ(iv(6), 0.0) << crit;
  }
}

// A brick of edge h with 2 x 2 x 2 points and no length on its card: each
// point dissipates its share of GF h^2 (the effective stress drives the
// damage, so the time step does not enter).
TEST(ViscoDamageLaw11, OneElementBandDissipatesFractureEnergyPerCrackArea) {
  setupVisco(6);
  cmod->FRACL = 0.0;
  cmod->ELVAR(5) = 8;
  cmod->ELVAR(6) = 2;
  const double h = 3.0, V = h * h * h / 8;
  double total = 0.0, before = 0.0, s = 0.0;
  for (int k = 1; k <= 6000; ++k) {
    const double eps = 40.0 * FS / E * k / 6000;
    s = step(before, eps, s, 0.0, &total, V);
    before = eps;
  }
  EXPECT_NEAR(total * 8, GF * h * h, 3e-3 * GF * h * h);
}

}  // namespace
