// Mohr-Coulomb (30 degrees, strength ratio 3) and Drucker-Prager squares of
// the explicit plane laws 1, 2, 9 and 14 and of law 8 (E 2e5, nu 0.25, yield
// stress 100), every node moved to a homogeneous compression ten times the
// yield strain and back: hydrostatic in axisymmetry (e_rr = e_zz = e_tt),
// equal biaxial in plane strain. Both criteria's values fall below zero
// there: the points stay elastic, at 3 K e (axisymmetry) or 2 (lambda + G) e
// in plane and 2 lambda e across it (plane strain), without plastic strain.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

constexpr double E = 2.0e5, NU = 0.25, S0 = 100.0, STEP = 1e-3;

std::string square(int crit, int law, int kind, double ex = -STEP, double ey = -STEP,
                   const std::vector<double>& factors = {1, 1, 1, 1, 1, -1, -1, -1, -1, -1},
                   double gxy = 0.0) {
  const double r = crit == 3 ? 3.0 : 1.0;
  std::ostringstream s;
  s.precision(17);
  s << "MEC2D\n1 0 0 0 0\nSTART1\nPRISM\n4 1 1 1 1 1 30 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 1.0 " << kind << " 1 4 2 1  1 2 3 4\n1 P 1\n1 1.0\n1 1 0\n2 2 0\n3 2 1\n4 1 1\n";
  s << "MAT1\n1\n" << crit << ' ' << crit << ' ' << law << " 2 3 2\n";
  s << E << ' ' << NU << " 1.0 7.8 30 30 " << S0;
  for (int k = 0; k < 2; ++k) s << " 1 1 " << r << " 0 1 1";
  s << ' ' << r << " 0 0 0 0 0 " << r << " 0 0 0\n";
  s << "100. 0.0 0 0 0 0\n0 0 0\n";
  s << NU << ' ' << E << ' ' << NU << ' ' << NU << ' ' << E << ' ' << NU << ' ' << NU << ' '
    << E / (2 * (1 + NU)) << " 0 1 1 1 1 0 0\n";
  s << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 " << factors.size()
    << " 0 0 0 0 0 0 0 0\nNO HEAT\n";
  // Every node of the square [1, 2] x [0, 1] at u = (ex x + gxy y, ey y)
  // per unit load factor: in axisymmetry the hoop strain u_r / r is ex too
  // (without shear).
  s << "4 0\n";
  const double xy[4][2] = {{1, 0}, {2, 0}, {2, 1}, {1, 1}};
  for (int n = 0; n < 4; ++n)
    s << n + 1 << " 11 " << ex * xy[n][0] + gxy * xy[n][1] << ' ' << ey * xy[n][1] << '\n';
  s << "0\n0\n";
  for (double f : factors)
    s << "1 " << f << " 0.0 1e-06 100 3 3 0 1 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// The first Gauss point's stresses and equivalent plastic strain at the end
// of each increment.
std::vector<std::vector<double>> firstPoint(const std::string& listing) {
  std::vector<std::vector<double>> out;
  const std::string mark = "NUMERO DE INCREMENTO";
  for (std::size_t at = listing.find(mark); at != std::string::npos;) {
    const std::size_t next = listing.find(mark, at + 1);
    const std::string part = listing.substr(at, next == std::string::npos ? std::string::npos : next - at);
    const std::size_t heading = part.rfind("-STRESS");
    std::vector<double> v;
    if (heading != std::string::npos) {
      std::istringstream in(part.substr(heading));
      std::string line;
      std::getline(in, line);
      std::getline(in, line);  // element line
      std::getline(in, line);
      std::istringstream ls(line);
      double p, a, b, x;
      ls >> p >> a >> b;
      while (ls >> x) v.push_back(x);
    }
    out.push_back(v);
    at = next;
  }
  return out;
}

TEST(PlaneExplicitLaws, CompressionDeepInsideAPressureSensitiveSurfaceStaysElastic) {
  const double G = E / (2 * (1 + NU)), L = 2 * G * NU / (1 - 2 * NU), K = L + 2 * G / 3;
  for (int law : {1, 2, 9, 14, 8})
    for (int crit : {3, 4})
      for (int kind : {4, 5}) {
        const std::string where = "law " + std::to_string(law) + " criterion " + std::to_string(crit) +
                                  " type " + std::to_string(kind);
        e2e::ZelkRun run;
        run.write("t.dts", square(crit, law, kind));
        const e2e::RunResult r = run.run("t.dts");
        ASSERT_EQ(r.status, 0) << where << "\n" << r.err;
        const auto points = firstPoint(run.read("t.mec.sal"));
        ASSERT_EQ(points.size(), 10u) << where;
        for (int i = 0; i < 10; ++i) {
          const double e = -STEP * (i < 5 ? i + 1 : 9 - i);
          const double in = kind == 5 ? 3 * K * e : 2 * (L + G) * e, across = kind == 5 ? in : 2 * L * e;
          const auto& g = points[i];
          ASSERT_EQ(g.size(), 8u) << where;
          const std::string at = where + " increment " + std::to_string(i + 1);
          EXPECT_NEAR(g[0], in, 1e-5 * S0) << at;
          EXPECT_NEAR(g[1], in, 1e-5 * S0) << at;
          EXPECT_NEAR(g[2], 0.0, 1e-5 * S0) << at;
          EXPECT_NEAR(g[3], across, 1e-5 * S0) << at;
          EXPECT_EQ(g[7], 0.0) << at;  // equivalent plastic strain
        }
      }
}

// Law 2 in plane strain pulled along x (the other strains held) to the
// Mohr-Coulomb apex and pushed back into compression: every step runs, and
// its sub-incremented stress stays on or inside the surface (an elastic
// iteration that left the yield value where the last one had put it divided
// by zero).
TEST(PlaneExplicitLaws, SubIncrementedMohrCoulombTurnsBackFromTheApex) {
  e2e::ZelkRun run;
  run.write("t.dts", square(3, 2, 4, STEP, 0.0, {1, 1, 1, -1, -1, -1, -1, -1, -1, 1, 1, 1}));
  const e2e::RunResult r = run.run("t.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto points = firstPoint(run.read("t.mec.sal"));
  ASSERT_EQ(points.size(), 12u);
  for (const auto& g : points) {
    ASSERT_EQ(g.size(), 8u);
    // 3 s_max - s_min (30 degrees, R 3), the in-plane stresses principal.
    const double hi = std::max({g[0], g[1], g[3]}), lo = std::min({g[0], g[1], g[3]});
    EXPECT_LE(3 * hi - lo, S0 * (1 + 1e-3));
  }
}

// Plane-stress Tresca and Mohr-Coulomb squares of laws 1, 9 and 14 sheared,
// or stretched in one direction while pushed in the other and sheared,
// there and back: they take law 8's principal return with the thickness
// stress held at zero, and its stresses. (Integrated on the solid's
// components, the secant on the thickness strain met the stress where that
// strain turns the faces and stopped, "PLANE STRESS NOT REACHED".)
TEST(PlaneExplicitLaws, PlaneStressPrismPointsReturnAsLaw8) {
  const std::vector<double> factors = {1, 1, 1, -1, -1, -1, -1, -1, -1, 1, 1, 1};
  struct Strain {
    double ex, ey, gxy;
  };
  for (int crit : {1, 3})
    for (const Strain e : {Strain{0, 0, 2 * STEP}, Strain{-STEP, STEP / 2, STEP}})
      for (int law : {8, 1, 9, 14}) {
        static std::vector<std::vector<double>> want;
        const std::string where = "law " + std::to_string(law) + " criterion " + std::to_string(crit) +
                                  " shear " + std::to_string(e.gxy);
        e2e::ZelkRun run;
        run.write("t.dts", square(crit, law, 3, e.ex, e.ey, factors, e.gxy));
        const e2e::RunResult r = run.run("t.dts");
        ASSERT_EQ(r.status, 0) << where << "\n" << r.err;
        const auto points = firstPoint(run.read("t.mec.sal"));
        ASSERT_EQ(points.size(), factors.size()) << where;
        if (law == 8) {
          want = points;
          continue;
        }
        for (std::size_t i = 0; i < points.size(); ++i)
          for (int k : {0, 1, 2})
            EXPECT_NEAR(points[i][k], want[i][k], 1e-6 * S0) << where << " increment " << i + 1 << " " << k;
      }
}

}  // namespace
}  // namespace zelk
