// Shapes of wavy and buckled fibres: the buckled arc in equilibrium, the
// closed-form integrals of the curved fibre against quadrature, and the
// small linear solver.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "plane2d/mixing/fibre_foundation.h"
#include "plane2d/mixing/mixing2d.h"
#include "runtime/channels.h"

namespace zelk {
namespace {

// Equilibrium residual of a circular half-wave of half-angle th.
double residual(double th, double rho, double l0, double k, double EA) {
  const double g = th - std::cos(th) * std::log(std::tan(M_PI / 4 + th / 2));
  return rho * rho * k * g - EA * (l0 - 2 * th * rho) / l0;
}

TEST(FibreGeometry, BuckledFibreIsAnArcInEquilibriumOnTheShortenedChord) {
  struct Case {
    double l0, eps, k, Ef, Af;
  };
  const std::vector<Case> cases = {
      {1.0, 0.01, 50.0, 200.0, 0.01}, {0.3, 0.05, 3.0, 70.0, 0.2}, {2.0, 0.002, 1.0e3, 1.0e4, 1.0e-3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.l0);
    double A = 0, W = 0, N = 0;
    NEWFIBSHAPE(c.l0, c.eps, c.k, c.Ef, c.Af, A, W, N);
    // Chord of a half-wave W/2 = (1 - eps) l0; the arc through it of rise A.
    EXPECT_NEAR(W, 2 * (1 - c.eps) * c.l0, 1e-12 * c.l0);
    const double h = W / 4, rho = (A * A + h * h) / (2 * A),
                 th = 2 * std::atan(A / h);  // well conditioned near pi/2
    const double EA = c.Ef * c.Af;
    // Relative to the larger of the two terms (rho is rebuilt from A and W).
    EXPECT_NEAR(residual(th, rho, c.l0, c.k, EA), 0.0, 1e-8 * (EA + rho * rho * c.k));
    EXPECT_NEAR(N, EA * (c.l0 - 2 * th * rho) / c.l0, 1e-8 * EA);
    EXPECT_GT(A, 0.0);
  }
  // A residual already negative at the start ends the search there.
  double A = 0, W = 0, N = 0;
  NEWFIBSHAPE(1.0, 0.5, 1e-12, 1.0, 1.0, A, W, N);
  const double th0 = 1.5207963260498385, rho0 = 0.5 / (2 * std::sin(th0));
  EXPECT_DOUBLE_EQ(A, rho0 * (1 - std::cos(th0)));
  EXPECT_DOUBLE_EQ(W, 4 * rho0 * std::sin(th0));
}

TEST(FibreGeometry, ArcIntegralsMatchQuadrature) {
  CUBEF_VAR.reset();
  CUBEF_VAR.ALPHA = 0.8, CUBEF_VAR.BETA = 1.7;
  const double a = 0.8, b = 1.7;
  struct Case {
    int code;
    double (*f)(double, double, double);
  };
  const std::vector<Case> cases = {
      {2110, [](double t, double a, double b) { return std::cosh(a * t) * std::sin(b * t) * std::sin(t); }},
      {1210, [](double t, double a, double b) { return std::sinh(a * t) * std::cos(b * t) * std::sin(t); }},
      {2120, [](double t, double a, double b) { return std::cosh(a * t) * std::sin(b * t) * std::cos(t); }},
      {1220, [](double t, double a, double b) { return std::sinh(a * t) * std::cos(b * t) * std::cos(t); }},
  };
  const double phi = 1.3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Composite Simpson with 2000 panels: error far below the tolerance.
    const int n = 2000;
    double s = c.f(0, a, b) + c.f(phi, a, b);
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * c.f(phi * i / n, a, b);
    s *= phi / (3 * n);
    EXPECT_NEAR(INTEG(c.code, phi) - INTEG(c.code, 0.0), s, 1e-11);
  }
  EXPECT_EQ(INTEG(3333, phi), 0.0);
  // At the middle of the arc every integral vanishes.
  CUBEF_VAR.C0 = 0.3, CUBEF_VAR.C1 = -1.2, CUBEF_VAR.C2 = 0.4, CUBEF_VAR.C1P = 2.0;
  EXPECT_DOUBLE_EQ(WDIS(0.0), 0.3 - 1.2);
  EXPECT_DOUBLE_EQ(HDIS(0.0), 0.0);
  EXPECT_DOUBLE_EQ(VDIS(0.0), 0.3 + 2.0);
  // The shear force is -1/R times the slope of the moment.
  CUBEF_VAR.EF = 3.0, CUBEF_VAR.XI = 0.2, CUBEF_VAR.R = 1.5, CUBEF_VAR.K = 4.0;
  const double d = 1e-6, slope = (MOME(0.7 + d) - MOME(0.7 - d)) / (2 * d);
  EXPECT_NEAR(SHE(0.7), -slope / 1.5, 1e-8);
  CUBEF_VAR.reset();
}

TEST(FibreGeometry, LinearSolverWithoutRowExchanges) {
  // A regular system with its solution (1, -2, 3).
  double A[9] = {4, 2, 1, -1, 5, 2, 2, 1, 6};  // by columns
  const double x[3] = {1, -2, 3};
  double B[3];
  for (int i = 0; i < 3; ++i) B[i] = A[i] * x[0] + A[i + 3] * x[1] + A[i + 6] * x[2];
  SOLSYS(A, B, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(B[i], x[i], 1e-14);
  double a1 = 4, b1 = 2;
  SOLSYS(&a1, &b1, 1);
  EXPECT_DOUBLE_EQ(b1, 0.5);
  // A zero leading entry is reported even though the matrix is regular.
  std::ostringstream out;
  rt::setConsole(&out, nullptr);
  double Z[4] = {0, 1, 1, 0}, bz[2] = {1, 1};
  SOLSYS(Z, bz, 2);
  rt::flushAll();
  rt::setConsole(nullptr, nullptr);
  EXPECT_NE(out.str().find("Termino"), std::string::npos);
  EXPECT_NE(out.str().find("de la Diagonal igual a cero"), std::string::npos);
}

}  // namespace
}  // namespace zelk
