// The direct solvers of the plane program (frontal 1, banded LU 2,
// Cholesky 4, LDLT 5, sparse 6) on a sound but badly scaled model and on
// genuine mechanisms: a thin strip in pure bending is solved by every one of
// them, and a strip free to move, or a node no element touches, is refused
// by every one of them, naming the node and what the pivot test measured.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"
#include "support/env_var.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;
using namespace e2e::plane;
using test::EnvVar;

// Every direct code, the sparse one (6) with each library of its positive
// definite systems.
struct Code {
  int code;
  const char* spd;  // ZELK_SPD_SOLVER (nullptr: the default)
  std::string name() const { return "code " + std::to_string(code) + (spd ? std::string(" ") + spd : ""); }
};
const Code kDirect[] = {{1, nullptr}, {2, nullptr}, {4, nullptr}, {5, nullptr}, {6, nullptr}, {6, "mumps"}};

constexpr double kSpan = 1000.0, kDepth = 1.0, kE = 1e7;

// A cantilever strip of span/thickness 1000 in 8-node plane-stress
// elements, one through the depth, bent by a couple of 1 at its tip (end
// forces -1 and +1 at the bottom and top corners). The clamp holds x at the
// three nodes of the root and y at its middle only, so that the exact
// field of pure bending (u = -k x y, v = k x^2/2 + nu k y^2/2, quadratic)
// is in the elements and the tip deflects by exactly -M L^2 / (2 E I) = -0.6.
Model strip(int cells, int code, double E = kE, double span = kSpan) {
  Mesh mesh(8, true);
  mesh.addBlock(cells, 1, [span](double s, double t) { return Pt{span * s, kDepth * (t - 0.5)}; });
  Model m(mesh, kPlaneStress);
  m.E = E, m.nu = 0.3;
  m.solver = code;
  m.fix(m.mesh.find({0.0, -0.5}), 10);
  m.fix(m.mesh.find({0.0, 0.0}), 11);
  m.fix(m.mesh.find({0.0, 0.5}), 10);
  m.load(m.mesh.find({span, -0.5}), -1.0, 0.0);
  m.load(m.mesh.find({span, 0.5}), 1.0, 0.0);
  return m;
}

double tipDeflection(double span = kSpan) {
  return -1.0 * span * span / (2.0 * kE * kDepth * kDepth * kDepth / 12.0);
}

RunResult solve(ZelkRun& run, const Model& m) {
  run.write("s.dts", m.text());
  return run.run("s.dts");
}

// Its scaled condition number is near 3e13: round-off may cost the tip
// some 3e13 eps = 6e-3 of its value at worst, 4e-4 at most is seen. A
// refusal, as the pivot limits of 1e-11 gave, fails outright.
TEST(DirectSolvers, ThinStripInPureBendingSolvesWithEveryCode) {
  for (int cells : {20, 50})
    for (const Code& code : kDirect) {
      SCOPED_TRACE(code.name() + ", " + std::to_string(cells) + " cells");
      const EnvVar spd("ZELK_SPD_SOLVER", code.spd);
      ZelkRun run;
      const Model m = strip(cells, code.code);
      const RunResult r = solve(run, m);
      ASSERT_EQ(r.status, 0) << r.err;
      const auto disp = block(run.read("s.mec.sal"), "X-DESP.");
      const int tip = m.mesh.find({kSpan, 0.0});
      ASSERT_GE(static_cast<int>(disp.size()), tip);
      EXPECT_EQ(disp[tip - 1].at(0), tip);
      EXPECT_NEAR(disp[tip - 1].at(2), tipDeflection(), 2e-3 * std::fabs(tipDeflection()));
    }
}

// At span/thickness 1e4 the bending pivots fall below the round-off of
// their diagonals: a code may refuse the strip, as singular to working
// precision, or solve it, but what it reports as solved must be the exact
// deflection, not noise.
TEST(DirectSolvers, StripTooThinForItsDigitsIsRefusedOrSolvedNeverNoise) {
  const double span = 1e4;
  for (const Code& code : kDirect) {
    SCOPED_TRACE(code.name());
    const EnvVar spd("ZELK_SPD_SOLVER", code.spd);
    ZelkRun run;
    const Model m = strip(100, code.code, kE, span);
    const RunResult r = solve(run, m);
    if (r.status != 0) {
      EXPECT_NE(r.err.find("NULL PIVOT"), std::string::npos) << r.err;
      continue;
    }
    const auto disp = block(run.read("s.mec.sal"), "X-DESP.");
    const int tip = m.mesh.find({span, 0.0});
    ASSERT_GE(static_cast<int>(disp.size()), tip);
    EXPECT_NEAR(disp[tip - 1].at(2), tipDeflection(span), 1e-2 * std::fabs(tipDeflection(span)));
  }
}

// Two mechanisms: the strip without the root's y support slides along y (a
// rigid motion, found where the elimination reaches the end of the mode;
// its loads have no y part, so a solution with any slide in it balances
// them), and a node that no element touches, loaded, has no stiffness at all.
// The slide is refused alike in units of large and of small stiffness: the
// round-off its last pivot keeps may come out of either sign, and a
// negative one is as lost as a positive one.
TEST(DirectSolvers, MechanismIsRefusedByEveryCodeNamingItsNode) {
  struct Case {
    const char* what;
    bool loose;  // the node no element touches (its number is known), else the sliding strip
    double E;
  };
  for (const Case& c :
       {Case{"sliding strip", false, kE}, Case{"sliding strip, stiff units", false, kE * 1e12},
        Case{"sliding strip, soft units", false, kE * 1e-12}, Case{"loose node", true, kE}})
    for (const Code& k : kDirect) {
      SCOPED_TRACE(std::string(c.what) + ", " + k.name());
      const EnvVar spd("ZELK_SPD_SOLVER", k.spd);
      const int code = k.code;
      ZelkRun run;
      Model m = strip(4, code, c.E);
      int loose = 0;
      if (c.loose) {
        loose = m.mesh.node({kSpan + 10.0, 0.0});
        m.load(loose, 0.0, 1.0);
      } else {
        m.fix(m.mesh.find({0.0, 0.0}), 10);
      }
      const RunResult r = solve(run, m);
      EXPECT_NE(r.status, 0);
      if (c.loose && code == 1) {
        // The frontal solver's model check: every node must enter the front.
        EXPECT_NE(r.err.find("node " + std::to_string(loose) + " belongs to no element"), std::string::npos)
            << r.err;
        continue;
      }
      EXPECT_NE(r.err.find("NULL PIVOT"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.loose ? "NODE " + std::to_string(loose) + ", DOF " : std::string("NODE ")),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("OF THE NODE"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("A MECHANISM OR A MISSING SUPPORT"), std::string::npos) << r.err;
      // What the pivot test measured: the sparse solver's pivoting
      // factorisation tests the pivot's row of the scaled matrix.
      EXPECT_NE(r.err.find(code == 6 ? "OF THE SCALED MATRIX" : "AGAINST ITS DIAGONAL"), std::string::npos)
          << r.err;
    }
}

}  // namespace
}  // namespace zelk
