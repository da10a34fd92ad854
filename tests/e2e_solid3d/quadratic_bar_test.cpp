// A bar of 10-node tetrahedra swinging under a step end load, the mass
// consistent or lumped, against a Newmark recursion of its own on the
// mesh's stiffness and exact mass.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk::e2e {
namespace {

using P3 = std::array<double, 3>;

// The column [0,1] x [0,1] x [0,L] of L unit cells, each cut into six
// tetrahedra around its diagonal, with mid-side nodes: E 1, density 1,
// Poisson 0, every node held in x and y and the base held, so that it is
// a bar of wave speed 1 and period 4 L; a pull of 1 on the top face from
// t = 0. Newmark 1/4, 1/2 with `perPeriod` steps a period, `steps` steps;
// a curve of a top corner's z displacement.
struct Bar {
  std::vector<P3> xyz;
  std::vector<std::array<int, 10>> tets;
  std::vector<std::pair<int, std::array<int, 3>>> top;  // element, face corners seen from above
  int tip = 0;
  double dt = 0.0;
  std::string dts, din;
};

Bar barFile(int L, int imass, int perPeriod, int steps) {
  Bar bar;
  std::vector<P3>& xyz = bar.xyz;
  for (int k = 0; k <= L; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 1; ++i) xyz.push_back({double(i), double(j), double(k)});
  std::map<std::pair<int, int>, int> mid;
  const auto midNode = [&](int a, int b) {
    const auto key = std::minmax(a, b);
    auto [it, fresh] = mid.try_emplace(key, static_cast<int>(xyz.size()) + 1);
    if (fresh) {
      const P3 &p = xyz[a - 1], &q = xyz[b - 1];
      xyz.push_back({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
    }
    return it->second;
  };
  const auto corner = [](int i, int j, int k) { return 1 + i + 2 * j + 4 * k; };
  auto& tets = bar.tets;
  auto& top = bar.top;
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < L; ++k)
    for (const auto& p : perms) {
      std::array<int, 3> at{0, 0, 0};
      std::array<int, 4> c{};
      c[0] = corner(0, 0, k);
      for (int s = 0; s < 3; ++s) {
        at[p[s]] = 1;
        c[s + 1] = corner(at[0], at[1], k + at[2]);
      }
      const auto x = [&](int n, int d) { return xyz[c[n] - 1][d] - xyz[c[0] - 1][d]; };
      const double vol = x(1, 0) * (x(2, 1) * x(3, 2) - x(2, 2) * x(3, 1)) -
                         x(1, 1) * (x(2, 0) * x(3, 2) - x(2, 2) * x(3, 0)) +
                         x(1, 2) * (x(2, 0) * x(3, 1) - x(2, 1) * x(3, 0));
      if (vol < 0) std::swap(c[1], c[2]);
      tets.push_back({c[0], c[1], c[2], c[3], midNode(c[0], c[1]), midNode(c[1], c[2]), midNode(c[2], c[0]),
                      midNode(c[0], c[3]), midNode(c[1], c[3]), midNode(c[2], c[3])});
      if (k == L - 1) {
        std::vector<int> up;
        for (int n : c)
          if (xyz[n - 1][2] == L) up.push_back(n);
        if (up.size() == 3) {
          const P3 &a = xyz[up[0] - 1], &b = xyz[up[1] - 1], &d = xyz[up[2] - 1];
          if ((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]) < 0) std::swap(up[1], up[2]);
          top.push_back({static_cast<int>(tets.size()), {up[0], up[1], up[2]}});
        }
      }
    }
  const double dt = 4.0 * L / perPeriod;
  bar.dt = dt;
  bar.tip = corner(0, 0, L);
  std::ostringstream s;
  s.precision(17);
  s << "DOD3A\n1 0 0 0 0\nSTART1\nTITLE: Bar of 10-node tetrahedra\n"
    << xyz.size() << " " << tets.size() << " 1 1 1 1 " << steps << " 0 2 0 0 1 0 0 0\n";
  for (std::size_t e = 0; e < tets.size(); ++e) {
    s << e + 1 << " 1 0 1.0 6 1 10 2 1";
    for (int n : tets[e]) s << " " << n;
    s << " 0.0 0.0 0.0\n";
  }
  s << "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  for (std::size_t n = 0; n < xyz.size(); ++n)
    s << n + 1 << " " << xyz[n][0] << " " << xyz[n][1] << " " << xyz[n][2] << "\n";
  s << "ELASTIC\n1\n0 0 0 1 1 1\n1.0 0.0 0.0 1.0 0.0 0.0 1.0E30\n"
    << "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0 0 0\n0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n"
    << "0.0 1.0 0.0 0.0 1.0 0.0 0.0 0.5 0.5 0.5\n0 0 0\n0 0 0 0 0 0\n1.0 1.0 1.0 1.0 1.0 1.0\n"
    << "0 0\n0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\nEND_MATERIALS\n"
    << "CURV,    1\nTOP UZ\nX-IINCS\nY-DISPL\n"
    << corner(0, 0, L) << " 3 1\n1\n";
  s << "PULL\n1 1\n0 " << steps << " 0 0 1 1 1 0 0 0 0.0\n" << top.size() << "\n";
  for (const auto& [e, f] : top) s << e << "\n" << f[0] << " " << f[1] << " " << f[2] << "\n-1.0\n";
  s << "END OF LOADS\n" << xyz.size() << " 0\n";
  for (std::size_t n = 0; n < xyz.size(); ++n)
    s << n + 1 << (xyz[n][2] == 0.0 ? " 111" : " 110") << " 0 0 0\n";
  s << "0\n0\n1 1.0 " << dt << " 1e-10 10 0 0 0 0 2 0 0.0 0 0 0 0 0 0 0";
  for (int i = 0; i < 16; ++i) s << " 0";
  s << "\n";
  std::ostringstream d;
  d.precision(17);
  d << "0 " << dt << " 1 " << steps << " " << imass << " 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n1.0 0.0\n";
  bar.din = d.str();
  bar.dts = s.str();
  return bar;
}

// Dense symmetric system: solves A x = b in place (A positive definite).
void solve(std::vector<double> A, std::vector<double>& b, int n) {
  for (int k = 0; k < n; ++k)
    for (int i = k + 1; i < n; ++i) {
      const double f = A[i + n * k] / A[k + n * k];
      for (int j = k; j < n; ++j) A[i + n * j] -= f * A[k + n * j];
      b[i] -= f * b[k];
    }
  for (int i = n - 1; i >= 0; --i) {
    for (int j = i + 1; j < n; ++j) b[i] -= A[i + n * j] * b[j];
    b[i] /= A[i + n * i];
  }
}

// The bar's z displacements at the nodes off the base, one equation each:
// K of uniaxial strain (E dNa/dz dNb/dz, and G = E/2 for the z motion
// varying across the section), exact on the straight tetrahedra with the
// four-point rule; M from the closed-form integrals of products of volume
// coordinates (lumped: its diagonal scaled to the mass); the pull's nodal
// loads, 0 at the corners and 1/3 of the face at each mid-side node. Then
// Newmark 1/4, 1/2 from rest, the load on from step 1: the tip's history.
std::vector<double> recursion(const Bar& bar, int imass, int steps) {
  std::vector<int> eq(bar.xyz.size() + 1, -1);
  int n = 0;
  for (std::size_t a = 0; a < bar.xyz.size(); ++a)
    if (bar.xyz[a][2] != 0.0) eq[a + 1] = n++;
  std::vector<double> K(n * n, 0.0), M(n * n, 0.0), F(n, 0.0);
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  const double pa = 0.1381966011250105, pb = 0.5854101966249685;
  for (const auto& t : bar.tets) {
    // Gradients of the volume coordinates: rows of the inverse of [1 x y z].
    double J[4][4], G[4][3];
    for (int i = 0; i < 4; ++i) {
      J[i][0] = 1.0;
      for (int d = 0; d < 3; ++d) J[i][d + 1] = bar.xyz[t[i] - 1][d];
    }
    double inv[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, A[4][4];
    std::copy(&J[0][0], &J[0][0] + 16, &A[0][0]);
    for (int c = 0; c < 4; ++c) {
      int piv = c;
      for (int r = c + 1; r < 4; ++r)
        if (std::abs(A[r][c]) > std::abs(A[piv][c])) piv = r;
      std::swap(A[c], A[piv]), std::swap(inv[c], inv[piv]);
      for (int r = 0; r < 4; ++r) {
        if (r == c) continue;
        const double f = A[r][c] / A[c][c];
        for (int k = 0; k < 4; ++k) A[r][k] -= f * A[c][k], inv[r][k] -= f * inv[c][k];
      }
    }
    // L = inv^T [1 x y z]: dL_i/dx_d = inv[d + 1][i] / A[d + 1][d + 1].
    for (int i = 0; i < 4; ++i)
      for (int d = 0; d < 3; ++d) G[i][d] = inv[d + 1][i] / A[d + 1][d + 1];
    const auto e = [&](int i, int d) { return J[i][d + 1] - J[0][d + 1]; };
    const double vol = std::abs(e(1, 0) * (e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1)) -
                                e(1, 1) * (e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0)) +
                                e(1, 2) * (e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0))) /
                       6.0;
    const auto grad = [&](const double* Lc, int a, double* g) {
      for (int d = 0; d < 3; ++d) {
        if (a < 4)
          g[d] = (4 * Lc[a] - 1) * G[a][d];
        else {
          const int i = edges[a - 4][0], j = edges[a - 4][1];
          g[d] = 4 * (Lc[i] * G[j][d] + Lc[j] * G[i][d]);
        }
      }
    };
    for (int q = 0; q < 4; ++q) {
      double Lc[4] = {pa, pa, pa, pa};
      Lc[q] = pb;
      double g[10][3];
      for (int a = 0; a < 10; ++a) grad(Lc, a, g[a]);
      for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b) {
          const int r = eq[t[a]], c = eq[t[b]];
          if (r < 0 || c < 0) continue;
          K[r + n * c] += vol / 4 * (g[a][2] * g[b][2] + 0.5 * (g[a][0] * g[b][0] + g[a][1] * g[b][1]));
        }
    }
    const auto onEdge = [&](int corner, int m) {
      return edges[m - 4][0] == corner || edges[m - 4][1] == corner;
    };
    const auto mass = [&](int a, int b) {
      if (a > b) std::swap(a, b);
      if (b < 4) return (a == b ? 6.0 : 1.0) / 420;
      if (a < 4) return (onEdge(a, b) ? -4.0 : -6.0) / 420;
      if (a == b) return 32.0 / 420;
      return (onEdge(edges[a - 4][0], b) || onEdge(edges[a - 4][1], b) ? 16.0 : 8.0) / 420;
    };
    double diag = 0.0;
    for (int a = 0; a < 10; ++a) diag += mass(a, a);
    for (int a = 0; a < 10; ++a)
      for (int b = 0; b < 10; ++b) {
        const int r = eq[t[a]], c = eq[t[b]];
        if (r < 0 || c < 0) continue;
        if (imass == 1)
          M[r + n * c] += vol * mass(a, b);
        else if (a == b)
          M[r + n * c] += vol * mass(a, a) / diag;
      }
  }
  for (const auto& [e, f] : bar.top) {
    const auto& t = bar.tets[e - 1];
    for (int m = 4; m < 10; ++m) {
      const int i = t[edges[m - 4][0]], j = t[edges[m - 4][1]];
      if (bar.xyz[i - 1][2] == bar.xyz[f[0] - 1][2] && bar.xyz[j - 1][2] == bar.xyz[f[0] - 1][2])
        F[eq[t[m]]] += 0.5 / 3;  // the face is half a unit square
    }
  }
  const double dt = bar.dt, c0 = 4 / (dt * dt), c1 = 4 / dt;
  std::vector<double> Ke(K), u(n, 0.0), v(n, 0.0), a(n, 0.0), tip;
  for (int i = 0; i < n * n; ++i) Ke[i] += c0 * M[i];
  for (int s = 1; s <= steps; ++s) {
    std::vector<double> rhs(F), w(n);
    for (int i = 0; i < n; ++i) w[i] = c0 * u[i] + c1 * v[i] + a[i];
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) rhs[i] += M[i + n * j] * w[j];
    solve(Ke, rhs, n);
    for (int i = 0; i < n; ++i) {
      const double an = c0 * (rhs[i] - u[i]) - c1 * v[i] - a[i];
      v[i] += 0.5 * dt * (a[i] + an);
      a[i] = an;
      u[i] = rhs[i];
    }
    tip.push_back(u[eq[bar.tip]]);
  }
  return tip;
}

