// A body spun by a short pulse and then left to itself, for the programs
// that integrate in time: the pulse's load-factor table and the rigid body's
// closed form.
//
// The pulse acts for four steps of 0.005 (load factor 1 at their ends, from
// 0 at the start); from the fifth step on, `rest` of it remains (0: the body
// is left to itself). Newmark's average acceleration takes each step's load
// as the mean of its ends, so the body receives the load that rises linearly
// over the first step, holds and falls linearly over the fifth.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace zelk::e2e::spin {

constexpr double kDt = 0.005;
constexpr int kPulseSteps = 4, kSteps = 40;
// The angular acceleration the nodal forces give the rigid body at rest:
// 100 pi, so that the pulse leaves it turning at about 2 pi.
constexpr double kAlpha = 100.0 * 3.141592653589793;

inline double pulseFactor(double t) {
  const double end = (kPulseSteps + 1) * kDt;
  if (t <= kDt) return t / kDt;
  if (t <= kPulseSteps * kDt) return 1.0;
  return t < end ? (end - t) / kDt : 0.0;
}

// The table rows of the .din record: factor 1 over the pulse, then `rest`.
inline std::string pulseTable(double rest) {
  char r[40];
  std::snprintf(r, sizeof r, "%.17g 0.0\n", rest);
  std::string s;
  for (int i = 1; i <= kSteps; ++i) s += i <= kPulseSteps ? std::string("1.0 0.0\n") : std::string(r);
  return s;
}

// The angular velocity the pulse leaves a rigid body with, the forces of
// angular acceleration alpha at rest keeping their directions while it turns:
// theta'' = alpha f(t) cos(theta), integrated by fourth-order Runge-Kutta in
// steps far below the pulse's.
inline double spinAfterPulse(double alpha) {
  double th = 0.0, w = 0.0;
  const double h = kDt / 2000;
  auto acc = [&](double t, double a) { return alpha * pulseFactor(t) * std::cos(a); };
  for (int k = 0; k < 2000 * (kPulseSteps + 1); ++k) {
    const double t = k * h;
    const double k1t = w, k1w = acc(t, th);
    const double k2t = w + h / 2 * k1w, k2w = acc(t + h / 2, th + h / 2 * k1t);
    const double k3t = w + h / 2 * k2w, k3w = acc(t + h / 2, th + h / 2 * k2t);
    const double k4t = w + h * k3w, k4w = acc(t + h, th + h * k3t);
    th += h / 6 * (k1t + 2 * k2t + 2 * k3t + k4t);
    w += h / 6 * (k1w + 2 * k2w + 2 * k3w + k4w);
  }
  return w;
}

}  // namespace zelk::e2e::spin
