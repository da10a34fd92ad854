// Mohr-Coulomb and Drucker-Prager cubes pulled past the apex of their cones
// in hydrostatic tension, equally in three directions and with a small
// deviator, then unloaded, through every law that integrates them and with
// every tangent. Every node's displacement is prescribed, so that the
// apex's lack of stiffness needs no support. The cubes of the solids page's
// triaxial example (E 10000, nu 0.25, fc 100, 30 degrees, R 3, perfectly
// plastic) have their apex at c cot(phi) = fc / (R - 1) = 50; the listing
// prints six digits (E14.6).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

constexpr double kBulk = 10000.0 / 1.5, kLame = 4000.0, kShear = 4000.0, kApex = 50.0;

// The triaxial example's header and materials with the law and the tangent
// nmatx, then stages whose prescribed displacements move the faces x = 1,
// y = 1, z = 1 of each cube by (u, u, w) over their increments.
std::string apexModel(int law, int nmatx, const std::vector<std::array<double, 3>>& stages) {
  std::ostringstream s;
  s << "DOD3A      Apex pull\n1 0 0 0 0\nSTART1\nTITLE: Apex pull\n16 2 2 1 2 1 40 0 6 0 2 1 0 0 0\n"
       "1 1 0 1.0 6 1 8 2 1 1 2 4 3 5 6 8 7 0.0 0.0 0.0\n2 2 0 1.0 6 1 8 2 1 9 10 12 11 13 14 16 15 0.0 0.0 "
       "0.0\n"
       "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n2 1\nP 1.0 0.0 0.0 0.0\n1 2 1.0\n";
  for (int base : {0, 8})
    for (int k = 0; k < 8; ++k)
      s << base + k + 1 << " " << (k & 1) + (base ? 2 : 0) << ".0 " << ((k >> 1) & 1) << ".0 "
        << ((k >> 2) & 1) << ".0\n";
  const char* rest =
      " LAW 1 3 NMATX\n10000.0 0.25 0.0 0.0 30.0 30.0 100.0\n1 1 1 0 1 0\n1 1 1 0 1 0\nR 0 0\n0 0 0\nG 0 0 "
      "0\n"
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n0.25 10000.0 0.25 0.25 10000.0 0.25 0.25 4000 4000 4000\n0 0 0\n"
      "0 0 0 0 0 0\n1.0 1.0 1.0 1.0 1.0 1.0\n0 0\n0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\n";
  for (int crit : {3, 4}) {
    std::string card = rest;
    card.replace(card.find("NMATX"), 5, std::to_string(nmatx));
    card.replace(card.find("LAW"), 3, std::to_string(law));
    card.replace(card.find("R 0"), 1, crit == 3 ? "3.0" : "1.0");
    card.replace(card.find("G 0"), 1, crit == 3 ? "3.0" : "0");
    s << (crit == 3 ? "MOHR-COULOMB\n1\n" : "DRUCKER-PRAGER\n2\n") << crit << " " << crit << card;
  }
  s << "END_MATERIALS\nCURV,    0\n" << stages.size() << "\n";
  for (std::size_t k = 0; k < stages.size(); ++k) {
    const int ninc = static_cast<int>(stages[k][2]);
    s << "STAGE " << k + 1 << "\n1 1\n"
      << (k ? 1 : 0) << " " << ninc << " 0 0 0 0 0 0 0 0 0.0\nEND OF LOADS\n16 0\n";
    for (int base : {0, 8})
      for (int n = 0; n < 8; ++n)
        s << base + n + 1 << " 111 " << (n & 1) * stages[k][0] << " " << ((n >> 1) & 1) * stages[k][0] << " "
          << ((n >> 2) & 1) * stages[k][1] << "\n";
    s << "0\n0\n"
      << ninc << " " << 1.0 / ninc
      << " 1.0 1e-08 50 0 3 0 0 2 0 0.0 0 0 0 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  return s.str();
}

// The plastic strains (xx, yy, xy, zz, xz, yz) of every point of the
// listing's plastic strain tables, one table per printed increment.
std::vector<std::vector<std::array<double, 6>>> plasticTables(const std::string& listing) {
  const auto lines = ZelkRun::lines(listing);
  std::vector<std::vector<std::array<double, 6>>> tables;
  for (std::size_t start = 0; start < lines.size(); ++start) {
    if (lines[start].rfind("0 G.P.      XX-STRAIP", 0) != 0) continue;
    std::vector<std::array<double, 6>> t;
    for (std::size_t i = start + 1; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.find("ELEMENT NO.") != std::string::npos) continue;
      if (l.size() < 8 + 10 * 14 || l[2] != ' ') break;
      std::array<double, 6> e;
      for (int k = 0; k < 6; ++k) e[k] = field(l, 8 + 14 * k, 14);
      t.push_back(e);
    }
    tables.push_back(t);
  }
  return tables;
}