// The run's tip history is the recursion's to the curve file's eight
// digits, with either mass; its peak near twice the static F L / (E A).
TEST(QuadraticTetraBar, StepEndLoadFollowsTheRecursionOnTheExactMass) {
  constexpr int L = 4, perPeriod = 40, steps = 50;
  for (int imass : {1, 2}) {
    SCOPED_TRACE(imass == 1 ? "consistent mass" : "lumped mass");
    const Bar bar = barFile(L, imass, perPeriod, steps);
    ZelkRun run;
    run.write("bar.dts", bar.dts);
    run.write("bar.din", bar.din);
    const RunResult r = run.run("bar.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> u;
    for (const std::string& l : ZelkRun::lines(run.read("bar.AA"))) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream row(l);
      double a = 0.0, b = 0.0;
      if (row >> a >> b && a > 0.0) u.push_back(b);
    }
    const std::vector<double> expect = recursion(bar, imass, steps);
    ASSERT_EQ(u.size(), expect.size());
    double peak = 0.0, worst = 0.0;
    for (std::size_t k = 0; k < u.size(); ++k)
      peak = std::max(peak, std::abs(expect[k])), worst = std::max(worst, std::abs(u[k] - expect[k]));
    EXPECT_LT(worst, 1e-6 * peak);
    EXPECT_NEAR(peak, 2.0 * L, 0.05 * 2 * L);
  }
}

}  // namespace
}  // namespace zelk::e2e
