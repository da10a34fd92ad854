// Plane-strain strips of a Tresca and of a Mohr-Coulomb soil run as a user
// runs them: the right edge pulled along x, sigma_yy = 0, point states
// committed between increments. The out-of-plane stress stays the
// intermediate one (nu sigma_xx), so the limit stress is the uniaxial one:
// Tresca sigma_xx = s0 (= 2 c), Mohr-Coulomb of compressive strength s0
// sigma_xx = s0 (1 - sin phi) / (1 + sin phi).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plane_data.h"
#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::incrementStresses;
using e2e::RunResult;
using e2e::ZelkRun;

constexpr double kE = 1e5, kNu = 0.3, kS0 = 200.0, kEy = kS0 / kE;

// Two plane-strain quadrilaterals 2 x 1; law `law`, yield and potential
// criterion `crit`, flow-update switch nflug, friction angle phiDeg with the
// classical strength ratio; perfectly plastic. 40 increments of eps_y / 2.
std::string strip(int law, int crit, int nflug, double phiDeg) {
  const double phi = phiDeg * std::numbers::pi / 180.0, t = std::tan(std::numbers::pi / 4 + phi / 2);
  const double R = crit == 3 ? t * t : 1.0;
  char m[1024];
  std::snprintf(m, sizeof m,
                "SOIL\n1\n%d %d %d %d 3 1\n"
                "%g %g 1.0 2.0 %g %g %g 5 2 0 0 0 0 0 0 0 0 0 0 %.12g 0 0 0 0 0 %.12g 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 %g 0\n"
                "%g %g %g %g %g %g %g 0 0 1 1 1 1 0 0\n"
                "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n"
                "0 %g\n10 %g\n",
                crit, crit, law, nflug, kE, kNu, phiDeg, phiDeg, kS0, R, R, 0.0, kNu, kE, kNu, kNu, kE, kNu,
                kNu, kS0, kS0);
  std::ostringstream s;
  s << "MEC2D\n1 0 0 0 0\nSTART1\nSTRIP\n6 2 1 1 1 1 40 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 0.0 4 1 4 2 1  1 2 5 4\n2 1 0 0.0 4 1 4 2 1  2 3 6 5\n";
  s << "1 P 1\n1 1.0\n1 0 0\n2 1 0\n3 2 0\n4 0 1\n5 1 1\n6 2 1\n" << m;
  s << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 40 0 0 0 0 0 0 0 0\n";
  const double u = 2.0 * kEy;
  s << "FIXITY\n4 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n3 10 " << u << " 0.0\n6 10 " << u << " 0.0\n0\n0\n";
  s << "40 0.5 0.0 0.0001 60 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

TEST(SoilStrip2D, PlaneStrainTensionReachesTheClosedFormLimit) {
  struct Case {
    int law, crit, nflug;
    double phiDeg;
  };
  const std::vector<Case> cases{{1, 1, 1, 0},  {1, 1, 2, 0},  {9, 1, 1, 0},  {8, 1, 2, 0},
                                {10, 1, 2, 0}, {1, 3, 2, 10}, {9, 3, 1, 10}, {8, 3, 2, 10}};
  for (const Case& c : cases) {
    const std::string what = "law " + std::to_string(c.law) + " criterion " + std::to_string(c.crit) +
                             " flow update " + std::to_string(c.nflug);
    SCOPED_TRACE(what);
    ZelkRun run;
    run.write("strip.dts", strip(c.law, c.crit, c.nflug, c.phiDeg));
    const RunResult r = run.run("strip.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = incrementStresses(run.read("strip.mec.sal"));
    ASSERT_EQ(s.size(), 40u);
    const double sp = std::sin(c.phiDeg * std::numbers::pi / 180.0);
    const double limit = kS0 * (1 - sp) / (1 + sp);
    // Elastic start: plane-strain uniaxial stress.
    EXPECT_NEAR(s[0][0], kE / (1 - kNu * kNu) * 0.5 * kEy, 1e-5 * kS0);
    for (const auto& v : s) EXPECT_LT(v[0], limit * (1 + 1e-4));
    const auto& f = s.back();  // at 20 eps_y
    EXPECT_NEAR(f[0], limit, 1e-4 * limit);
    EXPECT_NEAR(f[1], 0.0, 1e-4 * kS0);
    EXPECT_NEAR(f[3], kNu * limit, 1e-4 * limit);
  }
}

}  // namespace
}  // namespace zelk
