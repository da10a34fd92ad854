// The examples of examples/ give the results their notes promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

struct Example {
  std::string listing, data;
  Mesh mesh;
  std::vector<std::string> files;
};

Example runExample(const std::string& file) {
  ZelkRun run;
  const std::string data = ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/" + file);
  run.write(file, data);
  const RunResult r = run.run(file);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string base = file.substr(0, file.rfind('.'));
  return {run.read(base + ".mec.sal"), data, readMesh(data), run.files()};
}

// Uniaxial stress s along z on the unit cube held on its symmetry planes, in
// each of the listing's `count` displacement tables.
void expectUniaxial(const Example& ex, double s, std::size_t points, std::size_t count = 1) {
  const double E = 210000, nu = 0.3;
  const auto tables = displacementTables(ex.listing);
  ASSERT_EQ(tables.size(), count);
  const double tol = 2e-6 * std::abs(s) / E;  // half a unit of the sixth printed digit
  for (const auto& t : tables)
    for (std::size_t i = 0; i < ex.mesh.coord.size(); ++i) {
      const Vec3& x = ex.mesh.coord[i];
      EXPECT_NEAR(t[i][0], -nu * s / E * x[0], tol) << "node " << i + 1;
      EXPECT_NEAR(t[i][1], -nu * s / E * x[1], tol) << "node " << i + 1;
      EXPECT_NEAR(t[i][2], s / E * x[2], tol) << "node " << i + 1;
    }
  const auto stress = lastStressTable(ex.listing);
  ASSERT_EQ(stress.size(), ex.mesh.elements.size() * points);
  for (const GaussStress& g : stress) EXPECT_NEAR(g.s[3], s, 1e-5 * std::abs(s)) << "element " << g.element;
}

TEST(Solid3dExamples, CubeInTension) {
  const Example ex = runExample("cube_tension.dts");
  expectUniaxial(ex, 100.0, 8);
  for (const char* f : {"cube_tension.post.msh", "cube_tension.post.res"})
    EXPECT_NE(std::find(ex.files.begin(), ex.files.end(), f), ex.files.end()) << f;
}

// The same cube with the iteration's own finish (solution path 2) and the
// listing at every iteration (first output code 1): a table for each of the
// two iterations to the tolerance, in place of the increment's one, each
// the uniaxial field (the first solution of a linear model is its answer).
TEST(Solid3dExamples, CubeInTensionListedAtEveryIteration) {
  std::string data = ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/cube_tension.dts");
  data.replace(data.find("\n1 0 0 0 0\n"), 11, "\n2 0 0 0 0\n");
  data.replace(data.find(" 10 0 3 0 0 2 "), 14, " 10 1 3 0 0 2 ");
  ZelkRun run;
  run.write("cube.dts", data);
  const RunResult r = run.run("cube.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  expectUniaxial({run.read("cube.mec.sal"), data, readMesh(data), run.files()}, 100.0, 8, 2);
}

TEST(Solid3dExamples, TetrahedralBlockUnderPressure) {
  expectUniaxial(runExample("tet10_block_pressure.dts"), -50.0, 4);
}

TEST(Solid3dExamples, CantileverTipDeflectionAndItsCurve) {
  const Example ex = runExample("cantilever_hex20.dts");
  const auto tables = displacementTables(ex.listing);
  ASSERT_EQ(tables.size(), 1u);
  const double want = -0.04 - 10.0 / (5.0 / 6.0 * 5e4);  // Timoshenko, see the example's notes
  for (std::size_t i = 0; i < ex.mesh.coord.size(); ++i) {
    const Vec3& x = ex.mesh.coord[i];
    if (std::abs(x[0] - 10) < 1e-9 && std::abs(x[2] - 0.5) < 1e-9) {
      EXPECT_NEAR(tables[0][i][2], want, 0.01 * std::abs(want)) << "node " << i + 1;
    }
  }
  EXPECT_NE(std::find(ex.files.begin(), ex.files.end(), "cantilever_hex20.AA"), ex.files.end());
}

}  // namespace
}  // namespace zelk::e2e
