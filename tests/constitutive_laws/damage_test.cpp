// Isotropic damage law 4: uniaxial tension through the peak, softening,
// unloading and reloading against the closed-form curves, the energy
// dissipated per unit crack area, the length limit, and the zero state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "constitutive/laws/laws.h"
#include "law_fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double E = 1000.0, FT = 2.0, GF = 0.05;  // tensile strength FT, fracture energy per area

struct Setting {
  const char* name;
  int crit;       // 2 von Mises, 6 weighted principal stresses, 7 energy norm
  bool linear;    // softening curve
  double weight;  // slot 31
};

// Material of the case, characteristic length L from the element card.
void setupDamage(const Setting& s, double L) {
  setupPoint(6);
  cmod->FLXCRIT(1) = s.crit;
  cmod->FRACL = L;
  cmod->KRESL = 1;
  prop(1) = E;
  prop(2) = 0.0;
  // The threshold in the units of the criterion: the tensile strength scaled
  // by the weight, or by 1/sqrt(E) for the energy norm.
  prop(30) = s.crit == 7 ? FT / std::sqrt(E) : FT * s.weight;
  prop(31) = s.weight;
  prop(51) = s.linear ? 1.0 : 2.0;
  prop(54) = GF;
  iv(8) = prop(30);  // the database starts the threshold at the strength
}

struct Step {
  double stress, flag, dissipated;
};

// One call at uniaxial strain eps (Poisson's ratio 0: uniaxial stress).
// One call of a damage law (4 or 5 share their arguments) at strain eps
// from the point's current variables, isotropic with Poisson's ratio nu.
struct DamageCall {
  Vec stress, caller;  // result, and what the law left in the caller's trial stress
  double flag, dissipated;
};
using DamageLawFn = void (*)(double*, double*, double*, double*, double&, double&, double*, double*, double*,
                             double&, double&, double&, double*, double*, double&);
DamageCall callDamage(DamageLawFn law, const Vec& eps, double nu, double V = 1.0) {
  const Mat D = isoMatrix(E, nu, 6);
  Vec strain = eps, sigma = matVec(D, eps, 6), sgtot = sigma, strap{};
  double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, I[36] = {}, Dm[36];
  for (int i = 0; i < 6; ++i) I[i + 6 * i] = 1.0;
  std::copy(D.begin(), D.end(), Dm);
  double A = 1.0, B = V, s1 = 0, s2 = 0, s3 = 0, flag = 9.0;
  law(sigma.data(), strain.data(), strap.data(), F, A, B, Dm, I, I, s1, s2, s3, sgtot.data(), tangentBlock(),
      flag);
  return {sgtot, sigma, flag, s2};
}

Step pull(double eps, double V = 1.0) {
  const DamageCall c = callDamage(DEGRAA, {eps, 0, 0, 0, 0, 0}, 0.0, V);
  EXPECT_EQ(c.caller[0], c.stress[0]) << "the caller's stress is the nominal stress";
  return {c.stress[0], c.flag, c.dissipated};
}

// Closed-form uniaxial stress of a band of length L at strain eps on the
// first loading: linear elastic to the strength, then the softening curve
// that dissipates GF / L per unit volume.
double closedForm(bool linear, double L, double eps) {
  const double e0 = FT / E, g = GF / L;
  if (eps <= e0) return E * eps;
  if (linear) {
    const double eu = 2.0 * g / FT;
    if (eps < eu) return FT * (eu - eps) / (eu - e0);
    // Beyond the end of the line the law holds the damage just below 1.
    return E * eps * (e0 / eu) * (1e-5 / 0.99999) / (1.0 - e0 / eu);
  }
  const double A = 1.0 / (g * E / (FT * FT) - 0.5);
  return FT * std::exp(A * (1.0 - eps / e0));
}

const Setting SETTINGS[] = {
    {"von Mises, exponential", 2, false, 1.0}, {"von Mises, linear", 2, true, 1.0},
    {"principal, exponential", 6, false, 1.0}, {"principal, weight 3", 6, false, 3.0},
    {"principal, linear", 6, true, 1.0},       {"energy norm, exponential", 7, false, 1.0},
    {"energy norm, linear", 7, true, 1.0},
};

