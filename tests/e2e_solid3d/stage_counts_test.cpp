// Stage and composite counts of the 3D program: neither is held to the
// number of elements, and a run of no stage is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

// The unit cube (E = 1000, Poisson's ratio 0) of composite 2 in a library
// of two, in element group 1 of two, pulled by f = 2.5 on each top node in
// `stages` stages of factor 1 each (a stage that lists no loads applies the
// earlier ones again).
std::string oneElementInStages(int stages) {
  std::string d = cubeModel("One element in stages", 10, 1000.0, 0.0);
  d.replace(d.find("8 1 1 1 1 1 10"), 14, "8 1 2 1 1 2 10");
  d.replace(d.find("1 1 0 1.0 6 1 8"), 15, "1 2 0 1.0 6 1 8");
  const std::string composite = "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  d.replace(d.find(composite), composite.size(), composite + "2 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n");
  d.replace(d.find("CURV,    0\n1\n"), 13, "CURV,    0\n" + std::to_string(stages) + "\n");
  for (int s = 1; s <= stages; ++s) {
    d += "STAGE " + std::to_string(s) + "\n2 1 2\n0 1 " + (s == 1 ? "1" : "0") + " 0 0 0 0 0 0 0 0.0\n";
    if (s == 1) d += topLoads(2.5);
    d += "END OF LOADS\n4 0\n";
    for (int n = 1; n <= 4; ++n) d += std::to_string(n) + " 111 0.0 0.0 0.0\n";
    d += "0\n0\n" + card(1.0, 1);
  }
  return d;
}

TEST(Solid3dStageCounts, OneElementRunsTwoStagesOfALibraryOfComposites) {
  ZelkRun run;
  run.write("c.dts", oneElementInStages(2));
  const RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto tables = displacementTables(run.read("c.mec.sal"));
  ASSERT_EQ(tables.size(), 2u);
  // The top moves by 4 f lambda / E, lambda 1 then 2.
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(tables[k][6][2], 4 * 2.5 * (k + 1) / 1000.0, 1e-9) << k + 1;
}

TEST(Solid3dStageCounts, RunOfNoStageIsRefused) {
  ZelkRun run;
  run.write("c.dts", oneElementInStages(0));
  const RunResult r = run.run("c.dts");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("c.dts, line "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("stage count 0 in the record after the curve block: at least 1 stage expected"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace zelk::e2e
