// The plastic step: kinematic hardening against Prager's rule, the
// hardening update on a uniaxial state, the continuum tangent's defining
// properties, and the consistent tangent against a finite difference of the
// closed-form von Mises return mapping it belongs to.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "fixture.h"
#include "runtime/stop.h"

using namespace zelk;
using namespace zelk::test;

namespace {

const double F_ID[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct PlasticStep : PointFixture {
  void SetUp() override {
    PointFixture::SetUp();
    cmod->FLXCRIT(1) = cmod->POTSCH(1) = 2;
    cmod->HARTYP(1) = 3;
    // Constant yield stress from a two-point table: no isotropic hardening.
    P(8) = 5;
    P(9) = 2;
    cmod->AXISX(1, 1) = 0, cmod->AXISX(1, 2) = 10;
    cmod->AXISY(1, 1) = cmod->AXISY(1, 2) = sy;
    P(1) = E;
    P(2) = nu;
  }
  const double E = 2e5, nu = 0.3, G = E / (2 * (1 + nu)), sy = 250.0;
  Mat6 D = isotropic(E, nu), I = identity();

  // One explicit correction as law 1 makes it; returns the corrected stress.
  Vec6 correct(Vec6 sig, Vec6& dp) {
    double scratch[6], f[6] = {}, g[6] = {}, dv[6], plf, eq;
    const double zero[6] = {};
    MODAUX(sig.data(), scratch, zero, F_ID, 1, 1, D.data(), I.data(), I.data(), 2, 1, zero, f, g, dv, plf,
           eq);
    const double dl = (eq - cmod->INTVAR(4)) * plf;
    for (int i = 0; i < 6; ++i) {
      dp[i] = dl * g[i];
      sig[i] -= dl * dv[i];
    }
    MODAUX(sig.data(), scratch, zero, F_ID, 1, 1, D.data(), I.data(), I.data(), 2, 2, dp.data(), f, g, dv,
           plf, eq);
    last_eq = eq;
    return sig;
  }
  double last_eq = 0;
};

// Prager's rule: d(alpha) = 2/3 H d(eps_p) on the tensor plastic strain, so
// an engineering plastic shear gamma moves the shear back stress by H gamma / 3.
TEST_F(PlasticStep, KinematicHardeningFollowsPragerAndLandsOnTheSurface) {
  const double H = 2e4;
  P(32) = H;
  cmod->INTVAR(4) = sy;
  struct Case {
    const char* name;
    Vec6 sig;
    int comp;
    double weight;  // alpha / (H DP) of the component
  };
  const std::vector<Case> cases = {{"shear xy", {0, 0, 200, 0, 0, 0}, 2, 1.0 / 3},
                                   {"shear yz", {0, 0, 0, 0, 0, 220}, 5, 1.0 / 3},
                                   {"tension xx", {400, 0, 0, 0, 0, 0}, 0, 2.0 / 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 18; i <= 23; ++i) cmod->INTVAR(i) = 0.0;
    Vec6 dp{};
    correct(c.sig, dp);
    EXPECT_NEAR(cmod->INTVAR(18 + c.comp), c.weight * H * dp[c.comp], 1e-9 * H * std::fabs(dp[c.comp]));
    // One linear correction of a radial state ends exactly on the moved surface.
    EXPECT_NEAR(last_eq, sy, 1e-9 * sy);
  }
}

// The continuum tangent D - (D g)(D f)^T / (g.D.f) with no hardening: no
// stress rate leaves the yield surface and the flow direction carries none.
TEST_F(PlasticStep, ContinuumTangentIsOrthogonalToTheYieldGradientAndFlow) {
  cmod->FLXCRIT(1) = 3;
  cmod->POTSCH(1) = 4;
  cmod->INTVAR(2) = 0.5;
  cmod->INTVAR(3) = 0.2;
  P(20) = 2.0;
  P(26) = 2.0;
  cmod->INTVAR(4) = 1.0;
  double scratch[6], f[6] = {}, g[6] = {}, dv[6], plf, eq, Dp[36], flag = 1.0;
  const double zero[6] = {}, sig[6] = {30, -10, 12, -40, 5, -3};
  MODAUX(sig, scratch, zero, F_ID, 1, 1, D.data(), I.data(), I.data(), 2, 1, zero, f, g, dv, plf, eq);
  PLRIGI(F_ID, D.data(), I.data(), I.data(), plf, g, dv, Dp, flag);
  for (int k = 0; k < 6; ++k) {
    double fD = 0, Dg = 0;
    for (int i = 0; i < 6; ++i) {
      fD += f[i] * Dp[i * 6 + k];  // DMATP is row by row
      Dg += Dp[k * 6 + i] * g[i];
    }
    EXPECT_NEAR(fD, 0.0, 1e-9 * E) << k;
    EXPECT_NEAR(Dg, 0.0, 1e-9 * E) << k;
  }
  EXPECT_EQ(flag, 1.0);
}

// Closed-form radial return of von Mises plasticity with linear isotropic
// hardening H from a virgin state: the stress for a total strain.
Vec6 radialReturn(const Mat6& D, double G, double sy, double H, const Vec6& eps, double* dlamb = nullptr,
                  double* q = nullptr) {
  Vec6 s{};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) s[i] += D[i + 6 * j] * eps[j];
  const double p = (s[0] + s[1] + s[3]) / 3;
  const double J2 = 0.5 * ((s[0] - p) * (s[0] - p) + (s[1] - p) * (s[1] - p) + (s[3] - p) * (s[3] - p)) +
                    s[2] * s[2] + s[4] * s[4] + s[5] * s[5];
  const double qt = std::sqrt(3 * J2);
  const double dl = (qt - sy) / (3 * G + H), r = 1 - 3 * G * dl / qt;
  for (int i : {0, 1, 3}) s[i] = p + r * (s[i] - p);
  for (int i : {2, 4, 5}) s[i] *= r;
  if (dlamb) *dlamb = dl;
  if (q) *q = sy + H * dl;
  return s;
}

TEST_F(PlasticStep, ConsistentTangentMatchesTheDerivativeOfTheReturnMapping) {
  const double H = 1e4;
  const Vec6 eps = {3e-3, -1e-3, 2e-3, 5e-4, -1.5e-3, 1e-3};
  double dl, q;
  const Vec6 sig = radialReturn(D, G, sy, H, eps, &dl, &q);
  ASSERT_GT(dl, 0.0);
  // Gradient at the returned stress, second derivatives, Q^-1 D.
  cmod->INTVAR(5) = H;
  double scratch[6], f[6] = {}, g[6] = {}, dv[6], plf, eq, hess[36], Qi[36], R[36], Dp[36], flag = 1;
  const double zero[6] = {};
  MODAUX(sig.data(), scratch, zero, F_ID, 1, 1, D.data(), I.data(), I.data(), 2, 1, zero, f, g, dv, plf, eq);
  EXPECT_NEAR(eq, q, 1e-9 * q);
  PLY2DERI(eq, g, hess);
  CALCQ(hess, D.data(), dl, Qi);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      double s = 0;
      for (int k = 0; k < 6; ++k) s += Qi[r + 6 * k] * D[k + 6 * c];
      R[r + 6 * c] = s;
    }
  double Rf[6], fRg = 0;
  for (int r = 0; r < 6; ++r) {
    Rf[r] = 0;
    for (int k = 0; k < 6; ++k) Rf[r] += R[r + 6 * k] * f[k];
    fRg += g[r] * Rf[r];
  }
  PLRIGI(F_ID, R, I.data(), I.data(), 1.0 / (fRg + H), g, Rf, Dp, flag);
  for (int c = 0; c < 6; ++c) {
    const double h = 1e-9;
    Vec6 a = eps, b = eps;
    a[c] += h;
    b[c] -= h;
    const Vec6 sa = radialReturn(D, G, sy, H, a), sb = radialReturn(D, G, sy, H, b);
    for (int r = 0; r < 6; ++r)
      EXPECT_NEAR(Dp[r * 6 + c], (sa[r] - sb[r]) / (2 * h), 1e-5 * E) << "row " << r << " column " << c;
  }
}

