// Rigid smooth strip footings on Tresca and Mohr-Coulomb soils, plane strain,
// run through zelk. Under the footing the out-of-plane stress meets an
// in-plane principal stress, so the soil fails at edges of the prism:
// - a Tresca soil of yield 2c levels off with the von Mises soil of yield
//   c sqrt(3) on the same mesh (both are Prandtl's (2 + pi) c in the
//   continuum), through every law that integrates it;
// - a weightless Mohr-Coulomb soil (phi = 20 degrees, associated flow)
//   levels off near Prandtl's N_c c, N_c = 14.83.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_data.h"
#include "e2e/run_zelk.h"
#include "zelk_test_paths.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

// Footing pressure (the Y-REAC. of the nodes under the footing, half-width
// 1) at every increment of a run of `data`; the nodes under the footing are
// those with a prescribed downward displacement.
std::vector<double> footingPressures(const std::string& name, const std::string& data) {
  const std::set<int> under = e2e::settledNodes(data);
  std::string line;
  ZelkRun run;
  run.write(name + ".dts", data);
  const RunResult r = run.run(name + ".dts");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> q;
  std::istringstream out(run.read(name + ".mec.sal"));
  bool inside = false;
  while (std::getline(out, line)) {
    if (line.find("Y-REAC.") != std::string::npos) {
      inside = true;
      q.push_back(0.0);
      continue;
    }
    if (!inside) continue;
    std::istringstream ls(line);
    std::vector<double> v;
    double x;
    while (ls >> x) v.push_back(x);
    if (!ls.eof() || (v.size() < 3 && !v.empty())) {
      inside = false;
      continue;
    }
    if (v.size() >= 3 && under.count(static_cast<int>(v[0]))) q.back() -= v[2];
  }
  return q;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

std::string example() {
  return ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/strip_footing_von_mises.dts");
}

class TrescaFooting : public ::testing::TestWithParam<int> {
 protected:
  // The example's von Mises footing (yield c sqrt(3), law 8).
  static double vonMises() {
    // A failed run reports itself in footingPressures and leaves no pressure.
    static const double q = [] {
      const std::vector<double> v = footingPressures("mises", example());
      return v.empty() ? 0.0 : v.back();
    }();
    return q;
  }
};

TEST_P(TrescaFooting, LevelsOffWithTheVonMisesFooting) {
  const int law = GetParam();
  std::string data = replaced(example(), "2 2 8 1 3 1", "1 1 " + std::to_string(law) + " 1 3 1");
  data = replaced(data, "0. 0. 173.2050808", "0. 0. 200.0");
  const std::vector<double> q = footingPressures("tresca", data);
  ASSERT_EQ(q.size(), 30u);
  const double mises = vonMises();
  // Both meshes overestimate Prandtl's 514.2 by some 4 %; the Tresca edge
  // states give way with the von Mises ones, within the 2 % that tells a
  // lost edge (11 % low before) from the mesh.
  EXPECT_NEAR(q.back(), mises, 0.02 * mises);
  EXPECT_LT(q.back() - q[q.size() - 2], 1e-3 * mises);  // levelled off
  for (std::size_t k = 1; k < q.size(); ++k) EXPECT_GE(q[k], q[k - 1] - 1e-6) << "increment " << k + 1;
}

INSTANTIATE_TEST_SUITE_P(Laws, TrescaFooting, ::testing::Values(1, 9, 8, 10),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "Law" + std::to_string(i.param);
                         });

