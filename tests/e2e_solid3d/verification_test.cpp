// Runs the zelk executable on 3D data files and checks the results against
// closed-form solutions. The listing prints displacements and stresses with
// seven significant digits (E14.6), which sets the floor of every tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Finished {
  std::string listing, data;
  Mesh mesh;
};

// Runs one data file of tests/data/e2e_solid3d and expects a normal end.
Finished runData(const std::string& file) {
  ZelkRun run;
  run.copy("e2e_solid3d/" + file, file);
  const RunResult r = run.run(file);
  const std::string base = file.substr(0, file.rfind('.'));
  Finished f{run.read(base + ".mec.sal"), run.read(file), {}};
  EXPECT_EQ(r.status, 0) << file << "\n"
                         << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) << r.err;
  f.mesh = readMesh(f.data);
  return f;
}

double maxAbs(const std::vector<Vec3>& u) {
  double m = 0;
  for (const Vec3& v : u)
    for (double c : v) m = std::max(m, std::abs(c));
  return m;
}

// Unit cube under a uniaxial pull of 100 on z = 1, held on three symmetry
// planes: u = (-nu x, -nu y, z) * 100 / E at every node.
void expectUniaxialCube(const Finished& f, double factor, const std::vector<Vec3>& u) {
  const double E = 210000.0, nu = 0.3, s = 100.0 * factor;
  ASSERT_EQ(u.size(), f.mesh.coord.size());
  const double tol =
      2e-6 * std::fabs(s) / E;  // print rounding (half a unit of the sixth digit) of values up to s/E
  for (std::size_t i = 0; i < u.size(); ++i) {
    const Vec3& x = f.mesh.coord[i];
    EXPECT_NEAR(u[i][0], -nu * s / E * x[0], tol) << "node " << i + 1;
    EXPECT_NEAR(u[i][1], -nu * s / E * x[1], tol) << "node " << i + 1;
    EXPECT_NEAR(u[i][2], s / E * x[2], tol) << "node " << i + 1;
  }
}

TEST(Solid3dVerification, CubeInTensionWithEachSolver) {
  // The last one numbers its nodes in a scattered order and renumbers them:
  // results are printed by input number all the same.
  for (const char* file : {"cube_tension.dts", "cube_tension_banded.dts", "cube_shuffled.dts"}) {
    SCOPED_TRACE(file);
    const Finished f = runData(file);
    const auto tables = displacementTables(f.listing);
    ASSERT_EQ(tables.size(), 1u);
    expectUniaxialCube(f, 1.0, tables[0]);
    const auto stress = lastStressTable(f.listing);
    ASSERT_EQ(stress.size(), 8u * 8u);
    for (const GaussStress& g : stress) {
      const std::array<double, 6> want = {0, 0, 0, 100.0, 0, 0};
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(g.s[k], want[k], 1e-4) << "element " << g.element << " point " << g.point;
    }
  }
}

