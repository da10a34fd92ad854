// Ground motion in the beam program against the closed forms of one degree
// of freedom (e2e/ground_motion.h): one bar element (E 50000, section
// 0.1 x 0.1, length 1, rho 2000) along the component's direction, its far
// node free along the bar only. Axial stiffness E A / L = 500; the lumped
// mass gives the free node rho A L / 2 = 10 and the load 10 a.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/ground_motion.h"
#include "e2e/oscillator_energy.h"
#include "e2e/run_zelk.h"
#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

using namespace beam;

// Along X (dir 0) or Y (dir 1); the increment card's time step dt.
void bar(const ZelkRun& run, int dir, const std::string& din, double dt = ground::kDt) {
  const int steps = ground::kSteps;
  std::string s = "RUVUV3O\n1 0 0\nSTART1\nTITLE: Bar on moving ground\n2 1 1 1 1000 0 5 0 0\n";
  s += "1 1 0 0.0 1 2 1 1 1 2\n1 1 1\n1 0 0 0\n";
  s += dir == 0 ? "2 1 0 0\n" : "2 0 1 0\n";
  s += materialCard(1, 50000.0, 0.0, 2000.0) + "END_MATERIALS\nCURV,    0\n1\n";
  s += "GROUND MOTION\n0 " + std::to_string(steps) + " 0 0 0 1 1\nEND\n" +
       fixity({{1, "111111"}, {2, dir == 0 ? "011111" : "101111"}});
  s += std::to_string(steps) + " 1.0 " + num(dt) + " 1e-6 30 0 1 0 0 2 0 0 0 0 0\n";
  run.write("bar.dts", s);
  run.write("bar.din", din);
  run.write("bar.sec", sectionFile(rectangle(-0.05, 0.05, -0.05, 0.05, 2, 2)));
}

// Newmark's average acceleration on m u'' + k u = m a(t) from rest with
// a(0) balanced (u'' (0) = a(0)), the stiffness 500 and mass 10 of the bar:
// u at the steps 1 .. n.
std::vector<double> newmarkOneDof(const std::function<double(double)>& a, int n) {
  const double k = 500.0, m = 10.0, dt = ground::kDt, c0 = 4 / (dt * dt), c2 = 4 / dt;
  std::vector<double> out;
  double u = 0.0, v = 0.0, acc = a(0.0);
  for (int i = 1; i <= n; ++i) {
    const double u1 = (m * a(i * dt) + m * (c0 * u + c2 * v + acc)) / (k + c0 * m);
    const double a1 = c0 * (u1 - u) - c2 * v - acc;
    v += 0.5 * dt * (acc + a1);
    u = u1;
    acc = a1;
    out.push_back(u);
  }
  return out;
}

TEST(BeamGroundMotion, OneDegreeOfFreedomFollowsTheClosedForms) {
  for (const ground::Record& rec : ground::records())
    for (int dir : {0, 1})
      for (int per : {1, 4}) {
        SCOPED_TRACE(std::string(rec.name) + " direction " + std::to_string(dir) + ", " +
                     std::to_string(per) + " points per step");
        const ZelkRun run;
        bar(run, dir, ground::dynamicRecord(ground::kSteps) + ground::accelerogram(per, dir, rec.a));
        const RunResult r = run.run("bar.dts");
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<double> u;
        for (const auto& d : allDisplacements(run.read("bar.mec.sal"))) u.push_back(d[1][dir]);
        ASSERT_EQ(static_cast<int>(u.size()), ground::kSteps);
        // A step present at time 0 starts the free node with the record's
        // acceleration, which the lumped mass balances exactly: the run is
        // Newmark's solution of the one degree of freedom (to the listing's
        // digits), whose phase error leaves 0.3 % of the peak.
        EXPECT_LT(ground::relativeError(u, rec.exact), 0.003);
        const std::vector<double> nm = newmarkOneDof(rec.a, ground::kSteps);
        double worst = 0.0, peak = 0.0;
        for (int i = 0; i < ground::kSteps; ++i) {
          worst = std::max(worst, std::abs(u[i] - nm[i]));
          peak = std::max(peak, std::abs(nm[i]));
        }
        EXPECT_LT(worst, 2e-5 * peak);
      }
}

