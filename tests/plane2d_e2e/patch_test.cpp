// The plane program run as a user runs it: a plane-stress patch of distorted
// quadrilaterals under uniform tension must give the uniform closed-form
// state at every node and Gauss point, for a single material and for a
// parallel mixture of two.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

struct Node {
  double x, y;
};
// 2 x 2 square, interior node and edge nodes moved off the regular grid.
const std::vector<Node> kNodes = {{0, 0},    {0.9, 0}, {2, 0},   {0, 1.1}, {1.2, 0.85},
                                  {2, 0.95}, {0, 2},   {1.1, 2}, {2, 2}};
constexpr double kThick = 0.5, kNu = 0.3, kLoad = 10.0;  // load per unit height of the right edge

// An isotropic elastic material card of modulus E.
std::string material(int m, double E) {
  char b[512];
  std::snprintf(b, sizeof b,
                "STEEL\n%d\n2 2 0 1 1 1\n"
                "%g %g %g 7.8 30. 30. 250. 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 0 0\n"
                "%g %g %g %g %g %g %g 0 0 1 1 1 1 0 0\n"
                "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n",
                m, E, kNu, kThick, kNu, E, kNu, kNu, E, kNu, kNu);
  return b;
}

// Left edge held in x, node 1 in y; the right edge carries the consistent
// nodal forces of a uniform traction.
std::string patchModel(const std::vector<std::pair<double, double>>& parts) {
  const int nm = static_cast<int>(parts.size());
  std::ostringstream s;
  s << "MEC2D\n0 0 0 0 0\nSTART1\nPATCH\n9 4 1 1 " << nm << " 1 10 0 2 1 0 1 0 0 0\n";
  const int els[4][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}};
  for (int e = 0; e < 4; ++e)
    s << e + 1 << " 1 0 0.0 3 1 4 2 1  " << els[e][0] << ' ' << els[e][1] << ' ' << els[e][2] << ' '
      << els[e][3] << '\n';
  s << "1 P " << nm << '\n';
  for (int k = 0; k < nm; ++k) s << k + 1 << ' ' << parts[k].second << ' ';
  s << '\n';
  for (std::size_t i = 0; i < kNodes.size(); ++i)
    s << i + 1 << ' ' << kNodes[i].x << ' ' << kNodes[i].y << '\n';
  for (int k = 0; k < nm; ++k) s << material(k + 1, parts[k].first);
  s << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 1 1 0 0 0 0 0 0 0\n";
  s << "3\n" << kLoad * 0.95 / 2 << " 0.0\n6\n" << kLoad << " 0.0\n9\n" << kLoad * 1.05 / 2 << " 0.0\n";
  s << "NO HEAT\n3 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n7 10 0.0 0.0\n0\n0\n";
  s << "1 1.0 0.0 0.1 10 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// Rows of numbers of the last block that follows `heading` in the listing.
std::vector<std::vector<double>> lastBlock(const std::string& listing, const std::string& heading) {
  std::vector<std::vector<double>> rows;
  const std::size_t at = listing.rfind(heading);
  if (at == std::string::npos) return rows;
  std::istringstream in(listing.substr(listing.find('\n', at) + 1));
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("ELEMENT NO.") != std::string::npos) continue;
    std::istringstream ls(line);
    std::vector<double> v;
    double x;
    while (ls >> x) v.push_back(x);
    if (v.size() < 3 || !ls.eof()) break;
    rows.push_back(v);
  }
  return rows;
}

TEST(Plane2DPatch, UniformTensionOfDistortedQuadsIsExact) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> parts;  // modulus, volume fraction
    double E;                                      // modulus of the mixture (equal Poisson ratios)
  };
  const std::vector<Case> cases = {
      {"one material", {{2.0e5, 1.0}}, 2.0e5},
      {"parallel mixture", {{2.0e5, 0.6}, {1.0e5, 0.4}}, 1.6e5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("patch.dts", patchModel(c.parts));
    const RunResult r = run.run("patch.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string l = run.read("patch.mec.sal");
    const double sxx = kLoad / kThick, exx = sxx / c.E;
    const auto disp = lastBlock(l, "X-DESP.");
    ASSERT_EQ(disp.size(), kNodes.size());
    for (const auto& d : disp) {
      const Node& n = kNodes[static_cast<std::size_t>(d[0]) - 1];
      EXPECT_NEAR(d[1], exx * n.x, 1e-6 * exx) << "node " << d[0];
      EXPECT_NEAR(d[2], -kNu * exx * n.y, 1e-6 * exx) << "node " << d[0];
    }
    const auto gp = lastBlock(l, "XX-STRESS");
    ASSERT_EQ(gp.size(), 16u);
    for (const auto& g : gp) {
      EXPECT_NEAR(g[3], sxx, 1e-6 * sxx);
      EXPECT_NEAR(g[4], 0.0, 1e-9 * sxx);
      EXPECT_NEAR(g[5], 0.0, 1e-9 * sxx);
    }
  }
}

}  // namespace
}  // namespace zelk
