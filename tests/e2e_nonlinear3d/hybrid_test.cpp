// The hybrid (displacement-pressure) hexahedron with the nearly
// incompressible neo-Hookean law 16, run through zelk:
// - a block compressed with its sides held (uniaxial strain) against the
//   closed form of the law with the element pressure p = -kappa (J - 1);
// - Cook's membrane (the example), where the standard hexahedron locks and
//   the hybrid one reaches the converged tip displacement.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

// Property groups of a material card whose law reads its constants from
// the .mat file; E and nu are those the standard element would take.
std::string propertyLines(double E, double nu) {
  const double mu = E / (2 * (1 + nu));
  std::ostringstream s;
  s.precision(12);
  s << E << ' ' << nu << " 0 0 0 0 1e30\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0 0 0\n0 0 0 0\n"
    << "0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n"
    << nu << ' ' << E << ' ' << nu << ' ' << nu << ' ' << E << ' ' << nu << ' ' << nu << ' ' << mu << ' '
    << mu << ' ' << mu << "\n0 0 0\n0 0 0 0 0 0\n1 1 1 1 1 1\n0 0\n0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\n";
  return s.str();
}

TEST(Nonlinear3dHybrid, ConfinedCompressionFollowsTheClosedForm) {
  // Unit cube, one hybrid hexahedron, every node held in x and y; the top
  // pushed down by 0.002 per increment. With F = diag(1, 1, l), J = l:
  //   sigma_zz = (4 A / 3)(l^(4/3) - l^(-2/3)) / l + kappa (l - 1),
  //   sigma_xx = (2 A / 3)(l^(-2/3) - l^(4/3)) / l + kappa (l - 1),
  // and the top carries sigma_zz on its unit current area.
  const double kappa = 1.0e5, A = 50.0;  // mu = 100: nu = 0.4995
  std::ostringstream d;
  d << "DOD3A\n1 1 2 2 0\nSTART1\nTITLE: confined block\n8 1 1 1 1 1 10 0 6 0 2 1 0 0 0\n"
    << "1 1 0 1.0 8 1 8 2 1 1 2 3 4 5 6 7 8 0.0 0.0 0.0\n1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  const int xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int i = 0; i < 8; ++i) d << i + 1 << ' ' << xyz[i][0] << ' ' << xyz[i][1] << ' ' << xyz[i][2] << '\n';
  d << "RUBBER\n1\n0 0 16 1 1 2\n"
    << propertyLines(300.0, 0.4995) << "END_MATERIALS\nCURV,    0\n1\nPRESS\n1 1\n0 10 0 0 0 0 0 0 0 0 0.0\n"
    << "END OF LOADS\n8 0\n";
  for (int n = 1; n <= 8; ++n) d << n << " 111 0.0 0.0 " << (n > 4 ? -0.002 : 0.0) << '\n';
  d << "0\n0\n10 1.0 1.0 1e-10 20 0 3 0 0 2 0 0.0 0 0 0 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  ZelkRun run;
  run.write("block.dts", d.str());
  run.write("block.mat", "1\n1 1\n100000 50\n");
  const RunResult r = run.run("block.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("block.mec.sal");
  const auto stresses = stressTables(listing);
  const auto reactions = nodeTables(listing, "  REACTIONS");
  ASSERT_EQ(stresses.size(), 10u);
  ASSERT_EQ(reactions.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    const double l = 1.0 - 0.002 * (k + 1), a = std::pow(l, 4.0 / 3.0) - std::pow(l, -2.0 / 3.0);
    const double zz = (4 * A / 3) * a / l + kappa * (l - 1), xx = -(2 * A / 3) * a / l + kappa * (l - 1);
    // Printed to six digits: 5e-6 of the value; the deviatoric part, 1 %
    // of it, is what tells the law's split apart.
    for (const GaussStress& g : stresses[k]) {
      EXPECT_NEAR(g.s[3], zz, 5e-6 * std::abs(zz)) << "increment " << k + 1;
      EXPECT_NEAR(g.s[0], xx, 5e-6 * std::abs(xx)) << "increment " << k + 1;
      EXPECT_NEAR(g.s[1], xx, 5e-6 * std::abs(xx)) << "increment " << k + 1;
    }
    double top = 0.0;
    for (int n = 4; n < 8; ++n) top += reactions[k][n][2];
    EXPECT_NEAR(top, zz, 5e-6 * std::abs(zz)) << "increment " << k + 1;
  }
}

TEST(Nonlinear3dHybrid, PrescribedVolumetricStretchHoldsThePressureEquation) {
  // Every node moved to a volumetric stretch of 1.2: the forces balance at
  // once, so only the pressure's own equation can tell an increment that
  // holds: p = -kappa (J - 1), a mean Cauchy stress kappa (J - 1) = 364
  // with kappa = 500, J = 1.728, whatever the number of increments. The
  // hexahedron carries its own pressure; the four-node tetrahedron smooths
  // its pressure over the nodes and takes J from it (it printed 69.4 after
  // one increment and 57.5 after ten: J = p / kappa + 1 and an update from
  // the residual of the state before).
  const double kappa = 500.0, J = 1.2 * 1.2 * 1.2;
  struct Case {
    const char* law;
    const char* mat;
  };
  struct Shape {
    const char* name;
    int nodes;
    const char* element;
  };
  const int xyz[2][8][3] = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Shape shapes[2] = {{"hexahedron", 8, "8 2 1 1 2 3 4 5 6 7 8"}, {"tetrahedron", 4, "4 1 1 1 2 3 4"}};
  for (int sh = 0; sh < 2; ++sh)
    for (const Case c : {Case{"16", "1\n1 1\n500 50\n"}, Case{"17", "1\n1 2\n500 100 0 0 2 0 0\n"}})
      for (const int n : {1, 10}) {
        const int nodes = shapes[sh].nodes;
        SCOPED_TRACE(std::string(shapes[sh].name) + ", law " + c.law + ", " + std::to_string(n) +
                     " increments");
        std::ostringstream d;
        d << "DOD3A\n1 1 2 2 0\nSTART1\nTITLE: volumetric stretch\n"
          << nodes << " 1 1 1 1 1 " << n << " 0 6 0 2 1 0 0 0\n"
          << "1 1 0 1.0 8 1 " << shapes[sh].element << " 0.0 0.0 0.0\n1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
        for (int i = 0; i < nodes; ++i)
          d << i + 1 << ' ' << xyz[sh][i][0] << ' ' << xyz[sh][i][1] << ' ' << xyz[sh][i][2] << '\n';
        d << "RUBBER\n1\n0 0 " << c.law << " 1 1 2\n"
          << propertyLines(300.0, 0.45) << "END_MATERIALS\nCURV,    0\n1\nSTRETCH\n1 1\n0 " << n
          << " 0 0 0 0 0 0 0 0 0.0\nEND OF LOADS\n"
          << nodes << " 0\n";
        d.precision(17);
        for (int i = 0; i < nodes; ++i) {
          d << i + 1 << " 111";
          for (int k = 0; k < 3; ++k) d << ' ' << 0.2 * xyz[sh][i][k] / n;
          d << '\n';
        }
        d << "0\n0\n"
          << n << " 1.0 1.0 1e-10 20 0 3 0 0 2 0 0.0 0 0 0 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
        ZelkRun run;
        run.write("cube.dts", d.str());
        run.write("cube.mat", c.mat);
        const RunResult r = run.run("cube.dts");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto stresses = stressTables(run.read("cube.mec.sal"));
        ASSERT_EQ(stresses.size(), static_cast<std::size_t>(n));
        // Printed to six digits; a pressure one linearised update behind
        // misses by 64 in one increment and 0.7 in ten.
        for (const GaussStress& g : stresses.back())
          for (const int i : {0, 1, 3}) EXPECT_NEAR(g.s[i], kappa * (J - 1.0), 5e-6 * 364.0);
      }
}

TEST(Nonlinear3dHybrid, NodalPressureTetrahedraCompressAsTheLawSays) {
  // A unit cube of six four-node hybrid tetrahedra, law 16 (kappa 500,
  // A 50), its top pressed to l = 0.8 in ten increments, its sides free.
  // Uniaxial stress: with the lateral stretch t, J = l t^2, the law's
  // sigma = 2 A J^(-5/3) dev(b) + kappa (J - 1); sigma_xx = 0 gives t =
  // 1.095467 and sigma_zz = -59.9438.
  int node[8][3], k = 0;
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) node[k][0] = x, node[k][1] = y, node[k][2] = z, ++k;
  // Kuhn's six tetrahedra of the paths from (0,0,0) to (1,1,1), numbered
  // anticlockwise.
  const int tets[6][4] = {{1, 2, 4, 8}, {1, 3, 2, 8}, {1, 5, 3, 8}, {1, 2, 6, 8}, {1, 3, 7, 8}, {1, 5, 7, 8}};
  std::ostringstream d;
  d << "DOD3A\n1 1 2 2 0\nSTART1\nTITLE: block\n8 6 1 1 1 1 10 0 6 0 2 1 0 0 0\n";
  for (int e = 0; e < 6; ++e) {
    int t[4] = {tets[e][0], tets[e][1], tets[e][2], tets[e][3]};
    double v[3][3];
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) v[i][c] = node[t[i + 1] - 1][c] - node[t[0] - 1][c];
    const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                       v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                       v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
    if (det < 0.0) std::swap(t[1], t[2]);
    d << e + 1 << " 1 0 1.0 8 1 4 1 1 " << t[0] << ' ' << t[1] << ' ' << t[2] << ' ' << t[3]
      << " 0.0 0.0 0.0\n";
  }
  d << "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  for (int i = 0; i < 8; ++i)
    d << i + 1 << ' ' << node[i][0] << ' ' << node[i][1] << ' ' << node[i][2] << '\n';
  d << "RUBBER\n1\n0 0 16 1 1 2\n"
    << propertyLines(300.0, 0.45) << "END_MATERIALS\nCURV,    0\n1\nPRESS\n1 1\n0 10 0 0 0 0 0 0 0 0 0.0\n"
    << "END OF LOADS\n8 0\n";
  // The base held in z, and at two corners enough in x and y against rigid
  // motion; the top moved down.
  const char* base[4] = {"111", "011", "101", "001"};
  for (int i = 0; i < 8; ++i)
    d << i + 1 << ' ' << (i < 4 ? base[i] : "001") << " 0.0 0.0 " << (i < 4 ? 0.0 : -0.02) << '\n';
  d << "0\n0\n10 1.0 1.0 1e-8 30 0 3 0 0 2 0 0.0 0 0 0 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  ZelkRun run;
  run.write("block.dts", d.str());
  run.write("block.mat", "1\n1 1\n500 50\n");
  const RunResult r = run.run("block.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto stresses = stressTables(run.read("block.mec.sal"));
  ASSERT_EQ(stresses.size(), 10u);
  for (const GaussStress& g : stresses.back()) {
    EXPECT_NEAR(g.s[3], -59.9438, 5e-6 * 60.0);
    EXPECT_NEAR(g.s[0], 0.0, 1e-6);
  }
}