// Loading to full softening: the stress follows the closed form (peak at the
// tensile strength), an unloading and reloading follow the damaged secant,
// and the energy dissipated, summed by the law, is GF / L per unit volume.
TEST(DamageLaw4, UniaxialTensionFollowsClosedFormAndDissipatesFractureEnergy) {
  const double L = 5.0, e0 = FT / E;
  for (const auto& s : SETTINGS) {
    SCOPED_TRACE(s.name);
    setupDamage(s, L);
    double dissipated = 0.0, peak = 0.0, worstGap = 0.0;
    const int steps = 6000;
    const double last = s.linear ? 2.2 * (2.0 * GF / L / FT) : 30.0 * e0;
    for (int k = 1; k <= steps; ++k) {
      const double eps = last * k / steps;
      const Step st = pull(eps);
      dissipated += st.dissipated;
      peak = std::max(peak, st.stress);
      worstGap = std::max(worstGap, std::fabs(st.stress - closedForm(s.linear, L, eps)));
      EXPECT_EQ(st.flag, eps < e0 * (1 - 1e-12) ? 1.0 : 0.0) << eps;
      if (k == steps / 3) {
        // Unload to half the strain and reload: elastic on the damaged secant.
        const double d = iv(6), tau = iv(8), before = dissipated;
        for (double back : {0.5 * eps, 0.8 * eps, eps * (1 - 1e-9)}) {
          const Step u = pull(back);
          EXPECT_NEAR(u.stress, (1 - d) * E * back, 1e-12 * E * eps);
          EXPECT_EQ(u.flag, 1.0);
          dissipated += u.dissipated;
        }
        EXPECT_EQ(iv(8), tau);
        EXPECT_EQ(dissipated, before);
      }
    }
    // Loading steps land on the curve up to rounding (the principal stresses
    // of the trigonometric solution carry about 1e-8); the grid passes the
    // peak strain within one step.
    EXPECT_LT(worstGap, 1e-7 * FT);
    EXPECT_NEAR(peak, FT, E * last / steps);
    // Rectangle rule over 6000 steps: the dissipation sum is first order in
    // the damage step, 0.2 percent here.
    EXPECT_NEAR(dissipated, GF / L, 2e-3 * GF / L);
    EXPECT_NEAR(iv(7), dissipated, 1e-12) << "the point's dissipated energy density";
  }
}

// A one-element crack band without a length on the element card: a brick of
// edge h with 2 x 2 x 2 points dissipates GF times its cross-section h^2.
TEST(DamageLaw4, OneElementBandWithoutCardLengthDissipatesFractureEnergyPerCrackArea) {
  struct Case {
    int nnode, ngaus, points;
  } cases[] = {{8, 2, 8}, {8, 1, 1}, {4, 2, 4}};
  const double h = 10.0;
  for (const auto& c : cases) {
    SCOPED_TRACE("points " + std::to_string(c.points));
    setupDamage(SETTINGS[2], 0.0);
    cmod->ELVAR(5) = c.nnode;
    cmod->ELVAR(6) = c.ngaus;
    const double V = h * h * h / c.points;  // each point's share of a regular element
    double total = 0.0;
    for (int k = 1; k <= 6000; ++k) total += pull(30.0 * FT / E * k / 6000, V).dissipated;
    EXPECT_NEAR(total * c.points, GF * h * h, 3e-3 * GF * h * h);
  }
}

// Softening needs A > 0, that is L < 2 E GF n^2 / tau0^2 (GF per unit area);
// at and beyond that length the run stops naming the length and the limit.
TEST(DamageLaw4, LengthLimitIsThatOfPositiveSoftening) {
  for (const auto& s : {SETTINGS[0], SETTINGS[3], SETTINGS[5]}) {
    SCOPED_TRACE(s.name);
    const double limit = 2.0 * E * GF / (FT * FT);
    setupDamage(s, 0.999 * limit);
    EXPECT_LT(pull(1.5 * FT / E).stress, FT) << "softening just inside the limit";
    setupDamage(s, 1.001 * limit);
    const std::string msg = stopMessage([] { pull(0.5 * FT / E); });
    EXPECT_NE(msg.find("CHARACTERISTIC LENGTH OF THE ELEMENT BEYOND LIMIT"), std::string::npos) << msg;
    EXPECT_NE(msg.find("0.2502E+02  0.2500E+02"), std::string::npos) << msg;  // L, then the limit 25
  }
}