TEST_F(PlasticStep, SecondDerivativesOfTheVonMisesPotential) {
  const Vec6 sig = {120, -40, 60, 10, -25, 35};
  double scratch[6], f[6] = {}, g[6] = {}, dv[6], plf, eq, hess[36], num[36], fv, vf[6];
  const double zero[6] = {};
  MODAUX(sig.data(), scratch, zero, F_ID, 1, 1, D.data(), I.data(), I.data(), 2, 1, zero, f, g, dv, plf, eq);
  PLY2DERI(eq, g, hess);
  // The equivalent stress is homogeneous of degree 1: its Hessian annihilates the stress.
  for (int r = 0; r < 6; ++r) {
    double s = 0;
    for (int c = 0; c < 6; ++c) s += hess[r + 6 * c] * sig[c];
    EXPECT_NEAR(s, 0.0, 1e-12) << r;
  }
  // The difference quotients form the same matrix, whatever the flow type of the material.
  cmod->TYPEFLUX(1) = 1;
  PLY2DENU(sig.data(), zero, F_ID, fv, vf, g, num);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(num[i], hess[i], 2e-4 * 3 / eq) << i;
  // With no multiplier the consistent matrix is the identity.
  double Qi[36];
  CALCQ(hess, D.data(), 0.0, Qi);
  for (int i = 0; i < 36; ++i) EXPECT_DOUBLE_EQ(Qi[i], i % 7 == 0 ? 1.0 : 0.0);
}

