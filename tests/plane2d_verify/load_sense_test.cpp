// What the plane page says of loads: axisymmetric point loads and
// reactions are totals round the full ring, and a tangential edge load acts
// along its side from the first listed node to the last.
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

std::string runListing(const Model& m) {
  ZelkRun r;
  r.write("s.dts", m.text());
  const auto res = r.run("s.dts");
  EXPECT_EQ(res.status, 0) << res.err;
  return r.read("s.mec.sal");
}

TEST(PlaneLoadSense, AxisymmetricPointLoadsAndReactionsAreRingTotals) {
  // A tube of radii 1 and 2, height 1, standing on z = 0 (held in z) and
  // pressed down by s = 3 over its top: the top ring of radius r takes
  // 2 pi s times its share of the integral of r over the annulus, 2/3 at
  // r = 1 and 5/6 at r = 2 (3/2 in all: pi s (b^2 - a^2) round the ring).
  const double s = 3.0, twoPi = 2 * std::numbers::pi;
  Mesh mesh(4);
  mesh.addBlock(1, 1, [](double u, double v) { return Pt{1 + u, v}; });
  Model m(mesh, kAxisymmetric);
  m.E = 1000.0, m.nu = 0.3;
  const int a0 = m.mesh.find({1, 0}), b0 = m.mesh.find({2, 0}), a1 = m.mesh.find({1, 1}),
            b1 = m.mesh.find({2, 1});
  m.fix(a0, 1), m.fix(b0, 1);
  m.load(a1, 0.0, -twoPi * s * 2 / 3);
  m.load(b1, 0.0, -twoPi * s * 5 / 6);
  const std::string l = runListing(m);
  // The listing prints six digits.
  const Rows stress = block(l, "RR-STRESS");
  ASSERT_EQ(stress.size(), 4u);
  for (const auto& p : stress) {
    EXPECT_NEAR(p[3], 0.0, 1e-5 * s);
    EXPECT_NEAR(p[4], -s, 1e-5 * s);
    EXPECT_NEAR(p[6], 0.0, 1e-5 * s);
  }
  const Rows reac = block(l, "R-REAC.");
  ASSERT_EQ(reac.size(), 2u);
  for (const auto& r : reac) {
    const double share = static_cast<int>(r[0]) == a0 ? 2.0 / 3 : 5.0 / 6;
    EXPECT_NEAR(r[2], twoPi * s * share, 1e-5 * twoPi * s) << "node " << r[0];
  }
}

TEST(PlaneLoadSense, TangentialEdgeLoadRunsFromTheSidesFirstNodeToItsLast) {
  // A unit square held along x = 0, a tangential load of 1 on one side
  // listed in the element's (anticlockwise) order: on x = 1 (nodes (1, 0)
  // then (1, 1)) it pushes along +y, on y = 1 (from (1, 1) to (0, 1)) along
  // -x. The support holds the opposite of the resultant.
  struct Case {
    const char* name;
    bool (*on)(Pt);
    double fx, fy;  // resultant of the load
  };
  const std::vector<Case> cases = {
      {"side x = 1", [](Pt p) { return p.x == 1.0; }, 0.0, 1.0},
      {"side y = 1", [](Pt p) { return p.y == 1.0; }, -1.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh(4);
    mesh.addBlock(1, 1, [](double u, double v) { return Pt{u, v}; });
    Model m(mesh, kPlaneStress);
    m.E = 1000.0, m.nu = 0.0;
    for (int n : m.mesh.nodesWhere([](Pt p) { return p.x == 0.0; })) m.fix(n, 11);
    m.loadSides(c.on, 0.0, 1.0);
    const Rows reac = block(runListing(m), "X-REAC.");
    ASSERT_EQ(reac.size(), 2u);
    EXPECT_NEAR(reac[0][1] + reac[1][1], -c.fx, 1e-6);
    EXPECT_NEAR(reac[0][2] + reac[1][2], -c.fy, 1e-6);
  }
}

}  // namespace
}  // namespace zelk