TEST(DamageLaw4, ExponentialCurveRefusesAGivenSofteningModulus) {
  setupDamage(SETTINGS[0], 20.0);
  prop(53) = 1.0;
  const std::string msg = stopMessage([] { pull(3.0 * FT / E); });
  EXPECT_NE(msg.find("  >>>> IT IS NOT POSSIBLE WITH A PROPS(NUMAT,53)=0"), std::string::npos) << msg;
}

// A zero state has no direction: every criterion answers zero stress, an
// elastic step, and keeps its threshold and damage finite, also where the
// threshold has not been started.
TEST(DamageLaw4, ZeroStrainIsElasticForEveryCriterion) {
  for (const auto& s : SETTINGS)
    for (bool started : {true, false}) {
      SCOPED_TRACE(std::string(s.name) + (started ? "" : ", threshold at 0"));
      setupDamage(s, 20.0);
      if (!started) iv(8) = 0.0;
      const Step st = pull(0.0);
      EXPECT_EQ(st.stress, 0.0);
      EXPECT_EQ(st.flag, 1.0);
      EXPECT_EQ(iv(8), started ? prop(30) : 0.0);
      EXPECT_EQ(iv(6), 0.0);
      const Mat D = isoMatrix(E, 0.0, 6);
      EXPECT_EQ(blockMatrix(tangentBlock(), 6), D) << "undamaged elastic tangent";
    }
}

}  // namespace

namespace {

// Stress of law 4 at strain eps from the point's committed variables (put
// back first), with the tangent left in the tangent block.
Vec damageAt(const std::vector<double>& vars, const Vec& eps) {
  for (std::size_t i = 0; i < vars.size(); ++i) cmod->INTVAR(static_cast<long>(i) + 1) = vars[i];
  return callDamage(DEGRAA, eps, 0.2).stress;
}

std::vector<double> snapshot() {
  std::vector<double> v(cmod->INTVAR.size());
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = cmod->INTVAR(static_cast<long>(i) + 1);
  return v;
}

}  // namespace

// In a damaging step the tangent is the derivative of the stress update for
// a further loading increment: analytical for the yield criteria and the
// energy norm, numerical for the principal stresses.
TEST(DamageLaw4, DamagingTangentMatchesForwardDifference) {
  const Vec path{0.004, -0.001, 0.002, 0.0005, 0.001, -0.0015};
  // Into the softening branch, and (scale 3) past the end of the linear
  // curves, where the damage stays at its cap.
  for (const double scale : {0.6, 3.0})
    for (const auto& s : SETTINGS) {
      SCOPED_TRACE(std::string(s.name) + ", scale " + std::to_string(scale));
      setupDamage(s, 5.0);
      prop(2) = 0.2;
      cmod->KRESL = 2;
      // Along the path, then one committed step.
      for (int k = 1; k <= 4; ++k) {
        Vec e;
        for (int i = 0; i < 6; ++i) e[i] = path[i] * k / 4 * scale;
        damageAt(snapshot(), e);
      }
      ASSERT_GT(iv(6), 0.0);
      Vec base;
      for (int i = 0; i < 6; ++i) base[i] = path[i] * scale * (1 + 1e-7);
      const std::vector<double> vars = snapshot();
      const Vec s0 = damageAt(vars, base);
      const Mat T = blockMatrix(tangentBlock(), 6);
      Mat fd{};
      const double dh = 1e-11;
      for (int n = 0; n < 6; ++n) {
        Vec e = base;
        e[n] += dh;
        const Vec sp = damageAt(vars, e);
        for (int m = 0; m < 6; ++m) fd[m + 6 * n] = (sp[m] - s0[m]) / dh;
      }
      // 1e-4: the difference quotient here; the numerical tangent of the
      // principal criterion takes forward steps of 1e-6 on strains of 2e-3,
      // so it carries about 5e-4 of its own.
      EXPECT_LT(relGap(T.data(), fd.data(), 36), s.crit == 6 ? 2e-3 : 1e-4);
    }
}

