// The squares of the plane laws' page example pulled to twice the yield
// strain with a tolerance of 1e-8: every elasto-plastic law and tangent
// converges, in plane stress to the closed form 110, within the iterations
// its tangent allows (a consistent one converges quadratically).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/page_files.h"
#include "e2e/run_zelk.h"
#include "support/gid_results.h"

namespace zelk::e2e {
namespace {

// The page's three squares, each given law `law` with flow nflug and
// tangent nmatx, as elements of type ntype, with the tolerance 1e-8.
std::string squares(int law, int ntype, int nflug, int nmatx) {
  std::string d = pageDataFile("plane.md", "laws2d.dts");
  const std::string codes =
      "\n2 2 " + std::to_string(law) + " " + std::to_string(nflug) + " 3 " + std::to_string(nmatx) + "\n";
  for (const char* old : {"\n2 2 1 1 3 1\n", "\n2 2 9 1 3 1\n", "\n2 2 14 1 3 1\n"})
    d = replaced(d, old, codes);
  for (const char* e : {"1 1 0 1.0 3 ", "2 2 0 1.0 3 ", "3 3 0 1.0 3 "})
    d = replaced(d, e, std::string(e).substr(0, 10) + std::to_string(ntype) + " ");
  return replaced(d, "\n2 0.5 0.0 1e-6 30 ", "\n2 0.5 0.0 1e-8 30 ");
}

// Iterations of the last increment, and its last residual ratio.
void lastIncrement(const std::string& out, int& iterations, double& ratio) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto s = line.find("STEP:   2  ITER:");
    if (s == std::string::npos) continue;
    std::istringstream f(line.substr(s + 16));
    std::string word;
    f >> iterations >> word >> ratio;
  }
}

TEST(PlaneLawSquares, EveryPlasticLawConvergesToATightTolerance) {
  struct Case {
    int law, ntype, nflug, nmatx, iterations;
  };
  const Case cases[] = {
      // Law 10, each tangent: the continuum one converges linearly, the
      // algorithmic and numerical ones quadratically.
      {10, 3, 1, 1, 20},
      {10, 3, 1, 2, 4},
      {10, 3, 1, 3, 4},
      {10, 3, 2, 2, 4},
      // The other plastic laws of the page with the continuum tangent.
      {1, 3, 1, 1, 24},
      {8, 3, 1, 1, 20},
      {9, 3, 1, 1, 24},
      {14, 3, 1, 1, 24},
      {8, 4, 1, 1, 11},
      {1, 4, 1, 1, 11},
      {9, 4, 1, 1, 11},
      {14, 4, 1, 1, 11},
      {10, 4, 1, 1, 11},
      {10, 4, 1, 2, 4},
      {10, 4, 1, 3, 4},
  };
  double planeStrain = 0.0;  // law 8's, with the analytic second derivatives
  for (const Case& c : cases) {
    SCOPED_TRACE("law " + std::to_string(c.law) + " type " + std::to_string(c.ntype) + " flow " +
                 std::to_string(c.nflug) + " tangent " + std::to_string(c.nmatx));
    ZelkRun z;
    z.write("laws2d.dts", squares(c.law, c.ntype, c.nflug, c.nmatx));
    const RunResult r = z.run("laws2d.dts");
    EXPECT_EQ(r.status, 0) << r.err;
    if (r.status != 0) continue;
    int iterations = 0;
    double ratio = 1.0;
    lastIncrement(r.out, iterations, ratio);
    EXPECT_LE(iterations, c.iterations);
    EXPECT_LE(ratio, 1e-8);
    const auto blocks = testsupport::gidBlocks(z.read("laws2d.post.res"));
    const testsupport::GidBlock* b = testsupport::lastGidBlock(blocks, "STRESSES", "Sxx");
    EXPECT_NE(b, nullptr);
    if (b == nullptr) continue;
    for (int id = 1; id <= 3; ++id) {
      const double sxx = b->at(id, testsupport::gidComponent(*b, "Sxx"));
      // Plane strain holds the thickness direction: every return meets the
      // same surface and hardening, so each gives law 8's stress.
      if (c.ntype == 3)
        EXPECT_NEAR(sxx, 110.0, 1e-6 * 110.0) << id;
      else if (c.law == 8)
        planeStrain = sxx;
      else
        EXPECT_NEAR(sxx, planeStrain, 1e-6 * planeStrain) << id;
    }
  }
}

}  // namespace
}  // namespace zelk::e2e