// A shell point (six stresses, element kind 3) has second derivatives in
// its in-plane block only: the transverse shear rows and columns are 0,
// whatever the caller's array held, and the in-plane block is the solid's.
TEST_F(PlasticStep, ShellPointSecondDerivativesLeaveTheShearBlockZero) {
  const Vec6 sig = {120, -40, 60, 10, 0, 0};
  double scratch[6], f[6] = {}, g[6] = {}, dv[6], plf, eq, solid[36], shell[36];
  const double zero[6] = {};
  MODAUX(sig.data(), scratch, zero, F_ID, 1, 1, D.data(), I.data(), I.data(), 2, 1, zero, f, g, dv, plf, eq);
  PLY2DERI(eq, g, solid);
  setPoint(6, 3);
  for (double& h : shell) h = 7.0;  // what an earlier use left
  PLY2DERI(eq, g, shell);
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 6; ++r)
      EXPECT_EQ(shell[r + 6 * c], r < 4 && c < 4 ? solid[r + 6 * c] : 0.0) << r << ", " << c;
}

// Dissipation-based hardening on a uniaxial tension: the capacity grows by the
// plastic work over the specific tensile energy, the yield stress follows the
// tensile curve, and an evolving friction angle is kept by the point.
TEST_F(PlasticStep, DissipationHardeningOnUniaxialTension) {
  cmod->HARTYP(1) = 1;
  cmod->FLXCRIT(1) = cmod->POTSCH(1) = 3;
  const double s0 = 3.0, Gt = 0.1, Gc = 5.0, L = 20.0;
  P(1) = 3e4, P(7) = s0, P(8) = 2, P(13) = Gt, P(14) = 2, P(19) = Gc, P(20) = 10, P(6) = 0.6, P(21) = 1,
  P(22) = 1, P(5) = 0.5;
  cmod->FRACL = L;
  const double sig[6] = {s0, 0, 0, 0, 0, 0}, dp[6] = {2e-4, -1e-4, 0, -1e-4, 0, 0},
               g[6] = {1, -0.5, 0, -0.5, 0, 0};
  double hards = 0, hc[6], dk, dfdsy = -1, dfdph = 0.3, preys = 0, capap = 0.0;
  PLVARI(hards, sig, dp, s0, 1, 1, g, 2, hc, dk, dfdsy, dfdph, preys, capap);
  const double kappa = s0 * 2e-4 / (Gt / L);
  EXPECT_NEAR(dk, kappa, 1e-12);
  EXPECT_NEAR(capap, kappa, 1e-12);
  EXPECT_NEAR(preys, (1 - kappa) * s0, 1e-12);
  double angf, dangf;
  PLANFI(capap, angf, dangf);
  EXPECT_DOUBLE_EQ(cmod->INTVAR(2), angf);
  // Dilatancy: the mobilised friction angle less the constant-volume angle.
  const double sf = std::sin(0.6), sd = std::sin(0.5), phicv = std::asin((sf - sd) / (1 - sf * sd));
  EXPECT_NEAR(cmod->INTVAR(3), angf - phicv, 1e-12);
  // HARDS = -(DFDPH DANGF + DFDSY HMODU) HCAPA.g with HMODU the tensile slope -s0.
  EXPECT_NEAR(hards, -(0.3 * dangf - (-s0)) * (s0 / (Gt / L)), 1e-9 * std::fabs(hards));
  // A virgin point: no friction term, no infinite slope.
  capap = 0.0;
  const double nodp[6] = {};
  PLVARI(hards, sig, nodp, s0, 1, 1, g, 2, hc, dk, dfdsy, dfdph, preys, capap);
  EXPECT_EQ(cmod->INTVAR(2), 0.0);
  EXPECT_NEAR(hards, -s0 * (s0 / (Gt / L)), 1e-9 * std::fabs(hards));
}

