// Ground motion in the 3D program: one hexahedron held at its base, its top
// free to shear along x or y, lumped mass: one degree of freedom of shear
// stiffness G A / h = 500 (E 1000, Poisson 0) and top mass rho V / 2 = 10.
#include "e2e/ground_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/oscillator_energy.h"
#include "e2e/run_zelk.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

using namespace ground;

// The cube under an accelerogram stage: base held, the top held but in
// direction dir (0 x, 1 y); the increment card's time step dt; with a yield
// stress s0, perfectly plastic von Mises.
std::string shearModel(int dir, double dt = kDt, double s0 = 0.0) {
  std::ostringstream d;
  d << cubeModel("ground motion", kSteps + 10, 1000.0, 20.0, s0)
    << "GROUND MOTION\n1 1\n0 1 0 0 0 1 1 0 0 0 0.0\nEND OF LOADS\n8 0\n";
  for (int n = 1; n <= 4; ++n) d << n << " 111 0.0 0.0 0.0\n";
  for (int n = 5; n <= 8; ++n) d << n << (dir == 0 ? " 11" : " 101") << " 0.0 0.0 0.0\n";
  d << "0\n0\n" << card(dt, 1);
  return d.str();
}

// The top's displacement along dir after each step.
std::vector<double> response(ZelkRun& run, int dir, const std::string& din) {
  run.write("g.dts", shearModel(dir));
  run.write("g.din", din);
  const RunResult r = run.run("g.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> u;
  for (const auto& t : displacementTables(run.read("g.mec.sal"))) u.push_back(t[4][dir]);
  return u;
}

// Each component drives its own direction; a record four times finer than
// the time step gives what one point per step gives.
TEST(GroundMotion3D, OneDegreeOfFreedomFollowsTheClosedForms) {
  for (const Record& rec : records())
    for (int dir : {0, 1})
      for (int per : {1, 4}) {
        SCOPED_TRACE(std::string(rec.name) + " direction " + std::to_string(dir) + ", " +
                     std::to_string(per) + " points per step");
        ZelkRun run;
        const auto u = response(run, dir, dynamicRecord(kSteps) + accelerogram(per, dir, rec.a));
        ASSERT_EQ(static_cast<int>(u.size()), kSteps);
        EXPECT_LT(relativeError(u, rec.exact), 0.005);
      }
}

// The cube's material as two equal halves of its composite: a second
// material, a copy of the first, and each of the two at 0.5.
std::string inHalves(std::string model) {
  model.replace(model.find("\n8 1 1 1 1 1 "), 13, "\n8 1 1 1 2 1 ");
  model.replace(model.find("\n1 1 1.0\n"), 9, "\n2 1 0.5 2 0.5\n");
  const std::size_t first = model.find_first_of("ES", model.find("\n2 1 0.5 2 0.5\n") + 1);
  const std::size_t end = model.find("END_MATERIALS");
  std::string second = model.substr(first, end - first);
  second.replace(second.find("\n1\n"), 3, "\n2\n");
  return model.insert(end, second);
}

// The energy block of the cube under a half-sine ground pulse and then free
// vibration, elastic and yielding in shear at 11.547, with
// stiffness-proportional damping and both Rayleigh terms, against the
// oscillator integrated apart (e2e/oscillator_energy.h). The material may
// stand as two halves of one composite: the cube is the same, and so is
// its damping.
TEST(GroundMotion3D, EnergyLinesOfADampedOscillatorAreItsPowersAndEnergies) {
  struct Case {
    double s0, alpha, beta;
    bool halves;
  };
  const auto pulse = oscillator::halfSine(3.0, 0.4);
  for (const Case& c :
       {Case{0.0, 0.0, 0.002, false}, Case{0.0, 0.5, 0.002, false}, Case{20.0, 0.0, 0.002, false},
        Case{20.0, 0.5, 0.002, false}, Case{0.0, 0.5, 0.002, true}, Case{20.0, 0.5, 0.002, true}}) {
    std::ostringstream din;
    din << "1 " << kDt << ' ' << kSteps << ' ' << kSteps << " 2 " << c.alpha << ' ' << c.beta
        << " 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
    SCOPED_TRACE("yield " + std::to_string(c.s0) + (c.halves ? ", in halves" : "") + ", damping " +
                 din.str());
    std::string model = shearModel(0, kDt, c.s0);
    if (c.halves) model = inHalves(model);
    ZelkRun run;
    run.write("g.dts", model);
    run.write("g.din", din.str() + accelerogram(1, 0, pulse));
    const RunResult r = run.run("g.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const oscillator::Spring s{10.0, 500.0, c.s0 / std::sqrt(3.0), c.alpha, c.beta};
    oscillator::expectLinesOf(oscillator::blocks(run.read("g.mec.sal")),
                              oscillator::integrate(s, pulse, kSteps, kDt), s.m);
  }
}

// Table rows that do not cover the steps would drop the ground motion after
// them: the run is refused, naming the item and the numbers.
TEST(GroundMotion3D, TableRowsShortOfTheStepsAreRefused) {
  for (int rows : {0, kSteps - 1}) {
    SCOPED_TRACE(rows);
    ZelkRun run;
    run.write("g.dts", shearModel(0));
    run.write("g.din", dynamicRecord(rows) + accelerogram(1, 0, [](double) { return 1.0; }));
    const RunResult r = run.run("g.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(rowsRefusal(rows)), std::string::npos) << r.err;
  }
}

// A programme-input switch other than 0 leaves such a stage without load
// factors: refused rather than run without its ground motion.
TEST(GroundMotion3D, ProgrammeInputSwitchOfAnAccelerogramStageIsRefused) {
  ZelkRun run;
  run.write("g.dts", shearModel(0));
  std::string din = dynamicRecord(kSteps);
  din.replace(din.find(" 0.5 0 ") + 5, 1, "1");
  run.write("g.din", din + accelerogram(1, 0, [](double) { return 1.0; }));
  const RunResult r = run.run("g.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("programme-input switch (item 10 of the dynamic data record) 1"), std::string::npos)
      << r.err;
}

// A stage has one time step, and a positive one: the record's resamples
// the ground motion and the card's integrates it, so a record given 0.005
// where the card gives 0.01 would play at half speed. Each is refused,
// naming the record and the values.
TEST(GroundMotion3D, TimeStepsThatCannotBeAreRefused) {
  for (const StepCase& c : stepCases()) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("g.dts", shearModel(0, c.card));
    run.write("g.din", dynamicRecord(kSteps, c.record) + accelerogram(1, 0, [](double) { return 1.0; }));
    const RunResult r = run.run("g.dts");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.card == kDt && c.record <= 0.0 ? "g.din, line 1" : "g.dts, line"),
              std::string::npos)
        << r.err;
  }
}

// A dynamic stage's card serves its steps (its repeat count is their number
// here): the next stage reads its own card. Three stages of 50 steps on one
// record each; the repeat count of the first was carried on, so the second
// ran on the first's card and the third read its loaded-stages record from
// the second's card (status 2 at stage 3).
TEST(GroundMotion3D, EachDynamicStageReadsItsOwnCard) {
  const int steps = 50;
  std::string stage = shearModel(0);
  stage = stage.substr(stage.find("GROUND MOTION"));
  const std::string one = card(kDt, 1), many = std::to_string(steps) + one.substr(1);
  stage.replace(stage.find(one), one.size(), many);
  std::string model = cubeModel("three stages", 3 * steps, 1000.0, 20.0);
  model.replace(model.find(" 1 1 1 1 1 "), 11, " 1 1 1 1 3 ");
  model.replace(model.find("CURV,    0\n1\n"), 13, "CURV,    0\n3\n");
  std::string din;
  for (int k = 0; k < 3; ++k) {
    std::ostringstream rec;
    rec << "1 " << kDt << ' ' << steps << ' ' << steps << " 2 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n"
        << steps + 1 << " 1.0 1\nRECORD\n";
    for (int i = 0; i <= steps; ++i) rec << i * kDt << " 1.0 0.0\n";
    din += rec.str();
  }
  ZelkRun run;
  run.write("g.dts", model + stage + stage + stage);
  run.write("g.din", din);
  const RunResult r = run.run("g.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(displacementTables(run.read("g.mec.sal")).size(), 3u * steps);
}

}  // namespace
}  // namespace zelk::e2e
