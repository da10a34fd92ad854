// A plane-stress cantilever of perfectly plastic von Mises steel (law 8),
// 1000 long and 100 deep, 20 x 4 eight-node quadrilaterals with 3 x 3 Gauss
// points, clamped at x = 0; its end section is raised by 2.25 per increment
// in 20 increments to 45, well past the collapse load P_c = s0 t h^2 / (4 L)
// = 625. With the flow vectors kept at the trial stress (the strip-footing
// card) or following the iterate, the algorithmic tangent (NMATX 2) takes
// the iterations of the numerical one (NMATX 3) in every increment, and both
// reach the same loads.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

constexpr int NX = 20, NY = 4, INCS = 20;
constexpr double L = 1000.0, H = 100.0, E = 2.0e5, NU = 0.3, S0 = 250.0, TIP = 45.0;

// Nodes of the 8-node grid at (i dx / 2, j dy / 2), i and j not both odd.
struct Grid {
  std::vector<std::vector<int>> id =
      std::vector<std::vector<int>>(2 * NX + 1, std::vector<int>(2 * NY + 1, 0));
  std::vector<std::pair<double, double>> xy;
  Grid() {
    for (int i = 0; i <= 2 * NX; ++i)
      for (int j = 0; j <= 2 * NY; ++j)
        if (i % 2 == 0 || j % 2 == 0) {
          xy.push_back({i * L / (2 * NX), j * H / (2 * NY)});
          id[i][j] = static_cast<int>(xy.size());
        }
  }
};

std::string cantilever(int nflug, int nmatx) {
  const Grid g;
  std::ostringstream s;
  s << "MEC2D\n1 0 0 0 0\nSTART1\nPLANE-STRESS CANTILEVER\n";
  s << g.xy.size() << ' ' << NX * NY << " 1 1 1 1 " << INCS << " 0 2 1 0 1 0 0 0\n";
  int e = 0;
  for (int ey = 0; ey < NY; ++ey)
    for (int ex = 0; ex < NX; ++ex) {
      const int i = 2 * ex, j = 2 * ey;
      s << ++e << " 1 0 0.0 3 1 8 3 1 ";
      for (auto [di, dj] : {std::pair{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}})
        s << ' ' << g.id[i + di][j + dj];
      s << '\n';
    }
  s << "1 P 1\n1 1.0\n";
  for (std::size_t n = 0; n < g.xy.size(); ++n)
    s << n + 1 << ' ' << g.xy[n].first << ' ' << g.xy[n].second << '\n';
  s << "STEEL\n1\n2 2 8 " << nflug << " 3 " << nmatx << '\n';
  s << E << ' ' << NU << " 1 0.0 0. 0. " << S0 << " 4.0 0 0 0 1 1e9 4 0 0 0 1 1e9 1 0 0 0 0 0 0 0 0 0\n";
  s << "100. 0.0 0 0 0 0\n0 0 0\n";
  s << NU << ' ' << E << ' ' << NU << ' ' << NU << ' ' << E << ' ' << NU << ' ' << NU << " 0 0 1 1 1 1 0 0\n";
  s << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n1\nRAISE THE END\n1 1\n";
  s << "1 " << INCS << " 0 0 0 0 0 0 0 0\nNO HEAT\n";
  std::ostringstream fix;
  int count = 0;
  for (std::size_t n = 0; n < g.xy.size(); ++n) {
    const double x = g.xy[n].first;
    if (x == 0.0) fix << n + 1 << " 11 0 0\n", ++count;
    if (x == L) fix << n + 1 << " 01 0 " << TIP / INCS << '\n', ++count;
  }
  s << count << " 0\n" << fix.str() << "0\n0\n";
  s << INCS << " 1.0 0.0 0.0001 60 0 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

struct CantileverRun {
  std::vector<int> iterations;  // per converged increment
  std::vector<double> load;     // end load (sum of the end nodes' Y-REAC) per increment
};

CantileverRun runCantilever(int nflug, int nmatx) {
  ZelkRun run;
  run.write("cant.dts", cantilever(nflug, nmatx));
  const RunResult r = run.run("cant.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  CantileverRun out;
  // The trace of the elasto-plastic tangent at the first point (the root's,
  // which yields): increment, iteration, entries 11, 12 and 22.
  std::istringstream trace(run.read("fort.401"));
  int traced = 0;
  for (std::string line; std::getline(trace, line); ++traced) {
    std::istringstream l(line);
    int inc = 0, iter = 0;
    double d11, d12, d22;
    std::string rest;
    EXPECT_TRUE(l >> inc >> iter >> d11 >> d12 >> d22 && !(l >> rest)) << line;
    EXPECT_TRUE(inc >= 1 && inc <= INCS && iter >= 1) << line;
  }
  EXPECT_GT(traced, 0);
  std::istringstream it(run.read("fort.24"));
  for (int inc, n; it >> inc >> n;) out.iterations.push_back(n);
  // End nodes: those at x = L.
  const Grid g;
  std::set<int> end;
  for (int j = 0; j <= 2 * NY; ++j) end.insert(g.id[2 * NX][j]);
  std::istringstream in(run.read("cant.mec.sal"));
  bool on = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("REACTIONS") != std::string::npos) {
      on = true, out.load.push_back(0.0);
      continue;
    }
    if (!on) continue;
    std::istringstream ls(line);
    int node;
    double rx, ry;
    std::string rest;
    if (line.find("NODO") != std::string::npos) continue;
    if (!(ls >> node >> rx >> ry) || (ls >> rest)) {
      on = false;
      continue;
    }
    if (end.count(node)) out.load.back() += ry;
  }
  return out;
}

TEST(PlaneStressCantilever, AlgorithmicTangentConvergesAsTheNumericalOne) {
  const double Pc = S0 * H * H / (4 * L);
  // Timoshenko: tip load of the first (elastic) increment, bending and shear.
  const double I = H * H * H / 12, G = E / (2 * (1 + NU));
  const double P1 = (TIP / INCS) / (L * L * L / (3 * E * I) + L / (5.0 / 6.0 * G * H));
  for (int nflug : {1, 2}) {
    SCOPED_TRACE("flow " + std::to_string(nflug));
    const CantileverRun alg = runCantilever(nflug, 2), num = runCantilever(nflug, 3);
    ASSERT_EQ(alg.iterations.size(), static_cast<std::size_t>(INCS));
    ASSERT_EQ(num.iterations.size(), static_cast<std::size_t>(INCS));
    ASSERT_EQ(alg.load.size(), static_cast<std::size_t>(INCS));
    ASSERT_EQ(num.load.size(), static_cast<std::size_t>(INCS));
    for (int k = 0; k < INCS; ++k) {
      EXPECT_LE(alg.iterations[k], num.iterations[k] + 1) << "increment " << k + 1;
      // Both converge to 1e-6 of the residual: the same loads.
      EXPECT_NEAR(alg.load[k], num.load[k], 1e-4 * Pc) << "increment " << k + 1;
    }
    EXPECT_LE(num.iterations[INCS - 1], 5);
    // The clamp and shear stiffen the first increment by well under 1 %.
    EXPECT_NEAR(alg.load[0], P1, 0.01 * P1);
    // Past collapse the load levels off a few per cent above the beam's.
    EXPECT_GT(alg.load.back(), Pc);
    EXPECT_LT(alg.load.back(), 1.08 * Pc);
    EXPECT_LT(alg.load.back() - alg.load[INCS - 2], 1e-3 * Pc);
  }
}

}  // namespace
}  // namespace zelk
