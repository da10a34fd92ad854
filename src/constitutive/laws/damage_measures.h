// Measures shared by the scalar damage laws.
#pragma once

#include <cmath>

namespace zelk::damage {

// Strain energy density 0.5 * strain . stress (engineering shears against
// tensor shears).
inline double energyDensity(const double* STRAT, const double* SIGMA, int N) {
  double w = 0.0;
  for (int i = 0; i < N; ++i) w += 0.5 * STRAT[i] * SIGMA[i];
  return w;
}

// Equivalent stress of the three principal stresses: their Euclidean norm,
// weighted by n on the tensile share. A zero state has no share and gives 0.
inline double principalNorm(const double* PRSIG, double n) {
  double q = 0.0, sa = 0.0, sb = 0.0, sc = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double a = std::fabs(PRSIG[i]);
    q += PRSIG[i] * PRSIG[i];
    sa += a;
    sb += (PRSIG[i] + a) * 0.5;
    sc += (a - PRSIG[i]) * 0.5;
  }
  if (sa == 0.0) return 0.0;
  return std::sqrt(q) * (n * sb / sa + sc / sa);
}

// Damage d = 1 - r / F of a threshold r and a yield value F (laws 5 and 13):
// the energy a step dissipates is the integral of the elastic energy psi
// times dd. Taking psi at the end of the step overshoots it by the order of
// the step, so the threshold falls too soon and the law dissipates less than
// its fracture energy, the less the coarser the step and the longer the
// band's strain path. Along a radial path psi grows as F^2, and the
// trapezoids of r dF - F dr give the exact energy of a threshold linear in
// F: psi at the geometric mean of the step's ends, psi_end F0 / F, where F0
// = r0 / (1 - d0) is the yield value at which the step's damage resumes.
// The factor F0 / F of a step from the state (r0, d0) to the value F.
inline double stepEnergyRatio(double r0, double d0, double F) {
  if (!(d0 < 1.0) || F == 0.0) return 1.0;
  return std::fmin(1.0, r0 / (1.0 - d0) / std::fabs(F));
}

// Energy per unit volume a step of law 4's softening dissipates, the
// threshold rising from `from` to `to` (d = 0 at t0). The dissipation rate is
// psi dd; psi taken at the step's end overshoots the energy by the order of
// the step. Every equivalent stress is of degree one in the stress, so along
// a radial path psi = psiEnd (tau / tauEnd)^2 and the energy is psiEnd /
// tauEnd^2 times the integral of tau^2 dd along the curve, whose primitive
// is closed: for d = 1 - (t0 / tau) exp(a (1 - tau / t0)) (a the softening
// parameter A) it is -t0 exp(a (1 - tau / t0)) (tau + 2 t0 / a); for the
// line d = (1 - t0 / tau) / (1 + a) (a the slope H) it is t0 tau / (1 + a),
// up to the tau = -t0 / a where d reaches 1. Complete softening then gives
// the g of the regularisation on any step.
inline double softeningStepEnergy(bool linear, double t0, double a, double psiEnd, double tauEnd, double from,
                                  double to) {
  from = std::fmax(from, t0);
  if (linear && a < 0.0) to = std::fmin(to, -t0 / a), from = std::fmin(from, to);
  if (!(to > from) || tauEnd == 0.0) return 0.0;
  const double integral = linear ? t0 * (to - from) / (1.0 + a)
                                 : t0 * (std::exp(a * (1.0 - from / t0)) * (from + 2.0 * t0 / a) -
                                         std::exp(a * (1.0 - to / t0)) * (to + 2.0 * t0 / a));
  return psiEnd / (tauEnd * tauEnd) * integral;
}

}  // namespace zelk::damage
