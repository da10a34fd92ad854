// A cross-ply laminate under uniform edge force and edge moment against
// classical lamination theory. The restraints (u and the rotation about y
// on x = 0, the in-plane and transverse motion at one point) fit the exact
// constant-strain and constant-curvature states, which the flat triangles
// reproduce exactly, so the comparison is as tight as the 7 digits of the
// GiD text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "e2e/page_files.h"
#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

struct Ply {
  double E1 = 140000.0, E2 = 10000.0, nu12 = 0.3, G12 = 5000.0;
};

// Reduced stiffness (xx, yy, xy) of a ply at 0 or 90 degrees.
std::array<double, 4> plyQ(const Ply& p, bool ninety) {
  const double nu21 = p.nu12 * p.E2 / p.E1, den = 1.0 - p.nu12 * nu21;
  double q11 = p.E1 / den, q22 = p.E2 / den;
  if (ninety) std::swap(q11, q22);
  return {q11, q22, p.nu12 * p.E2 / den, p.G12};  // Q11, Q22, Q12, Q66
}

// Compliance (a11, a12, a22) of a symmetric 2 x 2 block [k11 k12; k12 k22].
std::array<double, 3> invert(double k11, double k12, double k22) {
  const double det = k11 * k22 - k12 * k12;
  return {k22 / det, -k12 / det, k11 / det};
}

TEST(ShellLaminate, CrossPlyAgainstClassicalLaminationTheory) {
  const Ply ply;
  const double tp = 0.25;  // four plies [0/90/90/0], total 1
  const bool ninety[4] = {false, true, true, false};
  double A[3] = {0, 0, 0}, D[3] = {0, 0, 0};  // 11, 12, 22
  for (int k = 0; k < 4; ++k) {
    const auto Q = plyQ(ply, ninety[k]);
    const double z0 = -0.5 + k * tp, z1 = z0 + tp;
    const double qk[3] = {Q[0], Q[2], Q[1]};
    for (int c = 0; c < 3; ++c) {
      A[c] += qk[c] * tp;
      D[c] += qk[c] * (z1 * z1 * z1 - z0 * z0 * z0) / 3.0;
    }
  }
  const auto a = invert(A[0], A[1], A[2]);
  const auto d = invert(D[0], D[1], D[2]);

  const double Lx = 4.0, b = 1.0, N = 10.0, M = 2.0;
  for (bool bending : {false, true}) {
    ShellModel m;
    ShellMaterial mat;
    mat.name = "CFRP";
    mat.E1 = ply.E1;
    mat.E2 = mat.E3 = ply.E2;
    mat.nu12 = mat.nu13 = ply.nu12;
    mat.nu23 = 0.4;
    mat.G12 = mat.G13 = ply.G12;
    mat.G23 = ply.E2 / (2 * 1.4);
    m.materials = {mat};
    m.composites = {{}};
    for (int k = 0; k < 4; ++k) m.composites[0].push_back(ShellLayer{tp, {{1, 1.0}}, ninety[k] ? 90.0 : 0.0});
    const int nx = 4, ny = 2;
    auto id = m.grid(nx, ny, [&](double s, double t) {
      return std::array<double, 3>{Lx * s, b * (t - 0.5), 0.0};
    });
    ShellPhase p;
    // The drilling rotation is 0 in the exact states; held at every node
    // (the consistent load of a uniform edge traction on membranes with
    // drilling freedoms also holds moments about the normal).
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j)
        p.fix.push_back({id[i][j], i > 0 ? "000001" : j == ny / 2 ? "111111" : "100011", {}});
    for (int j = 0; j < ny; ++j) {
      std::array<double, 6> q{};
      if (bending)
        q[4] = M;  // moment per unit length about y on the face x = Lx
      else
        q[0] = N;
      p.edges.push_back({{id[nx][j], id[nx][j + 1]}, q});
    }
    p.layers = 1;
    m.phases = {p};
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("lam.dts", m.text());
    const RunResult r = run.run("lam.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string res = run.read("lam.post.res");
    const GidValues u = gidResult(res, "Displ//Displacements", 1.0);
    const auto at = [&](int i, int j, int c) { return u.at(id[i][j])[static_cast<std::size_t>(c)]; };
    if (!bending) {
      EXPECT_NEAR(at(nx, 0, 0) / (a[0] * N * Lx), 1.0, 1e-5);     // u = a11 N x
      EXPECT_NEAR(at(0, ny, 1) / (a[1] * N * b / 2), 1.0, 1e-5);  // v = a12 N y
      EXPECT_NEAR(at(nx, ny / 2, 2), 0.0, 1e-9 * a[0] * N * Lx);  // no bending
      // Every element: the membrane strains of the laminate, and in the
      // outer (0 degree) plies the stresses Q eps.
      const double ex = a[0] * N, ey = a[1] * N;
      const auto Q = plyQ(ply, false);
      const GidValues gs = gidResult(res, "Element_Results//Gen_Strain//Membrane", 1.0);
      const GidValues s1 = gidResult(res, "LayerInfo//Composite-01//Layer-01//01-CFRP//Stress-Membrane", 1.0);
      const GidValues s2 = gidResult(res, "LayerInfo//Composite-01//Layer-02//01-CFRP//Stress-Membrane", 1.0);
      ASSERT_EQ(gs.size(), m.tris.size());
      ASSERT_EQ(s1.size(), m.tris.size());
      ASSERT_EQ(s2.size(), m.tris.size());
      for (const auto& [e, v] : gs) {
        EXPECT_NEAR(v[0] / ex, 1.0, 1e-5) << e;
        EXPECT_NEAR(v[1] / ey, 1.0, 1e-5) << e;
        EXPECT_NEAR(s1.at(e)[0] / (Q[0] * ex + Q[2] * ey), 1.0, 1e-5) << e;
        EXPECT_NEAR(s1.at(e)[1] / (Q[2] * ex + Q[1] * ey), 1.0, 1e-5) << e;
      }
    } else {
      EXPECT_NEAR(std::fabs(at(nx, ny / 2, 2)) / (d[0] * M * Lx * Lx / 2), 1.0, 1e-5);  // w = k_x x^2 / 2
      EXPECT_NEAR(std::fabs(at(0, ny, 2)) / (std::fabs(d[1]) * M * b * b / 8), 1.0, 1e-5);
    }
  }
}

