// Patch tests of every plane element through the zelk executable: a
// distorted patch whose boundary nodes take a linear displacement field must
// reproduce that field at its interior nodes and the uniform strain and
// stress it gives at every Gauss point, in plane stress, plane strain and
// axisymmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::ZelkRun;
using namespace e2e::plane;

constexpr double E = 2.0e5, nu = 0.3;

// A 3 x 3 patch between r = 1 and r = 3, cells of unequal size, no two
// sides parallel. Grid lines are straight, so quadratic elements have
// straight sides (their mid-side nodes halfway), as the axisymmetric
// patch needs for its integrals to be exact.
const Pt c[4] = {{1.0, 0.0}, {3.0, 0.3}, {2.7, 2.2}, {1.2, 1.8}};
Pt patchMap(double s, double t) {
  const double a = s + 0.2 * s * (1 - s), b = t - 0.15 * t * (1 - t);
  return {(1 - a) * (1 - b) * c[0].x + a * (1 - b) * c[1].x + a * b * c[2].x + (1 - a) * b * c[3].x,
          (1 - a) * (1 - b) * c[0].y + a * (1 - b) * c[1].y + a * b * c[2].y + (1 - a) * b * c[3].y};
}

struct Field {
  double a0, a1, a2, b0, b1, b2;  // ux = a0 + a1 x + a2 y, uy = b0 + b1 x + b2 y
  Pt at(Pt p) const { return {a0 + a1 * p.x + a2 * p.y, b0 + b1 * p.x + b2 * p.y}; }
};

// Stresses xx, yy, xy, zz (zz: hoop in axisymmetry) of the field.
std::vector<double> stresses(const Field& f, int type) {
  const double ex = f.a1, ey = f.b2, g = f.a2 + f.b1;
  const double mu = E / (2 * (1 + nu)), lam = E * nu / ((1 + nu) * (1 - 2 * nu));
  if (type == kPlaneStress) {
    const double c = E / (1 - nu * nu);
    return {c * (ex + nu * ey), c * (ey + nu * ex), mu * g, 0.0};
  }
  const double ez = type == kAxisymmetric ? f.a1 : 0.0;  // hoop strain u_r / r
  const double tr = ex + ey + ez;
  return {lam * tr + 2 * mu * ex, lam * tr + 2 * mu * ey, mu * g, lam * tr + 2 * mu * ez};
}

// Strains xx, yy, xy (engineering), zz: the thickness strain of plane
// stress, 0 in plane strain, the hoop strain in axisymmetry.
std::vector<double> strains(const Field& f, int type) {
  const double ex = f.a1, ey = f.b2;
  const double ez = type == kPlaneStress ? -nu / (1 - nu) * (ex + ey) : type == kAxisymmetric ? f.a1 : 0.0;
  return {ex, ey, f.a2 + f.b1, ez};
}

TEST(Plane2DVerify, EveryElementPassesThePatchTest) {
  // Plane fields carry all three strains; the axisymmetric one is
  // u_r = c r, u_z = d z + e, whose hoop strain equals the radial one.
  const Field plane = {1e-3, 2e-3, 1.5e-3, -2e-3, -0.5e-3, -1e-3};
  const Field axi = {0.0, 2e-3, 0.0, 1e-3, 0.0, -1e-3};
  for (int type : {kPlaneStress, kPlaneStrain, kAxisymmetric})
    for (int nnode : {3, 4, 6, 8}) {
      SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(nnode) + "-node elements");
      const Field& f = type == kAxisymmetric ? axi : plane;
      Mesh mesh(nnode, true);
      mesh.addBlock(3, 3, patchMap);
      Model m(mesh, type);
      m.E = E, m.nu = nu, m.thick = 0.5;
      const auto boundary = m.mesh.nodesWhere([](Pt p) {
        return onLine(p, c[0], c[1]) || onLine(p, c[1], c[2]) || onLine(p, c[2], c[3]) ||
               onLine(p, c[3], c[0]);
      });
      for (int n : boundary) {
        const Pt u = f.at(m.mesh.at(n));
        m.fix(n, 11, u.x, u.y);
      }
      ZelkRun run;
      run.write("patch.dts", m.text());
      const auto r = run.run("patch.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string l = run.read("patch.mec.sal");
      const auto disp = block(l, type == kAxisymmetric ? "R-DESP." : "X-DESP.");
      ASSERT_EQ(disp.size(), m.mesh.nodes.size());
      const double uTol = 2e-6 * 6e-3;  // six digits of the listing
      int interior = 0;
      for (const auto& d : disp) {
        const int n = static_cast<int>(d[0]);
        interior += std::find(boundary.begin(), boundary.end(), n) == boundary.end();
        const Pt u = f.at(m.mesh.at(n));
        EXPECT_NEAR(d[1], u.x, uTol) << "node " << n;
        EXPECT_NEAR(d[2], u.y, uTol) << "node " << n;
      }
      EXPECT_GE(interior, 4);
      const auto s = stresses(f, type);
      const double sTol = 2e-6 * 1e3;
      const auto gp = block(l, type == kAxisymmetric ? "RR-STRESS" : "XX-STRESS");
      ASSERT_EQ(gp.size(), m.mesh.elements.size() * static_cast<std::size_t>(m.gaussPoints()));
      for (const auto& g : gp)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(g[3 + c], s[c], sTol) << "stress " << c;
      const auto e = strains(f, type);
      const auto ge = block(l, type == kAxisymmetric ? "RR-STRAIN" : "XX-STRAIN");
      ASSERT_EQ(ge.size(), gp.size());
      for (const auto& g : ge)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(g[3 + c], e[c], 2e-6 * 3e-3) << "strain " << c;
    }
}

}  // namespace
}  // namespace zelk
