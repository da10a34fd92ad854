// The elastica of a cantilever under an end force of fixed direction,
// normal to its axis at the start.
#pragma once

#include <cmath>
#include <utility>

namespace zelk::testsupport {

// Tip of the elastica of a cantilever under an end force of fixed direction
// normal to its axis, P L^2 / EI = alpha: EI theta'' = -P cos(theta),
// theta(0) = 0, theta'(L) = 0, shot on theta'(0) with a fourth-order
// Runge-Kutta march. Returns (shortening / L, deflection / L).
inline std::pair<double, double> elastica(double alpha) {
  const int n = 4000;
  auto march = [&](double k0, double& x, double& y) {
    double th = 0.0, k = k0, h = 1.0 / n;
    x = y = 0.0;
    for (int i = 0; i < n; ++i) {
      auto f = [&](double t, double kk, double& dt, double& dk, double& dx, double& dy) {
        dt = kk;
        dk = -alpha * std::cos(t);
        dx = std::cos(t);
        dy = std::sin(t);
      };
      double a[4], b[4], c[4], d[4];
      f(th, k, a[0], a[1], a[2], a[3]);
      f(th + 0.5 * h * a[0], k + 0.5 * h * a[1], b[0], b[1], b[2], b[3]);
      f(th + 0.5 * h * b[0], k + 0.5 * h * b[1], c[0], c[1], c[2], c[3]);
      f(th + h * c[0], k + h * c[1], d[0], d[1], d[2], d[3]);
      th += h / 6 * (a[0] + 2 * b[0] + 2 * c[0] + d[0]);
      k += h / 6 * (a[1] + 2 * b[1] + 2 * c[1] + d[1]);
      x += h / 6 * (a[2] + 2 * b[2] + 2 * c[2] + d[2]);
      y += h / 6 * (a[3] + 2 * b[3] + 2 * c[3] + d[3]);
    }
    return k;  // theta'(1), to vanish
  };
  double lo = 0.0, hi = alpha, x, y;
  for (int it = 0; it < 100; ++it) {
    const double mid = 0.5 * (lo + hi);
    (march(mid, x, y) > 0.0 ? hi : lo) = mid;
  }
  march(0.5 * (lo + hi), x, y);
  return {1.0 - x, y};
}

}  // namespace zelk::testsupport