// An unsymmetric [0/90] strip under an edge force: its neutral axes lie
// off the mid-surface, and the membrane-bending correction of the loads
// bends it. The problem is linear, so two increments of half the load must
// end where one increment of the whole load does, at the curvature of
// lamination theory (w = k_x x^2 / 2 with k_x from the inverse of [A B; B D]);
// the corotational road, at a load this small, bends it as much.
TEST(ShellLaminate, UnsymmetricStripBendsTheSameInOneOrTwoIncrements) {
  const Ply ply;
  // [A B; B D] of the (x, y) normal components, [0/90] of plies 0.5 thick.
  double K[4][5] = {};
  for (int k = 0; k < 2; ++k) {
    const auto Q = plyQ(ply, k == 1);
    const double z0 = -0.5 + 0.5 * k, z1 = z0 + 0.5;
    const double q[2][2] = {{Q[0], Q[2]}, {Q[2], Q[1]}};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        K[i][j] += q[i][j] * (z1 - z0);
        K[i][2 + j] += q[i][j] * (z1 * z1 - z0 * z0) / 2;
        K[2 + i][j] += q[i][j] * (z1 * z1 - z0 * z0) / 2;
        K[2 + i][2 + j] += q[i][j] * (z1 * z1 * z1 - z0 * z0 * z0) / 3;
      }
  }
  // N L^2 / D about 3e-4: too small a pull to stiffen the bending on the
  // corotational road.
  const double N = 0.1, Lx = 4.0;
  K[0][4] = N;  // (Nx, Ny, Mx, My) = (N, 0, 0, 0)
  for (int c = 0; c < 4; ++c)
    for (int r = c + 1; r < 4; ++r) {
      const double f = K[r][c] / K[c][c];
      for (int j = c; j < 5; ++j) K[r][j] -= f * K[c][j];
    }
  double x[4];
  for (int r = 3; r >= 0; --r) {
    x[r] = K[r][4];
    for (int j = r + 1; j < 4; ++j) x[r] -= K[r][j] * x[j];
    x[r] /= K[r][r];
  }
  const double wClt = x[2] * Lx * Lx / 2;

  struct Road {
    int large, ninc;
  };
  const Road roads[] = {{0, 1}, {0, 2}, {2, 1}};
  double w[3] = {};
  for (int k = 0; k < 3; ++k) {
    const int ninc = roads[k].ninc;
    ShellModel m;
    m.large = roads[k].large;
    ShellMaterial mat;
    mat.name = "CFRP";
    mat.E1 = ply.E1;
    mat.E2 = mat.E3 = ply.E2;
    mat.nu12 = mat.nu13 = ply.nu12;
    mat.nu23 = 0.4;
    mat.G12 = mat.G13 = ply.G12;
    mat.G23 = ply.E2 / 2.8;
    m.materials = {mat};
    m.composites = {{ShellLayer{0.5, {{1, 1.0}}, 0.0}, ShellLayer{0.5, {{1, 1.0}}, 90.0}}};
    const int nx = 4, ny = 2;
    auto id = m.grid(nx, ny, [&](double s, double t) { return std::array<double, 3>{Lx * s, t - 0.5, 0.0}; });
    ShellPhase p;
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j)
        p.fix.push_back({id[i][j], i > 0 ? "000001" : j == ny / 2 ? "111111" : "100011", {}});
    for (int j = 0; j < ny; ++j) p.edges.push_back({{id[nx][j], id[nx][j + 1]}, {N, 0, 0, 0, 0, 0}});
    p.lines = {{double(ninc), 1.0 / ninc, 1e-8, 20}};
    m.phases = {p};
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("lam.dts", m.text());
    const RunResult r = run.run("lam.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    w[k] = gidResult(run.read("lam.post.res"), "Displ//Displacements", ninc).at(id[nx][ny / 2])[2];
  }
  EXPECT_NEAR(std::fabs(w[0]) / std::fabs(wClt), 1.0, 1e-2);
  EXPECT_NEAR(w[1] / w[0], 1.0, 1e-5);
  // The two roads: a few parts in 1e4 apart.
  EXPECT_NEAR(w[2] / w[0], 1.0, 1e-3);
}

