// The standard solid (law 6) against its closed forms, for the end-to-end
// runs of the 3D and plane programs. Held at a strain eps0 from t = 0 it
// relaxes as sigma(t) = eps0 (D_inf + (D_0 - D_inf) e^(-t/tau)); under a
// held stress s0 it creeps as eps(t) = s0/D_inf - s0 (1/D_inf - 1/D_0)
// e^(-t/tau_c), tau_c = tau D_0/D_inf.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk::e2e {

struct StandardSolid {
  double D0, Dinf, tau;
  double relaxation(double eps0, double t) const { return eps0 * (Dinf + (D0 - Dinf) * std::exp(-t / tau)); }
  double creep(double s0, double t) const {
    return s0 / Dinf - s0 * (1.0 / Dinf - 1.0 / D0) * std::exp(-t / (tau * D0 / Dinf));
  }
};

using TimeRows = std::vector<std::pair<double, double>>;

// The rows of a curve file after time 0: (time, value).
inline TimeRows curveAfterStart(const std::string& text) {
  TimeRows rows;
  for (const std::string& l : ZelkRun::lines(text)) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    double x = 0, y = 0;
    if (in >> x >> y && x > 0) rows.emplace_back(x, y);
  }
  return rows;
}

// A run's stress and strain at every increment.
struct ViscoHistory {
  TimeRows stress, strain;
};
// Runs the point held at the strain eps0 (relax) or the stress s0 over
// tEnd at the time step dt.
using ViscoRun = std::function<ViscoHistory(bool relax, double dt, double tEnd)>;

// Relaxation and creep at two time steps: the load goes on over the first
// step, not at once, so each run is off the closed form by the order of
// dt/tau of the relaxing part, and the finer step is closer. The held
// quantity stays as given; the first step carries the instantaneous
// modulus D_0 and the end of a long run the long-term one D_inf.
inline void expectStandardSolid(const StandardSolid& m, double eps0, double s0, const ViscoRun& run) {
  for (bool relax : {true, false}) {
    SCOPED_TRACE(relax ? "relaxation" : "creep");
    const double tEnd = relax ? 4.0 * m.tau : 4.0 * m.tau * m.D0 / m.Dinf;
    const double scale = relax ? eps0 * (m.D0 - m.Dinf) : s0 * (1.0 / m.Dinf - 1.0 / m.D0);
    double err[2];
    for (int k = 0; k < 2; ++k) {
      const ViscoHistory h = run(relax, (k == 0 ? 0.1 : 0.05) * m.tau, tEnd);
      const TimeRows& got = relax ? h.stress : h.strain;
      EXPECT_GT(got.size(), 10u);
      err[k] = 0.0;
      for (const auto& [t, v] : got)
        err[k] = std::max(err[k], std::fabs(v - (relax ? m.relaxation(eps0, t) : m.creep(s0, t))));
      for (const auto& [t, v] : relax ? h.strain : h.stress)
        EXPECT_NEAR(v, relax ? eps0 : s0, 1e-6 * (relax ? eps0 : s0)) << "t " << t;
    }
    EXPECT_LT(err[0], 0.1 * scale);
    EXPECT_LT(err[1], 0.6 * err[0]);
    EXPECT_LT(err[1], 0.05 * scale);
  }
  const ViscoHistory h = run(true, 0.05 * m.tau, 12.0 * m.tau);
  ASSERT_FALSE(h.stress.empty());
  EXPECT_NEAR(h.stress.front().second, m.D0 * eps0, 0.03 * m.D0 * eps0);
  EXPECT_NEAR(h.stress.back().second, m.Dinf * eps0, 1e-4 * m.Dinf * eps0);
}

}  // namespace zelk::e2e
