// The iteration on a shallow two-bar truss (von Mises truss) whose element
// forces the test computes from the exact bar kinematics: arc-length
// (displacement) control through both limit points, the reactions in the
// order of the fixity records, the stop at the iteration limit under a load
// above the limit load, and the constraints of the arc-length types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "iteration_fixture.h"
#include "solid3d/iteration/iteration.h"

namespace zelk::testing3d {
namespace {

// Supports at (-a, 0, 0) and (a, 0, 0), apex at (0, 0, h); node 4 only
// completes the element and is held everywhere.
constexpr double kA = 1.0, kH = 0.5, kEA = 1000.0, kSpringY = 1.0e4;
const double kL0 = std::sqrt(kA * kA + kH * kH);

// Load factor of the unit downward apex load in equilibrium at apex
// deflection w (downward), and the bar force there.
double exactFactor(double w) {
  const double L = std::sqrt(kA * kA + (kH - w) * (kH - w));
  return 2.0 * kEA * (kL0 - L) / kL0 * (kH - w) / L;
}
double exactBarForce(double w) {
  const double L = std::sqrt(kA * kA + (kH - w) * (kH - w));
  return kEA * (L - kL0) / kL0;
}

class Truss : public IterationModel {
 protected:
  void SetUp() override {
    IterationModel::SetUp();
    make({{-kA, 0, 0}, {0, 0, kH}, {kA, 0, 0}, {0, 1, 0}}, {{4, 1, {1, 2, 3, 4}}});
    // Out of node order, with a record of code 0 (the apex) in between.
    fixities({{4, {1, 1, 1}}, {2, {0, 0, 0}}, {3, {1, 1, 1}}, {1, {1, 1, 1}}});
    BASE5O_V3D(1);
    elm->RLOAD(6, 1) = -1.0;  // apex, z
    BASE5I_V3D(1);
    useSolver([this](int) { bars(true); });
    ctl->TOLER = 1e-10;
    ctl->MITER = 20;
    ctl->KRESL = 2;
    ctl->DFACT = 0.0;
    ctl->FACTA = 0.0;
  }

  double x(int node, int m) { return mdl.COORD(m, node) + mdl.TDISP(dof(node, m), 1); }

  // Bar forces into ELOAD (tangent into ESTIF when asked) of the element in hand.
  void bars(bool tangent) {
    std::vector<double> f(12, 0.0);
    for (int s : {1, 3}) {
      double d[3], L = 0.0;
      for (int m = 1; m <= 3; ++m) d[m - 1] = x(2, m) - x(s, m), L += d[m - 1] * d[m - 1];
      L = std::sqrt(L);
      double L0 = 0.0;
      for (int m = 1; m <= 3; ++m) L0 += std::pow(mdl.COORD(m, 2) - mdl.COORD(m, s), 2);
      L0 = std::sqrt(L0);
      const double N = kEA * (L - L0) / L0;
      for (int m = 0; m < 3; ++m) {
        f[3 + m] += N * d[m] / L;
        f[(s - 1) * 3 + m] -= N * d[m] / L;
      }
      if (!tangent) continue;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const double ni = d[i] / L, nj = d[j] / L;
          const double k = kEA / L0 * ni * nj + N / L * ((i == j ? 1.0 : 0.0) - ni * nj);
          const int a = (s - 1) * 3 + i, b = (s - 1) * 3 + j;
          elm->ESTIF(3 + i + 1, 3 + j + 1) += k;
          elm->ESTIF(a + 1, b + 1) += k;
          elm->ESTIF(3 + i + 1, b + 1) -= k;
          elm->ESTIF(a + 1, 3 + j + 1) -= k;
        }
    }
    f[4] += kSpringY * mdl.TDISP(dof(2, 2), 1);
    if (tangent) elm->ESTIF(5, 5) += kSpringY;
    if (tangent) return;
    for (int k = 1; k <= 12; ++k) elm->ELOAD(k, 1) = elm->ELOAD(k, 2) = f[k - 1];
  }

  void residual() {
    BASE5O_V3D(1);
    bars(false);
    BASE5I_V3D(1);
  }