// Softening needs L < 2 E G / s0^2 (G per unit area); a length past it stops
// the run, a length below it runs.
TEST_F(PlasticStep, LengthLimitOfTheSofteningCapacity) {
  P(1) = 3e4, P(7) = 3.0, P(13) = 0.1, P(19) = 0.1;
  const double limit = 2 * 3e4 * 0.1 / 9.0;
  const double sig[6] = {3, 0, 0, 0, 0, 0}, dp[6] = {1e-5, 0, 0, 0, 0, 0};
  double gt, gc, capap = 0, hc[6], dk;
  for (double L : {100.0, 0.99 * limit}) {
    cmod->FRACL = L;
    EXPECT_NO_THROW(PLCAPA(sig, dp, 3, 1, 1, 1, 0, 2, gt, gc, capap, hc, dk)) << L;
  }
  cmod->FRACL = limit;
  try {
    PLCAPA(sig, dp, 3, 1, 1, 1, 0, 2, gt, gc, capap, hc, dk);
    ADD_FAILURE() << "no stop at the limit";
  } catch (const rt::RunStop& e) {
    EXPECT_NE(e.status, 0);
  }
}

}  // namespace

namespace {

TEST_F(PlasticStep, TangentAndReducedStepEdgeCases) {
  const double vg[6] = {1, -0.5, 0.3, -0.5, 0.1, 0.2}, dv[6] = {3, 1, 2, 1, 0.5, 0.4};
  double Dp[36];
  // No plastic factor: the mapped elastic matrix.
  double flag = 1.0;
  PLRIGI(F_ID, D.data(), I.data(), I.data(), 0.0, vg, dv, Dp, flag);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_EQ(Dp[i * 6 + j], D[i + 6 * j]);
  // Element kinds outside 3 to 6 keep what the storage held.
  setPoint(6, 8);
  cmod->FLXCRIT(1) = 2, cmod->POTSCH(1) = 4;
  Dp[0] = -7;
  PLRIGI(F_ID, D.data(), I.data(), I.data(), 1e-3, vg, dv, Dp, flag);
  EXPECT_EQ(Dp[0], -7);
  // Plane stress with a separate potential: no zz term, row 4 stays elastic.
  setPoint(4, 3);
  cmod->FLXCRIT(1) = 2, cmod->POTSCH(1) = 4;
  double D4[16] = {}, I4[16] = {}, Dp4[16];
  for (int i = 0; i < 4; ++i) D4[i + 4 * i] = 10.0 + i, I4[i + 4 * i] = 1.0;
  D4[1] = D4[4] = 2.0;
  PLRIGI(F_ID, D4, I4, I4, 1e-2, vg, dv, Dp4, flag);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(Dp4[3 * 4 + j], D4[3 + 4 * j]);
  // The reduced step divides the equivalent stress by a strength factor below 1.
  setPoint(6, 6);
  cmod->FLXCRIT(1) = cmod->POTSCH(1) = 2;
  const double sig[6] = {100, 0, 0, 0, 0, 0}, zero[6] = {};
  double f[6] = {}, g[6] = {}, eq;
  cmod->INTVAR(11) = 0.5;
  MODAUX_R(sig, zero, F_ID, 2, f, g, eq);
  EXPECT_NEAR(eq, 200.0, 1e-12);
  // Uniaxial von Mises gradient: 1 along xx; only the yield vector is scaled.
  EXPECT_NEAR(f[0], 2.0, 1e-12);
  EXPECT_NEAR(g[0], 1.0, 1e-12);
}

}  // namespace