namespace {

// Law 5 with the linear threshold curve (1 - kappa) sigma0 in tension and
// compression and the von Mises measure: in uniaxial tension its softening
// is linear and ends at 2 g / sigma0.
void setupLaw5(double L) {
  setupPoint(6);
  cmod->FLXCRIT(1) = cmod->POTSCH(1) = 2;
  cmod->FRACL = L;
  cmod->TOLER = 1e-10;
  prop(1) = E;
  prop(7) = FT;
  prop(8) = prop(14) = 1.0;
  prop(13) = prop(19) = GF;
  iv(4) = iv(8) = FT;
  iv(11) = 1.0;
}

DamageCall law5(const Vec& eps) { return callDamage(DEGRAB, eps, 0.0); }

}  // namespace

// The threshold iteration settles on the linear softening of the closed
// form; the energy dissipated is the work done less the elastic energy that
// a secant unloading gives back. The iteration contracts by eps / eps_u per
// pass, so the path stops at 0.9 eps_u.
TEST(DamageLaw5, UniaxialTensionSoftensLinearlyAndDissipatesByEnergyBalance) {
  const double L = 5.0, e0 = FT / E, eu = 2.0 * GF / L / FT, last = 0.9 * eu;
  setupLaw5(L);
  cmod->TOLER = 1e-9;
  double dissipated = 0.0, worst = 0.0, stress = 0.0;
  const int steps = 4000;
  for (int k = 1; k <= steps; ++k) {
    const double eps = last * k / steps;
    const DamageCall st = law5({eps, 0, 0, 0, 0, 0});
    dissipated += st.dissipated;
    stress = st.stress[0];
    const double want = eps <= e0 ? E * eps : FT * (eu - eps) / (eu - e0);
    worst = std::max(worst, std::fabs(stress - want));
  }
  // Each step settles the threshold on the energy of its own end: first
  // order in the step, 1e-3 of the strength over 4000 steps.
  EXPECT_LT(worst, 1e-3 * FT);
  const double work = 0.5 * FT * e0 + 0.5 * (FT + stress) * (last - e0);
  EXPECT_NEAR(dissipated, work - 0.5 * stress * last, 3e-3 * GF / L);
  EXPECT_NEAR(iv(7), dissipated, 1e-12);
}

// The same path on the eight points of a brick of edge h = L with 2 x 2 x 2
// points and no length on the element card: the band takes the element's
// edge, not the point's (half of it, which would end the softening before
// 0.9 eu).
TEST(DamageLaw5, BrickBandWithoutCardLengthSoftensOverTheElementEdge) {
  const double h = 5.0, e0 = FT / E, eu = 2.0 * GF / h / FT, last = 0.9 * eu;
  setupLaw5(0.0);
  cmod->TOLER = 1e-9;
  cmod->ELVAR(5) = 8;
  cmod->ELVAR(6) = 2;
  double dissipated = 0.0, stress = 0.0;
  const int steps = 4000;
  for (int k = 1; k <= steps; ++k) {
    const DamageCall st = callDamage(DEGRAB, {last * k / steps, 0, 0, 0, 0, 0}, 0.0, h * h * h / 8);
    dissipated += 8 * st.dissipated;
    stress = st.stress[0];
  }
  EXPECT_NEAR(stress, FT * (eu - last) / (eu - e0), 1e-3 * FT);
  const double work = 0.5 * FT * e0 + 0.5 * (FT + stress) * (last - e0);
  EXPECT_NEAR(dissipated, h * h * h * (work - 0.5 * stress * last), 3e-3 * GF * h * h);
}

