// The plane examples of examples/ run to a normal end and give the numbers
// their notes promise, against the closed forms the notes name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_data.h"
#include "e2e/run_zelk.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

struct Example {
  std::string listing, data;
};

Example runExample(const std::string& file) {
  ZelkRun run;
  run.write(file, ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/" + file));
  const RunResult r = run.run(file);
  EXPECT_EQ(r.status, 0) << r.err;
  return {run.read(file.substr(0, file.rfind('.')) + ".mec.sal"), run.read(file)};
}

// Number rows of every block that follows a line holding `heading`; a row
// ends its block when it is not all numbers.
std::vector<std::vector<std::vector<double>>> blocks(const std::string& text, const std::string& heading) {
  std::vector<std::vector<std::vector<double>>> all;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.find(heading) != std::string::npos) {
      all.emplace_back();
      inside = true;
      continue;
    }
    if (!inside || line.find("ELEMENT NO.") != std::string::npos) continue;
    std::istringstream ls(line);
    std::vector<double> v;
    double x;
    while (ls >> x) v.push_back(x);
    if (v.size() < 2 || !ls.eof()) {
      inside = false;
      continue;
    }
    all.back().push_back(v);
  }
  return all;
}

// Nodes of the data file's coordinate block: number -> (x, y).
std::map<int, std::pair<double, double>> coordinates(const std::string& data, int npoin) {
  std::map<int, std::pair<double, double>> xy;
  std::istringstream in(data);
  std::string line;
  while (std::getline(in, line) && line != "1 P 1") {
  }
  std::getline(in, line);  // the composite's component line
  for (int k = 0; k < npoin && std::getline(in, line); ++k) {
    std::istringstream ls(line);
    int n = 0;
    double x = 0, y = 0;
    ls >> n >> x >> y;
    xy[n] = {x, y};
  }
  return xy;
}

TEST(Plane2dExamples, PlateWithAHoleConcentratesTheStressNearThree) {
  const Example ex = runExample("plate_hole_plane_stress.dts");
  const auto stress = blocks(ex.listing, "XX-STRESS");
  ASSERT_EQ(stress.size(), 1u);
  ASSERT_EQ(stress[0].size(), 192u * 9u);
  double peak = 0.0, low = 1e30;
  for (const auto& g : stress[0]) peak = std::max(peak, g[3]), low = std::min(low, g[3]);
  // Heywood's finite-width value at the edge of the hole; the nearest Gauss
  // point lies 0.015 radii inside, where the stress is a few per cent less.
  EXPECT_NEAR(peak, 3.03, 0.1);
  // Beside the hole on the loaded axis the xx stress nearly vanishes
  // (Kirsch: 0 at the hole's side), never a sign of a wrong load.
  EXPECT_LT(low, 0.1);
}

TEST(Plane2dExamples, ThickCylinderFollowsLame) {
  const Example ex = runExample("thick_cylinder_axisymmetric.dts");
  const double a = 1, b = 2, p = 100, E = 2e5, nu = 0.3;
  const double A = p * a * a / (b * b - a * a), B = p * a * a * b * b / (b * b - a * a);
  const auto u = [&](double r) { return (1 + nu) / E * ((1 - 2 * nu) * A * r + B / r); };
  const auto xy = coordinates(ex.data, 69);
  ASSERT_EQ(xy.size(), 69u);
  const auto disp = blocks(ex.listing, "R-DESP.");
  ASSERT_EQ(disp.size(), 1u);
  ASSERT_EQ(disp[0].size(), 69u);
  int checked = 0;
  for (const auto& d : disp[0]) {
    const double r = xy.at(static_cast<int>(d[0])).first;
    if (r == a || r == b) {
      EXPECT_NEAR(d[1], u(r), 1e-3 * u(r)) << "r = " << r;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 10);
  // First Gauss row of the bore elements, at r = a + (b - a)/8 (1 - sqrt(3/5))/2.
  const double rg = a + (b - a) / 8 * (1 - std::sqrt(0.6)) / 2;
  const auto stress = blocks(ex.listing, "RR-STRESS");
  ASSERT_EQ(stress.size(), 1u);
  const auto& g1 = stress[0][0];                                      // element 1, point 1
  EXPECT_NEAR(g1[6], A + B / (rg * rg), 0.01 * (A + B / (rg * rg)));  // hoop
  EXPECT_NEAR(g1[3], A - B / (rg * rg), 0.01 * (B / (rg * rg) - A));  // radial
}

TEST(Plane2dExamples, StripFootingLevelsOffNearPrandtlsLoad) {
  const Example ex = runExample("strip_footing_von_mises.dts");
  // Nodes under the footing: the restraints that carry the settlement.
  const std::set<int> under = settledNodes(ex.data);
  ASSERT_EQ(under.size(), 9u);
  const auto reactions = blocks(ex.listing, "Y-REAC.");
  ASSERT_EQ(reactions.size(), 30u);
  std::vector<double> q;
  for (const auto& blk : reactions) {
    double f = 0.0;
    for (const auto& row : blk)
      if (under.count(static_cast<int>(row[0]))) f -= row[2];
    q.push_back(f);  // half-width 1: the mean pressure
  }
  const double prandtl = (2 + std::numbers::pi) * 100.0;
  EXPECT_LT(q[0], 0.25 * prandtl);  // elastic start
  EXPECT_NEAR(q.back(), prandtl, 0.08 * prandtl);
  EXPECT_LT(q.back() - q[q.size() - 2], 1e-3 * prandtl);  // levelled off
  for (std::size_t k = 1; k < q.size(); ++k) EXPECT_GE(q[k], q[k - 1] - 1e-6) << "increment " << k + 1;
}

}  // namespace
}  // namespace zelk::e2e
