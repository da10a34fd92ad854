// High-cycle fatigue of the beam laws: the S-N curve and the strength
// reduction factor TFACT after the accumulated number of cycles.
#include <cmath>

#include "beam/laws/laws_b3d.h"
#include "core/run/control.h"

namespace zelk {

namespace {
constexpr double kHistory = 9999.0;             // a load-case ratio of this magnitude: from the history
constexpr double R_MAX_F = 0.6800000071525574;  // 0.68 held in single precision
double beta(double R) { return R / 3.3 + 0.7936507936507936; }
}  // namespace

double WOHLER_B3D(double FU) {
  const auto& f = lb3.FAT;
  const double b = 4.0 * std::pow(2.0, 2.0 * f.R);
  return std::pow(10.0, 7.0 * std::pow(std::log(f.SMAX / FU) / std::log(beta(f.R)), 1.0 / b));
}

void STRFAT_B3D(double SLIM, double& S, double FU, double SREF) {
  auto& f = lb3.FAT;
  const bool fromCard = std::fabs(f.RCARD) != kHistory;
  bool coefficient = true, endurance = true;
  f.SMAX = std::fabs(S);
  if (std::fabs(S) >= SLIM) {
    f.SMAX = SLIM;
    if (fromCard) f.R = f.RCARD;
    coefficient = false;
  } else if (f.MODE == 1) {
    if (fromCard) f.R = f.RCARD;
    if (f.FAILED == 1) coefficient = false;
    f.SMAX = std::fabs(S);
    endurance = false;
  } else if (f.FAILED == 1) {
    coefficient = false;
  } else if (fromCard) {
    f.R = f.RCARD;
    f.SMAX = S;
  } else {
    // A zero reference gives no sign: the stress keeps its own.
    S = SREF < 0.0 ? -S : S;
    if (ctl->IITER == 1 && ctl->IINCS == 1 && ctl->ISTAGE == 1) {
      f.X1 = f.X2 = f.VALLEY = 0.0;
      f.PEAK = S;
    }
    const double x = S, d1 = x - f.X1, d0 = f.X1 - f.X2;
    if (d1 < 0.0 && d0 > 0.0) f.PEAK = f.X1;
    if (d1 > 0.0 && d0 < 0.0) f.VALLEY = f.X1;
    if (f.PEAK != 0.0) f.R = f.VALLEY / f.PEAK;
    f.X2 = f.X1;
    f.X1 = x;
    S = std::fabs(x);
    f.SMAX = std::fabs(f.PEAK);
    f.R = std::min(R_MAX_F, std::max(-1.0, f.R));
  }
  const double c = 8.0 * std::pow(2.0, 2.0 * f.R);
  if (coefficient) {
    const double b = beta(f.R);
    if (endurance && b * FU >= f.SMAX) {
      f.K = -std::log(1.0 - (1.0 - b) * f.SMAX / (b * FU)) / std::pow(7.0, c);
    } else if (f.SMAX >= FU) {
      // Nothing is left to lose: failed at the first cycle, the coefficient
      // as it stood.
      f.FAILED = 1;
    } else {
      const double Nf = WOHLER_B3D(FU);
      f.K = -std::log(f.SMAX / FU) / std::pow(std::log10(Nf), c);
      if (f.NCYCL >= Nf) f.FAILED = 1;
    }
  }
  // Before the first cycle is counted there is no reduction.
  lb3.TFACT = f.NCYCL > 1.0 ? std::exp(-f.K * std::pow(std::log10(f.NCYCL), c)) : 1.0;
}

}  // namespace zelk
