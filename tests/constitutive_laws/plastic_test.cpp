// Elasto-plastic laws 1 and 2: a shear path with linear isotropic or
// kinematic hardening through yield, unloading and reverse yield against
// the exact one-dimensional solution, the onset of yield of the five
// criteria at their closed-form uniaxial and biaxial strengths, and the
// tangent against a difference quotient of the stress update.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "constitutive/laws/laws.h"
#include "law_fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double E = 1000.0, NU = 0.25, G = E / (2 * (1 + NU)), S0 = 1.7320508075688772;  // tau_y = 1

// Von Mises (or criterion `crit`), associated flow, linear hardening H per
// unit equivalent plastic strain, kinematic modulus HK.
void setupPlastic(int crit, double H, double HK) {
  setupPoint(6);
  cmod->FLXCRIT(1) = cmod->POTSCH(1) = crit;
  cmod->TYPEFLUX(1) = 2;
  cmod->HARTYP(1) = 3;
  cmod->TOLER = 1e-6;
  prop(1) = E;
  prop(2) = NU;
  prop(7) = S0;
  prop(8) = 1.0;  // power-law curve s0 + K (c kappa)^(slot 10 / slot 20)
  prop(9) = 1.0;
  prop(10) = 1.0;
  prop(20) = 1.0;
  prop(11) = H;
  prop(12) = 1.0;  // modulus imposed
  prop(32) = HK;
  iv(4) = S0;
  iv(11) = 1.0;
  iv(9) = 1.0;  // elastic so far
}

// A material point driven by its total strain: the committed state is put
// back before every call, so a call may be a trial.
struct Point {
  int law;
  Vec strain{}, strap{}, stress{};
  double eqstr = 0.0;
  std::vector<double> vars;
  double flag = 1.0;

  explicit Point(int l) : law(l), vars(cmod->INTVAR.size()) {
    for (std::size_t i = 0; i < vars.size(); ++i) vars[i] = cmod->INTVAR(static_cast<long>(i) + 1);
  }

  Vec at(const Vec& eps, bool commit) {
    for (std::size_t i = 0; i < vars.size(); ++i) cmod->INTVAR(static_cast<long>(i) + 1) = vars[i];
    const Mat D = isoMatrix(E, NU, 6);
    Vec elastic, strap2 = strap, presg = stress;
    for (int i = 0; i < 6; ++i) elastic[i] = eps[i] - strap[i];
    Vec sigma = matVec(D, elastic, 6), sgtot = sigma, desig, stran;
    for (int i = 0; i < 6; ++i) {
      desig[i] = sigma[i] - stress[i];
      stran[i] = eps[i] - strain[i];
    }
    Mat Dm = D, I{};
    for (int i = 0; i < 6; ++i) I[i + 6 * i] = 1.0;
    double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, A = 1.0, B = 1.0, s1 = 0, s2 = 0, s3 = 0, eq = eqstr;
    double fl = cmod->INTVAR(9);
    if (law == 1)
      ECUAA(sigma.data(), const_cast<double*>(eps.data()), strap2.data(), F, B, A, Dm.data(), I.data(),
            I.data(), I.data(), I.data(), s1, s2, s3, sgtot.data(), tangentBlock(), fl);
    else if (law == 3)
      ECUAC(sigma.data(), presg.data(), strap2.data(), stran.data(), F, B, A, Dm.data(), I.data(), I.data(),
            I.data(), s1, s2, s3, sgtot.data(), tangentBlock(), fl);
    else
      ECUAB(sigma.data(), desig.data(), presg.data(), strap2.data(), F, B, A, eq, Dm.data(), I.data(),
            I.data(), I.data(), s1, s2, s3, sgtot.data(), tangentBlock(), fl);
    if (commit) {
      strain = eps;
      strap = strap2;
      stress = sgtot;
      eqstr = eq;
      flag = fl;
      cmod->INTVAR(9) = fl;
      for (std::size_t i = 0; i < vars.size(); ++i) vars[i] = cmod->INTVAR(static_cast<long>(i) + 1);
    }
    return sgtot;
  }
};

// Exact shear response of linear mixed hardening: yield radius tau_y + H/3
// times the accumulated plastic shear, back stress HK/3 times the plastic
// shear (Prager on the tensor strain).
struct ShearReference {
  double H, HK, gp = 0.0, acc = 0.0;
  double at(double gamma) {
    const double trial = G * (gamma - gp), xi = trial - HK / 3.0 * gp,
                 r = S0 / std::sqrt(3.0) + H / 3.0 * acc;
    if (std::fabs(xi) > r) {
      const double dg = (std::fabs(xi) - r) / (G + H / 3.0 + HK / 3.0);
      gp += xi > 0 ? dg : -dg;
      acc += dg;
    }
    return G * (gamma - gp);
  }
};