// Pulled to u = 0.005 (w = u, or 5 per cent more) in 10 increments: elastic
// to the apex at p = 50 (u = 50 / (3 K) = 0.0025 equally pulled), then held
// there, the plastic strain the strain beyond 50 / (3 K) on each axis (its
// volume 3 u_mean - 50 / K). Unloaded by a fifth, then to no strain, the
// stress is elastic from the apex: 50 + lambda tr(de) + 2 G de, then
// -(lambda tr(ep) + 2 G ep).
TEST(ApexReturns, CubesPulledPastTheApexHoldItAndUnloadElastically) {
  for (double ratio : {1.0, 1.05})
    for (int law : {1, 8, 9, 10})
      for (int nmatx : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "w / u " << ratio << " law " << law << " NMATX " << nmatx);
        const double u = 0.005, w = u * ratio;
        ZelkRun run;
        run.write("t.dts",
                  apexModel(law, nmatx, {{u, w, 10}, {-0.2 * u, -0.2 * w, 1}, {-0.8 * u, -0.8 * w, 2}}));
        const RunResult r = run.run("t.dts");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string listing = run.read("t.mec.sal");
        const auto tables = stressTables(listing);
        const auto plastic = plasticTables(listing);
        ASSERT_EQ(tables.size(), 13u);
        ASSERT_EQ(plastic.size(), 13u);
        if (ratio == 1.0) {
          for (std::size_t k = 0; k < 10; ++k)
            for (const GaussStress& g : tables[k])
              for (int i : {0, 1, 3}) EXPECT_NEAR(g.s[i], std::min(10.0 * (k + 1), kApex), 1e-4) << k + 1;
        }
        const double eps[3] = {u, u, w},
                     ep[3] = {u - kApex / (3 * kBulk), u - kApex / (3 * kBulk), w - kApex / (3 * kBulk)};
        const double trp = ep[0] + ep[1] + ep[2];
        EXPECT_NEAR(trp, 2 * u + w - kApex / kBulk, 1e-12);
        const int comp[3] = {0, 1, 3};
        ASSERT_EQ(tables[9].size(), 16u);
        ASSERT_EQ(plastic[9].size(), 16u);
        for (std::size_t p = 0; p < 16; ++p) {
          for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(tables[9][p].s[comp[i]], kApex, 1e-4) << p;
            EXPECT_NEAR(plastic[9][p][comp[i]], ep[i], 1e-8) << p;
            const double de = -0.2 * eps[i], tr = -0.2 * (2 * u + w);
            EXPECT_NEAR(tables[10][p].s[comp[i]], kApex + kLame * tr + 2 * kShear * de, 1e-4) << p;
            EXPECT_NEAR(tables[12][p].s[comp[i]], -(kLame * trp + 2 * kShear * ep[i]), 1e-4) << p;
            for (std::size_t k : {10u, 12u}) EXPECT_EQ(plastic[k][p][comp[i]], plastic[9][p][comp[i]]) << p;
          }
          for (int i : {2, 4, 5}) {
            EXPECT_NEAR(tables[9][p].s[i], 0.0, 1e-4) << p;
            EXPECT_NEAR(plastic[9][p][i], 0.0, 1e-8) << p;
          }
        }
      }
}

}  // namespace
}  // namespace zelk::e2e
