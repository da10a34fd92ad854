// Helpers of the beam component laws: hardening slopes against differences,
// the softening length check in two unit systems, the trivial states, the
// dissipator law, the von Mises function and the return-mapping inverse.
#include <vector>

#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

struct Helpers : LawFixture {
  void SetUp() override {
    LawFixture::SetUp();
    codes(2, 2, 1, 2, 3, 0);
    lb3.ELMEAS = 1.0;
  }
};

double central(const std::function<double(double)>& f, double x, double h) {
  return (f(x + h) - f(x - h)) / (2 * h);
}

// Every threshold curve returns its derivative as the slope, blends included.
TEST_F(Helpers, ThresholdSlopesAreDerivatives) {
  P(7) = 10.0;
  // tension: parabola to a peak of 15 at 0.4; compression: straight line
  P(8) = 4.0;
  P(9) = 0.4;
  P(10) = 15.0;
  P(14) = 2.0;
  const double gcap[2] = {1.0, 1.0};
  struct Case {
    const char* name;
    std::function<void(double, double&, double&)> curve;
    double at;
  };
  const std::vector<Case> cases = {
      {"dissipation blend", [&](double k, double& s, double& d) { PLEQUI_B3D(s, k, d, gcap, 0.3, 0.7); },
       0.25},
      {"power law Q = 2",
       [&](double x, double& s, double& d) {
         P(9) = 1.5;
         P(10) = 2.0;
         P(20) = 1.0;
         P(11) = 50.0;
         P(12) = 1.0;
         PLEQS1_B3D(s, x, d);
       },
       0.3},
      {"strain curve Q = 2",
       [&](double x, double& s, double& d) { PLEQS1_E_B3D(x, d, s, 10.0, 2.0, 1.0, 1, 40.0); }, 0.2},
      {"strain blend",
       [&](double x, double& s, double& d) {
         P(20) = 2.0;
         P(8) = 1.0;
         P(10) = 3.0;
         P(11) = -20.0;
         P(12) = 1.0;
         P(14) = 1.0;
         P(16) = 0.5;
         P(17) = 30.0;
         P(18) = 1.0;
         PLEQUI_E_B3D(s, d, 0.4, 0.6, x);
       },
       0.15},
  };
  for (const Case& c : cases) {
    double s = 0, d = 0;
    c.curve(c.at, s, d);
    auto value = [&](double x) {
      double v = 0, dd = 0;
      c.curve(x, v, dd);
      return v;
    };
    EXPECT_NEAR(d, central(value, c.at, 1e-6), 1e-6 * std::max(1.0, std::fabs(d))) << c.name;
  }
}

// The length check compares the element with the longest length that can
// soften without snap-back, 2 E G / sigma^2: the same element passes or
// stops in N-m and in N-mm alike.
TEST_F(Helpers, SofteningLengthCheckHoldsInEveryUnitSystem) {
  struct Case {
    double E, s, G, l;
    bool stops;
  };
  const std::vector<Case> cases = {
      {30e9, 3e6, 100.0, 0.5, false},     // N, m: limit 0.667 m
      {30000.0, 3.0, 0.1, 500.0, false},  // N, mm: limit 667 mm
      {30e9, 3e6, 100.0, 0.8, true},
      {30000.0, 3.0, 0.1, 800.0, true},
  };
  for (const Case& c : cases) {
    P(1) = c.E;
    P(7) = c.s;
    P(13) = P(19) = c.G;
    P(20) = 1.0;
    lb3.ELMEAS = c.l;
    const Vec6 sigma = {-c.s, 0, 0, 0, 0, 0}, dp{};
    double h[6], kappa = 0.0, dk = 0.0, gt = 0.0, gc = 0.0;
    auto run = [&] { PLCAPA_B3D(0.0, 1.0, 0.0, c.s, sigma.data(), dp.data(), h, kappa, dk, gt, gc, c.s, 2); };
    if (c.stops)
      EXPECT_NE(stopMessage(run).find("snap-back"), std::string::npos) << c.l;
    else
      EXPECT_NO_THROW(run()) << c.l;
  }
}