// The vertical displacement of the top right corner (node 289) of Cook's
// membrane run from `data`.
double cornerDisplacement(const std::string& data) {
  ZelkRun run;
  run.write("cook.dts", data);
  run.write("cook.mat", ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/cook_membrane_hybrid.mat"));
  const RunResult r = run.run("cook.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto u = displacementTables(run.read("cook.mec.sal"));
  if (u.size() != 1 || u[0].size() != 578) {
    ADD_FAILURE() << "no displacement table of the 578 nodes";
    return 0.0;
  }
  EXPECT_NEAR(u[0][577][1], u[0][288][1], 1e-9);  // plane strain: both faces alike
  return u[0][288][1];
}

std::string replacedAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

TEST(Nonlinear3dHybrid, CooksMembraneDoesNotLockWhereTheStandardHexahedronDoes) {
  // Converged corner displacement of the membrane under a total shear of 1,
  // E = 250, nu = 0.4999 (plane strain): 0.0775, from the hybrid element on
  // 16, 32 and 64 divisions (0.07581, 0.07684, 0.07726) extrapolated.
  const double converged = 0.0775;
  const std::string hybrid =
      ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/cook_membrane_hybrid.dts");
  EXPECT_NEAR(cornerDisplacement(hybrid), converged, 0.03 * converged);
  // The same mesh of standard hexahedra (type 6), linear elastic with the
  // same E and nu under small strains: its volume locks.
  std::string standard = replacedAll(hybrid, " 8 1 8 2 1 ", " 6 1 8 2 1 ");
  standard = replacedAll(standard, "\n1 1 2 2 0\n", "\n1 0 0 0 0\n");
  standard = replacedAll(standard, "\n0 0 16 1 1 2\n", "\n0 0 0 1 1 1\n");
  const double locked = cornerDisplacement(standard);
  EXPECT_GT(locked, 0.0);
  EXPECT_LT(locked, 0.4 * converged);
}

}  // namespace
}  // namespace zelk::e2e