// A cube free to expand: heated by 100 degrees, alpha 1e-5, held only on
// three points (node 1 fully, node 3 in y and z, node 7 in z), no loads.
// The loads and reactions are round-off, so the iteration must judge the
// residual against the internal forces: it converges to u = alpha dT x with
// no stress (E alpha dT = 210 would be the stress of a held cube).
TEST(Solid3dVerification, HeatedCubeOnThreePointsExpandsFreely) {
  std::vector<std::string> l =
      ZelkRun::lines(ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/cube_tension.dts"));
  const auto at = [&](const std::string& s) {
    const auto it = std::find(l.begin(), l.end(), s);
    EXPECT_NE(it, l.end()) << s;
    return it;
  };
  *(at("END_MATERIALS") - 4) = "1.0e-5 1.0e-5 1.0e-5 0.0";  // expansion coefficients, reference temperature
  const auto control = at("0 1 0 0 1 0 0 0 0 0 0.0");
  *control = "0 1 0 0 0 0 0 0 0 0 100.0";  // no face loads; stage temperature 100
  l.erase(control + 1, at("END OF LOADS"));
  const auto fix = at("END OF LOADS") + 1;
  l.erase(fix, std::find(fix, l.end(), "0"));
  l.insert(at("END OF LOADS") + 1, {"3 0", "1 111 0.0 0.0 0.0", "3 011 0.0 0.0 0.0", "7 001 0.0 0.0 0.0"});
  std::string data;
  for (const std::string& s : l) data += s + "\n";

  ZelkRun run;
  run.write("c.dts", data);
  const RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("c.mec.sal");
  const Mesh mesh = readMesh(data);
  const auto tables = displacementTables(listing);
  ASSERT_EQ(tables.size(), 1u);
  const double strain = 1e-5 * 100.0, tol = 1e-9;  // half a unit of the sixth printed digit of 1e-3
  for (std::size_t i = 0; i < mesh.coord.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(tables[0][i][k], strain * mesh.coord[i][k], tol) << "node " << i + 1;
  for (const GaussStress& g : lastStressTable(listing))
    for (double s : g.s) EXPECT_NEAR(s, 0.0, 1e-6) << "element " << g.element;  // round-off of 210
}

// Finite uniaxial stretch of a unit cube (one hexahedron, E = 1000,
// Poisson's ratio 0, large displacements) by a prescribed top displacement
// in four steps to a stretch of 1.2, sides free. With Green strain
// E_zz = (l^2 - 1) / 2 the second Piola-Kirchhoff stress is E E_zz and the
// force on the face of unit reference area l E (l^2 - 1) / 2: 264 at
// l = 1.2, against 200 of the small-strain answer.
TEST(Solid3dVerification, FiniteStretchReactionHasTheClosedForm) {
  const double E = 1000.0;
  std::string d = cubeModel("Finite stretch", 10, E, 0.0);
  d.replace(d.find("1 0 0 0 0"), 9, "1 1 0 0 0");
  d += "STRETCH\n1 1\n0 4 0 0 0 0 0 0 0 0 0.0\nEND OF LOADS\n8 0\n";
  // Symmetry planes x = 0 and y = 0, base held in z, top moved by 0.2 in z.
  const char* codes[8] = {"111", "011", "001", "101", "111", "011", "001", "101"};
  for (int n = 1; n <= 8; ++n)
    d += std::to_string(n) + " " + codes[n - 1] + (n >= 5 ? " 0.0 0.0 0.2\n" : " 0.0 0.0 0.0\n");
  d += "0\n0\n";
  std::string step = card(1.0, 3);
  step.replace(0, 5, "1 0.25");
  for (int k = 0; k < 4; ++k) d += step;

  ZelkRun run;
  run.write("s.dts", d);
  const RunResult r = run.run("s.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto l = ZelkRun::lines(run.read("s.mec.sal"));
  std::vector<double> force;  // z reaction of the top face, per increment
  for (std::size_t i = 0; i + 10 < l.size(); ++i) {
    if (l[i] != "  REACTIONS") continue;
    double f = 0.0;
    for (int n = 5; n <= 8; ++n) f += field(l[i + 1 + n], 36, 14);
    force.push_back(f);
  }
  ASSERT_EQ(force.size(), 4u);
  for (int k = 1; k <= 4; ++k) {
    const double stretch = 1.0 + 0.05 * k;
    // Four printed reactions of six digits each.
    EXPECT_NEAR(force[k - 1], E * stretch * (stretch * stretch - 1) / 2, 4 * 5e-7 * 66)
        << "stretch " << stretch;
  }
}

// Patch test: the linear field u = A x on the boundary nodes of a distorted
// mesh must be reproduced at every free node, with the constant stress
// E = 1e6, nu = 0.25, strains 1e-3 (normal) and 1e-3 (engineering shear):
// normal stress 2000, shear stress 400.
TEST(Solid3dVerification, PatchTestOnDistortedMeshes) {
  struct Case {
    const char* file;
    std::size_t points;  // Gauss points per element
  };
  for (const Case& c : {Case{"patch_hex8.dts", 8}, Case{"patch_tet4.dts", 1}, Case{"patch_tet10.dts", 4}}) {
    SCOPED_TRACE(c.file);
    const Finished f = runData(c.file);
    const auto tables = displacementTables(f.listing);
    ASSERT_EQ(tables.size(), 1u);
    const auto& u = tables[0];
    ASSERT_EQ(u.size(), f.mesh.coord.size());
    // Half a unit of the sixth printed digit of values up to 0.2E-02, and the
    // single-precision tetrahedral rule (1e-7 relative).
    const double tol = 3e-6 * maxAbs(u);
    for (std::size_t i = 0; i < u.size(); ++i) {
      const Vec3& x = f.mesh.coord[i];
      const Vec3 want = {1e-3 * (2 * x[0] + x[1] + x[2]) / 2, 1e-3 * (x[0] + 2 * x[1] + x[2]) / 2,
                         1e-3 * (x[0] + x[1] + 2 * x[2]) / 2};
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(u[i][k], want[k], tol) << "node " << i + 1 << " dof " << k + 1;
    }
    const auto stress = lastStressTable(f.listing);
    ASSERT_EQ(stress.size(), f.mesh.elements.size() * c.points);
    for (const GaussStress& g : stress) {
      const std::array<double, 6> want = {2000, 2000, 400, 2000, 400, 400};
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(g.s[k], want[k], 2000 * 1e-5) << "element " << g.element << " point " << g.point;
    }
  }
}

// Cantilever of length 10 and unit square section, E = 1e5, nu = 0, end
// shear -1: Timoshenko's tip deflection P L^3 / 3EI + P L / (k G A), k = 5/6.
TEST(Solid3dVerification, Hex20CantileverTipDeflection) {
  const Finished f = runData("cantilever_hex20.dts");
  const auto tables = displacementTables(f.listing);
  ASSERT_EQ(tables.size(), 1u);
  const double L = 10, E = 1e5, G = E / 2, I = 1.0 / 12, A = 1, P = -1;
  const double want = P * L * L * L / (3 * E * I) + P * L / (5.0 / 6.0 * G * A);
  int tip = 0;
  for (std::size_t i = 0; i < f.mesh.coord.size(); ++i) {
    const Vec3& x = f.mesh.coord[i];
    if (std::abs(x[0] - L) < 1e-9 && std::abs(x[2] - 0.5) < 1e-9) {
      EXPECT_NEAR(tables[0][i][2], want, 0.01 * std::abs(want)) << "tip node " << i + 1;
      ++tip;
    }
  }
  EXPECT_EQ(tip, 3);  // the neutral-axis nodes of the end face
}

// Quarter of a plane-strain slice of a thick cylinder, a = 1, b = 2, internal
// pressure 100, E = 210000, nu = 0.3 (Lame).
// The second file numbers its nodes in a scattered order and renumbers them.
TEST(Solid3dVerification, ThickCylinderUnderInternalPressure) {
  for (const char* file : {"cylinder_hex20.dts", "cylinder_shuffled.dts"}) {
    SCOPED_TRACE(file);
    const Finished f = runData(file);
    const double a = 1, b = 2, p = 100, E = 210000, nu = 0.3, nr = 4;
    const double k = p * a * a / (b * b - a * a);
    auto ur = [&](double r) { return (1 + nu) * k / E * ((1 - 2 * nu) * r + b * b / r); };
    auto hoop = [&](double r) { return k * (1 + b * b / (r * r)); };

    const auto tables = displacementTables(f.listing);
    ASSERT_EQ(tables.size(), 1u);
    int checked = 0;
    for (std::size_t i = 0; i < f.mesh.coord.size(); ++i) {
      const Vec3& x = f.mesh.coord[i];
      const double r = std::hypot(x[0], x[1]);
      if (std::abs(r - a) > 1e-9 && std::abs(r - b) > 1e-9) continue;
      const Vec3& u = tables[0][i];
      EXPECT_NEAR((u[0] * x[0] + u[1] * x[1]) / r, ur(r), 0.02 * ur(r)) << "node " << i + 1 << " r " << r;
      EXPECT_NEAR((u[1] * x[0] - u[0] * x[1]) / r, 0.0, 0.02 * ur(r)) << "node " << i + 1;
      ++checked;
    }
    EXPECT_GT(checked, 0);

    // Hoop stress is the largest principal stress (radial stress is negative,
    // axial stress nu times their sum). The 2x2x2 points of an element lie at
    // s = -+1/sqrt(3) between its radii; points 1, 4, 5, 8 on the inner side.
    const auto stress = lastStressTable(f.listing);
    ASSERT_EQ(stress.size(), f.mesh.elements.size() * 8);
    for (const GaussStress& g : stress) {
      const int ring = (g.element - 1) % static_cast<int>(nr);
      const double r0 = a + (b - a) * ring / nr, r1 = a + (b - a) * (ring + 1) / nr;
      const bool inner = g.point == 1 || g.point == 4 || g.point == 5 || g.point == 8;
      const double r = 0.5 * (r0 + r1) + (inner ? -1 : 1) * 0.5 * (r1 - r0) / std::sqrt(3.0);
      const double smax = std::max({g.principal[0], g.principal[1], g.principal[2]});
      EXPECT_NEAR(smax, hoop(r), 0.02 * hoop(r)) << "element " << g.element << " point " << g.point;
    }
  }
}

// Two increments of load factor 0.5: the first gives half the displacement
// of the second, which is the full solution.
TEST(Solid3dVerification, DisplacementsScaleWithTheLoadFactor) {
  const Finished f = runData("cube_two_increments.dts");
  const auto tables = displacementTables(f.listing);
  ASSERT_EQ(tables.size(), 2u);
  expectUniaxialCube(f, 0.5, tables[0]);
  expectUniaxialCube(f, 1.0, tables[1]);
  const double tol = 3e-6 * maxAbs(tables[1]);
  for (std::size_t i = 0; i < tables[1].size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(2 * tables[0][i][k], tables[1][i][k], tol) << "node " << i + 1;
}

// Arc-length type 1 on the uniaxial cube pressed (a stocky column, far
// below buckling), a linear model whose first solve balances: every
// increment is the step of length L along the unit-factor displacements u1
// (the closed form above at factor -1), so the factor moves by L / |u1| an
// increment whatever the card's factor's size, in the direction of its sign:
// a negative card pulls the cube.
TEST(Solid3dVerification, ArcLengthTypeOneStepsByTheArcLength) {
  const std::string file = ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/cube_tension.dts");
  const Mesh mesh = readMesh(file);
  const double E = 210000.0, nu = 0.3, s = 100.0 / E;
  double u1 = 0.0;
  for (const Vec3& x : mesh.coord) u1 += s * s * (nu * nu * (x[0] * x[0] + x[1] * x[1]) + x[2] * x[2]);
  u1 = std::sqrt(u1);
  const double L = 0.5 * u1;
  for (double cardFactor : {3.0, -3.0}) {
    SCOPED_TRACE("card factor " + std::to_string(cardFactor));
    std::string d = file;
    char arc[80];
    std::snprintf(arc, sizeof arc, "4 %.1f 1.0 1e-08 10 0 3 0 0 2 1 %.17g ", cardFactor, L);
    const std::string card = "1 1.0 1.0 1e-08 10 0 3 0 0 2 0 0.0 ";
    d.replace(d.find(card), card.size(), arc);
    const std::string stage = "\n0 1 0 0 1 ";  // the stage's increment count
    d.replace(d.find(stage), stage.size(), "\n0 4 0 0 1 ");
    for (std::size_t at = 0; (at = d.find("\n-100.0\n", at)) != std::string::npos;)
      d.replace(at, 8, "\n100.0\n");
    ZelkRun run;
    run.write("c.dts", d);
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const Finished f{run.read("c.mec.sal"), d, mesh};
    const auto tables = displacementTables(f.listing);
    const auto factors = totalFactors(f.listing);
    ASSERT_EQ(tables.size(), 4u);
    ASSERT_EQ(factors.size(), 8u);  // each increment's factor stands before and after its tables
    for (std::size_t i = 0; i < tables.size(); ++i) {
      SCOPED_TRACE("increment " + std::to_string(i + 1));
      const double expected = std::copysign(0.5 * (i + 1), cardFactor);
      EXPECT_NEAR(factors[2 * i], expected, 1e-5);
      expectUniaxialCube(f, -expected, tables[i]);
    }
  }
}

// Two stages of load factor 0.5 each. A run that stops after stage 1 and is
// restarted from its restart file ends where the uninterrupted run ends.
TEST(Solid3dVerification, RestartAfterFirstStageReproducesTheWholeRun) {
  const Finished whole = runData("cube_stages_full.dts");
  const auto wholeTables = displacementTables(whole.listing);
  ASSERT_EQ(wholeTables.size(), 2u);
  expectUniaxialCube(whole, 0.5, wholeTables[0]);
  expectUniaxialCube(whole, 1.0, wholeTables[1]);

  ZelkRun run;
  run.copy("e2e_solid3d/cube_stages_first.dts", "cs.dts");
  RunResult r = run.run("cs.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(displacementTables(run.read("cs.mec.sal")).size(), 1u);
  run.copy("e2e_solid3d/cube_stages_resume.dts", "cs.dts");
  r = run.run("cs.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("cs.mec.sal");
  EXPECT_NE(listing.find("####---> RESTART   Nro.:"), std::string::npos);
  const auto tables = displacementTables(listing);
  ASSERT_EQ(tables.size(), 2u);  // stage 1 of the first run, stage 2 of the restart
  EXPECT_EQ(tables[1], wholeTables[1]);
  Finished resumed{listing, run.read("cs.dts"), {}};
  resumed.mesh = readMesh(resumed.data);
  expectUniaxialCube(resumed, 1.0, tables[1]);
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// The (x, y) rows of a history-curve file.
std::vector<std::pair<double, double>> curvePoints(const std::string& text) {
  std::vector<std::pair<double, double>> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::istringstream ls(l);
    double x = 0, y = 0;
    if (!l.empty() && l[0] != '#' && (ls >> x >> y)) v.push_back({x, y});
  }
  return v;
}

// History curves on a "FORCE" axis: the load the element carries at one of
// its nodes. Each top element of the cube in tension takes a quarter of the
// pull on its face of 0.5 x 0.5 at each face node: 100 * 0.25 / 4 = 6.25
// times the load factor, and nothing at the nodes of its lower face. Node
// 23 is the seventh node of element 5; node 17 the fourth of element 8
// (lower face), node 26 its eighth.
TEST(Solid3dVerification, ForceCurvesGiveTheElementLoadAtItsNode) {
  std::string d = ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/cube_tension.dts");
  auto swap = [&d](const std::string& from, const std::string& to) {
    const std::size_t at = d.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    d.replace(at, from.size(), to);
  };
  swap("CURV,    0\n",
       "CURV,    2\nTOP LOAD 5\nX-DISPL\n23 3 1\nY-FORCE\n5 23 3\n"
       "ELEMENT 8\nX-FORCE\n8 17 3\nY-FORCE\n8 26 3\n");
  swap("\n0 1 0 0 1 0 0 0 0 0 0.0\n", "\n0 3 0 0 1 0 0 0 0 0 0.0\n");
  swap("\n1 1.0 1.0 1e-08 10", "\n3 0.5 1.0 1e-08 10");
  ZelkRun run;
  run.write("f.dts", d);
  const RunResult r = run.run("f.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto a = curvePoints(run.read("f.AA")), b = curvePoints(run.read("f.AB"));
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  const double E = 210000.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double factor = 0.5 * static_cast<double>(i);
    SCOPED_TRACE("load factor " + std::to_string(factor));
    // Curve files keep eight digits.
    EXPECT_NEAR(a[i].first, 100.0 * factor / E, 1e-8 * 100.0 / E);
    EXPECT_NEAR(a[i].second, 6.25 * factor, 1e-7);
    EXPECT_EQ(b[i].first, 0.0);
    EXPECT_NEAR(b[i].second, 6.25 * factor, 1e-7);
  }
}

}  // namespace
}  // namespace zelk::e2e