  // One increment as the driver runs it, the increment card's load factor
  // being ctl->DFACT.
  void increment(int inc) {
    ctl->IINCS = inc;
    ctl->RMINR = 1.0000000150474662e30;
    ctl->IMINR = 0;
    ctl->FACTA += ctl->DFACT;
    BASE5O_V3D(1);
    for (int k = 1; k <= ctl->NEVAB; ++k) {
      const double d = ctl->DFACT * elm->RLOAD(k, 1);
      elm->ELOAD(k, 1) = d;
      elm->TLOAD(k) += d;
    }
    BASE5I_V3D(1);
    for (int i = 1; i <= ctl->NEQNS; ++i) mdl.DDISP(i, 1) = 0.0, mdl.FIXED(i) = ctl->DFACT * mdl.FIXEM(i);
    ctl->RATIO = ctl->REMAX = 9.999e98;
    ctl->IITER = 0;
    ctl->ICONV = 2;
    while (ctl->ICONV != 0) {
      ++ctl->IITER;
      ALGORV3D();
      SOLVER_V3D(1);
      if (ctl->IARCL != 0) ARCLE_V3D();
      UPDAT_V3D(1);
      residual();
      CONVER_V3D();
      if (ctl->IITER > ctl->MITER) break;
    }
  }
};

TEST_F(Truss, DisplacementControlTracesThroughBothLimitPoints) {
  for (int kresl : {2, 3}) {
    SCOPED_TRACE("stiffness update " + std::to_string(kresl));
    if (kresl == 3) {  // start again from the unloaded truss
      TearDown();
      SetUp();
    }
    ctl->KRESL = kresl;
    ctl->IARCL = 4;
    ctl->NODAR = 2;
    ctl->IDFAR = 3;
    const double dw = 0.05;
    ctl->ARCLN = -dw;  // apex moves down by dw in every increment
    std::vector<double> factors;
    for (int inc = 1; inc <= 19; ++inc) {
      const auto s = stopOf([&] { increment(inc); });
      ASSERT_EQ(s.status, -1) << "increment " << inc << ": " << s.message << listing();
      const double w = -mdl.TDISP(dof(2, 3), 1);
      ASSERT_NEAR(w, inc * dw, 1e-12);
      EXPECT_NEAR(mdl.TDISP(dof(2, 1), 1), 0.0, 1e-12);
      // Equilibrium on the exact path, to the tolerance of the test (1e-10
      // of the force norm, the reactions included).
      const double lam = exactFactor(w);
      EXPECT_NEAR(ctl->FACTA, lam, 1e-8 * (1.0 + std::fabs(lam))) << "w = " << w;
      factors.push_back(ctl->FACTA);
      // Reactions beside their fixity records: node 4 and the apex carry
      // none, each support half the load upwards and the bar's thrust.
      const double N = exactBarForce(w), L = std::sqrt(kA * kA + (kH - w) * (kH - w));
      for (int m = 1; m <= 3; ++m) {
        EXPECT_EQ(mdl.TREACM(1, m), 0.0);
        EXPECT_EQ(mdl.TREACM(2, m), 0.0);
      }
      EXPECT_NEAR(mdl.TREACM(3, 3), lam / 2, 1e-7);
      EXPECT_NEAR(mdl.TREACM(4, 3), lam / 2, 1e-7);
      EXPECT_NEAR(mdl.TREACM(3, 1), N * kA / L, 1e-7);
      EXPECT_NEAR(mdl.TREACM(4, 1), -N * kA / L, 1e-7);
    }
    // The load rose to the limit load, fell through zero at the flat
    // position and reached the opposite limit: the limit points lie where
    // L^3 = L0 a^2, at the load factor below.
    const double Llim = std::cbrt(kL0 * kA * kA);
    const double wlim = kH - std::sqrt(Llim * Llim - kA * kA);
    const double top = *std::max_element(factors.begin(), factors.end());
    const double bottom = *std::min_element(factors.begin(), factors.end());
    EXPECT_LE(top, exactFactor(wlim) + 1e-9);
    EXPECT_GT(top, 0.99 * exactFactor(wlim));
    EXPECT_NEAR(bottom, -top, 1e-8);
    EXPECT_NEAR(factors[9], 0.0, 1e-8);  // flat at w = h
  }
}

TEST_F(Truss, LengthControlTracesThroughBothLimitPoints) {
  // The apex moves along z alone, so a path that keeps the increment's
  // length over all DOFs steps it by the arc length: past each limit point
  // it goes on along the equilibrium curve instead of turning back onto the
  // branch it came from. Type 1 keeps the length's square linearised about
  // the increment so far; its first iteration starts on the sphere, so the
  // card's factor (there only to be overruled) leaves the steps as they are.
  struct Case {
    int type;
    double card;  // load factor of every card
    double tol;   // on the apex's step: the iteration's tolerance, and type 1's linearisation
  };
  for (const Case c : {Case{3, 0.0, 1e-9}, Case{1, 0.0, 1e-4}, Case{1, 4.0, 1e-4}}) {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", card factor " + std::to_string(c.card));
    TearDown();
    SetUp();
    ctl->IARCL = c.type;
    const double dw = 0.05;
    ctl->ARCLN = dw;
    double before = 0.0;
    for (int inc = 1; inc <= 19; ++inc) {
      ctl->DFACT = c.card;
      const auto s = stopOf([&] { increment(inc); });
      ASSERT_EQ(s.status, -1) << "increment " << inc << ": " << s.message << listing();
      ASSERT_LE(ctl->IITER, 8) << "increment " << inc;
      const double w = -mdl.TDISP(dof(2, 3), 1);
      ASSERT_NEAR(w - before, dw, c.tol * dw) << "increment " << inc;
      before = w;
      EXPECT_NEAR(ctl->FACTA, exactFactor(w), 1e-8 * (1.0 + std::fabs(exactFactor(w)))) << "w = " << w;
    }
  }
}

