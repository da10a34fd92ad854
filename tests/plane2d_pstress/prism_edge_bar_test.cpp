// Perfectly plastic Tresca and Mohr-Coulomb squares of law 8 (E 2e5, nu
// 0.25, compressive yield stress 100; Mohr-Coulomb of 30 degrees and
// strength ratio 3, associated) pulled along one axis with the width free in
// ten steps of 2.5e-4 and pushed back as far, pushed first and pulled back,
// or sheared and sheared back, in plane stress, plane strain and axisymmetry
// (along the axis), under both flows (NFLUG) and the three tangents
// (NMATX). A uniaxial plane-stress or axisymmetric state sits on an edge of
// either prism (two principal stresses of zero, or equal); the closed forms:
// the elastic line capped at the tensile strength (100, or 100 / 3) and at
// -100. A sheared Tresca square holds 50; a sheared Mohr-Coulomb one dilates
// against its held sides, and every stress it takes lies on or inside the
// surface, in plane stress reaching the corner (-50, -50, +-50) where the
// two faces of an in-plane principal stress of zero carry any further shear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "plane2d_pstress/increment_tables.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;
using planetest::iterations;
using planetest::stressTables;

constexpr double E = 2.0e5, S0 = 100.0, STEP = 2.5e-4;

enum class Path { kTension, kCompression, kShear };
enum Kind { kPlaneStress = 3, kPlaneStrain = 4, kAxisymmetric = 5 };

struct Case {
  int crit;  // 1 Tresca, 3 Mohr-Coulomb
  Kind kind;
  Path path;
  int nflug, nmatx;
  double nu = 0.25;
  const char* strength = "1 1 1 1";  // ratios of the real to the isotropic strength, slots 45 to 48
  std::string name() const {
    const char* paths[] = {"tension", "compression", "shear"};
    return std::string(crit == 1 ? "Tresca" : "Mohr-Coulomb") + " type " + std::to_string(kind) + " " +
           paths[static_cast<int>(path)] + " NFLUG " + std::to_string(nflug) + " NMATX " +
           std::to_string(nmatx) + " nu " + std::to_string(nu);
  }
};

