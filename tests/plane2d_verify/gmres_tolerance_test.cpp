// The element-by-element GMRES of the plane program (solver code 3) solves
// each iteration to the tolerance of the header's GMRES line: on a linear
// plate it ends where the direct solver does, and the listing shows the
// tolerance as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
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

// One solution's report in <base>.mec.log: the residual of each iteration
// in turn, and the last one again as the final record.
struct Report {
  std::vector<int> numbers;
  std::vector<double> residuals;
  double final = -1.0;
};

std::vector<Report> reports(const std::string& log, int& separators, int& others) {
  std::vector<Report> out;
  std::istringstream in(log);
  std::string line;
  separators = others = 0;
  while (std::getline(in, line)) {
    const auto has = [&](const char* t) { return line.find(t) != std::string::npos; };
    if (line == " " + std::string(61, '=')) {
      ++separators;
    } else if (has("WELCOME IN GMRES SUBROUTINE....")) {
      out.emplace_back();
    } else if (has("RELATIVE RESIDUAL NUMBER") && !out.empty()) {
      std::istringstream ls(line.substr(line.find("NUMBER") + 6));
      int k = 0;
      char eq = 0;
      double h = 0.0;
      ls >> k >> eq >> h;
      out.back().numbers.push_back(k);
      out.back().residuals.push_back(h);
    } else if (has("FINAL RELATIVE RESIDUAL =") && !out.empty()) {
      out.back().final = std::stod(line.substr(line.find('=') + 1));
    } else if (!has("EQUATIONS") && !has("INITIAL RESIDUAL :")) {
      ++others;
    }
  }
  return out;
}

// Report switch 1 writes every iteration's residual to the log; the count of
// those lines is the iterations the run takes: with the iteration limit at
// the longest solution's count the run ends normally, one below it the limit
// stops it. A Krylov dimension of 60 makes the solution restart (some 380
// iterations).
TEST(Plane2DGmres, ReportSwitchWritesEveryIterationToTheLog) {
  const double tol = 1e-6;
  auto line = [](int limit, int report) {
    return "60 " + std::to_string(limit) + " 1e-6 " + std::to_string(report);
  };
  ZelkRun r;
  r.write("p.dts", withGmresLine(panel(3).text(), line(5000, 1)));
  auto res = r.run("p.dts");
  ASSERT_EQ(res.status, 0) << res.err;
  int separators = 0, others = 0;
  const std::vector<Report> solved = reports(r.read("p.mec.log"), separators, others);
  ASSERT_FALSE(solved.empty());
  EXPECT_EQ(separators, static_cast<int>(solved.size()));
  EXPECT_EQ(others, 0);
  int longest = 0;
  for (const Report& rep : solved) {
    const int n = static_cast<int>(rep.numbers.size());
    ASSERT_GT(n, 60);  // past a restart
    for (int k = 0; k < n; ++k) EXPECT_EQ(rep.numbers[k], k + 1);
    // It stopped at the first residual within the tolerance.
    EXPECT_LE(rep.residuals.back(), tol);
    for (int k = 0; k + 1 < n; ++k) EXPECT_GT(rep.residuals[k], tol) << k + 1;
    EXPECT_EQ(rep.final, rep.residuals.back());
    longest = std::max(longest, n);
  }

  // Switch 0: one separator per solution and nothing else.
  r.write("q.dts", withGmresLine(panel(3).text(), line(5000, 0)));
  res = r.run("q.dts");
  ASSERT_EQ(res.status, 0) << res.err;
  EXPECT_TRUE(reports(r.read("q.mec.log"), separators, others).empty());
  EXPECT_EQ(separators, static_cast<int>(solved.size()));
  EXPECT_EQ(others, 0);

  for (int limit : {longest, longest - 1}) {
    r.write("l.dts", withGmresLine(panel(3).text(), line(limit, 0)));
    res = r.run("l.dts");
    EXPECT_EQ(res.status, limit == longest ? 0 : 1) << limit;
    EXPECT_EQ(res.err.find("DETENIDO EN LA RUTINA GMRES") != std::string::npos, limit < longest) << res.err;
  }
}

// A node that no element touches has no diagonal to scale by: the run ends
// naming its equation, node and DOF on standard error.
TEST(Plane2DGmres, NodeNoElementTouchesIsNamed) {
  Model m = panel(3);
  const int loose = m.mesh.node({60.0, 0.0});
  m.load(loose, 1.0, 0.0);
  // Code 3 checks no element membership of the nodes when the model is read.
  ZelkRun r;
  r.write("p.dts", withGmresLine(m.text(), "40 2000 1e-10 0"));
  const auto res = r.run("p.dts");
  EXPECT_NE(res.status, 0);
  EXPECT_NE(res.err.find("GMRES: NULL DIAGONAL AT EQUATION "), std::string::npos) << res.err;
  EXPECT_NE(res.err.find(", NODE " + std::to_string(loose) + ", DOF 1 OF THE NODE"), std::string::npos)
      << res.err;
}

}  // namespace
}  // namespace zelk
