// "ACOP2D" runs as a user runs it: without thermal records a plate takes
// the mechanical road of "MEC2D"; with prescribed temperatures, convecting
// sides and heat loads the steady conduction gives the temperature field
// of the closed forms, and its thermal strains the displacements and
// stresses of free and restrained expansion.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/bad_runs.h"
#include "e2e/plane_data.h"
#include "e2e/run_zelk.h"
#include "zelk_test_paths.h"

namespace zelk {
namespace {

using e2e::lastBlock;
using e2e::RunResult;
using e2e::ZelkRun;

constexpr double kE = 2.0e5, kNu = 0.3, kThick = 0.5, kStress = 40.0;

// Two plane-stress squares side by side, 2 x 1, pulled along x by kStress
// on the right edge; the left edge slides in y, node 1 is pinned.
// `thermal` is the thermal part of the loads block after its title, with
// its three flags; `counts` the two thermal counts of the fixity block;
// `heat` the card's record of slots 55 to 64.
std::string plate(const char* type, const char* flags, const std::string& thermal, const std::string& counts,
                  const char* heat = "0 0 0 0 0 0 0 0 0 0") {
  std::ostringstream s;
  s << type << "\n0 0 0 0 0\nSTART1\nPLATE\n6 2 1 1 1 1 1 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 0.0 3 1 4 2 1  1 2 5 4\n2 1 0 0.0 3 1 4 2 1  2 3 6 5\n";
  s << "1 P 1\n1 1.0\n";
  s << "1 0 0\n2 1 0\n3 2 0\n4 0 1\n5 1 1\n6 2 1\n";
  s << e2e::elasticCard(1, kE, kNu, kThick, 0.0, 0.0, heat) << "END_MATERIALS\nCURV,    0\n1\n";
  const double f = kStress * kThick / 2;  // consistent forces of the right edge
  s << "LOAD CASE\n1 1\n1 1 1 0 0 0 0 " << flags << "\n3\n" << f << " 0\n6\n" << f << " 0\n";
  s << "HEAT\n" << thermal;
  s << "2 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n" << counts;
  s << "1 1.0 0.0 0.1 10 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

TEST(ThermoMechanicalPlate, WithoutTemperaturesRunsTheMechanicalRoad) {
  // Nodal heat loads (the list ends on the last node), a heat generation
  // and a heated side of a mechanical run: read, no force on the plate, and
  // a warning. Expansion coefficients from a reference temperature of 20
  // change nothing where no temperature is given.
  const std::string heat = "5\n100.0\n6\n0.0\n50.0\n1\n2\n3 6\n10.0 10.0\n";
  const char* expansion = "50 50 25 0 0 0 1.2e-5 1.2e-5 1.2e-5 20";
  struct Case {
    const char* name;
    const char* type;
    const char* flags;
    std::string thermal;
    const char* card = "0 0 0 0 0 0 0 0 0 0";
  };
  const std::vector<Case> cases = {
      {"mechanical", "MEC2D", "0 0 0", ""},
      {"thermo-mechanical, no heat", "ACOP2D", "0 0 0", ""},
      {"mechanical, heat loads", "MEC2D", "1 1 1", heat},
      {"mechanical, expansion from 20", "MEC2D", "0 0 0", "", expansion},
      {"thermo-mechanical, no heat, expansion from 20", "ACOP2D", "0 0 0", "", expansion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("plate.dts", plate(c.type, c.flags, c.thermal, "0\n0\n", c.card));
    const RunResult r = run.run("plate.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string l = run.read("plate.mec.sal");
    // Heat read where nothing conducts it is reported, once, in both places.
    const std::string warning =
        " WARNING: THERMAL LOADS (NODAL HEAT, HEAT GENERATION, SIDE HEAT) OF LOAD CASE 1 IGNORED: A MEC2D "
        "RUN "
        "HAS NO TEMPERATURE FIELD\n";
    const bool warned = !c.thermal.empty();
    EXPECT_EQ(l.find(warning) != std::string::npos, warned);
    EXPECT_EQ(r.err.find(warning) != std::string::npos, warned) << r.err;
    const auto disp = lastBlock(l, "X-DESP.", 3);
    ASSERT_EQ(disp.size(), 6u) << l;
    for (const auto& d : disp) {
      const int n = static_cast<int>(d[0]);
      const double x = (n - 1) % 3, y = (n - 1) / 3;
      EXPECT_NEAR(d[1], kStress / kE * x, 1e-6 * kStress / kE) << "node " << n;
      EXPECT_NEAR(d[2], -kNu * kStress / kE * y, 1e-6 * kStress / kE) << "node " << n;
    }
    const auto gp = lastBlock(l, "XX-STRESS", 3);
    ASSERT_EQ(gp.size(), 8u);
    for (const auto& g : gp) {
      EXPECT_NEAR(g[3], kStress, 1e-6 * kStress);
      EXPECT_NEAR(g[4], 0.0, 1e-6 * kStress);
    }
  }
}

TEST(ThermoMechanicalPlate, MissingThermalRecordEndsNamingIt) {
  std::string noTitle = plate("ACOP2D", "0 0 0", "", "0\n0\n");
  noTitle = noTitle.substr(0, noTitle.find("HEAT\n"));  // the file ends before the thermal title
  std::string noCounts = plate("ACOP2D", "0 0 0", "", "");
  noCounts = noCounts.substr(0, noCounts.rfind("1 1.0"));  // fixity block without its thermal counts
  std::string shortHeat = plate("ACOP2D", "1 0 0", "5\n100.0\n", "");
  shortHeat = shortHeat.substr(0, shortHeat.find("2 0\n1 11"));  // heat loads never reach the last node
  const std::vector<e2e::BadRun> cases = {
      {"thermal title", noTitle, "thermal title"},
      {"thermal counts", noCounts, "thermal restrained-node count"},
      {"heat load list", shortHeat, "thermal load"},
  };
  e2e::expectEachFails(cases);
}

// A rectangle Lx x Ly of nx x ny four-node elements of type ntype,
// numbered row by row from the origin; each entry of `cases` is one load
// case after its title: its loaded phases, header, loads and fixity block
// and increment card.
struct Grid {
  int ntype = 3, nx = 2, ny = 2;
  double Lx = 2.0, Ly = 2.0, x0 = 0.0;
  const char* heat = "1.0 1.0 0 0 0 0 1e-5 1e-5 1e-5 20";  // properties 55 to 64
  bool serialParallel = false;  // one layer of two materials (0.6, 0.4) mixed serial/parallel
  double E = kE, nu = kNu, E2 = kE;
  const char* heat2 = nullptr;  // properties 55 to 64 of the second material (default: heat)
  int node(int i, int j) const { return j * (nx + 1) + i + 1; }
  double x(int n) const { return x0 + Lx * ((n - 1) % (nx + 1)) / nx; }
  double y(int n) const { return Ly * ((n - 1) / (nx + 1)) / ny; }
  int nodes() const { return (nx + 1) * (ny + 1); }
};

std::string gridModel(const Grid& g, const std::vector<std::string>& cases) {
  std::ostringstream s;
  s.precision(17);
  s << "ACOP2D\n0 0 0 0 0\nSTART1\nGRID\n"
    << g.nodes() << ' ' << g.nx * g.ny << " 1 1 " << (g.serialParallel ? 2 : 1) << " 1 " << 3 * cases.size()
    << " 0 2 1 0 1 0 0 0\n";
  int e = 0;
  for (int j = 0; j < g.ny; ++j)
    for (int i = 0; i < g.nx; ++i)
      s << ++e << " 1 0 0.0 " << g.ntype << " 1 4 2 1  " << g.node(i, j) << ' ' << g.node(i + 1, j) << ' '
        << g.node(i + 1, j + 1) << ' ' << g.node(i, j + 1) << '\n';
  s << (g.serialParallel ? "1 SP 1\n1.0 1 0.6 2 0.4 0 0 0 0 0\n" : "1 P 1\n1 1.0\n");
  for (int n = 1; n <= g.nodes(); ++n) s << n << ' ' << g.x(n) << ' ' << g.y(n) << '\n';
  s << e2e::elasticCard(1, g.E, g.nu, 0.0, 0.0, 0.0, g.heat);
  if (g.serialParallel) s << e2e::elasticCard(2, g.E2, g.nu, 0.0, 0.0, 0.0, g.heat2 ? g.heat2 : g.heat);
  s << "END_MATERIALS\nCURV,    0\n" << cases.size() << '\n';
  for (const std::string& c : cases) s << "CASE\n" << c;
  return s.str();
}

// A load case of one increment: thermal load flags and records, the
// restrained nodes (node, code), the prescribed temperatures and the
// convecting sides as their data records with the counts in front.
std::string thermalCase(const char* flags, const std::string& heat,
                        const std::vector<std::pair<int, const char*>>& fix,
                        const std::vector<std::pair<int, double>>& temps, const std::string& sides = "0\n") {
  std::ostringstream s;
  s.precision(17);
  s << "1 1\n1 1 0 0 0 0 0 " << flags << "\nHEAT\n" << heat << fix.size() << " 0\n";
  for (const auto& [n, code] : fix) s << n << ' ' << code << " 0.0 0.0\n";
  s << temps.size() << '\n';
  for (const auto& [n, t] : temps) s << n << " 1 " << t << '\n';
  s << sides << "1 1.0 0.0 0.1 10 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

TEST(ThermoMechanicalPlate, SteadyConductionAlongAStripMatchesItsClosedForms) {
  // A strip 0 <= x <= L, insulated along its length, conductivity k: the
  // one-dimensional solutions are exact at the nodes of linear elements.
  Grid g;
  g.ntype = 4;  // plane strain: conduction and sides per unit thickness
  g.nx = 4;
  g.ny = 1;
  g.Lx = 4.0;
  g.Ly = 1.0;
  const double k = 2.0, h = 3.0, L = g.Lx, T0 = 100.0, T1 = 20.0, q = 6.0, qs = 5.0;
  g.heat = "2.0 2.0 3.0 0 0 0 0 0 0 0";
  const std::vector<std::pair<int, const char*>> fix = {{1, "11"}, {6, "11"}};  // the plate held still
  const std::vector<std::pair<int, double>> leftEnd = {{1, T0}, {6, T0}};
  std::vector<std::pair<int, double>> bothEnds = leftEnd;
  bothEnds.insert(bothEnds.end(), {{5, T1}, {10, T1}});
  std::vector<std::pair<int, double>> zeroEnds = {{1, 0.0}, {6, 0.0}, {5, 0.0}, {10, 0.0}};
  struct Case {
    const char* name;
    std::string data;
    double (*T)(double x);
  };
  // Convection h (T - Tamb) out of the end x = L: T = T0 + g x with
  // g = -h (T0 - Tamb) / (k + h L).
  static double gc;
  gc = -h * (T0 - T1) / (k + h * L);
  static double sL, sT0, sT1, sq, sqs, sk;
  sL = L, sT0 = T0, sT1 = T1, sq = q, sqs = qs, sk = k;
  const std::vector<Case> cases = {
      {"end temperatures", thermalCase("0 0 0", "", fix, bothEnds),
       [](double x) { return sT0 + (sT1 - sT0) * x / sL; }},
      {"convecting end", thermalCase("0 0 0", "", fix, leftEnd, "1\n4 5 10 20.0\n"),
       [](double x) { return sT0 + gc * x; }},
      {"heat generation between cold ends", thermalCase("0 1 0", std::to_string(q) + "\n", fix, zeroEnds),
       [](double x) { return sq * x * (sL - x) / (2 * sk); }},
      {"heat put into the middle nodes between cold ends",
       thermalCase("1 0 0", "3\n4.0\n8\n4.0\n10\n0.0\n", fix, zeroEnds),
       [](double x) { return 8.0 / (2 * sk) * (sL / 2 - std::abs(x - sL / 2)); }},
      {"heat flux into the end",
       thermalCase("0 0 1", "1\n4\n5 10\n" + std::to_string(qs) + " " + std::to_string(qs) + "\n", fix,
                   leftEnd),
       [](double x) { return sT0 + sqs * x / sk; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("strip.dts", gridModel(g, {c.data}));
    const RunResult r = run.run("strip.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto temps = lastBlock(run.read("strip.mec.sal"), "NODO   TEMPERATURE");
    ASSERT_EQ(temps.size(), 10u);
    for (const auto& t : temps) {
      const double x = g.x(static_cast<int>(t[0]));
      EXPECT_NEAR(t[1], c.T(x), 1e-5 * T0) << "node " << t[0];
    }
  }
}

TEST(ThermoMechanicalPlate, HeatIntoTheBoreOfAnAnnulusMatchesTheClosedForm) {
  // An axisymmetric annulus a <= r <= b, height 0.25, outer face at 0,
  // heat flux q into its bore: T(r) = (q a / k) ln(b / r). The flux enters
  // as a side heat load (per unit area of the bore) or as nodal amounts
  // (each the whole ring's share: q 2 pi a h / 2 on the two bore nodes).
  // Two bores tell a missing 2 pi r from a missing constant.
  const double k = 50.0, q = 1000.0, h = 0.25, pi = std::acos(-1.0);
  for (const double a : {1.0, 2.0})
    for (const bool nodal : {false, true}) {
      SCOPED_TRACE((nodal ? "nodal heat, a = " : "side heat, a = ") + std::to_string(a));
      Grid g;
      g.ntype = 5;
      g.nx = 24;
      g.ny = 1;
      g.x0 = a;
      g.Lx = a;  // b = 2 a
      g.Ly = h;
      g.heat = "50.0 50.0 0 0 0 0 0 0 0 0";
      const int in0 = g.node(0, 0), in1 = g.node(0, 1), out0 = g.node(g.nx, 0), out1 = g.node(g.nx, 1);
      std::vector<std::pair<int, const char*>> fix = {{in0, "11"}};
      for (int n = 2; n <= g.nodes(); ++n) fix.push_back({n, "01"});
      const std::string qs = std::to_string(q), Q = std::to_string(q * 2 * pi * a * h / 2);
      const std::string heat =
          nodal ? std::to_string(in0) + "\n" + Q + "\n" + std::to_string(in1) + "\n" + Q + "\n" +
                      std::to_string(g.nodes()) + "\n0.0\n"
                : "1\n1\n" + std::to_string(in1) + " " + std::to_string(in0) + "\n" + qs + " " + qs + "\n";
      ZelkRun run;
      run.write(
          "ring.dts",
          gridModel(g, {thermalCase(nodal ? "1 0 0" : "0 0 1", heat, fix, {{out0, 0.0}, {out1, 0.0}})}));
      const RunResult r = run.run("ring.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const auto temps = lastBlock(run.read("ring.mec.sal"), "NODO   TEMPERATURE");
      ASSERT_EQ(temps.size(), static_cast<std::size_t>(g.nodes()));
      const double Ta = q * a / k * std::log(2.0);
      for (const auto& t : temps) {
        const double rr = g.x(static_cast<int>(t[0]));
        // Linear elements: nodal error of order (h / r)^2, under 1e-3 here.
        EXPECT_NEAR(t[1], q * a / k * std::log(2 * a / rr), 1e-3 * Ta) << "r = " << rr;
      }
    }
}

TEST(ThermoMechanicalPlate, ThermalStrainsExpandAFreePlateAndStressARestrainedOne) {
  // A 2 x 2 plate whose edges are held at T0 + dT: the conduction gives dT
  // inside too. Free (held at its centre, where no thermal force acts, and
  // in x at the middle of its lower edge) it expands by alpha dT about the
  // centre without stress; with every edge on rollers it keeps its shape and
  // carries -E alpha dT / (1 - nu) in plane stress, -E alpha dT / (1 - 2 nu)
  // in plane strain and axisymmetry. An axisymmetric cylinder held only on
  // its axis and base grows by alpha dT r. A second load case with another
  // temperature replaces the first one's.
  const double alpha = 1e-5, Tref = 20.0;
  auto edges = [](const Grid& g, double T) {
    std::vector<std::pair<int, double>> v;
    for (int n = 1; n <= g.nodes(); ++n)
      if (n != g.node(1, 1)) v.push_back({n, T});
    return v;
  };
  auto rollers = [](const Grid& g) {
    std::vector<std::pair<int, const char*>> v;
    for (int n = 1; n <= g.nodes(); ++n) {
      const bool xs = g.x(n) == 0.0 || g.x(n) == g.Lx, ys = g.y(n) == 0.0 || g.y(n) == g.Ly;
      if (xs || ys) v.push_back({n, xs && ys ? "11" : xs ? "10" : "01"});
    }
    return v;
  };
  enum class Hold { centre, axis, rollers };
  struct Case {
    const char* name;
    int ntype;
    Hold hold;
    std::vector<double> dT;  // per load case
    double stressFactor;     // the restrained stress over -E alpha dT
  };
  const std::vector<Case> cases = {
      {"free plate", 3, Hold::centre, {100.0}, 0.0},
      {"free axisymmetric cylinder", 5, Hold::axis, {100.0}, 0.0},
      {"restrained, plane stress", 3, Hold::rollers, {100.0}, 1 / (1 - kNu)},
      {"restrained, plane strain", 4, Hold::rollers, {100.0}, 1 / (1 - 2 * kNu)},
      {"restrained, axisymmetric", 5, Hold::rollers, {100.0}, 1 / (1 - 2 * kNu)},
      {"restrained, a cooler second case", 3, Hold::rollers, {100.0, -40.0}, 1 / (1 - kNu)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    g.ntype = c.ntype;
    std::vector<std::pair<int, const char*>> fix;
    if (c.hold == Hold::rollers) fix = rollers(g);
    if (c.hold == Hold::centre) fix = {{5, "11"}, {2, "10"}};
    if (c.hold == Hold::axis) fix = {{1, "11"}, {4, "10"}, {7, "10"}};
    // The centre-held plate grows about its centre, the cylinder from its axis and base.
    const double x0 = c.hold == Hold::centre ? 1.0 : 0.0;
    std::vector<std::string> lc;
    for (double dT : c.dT) lc.push_back(thermalCase("0 0 0", "", fix, edges(g, Tref + dT)));
    ZelkRun run;
    run.write("plate.dts", gridModel(g, lc));
    const RunResult r = run.run("plate.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string l = run.read("plate.mec.sal");
    const double dT = c.dT.back(), strain = alpha * dT;
    const bool axi = c.ntype == 5, restrained = c.hold == Hold::rollers;
    const auto disp = lastBlock(l, axi ? "R-DESP." : "X-DESP.", 3);
    ASSERT_EQ(disp.size(), 9u);
    for (const auto& d : disp) {
      const int n = static_cast<int>(d[0]);
      EXPECT_NEAR(d[1], restrained ? 0.0 : strain * (g.x(n) - x0), 1e-6 * std::abs(strain)) << "node " << n;
      EXPECT_NEAR(d[2], restrained ? 0.0 : strain * (g.y(n) - x0), 1e-6 * std::abs(strain)) << "node " << n;
    }
    const double s = -kE * strain * c.stressFactor;
    const double tol = 1e-6 * kE * std::abs(strain) + 2e-6 * std::abs(s);  // six printed digits
    const auto gp = lastBlock(l, axi ? "RR-STRESS" : "XX-STRESS", 3);
    ASSERT_EQ(gp.size(), 16u);
    for (const auto& p : gp) {
      EXPECT_NEAR(p[3], s, tol);
      EXPECT_NEAR(p[4], s, tol);
      EXPECT_NEAR(p[5], 0.0, tol);
      if (c.ntype != 3) {
        EXPECT_NEAR(p[6], s, tol);  // the zz (hoop) stress of a body that cannot grow
      }
    }
  }
}

TEST(ThermoMechanicalPlate, SerialParallelLayerExpandsByItsMixingRules) {
  // One layer of two materials, fractions 0.6 and 0.4, Poisson 0, heated by
  // dT. Free (held at its centre): along the fibres (x) the components share
  // the strain and their thermal forces cancel,
  // eps_x = (f1 E1 a1 + f2 E2 a2) / (f1 E1 + f2 E2) dT; across them (y) they
  // share a zero stress, eps_y = (f1 a1 + f2 a2) dT; the layer carries no
  // stress. On rollers all round: sigma_x = -(f1 E1 a1 + f2 E2 a2) dT and
  // sigma_y = -(f1 a1 + f2 a2) dT / (f1 / E1 + f2 / E2).
  const double f1 = 0.6, f2 = 0.4, E1 = 2.0e5, E2 = 7.0e4, a1 = 1e-5, a2 = 2.3e-5, Tref = 20.0, dT = 100.0;
  Grid g;
  g.serialParallel = true;
  g.E = E1, g.E2 = E2, g.nu = 0.0;
  g.heat = "1.0 1.0 0 0 0 0 1e-5 1e-5 1e-5 20";
  g.heat2 = "1.0 1.0 0 0 0 0 2.3e-5 2.3e-5 2.3e-5 20";
  std::vector<std::pair<int, double>> temps;
  for (int n = 1; n <= g.nodes(); ++n)
    if (n != g.node(1, 1)) temps.push_back({n, Tref + dT});
  std::vector<std::pair<int, const char*>> rollers;
  for (int n = 1; n <= g.nodes(); ++n) {
    const bool xs = g.x(n) == 0.0 || g.x(n) == g.Lx, ys = g.y(n) == 0.0 || g.y(n) == g.Ly;
    if (xs || ys) rollers.push_back({n, xs && ys ? "11" : xs ? "10" : "01"});
  }
  const double ex = (f1 * E1 * a1 + f2 * E2 * a2) / (f1 * E1 + f2 * E2) * dT, ey = (f1 * a1 + f2 * a2) * dT;
  const double sx = -(f1 * E1 * a1 + f2 * E2 * a2) * dT, sy = -ey / (f1 / E1 + f2 / E2);
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "on rollers" : "free");
    ZelkRun run;
    const auto fix = held ? rollers : std::vector<std::pair<int, const char*>>{{5, "11"}, {2, "10"}};
    run.write("sp.dts", gridModel(g, {thermalCase("0 0 0", "", fix, temps)}));
    const RunResult r = run.run("sp.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string l = run.read("sp.mec.sal");
    const auto disp = lastBlock(l, "X-DESP.", 3);
    ASSERT_EQ(disp.size(), 9u);
    for (const auto& d : disp) {
      const int n = static_cast<int>(d[0]);
      // Six printed digits: 5e-6 of the largest displacement.
      EXPECT_NEAR(d[1], held ? 0.0 : ex * (g.x(n) - 1.0), 5e-6 * ey) << "node " << n;
      EXPECT_NEAR(d[2], held ? 0.0 : ey * (g.y(n) - 1.0), 5e-6 * ey) << "node " << n;
    }
    const auto gp = lastBlock(l, "XX-STRESS", 3);
    ASSERT_EQ(gp.size(), 16u);
    const double tol = 5e-6 * std::abs(sx);
    for (const auto& p : gp) {
      EXPECT_NEAR(p[3], held ? sx : 0.0, tol);
      EXPECT_NEAR(p[4], held ? sy : 0.0, tol);
      EXPECT_NEAR(p[5], 0.0, tol);
    }
  }
}

TEST(ThermoMechanicalPlate, LinearTemperatureStretchesAStripByItsIntegral) {
  // A plane-stress strip held in y along its length and free in x, between
  // ends at Tref and Tref + b L: sigma_xx = 0 and eps_yy = 0 give
  // eps_xx = (1 + nu) alpha (T - Tref), so u(x) = (1 + nu) alpha b x^2 / 2,
  // exact at the nodes of linear elements.
  Grid g;
  g.nx = 4;
  g.ny = 1;
  g.Lx = 4.0;
  g.Ly = 1.0;
  const double alpha = 1e-5, Tref = 20.0, b = 25.0;
  std::vector<std::pair<int, const char*>> fix = {{1, "11"}};
  for (int n = 2; n <= g.nodes(); ++n) fix.push_back({n, "01"});
  const std::vector<std::pair<int, double>> ends = {
      {1, Tref}, {6, Tref}, {5, Tref + b * g.Lx}, {10, Tref + b * g.Lx}};
  ZelkRun run;
  run.write("strip.dts", gridModel(g, {thermalCase("0 0 0", "", fix, ends)}));
  const RunResult r = run.run("strip.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto disp = lastBlock(run.read("strip.mec.sal"), "X-DESP.", 3);
  ASSERT_EQ(disp.size(), 10u);
  for (const auto& d : disp) {
    const double x = g.x(static_cast<int>(d[0])), u = (1 + kNu) * alpha * b * x * x / 2;
    EXPECT_NEAR(d[1], u, 1e-6 * (1 + kNu) * alpha * b * g.Lx * g.Lx) << "node " << d[0];
    EXPECT_NEAR(d[2], 0.0, 1e-12);
  }
}

TEST(ThermoMechanicalPlate, HeatedStripExampleGivesTheFieldOfItsNotes) {
  // examples/heated_strip.dts: T = 120 + g x with g = -h 100 / (k + h L),
  // and u = (1 + nu) alpha (100 x + g x^2 / 2) at every node.
  ZelkRun run;
  run.write("heated_strip.dts", ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/heated_strip.dts"));
  const RunResult r = run.run("heated_strip.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string l = run.read("heated_strip.mec.sal");
  const double k = 50, h = 25, L = 4, alpha = 1.2e-5, g = -h * 100 / (k + h * L);
  auto x = [](double n) { return 0.5 * (static_cast<int>(n - 1) % 9); };
  const auto temps = lastBlock(l, "NODO   TEMPERATURE");
  ASSERT_EQ(temps.size(), 27u);
  for (const auto& t : temps) EXPECT_NEAR(t[1], 120 + g * x(t[0]), 1e-5 * 120) << "node " << t[0];
  const auto disp = lastBlock(l, "X-DESP.", 3);
  ASSERT_EQ(disp.size(), 27u);
  for (const auto& d : disp) {
    const double X = x(d[0]);
    EXPECT_NEAR(d[1], (1 + kNu) * alpha * (100 * X + g * X * X / 2), 1e-8) << "node " << d[0];
  }
}

TEST(ThermoMechanicalPlate, BadThermalRecordsEndNamingThem) {
  Grid g;
  const std::vector<std::pair<int, const char*>> fix = {{1, "11"}, {3, "01"}};
  auto model = [&](const std::vector<std::pair<int, double>>& temps, const std::string& sides = "0\n") {
    return gridModel(g, {thermalCase("0 0 0", "", fix, temps, sides)});
  };
  std::string cut = model({{1, 50.0}, {2, 50.0}, {3, 50.0}});
  cut = cut.substr(0, cut.find("3 1 50"));  // the file ends inside the temperatures
  Grid insulating = g;
  insulating.heat = "0 0 0 0 0 0 1e-5 1e-5 1e-5 20";
  const std::vector<e2e::BadRun> cases = {
      {"node outside the mesh", model({{1, 50.0}, {99, 50.0}}), "LPNTN"},
      {"node given twice", model({{2, 50.0}, {1, 50.0}, {2, 60.0}}),
       "DETENIDO EN LA RUTINA CHECKT: THERMAL RESTRAINED NODE 2 GIVEN MORE THAN ONCE"},
      {"more temperatures than nodes", model(std::vector<std::pair<int, double>>(10, {1, 50.0})),
       "THERMAL RESTRAINED-NODE COUNT OUTSIDE"},
      {"convection on no element", model({{1, 50.0}}, "1\n7 1 2 20.0\n"),
       "CONVECTING SIDE ON AN ELEMENT OUTSIDE"},
      {"missing temperature record", cut, "thermal restrained node 3 of load case 1"},
      {"no conductivity", gridModel(insulating, {thermalCase("0 0 0", "", fix, {{1, 50.0}})}),
       "NODE WITHOUT HEAT CONDUCTION"},
  };
  e2e::expectEachFails(cases);
}

}  // namespace
}  // namespace zelk