TEST(PlasticLaws, ShearPathThroughYieldUnloadingAndReverseYield) {
  struct Case {
    int law;
    double H, HK;
  } cases[] = {{1, 300.0, 0.0}, {1, 0.0, 300.0}, {1, 0.0, 0.0},
               {2, 300.0, 0.0}, {2, 0.0, 300.0}, {2, 0.0, 0.0}};
  const double gy = 1.0 / G;
  std::vector<double> path;
  for (int k = 1; k <= 16; ++k) path.push_back(0.25 * gy * k);    // to 4 gy
  for (int k = 15; k >= -16; --k) path.push_back(0.25 * gy * k);  // to -4 gy
  for (int k = -15; k <= 0; ++k) path.push_back(0.25 * gy * k);   // back to 0
  for (const auto& c : cases) {
    SCOPED_TRACE("law " + std::to_string(c.law) + " H " + std::to_string(c.H) + " HK " +
                 std::to_string(c.HK));
    setupPlastic(2, c.H, c.HK);
    Point p(c.law);
    ShearReference ref{c.H, c.HK};
    int plastic = 0;
    for (double g : path) {
      const Vec s = p.at({0, 0, g, 0, 0, 0}, true);
      const double want = ref.at(g);
      // Returns stop within 1e-10 sigma0 of the surface (TOLER 1e-6).
      EXPECT_NEAR(s[2], want, 1e-8) << "gamma " << g;
      for (int i : {0, 1, 3, 4, 5}) EXPECT_NEAR(s[i], 0.0, 1e-8);
      if (p.flag == 0.0) ++plastic;
    }
    EXPECT_GT(plastic, 20);
    EXPECT_NEAR(p.strap[2], ref.gp, 1e-8);
  }
}

// The onset of yield of every criterion at its closed-form strength: 0.1
// percent below is elastic, 0.1 percent above plastic. Strengths with
// sigma0 the compressive strength, R = 10 (slot 20), friction angle 30 deg:
// Mohr-Coulomb and Lubliner-Oller tension sigma0/R; Drucker-Prager tension
// sigma0 (3 - 3s)/(3 + s), biaxial compression sigma0 (3 - 3s)/(3 - 5s);
// Lubliner-Oller biaxial compression sigma0 (1 - a)/(1 - 2a).
TEST(PlasticLaws, YieldOnsetAtTheClosedFormStrengths) {
  const double s = 0.5, R = 10.0, a = 0.12;
  struct Case {
    const char* name;
    int crit;
    Vec dir;  // unit stress state
    double strength;
  } cases[] = {
      {"Tresca uniaxial tension", 1, {1, 0, 0, 0, 0, 0}, S0},
      {"Tresca equibiaxial tension", 1, {1, 1, 0, 0, 0, 0}, S0},
      {"Tresca pure shear", 1, {0, 0, 1, 0, 0, 0}, S0 / 2},
      {"von Mises uniaxial compression", 2, {0, 0, 0, -1, 0, 0}, S0},
      {"von Mises equibiaxial tension", 2, {1, 0, 0, 1, 0, 0}, S0},
      {"von Mises pure shear", 2, {0, 0, 0, 0, 1, 0}, S0 / std::sqrt(3.0)},
      {"Mohr-Coulomb uniaxial compression", 3, {-1, 0, 0, 0, 0, 0}, S0},
      {"Mohr-Coulomb uniaxial tension", 3, {0, 1, 0, 0, 0, 0}, S0 / R},
      {"Mohr-Coulomb equibiaxial compression", 3, {-1, -1, 0, 0, 0, 0}, S0},
      {"Drucker-Prager uniaxial compression", 4, {0, 0, 0, -1, 0, 0}, S0},
      {"Drucker-Prager uniaxial tension", 4, {1, 0, 0, 0, 0, 0}, S0 * (3 - 3 * s) / (3 + s)},
      {"Drucker-Prager equibiaxial compression", 4, {-1, 0, 0, -1, 0, 0}, S0 * (3 - 3 * s) / (3 - 5 * s)},
      {"Lubliner-Oller uniaxial compression", 5, {0, -1, 0, 0, 0, 0}, S0},
      {"Lubliner-Oller uniaxial tension", 5, {1, 0, 0, 0, 0, 0}, S0 / R},
      {"Lubliner-Oller equibiaxial compression", 5, {-1, -1, 0, 0, 0, 0}, S0 * (1 - a) / (1 - 2 * a)},
  };
  const Mat C = [] {  // compliance of the isotropic matrix
    Mat Dm = isoMatrix(E, NU, 6), Ci{};
    INVMTX(6, Dm.data(), Ci.data());
    return Ci;
  }();
  for (int law : {1, 2})
    for (const auto& c : cases)
      for (double k : {0.999, 1.001}) {
        SCOPED_TRACE(std::string(c.name) + " law " + std::to_string(law) + " at " + std::to_string(k));
        setupPlastic(c.crit, 0.0, 0.0);
        prop(20) = prop(26) = R;  // the potential is the yield function
        prop(23) = prop(27) = a;
        iv(2) = iv(3) = std::asin(s);  // friction and dilatancy angles
        Point p(law);
        Vec sig;
        for (int i = 0; i < 6; ++i) sig[i] = k * c.strength * c.dir[i];
        const Vec eps = matVec(C, sig, 6);
        const Vec out = p.at(eps, true);
        if (k < 1) {
          EXPECT_EQ(p.flag, 1.0);
          for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], sig[i], 1e-12 * S0);
        } else {
          EXPECT_EQ(p.flag, 0.0);
          double moved = 0.0;
          for (int i = 0; i < 6; ++i) moved += std::fabs(out[i] - sig[i]);
          EXPECT_GT(moved, 1e-6 * S0);
        }
      }
}

