// Hinges of plane frames ("VIGAS2D"): a bar whose release switch is on
// leaves free, at its ends, the DOFs that the free codes of the fixity block
// name. A beam clamped at both ends with a hinge at midspan against the
// closed form of its two cantilevers.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_data.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::lastBlock;
using e2e::ZelkRun;

// Span L in 2 n bars (2- or 3-node), clamped at both ends, the load P down
// at midspan; `released` lists (element, 0/1) pairs whose release switch is
// on, and `code` is the free code of the midspan node.
struct Beam {
  int n = 4;
  bool quadratic = false;
  std::vector<int> released;  // elements with the release switch on
  const char* code = "001";
  int type = 1;  // Timoshenko; 2 pin-jointed
};

constexpr double kL = 4.0, kP = 10.0, kE = 210000.0, kNu = 0.3, kA = 0.1, kI = 0.005;

std::string beamData(const Beam& b) {
  const int per = b.quadratic ? 2 : 1, nel = 2 * b.n, np = nel * per + 1, mid = b.n * per + 1;
  std::ostringstream s;
  s.precision(17);
  s << "VIGAS2D\n0 0 0\nSTART1\nHINGED BEAM\n" << np << ' ' << nel << " 1 1 1 0 2 1 0 1 1\n";
  for (int e = 1; e <= nel; ++e) {
    bool rel = false;
    for (int r : b.released) rel = rel || r == e;
    const int a = (e - 1) * per + 1;
    s << e << " 1 " << rel << " 0.0 " << b.type << " 0 " << per + 1 << ' ' << (b.quadratic ? 2 : 1) << " 1  "
      << a;
    for (int k = 1; k <= per; ++k) s << ' ' << a + k;
    s << '\n';
  }
  s << "1 P 1\n1 1.0\n";
  for (int i = 1; i <= np; ++i) s << i << ' ' << kL * (i - 1) / (np - 1) << " 0.0\n";
  s << e2e::elasticCard(1, kE, kNu, 0.0, kA, kI)
    << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n0\n1 1 1 0 0 0 0 0 0 0\n";
  s << mid << "\n0.0 " << -kP << " 0.0\n" << np << "\n0.0 0.0 0.0\n";
  s << "NO HEAT\n2 1\n1 111 0.0 0.0 0.0\n"
    << np << " 111 0.0 0.0 0.0\n"
    << mid << ' ' << b.code << "\n0\n0\n";
  s << "1 1.0 0.0 0.1 10 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

struct Answer {
  double deflection, leftMoment, rightMoment;
};

// Cantilever of length a under an end load F: F a^3 / 3 EI in bending and
// F a / G As in shear (As = 5/6 A).
double cantilever(double F, double a) {
  const double G = kE / (2 * (1 + kNu));
  return F * a * a * a / (3 * kE * kI) + F * a / (G * 5.0 / 6.0 * kA);
}

TEST(PlaneFrameHinges, ReleasedEndsOfAFixedFixedBeamGiveItsCantilevers) {
  const double a = kL / 2;
  // A hinge (rotation released on one side): two cantilevers of P / 2 each,
  // support moments P L / 4 = 10; a slide in x and y as well on the left
  // bar: the right cantilever carries all of P, the left support nothing.
  const Answer hinge{cantilever(kP / 2, a), kP * a / 2, kP * a / 2};
  // The plane page's numbers of this beam: bending, shear, support moment.
  const double G = kE / (2 * (1 + kNu));
  EXPECT_NEAR(kP / 2 * a * a * a / (3 * kE * kI), 1.26984e-2, 1e-7);
  EXPECT_NEAR(kP / 2 * a / (G * 5.0 / 6.0 * kA), 1.48571e-3, 1e-8);
  EXPECT_EQ(hinge.leftMoment, 10.0);
  const Answer loose{cantilever(kP, a), 0.0, kP * a};
  // Only y released on the left bar: it holds the node's rotation with an
  // end moment M alone, rotating by M a / EI as the right cantilever's tip
  // does under P and -M, so M = P a / 4 and the tip sinks by
  // 5 P a^3 / 24 EI in bending.
  const Answer slide{cantilever(kP, a) - kP * a * a * a / (8 * kE * kI), kP * a / 4, 3 * kP * a / 4};
  struct Case {
    const char* name;
    Beam beam;
    Answer expect;
  };
  const std::vector<Case> cases = {
      {"2-node bars, left bar released", {8, false, {8}, "001"}, hinge},
      {"2-node bars, right bar released", {8, false, {9}, "001"}, hinge},
      {"3-node bars, left bar released", {2, true, {2}, "001"}, hinge},
      {"3-node bars, code 1 as 001", {2, true, {2}, "1"}, hinge},
      {"3-node bars, left bar loose", {2, true, {2}, "111"}, loose},
      {"3-node bars, left bar free in y", {2, true, {2}, "010"}, slide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("b.dts", beamData(c.beam));
    const auto r = run.run("b.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string l = run.read("b.mec.sal");
    const auto disp = lastBlock(l, "0     DISPLACEMENTS"), reac = lastBlock(l, "M-REAC.");
    const int per = c.beam.quadratic ? 2 : 1, mid = c.beam.n * per + 1;
    ASSERT_GE(disp.size(), static_cast<std::size_t>(mid));
    ASSERT_EQ(reac.size(), 2u);
    // Bending of linear bars with one point converges as 1 / n^2: 8 bars
    // a cantilever come within 0.5 %; quadratic bars are exact at the nodes.
    const double tol = c.beam.quadratic ? 1e-4 : 5e-3;
    EXPECT_NEAR(disp[mid - 1][2], -c.expect.deflection, tol * c.expect.deflection);
    EXPECT_NEAR(std::abs(reac[0][3]), c.expect.leftMoment, 1e-4 * kP * a);
    EXPECT_NEAR(std::abs(reac[1][3]), c.expect.rightMoment, 1e-4 * kP * a);
    // The supports share the load as the statics of the cantilevers say.
    EXPECT_NEAR(reac[0][2] + reac[1][2], kP, 1e-6 * kP);
  }
}

TEST(PlaneFrameHinges, RotationReleasedOnEveryBarOfTheNodeIsAMechanism) {
  // Nothing holds the node's rotation: the run ends on its null pivot and
  // names the node.
  Beam b;
  b.released = {4, 5};
  ZelkRun run;
  run.write("b.dts", beamData(b));
  const auto r = run.run("b.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("NULL PIVOT"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("NODE 5, DOF 3"), std::string::npos) << r.err;
}

TEST(PlaneFrameHinges, ReleaseSwitchWithoutFreeCodesChangesNothing) {
  // The fixed-fixed beam: P L^3 / 192 EI + P L / 4 G As, support moments P L / 8.
  Beam b;
  b.n = 2, b.quadratic = true, b.released = {2};
  b.code = "000";
  ZelkRun run;
  run.write("b.dts", beamData(b));
  const auto r = run.run("b.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string l = run.read("b.mec.sal");
  const auto disp = lastBlock(l, "0     DISPLACEMENTS"), reac = lastBlock(l, "M-REAC.");
  ASSERT_GE(disp.size(), 5u);
  ASSERT_EQ(reac.size(), 2u);
  const double G = kE / (2 * (1 + kNu));
  const double w = kP * kL * kL * kL / (192 * kE * kI) + kP * kL / (4 * G * 5.0 / 6.0 * kA);
  EXPECT_NEAR(disp[4][2], -w, 1e-4 * w);
  EXPECT_NEAR(std::abs(reac[0][3]), kP * kL / 8, 1e-4 * kP * kL);
}

}  // namespace
}  // namespace zelk
