// Thick-walled cylinder (a = 1, b = 2, plane strain) of a von Mises material
// without hardening (yield stress 200, E = 200000, nu = 0.3) under internal
// pressure, against the closed forms of the elastic-plastic tube:
// - first yield at the bore when the elastic stresses (sigma_r = -p,
//   sigma_t = p (b^2 + a^2) / (b^2 - a^2), sigma_z = nu (sigma_r + sigma_t))
//   reach the yield stress: p1 = 200 / 2.31323 = 86.46;
// - past it, a plastic zone a < r < c with
//   p = (2 sy / sqrt 3) (ln(c / a) + (1 - c^2 / b^2) / 2), the plane-strain
//   solution of an incompressible material, which compressibility shifts by
//   less than the tolerance below: p = 144.16 gives c = 1.5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

struct PlasticPoint {
  int element, point;
  double norm;  // Euclidean norm of the six plastic strains
};

// Every plastic strain table of a listing, in order.
std::vector<std::vector<PlasticPoint>> plasticTables(const std::string& listing) {
  const auto lines = ZelkRun::lines(listing);
  std::vector<std::vector<PlasticPoint>> tables;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("XX-STRAIP") == std::string::npos) continue;
    std::vector<PlasticPoint> t;
    int element = 0;
    for (++i; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.find("ELEMENT NO. =") != std::string::npos) {
        element = std::atoi(l.substr(l.find('=') + 1).c_str());
        continue;
      }
      if (l.size() < 8 + 6 * 14 || l[2] != ' ') break;
      double s = 0;
      for (int k = 0; k < 6; ++k) s += field(l, 8 + 14 * k, 14) * field(l, 8 + 14 * k, 14);
      t.push_back({element, std::atoi(l.substr(0, 2).c_str()), std::sqrt(s)});
    }
    tables.push_back(t);
  }
  return tables;
}

TEST(Nonlinear3dCylinder, PlasticZoneUnderInternalPressure) {
  const double a = 1, b = 2, nu = 0.3, sy = 200, p1Ratio = 0.8, c = 1.5, rings = 10;
  {
    // The first yield pressure from its closed form, at which the pressure
    // of the first increment (69.17) stands at 0.8.
    const double k = (b * b + a * a) / (b * b - a * a), sr = -1, st = k, sz = nu * (sr + st);
    const double eq =
        std::sqrt(0.5 * ((sr - st) * (sr - st) + (st - sz) * (st - sz) + (sz - sr) * (sz - sr)));
    EXPECT_NEAR(p1Ratio * sy / eq, 69.17, 0.01);
    const double pc = 2 * sy / std::sqrt(3.0) * (std::log(c / a) + (1 - c * c / (b * b)) / 2);
    EXPECT_NEAR(pc, 144.16, 0.01);
  }
  ZelkRun run;
  run.copy("e2e_nonlinear3d/cylinder_plastic.dts", "c.dts");
  const RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto tables = plasticTables(run.read("c.mec.sal"));
  ASSERT_EQ(tables.size(), 9u);
  for (const PlasticPoint& g : tables.front()) EXPECT_EQ(g.norm, 0.0) << "element " << g.element;

  // Radius of a Gauss point: the 2x2x2 points of a ring lie at -+1/sqrt(3)
  // of its half width; points 1, 4, 5, 8 on the inner side.
  int plastic = 0, elastic = 0;
  for (const PlasticPoint& g : tables.back()) {
    const int ring = (g.element - 1) % static_cast<int>(rings);
    const bool inner = g.point == 1 || g.point == 4 || g.point == 5 || g.point == 8;
    const double h = (b - a) / rings, rg = a + h * (ring + 0.5) + (inner ? -1 : 1) * 0.5 * h / std::sqrt(3.0);
    // Half a ring on either side of c is left to the mesh.
    if (rg < c - 0.5 * h) {
      EXPECT_GT(g.norm, 0.0) << "element " << g.element << " point " << g.point << " r " << rg;
      ++plastic;
    } else if (rg > c + 0.5 * h) {
      EXPECT_EQ(g.norm, 0.0) << "element " << g.element << " point " << g.point << " r " << rg;
      ++elastic;
    }
  }
  EXPECT_EQ(plastic, 2 * 8 * 4 + 2 * 4);  // rings 1 to 4 and the inner points of ring 5, two elements each
  EXPECT_EQ(elastic, 2 * 8 * 5 - 2 * 4);
}

}  // namespace
}  // namespace zelk::e2e