// After a plastic step the tangent is the derivative of the stress update
// for a further loading increment (forward difference from the committed
// state; continuum and algorithmic tangents agree for an infinitesimal step).
TEST(PlasticLaws, TangentMatchesForwardDifferenceOfTheUpdate) {
  struct Case {
    int law;
    double H, HK;
    Vec eps;
  } cases[] = {{1, 300.0, 0.0, {0.004, -0.001, 0.003, 0.0005, 0.001, -0.002}},
               {1, 0.0, 300.0, {0.004, -0.001, 0.003, 0.0005, 0.001, -0.002}},
               {2, 300.0, 0.0, {0.004, -0.001, 0.003, 0.0005, 0.001, -0.002}},
               {2, 0.0, 300.0, {0.004, -0.001, 0.003, 0.0005, 0.001, -0.002}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("law " + std::to_string(c.law));
    setupPlastic(2, c.H, c.HK);
    cmod->TOLER = 1e-9;
    Point p(c.law);
    for (int k = 1; k <= 8; ++k) {
      Vec e;
      for (int i = 0; i < 6; ++i) e[i] = c.eps[i] * k / 8;
      p.at(e, true);
    }
    ASSERT_EQ(p.flag, 0.0);
    const Mat D = blockMatrix(tangentBlock(), 6);
    // Direction of further loading: along the last strain increment.
    Mat fd{};
    // A loading step of 1e-7 along the path, perturbed by 1e-10 in each
    // component: every perturbed step still loads.
    const double h = 1e-7, dh = 1e-10;
    Vec e0 = p.strain;
    for (int i = 0; i < 6; ++i) e0[i] += h * c.eps[i] / 0.004;
    const Vec s0 = p.at(e0, false);
    for (int n = 0; n < 6; ++n) {
      Vec e = e0;
      e[n] += dh;
      const Vec sp = p.at(e, false);
      for (int m = 0; m < 6; ++m) fd[m + 6 * n] = (sp[m] - s0[m]) / dh;
    }
    // 1e-4: the loading step turns the normal by about 4e-5 (3G h / sigma), the
    // rounding of the quotient is about 1e-8.
    EXPECT_LT(relGap(D.data(), fd.data(), 36), 1e-4);
  }
}

}  // namespace

// Law 3: a step below the threshold returns the trial stress and leaves the
// plastic strain.
TEST(PlasticLaws, Law3ElasticStep) {
  setupPlastic(2, 300.0, 0.0);
  cmod->INTSCH(1) = 3;
  prop(34) = 1.0;
  iv(5) = 300.0;
  iv(9) = 1.0;
  Point p(3);
  const double gy = 1.0 / G;
  for (double g : {0.25 * gy, 0.5 * gy, 0.9 * gy}) {
    const Vec s = p.at({0, 0, g, 0, 0, 0}, true);
    EXPECT_NEAR(s[2], G * g, 1e-12);
    EXPECT_EQ(p.strap[2], 0.0);
    EXPECT_EQ(p.flag, 0.0);
    EXPECT_EQ(iv(12), iv(4));
  }
}

// Softening steeper than the elastic shear stiffness (3G + H < 0) makes the
// correction factor negative: law 1 cannot move the stress and stops after
// its 9001 corrections, naming the point.
TEST(PlasticLaws, Law1StopsWhenTheReturnCannotMove) {
  setupPlastic(2, -5000.0, 0.0);
  Point p(1);
  const std::string msg = stopMessage([&] { p.at({0, 0, 2.0 / G, 0, 0, 0}, true); });
  EXPECT_NE(msg.find("  >>>>  >>>>  DETENIDO EN -ECUAA- "), std::string::npos) << msg;
  EXPECT_NE(msg.find("0.7000E+01  0.3000E+01"), std::string::npos) << msg;
}
