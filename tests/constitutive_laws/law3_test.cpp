// Law 3, von Mises with linear isotropic and kinematic hardening: uniaxial
// stress and pure shear paths through yield, unloading and reverse yield
// against the exact one-dimensional solution (stress, hardening variable,
// dissipated energy), and the tangent against a central difference of the
// stress update.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "constitutive/laws/laws.h"
#include "law_fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double E = 1000.0, NU = 0.25, G = E / (2 * (1 + NU)), S0 = 1.7320508075688772;  // tau_y = 1
constexpr double DVOLB = 0.25;  // point volume: the run totals carry it

void setupLaw3(int N, int kind, double H0, double HKIN) {
  setupPoint(N, kind);
  cmod->INTSCH(1) = 3;
  cmod->FLXCRIT(1) = cmod->POTSCH(1) = 2;
  prop(1) = E;
  prop(2) = NU;
  prop(7) = S0;
  prop(32) = HKIN;
  prop(34) = 1.0;
  iv(4) = S0;
  iv(5) = H0;
  iv(11) = 1.0;
  iv(9) = 1.0;
}

// A point driven by its total strain; the committed state is put back
// before every call, so a call may be a trial.
struct Point {
  int N;
  Vec strain{}, strap{}, stress{};
  std::vector<double> vars;
  double damvol = 0.0, disene = 0.0, voldam = 0.0;

  explicit Point(int n) : N(n), vars(cmod->INTVAR.size()) { save(); }
  void save() {
    for (std::size_t i = 0; i < vars.size(); ++i) vars[i] = cmod->INTVAR(static_cast<long>(i) + 1);
  }

  Vec at(const Vec& eps, bool commit) {
    for (std::size_t i = 0; i < vars.size(); ++i) cmod->INTVAR(static_cast<long>(i) + 1) = vars[i];
    const Mat D = isoMatrix(E, NU, N);
    Vec elastic{}, strap2 = strap, presg = stress, stran{};
    for (int i = 0; i < N; ++i) {
      elastic[i] = eps[i] - strap[i];
      stran[i] = eps[i] - strain[i];
    }
    Vec sigma = matVec(D, elastic, N), sgtot{};
    Mat Dm = D, I{};
    for (int i = 0; i < N; ++i) I[i + N * i] = 1.0;
    double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, A = 1.0, B = DVOLB, s1 = 0, s2 = 0, s3 = 0;
    double fl = cmod->INTVAR(9);
    ECUAC(sigma.data(), presg.data(), strap2.data(), stran.data(), F, A, B, Dm.data(), I.data(), I.data(),
          I.data(), s1, s2, s3, sgtot.data(), tangentBlock(), fl);
    EXPECT_EQ(fl, 0.0);  // the law marks every step as not elastic
    if (commit) {
      strain = eps;
      strap = strap2;
      stress = sgtot;
      damvol += s1;
      disene += s2;
      voldam += s3;
      cmod->INTVAR(9) = fl;
      save();
    }
    return sgtot;
  }
};

// Exact one-dimensional response of linear mixed hardening in the stress and
// strain measures of the path: modulus M, initial radius R0, isotropic slope
// HI on the accumulated plastic strain, back stress HB times the plastic
// strain. Keeps the plastic work too.
struct Reference {
  double M, R0, HI, HB, p = 0.0, acc = 0.0, work = 0.0;
  double at(double x) {
    const double xi = M * (x - p) - HB * p, r = R0 + HI * acc;
    if (std::fabs(xi) > r) {
      const double dg = (std::fabs(xi) - r) / (M + HI + HB);
      p += xi > 0 ? dg : -dg;
      acc += dg;
      work += M * (x - p) * (xi > 0 ? dg : -dg);
    }
    return M * (x - p);
  }
};

// Uniaxial stress along xx: the free strains yy and zz are found by Newton
// on the law's own tangent, which converges only if that tangent is right.
Vec uniaxial(Point& p, double exx, Vec guess) {
  const int a = 1, b = 3;  // yy and zz in both orders
  Vec e = guess;
  e[0] = exx;
  for (int it = 0; it < 30; ++it) {
    const Vec s = p.at(e, false);
    if (std::fabs(s[a]) + std::fabs(s[b]) < 1e-13 * S0) {
      p.at(e, true);
      return e;
    }
    const double* T = tangentBlock();
    const double Jaa = T[a * p.N + a], Jab = T[a * p.N + b], Jba = T[b * p.N + a], Jbb = T[b * p.N + b];
    const double det = Jaa * Jbb - Jab * Jba;
    e[a] -= (Jbb * s[a] - Jab * s[b]) / det;
    e[b] -= (Jaa * s[b] - Jba * s[a]) / det;
  }
  ADD_FAILURE() << "lateral stresses not cleared at exx = " << exx;
  return e;
}

