// The 4-node quadrilateral integrated with one Gauss point (NGAUS 1) against
// hand values: its point weighs 2 x 2, so stiffness, mass, self-weight and
// conduction are those of the full 2 x 2 rule wherever the field is linear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_data.h"
#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::ZelkRun;
using namespace e2e::plane;
using Rows = std::vector<std::vector<double>>;

std::string runListing(const Model& m, const std::string& din = "") {
  ZelkRun r;
  r.write("q.dts", m.text());
  if (!din.empty()) r.write("q.din", din);
  const auto res = r.run("q.dts");
  EXPECT_EQ(res.status, 0) << res.err;
  return r.read("q.mec.sal");
}

// Two unit squares one above the other, clamped along x = 0.
Model twoSquares(int gauss) {
  Mesh mesh(4);
  mesh.addBlock(1, 2, [](double s, double t) { return Pt{s, 2 * t}; });
  Model m(mesh, kPlaneStress);
  m.gauss = gauss;
  m.E = 1000.0, m.nu = 0.0, m.thick = 1.0;
  for (int n : m.mesh.nodesWhere([](Pt p) { return p.x == 0.0; })) m.fix(n, 11);
  return m;
}

double sum(const Rows& rows, std::size_t column) {
  double s = 0.0;
  for (const auto& r : rows) s += r.at(column);
  return s;
}

TEST(OnePointQuadrilateral, TwoSquaresPulledAlongXCarryTheStressOfEquilibrium) {
  // 4 in total across the height 2 (1, 2, 1 on the nodes of x = 1): Sxx = 2,
  // u = 2 / E at x = 1, and the clamp holds -4.
  for (int gauss : {1, 2}) {
    SCOPED_TRACE(std::to_string(gauss) + " point(s) per direction");
    Model m = twoSquares(gauss);
    for (double y : {0.0, 1.0, 2.0}) m.load(m.mesh.find({1.0, y}), y == 1.0 ? 2.0 : 1.0, 0.0);
    const std::string l = runListing(m);
    const Rows disp = block(l, "X-DESP."), stress = block(l, "XX-STRESS"), reac = block(l, "X-REAC.");
    ASSERT_EQ(disp.size(), 6u);
    for (const auto& d : disp) {
      const double x = m.mesh.at(static_cast<int>(d[0])).x;
      EXPECT_NEAR(d[1], 2.0 * x / m.E, 1e-9) << "node " << d[0];
      EXPECT_NEAR(d[2], 0.0, 1e-12) << "node " << d[0];
    }
    ASSERT_EQ(stress.size(), 2u * gauss * gauss);
    for (const auto& s : stress) EXPECT_NEAR(s[3], 2.0, 1e-9);
    ASSERT_EQ(reac.size(), 3u);
    EXPECT_NEAR(sum(reac, 1), -4.0, 1e-9);
  }
}

TEST(OnePointQuadrilateral, StripWithAFreeHourglassModeEndsOnANullPivot) {
  // Four squares in a row clamped at x = 0: each leaves a mode without
  // strain at its point, and the row does not hold them.
  Mesh mesh(4);
  mesh.addBlock(4, 1, [](double s, double t) { return Pt{4 * s, t}; });
  Model m(mesh, kPlaneStress);
  m.gauss = 1;
  m.E = 1000.0, m.nu = 0.0;
  for (int n : m.mesh.nodesWhere([](Pt p) { return p.x == 0.0; })) m.fix(n, 11);
  m.load(m.mesh.find({4.0, 0.0}), 1.0, 0.0);
  ZelkRun r;
  r.write("q.dts", m.text());
  const auto res = r.run("q.dts");
  EXPECT_NE(res.status, 0);
  EXPECT_NE(res.err.find("NULL PIVOT"), std::string::npos) << res.err;
}

