// A perfectly plastic Tresca square (E 2e5, nu 0.25, yield 100) of law 8 in
// plane stress: pulled along x with its width free in ten steps of 2.5e-4,
// then pushed back as far; pushed first and pulled back; and sheared. A
// uniaxial plane-stress state sits on an edge of the Tresca prism (two
// principal stresses of zero, the thickness one among them), where the
// closed form is the plateau +-100 of the uniaxial bar; the shear plateau is
// the half of it, 50, on a face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

constexpr double E = 2.0e5, NU = 0.25, S0 = 100.0, STEP = 2.5e-4;

enum class Path { kTension, kCompression, kShear };

std::string trescaSquare(Path path, int nflug, int nmatx) {
  std::ostringstream s;
  s.precision(17);
  s << "MEC2D\n1 0 0 0 0\nSTART1\nTRESCA\n4 1 1 1 1 1 30 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 1.0 3 1 4 2 1  1 2 3 4\n1 P 1\n1 1.0\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n";
  s << "MAT1\n1\n1 1 8 " << nflug << " 3 " << nmatx << '\n';
  // Straight curve of slope 0 given (slots 8 to 13 and 14 to 19), ratio 1.
  s << E << ' ' << NU << " 1.0 7.8 0 0 " << S0 << " 1 1 1 0 1 1 1 1 1 0 1 1 1 0 0 0 0 0 0 0 0 0\n";
  s << "100. 0.0 0 0 0 0\n0 0 0\n";
  s << NU << ' ' << E << ' ' << NU << ' ' << NU << ' ' << E << ' ' << NU << ' ' << NU << ' '
    << E / (2 * (1 + NU)) << " 0 1 1 1 1 0 0\n";
  s << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 20 0 0 0 0 0 0 0 0\nNO "
       "HEAT\n";
  // Unit displacement per unit load factor: the end (or the upper side, in
  // shear, every node held) moves by 4 STEP per factor 1.
  const double u = 4 * STEP;
  if (path == Path::kShear)
    s << "4 0\n1 11 0.0 0.0\n2 11 0.0 0.0\n3 11 " << u << " 0.0\n4 11 " << u << " 0.0\n0\n0\n";
  else
    s << "4 0\n1 11 0.0 0.0\n2 10 " << u << " 0.0\n3 10 " << u << " 0.0\n4 10 0.0 0.0\n0\n0\n";
  for (int i = 0; i < 20; ++i) {
    const double f = (i < 10) == (path != Path::kCompression) ? 0.25 : -0.25;
    s << "1 " << f << " 0.0 1e-06 30 3 3 0 1 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  return s.str();
}

// The in-plane stresses (xx yy xy) of every Gauss point at the end of each
// increment: the last table of its section (one is printed per iteration).
std::vector<std::vector<std::vector<double>>> stressTables(const std::string& listing) {
  std::vector<std::vector<std::vector<double>>> out;
  const std::string mark = "NUMERO DE INCREMENTO";
  for (std::size_t at = listing.find(mark); at != std::string::npos;) {
    const std::size_t next = listing.find(mark, at + 1);
    const std::string part = listing.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::vector<std::vector<double>> table;
    const std::size_t heading = part.rfind("XX-STRESS");
    if (heading != std::string::npos) {
      std::istringstream in(part.substr(heading));
      std::string line;
      std::getline(in, line);
      while (std::getline(in, line)) {
        if (line.find("ELEMENT NO.") != std::string::npos) continue;
        std::istringstream ls(line);
        double point, a, b, x, y, xy;
        if (!(ls >> point >> a >> b >> x >> y >> xy)) break;
        table.push_back({x, y, xy});
      }
    }
    out.push_back(table);
    at = next;
  }
  return out;
}

// Elastic path of the uniaxial bar (or of the sheared square) capped at
// its plateau; a reversal yields again at the opposite one.
double uniaxialStress(Path path, int increment) {
  double s = 0.0;
  const double d = (path == Path::kShear ? E / (2 * (1 + NU)) : E) * STEP;
  const double cap = path == Path::kShear ? S0 / 2 : S0;
  for (int i = 0; i <= increment; ++i) {
    const double sign = (i < 10) == (path != Path::kCompression) ? 1.0 : -1.0;
    s = std::clamp(s + sign * d, -cap, cap);
  }
  return s;
}

TEST(PlaneStressPrismEdge, TrescaBarHoldsItsPlateausThroughAReversal) {
  for (Path path : {Path::kTension, Path::kCompression, Path::kShear})
    for (int nflug : {1, 2}) {
      const std::string where = std::string(path == Path::kShear         ? "shear"
                                            : path == Path::kCompression ? "compression"
                                                                         : "tension") +
                                " NFLUG " + std::to_string(nflug);
      ZelkRun run;
      run.write("t.dts", trescaSquare(path, nflug, 2));
      const RunResult r = run.run("t.dts");
      ASSERT_EQ(r.status, 0) << where << "\n" << r.err;
      const auto tables = stressTables(run.read("t.mec.sal"));
      ASSERT_EQ(tables.size(), 20u) << where;
      for (int i = 0; i < 20; ++i) {
        const double want = uniaxialStress(path, i);
        ASSERT_EQ(tables[i].size(), 4u) << where;
        for (const auto& g : tables[i]) {
          // Six printed digits, and the residual of the equilibrium
          // iterations (a tolerance of 1e-6 of the force).
          const int k = path == Path::kShear ? 2 : 0;
          EXPECT_NEAR(g[k], want, 1e-4 * S0) << where << " increment " << i + 1;
          for (int j = 0; j < 3; ++j)
            if (j != k) {
              EXPECT_NEAR(g[j], 0.0, 1e-3 * S0) << where << " increment " << i + 1;
            }
        }
      }
    }
}

}  // namespace
}  // namespace zelk