std::string square(const Case& c) {
  const double r = c.crit == 3 ? 3.0 : 1.0;  // von Mises and Tresca: 1
  std::ostringstream s;
  s.precision(17);
  s << "MEC2D\n1 0 0 0 0\nSTART1\nPRISM\n4 1 1 1 1 1 30 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 1.0 " << c.kind << " 1 4 2 1  1 2 3 4\n1 P 1\n1 1.0\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n";
  s << "MAT1\n1\n" << c.crit << ' ' << c.crit << " 8 " << c.nflug << " 3 " << c.nmatx << '\n';
  // Straight curves of slope 0 given (slots 8 to 13 and 14 to 19, the
  // exponent slot 10 over the ratio, slot 20); the potential's ratio in 26.
  s << E << ' ' << c.nu << " 1.0 7.8 30 30 " << S0;
  for (int k = 0; k < 2; ++k) s << " 1 1 " << r << " 0 1 1";
  s << ' ' << r << " 0 0 0 0 0 " << r << " 0 0 0\n";
  s << "100. 0.0 0 0 0 0\n0 0 0\n";
  s << c.nu << ' ' << E << ' ' << c.nu << ' ' << c.nu << ' ' << E << ' ' << c.nu << ' ' << c.nu << ' '
    << E / (2 * (1 + c.nu)) << " 0 " << c.strength << " 0 0\n";
  s << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 20 0 0 0 0 0 0 0 0\nNO "
       "HEAT\n";
  // The end (or the upper side, in shear, every node held) moves by 4 STEP
  // per unit load factor; the axisymmetric bar runs along the axis y.
  const double u = 4 * STEP;
  if (c.path == Path::kShear)
    s << "4 0\n1 11 0.0 0.0\n2 11 0.0 0.0\n3 11 " << u << " 0.0\n4 11 " << u << " 0.0\n0\n0\n";
  else if (c.kind == kAxisymmetric)
    s << "4 0\n1 11 0.0 0.0\n2 1 0.0 0.0\n3 1 0.0 " << u << "\n4 11 0.0 " << u << "\n0\n0\n";
  else
    s << "4 0\n1 11 0.0 0.0\n2 10 " << u << " 0.0\n3 10 " << u << " 0.0\n4 10 0.0 0.0\n0\n0\n";
  // The continuum tangent converges linearly (the plane page): iterations
  // enough for it.
  for (int i = 0; i < 20; ++i) {
    const double f = (i < 10) == (c.path != Path::kCompression) ? 0.25 : -0.25;
    s << "1 " << f << " 0.0 1e-06 100 3 3 0 1 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  return s.str();
}

// The yield value of principal stresses, independent of the program's:
// Tresca's largest difference, Mohr-Coulomb's R s_max - s_min (30 degrees,
// R 3, compressive strength on the surface).
double yieldValue(int crit, double a, double b, double c) {
  const double hi = std::max({a, b, c}), lo = std::min({a, b, c});
  return crit == 1 ? hi - lo : 3.0 * hi - lo;
}

// Principal stresses of the listed components: in-plane xx yy xy, and the
// fourth (zz or the hoop stress) a principal one.
double yieldOf(int crit, const std::vector<double>& s) {
  const double c = 0.5 * (s[0] + s[1]), r = std::hypot(0.5 * (s[0] - s[1]), s[2]);
  return yieldValue(crit, c + r, c - r, s[3]);
}

TEST(PlaneStressPrismEdge, TrescaAndMohrCoulombBarsHoldTheirPlateausInEveryPlaneType) {
  std::vector<Case> cases;
  for (int crit : {1, 3})
    for (Kind kind : {kPlaneStress, kPlaneStrain, kAxisymmetric})
      for (Path path : {Path::kTension, Path::kCompression, Path::kShear})
        for (int nflug : {1, 2})
          for (int nmatx : {1, 2, 3})
            if (!(kind == kAxisymmetric && path == Path::kShear))
              cases.push_back({crit, kind, path, nflug, nmatx});
  // Other Poisson's ratios in plane stress: a trial at the yield stress on
  // the edge (nu 0.3) is the edge's, whichever of its two zero principal
  // stresses rounding made the larger; a Mohr-Coulomb bar of nu 0.45 turned
  // back from its plateau yields on the other side wherever its first
  // iterate holds its width.
  for (int crit : {1, 3})
    for (double nu : {0.0, 0.3, 0.45})
      for (Path path : {Path::kTension, Path::kCompression, Path::kShear})
        for (int nflug : {1, 2})
          for (int nmatx : {1, 2, 3}) cases.push_back({crit, kPlaneStress, path, nflug, nmatx, nu});
  for (const Case& c : cases) {
    const std::string where = c.name();
    ZelkRun run;
    run.write("t.dts", square(c));
    const RunResult r = run.run("t.dts");
    ASSERT_EQ(r.status, 0) << where << "\n" << r.err;
    const std::string listing = run.read("t.mec.sal");
    const auto tables = stressTables(listing);
    ASSERT_EQ(tables.size(), 20u) << where;
    // The exact tangent (bar a thousandth of the elastic matrix on the
    // edge) takes a Tresca bar from the elastic line onto its plateau and
    // along it in two iterations an increment; a face's stiffness for the
    // lateral strain took 26.
    if (c.crit == 1 && c.kind == kPlaneStress && c.path == Path::kTension && c.nmatx == 2 && c.nu == 0.25) {
      for (int n : iterations(listing)) EXPECT_LE(n, 2) << where;
    }
    const double ft = c.crit == 1 ? S0 : S0 / 3.0, G = E / (2 * (1 + c.nu));
    // Elastic slope of the path, and its caps.
    double d = E * STEP, lo = -S0, hi = ft;
    if (c.path == Path::kShear)
      d = G * STEP, lo = -S0 / 2, hi = S0 / 2;
    else if (c.kind == kPlaneStrain)
      d = E / (1 - c.nu * c.nu) * STEP;
    const int axial = c.kind == kAxisymmetric ? 1 : 0, lateral = 1 - axial;
    double s = 0.0;
    for (int i = 0; i < 20; ++i) {
      s = std::clamp(s + ((i < 10) == (c.path != Path::kCompression) ? d : -d), lo, hi);
      ASSERT_EQ(tables[i].size(), 4u) << where;
      const std::string at = where + " increment " + std::to_string(i + 1);
      for (const auto& g : tables[i]) {
        // Six printed digits, and the equilibrium residual (a tolerance of
        // 1e-6 of the force).
        EXPECT_LE(yieldOf(c.crit, g), S0 * (1 + 1e-5)) << at;
        if (c.path != Path::kShear) {
          EXPECT_NEAR(g[axial], s, 1e-4 * S0) << at;
          EXPECT_NEAR(g[lateral], 0.0, 1e-3 * S0) << at;
          EXPECT_NEAR(g[2], 0.0, 1e-3 * S0) << at;
          if (c.kind == kAxisymmetric) {
            EXPECT_NEAR(g[3], 0.0, 1e-3 * S0) << at;
          }
        } else if (c.crit == 1) {
          for (int k : {0, 1}) EXPECT_NEAR(g[k], 0.0, 1e-3 * S0) << at;
          EXPECT_NEAR(g[2], s, 1e-4 * S0) << at;
        } else if (i == 9 || i == 19) {
          EXPECT_NEAR(yieldOf(c.crit, g), S0, 1e-4 * S0) << at;
          if (c.kind == kPlaneStress && c.nu == 0.25) {
            for (int k : {0, 1, 2}) EXPECT_NEAR(g[k], k < 2 || i == 19 ? -S0 / 2 : S0 / 2, 1e-4 * S0) << at;
          }
        }
      }
    }
  }
}

// A von Mises bar in plane strain whose strength is mapped (ratios 1.5 in
// xx and 1.3 in xy to the isotropic strength), pulled and pushed back: with
// the constant flow (NFLUG 1) the trial's potential gradient is kept as the
// mapping turned it, and the bar reaches the plateaus of the variable flow
// with its free side free. (Turned again at every pass, the kept flow moved
// and the return stopped at the first plastic step.)
TEST(PlaneConstantFlow, MappedStrengthReturnsAsTheVariableFlow) {
  std::vector<double> end[2];
  for (int nflug : {1, 2}) {
    const Case c{2, kPlaneStrain, Path::kTension, nflug, 2, 0.3, "1.5 1 1.3 1"};
    ZelkRun run;
    run.write("t.dts", square(c));
    const RunResult r = run.run("t.dts");
    ASSERT_EQ(r.status, 0) << c.name() << "\n" << r.err;
    const auto tables = stressTables(run.read("t.mec.sal"));
    ASSERT_EQ(tables.size(), 20u);
    for (int i : {9, 19}) {
      for (const auto& g : tables[i]) EXPECT_NEAR(g[1], 0.0, 1e-3 * S0) << c.name() << " increment " << i + 1;
      end[nflug - 1].push_back(tables[i][0][0]);
    }
  }
  // The trial's flow is not the returned stress's in the mapped space: the
  // plateaus agree to a percent.
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(end[0][k], end[1][k], 1e-2 * std::abs(end[1][k]));
}

}  // namespace
}  // namespace zelk