// The energy block of the bar under a half-sine ground pulse and then free
// vibration, with stiffness-proportional damping and both Rayleigh terms,
// against the oscillator integrated apart (e2e/oscillator_energy.h).
TEST(BeamGroundMotion, EnergyLinesOfADampedOscillatorAreItsPowersAndEnergies) {
  const auto pulse = oscillator::halfSine(3.0, 0.4);
  for (const auto& [alpha, beta] : {std::pair{0.0, 0.002}, std::pair{0.5, 0.002}}) {
    const std::string din = "1 " + num(ground::kDt) + " " + std::to_string(ground::kSteps) + " " +
                            std::to_string(ground::kSteps) + " 2 " + num(alpha) + " " + num(beta) +
                            " 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
    SCOPED_TRACE(din);
    const ZelkRun run;
    bar(run, 0, din + ground::accelerogram(1, 0, pulse));
    const RunResult r = run.run("bar.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const oscillator::Spring s{10.0, 500.0, 0.0, alpha, beta};
    oscillator::expectLinesOf(oscillator::blocks(run.read("bar.mec.sal")),
                              oscillator::integrate(s, pulse, ground::kSteps, ground::kDt), s.m);
  }
}

// A body free to move with the ground feels nothing of it: under the load
// of the ground acceleration a it moves relative to the ground by the rigid
// translation a t^2 / 2, without turning, whatever its mass. Two beams 0.5
// long along X, free along Y and about X at every node, their section 0.1 x
// 0.2 of one stiffness but of density 1000 below its axis and 3000 above:
// the mass centre lies 0.025 above the mechanical centre, so that a
// translation along Y carries the torque -rho A dz a about the axis. Under
// the step 2 along Y: u_y = t^2 and no rotation, for either mass.
TEST(BeamGroundMotion, BodyFreeToMoveFollowsTheGroundWithAnOffMassCentre) {
  for (int imass : {1, 2}) {
    SCOPED_TRACE(imass);
    const int steps = ground::kSteps;
    const ZelkRun run;
    std::string s = "RUVUV3O\n1 0 0\nSTART1\nTITLE: Off-centre mass on moving ground\n3 2 2 2 1000 0 5 0 0\n";
    s += "1 1 0 0.0 1 2 1 1 1 2\n2 1 0 0.0 1 2 1 1 2 3\n1 1 1\n2 1 2\n1 0 0 0\n2 0.5 0 0\n3 1 0 0\n";
    s += materialCard(1, 2.1e11, 0.3, 1000.0) + materialCard(2, 2.1e11, 0.3, 3000.0) +
         "END_MATERIALS\nCURV,    0\n1\n";
    s += "GROUND MOTION\n0 " + std::to_string(steps) + " 0 0 0 1 1\nEND\n" +
         fixity({{1, "101011"}, {2, "101011"}, {3, "101011"}});
    s += std::to_string(steps) + " 1.0 " + num(ground::kDt) + " 1e-6 30 0 1 0 0 2 0 0 0 0 0\n";
    run.write("off.dts", s);
    std::vector<Patch> p = rectangle(-0.05, 0.05, -0.1, 0.0, 2, 2, 1);
    for (const Patch& q : rectangle(-0.05, 0.05, 0.0, 0.1, 2, 2, 2)) p.push_back(q);
    run.write("off.sec", sectionFile(p));
    run.write("off.din", "1 " + num(ground::kDt) + " " + std::to_string(steps) + " " + std::to_string(steps) +
                             " " + std::to_string(imass) + " 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n" +
                             ground::accelerogram(1, 1, [](double) { return 2.0; }));
    const RunResult r = run.run("off.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto all = allDisplacements(run.read("off.mec.sal"));
    ASSERT_EQ(static_cast<int>(all.size()), steps);
    for (int n = 1; n <= steps; ++n) {
      const double t = n * ground::kDt;
      for (int node = 0; node < 3; ++node) {
        ASSERT_NEAR(all[n - 1][node][1], t * t, 1e-5 * t * t) << "step " << n << ", node " << node + 1;
        ASSERT_NEAR(all[n - 1][node][3], 0.0, 1e-9) << "step " << n << ", node " << node + 1;
      }
    }
  }
}

TEST(BeamGroundMotion, TableRowsShortOfTheStepsAreRefused) {
  for (int rows : {0, ground::kSteps - 1}) {
    SCOPED_TRACE(rows);
    const ZelkRun run;
    bar(run, 0, ground::dynamicRecord(rows) + ground::accelerogram(1, 0, [](double) { return 1.0; }));
    const RunResult r = run.run("bar.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(ground::rowsRefusal(rows)), std::string::npos) << r.err;
  }
}

// One time step, and a positive one (e2e/ground_motion.h), as in the 3D and
// plane programs: a record of 0.005 under a card of 0.01 played the ground
// motion at half speed, one of 0 or below gave a peak of 0 or 0.446 against
// 0.226, and a negative card ran time backwards, all with status 0.
TEST(BeamGroundMotion, TimeStepsThatCannotBeAreRefused) {
  for (const ground::StepCase& c : ground::stepCases()) {
    SCOPED_TRACE(c.name);
    const ZelkRun run;
    bar(run, 0,
        ground::dynamicRecord(ground::kSteps, c.record) +
            ground::accelerogram(1, 0, [](double) { return 1.0; }),
        c.card);
    const RunResult r = run.run("bar.dts");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.card == ground::kDt && c.record <= 0.0 ? "bar.din, line 1" : "bar.dts, line"),
              std::string::npos)
        << r.err;
  }
}

// A dynamic case's card serves its steps (the bar's gives their number as
// its repeat count): the next case reads its own card. Three cases of the
// bar, each on its record; the repeat count of the first was carried on,
// so the second ran on the first's card and the third read its loads
// header from the second's card (status 2 at case 3).
TEST(BeamGroundMotion, EachDynamicCaseReadsItsOwnCard) {
  const ZelkRun run;
  const std::string din =
      ground::dynamicRecord(ground::kSteps) + ground::accelerogram(1, 0, [](double) { return 1.0; });
  bar(run, 0, din);
  std::string s = run.read("bar.dts");
  const std::size_t at = s.find("GROUND MOTION");
  const std::string block = s.substr(at);
  s = s.substr(0, at) + block + block + block;
  s.replace(s.find("CURV,    0\n1\n"), 13, "CURV,    0\n3\n");
  run.write("bar.dts", s);
  run.write("bar.din", din + din + din);
  const RunResult r = run.run("bar.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(allDisplacements(run.read("bar.mec.sal")).size(), 3u * ground::kSteps);
}

}  // namespace
}  // namespace zelk::e2e
