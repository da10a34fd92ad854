// Laminates whose membrane and bending couple, against classical lamination
// theory: free strips of an unsymmetric cross-ply [0/90] and an angle-ply
// [+45/-45] pulled in their plane (uniform states, which the flat triangles
// reproduce exactly), simply supported plates of the same stacks under
// uniform pressure against their Navier series on two meshes, and
// isotropic layers at several angles, which are one homogeneous plate.
// Layer 1 is at the bottom; the generalised results refer to the
// mid-surface. Ply: E1 / E2 = 25, G12 / E2 = 0.5, nu12 = 0.25.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"
#include "support/lamination.h"

namespace zelk::e2e {
namespace {

constexpr double kE2 = 1.0e6, kE1 = 25.0 * kE2, kG12 = 0.5 * kE2, kNu12 = 0.25;
using Mat6 = std::array<std::array<double, 6>, 6>;

// [A B; B D] of equal plies (layer 1 at the bottom) of total thickness h,
// for N = A e + B k, M = B e + D k with the strain e + z k at height z.
Mat6 abd(const std::vector<double>& angles, double h) {
  Mat6 C{};
  const double t = h / angles.size();
  for (std::size_t k = 0; k < angles.size(); ++k) {
    const double zb = -0.5 * h + k * t, zt = zb + t;
    const auto Q = testsupport::qbar(kE1, kE2, kNu12, kG12, angles[k]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double q = Q[i + 3 * j];
        C[i][j] += q * (zt - zb);
        C[i][3 + j] += q * (zt * zt - zb * zb) / 2.0;
        C[3 + i][j] += q * (zt * zt - zb * zb) / 2.0;
        C[3 + i][3 + j] += q * (zt * zt * zt - zb * zb * zb) / 3.0;
      }
  }
  return C;
}

// x := K^-1 f by Gaussian elimination with partial pivoting.
std::vector<double> solve(std::vector<std::vector<double>> K, std::vector<double> f) {
  const std::size_t n = f.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::fabs(K[r][c]) > std::fabs(K[p][c])) p = r;
    std::swap(K[c], K[p]);
    std::swap(f[c], f[p]);
    for (std::size_t r = c + 1; r < n; ++r) {
      const double m = K[r][c] / K[c][c];
      for (std::size_t j = c; j < n; ++j) K[r][j] -= m * K[c][j];
      f[r] -= m * f[c];
    }
  }
  std::vector<double> x(n);
  for (std::size_t r = n; r-- > 0;) {
    double s = f[r];
    for (std::size_t j = r + 1; j < n; ++j) s -= K[r][j] * x[j];
    x[r] = s / K[r][r];
  }
  return x;
}

// Navier series of the centre deflection of a simply supported square
// plate of side a under a uniform load q (along +z). The cross-ply's edges
// hold the tangential motion (u = U cos sin, v = V sin cos), the angle-ply's
// the normal one (u = U sin cos, v = V cos sin); w = W sin sin. The modes'
// strains go into the energy term by term: a product of two mode functions
// integrates to (a/2)^2 when both factors match (sin with sin, cos with cos)
// and to 0 otherwise.
double navierCentre(const Mat6& C, double a, double q, bool crossPly, int terms = 99) {
  struct Term {
    double c;
    bool sx, sy;  // sin (true) or cos along x, y
    int dof;      // U, V, W
  };
  double w = 0.0;
  for (int m = 1; m <= terms; m += 2)
    for (int n = 1; n <= terms; n += 2) {
      const double al = m * M_PI / a, be = n * M_PI / a;
      const bool usx = !crossPly, usy = crossPly, vsx = crossPly, vsy = !crossPly;
      // d/dx of sin(al x) is al cos, of cos is -al sin.
      auto dx = [&](bool s, double k) { return std::pair{!s, s ? k : -k}; };
      std::vector<Term> S[6];
      auto [ux, cux] = dx(usx, al);
      S[0].push_back({cux, ux, usy, 0});
      auto [vy, cvy] = dx(vsy, be);
      S[1].push_back({cvy, vsx, vy, 1});
      auto [uy, cuy] = dx(usy, be);
      S[2].push_back({cuy, usx, uy, 0});
      auto [vx, cvx] = dx(vsx, al);
      S[2].push_back({cvx, vx, vsy, 1});
      S[3].push_back({al * al, true, true, 2});           // -w,xx
      S[4].push_back({be * be, true, true, 2});           // -w,yy
      S[5].push_back({-2.0 * al * be, false, false, 2});  // -2 w,xy
      std::vector<std::vector<double>> K(3, std::vector<double>(3, 0.0));
      for (int p = 0; p < 6; ++p)
        for (int r = 0; r < 6; ++r)
          for (const Term& s : S[p])
            for (const Term& t : S[r])
              if (s.sx == t.sx && s.sy == t.sy) K[s.dof][t.dof] += C[p][r] * s.c * t.c * (a / 2) * (a / 2);
      const double F = q * (2 * a / (m * M_PI)) * (2 * a / (n * M_PI));
      w += solve(K, {0.0, 0.0, F})[2] * std::sin(m * M_PI / 2) * std::sin(n * M_PI / 2);
    }
  return w;
}

