// The plane program run as a user runs it: a plane-stress patch of distorted
// quadrilaterals under uniform tension must give the uniform closed-form
// state at every node and Gauss point, for a single material, a parallel
// mixture and a serial/parallel layer loaded along and across its fibres.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_model.h"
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
  for (int k = 0; k < nm; ++k)
    s << e2e::plane::materialCard(k + 1, parts[k].first, kNu, kThick, 7.8, k == 1 ? fibreAngle : 0.0);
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
    const auto disp = e2e::plane::block(l, "X-DESP.");
    ASSERT_EQ(disp.size(), kNodes.size());
    for (const auto& d : disp) {
      const Node& n = kNodes[static_cast<std::size_t>(d[0]) - 1];
      EXPECT_NEAR(d[1], c.exx * n.x, 1e-6 * c.exx) << "node " << d[0];
      EXPECT_NEAR(d[2], c.eyy * n.y, 1e-6 * c.exx) << "node " << d[0];
    }
    const auto gp = e2e::plane::block(l, "XX-STRESS");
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

namespace zelk {
namespace {

// Free-code records release a node's DOFs in the elements that honour
// releases (the release switch of the element card): two unit squares in
// series along x, the left one held at its left edge, a pull P on the right
// edge of the right one, which is released in x at the shared edge. The
// right square then acts as held there: it carries P alone, its right edge
// moves by P / E (unit thickness and height, Poisson's ratio 0), and the
// left square, which no load reaches, stays where it is. Joined, the two
// stretch by 2 P / E.
TEST(PlaneRelease, FreeCodesCutTheReleasedDofOutOfTheElementsThatHonourThem) {
  namespace pl = e2e::plane;
  const double E = 1000.0, P = 2.0;
  for (bool release : {false, true}) {
    SCOPED_TRACE(release ? "released" : "joined");
    pl::Mesh mesh(4);
    mesh.addBlock(2, 1, [](double s, double t) { return pl::Pt{2 * s, t}; });
    pl::Model m(mesh);
    m.E = E, m.nu = 0.0;
    m.fix(m.mesh.find({0, 0}), 11);
    m.fix(m.mesh.find({0, 1}), 10);
    m.load(m.mesh.find({2, 0}), P / 2, 0.0);
    m.load(m.mesh.find({2, 1}), P / 2, 0.0);
    std::string d = m.text();
    if (release) {
      const std::string second = "\n2 1 0 0.0 ";
      ASSERT_NE(d.find(second), std::string::npos);
      d.replace(d.find(second), second.size(), "\n2 1 1 0.0 ");
      const std::string counts = "\n2 0\n";  // two restrained nodes, no free codes
      ASSERT_NE(d.find(counts), std::string::npos);
      d.replace(d.find(counts), counts.size(), "\n2 2\n");
      // The free-code records follow the restrained ones, before the
      // thermal counts that end the block ahead of the increment card.
      const std::size_t card = d.rfind('\n', d.size() - 2) + 1;
      d.insert(card - 4,
               std::to_string(m.mesh.find({1, 0})) + " 10\n" + std::to_string(m.mesh.find({1, 1})) + " 10\n");
    }
    ZelkRun run;
    run.write("r.dts", d);
    const RunResult r = run.run("r.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto u = pl::block(run.read("r.mec.sal"), "X-DESP.");
    ASSERT_EQ(u.size(), 6u);
    for (const auto& row : u) {
      const int n = static_cast<int>(row[0]);
      const double x = m.mesh.at(n).x;
      // The listing's six digits.
      const double want = release ? (x == 2.0 ? P / E : 0.0) : x * P / E;
      EXPECT_NEAR(row[1], want, 1e-6 * P / E) << "node " << n;
      EXPECT_NEAR(row[2], 0.0, 1e-6 * P / E) << "node " << n;
    }
  }
}

}  // namespace
}  // namespace zelk
