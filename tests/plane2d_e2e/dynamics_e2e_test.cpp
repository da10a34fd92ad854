// Dynamic load cases of the plane program run as a user runs them, held
// against the closed forms of an elastic bar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/free_spin.h"
#include "e2e/ground_motion.h"
#include "e2e/oscillator_energy.h"
#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::ZelkRun;
namespace plane = e2e::plane;
namespace ground = e2e::ground;

// The displacement of `node` along x (dir 0) or y (1) after each increment:
// its row of every displacement block of the listing, in order.
std::vector<double> history(const std::string& listing, int node, int dir = 0) {
  std::vector<double> u;
  std::size_t at = 0;
  while ((at = listing.find("X-DESP.", at)) != std::string::npos) {
    const std::size_t end = listing.find("NUMERO DE INCREMENTO", at);
    for (const auto& row :
         plane::block(listing.substr(at, end == std::string::npos ? end : end - at), "X-DESP."))
      if (static_cast<int>(row[0]) == node) u.push_back(row[1 + dir]);
    ++at;
  }
  return u;
}

// Times at which u - level goes from below to above, interpolated.
std::vector<double> upwardCrossings(const std::vector<double>& u, double level, double dt) {
  std::vector<double> t;
  for (std::size_t k = 1; k < u.size(); ++k)
    if (u[k - 1] < level && u[k] >= level)
      t.push_back(dt * (static_cast<double>(k) + (level - u[k - 1]) / (u[k] - u[k - 1])));
  return t;
}