// A loading stress whose components cancel (xx = -yy) is a valid state and
// damages; only a stress with no component at all has nothing to load.
TEST(DamageLaw5, OnlyAnAllZeroTrialStressStops) {
  setupLaw5(5.0);
  const double e = 1.2 * FT / E / std::sqrt(3.0);
  const DamageCall st = law5({e, -e, 0, 0, 0, 0});
  EXPECT_EQ(st.flag, 0.0);
  EXPECT_GT(iv(6), 0.0);
  setupLaw5(5.0);
  iv(8) = 0.0;
  const std::string msg = stopMessage([] { law5({0, 0, 0, 0, 0, 0}); });
  EXPECT_NE(msg.find("DETENIDO EN -DEGRAB- no hay paso elastico"), std::string::npos) << msg;
}

// A loading step whose threshold would lower the damage (here a stored
// threshold above the damaged one and no iteration, TOLER = 0) keeps the
// damage and dissipates nothing.
TEST(DamageLaw5, RefusedDamageUpdateDissipatesNothing) {
  setupLaw5(5.0);
  cmod->TOLER = 0.0;
  iv(6) = 0.5;
  iv(8) = FT;
  iv(4) = 0.8 * FT;
  const DamageCall st = law5({1.01 * FT / E, 0, 0, 0, 0, 0});
  EXPECT_EQ(st.flag, 0.0);
  EXPECT_EQ(iv(6), 0.5);
  EXPECT_EQ(st.dissipated, 0.0);
  EXPECT_EQ(iv(7), 0.0);
  EXPECT_NEAR(st.stress[0], 0.5 * 1.01 * FT, 1e-12);
  // The loading tangent is the secant (1 - d) D: the threshold iteration
  // has no derivative to offer.
  const Mat D = isoMatrix(E, 0.0, 6), T = blockMatrix(tangentBlock(), 6);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(T[i], 0.5 * D[i], 1e-12);
}

// Under cyclic loading the strength is divided by the point's fatigue
// factor: damage starts at f times the strength and follows the curve of
// tau / f; the stored threshold is scaled back by f.
TEST(DamageLaw4, FatigueFactorLowersTheStrength) {
  setupDamage(SETTINGS[0], 5.0);
  cmod->ICYCL = 1;
  cmod->IINCS = 1;
  cmod->IITER = 2;
  cmod->NORMA_FAT_M.allocate(4);
  cmod->VARFAT(6) = 0.8;
  const double g = GF / 5.0, A = 1.0 / (g * E / (FT * FT) - 0.5);
  EXPECT_EQ(pull(0.79 * FT / E).flag, 1.0);
  const double eps = 0.9 * FT / E, tau = E * eps / 0.8;
  const Step st = pull(eps);
  const double d = 1.0 - FT / tau * std::exp(A * (1.0 - tau / FT));
  EXPECT_EQ(st.flag, 0.0);
  EXPECT_NEAR(iv(6), d, 1e-12);
  EXPECT_NEAR(st.stress, (1.0 - d) * E * eps, 1e-12);
  EXPECT_NEAR(iv(12), 0.8 * (1.0 - d) * tau, 1e-12);
}

// Linear softening with the modulus given (slot 53 set, no fracture energy):
// the stress falls from the strength with that slope, and no length limit
// applies, since no energy is regularised.
TEST(DamageLaw4, GivenSofteningModulusSetsThePostPeakSlope) {
  setupDamage(SETTINGS[1], 0.0);
  prop(53) = 1.0;
  prop(52) = -250.0;
  prop(54) = 0.0;
  const double e0 = FT / E;
  for (double eps : {0.5 * e0, 1.2 * e0, 1.5 * e0, 2.0 * e0}) {
    const double want = eps <= e0 ? E * eps : FT + prop(52) * (eps - e0);
    EXPECT_NEAR(pull(eps).stress, want, 1e-12) << eps;
  }
}

// ---- the damage laws with a pressure term (no law number selects them) ----