namespace {

// On a uniaxial state whose equivalent stress is the stress on the
// compressive scale (n s in tension, s in compression), the squared-ratio
// capacity of type 4 equals the plastic work over the specific energy, as
// type 1 has it.
TEST_F(PlasticStep, CapacityRoutinesMeasurePlasticWorkOnUniaxialStates) {
  const double n = 8.0, Gt = 0.1, Gc = 4.0, L = 5.0, s = 2.5;
  P(1) = 3e4, P(7) = 3.0, P(13) = Gt, P(19) = Gc, P(20) = n;
  cmod->FRACL = L;
  struct Case {
    const char* name;
    double sign, eq, rt, G;
  };
  const std::vector<Case> cases = {{"tension", 1, n * s, 1, Gt}, {"compression", -1, s, 0, Gc}};
  for (const auto& c : cases) {
    const double sig[6] = {c.sign * s, 0, 0, 0, 0, 0}, dp[6] = {c.sign * 1e-5, 0, 0, 0, 0, 0};
    const double work = s * 1e-5, k0 = 0.2;
    double ka = k0, kb = k0, ha[6], hb[6], da, db, gt, gc;
    PLCAPA(sig, dp, c.eq, 1, 1, c.rt, 1 - c.rt, 2, gt, gc, ka, ha, da);
    PLCAPA_B(sig, dp, c.eq, 1, c.rt, 1 - c.rt, s, 2, kb, hb, db, gt, gc);
    EXPECT_NEAR(da, work / (c.G / L), 1e-12) << c.name;
    EXPECT_NEAR(db, da, 1e-12) << c.name;
    EXPECT_NEAR(ka, k0 + da, 1e-12) << c.name;
    EXPECT_NEAR(kb, ka, 1e-12) << c.name;
  }
  // No growth without KMODE 2, past the end of the curves, or against the stress.
  const double sig[6] = {s, 0, 0, 0, 0, 0}, dp[6] = {1e-5, 0, 0, 0, 0, 0}, back[6] = {-1e-5, 0, 0, 0, 0, 0};
  double h[6], d, gt, gc;
  for (auto [k, mode, inc] : {std::tuple{0.2, 1, dp}, std::tuple{1.0, 2, dp}, std::tuple{0.2, 2, back}}) {
    const double k0 = k;
    PLCAPA(sig, inc, n * s, 1, 1, 1, 0, mode, gt, gc, k, h, d);
    EXPECT_EQ(k, k0);
  }
  // Strain-family weight with no equivalent stress: n RT / G1 + RC / G2 per unit volume.
  double g1, g2, facte;
  PLCAPA_E(0.0, 1, 0.25, 0.75, 1, 1, g1, g2, d, facte);
  EXPECT_NEAR(facte, n * 0.25 / (Gt / L) + 0.75 / (Gc / L), 1e-9);
}

}  // namespace

