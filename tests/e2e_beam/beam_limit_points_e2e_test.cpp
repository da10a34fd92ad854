// Lee's frame through its snap-through and snap-back under the spherical
// arc length, against the same frame under displacement control.
//
// Two members of 120 (a column from the pinned base up to the knee, a beam
// from the knee to the pinned far end), E = 720, A = 6, I = 2, a downward
// point load at 24 from the knee; 20 two-node elements per member. On the
// reference load 1 (P L^2 / E I = 10 P) the load rises to its maximum near
// 1.86, falls through zero to its minimum near -0.95, and the vertical
// displacement of the loaded point turns back (a snap-back) on the way: no
// load control and no control of that one displacement passes both.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

using namespace beam;

constexpr int kPerMember = 20, kLoaded = kPerMember + 1 + 4;  // the node 24 from the knee

// The frame in the x-z plane, held out of it; `cards` are its increment cards.
std::string leeFrame(int increments, const std::string& cards) {
  const int nodes = 2 * kPerMember + 1;
  std::string s = "RUVUV3O\n1 1 0\nSTART1\nTITLE: Lee frame\n" + std::to_string(nodes) + " " +
                  std::to_string(2 * kPerMember) + " 1 1 1000 0 2 0 0\n";
  for (int e = 1; e <= 2 * kPerMember; ++e)
    s += std::to_string(e) + " 1 0 0.0 1 2 1 1 " + std::to_string(e) + " " + std::to_string(e + 1) + "\n";
  s += "1 1 1\n";
  for (int n = 1; n <= nodes; ++n) {
    const double x = n <= kPerMember ? 0.0 : 120.0 * (n - 1 - kPerMember) / kPerMember;
    const double z = n <= kPerMember ? 120.0 * (n - 1) / kPerMember : 120.0;
    s += std::to_string(n) + " " + num(x) + " 0 " + num(z) + "\n";
  }
  s += materialCard(1, 720.0, 0.3, 1.0) + "END_MATERIALS\nCURV,    0\n1\n";
  s += nodalLoads("POINT LOAD", increments, {{kLoaded, "0 0 -1 0 0 0"}, {nodes, "0 0 0 0 0 0"}});
  std::vector<std::pair<int, std::string>> fixed = {{1, "111101"}, {nodes, "111101"}};
  for (int n = 2; n < nodes; ++n) fixed.push_back({n, "010101"});
  return s + fixity(fixed) + cards;
}

struct State {
  double P, u, w;  // load factor, horizontal and vertical displacement of the loaded point
};

std::vector<State> path(const std::string& listing) {
  std::vector<State> v;
  const std::string key = "RESULTADOS EN LA SALIDA =";
  const auto blocks = allDisplacements(listing);
  std::size_t at = 0;
  for (const auto& b : blocks) {
    at = listing.find(key, at);
    if (at == std::string::npos) break;
    at += key.size();
    v.push_back({std::stod(listing.substr(at)), b[kLoaded - 1][0], b[kLoaded - 1][2]});
  }
  return v;
}

// Cubic through the four samples around x of y(x), x increasing.
double cubic(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(xs.size());
  std::ptrdiff_t i = std::lower_bound(xs.begin(), xs.end(), x) - xs.begin() - 2;
  i = std::clamp<std::ptrdiff_t>(i, 0, n - 4);
  double r = 0.0;
  for (std::ptrdiff_t j = i; j < i + 4; ++j) {
    double t = ys[j];
    for (std::ptrdiff_t k = i; k < i + 4; ++k)
      if (k != j) t *= (x - xs[k]) / (xs[j] - xs[k]);
    r += t;
  }
  return r;
}

std::string card(int repeat, int type, double length, int dof) {
  return std::to_string(repeat) + " 0.0 0.0 1e-6 50 0 1 0 0 2 " + std::to_string(type) + " " + num(length) +
         " " + std::to_string(kLoaded) + " " + std::to_string(dof) + " 0\n";
}

TEST(BeamArcLength, LeeFramePassesBothLimitPointsAndTheSnapBack) {
  // The independent road: the vertical displacement steps down to -55
  // (before it turns back), then the horizontal one, which goes on growing
  // through the snap-back and the minimum, steps on to 93 by halves.
  ZelkRun control;
  control.write("dc.dts", leeFrame(167, card(55, 4, -1.0, 3) + card(112, 4, 0.5, 1)));
  control.write("dc.sec", sectionFile(rectangle(-1.5, 1.5, -1.0, 1.0, 2, 4)));
  const RunResult rc = control.run("dc.dts");
  ASSERT_EQ(rc.status, 0) << rc.err;
  const auto dc = path(control.read("dc.mec.sal"));
  ASSERT_EQ(dc.size(), 167u);
  std::vector<double> byW, pByW, byU, pByU, wByU;
  for (std::size_t i = 0; i < 55; ++i) byW.push_back(-dc[i].w), pByW.push_back(dc[i].P);
  for (std::size_t i = 54; i < dc.size(); ++i)
    byU.push_back(dc[i].u), pByU.push_back(dc[i].P), wByU.push_back(dc[i].w);

  // The spherical path (type 3) and its linearisation about the increment
  // so far (type 1) alike.
  for (const int type : {3, 1}) {
    SCOPED_TRACE("arc-length type " + std::to_string(type));
    ZelkRun run;
    run.write("arc.dts", leeFrame(150, card(150, type, 5.0, 0)));
    run.write("arc.sec", sectionFile(rectangle(-1.5, 1.5, -1.0, 1.0, 2, 4)));
    const RunResult r = run.run("arc.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto arc = path(run.read("arc.mec.sal"));
    ASSERT_EQ(arc.size(), 150u);

    // Every state of the arc-length path lies on the controlled path. The
    // tolerances are a few times the cubic's error where the load falls
    // steepest in u (3e-4 in the load, 5e-3 in w, on the half steps); the
    // listing's digits and the iteration tolerance are far below them.
    bool turned = false;
    int compared = 0;
    double pMax = -1e9, pMin = 1e9, wLowest = 0.0;
    for (const State& s : arc) {
      SCOPED_TRACE("at u = " + num(s.u) + ", w = " + num(s.w));
      turned = turned || s.w < -55.0;
      if (!turned) {
        EXPECT_NEAR(s.P, cubic(byW, pByW, -s.w), 1e-3);
        ++compared;
      } else if (s.u >= byU.front() && s.u <= byU.back()) {
        EXPECT_NEAR(s.P, cubic(byU, pByU, s.u), 1e-3);
        EXPECT_NEAR(s.w, cubic(byU, wByU, s.u), 2e-2);
        ++compared;
      }
      pMax = std::max(pMax, s.P), pMin = std::min(pMin, s.P);
      wLowest = std::min(wLowest, s.w);
    }
    EXPECT_GT(compared, 120);
    EXPECT_NEAR(pMax, 1.86, 0.01);
    EXPECT_NEAR(pMin, -0.95, 0.01);
    // The loaded point went down to about -61, back up past -52, and at the
    // end is below where it turned: the whole snap-back is behind it.
    double wUp = -1e9;
    bool down = false;
    for (const State& s : arc) {
      down = down || s.w < -60.5;
      if (down) wUp = std::max(wUp, s.w);
    }
    EXPECT_LT(wLowest, -60.5);
    EXPECT_GT(wUp, -52.0);
    EXPECT_LT(arc.back().w, -62.0);
    EXPECT_GT(arc.back().P, pMin);
  }
}

}  // namespace
}  // namespace zelk::e2e
