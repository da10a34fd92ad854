// Perfectly plastic Drucker-Prager squares of law 8 (E 2e5, nu 0.25,
// compressive yield stress 100, friction and dilatancy 30 degrees) in plane
// stress, pulled along x with the width free and pushed back, pushed and
// pulled back, or sheared and sheared back, in ten steps each way of 1e-3
// or 2e-3 (a trial of 4.7 or 9.3 tensile strengths past the surface) under
// the variable flow (NFLUG 2) and the three tangents (NMATX). The closed
// forms: the elastic line capped at the tensile strength
// 100 * 3 (1 - sin 30) / (3 + sin 30) = 42.857 and at -100; every stress a
// sheared square takes lies on or inside the surface, on it at the ends of
// its halves; the algorithmic tangent holds a plateau in two iterations.
// (With the potential's curvature taken as von Mises's at the
// criterion's value the return cycled and stopped at such a trial.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "plane2d_pstress/increment_tables.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;
using planetest::iterations;
using planetest::stressTables;

constexpr double E = 2.0e5, NU = 0.25, S0 = 100.0, SPHI = 0.5;

enum class Path { kTension, kCompression, kShear };

struct Case {
  Path path;
  int nflug, nmatx;
  double step;  // strain of one increment
  std::string name() const {
    const char* paths[] = {"tension", "compression", "shear"};
    return std::string(paths[static_cast<int>(path)]) + " NFLUG " + std::to_string(nflug) + " NMATX " +
           std::to_string(nmatx) + " step " + std::to_string(step);
  }
};

std::string square(const Case& c) {
  std::ostringstream s;
  s.precision(17);
  s << "MEC2D\n1 0 0 0 0\nSTART1\nPRISM\n4 1 1 1 1 1 30 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 1.0 3 1 4 2 1  1 2 3 4\n1 P 1\n1 1.0\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n";
  s << "MAT1\n1\n4 4 8 " << c.nflug << " 3 " << c.nmatx << '\n';
  s << E << ' ' << NU << " 1.0 7.8 30 30 " << S0;
  for (int k = 0; k < 2; ++k) s << " 1 1 1 0 1 1";
  s << " 1 0 0 0 0 0 1 0 0 0\n100. 0.0 0 0 0 0\n0 0 0\n";
  s << NU << ' ' << E << ' ' << NU << ' ' << NU << ' ' << E << ' ' << NU << ' ' << NU << ' '
    << E / (2 * (1 + NU)) << " 0 1 1 1 1 0 0\n";
  s << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 20 0 0 0 0 0 0 0 0\nNO "
       "HEAT\n";
  // The end (or the upper side, in shear, every node held) moves by the
  // step per unit load factor.
  if (c.path == Path::kShear)
    s << "4 0\n1 11 0.0 0.0\n2 11 0.0 0.0\n3 11 " << c.step << " 0.0\n4 11 " << c.step << " 0.0\n0\n0\n";
  else
    s << "4 0\n1 11 0.0 0.0\n2 10 " << c.step << " 0.0\n3 10 " << c.step << " 0.0\n4 10 0.0 0.0\n0\n0\n";
  for (int i = 0; i < 20; ++i) {
    const double f = (i < 10) == (c.path != Path::kCompression) ? 1.0 : -1.0;
    s << "1 " << f << " 0.0 1e-06 100 3 3 0 1 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  return s.str();
}

// The Drucker-Prager value of a plane-stress state, independent of the
// program's: (sqrt(3) (3 - sin phi) sqrt(J2) + 6 sin phi p) / (3 (1 - sin
// phi)), the compressive strength on the surface.
double yieldOf(const std::vector<double>& g) {
  const double x = g[0], y = g[1], t = g[2];
  const double p = (x + y) / 3.0, J2 = (x * x - x * y + y * y) / 3.0 + t * t;
  return (std::sqrt(3.0) * (3.0 - SPHI) * std::sqrt(J2) + 6.0 * SPHI * p) / (3.0 * (1.0 - SPHI));
}

TEST(PlaneStressDruckerPrager, LargeStepsReturnUnderTheVariableFlow) {
  const double ft = S0 * 3.0 * (1.0 - SPHI) / (3.0 + SPHI);
  for (double step : {1.0e-3, 2.0e-3})
    for (Path path : {Path::kTension, Path::kCompression, Path::kShear})
      for (int nmatx : {1, 2, 3}) {
        const Case c{path, 2, nmatx, step};
        const std::string where = c.name();
        ZelkRun run;
        run.write("t.dts", square(c));
        const RunResult r = run.run("t.dts");
        ASSERT_EQ(r.status, 0) << where << "\n" << r.err;
        const std::string listing = run.read("t.mec.sal");
        const auto tables = stressTables(listing);
        ASSERT_EQ(tables.size(), 20u) << where;
        // The algorithmic tangent, the return's derivative with the
        // potential's own curvature, keeps a bar on its plateau in two
        // iterations an increment (five to seven with von Mises's curvature).
        if (nmatx == 2 && path != Path::kShear) {
          const auto its = iterations(listing);
          for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19})
            EXPECT_LE(its[i], 3) << where << " increment " << i + 1;
        }
        double s = 0.0;
        for (int i = 0; i < 20; ++i) {
          s = std::clamp(s + ((i < 10) == (path != Path::kCompression) ? E * step : -E * step), -S0, ft);
          ASSERT_EQ(tables[i].size(), 4u) << where;
          const std::string at = where + " increment " + std::to_string(i + 1);
          for (const auto& g : tables[i]) {
            EXPECT_LE(yieldOf(g), S0 * (1 + 1e-5)) << at;
            EXPECT_NEAR(g[3], 0.0, 1e-9 * S0) << at;
            if (path != Path::kShear) {
              EXPECT_NEAR(g[0], s, 1e-4 * S0) << at;
              EXPECT_NEAR(g[1], 0.0, 1e-3 * S0) << at;
              EXPECT_NEAR(g[2], 0.0, 1e-3 * S0) << at;
            } else if (i == 9 || i == 19) {
              EXPECT_NEAR(yieldOf(g), S0, 1e-4 * S0) << at;
            }
          }
        }
      }
}

}  // namespace
}  // namespace zelk