TEST_F(Truss, LoadAboveTheLimitStopsAtTheIterationLimit) {
  struct Case {
    int trace;
    int lines;  // iteration lines in the listing after the stop
  };
  for (const Case c : {Case{0, 1}, Case{1, 4}}) {
    SCOPED_TRACE("trace " + std::to_string(c.trace));
    TearDown();
    SetUp();
    ctl->MITER = 4;
    ctl->KRESL = 1;
    mdl.NOUTP(4) = c.trace;
    ctl->DFACT = 1.2 * exactFactor(0.2222);
    const auto s = stopOf([&] { increment(1); });
    ASSERT_NE(s.status, -1);
    EXPECT_NE(s.status, 0);
    EXPECT_EQ(ctl->IITER, 4);
    const std::string out = listing();
    EXPECT_NE(out.find(" ---> NO HAY CONVERGENCIA <-- minima norma= "), std::string::npos) << out;
    EXPECT_NE(out.find(">>>>  DETENIDO en CONVER POR FALTA DE CONVERGENCIA"), std::string::npos) << out;
    int lines = 0;
    for (std::size_t p = 0; (p = out.find("IITER.=", p)) != std::string::npos; ++p) ++lines;
    EXPECT_EQ(lines, c.lines) << out;
  }
}

TEST_F(Truss, EachArcLengthTypeMeetsItsConstraint) {
  // First iteration from rest with no card load: the solution holds the
  // reference displacement only, scaled to meet the constraint.
  const int gz = dof(2, 3);
  mdl.NPM.allocate(500, 2);
  mdl.NPM(1, 1) = 1, mdl.NPM(1, 2) = 2;  // apex relative to support 1
  struct Case {
    int type, pairs;
    double expected;  // the constrained measure after the update
    std::function<double()> measure;
  };
  const double L = -0.01;
  auto norm = [] {
    double s = 0;
    for (int i = 1; i <= ctl->NEQNS; ++i) s += mdl.ASDIS(i) * mdl.ASDIS(i);
    return std::sqrt(s);
  };
  const std::vector<Case> cases = {
      {1, 0, std::fabs(L), norm},  // no step so far to linearise about: on the sphere
      {3, 0, std::fabs(L), norm},
      {4, 0, L, [&] { return mdl.ASDIS(gz); }},
      {5, 1, L, [&] { return mdl.ASDIS(gz) - mdl.ASDIS(dof(1, 3)); }},
      {6, 1, 0.0, [&] { return mdl.ASDIS(gz); }},  // one pair halves to none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    ctl->IARCL = c.type;
    ctl->ARCLN = L;
    ctl->NODAR = 2, ctl->IDFAR = 3, ctl->NPAIR = c.pairs;
    ctl->IINCS = 1, ctl->IITER = 1, ctl->DFACT = 0.0, ctl->FACTA = 0.0;
    for (int i = 1; i <= ctl->NEQNS; ++i) mdl.DDISP(i, 1) = 0.0, mdl.FIXED(i) = 0.0;
    ALGORV3D();
    SOLVER_V3D(1);
    ARCLE_V3D();
    EXPECT_NEAR(c.measure(), c.expected, 1e-14);
    // The load factors moved together by the correction.
    EXPECT_DOUBLE_EQ(ctl->DFACT, ctl->FACTA);
    if (c.expected != 0.0) {
      EXPECT_NE(ctl->FACTA, 0.0);
    }
  }
}

TEST_F(Truss, TypeOneIsNewtonOnTheSquareOfTheLength) {
  // A later iteration, the increment so far d along the apex's z off the
  // arc length either way: linearised about d, |d + a|^2 = |d|^2 + 2 d.a = L^2,
  // so along one DOF the new length is Newton's root step (d^2 + L^2) / 2d,
  // which closes on L from either side (L^2 / d would swing about it).
  const int gz = dof(2, 3);
  const double L = 0.01;
  for (double d : {-1.8 * L, -0.4 * L}) {
    SCOPED_TRACE("increment so far " + std::to_string(d));
    ctl->IARCL = 1, ctl->ARCLN = L;
    ctl->IINCS = 1, ctl->IITER = 2, ctl->DFACT = 0.0, ctl->FACTA = 0.0;
    for (int i = 1; i <= ctl->NEQNS; ++i) mdl.DDISP(i, 1) = 0.0, mdl.FIXED(i) = 0.0;
    mdl.DDISP(gz, 1) = d;
    ALGORV3D();
    SOLVER_V3D(1);
    ARCLE_V3D();
    EXPECT_NEAR(std::fabs(d + mdl.ASDIS(gz)), (d * d + L * L) / (2 * std::fabs(d)), 1e-12 * L);
  }
}

}  // namespace
}  // namespace zelk::testing3d