// Half of a footing of half-width 1 on a soil 8 wide and 6 deep between the
// grid lines xs, ys: 8-node quadrilaterals with 2 x 2 Gauss points; the
// surface nodes with x <= 1 settle by `step` per increment (x free), the
// base is held, the sides are held in x.
std::string footingMesh(const std::vector<double>& xs, const std::vector<double>& ys,
                        const std::string& material, double step, int incs) {
  std::map<std::pair<long, long>, int> key;
  std::vector<std::pair<double, double>> xy;
  auto node = [&](double x, double y) {
    const std::pair<long, long> k{std::lround(x * 1e6), std::lround(y * 1e6)};
    const auto it = key.find(k);
    if (it != key.end()) return it->second;
    xy.emplace_back(x, y);
    return key[k] = static_cast<int>(xy.size());
  };
  std::vector<std::vector<int>> elements;
  for (std::size_t j = 0; j + 1 < ys.size(); ++j)
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      const double x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1], xm = (x0 + x1) / 2,
                   ym = (y0 + y1) / 2;
      elements.push_back({node(x0, y0), node(xm, y0), node(x1, y0), node(x1, ym), node(x1, y1), node(xm, y1),
                          node(x0, y1), node(x0, ym)});
    }
  std::ostringstream s;
  s << "MEC2D\n1 0 0 0 0\nSTART1\nSTRIP FOOTING\n"
    << xy.size() << ' ' << elements.size() << " 1 1 1 1 " << incs << " 0 2 1 0 1 0 0 0\n";
  for (std::size_t e = 0; e < elements.size(); ++e) {
    s << e + 1 << " 1 0 0.0 4 1 8 2 1 ";
    for (int n : elements[e]) s << ' ' << n;
    s << '\n';
  }
  s << "1 P 1\n1 1.0\n";
  s.precision(12);
  for (std::size_t n = 0; n < xy.size(); ++n) s << n + 1 << ' ' << xy[n].first << ' ' << xy[n].second << '\n';
  s << material << "END_MATERIALS\nCURV,    0\n1\nLOADS\n1 1\n1 " << incs << " 0 0 0 0 0 0 0 0\n";
  std::vector<std::string> fix;
  const double W = xs.back(), D = -ys.front();
  for (std::size_t n = 0; n < xy.size(); ++n) {
    const auto [x, y] = xy[n];
    std::ostringstream f;
    f << n + 1 << ' ';
    if (std::abs(y) < 1e-9 && x <= 1.0 + 1e-9)
      f << (x < 1e-9 ? "11" : "01") << " 0 " << -step;
    else if (std::abs(y + D) < 1e-9)
      f << "11 0 0";
    else if (x < 1e-9 || std::abs(x - W) < 1e-9)
      f << "10 0 0";
    else
      continue;
    fix.push_back(f.str());
  }
  s << "NO HEAT\n" << fix.size() << " 0\n";
  for (const std::string& f : fix) s << f << '\n';
  s << "0\n0\n" << incs << " 1 0.0 0.01 100 0 3 0 0 2 0 0.0 0 0 3  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

class MohrCoulombFooting : public ::testing::TestWithParam<int> {};

TEST_P(MohrCoulombFooting, LevelsOffNearPrandtlsLoad) {
  // c = 100, phi = 20 degrees: compressive strength 2 c cos(phi) / (1 - sin
  // phi), strength ratio tan^2(pi/4 + phi/2); associated flow.
  const double c = 100.0, phi = 20.0 * std::numbers::pi / 180.0, sp = std::sin(phi);
  const double s0 = 2 * c * std::cos(phi) / (1 - sp),
               R = std::pow(std::tan(std::numbers::pi / 4 + phi / 2), 2);
  char m[1024];
  std::snprintf(m, sizeof m,
                "MAT\n1\n3 3 %d 1 3 1\n"
                "1e5 0.3 0 0.0 20 20 %.12g 4.0 0 0 0 1 1e9 4 0 0 0 1 1e9 %.12g 0 0 0 0 0 %.12g 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 0 0\n0.3 1e5 0.3 0.3 1e5 0.3 0.3 0 0 1 1 1 1 0 0\n"
                "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n",
                GetParam(), s0, R, R);
  // Prandtl's passive wedge reaches x = 6.1: the soil is 8 wide.
  const std::vector<double> xs{0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.25, 4.0, 5.0, 6.5, 8.0};
  const std::vector<double> ys{-6.0, -4.5, -3.25, -2.5, -2.0, -1.5, -1.0, -0.75, -0.5, -0.25, 0.0};
  const std::vector<double> q = footingPressures("mohr", footingMesh(xs, ys, m, 0.004, 40));
  ASSERT_EQ(q.size(), 40u);
  const double prandtl = 14.83 * c;
  // This coarse mesh gives 3.8 % above Prandtl's value, a refined one
  // (480 elements) 2.7 %.
  EXPECT_NEAR(q.back(), prandtl, 0.05 * prandtl);
  EXPECT_LT(q.back() - q[q.size() - 2], 1e-3 * prandtl);
}

// Law 10 differentiates the gradient numerically: across an edge it used to
// stop the run.
INSTANTIATE_TEST_SUITE_P(Laws, MohrCoulombFooting, ::testing::Values(1, 10),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "Law" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace zelk
