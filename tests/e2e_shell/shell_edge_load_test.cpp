// A uniform edge load on a membrane whose drilling rotations are free: the
// consistent load of the element's edge field carries end moments about
// the normal, and with them the plate stretches exactly as it should, on
// one square of two triangles and on 8 x 2 cells, whichever way round the
// elements' nodes run. The support at x = 0 takes the same traction back:
// its drilling rotations are held, for it gives point forces only.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

TEST(ShellEdgeLoad, PullsAMembraneWithFreeDrillingRotationsExactly) {
  const double E = 1000.0, nu = 0.25, t = 0.1, Lx = 2.0, b = 1.0, N = 3.0;
  struct Case {
    int nx, ny;
    bool mirrored;  // nodes of every element clockwise about +z
  };
  for (const Case& c : {Case{1, 1, false}, Case{8, 2, false}, Case{8, 2, true}}) {
    ShellModel m;
    m.materials = {ShellMaterial::isotropic(E, nu)};
    m.composites = {{ShellLayer{t, {{1, 1.0}}}}};
    const double side = c.mirrored ? -1.0 : 1.0;
    auto id = m.grid(c.nx, c.ny, [&](double s, double r) {
      return std::array<double, 3>{Lx * s, side * b * r, 0.0};
    });
    ShellPhase p;
    // The membrane alone: w and the rotations about x and y held; the
    // drilling rotations free but at the support.
    for (int i = 0; i <= c.nx; ++i)
      for (int j = 0; j <= c.ny; ++j)
        p.fix.push_back({id[i][j], i > 0 ? "001110" : j == 0 ? "111111" : "101111", {}});
    for (int j = 0; j < c.ny; ++j) p.edges.push_back({{id[c.nx][j], id[c.nx][j + 1]}, {N, 0, 0, 0, 0, 0}});
    m.phases = {p};
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("pull.dts", m.text());
    const RunResult r = run.run("pull.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const GidValues u = gidResult(run.read("pull.post.res"), "Displ//Displacements", 1.0);
    const double ex = N / (E * t), ey = -nu * ex;
    for (int i = 0; i <= c.nx; ++i)
      for (int j = 0; j <= c.ny; ++j) {
        const auto& d = u.at(id[i][j]);
        const double x = Lx * i / c.nx, y = side * b * j / c.ny;
        EXPECT_NEAR(d[0], ex * x, 1e-5 * ex * Lx) << c.nx << " " << i << "," << j;
        EXPECT_NEAR(d[1], ey * y, 1e-5 * ex * Lx) << c.nx << " " << i << "," << j;
      }
  }
}

// The support left free in its drilling rotations takes the traction back as
// point forces alone: the stretch of one rectangle 2 x 1 of two triangles is
// then uneven, its pulled corners 9 % and 18 % beyond the exact one.
TEST(ShellEdgeLoad, SupportWithFreeDrillingRotationsTakesPointForcesOnly) {
  const double E = 1000.0, t = 0.1, Lx = 2.0, N = 3.0;
  ShellModel m;
  m.materials = {ShellMaterial::isotropic(E, 0.25)};
  m.composites = {{ShellLayer{t, {{1, 1.0}}}}};
  auto id = m.grid(1, 1, [&](double s, double r) { return std::array<double, 3>{Lx * s, r, 0.0}; });
  ShellPhase p;
  p.fix = {
      {id[0][0], "111110", {}}, {id[0][1], "101110", {}}, {id[1][0], "001110", {}}, {id[1][1], "001110", {}}};
  p.edges.push_back({{id[1][0], id[1][1]}, {N, 0, 0, 0, 0, 0}});
  m.phases = {p};
  ZelkRun run;
  run.write("pull.dts", m.text());
  const RunResult r = run.run("pull.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const GidValues u = gidResult(run.read("pull.post.res"), "Displ//Displacements", 1.0);
  const double exact = N / (E * t) * Lx;
  EXPECT_NEAR(u.at(id[1][0])[0] / exact, 1.09, 0.005);
  EXPECT_NEAR(u.at(id[1][1])[0] / exact, 1.18, 0.005);
}

}  // namespace
}  // namespace zelk::e2e
