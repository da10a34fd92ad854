// A plane bar of an elastic law stretched by half its length under finite
// strains, run as a user runs it: the end reaction is the first
// Piola-Kirchhoff stress of St Venant-Kirchhoff, P = lambda S(E) with
// E = (lambda^2 - 1) / 2 and the lateral stress free, in plane stress and in
// plane strain and in each finite-strain formulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

constexpr double kE = 1000.0, kNu = 0.3;

// 2 x 1 bar of two quadrilaterals, the right end moved by 1.0 in ten
// increments; the left end held in x (its lower node in y too).
std::string bar(int klar1, int klar2, int ntype) {
  char mat[512];
  std::snprintf(mat, sizeof mat,
                "STEEL\n1\n2 2 0 1 1 0\n"
                "%g %g 1.0 7.8 0 0 250 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 0 0\n"
                "%g %g %g %g %g %g %g 0 0 1 1 1 1 0 0\n"
                "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n",
                kE, kNu, kNu, kE, kNu, kNu, kE, kNu, kNu);
  std::ostringstream s;
  s << "MEC2D\n1 1 " << klar1 << ' ' << klar2 << " 0\nSTART1\nBAR\n6 2 1 1 1 1 10 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 0.0 " << ntype << " 1 4 2 1  1 2 5 4\n2 1 0 0.0 " << ntype << " 1 4 2 1  2 3 6 5\n";
  s << "1 P 1\n1 1.0\n1 0 0\n2 1 0\n3 2 0\n4 0 1\n5 1 1\n6 2 1\n" << mat;
  s << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 10 0 0 0 0 0 0 0 0\n";
  s << "FIXITY\n4 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n3 10 0.1 0.0\n6 10 0.1 0.0\n0\n0\n";
  s << "10 1.0 0.0 0.00001 30 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// Sum of the x reactions of nodes 3 and 6 in the last reaction block.
double endForce(const std::string& listing) {
  const std::size_t at = listing.rfind("X-REAC.");
  if (at == std::string::npos) return 0.0;
  std::istringstream in(listing.substr(listing.find('\n', at) + 1));
  double sum = 0.0;
  int node;
  double rx, ry;
  while (in >> node >> rx >> ry)
    if (node == 3 || node == 6) sum += rx;
  return sum;
}

TEST(FiniteStrainBar2D, ReactionIsStVenantKirchhoffAtFiftyPercent) {
  const double lam = 1.5, E11 = (lam * lam - 1.0) / 2.0;
  // S11 at S22 = 0: E / (1 - nu^2) E11 in plane strain, E E11 in plane stress.
  struct Case {
    int klar1, klar2, ntype;
    double modulus;
  };
  for (const Case c : {Case{2, 2, 3, kE}, Case{1, 1, 3, kE}, Case{2, 2, 4, kE / (1 - kNu * kNu)},
                       Case{1, 3, 4, kE / (1 - kNu * kNu)}}) {
    SCOPED_TRACE("KLAR1 " + std::to_string(c.klar1) + " KLAR2 " + std::to_string(c.klar2) + " type " +
                 std::to_string(c.ntype));
    ZelkRun run;
    run.write("bar.dts", bar(c.klar1, c.klar2, c.ntype));
    const RunResult r = run.run("bar.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    // Unit height and thickness: the force is P11.
    EXPECT_NEAR(endForce(run.read("bar.mec.sal")), lam * c.modulus * E11, 1e-6 * kE);
  }
}

// The first point's row of element `element` in the last table headed
// `heading` in the listing.
std::vector<double> firstPointRow(const std::string& listing, const std::string& heading, int element = 1) {
  std::vector<double> row;
  const std::size_t at = listing.rfind(heading);
  if (at == std::string::npos) return row;
  std::istringstream in(listing.substr(at));
  std::string line;
  std::getline(in, line);
  for (int seen = 0; seen < element && std::getline(in, line);)
    if (line.find("ELEMENT NO.") != std::string::npos) ++seen;
  std::getline(in, line);
  std::istringstream values(line);
  double v;
  while (values >> v) row.push_back(v);
  return row;
}

TEST(FiniteStrainBar2D, PlaneStressSheetPrintsItsCauchyStressAndThinning) {
  // The bar of plane stress pulled to 1.5, push-forward path: the width and
  // the thickness each stretch by sqrt(1 - 2 nu E11) = sqrt(0.625) (Almansi
  // strain (1 - 1/0.625) / 2 = -0.3 across both), so J = 1.5 x 0.625 and the
  // Cauchy stress is the force over the current section, 937.5 / 0.625.
  ZelkRun run;
  run.write("bar.dts", bar(2, 2, 3));
  const RunResult r = run.run("bar.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("bar.mec.sal");
  const std::vector<double> s = firstPointRow(listing, "XX-STRESS"), e = firstPointRow(listing, "XX-STRAIN");
  ASSERT_GE(s.size(), 7u);
  ASSERT_GE(e.size(), 7u);
  // Rows: point, two codes, xx, yy, xy, zz; printed to six digits.
  EXPECT_NEAR(s[3], 1500.0, 5e-6 * 1500.0);
  EXPECT_NEAR(e[4], -0.3, 5e-7);
  EXPECT_NEAR(e[6], -0.3, 5e-7);
}

TEST(FiniteStrainBar2D, PlaneStressSheetsOfTwoMaterialsThinEachByItsOwnRatio) {
  // Two unjoined 2 x 1 sheets, Poisson 0.3 and 0.1, each one quadrilateral,
  // pulled to 1.5 on the push-forward path: each thins by its own
  // 1 - 2 nu E11 (0.625 and 0.875, E11 = 0.625), Almansi strain
  // (1 - 1 / that) / 2 across, Cauchy stress lambda E E11 / that.
  const auto material = [](int m, double nu) {
    char t[512];
    std::snprintf(t, sizeof t,
                  "STEEL\n%d\n2 2 0 1 1 0\n"
                  "%g %g 1.0 7.8 0 0 250 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                  "100. 0.0 0 0 0 0\n0 0 0\n"
                  "%g %g %g %g %g %g %g 0 0 1 1 1 1 0 0\n"
                  "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n",
                  m, kE, nu, nu, kE, nu, nu, kE, nu, nu);
    return std::string(t);
  };
  std::ostringstream s;
  s << "MEC2D\n1 1 2 2 0\nSTART1\nSHEETS\n8 2 2 1 2 1 10 0 2 1 0 1 0 0 0\n"
    << "1 1 0 0.0 3 1 4 2 1  1 2 3 4\n2 2 0 0.0 3 1 4 2 1  5 6 7 8\n"
    << "1 P 1\n1 1.0\n2 P 1\n2 1.0\n1 0 0\n2 2 0\n3 2 1\n4 0 1\n5 0 2\n6 2 2\n7 2 3\n8 0 3\n"
    << material(1, 0.3) << material(2, 0.1) << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n"
    << "1 10 0 0 0 0 0 0 0 0\nFIXITY\n8 0\n1 11 0.0 0.0\n2 10 0.1 0.0\n3 10 0.1 0.0\n4 10 0.0 0.0\n"
    << "5 11 0.0 0.0\n6 10 0.1 0.0\n7 10 0.1 0.0\n8 10 0.0 0.0\n0\n0\n"
    << "10 1.0 0.0 0.00001 30 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  ZelkRun run;
  run.write("sheets.dts", s.str());
  const RunResult r = run.run("sheets.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("sheets.mec.sal");
  const double E11 = 0.625;
  for (int e : {1, 2}) {
    const double thin = 1.0 - 2.0 * (e == 1 ? 0.3 : 0.1) * E11;
    const std::vector<double> st = firstPointRow(listing, "XX-STRESS", e),
                              ea = firstPointRow(listing, "XX-STRAIN", e);
    ASSERT_GE(st.size(), 7u) << e;
    ASSERT_GE(ea.size(), 7u) << e;
    EXPECT_NEAR(st[3], 1.5 * kE * E11 / thin, 5e-6 * 1500.0) << e;
    EXPECT_NEAR(ea[6], (1.0 - 1.0 / thin) / 2.0, 5e-7) << e;
  }
}

// A unit square of von Mises steel (E = 200000, nu = 0.3, yield 200, the
// card 2 2 8 2 3 2), its right edge pulled to the stretch 1.3 in 100 steps,
// its width free: quad4 (2 x 2 points) or quad8 (3 x 3), plane stress (3)
// or plane strain (4), on the push-forward path (flags 2 2).
// With `gradient`, every node is moved to F = diag(1.05, 1) in one increment.
std::string plasticStrip(int nnode, int ntype, double Et, int law = 8, bool gradient = false, int nflug = 2,
                         int increments = 100, double stretch = 0.3) {
  const int steps = gradient ? 1 : increments;
  const bool quad8 = nnode == 8;
  std::ostringstream s;
  s.precision(17);
  s << "MEC2D\n1 1 2 2 0\nSTART1\nSTRIP\n" << nnode << " 1 1 1 1 1 " << steps << " 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 0.0 " << ntype << " 1 " << nnode << (quad8 ? " 3 1  1 2 3 4 5 6 7 8\n" : " 2 1  1 2 3 4\n");
  s << "1 P 1\n1 1.0\n";
  const double q4[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const double q8[8][2] = {{0, 0}, {.5, 0}, {1, 0}, {1, .5}, {1, 1}, {.5, 1}, {0, 1}, {0, .5}};
  for (int i = 0; i < nnode; ++i)
    s << i + 1 << ' ' << (quad8 ? q8[i][0] : q4[i][0]) << ' ' << (quad8 ? q8[i][1] : q4[i][1]) << '\n';
  s << "STEEL\n1\n2 2 " << law << ' ' << nflug << " 3 2\n200000 0.3 1 0 0 0 200 1 1 1 " << Et << " 1 0 1 1 1 "
    << Et
    << " 1 0 1 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0.3 200000 0.3 0.3 200000 0.3 0.3 0 0 1 1 1 1 0 0\n"
       "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 "
    << steps << " 0 0 0 0 0 0 0 0\nNO HEAT\n";
  std::ostringstream fix;
  int nfix = 0;
  for (int i = 0; i < nnode; ++i) {
    const double x = quad8 ? q8[i][0] : q4[i][0], y = quad8 ? q8[i][1] : q4[i][1];
    if (gradient)
      fix << i + 1 << " 11 " << 0.05 * x << " 0.0\n", ++nfix;
    else if (x == 0.0)
      fix << i + 1 << (y == 0.0 ? " 11" : " 10") << " 0.0 0.0\n", ++nfix;
    else if (x == 1.0)
      fix << i + 1 << " 10 " << stretch / steps << " 0.0\n", ++nfix;
  }
  s << nfix << " 0\n" << fix.str() << "0\n0\n";
  s << steps << " 1.0 0.0 1e-6 30 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// Sum of the x reactions of the strip's pulled edge in the last block.
double pulledEdgeForce(const std::string& listing, int nnode) {
  const std::size_t at = listing.rfind("X-REAC.");
  if (at == std::string::npos) return 0.0;
  std::istringstream in(listing.substr(listing.find('\n', at) + 1));
  double force = 0.0, rx, ry;
  int node;
  while (in >> node >> rx >> ry)
    if (node == (nnode == 8 ? 3 : 2) || node == (nnode == 8 ? 4 : 3) || (nnode == 8 && node == 5))
      force += rx;
  return force;
}

TEST(FiniteStrainBar2D, PerfectlyPlasticBarHoldsItsYieldForceWithEveryReturn) {
  // In steady flow S stands still, so dEp = dE. Plane strain: E_zz = 0, so
  // the flow and the deviator of tau have no zz part, tau_zz = tau_xx / 2,
  // and von Mises with tau_yy = 0 gives tau_xx = 2 fy / sqrt(3). Plane
  // stress: tau_xx = fy. The end force is tau_xx / J times the current
  // section, tau_xx / 1.3. The explicit laws' corrections along the pushed
  // matrix ended the plane-strain bar at 84.9 and stopped the plane-stress
  // one at its second increment.
  for (const int ntype : {4, 3})
    for (const int law : {1, 8, 9, 14}) {
      SCOPED_TRACE("type " + std::to_string(ntype) + ", law " + std::to_string(law));
      const double force = (ntype == 4 ? 2.0 / std::sqrt(3.0) : 1.0) * 200.0 / 1.3;
      ZelkRun run;
      run.write("strip.dts", plasticStrip(4, ntype, 0.0, law));
      const RunResult r = run.run("strip.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_NEAR(pulledEdgeForce(run.read("strip.mec.sal"), 4), force, 1e-4 * force);
    }
}

// The converged iteration of each increment of the listing.
std::vector<int> iterations(const std::string& listing) {
  std::vector<int> its;
  for (std::size_t at = listing.find("IITER.="); at != std::string::npos;
       at = listing.find("IITER.=", at + 1))
    its.push_back(std::stoi(listing.substr(at + 7, 3)));
  return its;
}

TEST(FiniteStrainBar2D, PushForwardPlasticityConvergesAsNewton) {
  for (const int nnode : {4, 8})
    for (const int ntype : {3, 4})
      for (const double Et : {0.0, 25000.0}) {
        SCOPED_TRACE("nodes " + std::to_string(nnode) + ", type " + std::to_string(ntype) + ", Et " +
                     std::to_string(Et));
        ZelkRun run;
        run.write("strip.dts", plasticStrip(nnode, ntype, Et));
        const RunResult r = run.run("strip.dts");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string listing = run.read("strip.mec.sal");
        // The converged iteration of every increment: its tangent is the
        // derivative of the stress, so a handful, where the pulled-back
        // small-strain tangent took 6 to 30 or stopped the run.
        int increments = 0;
        for (std::size_t at = listing.find("IITER.="); at != std::string::npos;
             at = listing.find("IITER.=", at + 1)) {
          ++increments;
          EXPECT_LE(std::stoi(listing.substr(at + 7, 3)), 4) << "increment " << increments;
        }
        EXPECT_EQ(increments, 100);
        // Plane stress, perfectly plastic: the Kirchhoff stress holds the
        // yield stress, so the end force is 200 / 1.3.
        if (ntype == 3 && Et == 0.0) {
          EXPECT_NEAR(pulledEdgeForce(listing, nnode), 200.0 / 1.3, 1e-6 * 200.0);
          // Its Cauchy stress is tau / J, J of the sheet's width and
          // thickness: the flow keeps the volume to its elastic dilatation
          // and the step's first-order error (a thickness of the elastic
          // rule alone prints 175 or 165).
          const std::vector<double> sigma = firstPointRow(listing, "XX-STRESS");
          ASSERT_GE(sigma.size(), 4u);
          EXPECT_NEAR(sigma[3], 200.0, 0.005 * 200.0);
        }
      }
}

TEST(FiniteStrainBar2D, TrialFlowConvergesAsNewtonWhileItsLineMeetsTheSurface) {
  // With the flow of the trial stress the return runs along D g of the
  // trial, D pushed forward, and its tangent is that return's derivative:
  // a few iterations an increment. Plane stress holds tau = 200 (force
  // 200 / 1.3); the plane-strain bar runs through in 400 steps.
  struct Case {
    int ntype, steps;
  };
  for (const Case c : {Case{3, 100}, Case{4, 400}}) {
    SCOPED_TRACE("type " + std::to_string(c.ntype));
    ZelkRun run;
    run.write("strip.dts", plasticStrip(4, c.ntype, 0.0, 8, false, 1, c.steps));
    const RunResult r = run.run("strip.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("strip.mec.sal");
    const std::vector<int> its = iterations(listing);
    EXPECT_EQ(its.size(), static_cast<std::size_t>(c.steps));
    EXPECT_LE(*std::max_element(its.begin(), its.end()), 4);
    if (c.ntype == 3) {
      EXPECT_NEAR(pulledEdgeForce(listing, 4), 200.0 / 1.3, 1e-6 * 200.0);
    }
  }
  // In steps of three yield strains the trial's flow carries the
  // plane-strain point to sigma_zz at the yield stress (sigma_xx falls to
  // 114), where the line of a trial passes outside the surface: no stress
  // of this flow exists, and the listing says which flow reaches it.
  ZelkRun run;
  run.write("strip.dts", plasticStrip(4, 4, 0.0, 8, false, 1));
  const RunResult r = run.run("strip.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(
      run.read("strip.mec.sal")
          .find(
              "FINITE STRAINS (KLAR2 2) WITH THE FLOW OF THE TRIAL STRESS (NFLUG 1) HAVE NO RETURN THIS FAR "
              "OUT: GIVE THE MATERIAL NFLUG 2"),
      std::string::npos);
}

TEST(FiniteStrainBar2D, PrescribedGradientMeetsThePushForwardModel) {
  // F = diag(1.05, 1, 1) at every node of a plane-strain square, one step
  // from the virgin state. The plane program's push-forward path is
  // S = D (E - Ep) with Ep = dg F^T n F, n the von Mises flow of tau =
  // F S F^T (law 0: St Venant-Kirchhoff). By symmetry S22 = S33, n =
  // (1, -1/2, -1/2), and the yield condition tau11 - tau22 = fy + H dg is
  // linear in dg:
  //   dg = (L E1 (l^2 - 1) + 2 mu l^2 E1 - fy) / (L (l^2 - 1)^2 + 2 mu l^4 + mu + H),
  // tr Ee = E1 - dg (l^2 - 1), S11 = L tr Ee + 2 mu (E1 - dg l^2),
  // S22 = L tr Ee + mu dg; the listing prints sigma = tau / J, J = l.
  const double E = 200000.0, nu = 0.3, fy = 200.0, l = 1.05, E1 = (l * l - 1.0) / 2.0;
  const double L = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  struct Case {
    int law;
    double Et;
  };
  for (const Case c : {Case{0, 0.0}, Case{8, 0.0}, Case{8, 25000.0}}) {
    SCOPED_TRACE("law " + std::to_string(c.law) + ", Et " + std::to_string(c.Et));
    double dg = 0.0;
    if (c.law == 8) {
      const double H = c.Et / (1.0 - c.Et / E);
      dg = (L * E1 * (l * l - 1) + 2 * mu * l * l * E1 - fy) /
           (L * (l * l - 1) * (l * l - 1) + 2 * mu * l * l * l * l + mu + H);
    }
    const double tr = E1 - dg * (l * l - 1), S11 = L * tr + 2 * mu * (E1 - dg * l * l),
                 S22 = L * tr + mu * dg;
    ZelkRun run;
    run.write("strip.dts", plasticStrip(4, 4, c.Et, c.law, true));
    const RunResult r = run.run("strip.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> s = firstPointRow(run.read("strip.mec.sal"), "XX-STRESS");
    ASSERT_GE(s.size(), 7u);
    // Printed to six digits.
    EXPECT_NEAR(s[3], l * S11, 5e-6 * l * S11);
    EXPECT_NEAR(s[4], S22 / l, 5e-6 * S22 / l);
    EXPECT_NEAR(s[6], S22 / l, 5e-6 * S22 / l);
  }
}

// The strip's text with one field replaced (it must be there).
std::string edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(FiniteStrainBar2D, CoupledLawsHardenFromTheStepStartAsLaw8) {
  // Small strains, plane stress, Et = 25000, in 10 steps or in 1, each
  // taking several equilibrium iterations. Strain hardening's variable of a
  // bar is its axial plastic strain, and von Mises flow keeps the plastic
  // volume. With the damage stress far above any stress reached, law 12
  // flows as law 8 does; law 13 damages and flows. Their hardening variable
  // grew at every pass of the return: law 12's threshold rose to the trial
  // stress (the bar stayed elastic), law 13's bar took a plastic shortening.
  struct Case {
    int law;
    double stretch;
    bool damages;
  };
  for (const Case c : {Case{8, 0.3, false}, Case{12, 0.3, false}, Case{13, 0.01, true}})
    for (const int steps : {10, 1}) {
      SCOPED_TRACE("law " + std::to_string(c.law) + ", steps " + std::to_string(steps));
      std::string text = plasticStrip(4, 3, 25000.0, c.law, false, 2, steps, c.stretch);
      text = edited(text, "MEC2D\n1 1 2 2 0", "MEC2D\n1 0 0 0 0");
      text =
          edited(text, "\n0 0 0 0 0 0\n", c.damages ? "\n10000 1 1 0 0 1e6\n" : "\n10000000 1 1 0 0 1e12\n");
      if (c.damages) {
        // Law 13's damage energy (slot 13); its threshold iteration stops
        // at the increment card's tolerance, taken as absolute.
        text = edited(text, "25000 1 0 1 1 1 ", "25000 1 500 1 1 1 ");
        text = edited(text, " 1e-6 30 ", " 1e-3 30 ");
      }
      ZelkRun run;
      run.write("strip.dts", text);
      const RunResult r = run.run("strip.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string listing = run.read("strip.mec.sal");
      const std::vector<int> its = iterations(listing);
      ASSERT_EQ(its.size(), static_cast<std::size_t>(steps));
      EXPECT_GE(*std::max_element(its.begin(), its.end()), 2);
      const std::vector<double> sigma = firstPointRow(listing, "XX-STRESS");
      const std::vector<double> ep = firstPointRow(listing, "XX-STRAIP");
      ASSERT_GE(sigma.size(), 11u);
      ASSERT_GE(ep.size(), 7u);
      EXPECT_GT(ep[3], 0.0);
      EXPECT_NEAR(sigma[10], ep[3], 1e-3 * ep[3]);
      EXPECT_NEAR(ep[4], -ep[3] / 2.0, 1e-3 * ep[3]);
      // The page's bar: s0 + Et (e - s0 / E).
      if (!c.damages) {
        EXPECT_NEAR(sigma[3], 200.0 + 25000.0 * (c.stretch - 0.001), 1e-6 * 7675.0);
      }
    }
}

TEST(FiniteStrainBar2D, ContinuumTangentReachesTheYieldForceInLinearSteps) {
  // NMATX 1 in plane stress: in steps of three yield strains the continuum
  // tangent's lateral stiffness is 210526 where the return's derivative is
  // 81633 (a 3D radial return held at sigma_zz = 0), so each iteration
  // leaves 1 - 81633 / 210526 = 0.61 of the residual: 34 to 37 iterations
  // reach 1e-6, on small strains and on the push-forward path alike. The
  // card's 30 stopped the first increment; no fault of the tangent.
  std::string text = edited(plasticStrip(4, 3, 0.0, 8), "2 2 8 2 3 2\n", "2 2 8 2 3 1\n");
  text = edited(text, " 1e-6 30 ", " 1e-6 60 ");
  ZelkRun run;
  run.write("strip.dts", text);
  const RunResult r = run.run("strip.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("strip.mec.sal");
  const std::vector<int> its = iterations(listing);
  EXPECT_EQ(its.size(), 100u);
  EXPECT_LE(*std::max_element(its.begin(), its.end()), 40);
  EXPECT_NEAR(pulledEdgeForce(listing, 4), 200.0 / 1.3, 1e-4 * 200.0);
}

}  // namespace
}  // namespace zelk