TEST(OnePointQuadrilateral, DistortedPatchTakesAConstantStrainWithItsReactions) {
  // The patch of five distorted quadrilaterals of 0.24 x 0.12, the outer
  // nodes moved by u = e (x + y / 2), v = e (y + x / 2): the inner nodes
  // follow the field, every point has its stress, and each outer node's
  // reaction is the traction s.n of its two boundary halves.
  const double e = 1e-3, E = 1000.0, nu = 0.25;
  Mesh mesh(4);
  mesh.nodes = {{0, 0},       {0.24, 0},    {0.24, 0.12}, {0, 0.12},
                {0.04, 0.02}, {0.18, 0.03}, {0.16, 0.08}, {0.08, 0.08}};
  mesh.elements = {{1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}, {5, 6, 7, 8}};
  const double c = E / (1 - nu * nu);
  const double sx = c * (e + nu * e), sy = c * (e + nu * e), txy = E / (2 * (1 + nu)) * e;
  // Outward normal times length of the sides, by their node pairs.
  auto traction = [&](int n) {
    const Pt p = mesh.at(n);
    double fx = 0, fy = 0;
    const bool left = p.x == 0, right = p.x == 0.24, bottom = p.y == 0, top = p.y == 0.12;
    if (left) fx -= sx * 0.06, fy -= txy * 0.06;
    if (right) fx += sx * 0.06, fy += txy * 0.06;
    if (bottom) fx -= txy * 0.12, fy -= sy * 0.12;
    if (top) fx += txy * 0.12, fy += sy * 0.12;
    return Pt{fx, fy};
  };
  for (int gauss : {1, 2}) {
    SCOPED_TRACE(std::to_string(gauss) + " point(s) per direction");
    Model m(mesh, kPlaneStress);
    m.gauss = gauss;
    m.E = E, m.nu = nu;
    for (int n = 1; n <= 4; ++n) {
      const Pt p = mesh.at(n);
      m.fix(n, 11, e * (p.x + p.y / 2), e * (p.y + p.x / 2));
    }
    const std::string l = runListing(m);
    const Rows disp = block(l, "X-DESP."), stress = block(l, "XX-STRESS"), reac = block(l, "X-REAC.");
    ASSERT_EQ(disp.size(), 8u);
    for (const auto& d : disp) {
      const Pt p = mesh.at(static_cast<int>(d[0]));
      EXPECT_NEAR(d[1], e * (p.x + p.y / 2), 1e-12) << "node " << d[0];
      EXPECT_NEAR(d[2], e * (p.y + p.x / 2), 1e-12) << "node " << d[0];
    }
    ASSERT_EQ(stress.size(), 5u * gauss * gauss);
    // The listing prints six digits.
    for (const auto& s : stress) {
      EXPECT_NEAR(s[3], sx, 1e-5 * sx);
      EXPECT_NEAR(s[4], sy, 1e-5 * sx);
      EXPECT_NEAR(s[5], txy, 1e-5 * sx);
    }
    ASSERT_EQ(reac.size(), 4u);
    for (const auto& r : reac) {
      const Pt f = traction(static_cast<int>(r[0]));
      EXPECT_NEAR(r[1], f.x, 1e-5 * 0.12 * sx) << "node " << r[0];
      EXPECT_NEAR(r[2], f.y, 1e-5 * 0.12 * sx) << "node " << r[0];
    }
  }
}

TEST(OnePointQuadrilateral, SelfWeightOfTwoSquaresReachesTheClamp) {
  // Density 2, thickness 0.5, gravity 10 along -y: the clamp carries the
  // weight 2 x 10 x 2 x 0.5 = 20.
  for (int gauss : {1, 2}) {
    SCOPED_TRACE(std::to_string(gauss) + " point(s) per direction");
    Model m = twoSquares(gauss);
    m.rho = 2.0, m.thick = 0.5;
    m.gravity = true, m.gravityValue = 10.0;
    const Rows reac = block(runListing(m), "X-REAC.");
    ASSERT_EQ(reac.size(), 3u);
    EXPECT_NEAR(sum(reac, 1), 0.0, 1e-9);
    EXPECT_NEAR(sum(reac, 2), 20.0, 1e-9);
  }
}

// The x displacement of `node` after each step: its row of every
// displacement block of the listing.
std::vector<double> history(const std::string& listing, int node) {
  std::vector<double> u;
  std::size_t at = 0;
  while ((at = listing.find("X-DESP.", at)) != std::string::npos) {
    const std::size_t end = listing.find("NUMERO DE INCREMENTO", at);
    for (const auto& row : block(listing.substr(at, end == std::string::npos ? end : end - at), "X-DESP."))
      if (static_cast<int>(row[0]) == node) u.push_back(row[1]);
    ++at;
  }
  return u;
}

