// A plane-strain square of Mohr-Coulomb or Drucker-Prager soil (E 10000, nu
// 0.25, fc 100, 30 degrees, R 3, perfectly plastic: the apex of its cone
// at c cot(phi) = 50) pulled equally in x and y to the strain 0.01, every
// node prescribed, then unloaded by a fifth, through every law that
// integrates it. The pull is elastic to sigma_xx = 16000 eps (sigma_zz =
// 8000 eps) until the Mohr-Coulomb value 3 sigma_1 - sigma_3 reaches 100,
// goes along the edge where sigma_xx = sigma_yy to the apex and stays
// there, hydrostatic at 50; the unloading is elastic from it: -32 in plane,
// -16 out of it. The listing prints six digits (E14.6).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

std::string apexSquare(int law, int crit) {
  const double s = 0.5, R = crit == 3 ? 3.0 : (3 + s) / (3 - 3 * s);
  const double xy[8][2] = {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}};
  std::ostringstream d;
  d.precision(12);
  d << "MEC2D\n1 0 0 0 0\nSTART1\nAPEX PLANE\n8 1 1 1 1 1 10 0 2 1 0 1 0 0 0\n"
    << "1 1 0 0.0 4 1 8 2 1  1 2 3 4 5 6 7 8\n1 P 1\n1 1.0\n";
  for (int n = 0; n < 8; ++n) d << n + 1 << ' ' << xy[n][0] << ' ' << xy[n][1] << '\n';
  d << "MAT\n1\n"
    << crit << ' ' << crit << ' ' << law << " 1 3 1\n"
    << "1e4 0.25 0 0.0 30 30 100 4.0 0 0 0 1 1e9 4 0 0 0 1 1e9 " << R << " 0 0 0 0 0 " << R << " 0 0 0\n"
    << "100. 0.0 0 0 0 0\n0 0 0\n0.25 1e4 0.25 0.25 1e4 0.25 0.25 0 0 1 1 1 1 0 0\n"
    << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n2\n";
  for (const auto& [name, u, incs] : {std::tuple{"LOADS", 0.01, 10}, std::tuple{"UNLOAD", -0.002, 1}}) {
    d << name << "\n1 1\n1 " << incs << " 0 0 0 0 0 0 0 0\nNO HEAT\n8 0\n";
    for (int n = 0; n < 8; ++n) d << n + 1 << " 11 " << xy[n][0] * u << ' ' << xy[n][1] * u << '\n';
    d << "0\n0\n"
      << incs << ' ' << 1.0 / incs
      << " 0.0 0.01 100 0 3 0 0 2 0 0.0 0 0 3  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  return d.str();
}

// xx, yy, zz of the first Gauss point in every stress table.
std::vector<std::array<double, 3>> firstPointStresses(const std::string& listing) {
  std::vector<std::array<double, 3>> out;
  std::istringstream in(listing);
  std::string line;
  bool next = false;
  while (std::getline(in, line)) {
    if (line.find("XX-STRESS") != std::string::npos) {
      next = true;
      continue;
    }
    if (!next || line.find("ELEMENT NO.") != std::string::npos) continue;
    std::istringstream ls(line);
    int g, m, l;
    double s[4];
    if (ls >> g >> m >> l >> s[0] >> s[1] >> s[2] >> s[3]) out.push_back({s[0], s[1], s[3]});
    next = false;
  }
  return out;
}

TEST(PlaneApex, SquarePulledPastTheApexHoldsItAndUnloadsElastically) {
  for (int law : {1, 8, 9, 10})
    for (int crit : {3, 4}) {
      SCOPED_TRACE(testing::Message() << "law " << law << " criterion " << crit);
      ZelkRun run;
      run.write("t.dts", apexSquare(law, crit));
      const RunResult r = run.run("t.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const auto s = firstPointStresses(run.read("t.mec.sal"));
      ASSERT_EQ(s.size(), 11u);
      EXPECT_NEAR(s[1][0], 32.0, 1e-4);
      EXPECT_NEAR(s[1][2], 16.0, 1e-4);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(s[9][i], 50.0, 1e-4) << i;
        EXPECT_NEAR(s[10][i], i < 2 ? 18.0 : 34.0, 1e-4) << i;
      }
    }
}

}  // namespace
}  // namespace zelk
