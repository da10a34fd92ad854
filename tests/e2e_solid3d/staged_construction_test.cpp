// Elements that join a deformed structure at a later stage start without
// stress: their strain counts from the displacement of the stage they join.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/listing_compare.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

std::string card(double factor) {
  std::ostringstream s;
  s << "1 " << factor << " 1.0 1e-10 10 0 3 0 0 2 0 0.0 0 0 0 0 0 0 0";
  for (int i = 0; i < 16; ++i) s << " 0";
  return s.str() + "\n";
}

// Two unit cubes side by side (E = 1000, Poisson's ratio 0), cube 1 of
// group 1, cube 2 of group 2; bottom held, top held sideways and raised:
// by d1 in stage 1 (cube 1 alone), by d2 more in stage 2 (both cubes),
// stage 2 in `increments` equal increments.
std::string twoCubes(const char* restart, double d1, double d2, int increments, int cards) {
  std::ostringstream s;
  s.precision(17);
  s << "DOD3A\n1 0 0 0 0\n" << restart << "\nTITLE: Cube 2 joins in stage 2\n";
  s << "12 2 1 1 1 2 10 0 2 0 0 1 0 0 0\n";
  s << "1 1 0 1.0 6 1 8 2 1 1 2 5 4 7 8 11 10 0.0 0.0 0.0\n";
  s << "2 1 0 1.0 6 2 8 2 1 2 3 6 5 8 9 12 11 0.0 0.0 0.0\n";
  s << "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  for (int n = 0; n < 12; ++n) s << n + 1 << " " << n % 3 << " " << (n / 3) % 2 << " " << n / 6 << "\n";
  const double E = 1000.0;
  s << "ELASTIC\n1\n0 0 0 1 1 1\n"
    << E << " 0.0 0.0 0.0 0.0 0.0 1.0E30\n"
    << "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0 0 0\n0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n"
    << "0.0 " << E << " 0.0 0.0 " << E << " 0.0 0.0 " << E / 2 << " " << E / 2 << " " << E / 2 << "\n"
    << "0 0 0\n0 0 0 0 0 0\n1.0 1.0 1.0 1.0 1.0 1.0\n0 0\n0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\n"
    << "END_MATERIALS\nCURV,    0\n2\n";
  const auto stage = [&](int k, const char* groups, double d, int incs, int ncards) {
    s << "STAGE " << k << "\n" << groups << "\n0 " << incs << " 0 0 0 0 0 0 0 0 0.0\nEND OF LOADS\n12 0\n";
    for (int n = 1; n <= 12; ++n) s << n << " 111 0.0 0.0 " << (n > 6 ? d : 0.0) << "\n";
    s << "0\n0\n";
    for (int c = 0; c < ncards; ++c) s << card(1.0 / incs);
  };
  stage(1, "1 1", d1, 1, 1);
  stage(2, "2 1 2", d2, increments, cards);
  return s.str();
}

// The zz stresses of the last table, by element (2 x 2 x 2 points each).
std::pair<double, double> lastStresses(const std::string& listing) {
  const auto table = lastStressTable(listing);
  EXPECT_EQ(table.size(), 16u);
  double s[2] = {0.0, 0.0};
  for (const GaussStress& g : table) s[g.element - 1] += g.s[3] / 8.0;
  return {s[0], s[1]};
}

TEST(Solid3dStagedConstruction, CubeJoiningAtStageTwoCountsItsStrainFromThatStage) {
  struct Case {
    double d1, d2, s1, s2;  // hand values: E (d1 + d2) and E d2
  } cases[] = {{0.1, 0.05, 150.0, 50.0}, {0.1, 0.1, 200.0, 100.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d1) + " + " + std::to_string(c.d2));
    ZelkRun run;
    run.write("c.dts", twoCubes("START1", c.d1, c.d2, 2, 2));
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("c.mec.sal");
    const auto [s1, s2] = lastStresses(listing);
    // Print rounding of the stress table.
    EXPECT_NEAR(s1, c.s1, 1e-3);
    EXPECT_NEAR(s2, c.s2, 1e-3);
    const auto tables = stressTables(listing);
    ASSERT_EQ(tables.size(), 3u);
    // Halfway through stage 2 cube 2 carries half its stage's stress.
    double mid = 0.0;
    for (const GaussStress& g : tables[1])
      if (g.element == 2) mid += g.s[3] / 8.0;
    EXPECT_NEAR(mid, c.s2 / 2, 1e-3);

    // Stopped after stage 2's first increment and resumed: the same end.
    ZelkRun cut;
    cut.write("c.dts", twoCubes("START1", c.d1, c.d2, 2, 1));
    ASSERT_EQ(cut.run("c.dts").status, 0);
    cut.write("c.dts", twoCubes("START2", c.d1, c.d2, 2, 2));
    const RunResult again = cut.run("c.dts");
    ASSERT_EQ(again.status, 0) << again.err;
    const auto a = comparable(cut.read("c.mec.sal")), b = comparable(listing);
    EXPECT_TRUE(a == b) << firstDifference(a, b);
  }
}

}  // namespace
}  // namespace zelk::e2e
