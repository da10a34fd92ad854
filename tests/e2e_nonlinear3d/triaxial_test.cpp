// A drained triaxial test on one hexahedron (Mohr-Coulomb, friction angle 30
// degrees, compressive strength 100, strength ratio 3, law 8): a confining
// face pressure of 50 in stage 1, then the top pushed down by 0.06 in 80
// increments. Every stress state of the test sits on the criterion's
// compression corner (the two lateral stresses equal). On the plateau the
// axial stress lies on the classical line |sigma_axial| = fc + 3 c.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "e2e/data_edits.h"
#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

constexpr double kFc = 100.0, kConfinement = 50.0;
constexpr int kIncrements = 80;

std::string fixture() {
  return ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_nonlinear3d/mohr_coulomb_triaxial.dts");
}

// The card's potential group (slots 26 to 29) given the strength ratio 3 of
// the yield criterion: the classical potential of dilatancy 30 degrees.
std::string classicalPotential(const std::string& text) {
  return replaceIn(equals("0 0 0 0"), "0 0 0 0", "3.0 0 0 0")(ZelkRun::lines(text));
}

// Stage 2 lists the opposite of the confining pressures: its reference load
// nets to zero, and with its load-continuation switch 1 the confinement
// reached in stage 1 is kept.
std::string confinementHeld(const std::string& text) {
  std::string t = text;
  const std::string from = "1\n1\n2 4 8 6\n0.0\nEND OF LOADS";
  const std::size_t at = t.find(from);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos)
    t.replace(at, from.size(), "3\n1\n2 4 8 6\n-50\n1\n3 7 8 4\n-50\n1\n5 6 8 7\n-50\nEND OF LOADS");
  return t;
}

// Every increment of both stages: the lateral stresses follow the load rule
// (confinement c), and once yielding the axial stress is fc + 3 c.
void expectTriaxialPath(const std::string& listing, bool held) {
  const auto tables = stressTables(listing);
  ASSERT_EQ(tables.size(), 1u + kIncrements);
  int plastic = 0;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    // Stage 2 applies the whole reference load again unless it is netted out.
    const double c = kConfinement * (held ? 1.0 : 1.0 + static_cast<double>(k) / kIncrements);
    ASSERT_EQ(tables[k].size(), 8u);
    for (const GaussStress& g : tables[k]) {
      // Six printed digits.
      EXPECT_NEAR(g.s[0], -c, 1e-5 * c) << "increment " << k;
      EXPECT_NEAR(g.s[1], -c, 1e-5 * c) << "increment " << k;
      const double limit = kFc + 3.0 * c;
      EXPECT_LE(-g.s[3], limit * (1 + 1e-5)) << "increment " << k;
      if (-g.s[3] > 0.99 * limit) {
        EXPECT_NEAR(-g.s[3], limit, 0.01 * limit) << "increment " << k;
        ++plastic;
      }
    }
  }
  // The plateau is reached and held to the end.
  EXPECT_GT(plastic, 8 * 40);
  for (const GaussStress& g : tables.back()) EXPECT_NEAR(-g.s[3], kFc + 3.0 * (held ? 50 : 100), 1e-3);
}

TEST(Nonlinear3dTriaxial, MohrCoulombRunsToItsEndOnTheClassicalLine) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "confinement held" : "confinement reapplied");
    ZelkRun run;
    const std::string text = classicalPotential(fixture());
    run.write("t.dts", held ? confinementHeld(text) : text);
    const RunResult r = run.run("t.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    expectTriaxialPath(run.read("t.mec.sal"), held);
  }
}

// With slot 26 left 0 the Mohr-Coulomb potential is -sigma_3: the plastic
// strain has no lateral part, and with nu = 1/4 its elastic image leaves the
// yield function unchanged, so no plastic step returns to the surface. The
// run ends at the first plastic increment with the return's message naming
// the element and the point, not a floating-point trap, and the listing of
// the increments before stays whole.
TEST(Nonlinear3dTriaxial, PotentialWhoseFlowCannotReturnEndsWithTheLawsMessage) {
  ZelkRun run;
  run.write("t.dts", fixture());
  const RunResult r = run.run("t.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err.find("floating-point"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("DETENIDO EN -ECUAD- NO FLOW REACHES THE SURFACE   0.1000E+01  0.1000E+01"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(stressTables(run.read("t.mec.sal")).size(), 1u + 33u);
}

}  // namespace
}  // namespace zelk::e2e