TEST(OnePointQuadrilateral, LumpedMassOfASquareSwingsWithItsPeriod) {
  // One square (E 1000, Poisson 0, density 20) held at y = 0, its top held
  // in y and pushed along x by 1 on each top node from t = 0: shear
  // stiffness 500 and lumped mass 10 (5 a node) swing between 0 and twice
  // the static 0.004, first reaching the top at half the period,
  // pi / sqrt(50) = 0.444.
  const double dt = 0.01, half = std::acos(-1.0) / std::sqrt(50.0);
  const int steps = 80;
  for (int gauss : {1, 2}) {
    SCOPED_TRACE(std::to_string(gauss) + " point(s) per direction");
    Mesh mesh(4);
    mesh.addBlock(1, 1, [](double s, double t) { return Pt{s, t}; });
    Model m(mesh, kPlaneStress);
    m.gauss = gauss;
    m.E = 1000.0, m.nu = 0.0, m.rho = 20.0;
    m.dynamic = true, m.dtime = dt, m.increments = steps;
    for (int n = 1; n <= 4; ++n) m.fix(n, m.mesh.at(n).y == 0.0 ? 11 : 1);
    m.load(3, 1.0, 0.0);
    m.load(4, 1.0, 0.0);
    const std::string din =
        "0 " + num(dt) + " 1 " + std::to_string(steps) + " 2 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n1.0 0.0\n";
    const auto u = history(runListing(m, din), 3);
    ASSERT_EQ(static_cast<int>(u.size()), steps);
    const auto top = std::max_element(u.begin(), u.end());
    // Newmark's average acceleration from rest: within a percent of the
    // peak and a step of its time over one period.
    EXPECT_NEAR(*top, 0.008, 0.01 * 0.008);
    EXPECT_NEAR(dt * static_cast<double>(top - u.begin() + 1), half, 1.5 * dt);
  }
}

TEST(OnePointQuadrilateral, ConductionAndHeatGenerationAlongAStrip) {
  // A strip of four unit squares, conductivity 2, held at T = 0 along x = 0
  // and insulated elsewhere, heat generated at 3 per unit volume and 4 put
  // into each node of x = 4: T = 3 x (8 - x) / 4 + 8 x / 2, exact at the
  // nodes of linear elements.
  for (int gauss : {1, 2}) {
    SCOPED_TRACE(std::to_string(gauss) + " point(s) per direction");
    std::ostringstream s;
    s.precision(17);
    s << "ACOP2D\n0 0 0 0 0\nSTART1\nSTRIP\n10 4 1 1 1 1 3 0 2 1 0 1 0 0 0\n";
    for (int e = 1; e <= 4; ++e)
      s << e << " 1 0 0.0 4 1 4 " << gauss << " 1  " << e << ' ' << e + 1 << ' ' << e + 6 << ' ' << e + 5
        << '\n';
    s << "1 P 1\n1 1.0\n";
    for (int n = 1; n <= 10; ++n) s << n << ' ' << (n - 1) % 5 << ' ' << (n - 1) / 5 << '\n';
    s << e2e::elasticCard(1, 1000.0, 0.0, 0.0, 0.0, 0.0, "2.0 2.0 0 0 0 0 0 0 0 0")
      << "END_MATERIALS\nCURV,    0\n1\n";
    s << "CASE\n1 1\n1 1 0 0 0 0 0 1 1 0\nHEAT\n5\n4.0\n10\n4.0\n3.0\n";
    // The structure is held at every node: its one-point strip would be a
    // mechanism, and its temperatures strain it nowhere (no expansion).
    s << "10 0\n";
    for (int n = 1; n <= 10; ++n) s << n << " 11 0.0 0.0\n";
    s << "2\n1 1 0.0\n6 1 0.0\n0\n";
    s << "1 1.0 0.0 0.1 10 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    ZelkRun run;
    run.write("strip.dts", s.str());
    const auto r = run.run("strip.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto temps = e2e::lastBlock(run.read("strip.mec.sal"), "NODO   TEMPERATURE");
    ASSERT_EQ(temps.size(), 10u);
    for (const auto& t : temps) {
      const double x = (static_cast<int>(t[0]) - 1) % 5;
      EXPECT_NEAR(t[1], 3 * x * (8 - x) / 4 + 4 * x, 1e-9 * 28) << "node " << t[0];
    }
  }
}

}  // namespace
}  // namespace zelk
