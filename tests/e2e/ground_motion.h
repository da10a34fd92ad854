// Ground motion of one degree of freedom for whole runs: the accelerogram
// block of a dynamic data file and the closed forms it is held against.
//
// A system of stiffness k and mass m = k / omega^2 under the load + m a(t)
// of a record value a(t), from rest, moves relative to its base by
//   step a0:          u = (a0 / omega^2)(1 - cos omega t)
//   a0 sin(W t):      u = a0 / (omega^2 - W^2) (sin W t - (W / omega) sin omega t).
// The runs take omega^2 = 50 (period 0.889) and the time step 0.01 (T/89):
// Newmark's average acceleration errs by a few tenths of a percent of the
// peak over 200 steps.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::e2e::ground {

constexpr double kDt = 0.01, kOmega2 = 50.0;
constexpr int kSteps = 200;

struct Record {
  const char* name;
  std::function<double(double)> a, exact;
};

// The step 2 and the harmonic record 2 sin 6t.
inline std::vector<Record> records() {
  const double w = std::sqrt(kOmega2), a0 = 2.0, W = 6.0;
  return {
      {"step", [=](double) { return a0; }, [=](double t) { return a0 / kOmega2 * (1 - std::cos(w * t)); }},
      {"sine", [=](double t) { return a0 * std::sin(W * t); },
       [=](double t) { return a0 / (kOmega2 - W * W) * (std::sin(W * t) - W / w * std::sin(w * t)); }},
  };
}

// The accelerogram block: the record in component dir (0 or 1) at `per`
// points per time step, scale 1, resampled.
inline std::string accelerogram(int per, int dir, const std::function<double(double)>& a) {
  std::ostringstream s;
  s.precision(17);
  const int points = kSteps * per + 1;
  s << points << " 1.0 1\nRECORD\n";
  for (int i = 0; i < points; ++i) {
    const double t = i * kDt / per;
    s << t << " " << (dir == 0 ? a(t) : 0.0) << " " << (dir == 1 ? a(t) : 0.0) << "\n";
  }
  return s.str();
}

// The dynamic data record of an accelerogram stage of kSteps steps of dt
// with `rows` table rows: lumped mass, no damping, Newmark 1/4 and 1/2,
// output at every step.
inline std::string dynamicRecord(int rows, double dt = kDt) {
  std::ostringstream s;
  s << "1 " << dt << " " << rows << " " << kSteps << " 2 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
  return s.str();
}

// The largest difference from f times the closed form over the steps, as a
// fraction of its peak; u[n - 1] is the value at step n. A load of f m a
// (a mass matrix that couples the node to its base) takes f.
inline double relativeError(const std::vector<double>& u, const std::function<double(double)>& exact,
                            double f = 1.0) {
  double err = 0.0, peak = 0.0;
  for (std::size_t n = 1; n <= u.size(); ++n) {
    const double x = f * exact(static_cast<double>(n) * kDt);
    err = std::max(err, std::abs(u[n - 1] - x));
    peak = std::max(peak, std::abs(x));
  }
  return err / peak;
}

// The refusal of table rows short of the steps, as standard error says it.
inline std::string rowsRefusal(int rows) {
  return "table rows (item 3 of the dynamic data record) " + std::to_string(rows) + " do not cover the " +
         std::to_string(kSteps) + " time steps";
}

// Time steps a stage cannot have, with the refusal standard error gives:
// the record's step and the card's, each not positive or the two apart.
struct StepCase {
  const char* name;
  double record, card;
  const char* refusal;
};
inline std::vector<StepCase> stepCases() {
  return {
      {"record step 0", 0.0, kDt, "time step (item 2 of the dynamic data record) 0 is not positive"},
      {"record step negative", -kDt, kDt,
       "time step (item 2 of the dynamic data record) -0.01 is not positive"},
      {"card step negative", kDt, -kDt, "time increment DTIME (item 3 of the increment card) -0.01 of "},
      {"two time steps", kDt / 2, kDt,
       "time increment DTIME (item 3 of the increment card) 0.01 differs from the time step 0.005 of the "
       "dynamic data record (item 2)"},
  };
}

}  // namespace zelk::e2e::ground
