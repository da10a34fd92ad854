// Damage functions: the damaged tangents against a difference quotient of
// an independently written damage law, the energy that linear softening
// dissipates in a one-element crack band, the closed forms of the softening
// laws, the capacity and threshold split between tension and compression,
// and fatigue against its closed form.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "fixture.h"
#include "runtime/stop.h"

using namespace zelk;
using namespace zelk::test;

namespace {

const double F_ID[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

using Damage = PointFixture;

TEST_F(Damage, ClosedFormTangentAndItsMapping) {
  const Mat6 D = isotropic(3e4, 0.2), I = identity();
  const double sig[6] = {2, -1, 0.5, 0.3, 0.2, -0.4}, v[6] = {1e3, -2e3, 5e2, 0, 1e2, 3e2};
  const double d = 0.3, q = 2e-4;
  double Dp[36];
  DARIGI(sig, d, q, D.data(), I.data(), I.data(), F_ID, v, Dp);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(Dp[i * 6 + j], (1 - d) * D[i + 6 * j] - q * sig[i] * v[j]);
  // Undamaged: the mapped elastic matrix ASMTI AEMX D.
  Mat6 A = I, B = I;
  A[0] = 2.0, B[3 + 6 * 3] = 0.5, B[1 + 6 * 0] = 0.1;
  DARIGI(sig, 0, 0, D.data(), B.data(), A.data(), F_ID, v, Dp);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double s = 0;
      for (int k = 0; k < 6; ++k)
        for (int m = 0; m < 6; ++m) s += A[i + 6 * k] * B[k + 6 * m] * D[m + 6 * j];
      EXPECT_NEAR(Dp[i * 6 + j], s, 1e-9 * 3e4);
    }
}

// Isotropic damage driven by the principal-stress norm tau = |s| (n SB + SC)/SA
// of the effective stress, written from the principal values of LAPACK.
struct DamageLaw {
  Mat6 D;
  double t0, E, n, g, H;
  bool linear;
  double tau(const std::array<double, 6>& s) const {
    double A[9] = {s[0], s[2], s[4], s[2], s[1], s[5], s[4], s[5], s[3]}, W[3];
    SYMEIG3(A, W);
    double sa = 0, sb = 0, q = 0;
    for (double p : W) sa += std::fabs(p), sb += std::max(p, 0.0), q += p * p;
    return std::sqrt(q) * (n * sb + (sa - sb)) / sa;
  }
  double damage(double t) const {
    if (!linear) {
      const double A = 1 / (g * E * n * n / (t0 * t0) - 0.5);
      return 1 - t0 / t * std::exp(A * (1 - t / t0));
    }
    return (1 - t0 / t) / (1 + H);
  }
  std::array<double, 6> stress(const std::array<double, 6>& eps) const {
    std::array<double, 6> s{};
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) s[i] += D[i + 6 * j] * eps[j];
    const double d = damage(tau(s));
    for (double& v : s) v *= 1 - d;
    return s;
  }
};

TEST_F(Damage, NumericalTangentIsTheDerivativeOfTheDamagedStress) {
  const double E = 3e4, t0 = 3.0, n = 10.0, g = 1e-3;
  P(1) = E, P(30) = t0, P(31) = n;
  const Mat6 I = identity();
  for (bool linear : {false, true}) {
    P(51) = linear ? 1.0 : 2.0;
    DamageLaw law{isotropic(E, 0.2), t0, E, n, g, -t0 * t0 / (2 * E * g * n * n), linear};
    const std::array<double, 6> eps = {2e-4, -3e-5, 6e-5, 1e-5, -2e-5, 4e-5};
    std::array<double, 6> sbar{};
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) sbar[i] += law.D[i + 6 * j] * eps[j];
    const double d = law.damage(law.tau(sbar));
    ASSERT_GT(d, 0.0);
    double Dp[36];
    DARINU(sbar.data(), eps.data(), d, g, law.D.data(), I.data(), I.data(), F_ID, Dp);
    for (int c = 0; c < 6; ++c) {
      const double h = 1e-9;
      auto a = eps, b = eps;
      a[c] += h, b[c] -= h;
      const auto sa = law.stress(a), sb = law.stress(b);
      // The routine steps forward by 1e-6 of strain: its error is of that order times the curvature.
      for (int r = 0; r < 6; ++r)
        EXPECT_NEAR(Dp[r * 6 + c], (sa[r] - sb[r]) / (2 * h), 2e-3 * E)
            << (linear ? "linear" : "exponential") << " row " << r << " column " << c;
    }
  }
  // The exponential curve has no imposed modulus: such data stop the run.
  P(51) = 2.0, P(53) = 1.0;
  double Dp[36];
  const double z[6] = {1e-4, 0, 0, 0, 0, 0}, s[6] = {3, 0, 0, 0, 0, 0};
  const Mat6 D = isotropic(E, 0.2);
  EXPECT_THROW(DARINU(s, z, 0.1, g, D.data(), I.data(), I.data(), F_ID, Dp), rt::RunStop);
}

