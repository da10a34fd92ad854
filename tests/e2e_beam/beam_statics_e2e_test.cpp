// Static beam analyses run from data files, against beam theory.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "e2e_beam/beam_data.h"
#include "support/scratch_dir.h"

namespace zelk::e2e {
namespace {

using namespace beam;

constexpr double E = 2.1e11, nu = 0.3, G = E / (2 * (1 + nu)), rho = 7850;

// Cantilevers under a tip force, slender (Euler-Bernoulli) and stocky
// (Timoshenko): P L^3 / (3 E I) (1 - 1 / (4 n^2)) + P L / (k G A), the
// bracket being the exact error of n one-point elements and k the shear
// factor the section pre-processing reports.
// The iteration's own finish (solution path 2) and its listing at every
// iteration (initial output code 1) leave the answer as it was: the tip of a
// linear cantilever deflects by P L^3 / (3 E I) on every road (slender: shear
// below 1e-4 of it; the discretisation term is that of ten elements).
TEST(BeamRuns, IterationFinishAndListingLeaveTheDeflection) {
  const double b = 0.1, h = 0.2, I = b * h * h * h / 12, P = 1000, L = 20.0;
  for (int ipath : {1, 2})
    for (int every : {0, 1}) {
      SCOPED_TRACE("path " + std::to_string(ipath) + ", listing " + std::to_string(every));
      ZelkRun run;
      const Beam m = cantilever(10, L, E, nu, rho);
      std::string model = m.model();
      model.replace(model.find("RUVUV3O\n1 "), 10, "RUVUV3O\n" + std::to_string(ipath) + " ");
      run.write("path.dts", model + "1\n" +
                                nodalLoads("TIP FORCE", 1, {{m.nodes(), "0 0 " + num(P) + " 0 0 0"}}) +
                                fixity({{1, "111111"}}) + "1 1.0 1.0 0.0001 30 " + std::to_string(every) +
                                " 3 0 0 2 0 0 0 0 0\n");
      run.write("path.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 8)));
      const RunResult r = run.run("path.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string l = run.read("path.mec.sal");
      const auto d = lastDisplacements(l);
      ASSERT_EQ(d.size(), 11u);
      const double w = P * L * L * L / (3 * E * I) * (1 - 1 / (4.0 * 100));
      EXPECT_NEAR(d[10][2], w, 2e-4 * w);
      // One iteration: with the listing at every iteration its block is the
      // one the increment's end no longer writes.
      EXPECT_EQ(allDisplacements(l).size(), 1u);
    }
}

TEST(BeamRuns, CantileverTipDeflection) {
  const double b = 0.1, h = 0.2, A = b * h, I = b * h * h * h / 12, P = 1000;
  for (double L : {20.0, 0.5}) {
    ZelkRun run;
    const Beam m = cantilever(10, L, E, nu, rho);
    run.write("cant.dts", m.model() + "1\n" +
                              nodalLoads("TIP FORCE", 1, {{m.nodes(), "0 0 " + num(P) + " 0 0 0"}}) +
                              fixity({{1, "111111"}}) + increments(1, 1.0));
    run.write("cant.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 8)));
    const RunResult r = run.run("cant.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const double k = shearFactorZ(run.read("cant.mec.sec"));
    ASSERT_NEAR(k, 5.0 / 6.0, 0.01);
    const auto d = lastDisplacements(run.read("cant.mec.sal"));
    ASSERT_EQ(d.size(), 11u);
    const double n = m.nel;
    const double bending = P * L * L * L / (3 * E * I) * (1 - 1 / (4 * n * n)), shear = P * L / (k * G * A);
    EXPECT_NEAR(d[10][2], bending + shear, 1e-5 * (bending + shear)) << "L = " << L;
    EXPECT_NEAR(d[10][4], -P * L * L / (2 * E * I), 1e-5 * P * L * L / (2 * E * I));
    // The slender one is Euler-Bernoulli's, the stocky one is not.
    EXPECT_TRUE(L > 10 ? shear < 1e-4 * bending : shear > 0.05 * bending);
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

using namespace beam;

// A section of two materials, the lower half four times as stiff: the beam
// axis is the section's mechanical centre, 0.15 h below the middle, so an
// axial force at the tip stretches it by P L / (E1 A1 + E2 A2) without
// bending, and a transverse one bends it with E1 I1 + E2 I2 about that
// centre (slender: shear below 1e-4 of the deflection).
TEST(BeamRuns, CompositeSectionBendsAboutItsMechanicalCentre) {
  const double b = 0.1, h = 0.2, E1 = 2.0e11, E2 = 0.5e11, L = 20, Px = 5.0e5, Pz = 500;
  ZelkRun run;
  Beam m;
  m.nel = 10;
  m.L = L;
  m.ncomposites = 2;
  m.composites = "1 1 1\n2 1 2\n";
  m.materials = materialCard(1, E1, 0.3, rho) + materialCard(2, E2, 0.3, rho);
  run.write("comp.dts", m.model() + "1\n" +
                            nodalLoads("TIP FORCES", 1, {{m.nodes(), num(Px) + " 0 " + num(Pz) + " 0 0 0"}}) +
                            fixity({{1, "111111"}}) + increments(1, 1.0));
  std::vector<Patch> p = rectangle(-b / 2, b / 2, -h / 2, 0, 2, 6, 1);
  for (const Patch& q : rectangle(-b / 2, b / 2, 0, h / 2, 2, 6, 2)) p.push_back(q);
  run.write("comp.sec", sectionFile(p));
  const RunResult r = run.run("comp.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const double A = b * h / 2, zc = (E1 * (-h / 4) + E2 * (h / 4)) / (E1 + E2);
  ASSERT_NEAR(zc, -0.15 * h, 1e-15);
  const double EA = (E1 + E2) * A;
  const double EI = E1 * (b * std::pow(h / 2, 3) / 12 + A * std::pow(-h / 4 - zc, 2)) +
                    E2 * (b * std::pow(h / 2, 3) / 12 + A * std::pow(h / 4 - zc, 2));
  const auto d = lastDisplacements(run.read("comp.mec.sal"));
  ASSERT_EQ(d.size(), 11u);
  const double w = Pz * L * L * L / (3 * EI) * (1 - 1 / 400.0);
  // The listing holds six digits.
  EXPECT_NEAR(d[10][0], Px * L / EA, 1e-5 * Px * L / EA);
  EXPECT_NEAR(d[10][2], w, 2e-4 * w);
  EXPECT_NEAR(d[10][4], -Pz * L * L / (2 * EI), 1e-5 * Pz * L * L / (2 * EI));
}

// A simply supported beam under a uniform load given as element side
// loads: mid-span 5 q L^4 / (384 E I) + q L^2 / (8 k G A), one-point
// elements err by less than q L^4 / (24 E I n^2). The supports are listed
// right end first and the reactions come out in that order.
TEST(BeamRuns, SimplySupportedBeamUnderUniformLoad) {
  const double b = 0.1, h = 0.2, A = b * h, I = b * h * h * h / 12, L = 4, q = 3000;
  const int nel = 20;
  ZelkRun run;
  Beam m;
  m.nel = nel;
  m.L = L;
  m.materials = materialCard(1, E, nu, rho);
  std::string loads = "UNIFORM LOAD\n0 1 0 0 1 0 1\n" + std::to_string(nel) + "\n";
  for (int e = 1; e <= nel; ++e)
    loads += std::to_string(e) + "\n" + std::to_string(e) + " " + std::to_string(e + 1) + "\n0 0 " + num(-q) +
             " 0 0 0  0 0 " + num(-q) + " 0 0 0\n";
  loads += "END\n";
  run.write("ss.dts",
            m.model() + "1\n" + loads + fixity({{nel + 1, "011100"}, {1, "111100"}}) + increments(1, 1.0));
  run.write("ss.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 8)));
  const RunResult r = run.run("ss.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const double k = shearFactorZ(run.read("ss.mec.sec"));
  const std::string listing = run.read("ss.mec.sal");
  const auto d = lastDisplacements(listing);
  ASSERT_EQ(d.size(), static_cast<std::size_t>(nel + 1));
  const double w = -(5 * q * std::pow(L, 4) / (384 * E * I) + q * L * L / (8 * k * G * A));
  EXPECT_NEAR(d[nel / 2][2], w, q * std::pow(L, 4) / (24 * E * I * nel * nel));
  const auto R = lastBlock(listing, "NODO     X-REAC");
  ASSERT_EQ(R.size(), 2u);
  EXPECT_EQ(R[0].first, nel + 1);
  EXPECT_EQ(R[1].first, 1);
  for (const auto& row : R) EXPECT_NEAR(row.second[2], q * L / 2, 1e-6 * q * L);
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

using namespace beam;

// History curves: the tip deflection against the analysis time and the
// clamp's reaction against the tip deflection, one file each with its
// header and the first point (0, 0), and the damage file after them.
TEST(BeamRuns, HistoryCurvesFollowTheIncrements) {
  const double b = 0.1, h = 0.2, L = 2.0, P = 1000, I = b * h * h * h / 12;
  ZelkRun run;
  Beam m = cantilever(10, L, E, nu, rho);
  m.curves =
      "CURV,    2\nTIP DEFLECTION\nX IINCS    0    0    0    0    0\nY DISPL   11    3    1    0    0\n"
      "CLAMP REACTION\nX DISPL   11    3    1    0    0\nY TREAC    1    3    0    0    0\n";
  run.write("cur.dts", m.model() + "1\n" + nodalLoads("TIP FORCE", 2, {{11, "0 0 " + num(P) + " 0 0 0"}}) +
                           fixity({{1, "111111"}}) + increments(2, 0.5, 0.25));
  run.write("cur.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 8)));
  const RunResult r = run.run("cur.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> aa = testsupport::splitLines(run.read("cur.AA"));
  ASSERT_EQ(aa.size(), 8u);
  EXPECT_EQ(aa[0], "#    1 (2E20.8)");
  EXPECT_EQ(aa[1], "#    1    0");
  EXPECT_EQ(aa[2], "#TIP DEFLECTION  ");
  // The descriptor of 8 characters in a field of 16, then the integers.
  EXPECT_EQ(aa[3], "#X IINCS            0   0   0   0   0");
  EXPECT_EQ(aa[4], "#Y DISPL           11   3   1   0   0");
  EXPECT_EQ(aa[5], "      0.00000000E+00      0.00000000E+00");
  // The tip deflection, about P L^3 / (3 E I), grows with the load factor.
  double t, w1, w2;
  std::istringstream(aa[6]) >> t >> w1;
  EXPECT_DOUBLE_EQ(t, 0.25);
  std::istringstream(aa[7]) >> t >> w2;
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_NEAR(w2, P * L * L * L / (3 * E * I), 0.01 * w2);
  EXPECT_NEAR(w1, 0.5 * w2, 1e-6 * w2);
  const std::vector<std::string> ab = testsupport::splitLines(run.read("cur.AB"));
  ASSERT_EQ(ab.size(), 8u);
  double x, reaction;
  std::istringstream(ab[7]) >> x >> reaction;
  EXPECT_NEAR(x, w2, 1e-6 * w2);
  EXPECT_NEAR(reaction, -P, 1e-6 * P);
  EXPECT_EQ(testsupport::splitLines(run.read("cur.AC")).size(), 2u);
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

using namespace beam;

// A beam clamped at both ends with a hinge at mid-span (the element left of
// the middle node releases its rotation about Y there), loaded at the hinge:
// two cantilevers of half the span carrying half the load each,
// P L^3 / (48 E I) + P L / (4 k G A). Statically, and in a dynamic load
// case with heavy damping once the motion has died out.
TEST(BeamRuns, InternalHingeStaticAndDamped) {
  const double b = 0.1, h = 0.2, A = b * h, I = b * h * h * h / 12, L = 4, P = 2000, G = E / (2 * (1 + nu));
  const int nel = 20, mid = nel / 2 + 1;
  for (int dynamic = 0; dynamic <= 1; ++dynamic) {
    ZelkRun run;
    Beam m = cantilever(nel, L, E, nu, rho);
    std::string model = m.model();
    const std::string card = std::to_string(mid - 1) + " 1 0 0.0 1 2 1 1 ";
    model.replace(model.find(card), card.size(), std::to_string(mid - 1) + " 1 1 0.0 1 2 1 1 ");
    std::string fix = "2 1\n1 111111 0 0 0 0 0 0\n" + std::to_string(nel + 1) + " 111111 0 0 0 0 0 0\n" +
                      std::to_string(mid) + " 000010 " + std::to_string(mid - 1) + "\n0\n0\n";
    const int steps = dynamic ? 400 : 1;
    const double dt = 2e-4, raylk = 2e-3;  // far above critical for the first mode
    std::string loads = nodalLoads("HINGE LOAD", steps,
                                   {{mid, "0 0 " + num(P) + " 0 0 0"}, {nel + 1, "0 0 0 0 0 0"}}, dynamic);
    run.write("hinge.dts", model + "1\n" + loads + fix + increments(steps, 1.0, dt));
    if (dynamic) run.write("hinge.din", dynamicData(dt, steps, raylk));
    run.write("hinge.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 8)));
    const RunResult r = run.run("hinge.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const double k = shearFactorZ(run.read("hinge.mec.sec"));
    const double w = P * L * L * L / (48 * E * I) + P * L / (4 * k * G * A);
    const auto d = lastDisplacements(run.read("hinge.mec.sal"));
    ASSERT_EQ(d.size(), static_cast<std::size_t>(nel + 1));
    // One-point elements: 2 (P/2)(L/2)^3 / (12 E I (nel/2)^2) at most.
    EXPECT_NEAR(d[mid - 1][2], w, P * L * L * L / (96 * E * I * (nel / 2) * (nel / 2)) + 1e-3 * w * dynamic)
        << (dynamic ? "dynamic" : "static");
  }
}

// Two bars pinned to the ground at (-1, 0, 0) and (1, 0, 0) and to each
// other at (0, 0, 1), every bending end released (release records of both
// elements at the apex), turned by a tenth of a radian and more under a
// load at the apex with large rotations: the truss answer. An apex sunk by
// w leaves each bar the chord l = sqrt(1 + (1 - w)^2) of L0 = sqrt(2),
// N = EA (l / L0 - 1), and P = -2 N (1 - w) / l.
TEST(BeamRuns, PinnedBarsUnderLargeRotationsCarryTheTrussForces) {
  const double b = 0.1, h = 0.2, EA = E * b * h, w = 0.3, L0 = std::sqrt(2.0), l = std::hypot(1.0, 1.0 - w);
  const double N = EA * (l / L0 - 1), P = -2 * N * (1 - w) / l;
  const int steps = 6;
  std::ostringstream o;
  o << "RUVUV3O\n1 1 0\nSTART1\nTITLE: Pinned bars\n3 2 1 1 1000 0 2 0 0\n";
  o << "1 1 1 0.0 1 2 1 1 1 2\n2 1 1 0.0 1 2 1 1 2 3\n1 1 1\n1 -1 0 0\n2 0 0 1\n3 1 0 0\n";
  o << materialCard(1, E, nu, rho) << "END_MATERIALS\nCURV,    0\n1\n";
  o << nodalLoads("APEX LOAD", steps, {{2, "0 0 " + num(-P) + " 0 0 0"}, {3, "0 0 0 0 0 0"}});
  // The nodes' own rotations touch no released bending end: held.
  o << "3 4\n1 111111 0 0 0 0 0 0\n2 010111 0 0 0 0 0 0\n3 111111 0 0 0 0 0 0\n";
  o << "1 000010 1\n2 000010 1\n2 000010 2\n3 000010 2\n0\n0\n";
  o << increments(steps, 1.0 / steps, 1.0, 1e-6);
  ZelkRun run;
  run.write("bars.dts", o.str());
  run.write("bars.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 2, 4)));
  const RunResult r = run.run("bars.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto all = allDisplacements(run.read("bars.mec.sal"));
  ASSERT_EQ(all.size(), static_cast<std::size_t>(steps));
  EXPECT_NEAR(all.back()[1][2], -w, 1e-5 * w);
  EXPECT_NEAR(all.back()[1][0], 0.0, 1e-9);
  // Each step on the closed form: the load P(w) of the apex's sinking.
  for (int i = 1; i < steps; ++i) {
    const double wi = -all[i - 1][1][2], li = std::hypot(1.0, 1.0 - wi);
    const double Pi = 2 * EA * (1 - li / L0) * (1 - wi) / li;
    EXPECT_NEAR(Pi, P * i / steps, 1e-4 * P) << "step " << i;
  }
}

}  // namespace
}  // namespace zelk::e2e