// A 10 x 1 strip of 8-node quadrilaterals (E = 1, rho = 1, nu = 0: bar
// speed c = 1), held in x at x = 0, under an end force of 1 switched on at
// t = 0; lumped mass, Newmark beta 1/4, gamma 1/2, which no positive mass
// makes unstable. The tip swings between 0 and twice the static value
// F L / (E A) = 10 with the period 4 L / c = 40.
TEST(Plane2DDynamics, QuadraticStripUnderAStepEndLoadSwingsWithTheBarPeriod) {
  const double L = 10.0, dt = 0.4;
  const int steps = 160;
  plane::Mesh mesh(8, true);
  mesh.addBlock(10, 1, [&](double s, double t) { return plane::Pt{L * s, t}; });
  plane::Model m{mesh};
  m.E = 1.0, m.nu = 0.0, m.rho = 1.0;
  m.dynamic = true, m.dtime = dt, m.increments = steps;
  for (int n : m.mesh.nodesWhere([](plane::Pt p) { return p.x == 0.0; }))
    m.fix(n, m.mesh.at(n).y == 0.0 ? 11 : 10);
  const int tip = m.mesh.find({L, 0.5});
  m.load(m.mesh.find({L, 0.0}), 1.0 / 6, 0.0);
  m.load(tip, 4.0 / 6, 0.0);
  m.load(m.mesh.find({L, 1.0}), 1.0 / 6, 0.0);
  ZelkRun run;
  run.write("strip.dts", m.text());
  // Lumped mass, one load-factor row (the step), output at every step.
  run.write("strip.din", "0 " + plane::num(dt) + " 1 " + std::to_string(steps) +
                             " 2 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n1.0 0.0\n");
  const auto r = run.run("strip.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto u = history(run.read("strip.mec.sal"), tip);
  ASSERT_EQ(u.size(), static_cast<std::size_t>(steps));
  const double us = L;  // static tip displacement
  for (double v : u) ASSERT_LT(std::abs(v), 2.2 * us) << "unbounded";
  std::vector<double> from0{0.0};
  from0.insert(from0.end(), u.begin(), u.end());
  const auto up = upwardCrossings(from0, us, dt);
  ASSERT_GE(up.size(), 2u);
  EXPECT_NEAR(up[1] - up[0], 4 * L, 0.01 * 4 * L);
}

// One plane-stress square (E 1000, Poisson 0, rho 20, unit thickness) held
// along one side and free to shear along it on the opposite side: a base at
// y = 0 shearing in x (dir 0) or a base at x = 0 shearing in y (dir 1), with
// lumped mass one degree of freedom of stiffness G = 500 and mass 10; with
// a yield stress, perfectly plastic von Mises.
void shearSquare(const ZelkRun& run, int dir, const std::string& din, double dt = ground::kDt,
                 double yield = 0.0, bool halves = false) {
  plane::Mesh mesh(4);
  mesh.addBlock(1, 1, [](double s, double t) { return plane::Pt{s, t}; });
  plane::Model m{mesh};
  m.E = 1000.0, m.nu = 0.0, m.rho = 20.0, m.yield = yield;
  m.dynamic = true, m.dtime = dt, m.increments = ground::kSteps;
  for (int n = 1; n <= 4; ++n) {
    const plane::Pt p = m.mesh.at(n);
    const bool base = dir == 0 ? p.y == 0.0 : p.x == 0.0;
    m.fix(n, base ? 11 : dir == 0 ? 1 : 10);
  }
  std::string text = m.text();
  // Equilibrium to round-off: the yielding steps are held against the
  // exact solution of theirs.
  text.replace(text.find(" 0.001 30 "), 10, " 1e-8 30 ");
  if (halves) {
    // The material as two equal halves of a parallel composite: a copy of
    // it as material 2, each at 0.5.
    text.replace(text.find("\n4 1 1 1 1 1 "), 13, "\n4 1 1 1 2 1 ");
    text.replace(text.find("1 P 1\n1 1.0\n"), 12, "1 P 2\n1 0.5 2 0.5\n");
    const std::size_t from = text.find("STEEL\n1\n"), to = text.find("END_MATERIALS");
    text.insert(to, "STEEL\n2\n" + text.substr(from + 8, to - from - 8));
  }
  run.write("g.dts", text);
  run.write("g.din", din);
}

// Against the closed forms of one degree of freedom (e2e/ground_motion.h):
// each component drives its own direction, and a record four times finer
// than the time step gives what one point per step gives.
TEST(Plane2DDynamics, GroundMotionOfOneDegreeOfFreedomFollowsTheClosedForms) {
  for (const ground::Record& rec : ground::records())
    for (int dir : {0, 1})
      for (int per : {1, 4}) {
        SCOPED_TRACE(std::string(rec.name) + " direction " + std::to_string(dir) + ", " +
                     std::to_string(per) + " points per step");
        const ZelkRun run;
        shearSquare(run, dir, ground::dynamicRecord(ground::kSteps) + ground::accelerogram(per, dir, rec.a));
        const auto r = run.run("g.dts");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string listing = run.read("g.mec.sal");
        const int node = 3;  // the corner off both held sides
        const auto u = history(listing, node, dir);
        ASSERT_EQ(static_cast<int>(u.size()), ground::kSteps);
        EXPECT_LT(ground::relativeError(u, rec.exact), 0.005);
      }
}

// The energy block of the square under a half-sine ground pulse and then
// free vibration, elastic and yielding in shear at 11.547, with
// stiffness-proportional damping and both Rayleigh terms, against the
// oscillator integrated apart (e2e/oscillator_energy.h). The material may
// stand as two halves of one composite: the square is the same, and so is
// its damping.
TEST(Plane2DDynamics, EnergyLinesOfADampedOscillatorAreItsPowersAndEnergies) {
  namespace osc = e2e::oscillator;
  const auto pulse = osc::halfSine(3.0, 0.4);
  // One material only may have a curve by points: the yielding square's.
  for (const auto& [yield, halves] : {std::pair{0.0, false}, std::pair{20.0, false}, std::pair{0.0, true}})
    for (const auto& [alpha, beta] : {std::pair{0.0, 0.002}, std::pair{0.5, 0.002}}) {
      SCOPED_TRACE("yield " + plane::num(yield) + ", alpha " + plane::num(alpha) + ", beta " +
                   plane::num(beta) + (halves ? ", in halves" : ""));
      const ZelkRun run;
      std::ostringstream din;
      din << "1 " << ground::kDt << ' ' << ground::kSteps << ' ' << ground::kSteps << " 2 " << alpha << ' '
          << beta << " 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
      shearSquare(run, 0, din.str() + ground::accelerogram(1, 0, pulse), ground::kDt, yield, halves);
      const auto r = run.run("g.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const osc::Spring s{10.0, 500.0, yield / std::sqrt(3.0), alpha, beta};
      osc::expectLinesOf(osc::blocks(run.read("g.mec.sal")),
                         osc::integrate(s, pulse, ground::kSteps, ground::kDt), s.m);
    }
}

TEST(Plane2DDynamics, TableRowsShortOfTheStepsAreRefused) {
  for (int rows : {0, ground::kSteps - 1}) {
    SCOPED_TRACE(rows);
    const ZelkRun run;
    shearSquare(run, 0, ground::dynamicRecord(rows) + ground::accelerogram(1, 0, [](double) { return 1.0; }));
    const auto r = run.run("g.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(ground::rowsRefusal(rows)), std::string::npos) << r.err;
  }
}

// One time step, and a positive one (e2e/ground_motion.h): each refused
// naming the record and the values.
TEST(Plane2DDynamics, TimeStepsThatCannotBeAreRefused) {
  for (const ground::StepCase& c : ground::stepCases()) {
    SCOPED_TRACE(c.name);
    const ZelkRun run;
    shearSquare(run, 0,
                ground::dynamicRecord(ground::kSteps, c.record) +
                    ground::accelerogram(1, 0, [](double) { return 1.0; }),
                c.card);
    const auto r = run.run("g.dts");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
  }
}

// A dynamic case's card serves its steps (its repeat count is their number
// here): the next case reads its own card. Three cases of 50 steps on one
// record each; the repeat count of the first was carried on, so the second
// ran on the first's card and the third read its title from the second's
// card (status 2 at the third case).
TEST(Plane2DDynamics, EachDynamicCaseReadsItsOwnCard) {
  const ZelkRun run;
  const int steps = 50;
  plane::Mesh mesh(4);
  mesh.addBlock(1, 1, [](double s, double t) { return plane::Pt{s, t}; });
  plane::Model m{mesh};
  m.E = 1000.0, m.nu = 0.0, m.rho = 20.0;
  m.dynamic = true, m.dtime = ground::kDt, m.increments = steps;
  for (int n = 1; n <= 4; ++n) m.fix(n, m.mesh.at(n).y == 0.0 ? 11 : 1);
  std::string text = m.text();
  const std::size_t at = text.find("LOAD CASE");
  const std::string block = text.substr(at);
  text = text.substr(0, at) + block + block + block;
  text.replace(text.find("CURV,    0\n1\n"), 13, "CURV,    0\n3\n");
  std::string din;
  for (int k = 0; k < 3; ++k) {
    std::ostringstream rec;
    rec << "1 " << ground::kDt << ' ' << steps << ' ' << steps << " 2 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n"
        << steps + 1 << " 1.0 1\nRECORD\n";
    for (int i = 0; i <= steps; ++i) rec << i * ground::kDt << " 1.0 0.0\n";
    din += rec.str();
  }
  run.write("g.dts", text);
  run.write("g.din", din);
  const auto r = run.run("g.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("g.mec.sal");
  EXPECT_EQ(history(listing, 3).size(), 3u * steps);
  EXPECT_NE(listing.find("NUMERO DE CARGA    3"), std::string::npos);
}

// A unit square of one 4-node plane-stress element (E 1e9, rho 1000,
// Poisson 0) on the total Lagrangian path, free (its one restraint record
// holds nothing: code 0) and spun about its centre by a pulse
// (e2e/free_spin.h): lumped masses m = rho / 4 at the corners, forces
// m alpha (-dy, dx) about the centre, which turn the rigid square at the
// angular acceleration alpha. With nothing left of the load, the steps hold
// on their displacements (the force norm is below the tolerance); a
// millionth of the pulse left standing used to measure them against that
// load alone, and they did not converge. The square must turn on at the
// closed form's rate and change its sides by no more than its centripetal
// stretch.
TEST(Plane2DDynamics, FreeSpinKeepsTheRatePulseGaveIt) {
  const double E = 1e9, rho = 1000.0, m = rho / 4, w = e2e::spin::spinAfterPulse(e2e::spin::kAlpha);
  plane::Mesh mesh(4);
  mesh.addBlock(1, 1, [](double s, double t) { return plane::Pt{s, t}; });
  plane::Model model{mesh};
  model.E = E, model.nu = 0.0, model.rho = rho;
  model.dynamic = true, model.dtime = e2e::spin::kDt, model.increments = e2e::spin::kSteps;
  for (int n = 1; n <= 4; ++n) {
    const plane::Pt p = model.mesh.at(n);
    model.load(n, -m * e2e::spin::kAlpha * (p.y - 0.5), m * e2e::spin::kAlpha * (p.x - 0.5));
  }
  model.fix(1, 0);
  std::string text = model.text();
  text.replace(text.find("MEC2D\n1 0 0 0 0\n"), 16, "MEC2D\n1 1 1 1 0\n");
  // The listing of each converged step alone.
  text.replace(text.find(" 0.001 30 3 3 0 0 "), 18, " 1e-06 30 0 3 0 0 ");
  for (const double rest : {0.0, 1e-6}) {
    SCOPED_TRACE("load left after the pulse " + std::to_string(rest));
    ZelkRun run;
    run.write("spin.dts", text);
    run.write("spin.din", "0 " + plane::num(e2e::spin::kDt) + " " + std::to_string(e2e::spin::kSteps) + " " +
                              std::to_string(e2e::spin::kSteps) +
                              " 2 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n" + e2e::spin::pulseTable(rest));
    const auto r = run.run("spin.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("spin.mec.sal");
    std::vector<std::vector<double>> u[2];
    for (int dir = 0; dir < 2; ++dir)
      for (int n = 1; n <= 4; ++n) u[dir].push_back(history(listing, n, dir));
    for (int n = 0; n < 4; ++n) ASSERT_EQ(u[0][n].size(), static_cast<std::size_t>(e2e::spin::kSteps));
    // Twice the stretch rho w^2 a^2 / (2 E) of the spin's centripetal forces.
    const double stretch = rho * w * w / E;
    double before = 0.0;
    for (int i = 1; i <= e2e::spin::kSteps; ++i) {
      plane::Pt p[4];
      for (int n = 0; n < 4; ++n) {
        const plane::Pt x = model.mesh.at(n + 1);
        p[n] = {x.x + u[0][n][i - 1], x.y + u[1][n][i - 1]};
      }
      EXPECT_NEAR(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), 1.0, stretch) << "step " << i;
      EXPECT_NEAR(std::hypot(p[2].x - p[0].x, p[2].y - p[0].y), std::sqrt(2.0), std::sqrt(2.0) * stretch)
          << "step " << i;
      const double angle = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
      // From the step after the pulse the square is free; the pulse, four
      // steps long, is integrated to 4e-4 of the rate (the millionth left
      // standing adds 1e-5).
      if (i > e2e::spin::kPulseSteps + 1) {
        EXPECT_NEAR((angle - before) / e2e::spin::kDt, w, 1e-3 * w) << "step " << i;
      }
      before = angle;
    }
    // An elastic square is intact whatever its motion: the force measure of
    // damage compares its internal forces with what they carry, the loads
    // less the inertia (against the loads alone it read 1 under the pulse,
    // whose load the inertia takes, and far below 0 after it).
    const std::string key = "DANO GLOBAL -medida en fuerza-- :";
    int steps = 0;
    for (std::size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1), ++steps)
      EXPECT_LT(std::fabs(std::stod(listing.substr(at + key.size(), 20))), 1e-4) << "step " << steps + 1;
    EXPECT_EQ(steps, e2e::spin::kSteps);
  }
}

// The column of one degree of freedom in the plane: a unit square (plane
// stress, E 1000, Poisson 0, rho 3, thickness 1, lumped: its moving top
// carries m = rho / 2), bottom held, top moving along y, with a second
// square stacked on it of the construction stage 2, which the dynamic case
// leaves inactive, its top held: its bottom moves with the column's top. Its
// mass, stiffness and damping are left out of the motion, so the energy
// block is the oscillator's (e2e/oscillator_energy.h) under a half-sine load
// of peak 4 f over 40 steps, then free vibration, with Rayleigh damping
// alpha m + beta k. Counted at full size in the block, the inactive square
// doubled the kinetic and the damping power.
TEST(Plane2DDynamics, InactiveStageMovedByItsNodesAddsNoEnergy) {
  const double E = 1000.0, rho = 3.0, f = 2.5, m = rho / 2, alpha = 0.5, beta = 0.002;
  const double dt = 2 * std::numbers::pi / std::sqrt(E / m) / 100;  // omega dt = 0.063
  const int steps = 150;
  plane::Mesh mesh(4);
  mesh.addBlock(1, 2, [](double s, double t) { return plane::Pt{s, 2 * t}; });
  plane::Model model{mesh};
  model.E = E, model.nu = 0.0, model.rho = rho;
  model.dynamic = true, model.dtime = dt, model.increments = steps;
  for (int n = 1; n <= 6; ++n) {
    const double y = model.mesh.at(n).y;
    if (y == 1.0) model.load(n, 0.0, f * 2);  // the column's top: 4 f on its two nodes
    model.fix(n, y == 1.0 ? 10 : 11);
  }
  std::string text = model.text();
  // NFASE 2, the upper square in stage 2.
  text.replace(text.find(" 1 1 1 1 " + std::to_string(steps) + " "), 9, " 1 1 1 2 ");
  const std::string card2 = "\n2 1 0 0.0 3 1 ";
  const std::size_t second = text.find(card2);
  ASSERT_NE(second, std::string::npos);
  text.replace(second, card2.size(), "\n2 1 0 0.0 3 2 ");
  text.replace(text.find(" 0.001 30 3 3 0 0 "), 18, " 1e-06 30 0 3 0 0 ");
  const auto pulse = e2e::oscillator::halfSine(4 * f / m, 40 * dt);
  std::ostringstream din;
  din << "0 " << plane::num(dt) << " " << steps << " " << steps << " 0 " << alpha << " " << beta
      << " 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
  for (int i = 1; i <= steps; ++i) din << plane::num(pulse(i * dt) * m / (4 * f)) << " 0.0\n";
  ZelkRun run;
  run.write("col.dts", text);
  run.write("col.din", din.str());
  const auto r = run.run("col.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const e2e::oscillator::Spring spring{m, E, 0.0, alpha, beta};
  const auto ref = e2e::oscillator::integrate(spring, pulse, steps, std::stod(plane::num(dt)));
  e2e::oscillator::expectLinesOf(e2e::oscillator::blocks(run.read("col.mec.sal")), ref, m);
}

}  // namespace
}  // namespace zelk
