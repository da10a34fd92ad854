// "ACOP2D" runs as a user runs it. The plane program runs every problem
// uncoupled: an "ACOP2D" plate takes the mechanical road of "MEC2D", its
// loads blocks carry the thermal sub-blocks that are read and kept out of
// the mechanical loads, and its fixity blocks end with the two thermal
// counts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_data.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::lastBlock;
using e2e::RunResult;
using e2e::ZelkRun;

constexpr double kE = 2.0e5, kNu = 0.3, kThick = 0.5, kStress = 40.0;

// Two plane-stress squares side by side, 2 x 1, pulled along x by kStress
// on the right edge; the left edge slides in y, node 1 is pinned.
// `thermal` is the thermal part of the loads block after its title, with
// its three flags; `counts` the two thermal counts of the fixity block.
std::string plate(const char* type, const char* flags, const std::string& thermal,
                  const std::string& counts) {
  std::ostringstream s;
  s << type << "\n0 0 0 0 0\nSTART1\nPLATE\n6 2 1 1 1 1 1 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 0.0 3 1 4 2 1  1 2 5 4\n2 1 0 0.0 3 1 4 2 1  2 3 6 5\n";
  s << "1 P 1\n1 1.0\n";
  s << "1 0 0\n2 1 0\n3 2 0\n4 0 1\n5 1 1\n6 2 1\n";
  s << e2e::elasticCard(1, kE, kNu, kThick) << "END_MATERIALS\nCURV,    0\n1\n";
  const double f = kStress * kThick / 2;  // consistent forces of the right edge
  s << "LOAD CASE\n1 1\n1 1 1 0 0 0 0 " << flags << "\n3\n" << f << " 0\n6\n" << f << " 0\n";
  s << "HEAT\n" << thermal;
  s << "2 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n" << counts;
  s << "1 1.0 0.0 0.1 10 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

TEST(ThermoMechanicalPlate, RunsTheMechanicalRoadWithItsThermalRecordsRead) {
  // Nodal heat loads (the list ends on the last node), a heat generation
  // and a heated side: read, and no force on the plate.
  const std::string heat = "5\n100.0\n6\n0.0\n50.0\n1\n2\n3 6\n10.0 10.0\n";
  struct Case {
    const char* name;
    const char* type;
    const char* flags;
    std::string thermal;
  };
  const std::vector<Case> cases = {
      {"mechanical", "MEC2D", "0 0 0", ""},
      {"thermo-mechanical, no heat", "ACOP2D", "0 0 0", ""},
      {"thermo-mechanical, heat loads", "ACOP2D", "1 1 1", heat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("plate.dts", plate(c.type, c.flags, c.thermal, "0\n0\n"));
    const RunResult r = run.run("plate.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string l = run.read("plate.mec.sal");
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
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  };
  std::string noTitle = plate("ACOP2D", "0 0 0", "", "0\n0\n");
  noTitle = noTitle.substr(0, noTitle.find("HEAT\n"));  // the file ends before the thermal title
  std::string noCounts = plate("ACOP2D", "0 0 0", "", "");
  noCounts = noCounts.substr(0, noCounts.rfind("1 1.0"));  // fixity block without its thermal counts
  std::string shortHeat = plate("ACOP2D", "1 0 0", "5\n100.0\n", "");
  shortHeat = shortHeat.substr(0, shortHeat.find("2 0\n1 11"));  // heat loads never reach the last node
  const std::vector<Case> cases = {
      {"thermal title", noTitle, "thermal title"},
      {"thermal counts", noCounts, "thermal restrained-node count"},
      {"heat load list", shortHeat, "thermal load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("plate.dts", c.data);
    const RunResult r = run.run("plate.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace zelk
