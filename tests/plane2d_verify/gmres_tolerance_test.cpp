// The element-by-element GMRES of the plane program (solver code 3) solves
// each iteration to the tolerance of the header's GMRES line: on a linear
// plate it ends where the direct solver does, and the listing shows the
// tolerance as given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::ZelkRun;
using namespace e2e::plane;

// Cook's tapered panel of 8-node quadrilaterals, clamped on the left, a
// shear of 1 on the right edge.
Model panel(int solver) {
  Mesh mesh(8);
  mesh.addBlock(4, 4, [](double s, double t) { return Pt{48 * s, 44 * s + t * (44 + 16 * s - 44 * s)}; });
  Model m(mesh, kPlaneStress);
  m.E = 1.0, m.nu = 1.0 / 3;
  m.solver = solver;
  for (int k : m.mesh.nodesWhere([](Pt p) { return p.x == 0.0; })) m.fix(k, 11);
  m.loadSides([](Pt p) { return std::abs(p.x - 48) < 1e-9; }, 0.0, 1.0 / 16);
  return m;
}

// The data file with the GMRES line after the size line, and an
// equilibrium tolerance of 5 %: loose, so that only the inner solve can make
// the answer that of the direct solver.
std::string withGmresLine(const std::string& text, const std::string& line) {
  std::size_t at = 0;
  for (int k = 0; k < 5; ++k) at = text.find('\n', at) + 1;
  std::string out = text.substr(0, at) + line + "\n" + text.substr(at);
  const std::string tolerance = " 0.001 30 ";
  const std::size_t card = out.rfind(tolerance);
  EXPECT_NE(card, std::string::npos);
  return out.replace(card, tolerance.size(), " 0.05 30 ");
}

struct Result {
  std::vector<std::vector<double>> disp;
  std::string listing;
};

Result run(const std::string& text) {
  ZelkRun r;
  r.write("p.dts", text);
  const auto res = r.run("p.dts");
  EXPECT_EQ(res.status, 0) << res.err;
  Result out{{}, r.read("p.mec.sal")};
  out.disp = block(out.listing, "X-DESP.");
  return out;
}

TEST(Plane2DGmres, SolvesToTheToleranceOfItsLine) {
  const Result direct = run(panel(6).text());
  ASSERT_FALSE(direct.disp.empty());
  double umax = 0.0;
  for (const auto& row : direct.disp) umax = std::max(umax, std::fabs(row.at(2)));
  ASSERT_GT(umax, 1.0);
  struct Case {
    const char* line;
    const char* echo;
  };
  // A tolerance far below the equilibrium test's leaves only the listing's
  // printed digits between the two answers.
  for (const Case& c :
       {Case{"40 2000 1e-12 0", "1.00000E-12(GMTOL)"}, Case{"40 2000 2.5E-10 0", "2.50000E-10(GMTOL)"}}) {
    SCOPED_TRACE(c.line);
    const Result g = run(withGmresLine(panel(3).text(), c.line));
    EXPECT_NE(
        g.listing.find("      TOLERANCE....................................:      " + std::string(c.echo)),
        std::string::npos)
        << g.listing.substr(0, 3000);
    ASSERT_EQ(g.disp.size(), direct.disp.size());
    for (std::size_t n = 0; n < g.disp.size(); ++n)
      for (std::size_t k = 1; k <= 2; ++k)
        EXPECT_NEAR(g.disp[n].at(k), direct.disp[n].at(k), 1e-5 * umax) << "node " << n + 1;
  }
}

}  // namespace
}  // namespace zelk