namespace {

// Hardening type 2 (strain family) on a uniaxial tension with the tensile
// exponential curve: the capacity grows by the plastic strain along the
// pull, the threshold (on the compressive scale, n times the tensile
// stress) decays as s0 exp(-A kappa) with A = (s0 / n) / (Gt / L), and the
// tensile stress dissipates Gt / L per unit volume on the way to zero.
TEST_F(PlasticStep, StrainHardeningTypeDissipatesTheTensileEnergy) {
  cmod->HARTYP(1) = 2;
  const double n = 10.0, s0 = 3.0, Gt = 0.1, Gc = 5.0, L = 20.0;
  P(1) = 3e4, P(7) = s0, P(20) = n;
  P(8) = 2, P(12) = 0, P(13) = Gt;   // tension: exponential, automatic slope
  P(14) = 2, P(18) = 0, P(19) = Gc;  // compression: the same
  cmod->FRACL = L;
  const double A = (s0 / n) / (Gt / L);
  const double g[6] = {1, -0.5, 0, -0.5, 0, 0};
  double capap = 0.0, work = 0.0, preys = s0;
  const double dp = 2e-5;
  for (int step = 0; step < 20000 && preys > 1e-9 * s0; ++step) {
    // The stress on the threshold: n sigma = preys.
    const double sigma = preys / n;
    const double sig[6] = {sigma, 0, 0, 0, 0, 0}, d[6] = {dp, -dp / 2, 0, -dp / 2, 0, 0};
    double hards = 0, hc[6], dk = 0, dfdsy = -1, dfdph = 0, hmodu = 0;
    const double before = capap;
    PLVARI(hards, sig, d, n * sigma, 1, 1, g, 2, hc, dk, dfdsy, dfdph, preys, capap);
    // The principal stresses of the trigonometric formula miss by 1e-8 of
    // the pull, and so do the tension and compression weights.
    ASSERT_NEAR(dk, dp, 1e-6 * dp) << "step " << step;
    ASSERT_NEAR(capap, before + dk, 1e-15);
    ASSERT_NEAR(preys, s0 * std::exp(-A * capap), 1e-6 * s0) << "step " << step;
    // The hardening parameter carries the slope of the threshold, -A s0
    // e^(-A k): HARDS = -DFDSY HMODU (HCAPA . g).
    hmodu = hards / (hc[0] * g[0] + hc[1] * g[1] + hc[3] * g[3]);
    ASSERT_NEAR(hmodu, -A * preys, 1e-8 * A * s0) << "step " << step;
    work += 0.5 * (sigma + preys / n) * dk;
  }
  // Trapezoidal rule on the decaying curve: error about (dp A)^2 / 12 of the
  // whole, and 1e-9 of it left beyond the last step.
  EXPECT_NEAR(work, Gt / L, 1e-6 * Gt / L);
  // Without a plastic mode 2 the capacity stands still.
  const double sig[6] = {s0 / n, 0, 0, 0, 0, 0}, d[6] = {dp, 0, 0, 0, 0, 0};
  double hards, hc[6], dk, dfdsy = -1, dfdph = 0;
  const double k0 = capap = 0.5;
  PLVARI(hards, sig, d, s0, 1, 1, g, 1, hc, dk, dfdsy, dfdph, preys, capap);
  EXPECT_EQ(capap, k0);
}

// The finite-strain correction of a uniaxial stress of 1 against its
// entries by hand in the shear modulus G and Lame constant L of the larger
// of the two moduli (its own Poisson ratio, the other where it is zero);
// the shear couplings of a general stress are symmetric.
TEST_F(PointFixture, LargeStrainCorrectionByHand) {
  struct Case {
    double E1, nu1, E2, nu2, E, nu;
  };
  for (const Case& c : {Case{1000, 0.25, 500, 0.3, 1000, 0.25}, Case{1000, 0.0, 500, 0.3, 1000, 0.3},
                        Case{400, 0.2, 1000, 0.3, 1000, 0.3}, Case{400, 0.2, 1000, 0.0, 1000, 0.2}}) {
    P(1) = c.E1, P(2) = c.nu1, P(37) = c.E2, P(36) = c.nu2;
    const double G = c.E / (2 * (1 + c.nu)), L = c.E * c.nu / ((1 + c.nu) * (1 - 2 * c.nu));
    const double s[6] = {1, 0, 0, 0, 0, 0};
    double D[36];
    PLRIGIL(s, D);
    auto d = [&](int r, int k) { return D[(r - 1) + 6 * (k - 1)]; };
    EXPECT_NEAR(d(1, 1), -8 * G - 4 * L, 1e-9) << c.E1;
    EXPECT_NEAR(d(2, 1), -2 * L, 1e-9);
    EXPECT_NEAR(d(1, 2), 0.0, 1e-9);
    EXPECT_NEAR(d(2, 2), -2 * L, 1e-9);
    EXPECT_NEAR(d(3, 3), -2 * G - L, 1e-9);
    EXPECT_NEAR(d(5, 5), -2 * G - L, 1e-9);
    EXPECT_NEAR(d(6, 6), -L, 1e-9);
  }
  const double s[6] = {0, 0, 0.3, 0, 0.5, 0.7};
  double D[36];
  PLRIGIL(s, D);
  const double G = 1000 / (2 * 1.2);
  EXPECT_NEAR(D[2 + 6 * 4], -G * 0.7, 1e-9);  // (3, 5)
  EXPECT_NEAR(D[4 + 6 * 2], -G * 0.7, 1e-9);  // (5, 3)
  EXPECT_NEAR(D[4 + 6 * 5], -G * 0.3, 1e-9);  // (5, 6)
  EXPECT_NEAR(D[5 + 6 * 4], -G * 0.3, 1e-9);
}

}  // namespace