// States without a direction: a virgin point's friction angle, a zero
// stress in the hardening update.
TEST_F(Helpers, TrivialStatesComputeWithoutDividingByZero) {
  P(6) = 0.6;
  double phi = 1.0, dphi = 1.0;
  PLANFI_B3D(phi, 0.0, dphi);
  EXPECT_EQ(phi, 0.0);
  EXPECT_EQ(dphi, 0.0);
  PLANFI_B3D(phi, 0.8, dphi);
  EXPECT_NEAR(phi, 0.6, 1e-12);
  EXPECT_NEAR(dphi, 0.0, 1e-12);

  codes(2, 2, 1, 2, 1, 0);
  P(1) = 1000.0;
  P(7) = 10.0;
  P(8) = P(14) = 2.0;
  P(13) = P(19) = 1.0;
  P(20) = 1.0;
  P(21) = 1.0;
  const Vec6 zero{}, g = {1, 0, 0, 0, 0, 0};
  double hards = 0, kappa = 0, seq = 0, psi = 0, dfdc = -1, dfdphi = 0;
  phi = 0.0;
  PLVARI_B3D(hards, zero.data(), zero.data(), kappa, seq, g.data(), phi, psi, dfdc, dfdphi, 0.0, 2, 0.0,
             g.data());
  EXPECT_EQ(kappa, 0.0);
  EXPECT_DOUBLE_EQ(seq, 10.0);  // both curves start at sigma_7
}

TEST_F(Helpers, DissipatorReturnsTheFirstComponentToTheYieldStress) {
  P(1) = 1000.0;
  struct Case {
    double trial, yield, stress, plastic;
  };
  const std::vector<Case> cases = {
      {5.0, 10.0, 5.0, 0.0}, {25.0, 10.0, 10.0, 0.015}, {-30.0, 10.0, -10.0, -0.02}, {0.0, 0.0, 0.0, 0.0}};
  // The dissipator and the reinforcement are one law under two codes.
  for (auto law : {&EQUA_DISIP_B3D, &EQUA_REINF_B3D})
    for (const Case& c : cases) {
      std::array<double, 12> eb{};
      eb[3] = c.yield;
      const Vec6 sigma = {c.trial, 1, 2, 3, 4, 5};
      Vec6 sg{}, strap = {0, 7, 7, 7, 7, 7};
      lb3.DISIP = 0.0;
      law(sigma.data(), sg.data(), strap.data(), eb.data(), 2.0);
      EXPECT_DOUBLE_EQ(sg[0], c.stress) << c.trial;
      EXPECT_NEAR(strap[0], c.plastic, 1e-15) << c.trial;
      EXPECT_EQ(strap[3], 0.0);
      EXPECT_NEAR(lb3.DISIP, 2.0 * c.stress * c.plastic, 1e-15);
    }
}

TEST_F(Helpers, VonMisesFunction) {
  P(7) = 42.0;
  struct Case {
    Vec6 s;
    double f;
  };
  for (const Case& c : std::vector<Case>{{{7, 0, 0, 0, 0, 0}, 7.0},
                                         {{0, 0, 2, 0, 0, 0}, 2.0 * std::sqrt(3.0)},
                                         {{0, 0, 0, 0, 0, -2}, 2.0 * std::sqrt(3.0)},
                                         {{5, 5, 0, 5, 0, 0}, 0.0}}) {
    std::array<double, 12> eb{};
    double f = -1.0;
    FUNFLUE(f, c.s.data(), eb.data());
    EXPECT_NEAR(f, c.f, 1e-12);
    EXPECT_EQ(eb[3], 42.0);
  }
}

TEST_F(Helpers, GaussJordanInverseGuardsTheDiagonalAndStopsOnAZeroPivot) {
  const double eps2 = 1.0000000036274937E-15;
  double A[4] = {0, 1, 1, 0}, B[4];
  INGAUS_B3D(A, B, 2);
  EXPECT_NEAR(B[0], 0.0, 1e-12);
  EXPECT_NEAR(B[3], -eps2, 1e-20);
  EXPECT_NEAR(B[1], 1.0, 1e-12);
  double S[4] = {1, 1, 1, 1}, T[4];
  EXPECT_NE(stopMessage([&] { INGAUS_B3D(S, T, 2); }).find("singular"), std::string::npos);
}

