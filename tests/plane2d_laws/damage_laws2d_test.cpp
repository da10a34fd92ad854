// Equivalent-stress damage law: softening functions at hand-computed values,
// the length limit against the energy per unit area, and a uniaxial tension
// path through peak, softening and unloading that dissipates Gf per unit
// crack area; the damage-plasticity laws against the damage law alone and a
// radial return by hand.
#include <cmath>
#include <string>
#include <vector>

#include "law_point.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk::test2d {
namespace {

class DamageLaws2D : public LawPoint {
 protected:
  // E = 30000, n = 10, r0 = 30 (tensile strength 3), Gf = 0.1, length L.
  void material(double L, int softening) {
    SetUp();
    setup(4, 3, 30000.0, 0.0);
    mdl.NCRIT(1) = 5;
    mdl.PROPS(1, 30) = 30.0, mdl.PROPS(1, 31) = 10.0, mdl.PROPS(1, 54) = 0.1, mdl.PROPS(1, 51) = softening;
    m2d.VAREL.allocate(7);
    m2d.VAREL(1) = L;
    convergedWord(8) = 30.0, convergedWord(11) = 1.0;
    ctl->KRESL = 2;
  }
};

TEST_F(DamageLaws2D, SofteningFunctionsAtHandValues) {
  material(10.0, 2);
  // g = G / L = 0.01: A = 1 / (E n^2 g / r0^2 - 1/2) = 0.0304568528.
  EXPECT_NEAR(expSoftening2D(60.0, 30.0, 10.0, 30000.0, 0.01), 1.0 - 0.5 * std::exp(-0.030456852791878174),
              1e-12);
  EXPECT_NEAR(expSoftening2D(30.0, 30.0, 10.0, 30000.0, 0.01), 0.0, 1e-15);
  // Linear: H = -r0^2 / (2 E n^2 g) = -0.015, d = (1 - r0/tau) / (1 + H).
  EXPECT_NEAR(linSoftening2D(60.0, 30.0, 10.0, 30000.0, 0.01), 0.5 / 0.985, 1e-12);
  testsupport::ScratchDir dir("dam2d");
  EXPECT_THROW(linSoftening2D(2001.0, 30.0, 10.0, 30000.0, 0.01), rt::RunStop);
  EXPECT_NE(ctl->STOP_TEXT.find("MODELO NO DEFINIDO"), std::string::npos);
}

TEST_F(DamageLaws2D, LengthLimitIsTheEnergyPerArea) {
  // 2 E n^2 Gf / r0^2 = 666.7: an element of 100 softens (A = 0.353 > 0),
  // one of 700 cannot.
  testsupport::ScratchDir dir("dam2d");
  for (double L : {100.0, 700.0}) {
    material(L, 2);
    const double A = 1.0 / (30000.0 * 100.0 * (0.1 / L) / 900.0 - 0.5);
    try {
      step({2e-4, 0, 0, 0});
      EXPECT_GT(A, 0.0) << L;
    } catch (const rt::RunStop&) {
      EXPECT_LT(A, 0.0) << L;
      EXPECT_NE(ctl->STOP_TEXT.find("MAYOR QUE EL LIMITE"), std::string::npos);
    }
  }
}

TEST_F(DamageLaws2D, UniaxialTensionPeakSofteningUnloadingAndFractureEnergy) {
  for (int softening : {1, 2}) {
    const double L = 10.0, E = 30000.0, ft = 3.0, Gf = 0.1;
    material(L, softening);
    const double ey = ft / E;
    double peak = 0.0, dPrev = 0.0;
    const int n = 4000;
    // Linear softening ends at tau = 2000 (d = 1); the exponential tail has
    // spent all but exp(-6) of its energy at 200 times the peak strain.
    const double eEnd = softening == 1 ? 2000.0 / (10.0 * E) : 200.0 * ey;
    double eps = 0.0;
    for (int k = 0; k <= n; ++k) {
      eps = ey + (eEnd - ey) * k / n;
      const Vec s = step({eps, 0, 0, 0});
      commit();
      peak = std::max(peak, s[0]);
      const double d = word(6);
      // Softening branch: sigma = (1 - d) E eps with d of the equivalent stress n E eps.
      const double tau = 10.0 * E * eps;
      const double dx =
          softening == 1
              ? std::min(1.0, (1.0 - 30.0 / tau) / (1.0 - 900.0 / (2 * E * 100.0 * Gf / L)))
              : 1.0 - (30.0 / tau) * std::exp((1.0 - tau / 30.0) / (E * 100.0 * (Gf / L) / 900.0 - 0.5));
      EXPECT_NEAR(s[0], (1.0 - dx) * E * eps, 1e-9 * ft) << softening << " step " << k;
      EXPECT_GE(d, dPrev);
      dPrev = d;
    }
    EXPECT_NEAR(peak, ft, 1e-3 * ft) << softening;
    // Dissipated energy per unit volume times the length: Gf per unit area
    // (rectangle rule over the damage steps).
    EXPECT_NEAR(word(7) * L, Gf, 0.01 * Gf) << softening;
    // Unloading to half the strain: the secant, damage kept, and the secant
    // as the tangent (the derivative of the stress), marked as not elastic;
    // a broken point (linear softening to its end) keeps the elastic one.
    const double d = word(6);
    const bool broken = d >= 1.0;
    const Vec s = step({eps / 2, 0, 0, 0});
    EXPECT_NEAR(s[0], (1.0 - d) * E * eps / 2, 1e-12 * E * eps);
    EXPECT_NEAR(tangent[0], (broken ? 1.0 : 1.0 - d) * E, 1e-9 * E);
    EXPECT_EQ(word(9), broken ? 1.0 : 0.0);
    EXPECT_EQ(word(6), d);
  }
}

TEST_F(DamageLaws2D, LoadingTangentIsTheDamagedSecant) {
  material(10.0, 2);
  step({2e-4, 0, 0, 0});
  const double d = word(6);
  ASSERT_GT(d, 0.0);
  EXPECT_EQ(word(9), 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(tangent[i + 4 * j], (1 - d) * D[i + 4 * j], 1e-9 * D[0]);
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

class IterativeDamage2D : public LawPoint {
 protected:
  // Von Mises threshold 30 falling linearly with the normalised dissipation
  // in tension and compression; Gt = Gc = 1 per unit area.
  void material(double L, int ntype = 3, double nu = 0.0) {
    SetUp();
    setup(5, ntype, 30000.0, nu);
    mdl.NCRIT(1) = mdl.NCRIP(1) = 2;
    mdl.PROPS(1, 7) = 30.0, mdl.PROPS(1, 20) = 1.0, mdl.PROPS(1, 13) = 1.0, mdl.PROPS(1, 19) = 1.0;
    mdl.PROPS(1, 10) = mdl.PROPS(1, 16) = 1.0;  // exponents; switches 0: coefficient -base
    m2d.VAREL.allocate(7);
    m2d.VAREL(1) = L;
    convergedWord(4) = 30.0, convergedWord(8) = 30.0, convergedWord(11) = 1.0;
    ctl->KRESL = 2, ctl->TOLER = 1e-6;
  }
};

TEST_F(IterativeDamage2D, TensionPathSpendsTheEnergyPerUnitArea) {
  const double L = 10.0, E = 30000.0, ey = 30.0 / E;
  material(L);
  double dissipated = 0.0, peak = 0.0;
  for (int k = 0; k <= 4000 && word(6) < 0.9; ++k) {
    const double eps = ey * (1.0 + 0.01 * k), D0 = word(6, 1);
    const Vec s = step({eps, 0, 0, 0});
    commit();
    peak = std::max(peak, s[0]);
    dissipated += 0.5 * E * eps * eps * (word(6) - D0);
    // The damaged stress stays on the threshold.
    if (word(6) > 0.0) {
      EXPECT_NEAR((1.0 - word(6)) * E * eps, word(4), 1e-4) << k;
    }
  }
  EXPECT_NEAR(peak, 30.0, 1e-9);
  // The normalised dissipation is the energy spent over the energy of the
  // unit area spread on the element's length; the threshold reaches 0 with it.
  const double kappa = word(10);
  EXPECT_GT(kappa, 0.5);
  EXPECT_NEAR(dissipated * L, kappa * 1.0, 0.02 * kappa);
  EXPECT_NEAR(word(4), 30.0 * (1.0 - kappa), 1e-6);
}

// Law 5 with linear thresholds r = s0 (1 - kappa) and Gt = Gc, on radial
// strain paths (uniaxial stress or strain, its reverse, shear) that load past
// the peak, unload partly, reload past the largest yield value, reverse
// through zero past it and come back, in plane stress, plane strain and
// axisymmetry. Along a direction the stress is t S, its von Mises value
// F = |t| F1, its elastic energy c F^2 and the kappa rate the law weighs the
// damage with alpha / g (alpha = F / Sa per sign present among the in-plane
// principal stresses). Then g dkappa = alpha c F^2 dD with D = 1 - r / F
// integrates to r = s0 (g - b F) / (g - b s0), b = alpha c s0, at the largest
// F reached: the point carries r / Fmax times the trial stress.
TEST_F(IterativeDamage2D, RadialPathsFollowTheClosedFormThroughUnloadingReloadingAndReversal) {
  const double E = 30000.0, nu = 0.25, s0 = 30.0, L = 5.0, g = 1.0 / L;
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  struct Case {
    int ntype;
    const char* path;
    Vec dir;
  };
  const Case cases[] = {
      {3, "uniaxial stress", {1, -nu, 0, 0}},   {3, "shear", {0, 0, 1, 0}},
      {4, "uniaxial strain", {1, 0, 0, 0}},     {4, "shear", {0, 0, 1, 0}},
      {5, "uniaxial stress", {1, -nu, 0, -nu}}, {5, "shear", {0, 0, 1, 0}},
  };
  // In units of the strain at which the direction's F reaches s0; the
  // reverse direction runs the same path negated.
  const std::vector<double> turns = {0.0, 3.0, 1.5, 5.0, 0.0, -7.0, 0.0};
  for (const Case& c : cases)
    for (double sense : {1.0, -1.0}) {
      SCOPED_TRACE("type " + std::to_string(c.ntype) + " " + c.path + (sense > 0 ? "" : " reversed"));
      material(L, c.ntype, nu);
      Vec S{};
      const Mat Dm = c.ntype == 3 ? elasticMatrix(E, nu, 3) : Mat{};
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          const double dij = c.ntype == 3
                                 ? (i < 3 && j < 3 ? Dm[i + 4 * j] : 0.0)
                                 : (i == 2 || j == 2 ? (i == j ? mu : 0.0) : lam + (i == j ? 2 * mu : 0.0));
          S[i] += dij * c.dir[j];
        }
      const auto vonMises = [](const Vec& v) {
        return std::sqrt(0.5 * ((v[0] - v[1]) * (v[0] - v[1]) + (v[1] - v[3]) * (v[1] - v[3]) +
                                (v[3] - v[0]) * (v[3] - v[0])) +
                         3 * v[2] * v[2]);
      };
      const double F1 = vonMises(S), m = (S[0] + S[1]) / 2, q = std::hypot((S[0] - S[1]) / 2, S[2]);
      const double p1 = m + q, p2 = m - q, Sa = std::abs(p1) + std::abs(p2);
      const int signs = (std::max(p1, p2) > 1e-9 * Sa) + (std::min(p1, p2) < -1e-9 * Sa);
      double W1 = 0.0;
      for (int i = 0; i < 4; ++i) W1 += 0.5 * c.dir[i] * S[i];
      const double b = F1 / Sa * signs * W1 / (F1 * F1) * s0, t0 = s0 / F1;
      double Fmax = 0.0, Dprev = 0.0, Frprev = s0, kprev = 0.0;
      for (std::size_t leg = 1; leg < turns.size(); ++leg) {
        const int n = 24;
        for (int k = 1; k <= n; ++k) {
          const double t = sense * t0 * (turns[leg - 1] + (turns[leg] - turns[leg - 1]) * k / n);
          Vec eps{};
          for (int i = 0; i < 4; ++i) eps[i] = t * c.dir[i];
          const Vec out = step(eps);
          commit();
          Fmax = std::max(Fmax, std::abs(t) * F1);
          const double share = Fmax > s0 ? s0 * (g - b * Fmax) / (g - b * s0) / Fmax : 1.0;
          for (int i = 0; i < ctl->NSTRE; ++i)
            EXPECT_NEAR(out[i], share * t * S[i], 1e-6 * s0)
                << "leg " << leg << " step " << k << " comp " << i;
          // Damage and kappa never fall, nor the yield value where damage resumes.
          const double D = word(6), Fr = word(4) / (1.0 - D);
          EXPECT_GE(D, Dprev);
          EXPECT_GE(word(10), kprev);
          EXPECT_GE(Fr, Frprev * (1 - 1e-12));
          Dprev = D, Frprev = Fr, kprev = word(10);
        }
      }
      EXPECT_GT(Dprev, 0.5);  // well down the softening branch
    }
}

// A mixed stress state weighs the tension and compression curves: the slope
// handed on is the derivative of the weighted threshold, for exponents that
// make a coefficient differ from a slope.
TEST_F(IterativeDamage2D, ThresholdSlopeIsTheDerivativeOfTheWeightedCurves) {
  material(10.0);
  mdl.PROPS(1, 20) = 2.0;
  mdl.PROPS(1, 10) = 2.0, mdl.PROPS(1, 16) = 0.5;
  mdl.PROPS(1, 18) = 1.0, mdl.PROPS(1, 17) = -12.0;  // an imposed compression coefficient
  const double RT = 0.7, RC = 0.3;
  for (double k : {0.1, 0.4, 0.8}) {
    const double h = 1e-6;
    double r, H, rp, rm, dummy;
    DAEQUI_V2D(r, H, RT, RC, k);
    DAEQUI_V2D(rp, dummy, RT, RC, k + h);
    DAEQUI_V2D(rm, dummy, RT, RC, k - h);
    EXPECT_NEAR(H, (rp - rm) / (2 * h), 1e-6 * (1 + std::abs(H))) << k;
  }
}

TEST_F(IterativeDamage2D, LengthLimitIsTheEnergyPerArea) {
  // 2 E Gc / s0^2 = 66.7: a 10-long element damages, a 70-long one cannot.
  testsupport::ScratchDir dir("dam2d");
  for (double L : {10.0, 70.0}) {
    material(L);
    try {
      step({2e-3, 0, 0, 0});
      EXPECT_LT(L, 66.7);
      EXPECT_GT(word(6), 0.0);
    } catch (const rt::RunStop&) {
      EXPECT_GT(L, 66.7);
      EXPECT_NE(ctl->STOP_TEXT.find("MAYOR QUE EL LIMITE"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

using CoupledLaws2D = LawPoint;

TEST_F(CoupledLaws2D, PlasticStepStartsOnTheDamagedThreshold) {
  // Law 13: the damage step leaves the threshold where the damaged trial
  // stress lies, so its plastic step stays elastic and the law returns the
  // stress of the damage law alone.
  for (auto [coupled, alone] : {std::pair{13, 5}}) {
    Vec stresses[2];
    for (int pass = 0; pass < 2; ++pass) {
      SetUp();
      setup(pass == 0 ? coupled : alone, 3, 30000.0, 0.0);
      mdl.NCRIT(1) = mdl.NCRIP(1) = alone == 4 ? 5 : 2, mdl.NFLUG(1) = 2, mdl.NHARD(1) = 3;
      mdl.PROPS(1, 30) = 30.0, mdl.PROPS(1, 31) = 10.0, mdl.PROPS(1, 54) = 0.1;                   // law 4
      mdl.PROPS(1, 7) = 30.0, mdl.PROPS(1, 20) = 1.0, mdl.PROPS(1, 13) = mdl.PROPS(1, 19) = 1.0;  // law 5
      mdl.PROPS(1, 10) = mdl.PROPS(1, 16) = 1.0, mdl.PROPS(1, 8) = 1.0, mdl.PROPS(1, 12) = 1.0;
      mdl.PROPS(1, 9) = 1.0, mdl.PROPS(1, 11) = 0.0, mdl.PROPS(1, 23) = 0.1;
      m2d.VAREL.allocate(7);
      m2d.VAREL(1) = 10.0;
      convergedWord(4) = 30.0, convergedWord(8) = 30.0, convergedWord(11) = 1.0;
      ctl->KRESL = 2, ctl->TOLER = 1e-6;
      for (double f : {0.5, 1.0, 1.5, 2.0}) {
        stresses[pass] = step({f * 1.2e-3, 0, 0, 0});
        commit();
      }
    }
    EXPECT_GT(word(6), 0.0) << alone;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(stresses[0][i], stresses[1][i], 1e-9) << coupled << " " << i;
  }
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

class DamagePlasticity2D : public LawPoint {
 protected:
  // Law 12 with the exponential softening of law 4: E = 30000, r0 = 30,
  // L = 10 and Gf chosen so that A = 1 / (E n^2 g / r0^2 - 1/2) = 0.03046 for
  // the given n. No hardening curve: the plastic threshold stays put.
  void material(int law, int ntype, double nu, int crit, double n, double Gf) {
    SetUp();
    setup(law, ntype, 30000.0, nu);
    mdl.NCRIT(1) = mdl.NCRIP(1) = crit, mdl.NFLUG(1) = 2, mdl.NHARD(1) = 3, mdl.NMATX(1) = 1;
    mdl.PROPS(1, 30) = 30.0, mdl.PROPS(1, 31) = n, mdl.PROPS(1, 54) = Gf, mdl.PROPS(1, 51) = 2;
    mdl.PROPS(1, 7) = 20.0, mdl.PROPS(1, 20) = 1.0, mdl.PROPS(1, 23) = 0.1;
    m2d.VAREL.allocate(7);
    m2d.VAREL(1) = 10.0;
    convergedWord(4) = 20.0, convergedWord(8) = 30.0, convergedWord(11) = 1.0;
    ctl->KRESL = 2, ctl->TOLER = 1e-6;
  }
  double softened(double tau, double n, double Gf) const {
    return 1.0 - (30.0 / tau) * std::exp((1.0 - tau / 30.0) / (30000.0 * n * n * (Gf / 10.0) / 900.0 - 0.5));
  }
};

TEST_F(DamagePlasticity2D, PlasticCriterionBelowTheDamagedThresholdLeavesTheDamageLawAlone) {
  // Lubliner-Oller with R = 1, alpha = 0.1 gives F = s in uniaxial tension,
  // while the damage sees tau = n s = 10 s: the plastic step compares s with
  // (1 - d) 10 s and stays elastic while d < 0.9. Law 12 is then law 4:
  // sigma = (1 - d) E eps, through peak, softening and unloading.
  const double E = 30000.0, n = 10.0, Gf = 0.1;
  const std::vector<double> path{0.5e-4, 1.0e-4, 1.5e-4, 2.0e-4, 3.0e-4, 1.5e-4, 0.5e-4};
  std::vector<Vec> out[2];
  for (int pass = 0; pass < 2; ++pass) {
    material(pass == 0 ? 12 : 4, 3, 0.0, 5, n, Gf);
    double r = 30.0;
    for (double eps : path) {
      out[pass].push_back(step({eps, 0, 0, 0}));
      commit();
      r = std::max(r, n * E * eps);
      const double d = r > 30.0 ? softened(r, n, Gf) : 0.0;
      ASSERT_LT(d, 0.9);
      EXPECT_NEAR(word(6), d, 1e-12) << pass << " at " << eps;
      EXPECT_NEAR(out[pass].back()[0], (1.0 - d) * E * eps, 1e-9) << pass << " at " << eps;
      for (int i : {1, 2}) EXPECT_NEAR(out[pass].back()[i], 0.0, 1e-9) << pass << " at " << eps;
      for (double p : plastic) EXPECT_EQ(p, 0.0) << pass << " at " << eps;
    }
  }
  for (std::size_t k = 0; k < path.size(); ++k)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[0][k][i], out[1][k][i], 1e-9) << k << " " << i;
}

TEST_F(DamagePlasticity2D, SharedCriterionReturnsTheEffectiveStressToTheDamagedThreshold) {
  // Von Mises for both steps, plane strain: tau is the von Mises stress of
  // the effective trial stress, the plastic step starts from (1 - d) tau and
  // is perfectly plastic, so its return is radial: the mean stress stays and
  // the deviator shrinks by (1 - d). The point stress is (1 - d) times that,
  // and the plastic strain grows by d dev / 2G. Hand recursion along a
  // uniaxial strain path, the plastic strain feeding the next trial.
  const double E = 30000.0, nu = 0.2, G = E / (2 * (1 + nu)), n = 1.0, Gf = 10.0;
  material(12, 4, nu, 2, n, Gf);
  const Mat De = elasticMatrix(E, nu, 4);
  Vec ep{};
  double r = 30.0, d = 0.0, W = 0.0;
  // After the flow in x, a stretch in y raises the equivalent stress again:
  // the damage then grows on a state that carries plastic strain.
  for (int k = 1; k <= 16; ++k) {
    const Vec eps{std::min(k, 12) * 0.4e-3, std::max(k - 12, 0) * 1.5e-3, 0, 0};
    Vec tr{}, dev{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) tr[i] += De[i + 4 * j] * (eps[j] - ep[j]);
    const double p = (tr[0] + tr[1] + tr[3]) / 3.0;
    dev = {tr[0] - p, tr[1] - p, tr[2], tr[3] - p};
    const double tau =
        std::sqrt(3.0 * (dev[2] * dev[2] + (dev[0] * dev[0] + dev[1] * dev[1] + dev[3] * dev[3]) / 2));
    // The energy the damage spends is the integral of psi dd over the step,
    // psi the elastic energy of the effective trial state (whose strain is
    // the total strain less the plastic strain it starts from) taken to
    // grow as tau^2 over the step: psi0 / tau^2 times the integral of t^2 dd
    // along the curve from the old threshold (midpoint sums).
    double psi0 = 0.0;
    for (int i = 0; i < 4; ++i) psi0 += 0.5 * (eps[i] - ep[i]) * tr[i];
    if (tau >= r) {
      double I = 0.0;
      const int m = 20000;
      for (int j = 0; j < m; ++j) {
        const double a = r + (tau - r) * j / m, b = r + (tau - r) * (j + 1) / m;
        I += (a + b) * (a + b) / 4 * (softened(b, n, Gf) - (a > 30.0 ? softened(a, n, Gf) : 0.0));
      }
      r = tau, W += psi0 / (tau * tau) * I, d = softened(tau, n, Gf);
    }
    const Vec s = step(eps);
    commit();
    Vec expect{};
    for (int i = 0; i < 4; ++i) expect[i] = (1.0 - d) * ((i == 2 ? 0.0 : p) + (1.0 - d) * dev[i]);
    for (int i : {0, 1, 3}) ep[i] += d * dev[i] / (2 * G);
    EXPECT_NEAR(word(6), d, 1e-12) << "step " << k;
    EXPECT_NEAR(word(7), W, 1e-7 * W + 1e-15) << "step " << k;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(s[i], expect[i], 1e-6 * 30.0) << "step " << k << " component " << i;
      EXPECT_NEAR(plastic[i], ep[i], 1e-9 * eps[0]) << "step " << k << " component " << i;
    }
    if (k == 1) {
      // Below both thresholds: the elastic answer and tangent.
      ASSERT_LT(tau, 20.0);
      for (int i = 0; i < 16; ++i) EXPECT_NEAR(tangent[i], De[i], 1e-9 * E) << i;
    }
  }
  EXPECT_GT(d, 0.2);
  EXPECT_GT(W, 0.0);
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

using ViscoDamage2D = LawPoint;

TEST_F(ViscoDamage2D, FirstLoadingStepDamagesAsTheEquivalentStressLaw) {
  // From rest, with no parallel spring and a long relaxation time, one step
  // beyond the peak gives (1 - d) D eps with the damage of the exponential
  // softening of the same equivalent stress.
  Vec s[2];
  for (int law : {11, 4}) {
    SetUp();
    setup(law, 3, 30000.0, 0.0);
    mdl.NCRIT(1) = 5;
    mdl.PROPS(1, 30) = 30.0, mdl.PROPS(1, 31) = 10.0, mdl.PROPS(1, 13) = mdl.PROPS(1, 54) = 0.1;
    mdl.PROPS(1, 50) = 1e6, mdl.PROPS(1, 49) = 0.0, ctl->DTIME = 1e-6;
    m2d.VAREL.allocate(7);
    m2d.VAREL(1) = 10.0;
    convergedWord(8) = 30.0;
    s[law == 4] = step({3e-4, 0, 0, 0});
  }
  EXPECT_GT(word(6), 0.0);
  EXPECT_NEAR(s[0][0], s[1][0], 1e-9 * 30000.0 * 3e-4);
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

using MisalignmentLaw2D = LawPoint;

TEST_F(MisalignmentLaw2D, MechanismsMixedByTheAffectedFraction) {
  // Without extra stresses both mechanisms are the equivalent-stress law;
  // an extra transverse stress s1 adds damage to the misalignment
  // mechanism only, weighted by the affected fraction w.
  auto run = [&](int law, double w, double s1) {
    SetUp();
    setup(law, 3, 30000.0, 0.2);
    mdl.NCRIT(1) = 5;
    mdl.PROPS(1, 30) = 30.0, mdl.PROPS(1, 31) = 10.0, mdl.PROPS(1, 54) = 0.1;
    m2d.VAREL.allocate(7), m2d.FIBUCK.allocate(1, 1, 6);
    m2d.VAREL(1) = 10.0, m2d.FIBUCK(1, 1, 4) = w;
    convergedWord(8) = 30.0, convergedWord(13) = s1;
    const Vec s = step({2e-4, 0, 0, 0});
    return std::pair{s[0], word(6)};
  };
  const auto [s4, d4] = run(4, 0, 0);
  ASSERT_GT(d4, 0.0);
  for (double w : {0.0, 0.3, 1.0}) {
    const auto [s, d] = run(21, w, 0.0);
    EXPECT_NEAR(d, d4, 1e-12) << w;
    EXPECT_NEAR(s, s4, 1e-9) << w;
  }
  // Mechanism 1 alone (w = 1) sees (sxx - nu s1, syy + s1): its damage is
  // that of law 4 at that stress.
  const double s1 = 1.0;
  const auto [sw1, dw1] = run(21, 1.0, s1);
  const Vec trial{D[0] * 2e-4, D[1] * 2e-4, 0, 0};  // plane stress, nu = 0.2
  const double tau = principalEquivalent2D(Vec{trial[0] - 0.2 * s1, trial[1] + s1, 0, 0}.data(), 10.0);
  EXPECT_NEAR(dw1, expSoftening2D(tau, 30.0, 10.0, 30000.0, 0.01), 1e-12);
  EXPECT_NEAR(sw1, (1 - dw1) * trial[0], 1e-9);
  const auto [sh, dh] = run(21, 0.5, s1);
  EXPECT_NEAR(dh, 0.5 * dw1 + 0.5 * d4, 1e-12);
}

TEST_F(MisalignmentLaw2D, MisalignmentLengthLimitIsTheEnergyPerArea) {
  // 2 E n^2 Gf / r0^2 = 666.7 for the misalignment length of word 17.
  testsupport::ScratchDir dir("mis2d");
  for (double L1 : {100.0, 700.0}) {
    SetUp();
    setup(21, 3, 30000.0, 0.2);
    mdl.NCRIT(1) = 5;
    mdl.PROPS(1, 30) = 30.0, mdl.PROPS(1, 31) = 10.0, mdl.PROPS(1, 54) = 0.1;
    m2d.VAREL.allocate(7), m2d.FIBUCK.allocate(1, 1, 6);
    m2d.VAREL(1) = 10.0, m2d.FIBUCK(1, 1, 4) = 0.5;
    convergedWord(8) = 30.0, convergedWord(17) = L1;
    try {
      step({2e-4, 0, 0, 0});
      EXPECT_LT(L1, 666.7);
    } catch (const rt::RunStop&) {
      EXPECT_GT(L1, 666.7);
      EXPECT_NE(ctl->STOP_TEXT.find("DESALINEACION MAYOR QUE EL LIMITE"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zelk::test2d
