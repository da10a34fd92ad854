// A bar carried from one construction stage to the next: the loads a stage
// lists add to the reference load of the stages before, the load factor runs
// on across stages, and a stage whose load-continuation switch is 0 starts
// the accumulated load again from zero where it changes the reference load
// or lets a held DOF go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

// The bar of tests/data/e2e_nonlinear3d/make_data.py (staged_bar): 1 x 1 x 4,
// 200 of stress per unit load factor on its top, law 8 with the slope
// 25000 against total strain past the yield stress 200.
constexpr double kE = 200000.0, kS0 = 200.0, kLength = 4.0;
const double kH = 25000 * kE / (kE - 25000);  // slope against plastic strain

// z reactions of the four bottom nodes in the last reaction table (the
// table lists the restrained nodes only, bottom nodes 1 to 4 first).
std::vector<double> bottomReactions(const std::string& listing) {
  std::vector<double> r;
  const auto lines = ZelkRun::lines(listing);
  for (std::size_t i = 0; i + 6 < lines.size(); ++i) {
    if (lines[i] != "  REACTIONS") continue;
    r.clear();
    for (std::size_t k = i + 2; k < i + 6; ++k) r.push_back(field(lines[k], 36, 14));
  }
  return r;
}

// Stage 1 pulls the bar to 250 in one increment (unless said otherwise);
// stage 2 gives the factors of the file. The stresses of every increment, the top's final elongation
// and the bottom reactions follow in closed form from the total load the
// stage rules leave on the bar.
TEST(Nonlinear3dStages, SecondStageLoadsFollowTheAccumulatedReference) {
  const double plastic = (250 - kS0) / kH;  // plastic strain of stage 1
  struct Case {
    const char* file;
    std::vector<double> stress;  // per increment
    double top;                  // final z displacement of the top
    double support = 0;          // final load along z on bottom node 1
  };
  const Case cases[] = {
      // No new loads: the reference stays the first stage's and the stage
      // releases the bar to zero load, stress free.
      {"stages_law0_none.dts", {250, 0}, 0.0},
      // The plastic bar keeps its plastic elongation.
      {"stages_law8_none.dts", {250, 200, 0}, kLength * plastic},
      // The same loads again: the reference is twice the first; with the
      // switch 0 the stage-1 load is dropped, -1.25 x 2 x 200 remains.
      {"stages_law0_same0.dts", {250, -500}, kLength * -500 / kE},
      // With the switch 1 it is kept: 250 - 1.25 x 2 x 200.
      {"stages_law0_same1.dts", {250, -250}, kLength * -250 / kE},
      // Plastic: reverse yield hardened from 250 to 500.
      {"stages_law8_same0.dts", {250, -500}, kLength * (plastic - (500 - 250) / kH - 500 / kE)},
      // No new loads on the bar, 10 per unit factor on its held node 1: the
      // support takes that load besides the reaction carried from stage 1.
      {"stages_law0_support.dts", {250, 0}, 0.0, -1.25 * 10},
      // Stage 1 stretches the bar to 200 by its top's displacement; stage 2
      // lets the top go with factor 0: with the switch 0 the bar springs
      // back, with the switch 1 the top keeps the force that held it.
      {"stages_released0.dts", {200, 0}, 0.0},
      {"stages_released1.dts", {200, 200}, kLength * 200 / kE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    run.copy(std::string("e2e_nonlinear3d/") + c.file, "c.dts");
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("c.mec.sal");
    const auto tables = stressTables(listing);
    ASSERT_EQ(tables.size(), c.stress.size());
    // Six printed digits of values up to 500.
    for (std::size_t i = 0; i < tables.size(); ++i)
      for (const GaussStress& g : tables[i]) EXPECT_NEAR(g.s[3], c.stress[i], 1e-3) << "increment " << i + 1;
    const auto u = displacementTables(listing);
    ASSERT_EQ(u.size(), c.stress.size());
    for (int node = 17; node <= 20; ++node)
      EXPECT_NEAR(u.back()[node - 1][2], c.top, 1e-7) << "node " << node;
    // Reactions of nodes held in both stages carry over: the bottom holds
    // the whole final load.
    const auto reac = bottomReactions(listing);
    ASSERT_EQ(reac.size(), 4u);
    for (std::size_t n = 0; n < 4; ++n)
      EXPECT_NEAR(reac[n], -c.stress.back() / 4 - (n == 0 ? c.support : 0.0), 1e-3) << "node " << n + 1;
  }
}

}  // namespace
}  // namespace zelk::e2e
