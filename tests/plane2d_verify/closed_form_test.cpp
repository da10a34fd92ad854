// Plane elastic problems with known answers run through the zelk
// executable: Cook's membrane, the thick cylinder under internal pressure
// (axisymmetric and plane strain) and a plate with a hole in tension.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::ZelkRun;
using namespace e2e::plane;
using Rows = std::vector<std::vector<double>>;

struct Listing {
  Rows disp, stress;
};

Listing run(const Model& m) {
  ZelkRun r;
  r.write("v.dts", m.text());
  const auto res = r.run("v.dts");
  EXPECT_EQ(res.status, 0) << res.err;
  const std::string l = r.read("v.mec.sal");
  const bool axi = m.ntype == kAxisymmetric;
  Listing out{block(l, axi ? "R-DESP." : "X-DESP."), block(l, axi ? "RR-STRESS" : "XX-STRESS")};
  EXPECT_EQ(out.disp.size(), m.mesh.nodes.size());
  EXPECT_EQ(out.stress.size(), m.mesh.elements.size() * static_cast<std::size_t>(m.gaussPoints()));
  return out;
}

// Tapered panel clamped on the left, a total shear of 1 on the right edge;
// the reference tip deflection of the converged solution is 23.96.
double cookTip(int nnode, int n) {
  Mesh mesh(nnode);
  mesh.addBlock(n, n, [](double s, double t) { return Pt{48 * s, 44 * s + t * (44 + 16 * s - 44 * s)}; });
  Model m(mesh, kPlaneStress);
  m.E = 1.0, m.nu = 1.0 / 3, m.thick = 1.0;
  for (int k : m.mesh.nodesWhere([](Pt p) { return p.x == 0.0; })) m.fix(k, 11);
  m.loadSides([](Pt p) { return std::abs(p.x - 48) < 1e-9; }, 0.0, 1.0 / 16);
  const int tip = m.mesh.find({48, 52});  // mid-point of the loaded edge
  EXPECT_NE(tip, 0);
  const Listing l = run(m);
  return l.disp.at(static_cast<std::size_t>(tip) - 1).at(2);
}

TEST(Plane2DVerify, CookMembraneTipConvergesOnRefinement) {
  constexpr double ref = 23.96;
  struct Case {
    int nnode;
    std::vector<int> meshes;
    double finestTol;  // relative, of the finest mesh
  };
  for (const Case& c : {Case{4, {4, 8, 16, 32}, 0.01}, Case{8, {2, 4, 8, 16}, 0.005}}) {
    SCOPED_TRACE(std::to_string(c.nnode) + "-node quadrilaterals");
    double last = 0.0;
    for (int n : c.meshes) {
      const double v = cookTip(c.nnode, n);
      SCOPED_TRACE(n);
      // Stiffness-based elements approach from below, each refinement closer.
      EXPECT_GT(v, last);
      EXPECT_LT(v, ref * 1.002);
      last = v;
    }
    EXPECT_NEAR(last, ref, c.finestTol * ref);
  }
}

