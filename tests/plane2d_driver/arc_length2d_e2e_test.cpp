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

#include "e2e/plane_model.h"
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
    double tol;  // of the apex's step: the iteration's, and type 1's linearisation
  };
  const Case cases[] = {
      {"apex displacement control", 4, -0.01, 1e-9},
      {"spherical path", 3, 0.01, 1e-9},
      {"length linearised", 1, 0.01, 1e-4},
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
      EXPECT_NEAR(p.w - last, 0.01, c.tol) << "at w = " << p.w;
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

// The truss's apex pushed down through a soft spring, the load on the
// spring's free end: a snap-back. The spring is a second triangle, stiff
// only along y, from the apex up to the loaded point with its third node
// held beside the apex, so that it stretches homogeneously along y: a St.
// Venant-Kirchhoff bar of length s and stiffness k,
//   P = k s lambda (1 - lambda^2) / 2,  lambda = 1 - (w_load - w_apex) / s.
// With k below the truss's steepest fall (E V h^2 / (2 l0^4) = 24.5) the
// loaded point goes back up while the load falls.
constexpr double kSpring = 10.0, kS = 1.0;

double springForce(double shortening) {
  const double lambda = 1.0 - shortening / kS;
  return kSpring * kS * lambda * (1.0 - lambda * lambda) / 2.0;
}

std::string snapBack(int increments, double length, int type) {
  char b[4096];
  const double angle = std::atan2(kH, kL) * 180.0 / 3.141592653589793, weak = kE * 1e-10;
  const double Es = 2.0 * kSpring * kS / 1.0, weakS = Es * 1e-10;  // spring triangle of width 1
  auto material = [](const char* name, int m, double E, double w, double a) {
    char t[1024];
    std::snprintf(t, sizeof t,
                  "%s\n%d\n2 2 0 1 1 1\n"
                  "%.17g 0.0 1.0 0.0 0. 0. 1e30 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n"
                  "100. 0.0 0 0 0 0\n0 0 0\n"
                  "0.0 %.17g 0.0 0.0 %.17g 0.0 0.0 0 %.17g 1 1 1 1 0 0\n"
                  "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n",
                  name, m, E, w, w, a);
    return std::string(t);
  };
  std::snprintf(b, sizeof b,
                "MEC2D\n1 1 0 1 0\nSTART1\nSNAP-BACK\n5 2 2 1 2 1 %d 0 2 1 0 1 0 0 0\n"
                "1 1 0 0.0 3 1 3 1 5  1 2 3\n2 2 0 0.0 3 1 3 1 5  2 5 4\n1 P 1\n1 1.0\n2 P 1\n2 1.0\n"
                "1 %.17g 0.0\n2 0.0 %.17g\n3 %.17g %.17g\n4 0.0 %.17g\n5 1.0 %.17g\n",
                increments, -kL, kH, -kL, kT, kH + kS, kH);
  std::string s = b;
  s += material("BAR", 1, kE, weak, angle) + material("SPRING", 2, Es, weakS, 90.0) + "END_MATERIALS\n";
  s += "CURV,    2\nAPEX\nX-DISPL\n2 2 1\nY-RCTOT\n2\nLOADED POINT\nX-DISPL\n4 2 1\nY-RCTOT\n2\n";
  s += "1\nSNAP\n1 1\n1 " + std::to_string(increments) +
       " 1 0 0 0 1 0 0 0\n4\n0.0 -1.0\n5\n0.0 0.0\nNO HEAT\n";
  s += "5 0\n1 11 0.0 0.0\n2 10 0.0 0.0\n3 11 0.0 0.0\n4 10 0.0 0.0\n5 11 0.0 0.0\n0\n0\n";
  std::snprintf(b, sizeof b,
                "%d 0.0 0.0 1e-6 30 0 0 0 0 2 %d %.17g 4 2 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
                increments, type, length);
  return s + b;
}

TEST(Plane2DArcLength, LengthControlFollowsASnapBack) {
  const double pMax = closedForm(kH - kH / std::sqrt(3.0)), L = 0.02;
  for (const int type : {3, 1}) {
    SCOPED_TRACE("type " + std::to_string(type));
    ZelkRun run;
    run.write("s.dts", snapBack(40, L, type));
    const RunResult r = run.run("s.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto apex = path(run.read("s.AA")), loaded = path(run.read("s.AB"));
    ASSERT_EQ(apex.size(), 40u);
    ASSERT_EQ(loaded.size(), 40u);
    double wTop = 0.0, wBack = 1e9, wApex = 0.0, wLoaded = 0.0;
    for (std::size_t i = 0; i < apex.size(); ++i) {
      const double wa = apex[i].w, wl = loaded[i].w, P = apex[i].P;
      SCOPED_TRACE("at the apex's w = " + std::to_string(wa));
      // Each state is an equilibrium of the truss and of the spring
      // (tolerance as for the truss alone).
      EXPECT_NEAR(P, closedForm(wa), 1e-6 * pMax);
      EXPECT_NEAR(P, springForce(wl - wa), 1e-6 * pMax);
      // The two free DOFs step by the arc length (type 1 within 1 % of
      // its linearisation, the curve file's eight digits far below).
      EXPECT_NEAR(std::hypot(wa - wApex, wl - wLoaded), L, (type == 1 ? 1e-2 : 1e-6) * L);
      // The apex never goes back; the loaded point does.
      EXPECT_GT(wa, wApex);
      wApex = wa, wLoaded = wl;
      if (wBack > 1e8 && wl < wTop - 1e-9) wBack = wl;
      if (wBack < 1e8) wBack = std::min(wBack, wl);
      if (wBack > 1e8) wTop = wl;
    }
    // The loaded point turned back (by some 0.07: the spring gives back its
    // shortening as the load falls), and ends below where it turned, with
    // the truss past its flat position.
    EXPECT_LT(wBack, wTop - 0.05);
    EXPECT_GT(loaded.back().w, wTop);
    EXPECT_GT(apex.back().w, 2.0 * kH);
  }
}

// A strip of plane stress, 0.5 wide and 4 high, nu = 0, on rollers at its
// foot and pressed by P on its top: below its buckling load (a small-strain
// run has none) it only shortens, u_y = -lambda P y / (E A). Arc-length
// type 1 steps it by L along the unit-factor displacements u1 from a card
// factor ten times off: the factor rises by L / |u1| an increment.
TEST(Plane2DArcLength, TypeOneStepsAStripByTheArcLength) {
  using namespace e2e::plane;
  const double w = 0.5, h = 4.0, P = 1.0, E = 1000.0;
  Mesh mesh(4);
  mesh.addBlock(1, 8, [&](double s, double t) { return Pt{w * s, h * t}; });
  Model m{mesh};
  m.E = E, m.nu = 0.0, m.increments = 5;
  for (int n : m.mesh.nodesWhere([](Pt p) { return p.y == 0.0; })) m.fix(n, m.mesh.at(n).x == 0.0 ? 11 : 1);
  for (int n : m.mesh.nodesWhere([&](Pt p) { return p.y == h; })) m.load(n, 0.0, -P / 2);
  double u1 = 0.0;
  for (const Pt& p : m.mesh.nodes) u1 += std::pow(P * p.y / (E * w), 2);
  u1 = std::sqrt(u1);
  const double dLambda = 0.2, L = dLambda * u1;
  std::string d = m.text();
  const std::string card = " 30 3 3 0 0 2 0 0.0 0 0 0 ";
  d.replace(d.find(card), card.size(), " 30 3 3 0 0 2 1 " + num(L) + " 0 0 0 ");
  const std::string factor = "\n5 " + num(0.2) + " ";
  d.replace(d.rfind(factor), factor.size(), "\n5 2 ");
  ZelkRun run;
  run.write("s.dts", d);
  const RunResult r = run.run("s.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("s.mec.sal"), key = "RESULTADOS EN LA SALIDA =";
  std::vector<double> before(2 * m.mesh.nodes.size(), 0.0);
  int incs = 0;
  for (std::size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1)) {
    ++incs;
    SCOPED_TRACE("increment " + std::to_string(incs));
    const double f = std::stod(listing.substr(at + key.size()));
    EXPECT_NEAR(f, incs * dLambda, 1e-5);
    const auto u = block(listing.substr(0, listing.find(key, at + 1)), "X-DESP.");
    ASSERT_EQ(u.size(), m.mesh.nodes.size());
    double step = 0.0;
    for (std::size_t n = 0; n < u.size(); ++n) {
      EXPECT_NEAR(u[n][2], -f * P * m.mesh.nodes[n].y / (E * w), 1e-6 * f * P * h / (E * w));
      for (int k = 0; k < 2; ++k)
        step += std::pow(u[n][1 + k] - before[2 * n + k], 2), before[2 * n + k] = u[n][1 + k];
    }
    EXPECT_NEAR(std::sqrt(step), L, 1e-5 * L);
  }
  EXPECT_EQ(incs, 5);
}

}  // namespace
}  // namespace zelk