TEST(Law3, UniaxialAndShearPathsThroughYieldUnloadingAndReverseYield) {
  struct Case {
    int N, kind;
    double H0, HKIN;
    int comp;  // 0: uniaxial stress along xx; else the shear component driven
  } cases[] = {{6, 6, 300.0, 0.0, 0},   {6, 6, 0.0, 300.0, 0},  {6, 6, 150.0, 150.0, 0}, {6, 6, 0.0, 0.0, 0},
               {6, 6, 300.0, 0.0, 2},   {6, 6, 0.0, 300.0, 5},  {6, 6, 150.0, 150.0, 4}, {6, 6, 0.0, 0.0, 2},
               {4, 4, 150.0, 150.0, 0}, {4, 4, 150.0, 150.0, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "N " << k.N << " H0 " << k.H0 << " HKIN " << k.HKIN << " comp " << k.comp);
    setupLaw3(k.N, k.kind, k.H0, k.HKIN);
    Point p(k.N);
    const bool shear = k.comp != 0;
    // Shear: tau = G gamma, radius S0 / sqrt 3; a plastic shear gamma_p is an
    // equivalent strain gamma_p / sqrt 3 and a back stress HKIN / 3 gamma_p.
    Reference ref =
        shear ? Reference{G, S0 / std::sqrt(3.0), k.H0 / 3.0, k.HKIN / 3.0} : Reference{E, S0, k.H0, k.HKIN};
    const double xy = ref.R0 / ref.M, toEq = shear ? 1.0 / std::sqrt(3.0) : 1.0;
    std::vector<double> path;
    for (int i = 1; i <= 16; ++i) path.push_back(0.25 * xy * i);    // to 4 xy
    for (int i = 15; i >= -16; --i) path.push_back(0.25 * xy * i);  // to -4 xy
    Vec guess{};
    for (double x : path) {
      const double expect = ref.at(x);
      Vec s;
      if (shear) {
        Vec e{};
        e[k.comp] = x;
        s = p.at(e, true);
      } else {
        guess = uniaxial(p, x, guess);
        s = p.stress;
      }
      const int c = shear ? k.comp : 0;
      // 1e-12: the return is closed-form; only rounding separates the two.
      ASSERT_NEAR(s[c], expect, 1e-12 * ref.R0) << "at " << x / xy << " yield strains";
      for (int i = 0; i < k.N; ++i) {
        if (i == c) continue;
        EXPECT_NEAR(s[i], 0.0, 1e-12 * ref.R0) << "component " << i;
      }
      EXPECT_NEAR(iv(1), ref.acc * toEq, 1e-12 * xy);
      EXPECT_NEAR(iv(4), S0 + k.H0 * ref.acc * toEq, 1e-12 * S0);
      EXPECT_EQ(iv(5), k.H0);
      EXPECT_EQ(iv(12), iv(4));
    }
    // The dissipated energy of backward Euler is sum(sigma_n+1 . d eps_p).
    EXPECT_NEAR(p.disene, DVOLB * ref.work, 1e-10 * DVOLB * ref.work);
    EXPECT_GT(p.voldam, 0.0);
  }
}

// The stored tangent is the derivative of the stress update: a central
// difference of the update around a plastic step (mixed hardening, all
// components strained) and around an elastic one.
TEST(Law3, TangentIsTheDerivativeOfTheUpdate) {
  struct Case {
    int N, kind;
    double scale;  // of the last strain step: 1 further loading, -1 unloading
  } cases[] = {{6, 6, 1.0}, {4, 4, 1.0}, {6, 6, -1.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "N " << k.N << " scale " << k.scale);
    setupLaw3(k.N, k.kind, 150.0, 100.0);
    Point p(k.N);
    const double y = S0 / E;
    const Vec e1 = {2.0 * y, -0.7 * y, 1.3 * y, -0.4 * y, 0.9 * y, -1.1 * y};
    const Vec turn = {0.3 * y, 0.8 * y, -0.5 * y, 0.2 * y, 0.6 * y, 0.4 * y};
    p.at(e1, true);
    ASSERT_GT(iv(1), 0.0);
    Vec e2;
    for (int i = 0; i < 6; ++i) e2[i] = e1[i] + k.scale * (0.3 * e1[i] + 0.1 * turn[i]);
    p.at(e2, false);
    const double before = iv(1);
    EXPECT_EQ(before > p.vars[0], k.scale > 0.0);
    const Mat T = blockMatrix(tangentBlock(), k.N);
    const Mat fd = centralDifference([&](const Vec& e) { return p.at(e, false); }, e2, k.N, 1e-6 * y);
    // 1e-7: the difference quotient's truncation (h^2 against a curvature of
    // order 1 in y) and rounding (1e-16 / 1e-6) are both far below it.
    EXPECT_LT(relGap(T.data(), fd.data(), k.N * k.N), 1e-7);
  }
}

}  // namespace