// The elastic tangent under large strains: pulled back with F unless the
// formulation codes exclude it; the record's flag drops to 0 either way.
TEST_F(Helpers, ElasticTangentUnderLargeStrains) {
  const Mat6 D = isotropic(1000.0, 0.25);
  const double a = 1.1;
  const double F[9] = {a, 0, 0, 0, 1, 0, 0, 0, 1};
  struct Case {
    int large, klar1, klar2;
    double factor11;  // of entry (1, 1)
  };
  for (const Case& c :
       std::vector<Case>{{0, 2, 2, 1.0}, {1, 2, 2, 1.0 / (a * a * a * a)}, {1, 2, 1, 1.0}, {1, 1, 3, 1.0}}) {
    ctl->LARGE = c.large;
    ctl->KLAR1 = c.klar1;
    ctl->KLAR2 = c.klar2;
    Mat6 d = D;
    double slotv[36], flag = 1.0;
    ELRIGI_B3D(d.data(), slotv, I.data(), I.data(), flag, F);
    EXPECT_NEAR(slotv[0], c.factor11 * D[0], 1e-9) << c.large << c.klar1 << c.klar2;
    EXPECT_NEAR(slotv[6 + 1], D[1 + 6], 1e-9);  // entry (2, 2) has no stretched direction
    EXPECT_EQ(flag, c.large ? 0.0 : 1.0);
  }
}

// The initial-strain correction of the updated tangent: zero at zero strain,
// linear in the strain, and its entries as the table gives them.
TEST_F(Helpers, UpdatedTangentCorrection) {
  P(1) = 1000.0;
  P(2) = 0.25;
  P(37) = 500.0;  // smaller than slot 1: slot 1 holds
  double T[36];
  const Vec6 zero{};
  PLRIGIL_B3D(T, zero.data());
  for (double t : T) EXPECT_EQ(t, 0.0);
  const double mu = 400.0, la = 400.0;
  const Vec6 e = {0.01, 0.0, 0.0, 0.0, 0.0, 0.0};
  PLRIGIL_B3D(T, e.data());
  EXPECT_NEAR(T[0], -8 * mu * 0.01 - 2 * la * 0.01 - 2 * la * 0.01, 1e-12);
  EXPECT_NEAR(T[1], -2 * la * 0.01, 1e-12);  // (2, 1)
  EXPECT_NEAR(T[2 + 6 * 2], -2 * mu * 0.01 - la * 0.01, 1e-12);
  EXPECT_EQ(T[4 + 6 * 4], 0.0);
}

}  // namespace
}  // namespace zelk::testlaws

