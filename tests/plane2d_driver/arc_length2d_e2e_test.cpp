// Arc-length control through the limit point of a shallow two-bar (von
// Mises) truss, against the closed form of the large-displacement truss.
//
// Half of the symmetric truss: one bar from the support (-L, 0) to the apex
// (0, h), the apex held in x and pushed down. The bar is a three-node
// triangle of plane stress with a third node above the support, so that the
// apex's vertical displacement w is the one unknown and the deformation is
// homogeneous: F = I + d (x) e_x / L, whose stretch along the bar is exactly
// the bar's. The material is stiff only along the bar (transverse and shear
// moduli 1e-10 of it, Poisson ratios 0), so with the Green-Lagrange strain
// of the finite-displacement elements the triangle is a St. Venant-Kirchhoff
// bar of volume V:
//   P(w) = E V (h - w) (h^2 - (h - w)^2) / (2 l0^4),  l0^2 = L^2 + h^2,
// with its limit point at h - w = h / sqrt(3).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

constexpr double kL = 1.0, kH = 0.1, kT = 0.01, kE = 1.0e6;
constexpr double kV = kL * kT / 2.0;  // triangle area, unit thickness

double closedForm(double w) {
  const double u = kH - w, l02 = kL * kL + kH * kH;
  return kE * kV * u * (kH * kH - u * u) / (2.0 * l02 * l02);
}

// The increment card: 25 increments under the arc-length type and length.
// NINCM takes two columns, so that a cut run's data file keeps every byte
// position of the whole run's.
std::string truss(int type, double length, int nincm = 30, const char* restart = "START1") {
  char b[2048];
  const double angle = std::atan2(kH, kL) * 180.0 / 3.141592653589793, weak = kE * 1e-10;
  std::snprintf(b, sizeof b,
                "MEC2D\n1 1 0 1 0\n%s\nTWO-BAR TRUSS\n3 1 1 1 1 1 %2d 0 2 1 0 1 0 0 0\n"
                "1 1 0 0.0 3 1 3 1 5  1 2 3\n1 P 1\n1 1.0\n"
                "1 %.17g 0.0\n2 0.0 %.17g\n3 %.17g %.17g\n"
                "BAR\n1\n2 2 0 1 1 1\n"
                "%.17g 0.0 1.0 0.0 0. 0. 1e30 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 0 0\n"
                "0.0 %.17g 0.0 0.0 %.17g 0.0 0.0 0 %.17g 1 1 1 1 0 0\n"
                "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\n"
                "CURV,    1\nAPEX\nX-DISPL\n2 2 1\nY-RCTOT\n2\n"
                "1\nSNAP\n1 1\n1 25 1 0 0 0 1 0 0 0\n2\n0.0 -1.0\n3\n0.0 0.0\nNO HEAT\n"
                "3 0\n1 11 0.0 0.0\n2 10 0.0 0.0\n3 11 0.0 0.0\n0\n0\n"
                "25 0.0 0.0 1e-6 30 0 0 0 0 2 %d %.17g 2 2 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
                restart, nincm, -kL, kH, -kL, kT, kE, weak, weak, angle, type, length);
  return b;
}

struct Point {
  double w, P;  // apex displacement down, load on the half truss (the vertical reaction)
};

std::vector<Point> path(const std::string& curve) {
  std::vector<Point> v;
  std::istringstream in(curve);
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream ls(l);
    double x = 0, y = 0;
    ls >> x >> y;
    v.push_back({-x, y});
  }
  if (!v.empty()) v.erase(v.begin());  // the curve's starting point
  return v;
}

TEST(Plane2DArcLength, TwoBarTrussIsFollowedThroughItsLimitPoint) {
  const double pMax = closedForm(kH - kH / std::sqrt(3.0)), wLimit = kH * (1.0 - 1.0 / std::sqrt(3.0));
  struct Case {
    const char* name;
    int type;
    double length;
  };
  const Case cases[] = {
      {"apex displacement control", 4, -0.01},
      {"spherical path", 3, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("c.dts", truss(c.type, c.length));
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pts = path(run.read("c.AA"));
    ASSERT_EQ(pts.size(), 25u);
    double last = 0.0;
    for (const Point& p : pts) {
      // The arc length of one DOF is its step: the apex goes down 0.01 each
      // increment, never back.
      EXPECT_NEAR(p.w - last, 0.01, 1e-9) << "at w = " << p.w;
      last = p.w;
      // Tolerance: the weak transverse and shear moduli (1e-10 E) and the
      // curve file's eight digits, both below 1e-6 of the limit load.
      EXPECT_NEAR(p.P, closedForm(p.w), 1e-6 * pMax) << "at w = " << p.w;
    }
    // Past the limit point, through the zero load at w = h and the lowest
    // load, and up again beyond w = 2h.
    EXPECT_GT(last, 2.0 * kH);
    EXPECT_GT(pts[3].P, pts[4].P);
    EXPECT_LT(pts[3].w, wLimit + 0.01);
  }
}

// Stopped two increments past the limit point and resumed: the spherical
// path goes on downwards, as in the uninterrupted run.
TEST(Plane2DArcLength, SphericalPathResumedPastTheLimitPointGoesOn) {
  ZelkRun whole;
  whole.write("c.dts", truss(3, 0.01));
  ASSERT_EQ(whole.run("c.dts").status, 0);
  ZelkRun run;
  run.write("c.dts", truss(3, 0.01, 6));
  run.run("c.dts");
  ASSERT_EQ(path(run.read("c.AA")).size(), 6u);
  run.write("c.dts", truss(3, 0.01, 30, "START2"));
  const RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run.read("c.AA"), whole.read("c.AA"));
}

}  // namespace
}  // namespace zelk