ShellMaterial ply() {
  ShellMaterial mat;
  mat.name = "PLY";
  mat.E1 = kE1;
  mat.E2 = mat.E3 = kE2;
  mat.nu12 = mat.nu13 = kNu12;
  mat.nu23 = 0.25;
  mat.G12 = mat.G13 = kG12;
  mat.G23 = 0.4 * kE2;
  return mat;
}

std::vector<ShellLayer> stack(const std::vector<double>& angles, double h) {
  std::vector<ShellLayer> s;
  for (double a : angles) s.push_back(ShellLayer{h / angles.size(), {{1, 1.0}}, a});
  return s;
}

// The series on its own: the angle-ply's published centre deflection
// (w E2 h^3 / (q a^4) = 1.0280e-2), and what is lost without B.
TEST(ShellCoupling, NavierSeriesOfTheAnglePly) {
  const double h = 0.01, w = navierCentre(abd({45.0, -45.0}, h), 1.0, 1.0, false);
  EXPECT_NEAR(w * kE2 * h * h * h, 1.0280e-2, 5e-6);
  Mat6 noB = abd({45.0, -45.0}, h);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) noB[i][3 + j] = noB[3 + i][j] = 0.0;
  EXPECT_LT(navierCentre(noB, 1.0, 1.0, false) / w, 0.4);  // 2.8 times too stiff without it
}

// Free strips pulled by an edge force N per unit length at x = L: the
// strains e0 and curvatures k of [A B; B D]^-1 (N, 0, 0, 0, 0, 0) at every
// node (u = e0x x, v = e0y y, w = -(kx x^2 + ky y^2 + kxy x y) / 2 + the
// rigid motion of the three points held in w), the generalised strains of
// every element, and no moment about the mid-surface.
TEST(ShellCoupling, FreeStripsStretchAndBendAsLaminationTheory) {
  const double Lx = 4.0, b = 1.0, h = 0.1, N = 10.0;
  for (const std::vector<double>& angles : {std::vector<double>{0.0, 90.0}, {45.0, -45.0}}) {
    const Mat6 C = abd(angles, h);
    std::vector<std::vector<double>> K(6, std::vector<double>(6));
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) K[i][j] = C[i][j];
    const std::vector<double> x = solve(K, {N, 0, 0, 0, 0, 0});
    ShellModel m;
    m.materials = {ply()};
    m.composites = {stack(angles, h)};
    const int nx = 4, ny = 2;
    auto id = m.grid(nx, ny, [&](double s, double t) { return std::array<double, 3>{Lx * s, b * t, 0.0}; });
    ShellPhase p;
    // x = 0 held along x and in its drilling rotations (it takes the pull
    // back); w at three corners, v at one: the strip is otherwise free.
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j) {
        std::string code = i == 0 ? "100001" : "000000";
        if (i == 0 && j == 0) code = "111001";
        if ((i == 0 && j == ny) || (i == nx && j == 0)) code[2] = '1';
        p.fix.push_back({id[i][j], code, {}});
      }
    for (int j = 0; j < ny; ++j) p.edges.push_back({{id[nx][j], id[nx][j + 1]}, {N, 0, 0, 0, 0, 0}});
    m.phases = {p};
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("strip.dts", m.text());
    const RunResult r = run.run("strip.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string res = run.read("strip.post.res");
    const GidValues u = gidResult(res, "Displ//Displacements", 1.0);
    const double scale =
        std::fabs(x[0]) * Lx + (std::fabs(x[3]) + std::fabs(x[4]) + std::fabs(x[5])) * Lx * Lx;
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j) {
        const double X = Lx * i / nx, Y = b * j / ny;
        const double w =
            -(x[3] * X * X + x[4] * Y * Y + x[5] * X * Y) / 2 + x[3] * Lx * X / 2 + x[4] * b * Y / 2;
        const auto& d = u.at(id[i][j]);
        EXPECT_NEAR(d[0], x[0] * X, 1e-5 * scale) << angles[1] << " " << i << "," << j;
        EXPECT_NEAR(d[1], x[1] * Y, 1e-5 * scale) << angles[1] << " " << i << "," << j;
        EXPECT_NEAR(d[2], w, 1e-5 * scale) << angles[1] << " " << i << "," << j;
      }
    const GidValues em = gidResult(res, "Element_Results//Gen_Strain//Membrane", 1.0);
    const GidValues eb = gidResult(res, "Element_Results//Gen_Strain//Bending", 1.0);
    const GidValues sm = gidResult(res, "Element_Results//Gen_Stresses//Membrane", 1.0);
    const GidValues sb = gidResult(res, "Element_Results//Gen_Stresses//Bending", 1.0);
    ASSERT_EQ(em.size(), m.tris.size());
    const double e = std::fabs(x[0]), k = std::fabs(x[3]) + std::fabs(x[4]) + std::fabs(x[5]);
    for (const auto& [el, v] : em) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(v[c], x[c], 1e-5 * e) << angles[1] << " element " << el;
        EXPECT_NEAR(eb.at(el)[c], x[3 + c], 1e-5 * k) << angles[1] << " element " << el;
        EXPECT_NEAR(sm.at(el)[c], c == 0 ? N : 0.0, 1e-5 * N) << angles[1] << " element " << el;
        EXPECT_NEAR(sb.at(el)[c], 0.0, 1e-5 * N * h) << angles[1] << " element " << el;
      }
    }
    // The coupling the stack has: curvature for the cross-ply, twist for
    // the angle-ply, of the size of the membrane strain over the thickness.
    EXPECT_GT(std::fabs(x[angles[1] == 90.0 ? 3 : 5]) * h, 0.1 * e);
  }
}