namespace zelk::testlaws {
namespace {

// The Lagrangian von Mises form (large strains, formulation code 3): with
// F = I it is the small-strain one; with a stretch its gradient is the
// derivative of its equivalent stress (in-plane entries and zz).
TEST_F(Helpers, LagrangianVonMisesGradientIsItsDerivative) {
  ctl->LARGE = 1;
  ctl->KLAR2 = 3;
  const Vec6 sig = {12, -3, 4, 5, 0, 0};
  auto eq = [&](const Vec6& s, const double* F, Vec6& grad) {
    Vec6 dev{};
    double p, j2 = 0, j3, sq, smax = 0, th, dc, dp, f = 0, an = 0;
    PLINVA_B3D(s.data(), 0.0, 0.0, p, j2, j3, dev.data(), sq, smax, th, dc, dp, f, 0.0, grad.data(), F);
    grad = {};
    PLYIEL_B3D(grad.data(), 0.0, 2, 1.0, 0.0, 0.0, 0.0, j2, dev.data(), sq, smax, th, an, F);
    return f;
  };
  Vec6 g{}, small{};
  const double Fi[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double f = eq(sig, Fi, g);
  ctl->LARGE = 0;
  const double fs = eq(sig, Fi, small);
  EXPECT_NEAR(f, fs, 1e-12);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(g[i], small[i], 1e-12) << i;
  ctl->LARGE = 1;
  const double F[9] = {1.1, 0.05, 0.0, 0.05, 0.95, 0.0, 0.0, 0.0, 1.02};
  eq(sig, F, g);
  const double h = 1e-6;
  for (int i = 0; i < 4; ++i) {
    Vec6 a = sig, b = sig, ga, gb;
    a[i] += h;
    b[i] -= h;
    const double fd = (eq(a, F, ga) - eq(b, F, gb)) / (2 * h);
    EXPECT_NEAR(g[i], fd, 1e-6) << i;
  }
}

}  // namespace
}  // namespace zelk::testlaws

namespace zelk::testlaws {
namespace {

// Principal stresses of a plane state: the two sum to the trace and
// multiply to the determinant (Mohr's circle), and where xx is the larger
// normal stress the normal stress on the plane at the principal angle is
// the larger principal one; the dot product of two vectors is their work.
TEST(BeamLawProducts, PrincipalStressesOfAPlaneStateAndTheDotProduct) {
  const double states[][3] = {{100, 20, 30}, {100, 20, -30}, {20, 100, -30}, {5, 5, 10}, {-40, 10, 0}};
  for (const auto& s : states) {
    double s1 = 0, s2 = 0, angle = 0;
    PSTRE2_B3D(s[0], s[1], s[2], s1, s2, angle);
    const double onPlane =
        0.5 * (s[0] + s[1]) + 0.5 * (s[0] - s[1]) * std::cos(2 * angle) + s[2] * std::sin(2 * angle);
    if (s[0] >= s[1]) {
      EXPECT_NEAR(onPlane, s1, 1e-7 * std::fabs(s1)) << s[0] << " " << s[1] << " " << s[2];
    }
    EXPECT_NEAR(s1 + s2, s[0] + s[1], 1e-12);
    EXPECT_NEAR(s1 * s2, s[0] * s[1] - s[2] * s[2], 1e-9);
    EXPECT_GE(s1, s2);
  }
  const double b[] = {1, 2, 3, 9}, c[] = {4, -5, 6, 9};
  double dot = 7.0;
  PRODOT_B3D(dot, b, c, 3);
  EXPECT_EQ(dot, 12.0);
}

}  // namespace
}  // namespace zelk::testlaws

namespace zelk::testlaws {
namespace {

double integral(const std::function<double(double)>& f, double a, double b, int n = 200000) {
  const double h = (b - a) / n;
  double s = 0.5 * (f(a) + f(b));
  for (int i = 1; i < n; ++i) s += f(a + i * h);
  return s * h;
}

// The softening curves against their closed forms: the end values, the
// peak, the energy under the curve (the fracture energy over the length)
// and the slope as the derivative of the value.
TEST_F(Helpers, SofteningCurvesMeetTheirClosedForms) {
  lb3.VAREL1 = 0.5;  // characteristic length of the strain curves
  const double s0 = 10.0, sp = 15.0;
  double H4 = 0.0;
  struct Case {
    const char* name;
    std::function<void(double, double&, double&)> curve;
    std::vector<std::pair<double, double>> values;  // (abscissa, threshold)
    std::vector<double> slopesAt;
    double energy, upto;  // area under the curve up to 'upto' (< 0: none)
  };
  const double g = 2.0 / 0.5, h = s0 / g;  // G = 2 over L = 0.5
  const double ep = 0.01, W = (2.0 * s0 / 3.0 + 4.0 * sp / 3.0) * ep, h3 = s0 / ((3.0 - W) / 0.5);
  const std::vector<Case> cases = {
      {"square root to zero at kappa 1, slope from the energy",
       [&](double k, double& s, double& d) {
         H4 = 0.0;
         PLEQF4_B3D(k, d, s, s0, H4, 0, 2.0);
       },
       // kappa = 1 itself gives a zero threshold with an unbounded slope
       {{0.0, s0}, {0.75, 5.0}, {0.99, 1.0}, {1.5, 1.0e-11}},
       {0.2, 0.6},
       2.0 * s0 / 3.0,
       1.0 - 1e-6},
      {"imposed slope gentler than the energy allows",
       [&](double k, double& s, double& d) {
         H4 = -10.0;
         PLEQF4_B3D(k, d, s, s0, H4, 1, 2.0);
       },
       {{0.0, s0}, {0.6, std::sqrt(100.0 - 24.0)}},
       {0.3},
       -1.0,
       0.0},
      {"peak curve: sigma0, the peak at kappa_peak, zero at 1",
       [&](double k, double& s, double& d) { PLEQF2_B3D(k, d, s, s0, sp, 0.3); },
       {{0.0, s0}, {0.3, sp}, {1.0, 0.0}, {1.2, -10.1}},
       {0.15, 0.3, 0.6},
       -1.0,
       0.0},
      {"exponential strain curve holds G / L",
       [&](double x, double& s, double& d) { PLEQS2_E_B3D(x, d, s, s0, 2.0, 0); },
       {{0.0, s0}, {0.4, s0 * std::exp(-0.4 * h)}},
       {0.0, 0.4},
       g,
       40.0 / h},
      {"parabola to the peak, back to sigma0 at twice its strain, then the rest of G",
       [&](double x, double& s, double& d) { PLEQS3_E_B3D(x, d, s, s0, 3.0, 0, ep, sp); },
       {{0.0, s0}, {ep, sp}, {2.0 * ep, s0}, {2.0 * ep + 0.1, s0 * std::exp(-0.1 * h3)}},
       {0.5 * ep, ep, 1.5 * ep, 2.0 * ep + 0.1},
       W + (3.0 - W) / 0.5,
       2.0 * ep + 40.0 / h3},
  };
  for (const Case& c : cases) {
    auto value = [&](double x) {
      double s = 0, d = 0;
      c.curve(x, s, d);
      return s;
    };
    for (auto [x, v] : c.values) EXPECT_NEAR(value(x), v, 1e-5 * s0) << c.name << " at " << x;
    for (double x : c.slopesAt) {
      double s = 0, d = 0;
      c.curve(x, s, d);
      EXPECT_NEAR(d, central(value, x, 1e-7), 1e-5 * std::max(1.0, std::fabs(d))) << c.name << " at " << x;
    }
    // The exponential base is held to 7 digits: the area is good to 1e-6.
    if (c.energy >= 0.0) {
      EXPECT_NEAR(integral(value, 0.0, c.upto), c.energy, 1e-5 * c.energy) << c.name;
    }
  }
  double s = 0, d = 0, hs = 0;
  PLEQF4_B3D(0.5, d, s, s0, hs, 0, 2.0);
  EXPECT_DOUBLE_EQ(hs, -s0 * s0 / (2.0 * 2.0));  // the automatic slope is handed back
  hs = -30.0;
  EXPECT_NE(stopMessage([&] { PLEQF4_B3D(0.5, d, s, s0, hs, 1, 2.0); }).find("steeper"), std::string::npos);
  EXPECT_NE(stopMessage([&] { PLEQS2_E_B3D(0.1, d, s, s0, 2.0, 1); }).find("no imposed slope"),
            std::string::npos);
  EXPECT_NE(stopMessage([&] { PLEQS3_E_B3D(0.1, d, s, s0, 3.0, 1, ep, sp); }).find("no imposed slope"),
            std::string::npos);
}

// The material-table exponential curve is the strain curve of the same
// data by another road; an imposed slope is refused.
TEST_F(Helpers, TableExponentialCurveIsTheStrainCurve) {
  lb3.VAREL1 = 0.5;
  P(7) = 10.0;
  P(13) = 2.0;
  for (double x : {0.0, 0.05, 0.3}) {
    double s = 0, d = 0, se = 0, de = 0;
    PLEQS2_B3D(s, x, d);
    PLEQS2_E_B3D(x, de, se, 10.0, 2.0, 0);
    EXPECT_DOUBLE_EQ(s, se) << x;
    EXPECT_DOUBLE_EQ(d, de) << x;
  }
  P(12) = 1.0;
  double s = 0, d = 0;
  EXPECT_NE(stopMessage([&] { PLEQS2_B3D(s, 0.1, d); }).find("no imposed slope"), std::string::npos);
}

// Dilatancy follows the friction angle past the constant-volume angle of
// Rowe's relation: at the peak friction angle the angle returned puts the
// peak dilatancy back through that relation.
TEST_F(Helpers, DilatancyAngleFromRowesRelation) {
  P(6) = 0.6;  // peak friction angle
  P(5) = 0.2;  // peak dilatancy angle
  double psi = 0, dpsi = 0;
  PLANSI_B3D(psi, dpsi, 0.6, 0.3);
  const double cv = 0.6 - psi;
  EXPECT_NEAR(std::sin(0.2), (std::sin(0.6) - std::sin(cv)) / (1.0 - std::sin(0.6) * std::sin(cv)), 1e-12);
  EXPECT_DOUBLE_EQ(dpsi, 0.3);
  PLANSI_B3D(psi, dpsi, 0.5 * cv, 0.3);
  EXPECT_EQ(psi, 0.0);  // no dilatancy below the constant-volume angle
}

// Uniaxial states: the dissipation capacity advances kappa by the plastic
// work over the fracture energy density, the same through the principal
// fractions and through the sum of the principal stresses; the strain
// update gives the uniaxial plastic strain in tension and in compression;
// a biaxial state weighs the capacity by the threshold over the stress sum.
TEST_F(Helpers, CapacitiesOfPrincipalStates) {
  P(1) = 30000.0;
  P(13) = 100.0;  // tension energy
  P(19) = 50.0;   // compression energy
  P(20) = 2.0;    // tension to compression strength ratio
  P(7) = 3.0;     // compression strength
  const double s = 3.0, e = 1e-3;
  struct Case {
    const char* name;
    double sign, rtens, rcomp, yield, gf;
  };
  const std::vector<Case> cases = {{"tension", 1.0, 1.0, 0.0, 2.0 * s, 100.0},
                                   {"compression", -1.0, 0.0, 1.0, s, 50.0}};
  for (const Case& c : cases) {
    const Vec6 sigma = {c.sign * s, 0, 0, 0, 0, 0}, dp = {c.sign * e, 0, 0, 0, 0, 0};
    const double sumt = c.rtens * s, sumc = c.rcomp * s;
    double hb[6], ha[6], kb = 0.2, ka = 0.2, dkb = 0, dka = 0, gt = 0, gc = 0;
    PLCAPA_B_B3D(c.rtens, c.rcomp, s, sigma.data(), dp.data(), hb, kb, dkb, c.yield, 2);
    PLCAPA_B3D(c.rtens, c.rcomp, sumt, sumc, sigma.data(), dp.data(), ha, ka, dka, gt, gc, c.yield, 2);
    EXPECT_NEAR(dkb, s * e / c.gf, 1e-15) << c.name;
    EXPECT_NEAR(dka, dkb, 1e-15) << c.name;
    EXPECT_NEAR(kb, 0.2 + dkb, 1e-15) << c.name;
    kb = 1.0;
    PLCAPA_B_B3D(c.rtens, c.rcomp, s, sigma.data(), dp.data(), hb, kb, dkb, c.yield, 1);
    EXPECT_EQ(dkb, 0.0) << c.name << ": exhausted capacity";

    double dk = 0, hs[6], eps = 0.01, deps = 0;
    PLCAPA_E_B3D(c.rtens, c.rcomp, sumt, sumc, dk, gt, gc, c.yield);
    PLEPSI_E_B3D(sigma.data(), dp.data(), hs, eps, deps, c.yield, 2);
    EXPECT_NEAR(deps, e, 1e-15) << c.name;
    EXPECT_NEAR(eps, 0.01 + e, 1e-15) << c.name;
    PLEPSI_E_B3D(sigma.data(), dp.data(), hs, eps, deps, c.yield, 1);
    EXPECT_NEAR(eps, 0.01 + e, 1e-15) << c.name << ": a trial leaves the strain";
  }
  // Equal biaxial tension: the capacity scales with the square of the
  // threshold over the sum of the principal stresses, here 1/2.
  const Vec6 sigma = {s, s, 0, 0, 0, 0}, dp = {e, e, 0, 0, 0, 0};
  double h[6], k = 0, dk = 0;
  PLCAPA_B_B3D(1.0, 0.0, 2.0 * s, sigma.data(), dp.data(), h, k, dk, 2.0 * s, 2);
  EXPECT_NEAR(dk, 2.0 * s * e * 0.25 / 100.0, 1e-15);
}

}  // namespace
}  // namespace zelk::testlaws
