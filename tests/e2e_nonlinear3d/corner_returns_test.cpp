// Yield surfaces with corners, run with every tangent (NMATX 1 continuum,
// 2 algorithmic, 3 numerical) on paths that sit on a corner: a Tresca bar in
// uniaxial tension (two principal stresses equal, the corner of the
// hexagon), the same bar sheared after yielding, and triaxial tests of
// Mohr-Coulomb and Lubliner-Oller (the compression corner). Each holds its
// closed form; the listing prints six digits (E14.6).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "constitutive/elastic/tensor_utils.h"
#include "e2e/page_files.h"
#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

std::string fixture(const std::string& file) {
  return ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_nonlinear3d/" + file);
}

// The tangent code (the last of the six codes) of every card whose codes
// line starts with `codes`.
std::string withTangent(std::string text, const std::string& codes, int nmatx) {
  const std::string from = "\n" + codes + " 1\n", to = "\n" + codes + " " + std::to_string(nmatx) + "\n";
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The stress tables of a fixture run with the tangent nmatx on the cards
// whose codes start with each of `codes`.
std::vector<std::vector<GaussStress>> tablesWithTangent(const std::string& file,
                                                        const std::vector<std::string>& codes, int nmatx) {
  std::string text = fixture(file);
  for (const std::string& c : codes) text = withTangent(text, c, nmatx);
  ZelkRun run;
  run.write("t.dts", text);
  const RunResult r = run.run("t.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  return stressTables(run.read("t.mec.sal"));
}

double trescaValue(const GaussStress& g) {
  double A[9] = {g.s[0], g.s[2], g.s[4], g.s[2], g.s[1], g.s[5], g.s[4], g.s[5], g.s[3]}, W[3];
  SYMEIG3(A, W);
  return W[2] - W[0];
}

TEST(CornerReturns, TrescaBarYieldsAtItsStrengthWithEveryTangent) {
  for (int nmatx : {1, 2, 3}) {
    SCOPED_TRACE("NMATX " + std::to_string(nmatx));
    const auto tables = tablesWithTangent("tresca_pull.dts", {"1 1 8 1 3"}, nmatx);
    ASSERT_EQ(tables.size(), 8u);
    // Strain 0.0005 an increment: elastic to 0.001 (200), then at fc.
    for (std::size_t k = 0; k < tables.size(); ++k)
      for (const GaussStress& g : tables[k]) {
        EXPECT_NEAR(g.s[3], std::min(100.0 * (k + 1), 200.0), 1e-3) << "increment " << k + 1;
        for (int i : {0, 1, 2, 4, 5}) EXPECT_NEAR(g.s[i], 0.0, 1e-3) << "increment " << k + 1;
      }
  }
}

// Shearing a bar that yields on the corner moves its stress off it: no
// point passes sigma_1 - sigma_3 = fc, and the three tangents find the same
// answer.
TEST(CornerReturns, TrescaBarShearedAfterYieldingStaysOnTheHexagon) {
  std::vector<std::vector<GaussStress>> first;
  for (int nmatx : {1, 2, 3}) {
    SCOPED_TRACE("NMATX " + std::to_string(nmatx));
    const auto tables = tablesWithTangent("tresca_tension_shear.dts", {"1 1 8 1 3"}, nmatx);
    ASSERT_EQ(tables.size(), 12u);
    // No point outside the hexagon; some unload on the way (the field is
    // not uniform), all flow again at the end.
    for (std::size_t k = 3; k < tables.size(); ++k)
      for (const GaussStress& g : tables[k]) EXPECT_LE(trescaValue(g), 200.0 + 2e-3) << "increment " << k + 1;
    for (const GaussStress& g : tables.back()) EXPECT_NEAR(trescaValue(g), 200.0, 2e-3) << g.point;
    // The shear carried grows past the bar's (the shear stress itself).
    EXPECT_GT(std::fabs(tables.back()[0].s[4]), 50.0);
    if (first.empty()) {
      first = tables;
      continue;
    }
    for (std::size_t p = 0; p < tables.back().size(); ++p)
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(tables.back()[p].s[i], first.back()[p].s[i], 1e-3) << p;
  }
}

// The sheared bar to a tolerance of 1e-10: most points sit on an edge of
// the prism, where the algorithmic and the numerical tangents are the
// derivative of the two-face return, and Newton converges quadratically
// (the tangent that gave the edge a face's stiffness against its split took
// up to 17 iterations).
TEST(CornerReturns, TrescaBarShearedOnTheEdgeConvergesQuadratically) {
  for (int nmatx : {2, 3}) {
    SCOPED_TRACE("NMATX " + std::to_string(nmatx));
    std::string text = withTangent(fixture("tresca_tension_shear.dts"), "1 1 8 1 3", nmatx);
    for (std::size_t at = text.find(" 1e-08 "); at != std::string::npos; at = text.find(" 1e-08 ", at))
      text.replace(at, 7, " 1e-10 ");
    ZelkRun run;
    run.write("t.dts", text);
    const RunResult r = run.run("t.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    int most = 0;
    for (std::size_t p = r.out.find("STAGE:"); p != std::string::npos; p = r.out.find("STAGE:", p + 1)) {
      int stage = 0, step = 0, iter = 0;
      if (std::sscanf(r.out.c_str() + p, "STAGE: %d STEP: %d ITER: %d", &stage, &step, &iter) == 3 &&
          stage == 2)
        most = std::max(most, iter);
    }
    EXPECT_GT(most, 1);
    EXPECT_LE(most, 4);
  }
}

// Confinement c = 50 held while the top is pushed down (the triaxial
// example of the solids page with the two cards below). Mohr-Coulomb (R 3,
// fc 100) holds -(fc + 3c) = -250; Lubliner-Oller (R 10, alpha 0.12,
// gamma 3, fc 100), whose largest principal stress is -c there, holds
// -(fc + c (1 + 2 alpha + gamma) / (1 - alpha)) = -340.909; the
// Drucker-Prager cube beside each -250.
TEST(CornerReturns, TriaxialPlateausHoldWithEveryTangent) {
  struct Case {
    const char* file;
    const char* codes;
    double plateau;
  };
  const double lo = 100.0 + 50.0 * (1.0 + 2 * 0.12 + 3.0) / (1.0 - 0.12);
  for (const Case& c : {Case{"mohr_coulomb_dp_triaxial.dts", "3 3 8 1 3", 250.0},
                        Case{"lubliner_oller_triaxial.dts", "5 5 8 1 3", lo}})
    for (int nmatx : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.file) + " NMATX " + std::to_string(nmatx));
      const auto tables = tablesWithTangent(c.file, {c.codes, "4 4 8 1 3"}, nmatx);
      ASSERT_EQ(tables.size(), 41u);
      ASSERT_EQ(tables.back().size(), 16u);
      for (std::size_t p = 0; p < 16; ++p) {
        const GaussStress& g = tables.back()[p];
        EXPECT_NEAR(g.s[0], -50.0, 1e-3) << p;
        EXPECT_NEAR(g.s[1], -50.0, 1e-3) << p;
        EXPECT_NEAR(g.s[3], p < 8 ? -c.plateau : -250.0, 1e-3) << p;
      }
    }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// A run of `text` that ends with `message` on standard error, not a trap.
void expectRefused(const std::string& text, const std::string& message) {
  ZelkRun run;
  run.write("t.dts", text);
  const RunResult r = run.run("t.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("floating-point"), std::string::npos) << r.err;
}

// Cards the program cannot run end the run when read, naming the material
// and why: law 21 (no law has that number), law 7 in a static stage (its
// viscous strains need the dynamic step), and law 18 with the logistic
// damage curve (slot 51 = 2) whose factors, slots 95 and 96, are 0 (the
// notched block's damage group on a law 18 card), which would divide by 0.
TEST(LawRefusals, UnrunnableCardsEndTheRunNamingTheMaterial) {
  struct Case {
    const char* codes;
    const char* damage;
    const char* message;
  };
  const Case cases[] = {
      {"2 2 21 2 3 2", nullptr, ">>>> UNKNOWN CONSTITUTIVE LAW, MATERIAL STEEL: law 21 is not built"},
      {"2 2 7 2 3 2", nullptr,
       ">>>> LAW 7 NEEDS A DYNAMIC STAGE, MATERIAL STEEL: the visco-elastic law with viscous strains runs "
       "only "
       "in a dynamic stage (dynamic switch 1) of stage 1"},
      {"2 2 11 2 3 2", nullptr,
       ">>>> DAMAGE SLOT NOT POSITIVE, MATERIAL STEEL: law 11 takes its damage threshold from slot 30, which "
       "must be above 0"},
      {"2 2 12 2 3 2", nullptr,
       ">>>> DAMAGE SLOT NOT POSITIVE, MATERIAL STEEL: law 12 takes its damage threshold from slot 30, which "
       "must be above 0"},
      // Law 15 has no stiffness of its own: alone it is a mechanism.
      {"2 2 15 2 3 2", nullptr, "SINGULAR SYSTEM: NULL PIVOT"},
      {"2 2 18 2 3 2", "3.0 1.0 2.0 0 0 0.1 0 0 0 0 0 0 0 0",
       ">>>> LAW 18 LOGISTIC DAMAGE CURVE WITH A ZERO SLOT, MATERIAL STEEL: slot 51 = 2 takes the curve's "
       "factors from slots 95 and 96, which may not be 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    std::string text = fixture("cycle_law8_iso.dts");
    text.replace(text.find("\n2 2 8 2 3 2\n"), 13, std::string("\n") + c.codes + "\n");
    if (c.damage) {
      const std::string zeros = "\n0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
      text.replace(text.find(zeros), zeros.size(), std::string("\n") + c.damage + "\n");
    }
    expectRefused(text, c.message);
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// A micro cell runs laws 0 and 4 only: the example's cell with its first
// material turned into a von Mises one (law 8) would run elastic.
TEST(LawRefusals, MicroCellOfAnotherLawEndsTheRunNamingItsElementAndMaterial) {
  const std::string dir = std::string(ZELK_SOURCE_DIR) + "/examples/multiscale/";
  std::string text = ZelkRun::slurp(dir + "cube_micro.dts");
  // The plastic card gives a yield stress (the elastic one leaves it 0).
  const std::string elastic = "\nSOFT_LAYER\n1\n0 0 0 1 1 1\n1000.0 0.0 0.0 0.0 0.0 0.0 0.0\n",
                    plastic = "\nSOFT_LAYER\n1\n2 2 8 1 3 1\n1000.0 0.0 0.0 0.0 0.0 0.0 10.0\n";
  ASSERT_NE(text.find(elastic), std::string::npos);
  text.replace(text.find(elastic), elastic.size(), plastic);
  ZelkRun run;
  run.write("c.dts", text);
  run.write("micro_01.dts", ZelkRun::slurp(dir + "micro_01.dts"));
  const RunResult r = run.run("c.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(
      r.err.find("micro element 1 of micro_01.dts takes material 1, of law 8: the micro cell runs laws 0 "
                 "(elastic) and 4 (damage) only"),
      std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// Law 2 (sub-incremented return) on the von Mises bar of the cycle test
// (E 200000, yield 200, plastic slope 20000): pulled to 4 yield strains,
// then back to 1 in one step it does not converge; in steps of half a yield
// strain it follows the exact path, reverse yield included.
TEST(LawTable, SubincrementedLawFollowsAReversalInSmallSteps) {
  std::string text = fixture("cycle_law8_iso.dts");
  text.replace(text.find("\n2 2 8 2 3 2\n"), 13, "\n2 2 2 1 3 1\n");
  {
    ZelkRun run;
    run.write("t.dts", text);
    const RunResult r = run.run("t.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("FALTA DE CONVERGENCIA"), std::string::npos) << r.err;
    EXPECT_EQ(stressTables(run.read("t.mec.sal")).size(), 4u);
  }
  const std::string reversal = "\n1 -3.0 1.0 1e-10 30 ";
  ASSERT_NE(text.find(reversal), std::string::npos);
  text.replace(text.find(reversal), reversal.size(), "\n6 -0.5 1.0 1e-10 30 ");
  text.replace(text.find("\n8 1 1 1 1 1 13 "), 16, "\n8 1 1 1 1 1 20 ");
  ZelkRun run;
  run.write("t.dts", text);
  const RunResult r = run.run("t.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto tables = stressTables(run.read("t.mec.sal"));
  ASSERT_GE(tables.size(), 10u);
  // One-dimensional return of linear isotropic hardening, exact.
  const double E = 200000.0, h = 20000.0, ey = 200.0 / E;
  double ep = 0.0, kappa = 0.0;
  const double strains[] = {0.5, 1.5, 2.2, 4.0, 3.5, 3.0, 2.5, 2.0, 1.5, 1.0};
  for (std::size_t k = 0; k < 10; ++k) {
    double s = E * (strains[k] * ey - ep);
    const double f = std::fabs(s) - (200.0 + h * kappa);
    if (f > 0.0) {
      const double dg = f / (E + h), sg = s > 0.0 ? 1.0 : -1.0;
      ep += sg * dg, kappa += dg;
      s = E * (strains[k] * ey - ep);
    }
    for (const GaussStress& g : tables[k]) EXPECT_NEAR(g.s[3], s, 2e-3) << "increment " << k + 1;
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// The plane program's cards likewise (the two squares of the plane page's
// plastic example, the first card changed): numbers it has no law for
// (it has 0 to 14 and 21), law 7 in a static load case, and damage laws
// whose threshold slot is 0.
TEST(LawRefusals, UnrunnablePlaneCardsEndTheRunNamingTheMaterial) {
  struct Case {
    int law;
    const char* message;
  };
  const Case cases[] = {
      {16, ">>>> UNKNOWN CONSTITUTIVE LAW, MATERIAL 1 (PERFECT): law 16 is not built in the plane program"},
      {20, ">>>> UNKNOWN CONSTITUTIVE LAW, MATERIAL 1 (PERFECT): law 20 is not built in the plane program"},
      {15, ">>>> UNKNOWN CONSTITUTIVE LAW, MATERIAL 1 (PERFECT): law 15 is not built in the plane program"},
      {11,
       ">>>> DAMAGE SLOT NOT POSITIVE, MATERIAL 1 (PERFECT): law 11 takes its damage threshold from slot "
       "30, which must be above 0"},
      {7,
       ">>>> LAW 7 NEEDS A DYNAMIC LOAD CASE, MATERIAL 1: the visco-elastic law with viscous strains runs "
       "only in a dynamic load case"},
      {12,
       ">>>> DAMAGE SLOT NOT POSITIVE, MATERIAL 1 (PERFECT): law 12 takes its damage threshold from slot "
       "30, which must be above 0"},
      {21,
       ">>>> DAMAGE SLOT NOT POSITIVE, MATERIAL 1 (PERFECT): law 21 takes its damage threshold from slot "
       "30, which must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.law);
    std::string text = fixture("plane_plastic_squares.dts");
    text.replace(text.find("\n2 2 8 1 3 1\n"), 13, "\n2 2 " + std::to_string(c.law) + " 1 3 1\n");
    expectRefused(text, c.message);
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// The Lubliner-Oller card of the triaxial test (R 10, alpha 0.12, gamma 3,
// perfectly plastic, fc 200) on a unit cube under symmetry planes, its top
// moved by u in 8 increments, then (reversed) by -2u in 8 more. Uniaxial
// stress: zz = E (eps - eps_p) kept within the strengths -fc and fc / R.
// The answer of compression sits on the potential's fold (the lateral
// stresses 0).
TEST(CornerReturns, LublinerOllerCubeHoldsItsUniaxialStrengths) {
  struct Case {
    const char* name;
    double u;
    bool reversed;
  };
  const double E = 200000, fc = 200, ft = fc / 10;
  for (const Case cs : {Case{"compression", -0.004, false}, Case{"tension", 0.0004, false},
                        Case{"compression then tension", -0.004, true}})
    for (int nmatx : {1, 2, 3}) {
      SCOPED_TRACE(std::string(cs.name) + " NMATX " + std::to_string(nmatx));
      std::string text = withTangent(fixture("lubliner_oller_uniaxial.dts"), "5 5 8 1 3", nmatx);
      for (const char* node : {"5 111", "6 011", "7 101", "8 001"})
        text = replaced(text, std::string(node) + " 0.0 0.0 -0.004",
                        std::string(node) + " 0.0 0.0 " + std::to_string(cs.u));
      const std::string card =
          "8 0.125 1.0 1e-10 50 0 3 0 0 2 0 0.0 0 0 0 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
      if (cs.reversed) {
        text = replaced(text, "8 1 1 1 1 1 8 0 6", "8 1 1 1 1 1 16 0 6");
        text = replaced(text, "1 8 0 0 0 0 0 0 0 0 0.0", "1 16 0 0 0 0 0 0 0 0 0.0");
        text = replaced(text, card, card + "\n8 -0.25" + card.substr(7));
      }
      ZelkRun run;
      run.write("t.dts", text);
      const RunResult r = run.run("t.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const auto tables = stressTables(run.read("t.mec.sal"));
      ASSERT_EQ(tables.size(), cs.reversed ? 16u : 8u);
      double ep = 0.0, factor = 0.0;
      for (std::size_t k = 0; k < tables.size(); ++k) {
        factor += k < 8 ? 0.125 : -0.25;
        const double eps = factor * cs.u;
        double s = E * (eps - ep);
        if (s > ft || s < -fc) {
          s = s > ft ? ft : -fc;
          ep = eps - s / E;
        }
        for (const GaussStress& g : tables[k]) {
          EXPECT_NEAR(g.s[3], s, 1e-4) << "increment " << k + 1;
          for (int i : {0, 1, 2, 4, 5}) EXPECT_NEAR(g.s[i], 0.0, 1e-4) << "increment " << k + 1;
        }
      }
    }
}

}  // namespace
}  // namespace zelk::e2e