namespace {

using PressureLawFn = void (*)(double*, double*, double*, double&, double&, double*, double*, double*,
                               double&, double&, double&, double*, double*, double&);

// One call of DEGRAAIP or DEGRAIP at strain eps, isotropic with nu.
DamageCall callWithPressure(PressureLawFn law, const Vec& eps, double nu) {
  const Mat D = isoMatrix(E, nu, 6);
  Vec strain = eps, sgtot = matVec(D, eps, 6), strap{};  // the caller's trial stress, as the laws get it
  double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, I[36] = {}, Dm[36];
  for (int i = 0; i < 6; ++i) I[i + 6 * i] = 1.0;
  std::copy(D.begin(), D.end(), Dm);
  double A = 1.0, B = 1.0, s1 = 0, s2 = 0, s3 = 0, flag = 9.0;
  law(strain.data(), strap.data(), F, A, B, Dm, I, I, s1, s2, s3, sgtot.data(), tangentBlock(), flag);
  return {sgtot, strain, flag, s2};
}

struct PressureCase {
  const char* name;
  DamageLawFn law;
  PressureLawFn withPressure;
  void (*setup)();
  double pull;  // a damaging strain in a single step, in strains at the strength
  double nu;
};

const PressureCase PRESSURE_CASES[] = {
    {"law 4", DEGRAA, DEGRAAIP, [] { setupDamage(SETTINGS[0], 5.0); }, 1.5, 0.2},
    {"law 5", DEGRAB, DEGRAIP, [] { setupLaw5(5.0); }, 1.01, 0.0},
};

}  // namespace

// Nothing sets the pressure factor: each routine is then its law on the
// elastic stress of the strain, bit for bit, also on a damaging step.
TEST(DamageWithPressure, WithoutThePressureFactorEachIsItsLaw) {
  for (const PressureCase& c : PRESSURE_CASES) {
    SCOPED_TRACE(c.name);
    // Up to just below the threshold, then one damaging step.
    const Vec before{0.99 * FT / E, 0, 0, 0, 0, 0}, eps{c.pull * FT / E, 0, 0, 0, 0, 0};
    c.setup();
    callDamage(c.law, before, c.nu);
    const DamageCall want = callDamage(c.law, eps, c.nu);
    const double d = iv(6), gamma = iv(7);
    ASSERT_GT(d, 0.0) << "a damaging step";
    c.setup();
    callWithPressure(c.withPressure, before, c.nu);
    const DamageCall got = callWithPressure(c.withPressure, eps, c.nu);
    EXPECT_EQ(got.stress, want.stress);
    EXPECT_EQ(got.flag, want.flag);
    EXPECT_EQ(iv(6), d);
    EXPECT_EQ(iv(7), gamma);
  }
}

// With a pressure factor p and the damage d of an elastic step, the law
// sees eps - d P / K on the normal components (P = p times property 30,
// K the bulk modulus) and P d comes back on them:
// sigma = (1 - d) D (eps - d P / K delta) + P d delta.
TEST(DamageWithPressure, PressureTermShiftsTheNormalStrainsAndStresses) {
  const double nu = 0.2, d = 0.3, K = E / (3 * (1 - 2 * nu));
  for (const PressureCase& c : PRESSURE_CASES) {
    SCOPED_TRACE(c.name);
    c.setup();
    prop(2) = nu;
    cmod->PRESFAC = 0.5;
    iv(6) = d;
    iv(4) = iv(8) = 1e6;  // far below the threshold: an elastic step
    const double P = 0.5 * prop(30);
    const Vec eps{0.2 * FT / E, -0.1 * FT / E, 0.05 * FT / E, 0.03 * FT / E, 0.02 * FT / E, -0.04 * FT / E};
    const DamageCall got = callWithPressure(c.withPressure, eps, nu);
    cmod->PRESFAC = 0.0;
    const double delta[6] = {1, 1, 0, 1, 0, 0};
    Vec shifted = eps;
    for (int i = 0; i < 6; ++i) shifted[i] -= d * P / K * delta[i];
    const Vec elastic = matVec(isoMatrix(E, nu, 6), shifted, 6);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(got.stress[i], (1 - d) * elastic[i] + P * d * delta[i], 1e-12 * FT) << "component " << i;
    EXPECT_EQ(iv(6), d);
  }
}
