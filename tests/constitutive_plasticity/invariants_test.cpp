// Invariants, Lode angle and equivalent stresses of the yield criteria
// against closed forms of uniaxial, shear, biaxial and hydrostatic states;
// flow vectors against central differences of their criteria.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double PI = 3.141592653589793;
const double F_ID[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double ZERO6[6] = {};

struct Inv {
  double eq = -99, p, j2, j3, q, dev[6], smx = -99, lode, dfdsy = -99, dfdph = -99;
};

Inv inva(const Vec6& s, double phi = 0.0) {
  Inv r;
  PLINVA(s.data(), ZERO6, F_ID, phi, r.eq, r.p, r.j2, r.j3, r.q, r.dev, r.smx, r.lode, r.dfdsy, r.dfdph, 6);
  return r;
}

using InvariantsTest = PointFixture;

TEST_F(InvariantsTest, InvariantsAndLodeAngleOfClassicStates) {
  cmod->FLXCRIT(1) = 2;
  const double s = 6.0;
  struct Case {
    const char* name;
    Vec6 sig;
    double p, j2, j3, lode;
  };
  // J2 = s^2/3 and J3 = 2 s^3/27 for a uniaxial stress s; pure shear has J3 = 0.
  const std::vector<Case> cases = {
      {"uniaxial tension", {s, 0, 0, 0, 0, 0}, s / 3, s * s / 3, 2 * s * s * s / 27, -PI / 6},
      {"uniaxial compression", {0, 0, 0, -s, 0, 0}, -s / 3, s * s / 3, -2 * s * s * s / 27, PI / 6},
      {"pure shear yz", {0, 0, 0, 0, 0, s}, 0, s * s, 0, 0},
      {"equal biaxial tension", {s, s, 0, 0, 0, 0}, 2 * s / 3, s * s / 3, -2 * s * s * s / 27, PI / 6},
      {"hydrostatic", {-s, -s, 0, -s, 0, 0}, -s, 0, 0, PI / 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Inv r = inva(c.sig);
    EXPECT_NEAR(r.p, c.p, 1e-12);
    EXPECT_NEAR(r.j2, c.j2, 1e-12);
    EXPECT_NEAR(r.j3, c.j3, 1e-12);
    EXPECT_NEAR(r.q, std::sqrt(c.j2), 1e-12);
    EXPECT_NEAR(r.lode, c.lode, 1e-7);
    double tr = 0.0;
    for (int i : {0, 1, 3}) tr += r.dev[i];
    EXPECT_NEAR(tr, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(r.dfdsy, -1.0);
  }
}

TEST_F(InvariantsTest, LodeArgumentSnapsToTheCornerBeyondTheCut) {
  cmod->FLXCRIT(1) = 2;
  // Deviatoric principal stresses (2, -1 + e, -1 - e) put the Lode argument near -1.
  for (double e : {0.0, 0.2, 0.6}) {
    const Vec6 sig = {2, -1 + e, 0, -1 - e, 0, 0};
    const Inv r = inva(sig);
    const double x = -3 * std::sqrt(3.0) * r.j3 / (2 * std::pow(r.j2, 1.5));
    const double expect = x < -0.95 ? -PI / 6 : std::asin(x) / 3;
    EXPECT_NEAR(r.lode, expect, 1e-12) << "e=" << e;
  }
}

// Equivalent stress of each criterion from principal stresses, for states
// with principal axes on x, y, z.
TEST_F(InvariantsTest, EquivalentStressOnUniaxialAndShearStrengths) {
  const double phi = 0.5, sp = std::sin(phi), cp = std::cos(phi);
  const double T = std::tan(PI / 4 + phi / 2);
  const double R = 3.0, alpha = 0.12, gamma = 3.0;
  P(20) = R;
  P(23) = alpha;
  P(24) = gamma;
  const double s = 10.0;
  const Vec6 tens = {s, 0, 0, 0, 0, 0}, comp = {-s, 0, 0, 0, 0, 0}, shear = {0, 0, s, 0, 0, 0};
  struct Case {
    int crit;
    double ratio;  // strength ratio of the Mohr-Coulomb case
    double tension, compression, shear;
  };
  const double beta = (1 - alpha) * R - 1 - alpha;
  const std::vector<Case> cases = {
      {1, R, s, s, 2 * s},
      {2, R, s, s, std::sqrt(3.0) * s},
      // Mohr-Coulomb: compression gives s; tension R s for any ratio R.
      {3, R, R * s, s, -1},
      // Classical surface (R = tan^2 b): (s1 - s3 + (s1 + s3) sin phi) tan b / cos phi.
      {3, T * T, T * T * s, s, 2 * s * T / cp},
      // Drucker-Prager through the compression meridian.
      {4, R, s * (3 + sp) / (3 * (1 - sp)), s, s * (3 - sp) * std::sqrt(3.0) / (3 - 3 * sp)},
      // (alpha I1 + sqrt(3 J2) + beta <smax> - gamma <-smax>) / (1 - alpha).
      {5, R, R * s, s, (std::sqrt(3.0) * s + beta * s) / (1 - alpha)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "criterion " << c.crit << " ratio " << c.ratio);
    cmod->FLXCRIT(1) = c.crit;
    P(20) = c.ratio;
    EXPECT_NEAR(inva(tens, phi).eq, c.tension, 1e-9 * s);
    EXPECT_NEAR(inva(comp, phi).eq, c.compression, 1e-9 * s);
    if (c.shear >= 0) {
      EXPECT_NEAR(inva(shear, phi).eq, c.shear, 1e-9 * s);
    }
  }
}

// Confinement strengthens: with every principal stress negative the
// Lubliner-Oller value falls below the unconfined one.
TEST_F(InvariantsTest, LublinerOllerUnderConfinement) {
  cmod->FLXCRIT(1) = 5;
  const double alpha = 0.12, gamma = 3.0;
  P(20) = 10.0;
  P(23) = alpha;
  P(24) = gamma;
  const Vec6 sig = {-2, -1, 0, -1, 0, 0};
  const double I1 = -4, sqrt3J2 = 1.0, smax = -1.0;
  const double expect = (alpha * I1 + sqrt3J2 - gamma * (-smax)) / (1 - alpha);
  EXPECT_NEAR(inva(sig).eq, expect, 1e-12);
}

TEST_F(InvariantsTest, FrictionAngleDerivativeMatchesCentralDifference) {
  const Vec6 sig = {3.0, -1.0, 1.5, -4.0, 0.7, -0.4};
  for (int crit : {3, 4}) {
    for (double R : {1.7, 4.0}) {
      cmod->FLXCRIT(1) = crit;
      P(20) = R;
      for (double phi : {0.2, 0.6}) {
        const double h = 1e-6;
        const double fd = (inva(sig, phi + h).eq - inva(sig, phi - h).eq) / (2 * h);
        EXPECT_NEAR(inva(sig, phi).dfdph, fd, 1e-6 * std::max(1.0, std::fabs(fd)))
            << "criterion " << crit << " R " << R << " phi " << phi;
      }
    }
  }
}

TEST_F(InvariantsTest, CriterionOutsideTheTableLeavesEquivalentStressAlone) {
  cmod->FLXCRIT(1) = 7;
  const Inv r = inva({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(r.eq, -99);
  EXPECT_EQ(r.dfdsy, -99);
  EXPECT_GT(r.j2, 0.0);
}

TEST_F(InvariantsTest, PlaneBackStressShiftOfLawThree) {
  setPoint(4, 4);
  cmod->INTSCH(1) = 3;
  cmod->FLXCRIT(1) = 2;
  P(32) = 300.0;
  // A back stress equal to the stress deviator leaves nothing to yield.
  const double sig[4] = {200, -100, 50, -100};
  const double h = 300.0 * 0.6666666865348816;
  const double strap[4] = {200 / h, -100 / h, 50 / h, -100 / h};
  double eq, p, j2, j3, q, dev[4], smx, lode, a, b;
  PLINVA(sig, strap, F_ID, 0.0, eq, p, j2, j3, q, dev, smx, lode, a, b, 4);
  EXPECT_NEAR(p, -0.0, 1e-12);
  EXPECT_NEAR(j2, 0.0, 1e-9);
  EXPECT_NEAR(eq, 0.0, 1e-4);
}

// Finite strains on plane points: the invariants of the second Piola-Kirchhoff
// stress S measured with C = F^T F are those of the Kirchhoff stress F S F^T.
TEST_F(InvariantsTest, FiniteStrainInvariantsAreThoseOfTheKirchhoffStress) {
  setPoint(4, 4);
  cmod->FLXCRIT(1) = 2;
  const double F[9] = {1.1, 0.15, 0, -0.05, 0.9, 0, 0, 0, 1.05};  // column-major, in-plane shear
  const double S[4] = {120, -30, 40, 15};
  const double Sm[9] = {S[0], S[2], 0, S[2], S[1], 0, 0, 0, S[3]};
  double tau[9] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) tau[i + 3 * j] += F[i + 3 * k] * Sm[k + 3 * l] * F[j + 3 * l];
  const double tv[4] = {tau[0], tau[4], tau[3], tau[8]};
  double e0, p0, j20, j30, q0, d0[4], x0, l0, a0, b0;
  PLINVA(tv, ZERO6, F_ID, 0.0, e0, p0, j20, j30, q0, d0, x0, l0, a0, b0, 4);
  cmod->LARGE = 1;
  cmod->NLARG = 3;
  double e, p, j2, j3 = 0, q, d[4], x, l, a, b;
  PLINVA(S, ZERO6, F, 0.0, e, p, j2, j3, q, d, x, l, a, b, 4);
  EXPECT_NEAR(p, p0, 1e-10 * std::fabs(p0));
  EXPECT_NEAR(j2, j20, 1e-10 * j20);
  EXPECT_NEAR(e, e0, 1e-10 * e0);
}

// Flow vectors are gradients of the equivalent stress in engineering shears:
// a central difference on the stress vector entry gives them directly.
TEST_F(InvariantsTest, FlowVectorsAreGradientsOfTheirCriteria) {
  const double phi = 0.45, alpha = 0.12, gamma = 3.0, R = 2.5;
  P(20) = R;
  P(23) = alpha;
  P(24) = gamma;
  const std::vector<Vec6> states = {{3.0, -1.0, 1.5, -4.0, 0.7, -0.4}, {-5.0, -2.0, 0.8, -3.5, -0.3, 0.6}};
  for (int crit : {1, 2, 3, 4, 5, 7}) {
    cmod->FLXCRIT(1) = crit == 7 ? 2 : crit;
    for (const auto& sig : states) {
      const Inv r = inva(sig, phi);
      ASSERT_LT(std::fabs(r.lode) * 180 / PI, 29.0);
      double a[6] = {}, nrm = -1;
      PLYIEL(phi, r.smx, 1.0, r.j2, r.q, r.lode, r.dev, R, alpha, gamma, 0.0, crit, a, nrm);
      double n2 = 0;
      for (int i = 0; i < 6; ++i) {
        const double fd = centralDiff([&](const Vec6& s) { return inva(s, phi).eq; }, sig, i, 1e-6);
        EXPECT_NEAR(a[i], fd, 1e-6 * std::max(1.0, std::fabs(fd)))
            << "criterion " << crit << " component " << i + 1 << " smax " << r.smx;
        n2 += a[i] * a[i];
      }
      EXPECT_NEAR(nrm, n2, 1e-12 * n2);
    }
  }
}

// The Mohr-Coulomb code is R sigma_1 - sigma_3 for every friction angle (R
// = slot 20; the classical surface of angle phi for R = (1 + sin phi) /
// (1 - sin phi)). At its corners (two principal stresses equal: triaxial
// compression and extension, the states every triaxial test reaches, and
// states whose Lode argument rounds past 1) the value stays that and the
// flow vector is the mean of the two faces' gradients, which is the central
// difference there; below the 0.95 cut of the Lode argument the face's own.
TEST_F(InvariantsTest, MohrCoulombValueAndGradientAtAndNextToItsCorners) {
  cmod->FLXCRIT(1) = 3;
  struct Material {
    double R, phi;
  };
  const double s20 = std::sin(20 * PI / 180);
  const std::vector<Material> materials = {
      {3.0, PI / 6}, {1.0, PI / 6}, {1.0 / 3.0, PI / 6}, {2.5, 0.45}, {(1 + s20) / (1 - s20), 20 * PI / 180}};
  // Principal stresses of mean p, sqrt(J2) q and Lode angle theta on x, z, y.
  auto lodeState = [](double p, double q, double theta) {
    const double r = 2 * q / std::sqrt(3.0), a = 2 * PI / 3;
    return Vec6{
        p + r * std::sin(theta + a), p + r * std::sin(theta + 2 * a), 0, p + r * std::sin(theta), 0, 0};
  };
  struct State {
    const char* name;
    Vec6 sig;
    double lode;  // expected, or 99 to take the state's own
  };
  const double asin94 = std::asin(0.94) / 3;
  const std::vector<State> states = {
      {"triaxial compression", {-50, -50, 0, -250, 0, 0}, PI / 6},
      {"triaxial extension", {-20, -80, 0, -80, 0, 0}, -PI / 6},
      {"compression corner, rounded past 1",
       {-71.250000000000924, -71.250000000000924, -3.7947076036992655e-15, -315.62500000000068,
        -9.2157184661267877e-16, -3.2526065174565133e-15},
       PI / 6},
      {"compression corner, turned axes", {-50, -150, 0, -150, 0, -100}, PI / 6},
      {"below the cut, compression side", lodeState(-60, 40, asin94), asin94},
      {"below the cut, extension side", lodeState(-60, 40, -asin94), -asin94},
      {"smooth", lodeState(-30, 25, 0.1), 0.1},
  };
  for (const Material& m : materials) {
    P(20) = m.R;
    for (const State& st : states) {
      SCOPED_TRACE(testing::Message() << st.name << " R " << m.R << " phi " << m.phi);
      const Inv r = inva(st.sig, m.phi);
      EXPECT_NEAR(r.lode, st.lode, 1e-12);
      double A[9] = {st.sig[0], st.sig[2], st.sig[4], st.sig[2], st.sig[1],
                     st.sig[5], st.sig[4], st.sig[5], st.sig[3]},
             W[3];
      ASSERT_EQ(SYMEIG3(A, W), 0);
      const double size = std::fabs(W[0]) + std::fabs(W[2]);
      EXPECT_NEAR(r.eq, m.R * W[2] - W[0], 1e-12 * size);
      double a[6] = {}, nrm = -1;
      PLYIEL(m.phi, r.smx, 1.0, r.j2, r.q, r.lode, r.dev, m.R, 0, 0, 0, 3, a, nrm);
      for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(std::isfinite(a[i]));
        const double fd =
            centralDiff([&](const Vec6& x) { return inva(x, m.phi).eq; }, st.sig, i, 1e-5 * size);
        // The value at the true angle near a corner: rounding of the Lode
        // argument and the kink of a turned corner bound the difference.
        EXPECT_NEAR(a[i], fd, 2e-5 * (1 + m.R)) << "component " << i + 1;
      }
    }
  }
}

// The flow vector next to a corner, from the Lode angle a caller hands it:
// the face's own gradient (R, 0, -1) in the principal axes below 29
// degrees, where cos(3 theta) is small, and from 29 degrees on the corner's
// coefficients, which give the mean of both faces at the corner itself and
// near it the direction of the deviator in hand.
TEST_F(InvariantsTest, MohrCoulombFlowVectorNextToTheCompressionCorner) {
  cmod->FLXCRIT(1) = 3;
  const double R = 3.0, phi = PI / 6, q = 40.0, p = -60.0;
  struct Case {
    double deg, a1, a2, tol;
  };
  for (const Case c :
       {Case{28.9, R, 0.0, 1e-9}, Case{29.5, R / 2, R / 2, 0.02}, Case{30.0, R / 2, R / 2, 1e-12}}) {
    SCOPED_TRACE(testing::Message() << c.deg << " degrees");
    const double th = c.deg * PI / 180, r = 2 * q / std::sqrt(3.0), a3 = 2 * PI / 3;
    // Principal stresses sigma_1 >= sigma_2 >= sigma_3 on x, y, z.
    const double s1 = p + r * std::sin(th + a3), s2 = p + r * std::sin(th),
                 s3 = p + r * std::sin(th + 2 * a3);
    const double dev[6] = {s1 - p, s2 - p, 0, s3 - p, 0, 0};
    double a[6] = {}, nrm;
    PLYIEL(phi, 0, 1.0, q * q, q, th, dev, R, 0, 0, 0, 3, a, nrm);
    EXPECT_NEAR(a[0], c.a1, c.tol);
    EXPECT_NEAR(a[1], c.a2, c.tol);
    EXPECT_NEAR(a[3], -1.0, c.tol);
  }
}

TEST_F(InvariantsTest, FlowVectorEdgeCases) {
  double a[6] = {7, 7, 7, 7, 7, 7}, nrm = 7;
  const double dev0[6] = {};
  PLYIEL(0.3, 0, 1, 0, 0, 0.1, dev0, 1, 0, 0, 0, 2, a, nrm);
  EXPECT_EQ(nrm, 7);  // zero deviator: untouched
  EXPECT_EQ(a[0], 7);
  const Inv r = inva({4, 1, 2, -3, 0.5, 1});
  PLYIEL(0.3, r.smx, 1, r.j2, r.q, r.lode, r.dev, 1, 0, 0, 0, 9, a, nrm);
  EXPECT_EQ(nrm, 0.0);  // unknown code: zero vector
  for (double v : a) EXPECT_EQ(v, 0.0);
  // Tresca at the corner (from 29 degrees on) takes sqrt(3) times the deviator direction.
  const double lode29 = 29.2 / 57.29577951308;
  PLYIEL(0.3, r.smx, 1, r.j2, r.q, lode29, r.dev, 1, 0, 0, 0, 1, a, nrm);
  EXPECT_NEAR(a[0], std::sqrt(3.0) * r.dev[0] / (2 * r.q), 1e-12);
  // Law 3 scales the vector to (2/3)|a|^2 = 1.
  cmod->INTSCH(1) = 3;
  PLYIEL(0.3, r.smx, 1, r.j2, r.q, r.lode, r.dev, 1, 0, 0, 0, 2, a, nrm);
  double n2 = 0;
  for (double v : a) n2 += v * v;
  EXPECT_NEAR(0.6666666865348816 * n2, 1.0, 1e-12);
  // NORVEC: length sqrt(S) in the same direction.
  double v[6] = {3, 0, 4, 0, 0, 0}, S = 4.0;
  NORVEC(v, S);
  EXPECT_DOUBLE_EQ(S, 2.0);
  EXPECT_DOUBLE_EQ(v[0], 1.2);
  EXPECT_DOUBLE_EQ(v[2], 1.6);
}

TEST_F(InvariantsTest, PrincipalStressesMatchTheEigenvalues) {
  const std::vector<Vec6> states = {
      {3.0, -1.0, 1.5, -4.0, 0.7, -0.4}, {10, 0, 0, 0, 0, 0}, {-2, -2, 0, -2, 0, 0}};
  for (const auto& s : states) {
    double D[6];
    PRINSI(s.data(), D);
    double A[9] = {s[0], s[2], s[4], s[2], s[1], s[5], s[4], s[5], s[3]}, W[3];
    ASSERT_EQ(SYMEIG3(A, W), 0);
    EXPECT_NEAR(D[0], W[2], 1e-12 * 10);
    EXPECT_NEAR(D[1], W[1], 1e-12 * 10);
    EXPECT_NEAR(D[2], W[0], 1e-12 * 10);
    EXPECT_EQ(D[3], 0.0);
  }
  // Plane kinds: in-plane values, the out-of-plane stress and the angle.
  setPoint(4, 4);
  const double pl[4] = {10, 0, -4, 5};
  double D[4];
  PRINSI(pl, D);
  const double r = std::sqrt(25.0 + 16.0);
  EXPECT_NEAR(D[0], 5 + r, 1e-12);
  EXPECT_NEAR(D[1], 5 - r, 1e-12);
  EXPECT_EQ(D[2], 5.0);
  EXPECT_NEAR(D[3], -std::atan(4.0 / 5.0) / 2, 1e-12);
}

}  // namespace