// A bar of length L in uniaxial strain-driven tension with linear softening
// regularised by g = Gf / L: the energy per unit area is L times the area
// under the stress-strain curve up to the end of softening.
TEST_F(Damage, LinearSofteningDissipatesTheFractureEnergyOfTheCrackBand) {
  const double E = 3e4, s0 = 3.0, Gf = 0.1, L = 20.0, g = Gf / L;
  P(51) = 1, P(94) = 1;
  const double epsEnd = 2 * g / s0;  // stress-free at tau = -s0/H = 2 E g / s0
  for (bool tension : {true, false}) {
    double r = s0, d = 0, dd = 0, W = 0, prev = 0;
    const int steps = 200000;
    for (int i = 1; i <= steps; ++i) {
      const double eps = epsEnd * i / steps;
      double tau = E * eps;
      if (tension)
        DTEN(tau, r, s0, E, g, dd, d);
      else
        DCOM(tau, r, s0, E, g, dd, d);
      const double sig = (1 - d) * E * eps;
      W += 0.5 * (sig + prev) * epsEnd / steps;
      prev = sig;
    }
    EXPECT_NEAR(W * L, Gf, 1e-5 * Gf) << (tension ? "DTEN" : "DCOM");
  }
}

TEST_F(Damage, SofteningLawsAgainstClosedForms) {
  const double s0 = 2.0, E = 1e4, g = 1e-3;
  struct Case {
    const char* name;
    int type;
    double B, G, M, tau, expect;
  };
  const double N5 = 1 / (1 + std::exp(-10.0));
  const std::vector<Case> cases = {
      {"linear at the threshold", 1, 0, 0, 0, s0, 0.0},
      {"linear", 1, 0, 0, 0, 3.0, (1 - s0 / 3.0) / (1 - s0 * s0 / (2 * E * g))},
      {"logistic at the threshold", 2, 2.0, 3.0, 0.4, s0, 1 - (1 - 0.4) * N5 - 0.4 * N5},
      {"exponential with residual", 3, 0.2, 1.5, 0, 3.0,
       1 - 0.2 * std::exp((1 - 1.5) * 1.5) - (s0 / 3.0) * 0.8},
      {"unknown law", 4, 0, 0, 0, 3.0, 0.0},
  };
  for (const auto& c : cases) {
    P(51) = P(94) = c.type;
    P(95) = P(98) = c.B;
    P(96) = P(99) = c.G;
    P(97) = P(100) = c.M;
    for (bool tension : {true, false}) {
      double tau = c.tau, r = s0 - 1e-9, dd = 7, d = 0;
      (tension ? DTEN : DCOM)(tau, r, s0, E, g, dd, d);
      const double expect = !tension && c.expect < 1e-8 ? 0.0 : c.expect;
      EXPECT_NEAR(d, expect, 1e-12) << c.name << (tension ? " tension" : " compression");
      EXPECT_EQ(dd, d);
    }
  }
  // Below the threshold nothing moves.
  double tau = 1.0, r = 1.5, dd = 7, d = 0.2;
  DTEN(tau, r, s0, E, g, dd, d);
  EXPECT_EQ(r, 1.5);
  EXPECT_EQ(dd, 7);
  EXPECT_EQ(d, 0.2);
}