// Simply supported plates (a = 1, a / h = 100) under a uniform pressure q =
// 1, the [0/90] with the tangential motion of its edges held, the [+45/-45]
// with the normal one: the centre deflection comes closer to the Navier
// series on the finer mesh (3.7 % and 3.3 % short of it on 8 x 8 cells,
// 0.9 % on 16 x 16).
TEST(ShellCoupling, SimplySupportedPlatesConvergeToTheirNavierSeries) {
  const double a = 1.0, h = 0.01, q = 1.0;
  for (const bool crossPly : {true, false}) {
    const std::vector<double> angles =
        crossPly ? std::vector<double>{0.0, 90.0} : std::vector<double>{45.0, -45.0};
    const double series = navierCentre(abd(angles, h), a, -q, crossPly);
    double err[2] = {};
    const int meshes[2] = {8, 16};
    for (int k = 0; k < 2; ++k) {
      const int n = meshes[k];
      ShellModel m;
      m.materials = {ply()};
      m.composites = {stack(angles, h)};
      auto id = m.grid(n, n, [&](double s, double t) { return std::array<double, 3>{a * s, a * t, 0.0}; });
      ShellPhase p;
      for (int e = 1; e <= static_cast<int>(m.tris.size()); ++e) p.faces.push_back({e, {0.0, 0.0, -q}});
      // w and the rotation along each edge held, and the tangential (cross-ply)
      // or normal (angle-ply) motion; the corners hold both.
      for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
          const bool xEdge = i == 0 || i == n, yEdge = j == 0 || j == n;
          if (!xEdge && !yEdge) continue;
          std::string code = "001000";
          if (xEdge) {
            code[crossPly ? 1 : 0] = '1';
            code[3] = '1';
          }
          if (yEdge) {
            code[crossPly ? 0 : 1] = '1';
            code[4] = '1';
          }
          p.fix.push_back({id[i][j], code, {}});
        }
      m.phases = {p};
      ZelkRun run;
      run.cpuLimit = 60;
      run.write("plate.dts", m.text());
      const RunResult r = run.run("plate.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const double w =
          gidResult(run.read("plate.post.res"), "Displ//Displacements", 1.0).at(id[n / 2][n / 2])[2];
      err[k] = std::fabs(w / series - 1.0);
    }
    EXPECT_LT(err[1], err[0]) << (crossPly ? "[0/90]" : "[45/-45]");
    EXPECT_LT(err[1], 0.015) << (crossPly ? "[0/90]" : "[45/-45]") << " series " << series;
  }
}

// Four isotropic layers at 0, 30, 60 and 90 degrees, or at 0, 45, 90 and
// 135, are one homogeneous layer: the simply supported plate deflects as
// the homogeneous one, to rounding.
TEST(ShellCoupling, IsotropicLayersAtAnyAnglesBendAsOneHomogeneousLayer) {
  ShellModel one = simplySupportedPlate(6);
  ZelkRun ref;
  ref.write("one.dts", one.text());
  const RunResult r1 = ref.run("one.dts");
  ASSERT_EQ(r1.status, 0) << r1.err;
  const GidValues u1 = gidResult(ref.read("one.post.res"), "Displ//Displacements", 1.0);
  for (const std::vector<double>& angles :
       {std::vector<double>{0.0, 30.0, 60.0, 90.0}, {0.0, 45.0, 90.0, 135.0}, {0.0, 30.0, 60.0, 0.0}}) {
    ShellModel m = simplySupportedPlate(6);
    m.composites = {{}};
    for (double a : angles) m.composites[0].push_back(ShellLayer{0.025, {{1, 1.0}}, a});
    ZelkRun run;
    run.write("four.dts", m.text());
    const RunResult r = run.run("four.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const GidValues u = gidResult(run.read("four.post.res"), "Displ//Displacements", 1.0);
    const double wc = u1.at(25)[2];
    for (const auto& [node, d] : u1)
      EXPECT_NEAR(u.at(node)[2], d[2], 1e-5 * std::fabs(wc)) << angles[1] << " node " << node;
  }
}

}  // namespace
}  // namespace zelk::e2e
