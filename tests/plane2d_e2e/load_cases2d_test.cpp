// Reactions of a later plane load case balance the loads in force, where a
// restrained DOF's load starts again from zero (fixity switch 0, a load
// that differs from the case before's) or goes on (switch 1).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

// A unit square of plane stress (E 200000) pulled by 0.5 at nodes 2 and 3
// in every case, with `q` on node 4 along x in that case.
std::string loadCase(int keep, int increments, double factor, double q,
                     const std::vector<std::pair<int, const char*>>& held) {
  std::ostringstream s;
  s << "PULL\n1 1\n"
    << keep << ' ' << increments << " 1 0 0 0 0 0 0 0\n2\n0.5 0.0\n3\n0.5 0.0\n4\n"
    << q << " 0.0\nNO HEAT\n"
    << held.size() << " 0\n";
  for (const auto& [node, code] : held) s << node << ' ' << code << " 0.0 0.0\n";
  s << "0\n0\n"
    << increments << ' ' << factor
    << " 0.0 0.1 10 0 3 0 0 2 0 0.0 0 0 3  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// The sum of the x reactions of every increment's table.
std::vector<double> reactionSums(const std::string& listing) {
  std::vector<double> sums;
  const std::string heading = "NODO      X-REAC.";
  for (std::size_t at = listing.find(heading); at != std::string::npos; at = listing.find(heading, at + 1)) {
    std::istringstream in(listing.substr(listing.find('\n', at) + 1));
    std::string line;
    double sum = 0.0;
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      int node = 0;
      double rx = 0, ry = 0;
      if (!(ls >> node >> rx >> ry)) break;
      sum += rx;
    }
    sums.push_back(sum);
  }
  return sums;
}

// Node 4 carries 0.3 in the first case and 0.6 in the second (two
// increments of 0.5), held along x throughout or only in the second case.
// With the switch 0 its load starts again: in force 0.3, then 0.3 and 0.6;
// with 1 it goes on: 0.3, 0.6, 0.9. The pull of nodes 2 and 3 is the same
// in both cases and goes on: 1, 1.5, 2.
TEST(LoadCases2D, ReactionsBalanceTheLoadsInForceAtARestrainedDof) {
  const std::string head =
      "MEC2D      one square, two load cases\n1 0 0 0 0\nSTART1\nTITLE: square\n"
      "4 1 1 1 1 1 5 0 2 0 2 1 0 0 0\n1 1 0 0.0 3 1 4 2 1  1 2 3 4\n1 P 1\n1 1.0\n"
      "1 0.0 0.0\n2 1.0 0.0\n3 1.0 1.0\n4 0.0 1.0\n"
      "STEEL\n1\n2 2 0 1 3 1\n"
      "200000 0.3 1 0.0 0. 0. 0 4.0 0 0 0 1 1e9 4 0 0 0 1 1e9 1 0 0 0 0 0 0 0 0 0\n"
      "100. 0.0 0 0 0 0\n0 0 0\n0.3 200000 0.3 0.3 200000 0.3 0.3 0 0 1 1 1 1 0 0\n"
      "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n2\n";
  const std::vector<std::pair<int, const char*>> held{{1, "11"}, {4, "10"}}, heldLater{{1, "11"}, {2, "01"}},
      heldBoth{{1, "11"}, {2, "01"}, {4, "10"}};
  struct Case {
    int keep;
    bool heldFirst;
    std::vector<double> node4;  // its load in force at the three increments
  };
  const std::vector<Case> cases{
      {0, true, {0.3, 0.3, 0.6}}, {1, true, {0.3, 0.6, 0.9}}, {0, false, {0.3, 0.3, 0.6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keep) + (c.heldFirst ? ", held in both cases" : ", held in the second"));
    const ZelkRun run;
    run.write("lc.dts", head + loadCase(0, 1, 1.0, 0.3, c.heldFirst ? held : heldLater) +
                            loadCase(c.keep, 2, 0.5, 0.6, c.heldFirst ? held : heldBoth));
    const RunResult r = run.run("lc.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> sums = reactionSums(run.read("lc.mec.sal"));
    ASSERT_EQ(sums.size(), 3u);
    const double pull[3] = {1.0, 1.5, 2.0};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sums[i], -(pull[i] + c.node4[i]), 1e-9) << "increment " << i + 1;
  }
}

// Two squares stacked, the left edge held along x (nodes 1, 4, 6), pulled
// by 0.25, 0.5, 0.25 at nodes 2, 3, 5 in both cases, and pressed by p on
// the upper square's left side: 0.2 in the first case, 0.4 in the second.
// Node 4's reaction rides on the lower square's load, whose share there
// does not change: only the upper square's pressure starts again (switch
// 0), in force 0.2, then 0.2 and 0.4, while the pull goes on (1, 1.5, 2).
TEST(LoadCases2D, ALoadThatStartsAgainOnAnElementBesideTheReactionsCarrier) {
  const std::string head =
      "MEC2D      two squares\n1 0 0 0 0\nSTART1\nTITLE: squares\n"
      "6 2 1 1 1 1 5 0 2 0 2 1 0 0 0\n1 1 0 0.0 3 1 4 2 1  1 2 3 4\n2 1 0 0.0 3 1 4 2 1  4 3 5 6\n1 P 1\n1 "
      "1.0\n"
      "1 0.0 0.0\n2 1.0 0.0\n3 1.0 1.0\n4 0.0 1.0\n5 1.0 2.0\n6 0.0 2.0\n"
      "STEEL\n1\n2 2 0 1 3 1\n"
      "200000 0.3 1 0.0 0. 0. 0 4.0 0 0 0 1 1e9 4 0 0 0 1 1e9 1 0 0 0 0 0 0 0 0 0\n"
      "100. 0.0 0 0 0 0\n0 0 0\n0.3 200000 0.3 0.3 200000 0.3 0.3 0 0 1 1 1 1 0 0\n"
      "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n2\n";
  auto loadCase = [](int increments, double factor, double p) {
    std::ostringstream s;
    s << "PULL\n1 1\n0 " << increments
      << " 1 0 1 0 0 0 0 0\n2\n0.25 0.0\n3\n0.5 0.0\n5\n0.25 0.0\n6\n0.0 0.0\n"
      << "1\n2\n6 4\n"
      << p << " 0.0 " << p << " 0.0\nNO HEAT\n3 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n6 10 0.0 0.0\n0\n0\n"
      << increments << ' ' << factor
      << " 0.0 0.1 10 0 3 0 0 2 0 0.0 0 0 3  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    return s.str();
  };
  const ZelkRun run;
  run.write("two.dts", head + loadCase(1, 1.0, 0.2) + loadCase(2, 0.5, 0.4));
  const RunResult r = run.run("two.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> sums = reactionSums(run.read("two.mec.sal"));
  ASSERT_EQ(sums.size(), 3u);
  const double inForce[3] = {1.2, 1.7, 2.4};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(sums[i], -inForce[i], 1e-9) << "increment " << i + 1;
}

}  // namespace
}  // namespace zelk