TEST_F(Damage, CapacityAndThresholdSplitTensionFromCompression) {
  const double S0 = 3.0, Gt = 0.1, Gc = 2.0, L = 10.0;
  P(1) = 3e4, P(7) = S0, P(8) = 1, P(13) = Gt, P(14) = 2, P(19) = Gc;
  cmod->FRACL = L;
  struct Case {
    const char* name;
    std::array<double, 6> sig;
    double G;      // energy per unit area of the side that works
    double curve;  // threshold: linear in tension, exponential (A = 20) in compression
  };
  const double energ = 1e-4, ddama = 0.5;
  const std::vector<Case> cases = {
      {"tension", {2, 1, 0, 0.5, 0, 0}, Gt, 0},
      {"compression", {-2, -1, 0, -0.5, 0, 0}, Gc, 1},
  };
  for (const auto& c : cases) {
    double kap = 0.0, preys;
    DAVARI(c.sig.data(), 1, 1, 0, energ, ddama, kap, preys);
    const double k = energ * ddama / (c.G / L);
    EXPECT_NEAR(kap, k, 1e-12) << c.name;
    const double expect = c.curve == 0 ? (1 - k) * S0 : S0 * std::pow(2.718281, -20 * k);
    EXPECT_NEAR(preys, expect, 1e-12) << c.name;
  }
  // The capacity never passes 1.
  double kap = 0.9, preys;
  const double sig[6] = {2, 0, 0, 0, 0, 0};
  DAVARI(sig, 1, 1, 0, 1.0, 1.0, kap, preys);
  EXPECT_EQ(kap, 1.0);
  // A limit stress outside [e^-100, e^-5] of S0 stops the run.
  double f, df;
  EXPECT_THROW(DAEQF1(0.1, S0, S0 * std::exp(-4.99), 1, f, df), rt::RunStop);
  DAEQF1(0.5, S0, S0 * std::exp(-6.0), 1, f, df);
  EXPECT_NEAR(f, S0 * std::pow(2.718281, -6.0 * 0.5), 1e-12);
}

// Strength reduction of a closed cycle (maximum S, ratio R) after N cycles.
double fatigueFactor(double S, double R, double Su, double N) {
  const double x = 0.5 * R + 0.5;
  const double a = std::pow(x, 0.7), beta = 0.0068 + 0.0133 * x;
  const double Se = 0.5 * Su + a * 0.5 * Su;
  const double Nf = std::pow(10.0, std::pow(-std::log((S - Se) / (Su - Se)) / beta, 1 / 3.35));
  return std::exp(std::log(S / Su) * std::pow(std::log10(N), 3.35 * 3.35) /
                  std::pow(std::pow(std::log10(Nf), 3.35), 3.35));
}

TEST_F(Damage, FatigueReductionAgainstItsClosedForm) {
  const double Su = 10.0;
  struct Case {
    const char* name;
    double S, R, N;
  };
  const std::vector<Case> cases = {
      {"fully reversed", 8.0, -1.0, 1e4},    {"zero to tension", 9.0, 0.0, 1e3},
      {"half ratio", 9.5, 0.5, 1e3},         {"one cycle", 9.0, 0.0, 1.0},
      {"down to the floor", 9.9, -1.0, 1e8},
  };
  for (const auto& c : cases) {
    cmod->VARFAT.fill(0.0);
    cmod->VARFAT(5) = c.S;
    cmod->VARFAT(7) = c.R;
    cmod->CYCNUM = c.N;
    double f = 1.0;
    STRFAT_L(Su, f);
    // Single-precision constants: 1e-6 relative in the exponents.
    const double expect = std::max(0.01, fatigueFactor(c.S, c.R, Su, c.N));
    EXPECT_NEAR(f, expect, 1e-5) << c.name;
    if (c.N > 1) {
      EXPECT_LT(f, 0.99) << c.name;
    }
    EXPECT_EQ(cmod->VARFAT(6), f) << c.name;
  }
  // The stored factor never rises; below the endurance stress nothing changes.
  cmod->VARFAT(6) = 0.3;
  cmod->VARFAT(7) = -1.0;
  for (double S : {4.0, 5.0}) {  // below and at the endurance stress 5
    cmod->VARFAT(5) = S;
    double f = 0.9;
    STRFAT_L(Su, f);
    EXPECT_EQ(f, 0.3) << S;
  }
}

TEST_F(Damage, CycleCountingClosesOnAMaximumAndAMinimum) {
  cmod->TOLER = 1e-3;
  cmod->IINCS = 2, cmod->IITER = 1;
  // Rise to 5, fall to -2, rise again: the minimum closes the cycle.
  const std::vector<double> seq = {1, 3, 5, 5, 2, -1, -2, 0, 2};
  double fnorm = 0.0;
  int closedAt = -1;
  for (std::size_t i = 0; i < seq.size(); ++i) {
    int k = 0;
    RFATIGA(seq[i], fnorm, k);
    if (k == 1 && closedAt < 0) closedAt = static_cast<int>(i);
  }
  EXPECT_EQ(closedAt, 7);
  EXPECT_EQ(cmod->VARFAT(5), 5.0);
  EXPECT_EQ(cmod->VARFAT(7), -2.0 / 5.0);
  EXPECT_DOUBLE_EQ(fnorm, 1.0);  // |(R - 0) / R| from a zero ratio
}

}  // namespace