// Thick cylinder a = 1, b = 2 under internal pressure p, axial strain held
// at zero: u = (1 + nu) / E ((1 - 2 nu) A r + B / r), hoop A + B / r^2.
TEST(Plane2DVerify, ThickCylinderMatchesLame) {
  constexpr double a = 1.0, b = 2.0, p = 10.0, E = 1000.0, nu = 0.3;
  constexpr double A = p * a * a / (b * b - a * a), B = p * a * a * b * b / (b * b - a * a);
  auto u = [&](double r) { return (1 + nu) / E * ((1 - 2 * nu) * A * r + B / r); };
  auto hoop = [&](double r) { return A + B / (r * r); };
  // Quadratic elements: the inner arc is a chain of curved sides, each the
  // closing side of its element (last node back to the first).
  for (int nnode : {8, 6})
    for (int type : {kAxisymmetric, kPlaneStrain}) {
      SCOPED_TRACE(std::string(type == kAxisymmetric ? "axisymmetric slice" : "plane-strain quarter ring") +
                   ", " + std::to_string(nnode) + "-node elements");
      Mesh mesh(nnode);
      if (type == kAxisymmetric) {
        mesh.addBlock(8, 2, [&](double s, double t) { return Pt{a + (b - a) * s, 0.25 * t}; });
      } else {
        mesh.addBlock(8, 8, [&](double s, double t) {
          const double r = a + (b - a) * s, th = t * std::numbers::pi / 2;
          return Pt{r * std::cos(th), r * std::sin(th)};
        });
      }
      Model m(mesh, type);
      m.E = E, m.nu = nu;
      if (type == kAxisymmetric) {
        for (int k : m.mesh.nodesWhere([](Pt q) { return q.y == 0.0 || q.y == 0.25; })) m.fix(k, 1);
      } else {
        for (int k : m.mesh.nodesWhere([](Pt q) { return std::abs(q.y) < 1e-12; })) m.fix(k, 1);
        for (int k : m.mesh.nodesWhere([](Pt q) { return std::abs(q.x) < 1e-12; })) m.fix(k, 10);
      }
      // The inner surface: the pressure of a curved side in the ring.
      const bool axi = type == kAxisymmetric;
      auto radius = [&](Pt q) { return axi ? q.x : std::hypot(q.x, q.y); };
      m.loadSides([&](Pt q) { return std::abs(radius(q) - a) < 1e-9; }, p, 0.0);
      const Listing l = run(m);
      for (const auto& d : l.disp) {
        const Pt q = m.mesh.at(static_cast<int>(d[0]));
        const double r = radius(q), ur = axi ? d[1] : (d[1] * q.x + d[2] * q.y) / r;
        EXPECT_NEAR(ur, u(r), 0.01 * u(r)) << "r = " << r;
      }
      const auto gauss = gaussNatural(m);
      for (std::size_t g = 0; g < l.stress.size(); ++g) {
        const int e = static_cast<int>(g / gauss.size()) + 1;
        const Pt q = position(m.mesh, e, gauss[g % gauss.size()]);
        const double r = radius(q), c = q.x / r, s = q.y / r;
        const auto& t = l.stress[g];
        const double h = axi ? t[6] : t[3] * s * s + t[4] * c * c - 2 * t[5] * s * c;
        EXPECT_NEAR(h, hoop(r), 0.01 * hoop(r)) << "r = " << r;
      }
    }
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// Value at natural coordinate x of the quadratic through the three Gauss
// points -sqrt(0.6), 0, sqrt(0.6) holding v.
double extrapolate3(const double v[3], double x) {
  const double g = std::sqrt(0.6);
  return v[0] * x * (x - g) / (2 * g * g) + v[1] * (g * g - x * x) / (g * g) +
         v[2] * x * (x + g) / (2 * g * g);
}

// A quarter of a 40 x 20 plate with a central hole of radius 1 under a
// tension of 1 along x: the stress at the top of the hole, extrapolated from
// the Gauss points of its element, against the finite-width concentration
// factor of a strip (Heywood): Kt = (2 + (1 - d/W)^3) / (1 - d/W).
TEST(Plane2DVerify, PlateWithHoleConcentratesStressAsAStripDoes) {
  constexpr double a = 1.0, H = 10.0, L = 20.0;
  const double pi = std::numbers::pi;
  Mesh mesh(8);
  const int nr = 32, nt = 12;
  // Two blocks round the hole, graded towards it, then the plate beyond x = H.
  auto ring = [&](double th, Pt outer, double s) {
    const double f = s * s;
    return Pt{a * std::cos(th) + f * (outer.x - a * std::cos(th)),
              a * std::sin(th) + f * (outer.y - a * std::sin(th))};
  };
  mesh.addBlock(nr, nt, [&](double s, double t) {
    const double th = t * pi / 4;
    return ring(th, {H, H * std::tan(th)}, s);
  });
  mesh.addBlock(nr, nt, [&](double s, double t) {
    const double th = pi / 4 + t * pi / 4;
    return ring(th, {H * std::cos(th) / std::sin(th), H}, s);
  });
  mesh.addBlock(nt, nt, [&](double s, double t) { return Pt{H + (L - H) * s, H * std::tan(t * pi / 4)}; });
  Model m(mesh, kPlaneStress);
  m.E = 1000.0, m.nu = 0.3, m.thick = 1.0;
  for (int k : m.mesh.nodesWhere([](Pt q) { return std::abs(q.y) < 1e-12; })) m.fix(k, 1);
  for (int k : m.mesh.nodesWhere([](Pt q) { return std::abs(q.x) < 1e-12; })) m.fix(k, 10);
  m.loadSides([&](Pt q) { return std::abs(q.x - L) < 1e-9; }, -1.0, 0.0);  // tension: negative pressure
  const Listing l = run(m);
  // The element with the hole's top as a corner, and which corner it is.
  const int top = m.mesh.find({0.0, a});
  const double corner[8][2] = {{-1, -1}, {0, 0}, {1, -1}, {0, 0}, {1, 1}, {0, 0}, {-1, 1}, {0, 0}};
  double S = 0, T = 0;
  int elem = 0;
  for (int e = 1; e <= static_cast<int>(m.mesh.elements.size()) && elem == 0; ++e)
    for (int k = 0; k < 8; k += 2)
      if (m.mesh.elements[static_cast<std::size_t>(e) - 1][static_cast<std::size_t>(k)] == top)
        elem = e, S = corner[k][0], T = corner[k][1];
  ASSERT_NE(elem, 0);
  const double g = std::sqrt(0.6);
  double alongT[3];
  for (int i = 0; i < 3; ++i) {
    double v[3];
    for (int j = 0; j < 3; ++j) v[j] = l.stress.at(static_cast<std::size_t>((elem - 1) * 9 + i * 3 + j))[3];
    alongT[i] = extrapolate3(v, T / g);
  }
  const double sigma = extrapolate3(alongT, S / g);
  const double r = 2 * a / (2 * H);
  const double kt = (2 + std::pow(1 - r, 3)) / (1 - r);
  EXPECT_NEAR(sigma, kt, 0.01 * kt);
  // Far from the hole the plate carries the applied tension.
  const auto gauss = gaussNatural(m);
  for (std::size_t p = 0; p < l.stress.size(); ++p) {
    const Pt q = position(m.mesh, static_cast<int>(p / gauss.size()) + 1, gauss[p % gauss.size()]);
    if (q.x > 17.0) {
      EXPECT_NEAR(l.stress[p][3], 1.0, 0.01) << q.x << ' ' << q.y;
    }
  }
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// A plane-strain strip pulled along x, free across it, von Mises perfectly
// plastic: it first yields at s0 / sqrt(1 - nu + nu^2) and its stress then
// rises to the limit 2 s0 / sqrt(3), where the out-of-plane stress is half
// the axial one (plastic flow keeps the volume).
TEST(Plane2DVerify, PlaneStrainStripReachesItsLimitLoad) {
  constexpr double E = 200e3, nu = 0.3, s0 = 250.0, ey = s0 / E;
  Mesh mesh(4);
  mesh.addBlock(2, 2, [](double s, double t) { return Pt{s, t}; });
  Model m(mesh, kPlaneStrain);
  m.E = E, m.nu = nu, m.yield = s0, m.increments = 20;
  const double pull = 10 * ey;  // total end displacement
  for (int k : m.mesh.nodesWhere([](Pt p) { return p.x == 0.0; })) m.fix(k, 10);
  for (int k : m.mesh.nodesWhere([](Pt p) { return p.x == 1.0; })) m.fix(k, 10, pull);
  m.fix(1, 11);
  ZelkRun r;
  r.write("strip.dts", m.text());
  const auto res = r.run("strip.dts");
  ASSERT_EQ(res.status, 0) << res.err;
  const std::string l = r.read("strip.mec.sal");
  const double limit = 2 * s0 / std::sqrt(3.0);
  // The load on the pulled end, from the reactions of its nodes.
  double load = 0.0;
  for (const auto& row : block(l, "X-REAC."))
    if (m.mesh.at(static_cast<int>(row[0])).x == 1.0) load += row[1];
  EXPECT_NEAR(load, limit * 1.0, 0.002 * limit);
  const auto stress = block(l, "XX-STRESS");
  ASSERT_EQ(stress.size(), 16u);
  for (const auto& g : stress) {
    EXPECT_NEAR(g[3], limit, 0.002 * limit);
    EXPECT_NEAR(g[4], 0.0, 1e-4 * s0);  // the lateral residual the convergence test leaves
    EXPECT_NEAR(g[6], g[3] / 2, 0.002 * limit);
  }
}

}  // namespace
}  // namespace zelk
