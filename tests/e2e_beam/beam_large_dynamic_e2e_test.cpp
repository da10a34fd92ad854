// Large rotations and Newmark dynamics of beams run from data files,
// against the elastica and the modal solution.
#include <gtest/gtest.h>

#include "e2e/free_spin.h"
#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

using namespace beam;

constexpr double kPi = 3.141592653589793;
constexpr double E = 2.1e11, nu = 0.3, b = 0.02, h = 0.04, I = b * h * h * h / 12;

// An end moment M = 2 pi E I / L rolls the cantilever into a circle, in
// sixteen equal increments: after increment i the tip lies on the arc of
// radius E I / M_i. A static large-rotation run with no time step, on each
// unsymmetric solver (the large-rotation tangent is not symmetric): banded
// LU, sparse direct, Gauss elimination.
TEST(BeamRuns, EndMomentRollsTheCantileverIntoACircle) {
  for (const int solver : {2, 6, 10}) {
    SCOPED_TRACE("solver " + std::to_string(solver));
    const double L = 1.0, M = 2 * kPi * E * I / L;
    ZelkRun run;
    const Beam m = cantilever(20, L, E, nu, 7850, 1, solver);
    run.write("roll.dts", m.model() + "1\n" +
                              nodalLoads("END MOMENT", 16, {{m.nodes(), "0 0 0 0 " + num(M) + " 0"}}) +
                              fixity({{1, "111111"}}) + increments(16, 0.0625, 0.0, 1e-3));
    run.write("roll.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 2, 4)));
    const RunResult r = run.run("roll.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto steps = allDisplacements(run.read("roll.mec.sal"));
    ASSERT_EQ(steps.size(), 16u);
    for (int i = 1; i <= 16; ++i) {
      const double Mi = M * i / 16, R = E * I / Mi, th = Mi * L / (E * I);
      const std::vector<double>& tip = steps[i - 1][20];
      // Element chords cut the arc: O((L/n)^2 / R) at the tip.
      EXPECT_NEAR(L + tip[0], R * std::sin(th), 2e-3 * L) << "increment " << i;
      EXPECT_NEAR(tip[2], -R * (1 - std::cos(th)), 2e-3 * L) << "increment " << i;
    }
  }
}

// Tip force with P L^2 / E I = 1: w / L = 0.30174, u / L = 0.05643, tip
// rotation 0.46135 (the elastica as Mattiasson tabulates it).
TEST(BeamRuns, TipForceElastica) {
  const double L = 1.0, P = E * I / (L * L);
  ZelkRun run;
  const Beam m = cantilever(40, L, E, nu, 7850, 1, 2);
  run.write("ela.dts", m.model() + "1\n" +
                           nodalLoads("TIP FORCE", 5, {{m.nodes(), "0 0 " + num(P) + " 0 0 0"}}) +
                           fixity({{1, "111111"}}) + increments(5, 0.2, 1.0));
  run.write("ela.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 2, 4)));
  const RunResult r = run.run("ela.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto d = lastDisplacements(run.read("ela.mec.sal"));
  ASSERT_EQ(d.size(), 41u);
  EXPECT_NEAR(d[40][2] / L, 0.30174, 5e-4);
  EXPECT_NEAR(-d[40][0] / L, 0.05643, 5e-4);
  EXPECT_NEAR(-d[40][4], 0.46135, 1e-3);
}

// A force applied suddenly at the tip of a slender cantilever at rest: by
// modal superposition w(t) = sum over modes of 4 P L^3 / (E I l_i^4)
// (1 - cos w_i t), w_i = l_i^2 sqrt(E I / (rho A L^4)). Newmark's average
// acceleration over a period of the first mode in 200 steps, with small
// rotations and with large ones (the deflection is 1e-4 of the length, so
// both paths must follow the linear solution).
TEST(BeamRuns, NewmarkCantileverFollowsTheModalSolution) {
  for (int large = 0; large <= 1; ++large) {
    const double L = 2.0, rho = 7850, A = b * h, P = 10.0;
    const double lam[] = {1.875104069, 4.694091133, 7.854757438, 10.99554073, 14.13716839};
    const double w1 = lam[0] * lam[0] * std::sqrt(E * I / (rho * A * std::pow(L, 4)));
    const int steps = 200;
    const double T1 = 2 * kPi / w1, dt = T1 / steps;
    ZelkRun run;
    const Beam m = cantilever(20, L, E, nu, rho, large, large ? 2 : 5);
    run.write("dyn.dts", m.model() + "1\n" +
                             nodalLoads("STEP FORCE", steps, {{m.nodes(), "0 0 " + num(P) + " 0 0 0"}}, 1) +
                             fixity({{1, "111111"}}) + increments(steps, 1.0, dt, large ? 1e-4 : 1e-6));
    run.write("dyn.din", dynamicData(dt, steps));
    run.write("dyn.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 2, 4)));
    const RunResult r = run.run("dyn.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto all = allDisplacements(run.read("dyn.mec.sal"));
    ASSERT_EQ(all.size(), static_cast<std::size_t>(steps));
    const double wst = P * L * L * L / (3 * E * I);
    double worst = 0.0, peak = 0.0, peakModal = 0.0;
    for (int i = 1; i <= steps; ++i) {
      const double t = i * dt;
      double w = 0.0;
      for (double l : lam)
        w += 4 * P * std::pow(L, 3) / (E * I * std::pow(l, 4)) *
             (1 - std::cos(l * l * std::sqrt(E * I / (rho * A * std::pow(L, 4))) * t));
      worst = std::fmax(worst, std::fabs(all[i - 1][20][2] - w));
      peak = std::fmax(peak, all[i - 1][20][2]);
      peakModal = std::fmax(peakModal, w);
    }
    // Phase error of the scheme and the mesh in the higher modes: the second
    // and third (2.5 % and 0.3 % of the static deflection) turn 6 and 18
    // times in the period, Newmark lengthening the third's by 2.5 %. With
    // the consistent mass 2.1 % of the static deflection.
    EXPECT_LT(worst, 0.025 * wst) << "large " << large;
    EXPECT_NEAR(peak, peakModal, 0.02 * wst) << "large " << large;
    EXPECT_GT(peak, 1.9 * wst) << "large " << large;
    // Power balance of the undamped motion a quarter period in, where the tip
    // moves fastest: the force's power feeds the strain and kinetic energies.
    const std::string l = run.read("dyn.mec.sal");
    const auto value = [&](const std::string& label) {
      std::size_t at = 0;
      for (int i = 0; i < steps / 4; ++i) at = l.find(label, at) + label.size();
      return std::stod(l.substr(at));
    };
    const double pext = value("Pot. introducida           :");
    const double pdef = value("Pot. deformativa           :"), pkin = value("Pot. cinetica              :");
    ASSERT_GT(pext, 0.5 * P * w1 * wst);  // about P times the tip's speed
    EXPECT_NEAR(pdef + pkin, pext, 0.02 * pext) << "large " << large;
    // Small rotations make every step linear: the predicted motion with the
    // first solve is the step's exact Newmark answer, so one iteration each.
    if (large == 0) {
      int converged = 0;
      for (std::size_t at = l.find("IITER.="); at != std::string::npos; at = l.find("IITER.=", at + 1)) {
        ++converged;
        EXPECT_EQ(std::stoi(l.substr(at + 7, 3)), 1) << "step " << converged;
      }
      EXPECT_EQ(converged, steps);
    }
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

using namespace beam;

// The value after `label` in the last line of the listing that holds it.
double lastValue(const std::string& listing, const std::string& label) {
  const std::size_t at = listing.rfind(label);
  return at == std::string::npos ? std::nan("") : std::stod(listing.substr(at + label.size()));
}

// A force applied suddenly to a cantilever with stiffness-proportional
// damping (half the critical damping of the first mode), run until it rests
// at the static deflection w: the force did the work P w, half of it stored
// as strain energy, the other half dissipated by the damping.
TEST(BeamRuns, DampedStepLoadDissipatesHalfTheWork) {
  const double E = 2.1e11, b = 0.02, h = 0.04, I = b * h * h * h / 12, A = b * h, L = 2.0, rho = 7850,
               P = 10.0;
  const double w1 = 1.875104069 * 1.875104069 * std::sqrt(E * I / (rho * A * std::pow(L, 4)));
  const int perPeriod = 60, steps = 6 * perPeriod;
  const double dt = 2 * kPi / w1 / perPeriod, raylk = 2 * 0.5 / w1;
  ZelkRun run;
  const Beam m = cantilever(10, L, E, 0.3, rho);
  std::string cards = std::to_string(steps) + " 1.0 " + num(dt) + " 1e-6 30 0 0 0 0 2 0 0 0 0 0\n";
  run.write("damp.dts", m.model() + "1\n" +
                            nodalLoads("STEP FORCE", steps, {{m.nodes(), "0 0 " + num(P) + " 0 0 0"}}, 1) +
                            fixity({{1, "111111"}}) + cards);
  run.write("damp.din", dynamicData(dt, steps, raylk));
  run.write("damp.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 2, 4)));
  const RunResult r = run.run("damp.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string l = run.read("damp.mec.sal");
  const double work = P * P * L * L * L / (3 * E * I);  // P times the static deflection (Euler-Bernoulli)
  EXPECT_NEAR(lastValue(l, "Energ. introducida         :"), work, 0.01 * work);
  EXPECT_NEAR(lastValue(l, "Energ. disipada            :"), 0.5 * work, 0.02 * work);
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

using namespace beam;

// Displacement control (arc-length type 4 on the tip's vertical DOF) walks
// the elastica to w / L = 0.49346, where the tip force is 2 E I / L^2
// (Mattiasson's table): the load factor on the reference E I / L^2 is 2. A
// slender beam (shear softens it by 3 E I / (k G A L^2) < 1e-4).
TEST(BeamRuns, DisplacementControlFindsTheElasticaLoad) {
  const double E = 2.1e11, b = 0.02, h = 0.01, I = b * h * h * h / 12, L = 1.0;
  ZelkRun run;
  const Beam m = cantilever(40, L, E, 0.3, 7850, 1, 2);
  const int steps = 10;
  const double dw = 0.49346 * L / steps;
  const std::string card = std::to_string(steps) + " 0.0 0.0 1e-4 30 0 1 0 0 2 4 " + num(dw) + " " +
                           std::to_string(m.nodes()) + " 3 0\n";
  run.write("dc.dts",
            m.model() + "1\n" +
                nodalLoads("TIP FORCE", steps, {{m.nodes(), "0 0 " + num(E * I / (L * L)) + " 0 0 0"}}) +
                fixity({{1, "111111"}}) + card);
  run.write("dc.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 2, 4)));
  const RunResult r = run.run("dc.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string l = run.read("dc.mec.sal");
  const auto d = lastDisplacements(l);
  ASSERT_EQ(d.size(), 41u);
  EXPECT_NEAR(d[40][2], 0.49346 * L, 1e-5 * L);
  const std::string key = "RESULTADOS EN LA SALIDA =";
  const double factor = std::stod(l.substr(l.rfind(key) + key.size()));
  EXPECT_NEAR(factor, 2.0, 1e-3);
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

using namespace beam;

// The first-order scheme (code 2) with stiffness-proportional damping
// C = r K and no inertia: K u + r K du/dt = P, whose backward-Euler steps
// give u_n = (u_(n-1) r / dt + u_s) / (1 + r / dt), creeping to the static
// deflection u_s.
TEST(BeamRuns, FirstOrderSchemeCreepsToTheStaticDeflection) {
  const double E = 2.1e11, b = 0.02, h = 0.04, I = b * h * h * h / 12, L = 2.0, P = 10.0;
  const double r = 0.5, dt = 0.1;
  const int steps = 20;
  ZelkRun run;
  const Beam m = cantilever(10, L, E, 0.3, 7850);
  std::string loads = nodalLoads("STEP FORCE", steps, {{m.nodes(), "0 0 " + num(P) + " 0 0 0"}}, 1);
  loads.replace(loads.find(" 1 1\n"), 5, " 1 2\n");  // the scheme code after the dynamic flag
  run.write("creep.dts",
            m.model() + "1\n" + loads + fixity({{1, "111111"}}) + increments(steps, 1.0, dt, 1e-6));
  run.write("creep.din", dynamicData(dt, steps, r));
  run.write("creep.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 2, 4)));
  const RunResult res = run.run("creep.dts");
  ASSERT_EQ(res.status, 0) << res.err;
  const auto all = allDisplacements(run.read("creep.mec.sal"));
  ASSERT_EQ(all.size(), static_cast<std::size_t>(steps));
  // The static deflection of these ten one-point elements, with their shear.
  const double us = all.back()[10][2] / (1 - std::pow((r / dt) / (1 + r / dt), steps));
  EXPECT_NEAR(us, P * L * L * L / (3 * E * I), 0.01 * us);
  double u = 0.0;
  for (int n = 1; n <= steps; ++n) {
    u = (u * r / dt + us) / (1 + r / dt);
    EXPECT_NEAR(all[n - 1][10][2], u, 1e-5 * us) << "step " << n;
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

using namespace beam;

// A shallow two-bar truss of axial members (type 2) pushed down at its apex
// under displacement control, through its snap: with the bars' stretch
// L / L0 - 1, the apex force is P(v) = 2 E A (1 - L / L0) (h - v) / L,
// L = sqrt(a^2 + (h - v)^2), positive on the way down, negative past the
// flat position.
TEST(BeamRuns, TwoBarTrussSnapsThrough) {
  const double E = 2.1e11, b = 0.02, A = b * b, a = 1.0, h = 0.1, Pref = 1.0e5;
  const int steps = 12;
  const double dv = -2.4 * h / steps;  // down to v = 2.4 h
  ZelkRun run;
  std::string s = "RUVUV3O\n1 1 0\nSTART1\nTITLE: Two-bar truss\n3 2 1 1 100 0 2 0 0\n";
  s += "1 1 0 0.0 2 2 1 1 1 2\n2 1 0 0.0 2 2 1 1 2 3\n1 1 1\n";
  s += "1 " + num(-a) + " 0 0\n2 0 0 " + num(h) + "\n3 " + num(a) + " 0 0\n";
  s += materialCard(1, E, 0.3, 7850) + "END_MATERIALS\nCURV,    0\n1\n";
  s += nodalLoads("APEX FORCE", steps, {{2, "0 0 " + num(-Pref) + " 0 0 0"}, {3, "0 0 0 0 0 0"}});
  s += fixity({{1, "111111"}, {3, "111111"}, {2, "110111"}});
  s += std::to_string(steps) + " 0.0 0.0 1e-6 50 0 1 0 0 2 4 " + num(dv) + " 2 3 0\n";
  run.write("truss.dts", s);
  run.write("truss.sec", sectionFile(rectangle(-b / 2, b / 2, -b / 2, b / 2, 2, 2)));
  const RunResult r = run.run("truss.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string l = run.read("truss.mec.sal");
  const auto blocks = allDisplacements(l);
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(steps));
  const std::string key = "RESULTADOS EN LA SALIDA =";
  std::size_t at = 0;
  const double L0 = std::sqrt(a * a + h * h);
  for (int i = 1; i <= steps; ++i) {
    at = l.find(key, at) + key.size();
    const double factor = std::stod(l.substr(at));
    const double v = -blocks[i - 1][1][2];
    EXPECT_NEAR(v, -i * dv, 1e-9) << "increment " << i;
    const double Lv = std::sqrt(a * a + (h - v) * (h - v));
    const double P = 2 * E * A * (1 - Lv / L0) * (h - v) / Lv;
    EXPECT_NEAR(factor * Pref, P, 1e-3 * 2 * E * A * (h / L0) * (h / L0) * (h / L0)) << "increment " << i;
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

using namespace beam;

// A vertical cantilever on ground that accelerates steadily along X: the
// inertia loads of the ground acceleration are the mass times it, a uniform
// load q = rho A a, and with heavy damping the column comes to rest at the
// static deflection q L^4 / (8 E I).
TEST(BeamRuns, SteadyGroundAccelerationBendsAColumn) {
  const double E = 2.1e11, rho = 7850, b = 0.02, h = 0.04, I = b * h * h * h / 12, A = b * h, L = 2.0,
               ag = 9.81;
  const double w1 = 1.875104069 * 1.875104069 * std::sqrt(E * I / (rho * A * std::pow(L, 4)));
  const int nel = 10, steps = 300;
  const double dt = 0.002, raylk = 2 * 0.7 / w1;
  ZelkRun run;
  std::string s = "RUVUV3O\n1 0 0\nSTART1\nTITLE: Column on accelerating ground\n11 10 1 1 1000 0 5 0 0\n";
  for (int e = 1; e <= nel; ++e)
    s += std::to_string(e) + " 1 0 0.0 1 2 1 1 " + std::to_string(e) + " " + std::to_string(e + 1) + "\n";
  s += "1 1 1\n";
  for (int n = 1; n <= nel + 1; ++n) s += std::to_string(n) + " 0 0 " + num(L * (n - 1) / nel) + "\n";
  s += materialCard(1, E, 0.3, rho) + "END_MATERIALS\nCURV,    0\n1\n";
  s += "GROUND ACCELERATION\n0 " + std::to_string(steps) + " 0 0 0 1 1\nEND\n" + fixity({{1, "111111"}});
  s += std::to_string(steps) + " 1.0 " + num(dt) + " 1e-6 30 0 1 0 0 2 0 0 0 0 0\n";
  run.write("quake.dts", s);
  std::string din = "1 " + num(dt) + " " + std::to_string(steps) + " " + std::to_string(steps) + " 1 0 " +
                    num(raylk) + " 0.25 0.5 0 0 0 0 0 0\n" + std::to_string(steps) + " 1.0 0\nSTEADY\n";
  for (int i = 0; i < steps; ++i) din += num(i * dt) + " " + num(ag) + " 0\n";
  run.write("quake.din", din);
  run.write("quake.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 2, 4)));
  const RunResult r = run.run("quake.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto d = lastDisplacements(run.read("quake.mec.sal"));
  ASSERT_EQ(d.size(), 11u);
  const double w = rho * A * ag * std::pow(L, 4) / (8 * E * I);
  EXPECT_NEAR(d[10][0], w, 0.01 * w);  // ten one-point elements and what is left of the motion
  EXPECT_NEAR(d[10][1], 0.0, 1e-9);
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

using namespace beam;

// The bending strain (G-yy, the curvature about the section's y axis) of
// every element in the last strain table of the listing.
std::vector<double> lastCurvatures(const std::string& listing) {
  std::vector<double> k;
  const std::size_t at = listing.rfind("GENERALIZED STRAINS");
  if (at == std::string::npos) return k;
  for (const std::string& l : ZelkRun::lines(listing.substr(at))) {
    if (l.rfind("....", 0) == 0) break;
    std::istringstream in(l);
    int g, i, j;
    double exx, gyy;
    if (in >> g >> i >> j >> exx >> gyy) k.push_back(gyy);
  }
  return k;
}

// The force measure of global damage of every converged step in the listing.
std::vector<double> forceDamageLines(const std::string& listing) {
  std::vector<double> d;
  const std::string key = "DANO GLOBAL -medida en fuerza-- :";
  for (std::size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1))
    d.push_back(std::stod(listing.substr(at + key.size(), 20)));
  return d;
}

// A steel bar 2 long (0.04 x 0.04) of eight beams, lumped mass, large
// rotations, kept in the X-Z plane (v, rx and rz held at every node), set
// moving by a pulse (e2e/free_spin.h) and then left to itself. Spun about
// its centre by nodal forces along Z of m alpha (x - 1), m the node's lumped
// mass, which turn the rigid bar's point masses at the angular acceleration
// alpha (the rotary inertia of the sections, rho I L, takes its share), it
// must turn on at the rate of the rigid body's closed form, keep its length
// and bend no more than the pulse made it ring. Once the load was zero,
// every step used to be accepted at its first iteration, measured against a
// load norm of nothing, and the spin stopped; held at its centre (no load
// there, and no reaction but round-off) the run stopped without
// convergence, measured against that round-off. Pushed along Z by forces
// m a, it must fly on at the speed a t of the pulse's impulse, its forces
// all round-off then: the largest load of the run measures them.
TEST(BeamRuns, BarLeftToItselfKeepsTheMotionItsPulseGaveIt) {
  const double E = 2e11, rho = 7850, b = 0.04, A = b * b, L = 2.0, h = L / 8, push = 10.0;
  double pointInertia = 0.0;
  std::vector<std::pair<int, std::string>> spinLoads, pushLoads;
  for (int n = 1; n <= 9; ++n) {
    const double x = h * (n - 1) - 1.0, m = rho * A * h * (n == 1 || n == 9 ? 0.5 : 1.0);
    pointInertia += m * x * x;
    spinLoads.push_back({n, "0 0 " + num(m * spin::kAlpha * x) + " 0 0 0"});
    pushLoads.push_back({n, "0 0 " + num(m * push) + " 0 0 0"});
  }
  const double alpha = spin::kAlpha * pointInertia / (pointInertia + rho * b * b * b * b / 12 * L);
  const double w = spin::spinAfterPulse(alpha), v = push * spin::kPulseSteps * spin::kDt;
  struct Case {
    const char* name;
    bool spun;           // or pushed
    const char* centre;  // the code of the centre node
  };
  for (const Case& c : {Case{"spun", true, "010101"}, Case{"spun, held at its centre", true, "111101"},
                        Case{"pushed", false, "010101"}}) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    Beam m = cantilever(8, L, E, 0.3, rho, 1, 2);
    std::vector<std::pair<int, std::string>> fixed;
    for (int n = 1; n <= 9; ++n) fixed.push_back({n, n == 5 ? c.centre : "010101"});
    run.write("free.dts", m.model() + "1\n" +
                              nodalLoads("PULSE", spin::kSteps, c.spun ? spinLoads : pushLoads, 1) +
                              fixity(fixed) + increments(1, 1.0, spin::kDt, 1e-5));
    run.write("free.din", "0 " + num(spin::kDt) + " " + std::to_string(spin::kSteps) + " " +
                              std::to_string(spin::kSteps) + " 2 0 0 0.25 0.5 0 0 0 0 0 1\n" +
                              spin::pulseTable(0.0));
    run.write("free.sec", sectionFile(rectangle(-b / 2, b / 2, -b / 2, b / 2, 4, 4)));
    const RunResult r = run.run("free.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("free.mec.sal");
    const auto steps = allDisplacements(listing);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(spin::kSteps));
    double chordBefore = 0.0, heightBefore = 0.0;
    for (int i = 1; i <= spin::kSteps; ++i) {
      const std::vector<double>&a = steps[i - 1][0], &z = steps[i - 1][8];
      const double dx = L + z[0] - a[0], dz = z[2] - a[2], chord = std::atan2(dz, dx);
      const double height = (a[2] + z[2]) / 2;
      // The centripetal stretch rho w^2 L^2 / (8 E) is 1e-6.
      EXPECT_NEAR(std::hypot(dx, dz), L, 2e-5) << "step " << i;
      // From the step after the pulse the bar is free. The pulse lasts
      // about a period of the bar's first bending mode, which it sets
      // ringing: 3e-4 of the rate at this time step. The listing's six
      // digits give the rates to 1e-4.
      if (i > spin::kPulseSteps + 1) {
        EXPECT_NEAR((chord - chordBefore) / spin::kDt, c.spun ? w : 0.0, 1e-3 * w) << "step " << i;
        EXPECT_NEAR((height - heightBefore) / spin::kDt, c.spun ? 0.0 : v, 1e-3 * v) << "step " << i;
      }
      chordBefore = chord;
      heightBefore = height;
    }
    const auto k = lastCurvatures(listing);
    ASSERT_EQ(k.size(), 8u);
    for (double kappa : k) EXPECT_LT(std::fabs(kappa) * L, 1e-5);  // the ringing left 5e-7
    // An elastic bar is intact whatever its motion: its internal forces
    // carry all the load its inertia leaves them. Measured against the load
    // alone, the force measure of damage read 0.999 under the pulse (the
    // inertia takes most of it) and -1e22 after it (round-off loads).
    const auto damage = forceDamageLines(listing);
    ASSERT_EQ(damage.size(), static_cast<std::size_t>(spin::kSteps));
    for (std::size_t i = 0; i < damage.size(); ++i)
      EXPECT_LT(std::fabs(damage[i]), 1e-4) << "step " << i + 1;  // the residual's share, 1e-7 of the forces
  }
}

}  // namespace
}  // namespace zelk::e2e
