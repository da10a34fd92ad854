// Material constants at the edge of what the plane laws compute with: a
// Poisson ratio of 0.5 (incompressible) and a yield stress far below the
// stress of the load.
#include <gtest/gtest.h>

#include <string>

#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"

namespace zelk::e2e {
namespace {

using plane::Mesh;
using plane::Model;
using plane::Pt;

// A unit square of 2 x 2 four-node quadrilaterals pulled along x: the left
// side held in x (its lower corner in y too), the right side moved by u.
Model pulledSquare(int type, double nu, double u) {
  Mesh mesh(4);
  mesh.addBlock(2, 2, [](double s, double t) { return Pt{s, t}; });
  Model m(mesh, type);
  m.E = 2.0e5;
  m.nu = nu;
  for (int n : m.mesh.nodesWhere([](Pt p) { return p.x == 0.0; })) m.fix(n, m.mesh.at(n).y == 0.0 ? 11 : 10);
  for (int n : m.mesh.nodesWhere([](Pt p) { return p.x == 1.0; })) m.fix(n, 10, u);
  return m;
}

TEST(Plane2dMaterialLimits, IncompressiblePlaneStressStaysValid) {
  // Plane stress divides by 1 - nu^2 only: nu = 0.5 is a rubber sheet. A
  // uniform pull: sigma_xx = E u, eps_yy = -nu u.
  const double u = 1e-3;
  Model m = pulledSquare(plane::kPlaneStress, 0.5, u);
  ZelkRun run;
  run.write("sheet.dts", m.text());
  const RunResult r = run.run("sheet.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string l = run.read("sheet.mec.sal");
  const auto disp = plane::block(l, "X-DESP.");
  ASSERT_EQ(disp.size(), 9u);
  for (const auto& d : disp) {
    const Pt& p = m.mesh.at(static_cast<int>(d[0]));
    EXPECT_NEAR(d[1], u * p.x, 1e-9) << "node " << d[0];
    EXPECT_NEAR(d[2], -0.5 * u * p.y, 1e-9) << "node " << d[0];
  }
  for (const auto& g : plane::block(l, "XX-STRESS")) EXPECT_NEAR(g[3], m.E * u, 1e-6 * m.E * u);
}

TEST(Plane2dMaterialLimits, SmallYieldStressConvergesOrEndsWithTheReturnsMessage) {
  // Perfectly plastic von Mises, a trial stress 1e5 to 1e8 times the yield
  // stress: the plane-stress return either reaches the surface (uniaxial
  // stress: the yield stress) or ends as a return that does not converge;
  // plane strain ends on a message of its own. Never a floating-point trap.
  for (int type : {plane::kPlaneStress, plane::kPlaneStrain})
    for (double s0 : {1e-3, 1e-6}) {
      SCOPED_TRACE("type " + std::to_string(type) + ", yield " + std::to_string(s0));
      Model m = pulledSquare(type, 0.3, 4e-3);
      m.yield = s0;
      m.increments = 2;
      ZelkRun run;
      run.cpuLimit = 60;
      run.write("soft.dts", m.text());
      const RunResult r = run.run("soft.dts");
      if (r.status == 0) {
        if (type != plane::kPlaneStress) continue;
        for (const auto& g : plane::block(run.read("soft.mec.sal"), "XX-STRESS")) {
          EXPECT_NEAR(g[3], s0, 1e-3 * s0);
          EXPECT_NEAR(g[4], 0.0, 1e-3 * s0);
        }
      } else {
        EXPECT_EQ(r.status, 1) << r.err;
        if (type == plane::kPlaneStress) {
          EXPECT_NE(r.err.find("DETENIDO EN -ECUAD-"), std::string::npos) << r.err;
        }
      }
    }
}

}  // namespace
}  // namespace zelk::e2e
