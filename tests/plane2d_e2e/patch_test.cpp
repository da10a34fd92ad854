// The plane program run as a user runs it: a plane-stress patch of distorted
// quadrilaterals under uniform tension must give the uniform closed-form
// state at every node and Gauss point, for a single material, a parallel
// mixture and a serial/parallel layer loaded along and across its fibres.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_data.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::lastBlock;
using e2e::RunResult;
using e2e::ZelkRun;

struct Node {
  double x, y;
};
// 2 x 2 square, interior node and edge nodes moved off the regular grid.
const std::vector<Node> kNodes = {{0, 0},    {0.9, 0}, {2, 0},   {0, 1.1}, {1.2, 0.85},
                                  {2, 0.95}, {0, 2},   {1.1, 2}, {2, 2}};
constexpr double kThick = 0.5, kNu = 0.3, kLoad = 10.0;  // load per unit height of the right edge

// An isotropic elastic material card of modulus E; angle turns its
// material axes (a fibre's direction) from x, in degrees.
std::string material(int m, double E, double angle) {
  char b[512];
  std::snprintf(b, sizeof b,
                "STEEL\n%d\n2 2 0 1 1 1\n"
                "%g %g %g 7.8 30. 30. 250. 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 0 0\n"
                "%g %g %g %g %g %g %g 0 %g 1 1 1 1 0 0\n"
                "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n",
                m, E, kNu, kThick, kNu, E, kNu, kNu, E, kNu, kNu, angle);
  return b;
}

// Left edge held in x, node 1 in y; the right edge carries the consistent
// nodal forces of a uniform traction.
// A serial/parallel layer is the first part (matrix) and the second (fibre).
std::string patchModel(const std::vector<std::pair<double, double>>& parts, bool serialParallel,
                       double fibreAngle) {
  const int nm = static_cast<int>(parts.size());
  std::ostringstream s;
  s << "MEC2D\n0 0 0 0 0\nSTART1\nPATCH\n9 4 1 1 " << nm << " 1 10 0 2 1 0 1 0 0 0\n";
  const int els[4][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}};
  for (int e = 0; e < 4; ++e)
    s << e + 1 << " 1 0 0.0 3 1 4 2 1  " << els[e][0] << ' ' << els[e][1] << ' ' << els[e][2] << ' '
      << els[e][3] << '\n';
  if (serialParallel) {
    s << "1 SP 1\n1.0 1 " << parts[0].second << " 2 " << parts[1].second << " 0 0 0 0 0\n";
  } else {
    s << "1 P " << nm << '\n';
    for (int k = 0; k < nm; ++k) s << k + 1 << ' ' << parts[k].second << ' ';
    s << '\n';
  }
  for (std::size_t i = 0; i < kNodes.size(); ++i)
    s << i + 1 << ' ' << kNodes[i].x << ' ' << kNodes[i].y << '\n';
  for (int k = 0; k < nm; ++k) s << material(k + 1, parts[k].first, k == 1 ? fibreAngle : 0.0);
  s << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 1 1 0 0 0 0 0 0 0\n";
  s << "3\n" << kLoad * 0.95 / 2 << " 0.0\n6\n" << kLoad << " 0.0\n9\n" << kLoad * 1.05 / 2 << " 0.0\n";
  s << "NO HEAT\n3 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n7 10 0.0 0.0\n0\n0\n";
  s << "1 1.0 0.0 0.1 10 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

TEST(Plane2DPatch, UniformTensionOfDistortedQuadsIsExact) {
  const double p = kLoad / kThick;  // the uniform stress along x
  // Two isotropic parts of equal Poisson ratio, fractions 0.6 and 0.4.
  const double Em = 2.0e5, Ef = 1.0e5, vm = 0.6, vf = 0.4;
  const double Ev = vm * Em + vf * Ef;  // iso-strain along x
  // Fibres along y, load across them: equal xx stresses, equal yy strains,
  // no yy stress on the whole; the fibre's yy stress a solves the balance.
  const double a = kNu * p * (Em - Ef) / (Em + Ef * vf / vm), b = -vf / vm * a;
  const double exxT = vm * (p - kNu * b) / Em + vf * (p - kNu * a) / Ef, eyyT = (b - kNu * p) / Em;
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> parts;  // modulus, volume fraction
    bool sp;
    double angle;
    double exx, eyy;  // closed-form strains of the patch
  };
  const std::vector<Case> cases = {
      {"one material", {{Em, 1.0}}, false, 0.0, p / Em, -kNu * p / Em},
      {"parallel mixture", {{Em, vm}, {Ef, vf}}, false, 0.0, p / Ev, -kNu * p / Ev},
      {"serial/parallel, load along the fibres", {{Em, vm}, {Ef, vf}}, true, 0.0, p / Ev, -kNu * p / Ev},
      {"serial/parallel, load across the fibres", {{Em, vm}, {Ef, vf}}, true, 90.0, exxT, eyyT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("patch.dts", patchModel(c.parts, c.sp, c.angle));
    const RunResult r = run.run("patch.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string l = run.read("patch.mec.sal");
    const auto disp = lastBlock(l, "X-DESP.", 3);
    ASSERT_EQ(disp.size(), kNodes.size());
    for (const auto& d : disp) {
      const Node& n = kNodes[static_cast<std::size_t>(d[0]) - 1];
      EXPECT_NEAR(d[1], c.exx * n.x, 1e-6 * c.exx) << "node " << d[0];
      EXPECT_NEAR(d[2], c.eyy * n.y, 1e-6 * c.exx) << "node " << d[0];
    }
    const auto gp = lastBlock(l, "XX-STRESS", 3);
    ASSERT_EQ(gp.size(), 16u);
    for (const auto& g : gp) {
      EXPECT_NEAR(g[3], p, 1e-6 * p);
      EXPECT_NEAR(g[4], 0.0, 1e-6 * p);
      EXPECT_NEAR(g[5], 0.0, 1e-6 * p);
    }
  }
}

}  // namespace
}  // namespace zelk