// The shell page's membrane of thickness 0.1 as two P layers of 0.05 moves
// as the one layer does (u = sigma / E, v = -nu sigma / E at node 3). A layer
// of another kind would read no material record and every record after it
// one late: a lower-case p or an NT layer (a kind of the 3D program) is
// refused naming its line.
TEST(ShellLaminate, TwoParallelLayersActAsOneAndOtherKindsAreRefused) {
  std::string two =
      replaced(pageDataFile("shell.md", "membrane.dts"), "\n4 2 1 1 1 1 1 0 6 ", "\n4 2 1 2 1 1 1 0 6 ");
  two = replaced(two, "1 1\nP 0.1 0 0 0\n1 1 1.0\n", "1 2\nP 0.05 0 0 0\n1 1 1.0\nP 0.05 0 0 0\n1 1 1.0\n");
  {
    ZelkRun run;
    run.write("two.dts", two);
    const RunResult r = run.run("two.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto u = gidResult(run.read("two.post.res"), "Displ//Displacements", 1).at(3);
    EXPECT_NEAR(u[0], 10.0 / 1000.0, 1e-9);
    EXPECT_NEAR(u[1], -0.25 * 10.0 / 1000.0, 1e-9);
  }
  for (const char* kind : {"p", "NT"}) {
    SCOPED_TRACE(kind);
    ZelkRun run;
    // The second layer, on line 11.
    run.write("two.dts",
              replaced(two, "1 1.0\nP 0.05 0 0 0\n", std::string("1 1.0\n") + kind + " 0.05 0 0 0\n"));
    const RunResult r = run.run("two.dts");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(
        r.err.find(std::string("two.dts, line 11: unknown mixing rule of a composite layer: the kind \"") +
                   kind + "\" of layer 2 of composite 1 is not P (parallel) or SP (serial/parallel)"),
        std::string::npos)
        << r.err;
    EXPECT_FALSE(run.exists("two.post.res"));
  }
}

}  // namespace
}  // namespace zelk::e2e
