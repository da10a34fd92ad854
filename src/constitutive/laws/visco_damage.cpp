// Visco-damage law 11: a linear visco-elastic solid with one relaxation time
// whose moduli are degraded by an isotropic damage with exponential
// softening. Undamaged, the stress is D eps - q, the relaxing stress q
// following dq/dt + q / tv = (Ev / E) D eps / tv; the damage scales the
// moduli of each step.
#include <cmath>

#include "constitutive/interface/constmod.h"
#include "constitutive/laws/characteristic_length.h"
#include "constitutive/laws/damage_measures.h"
#include "constitutive/laws/laws.h"
#include "constitutive/plasticity/plasticity.h"

namespace zelk {

void VISDAM(double* SIGMA, double* STRES, double* PRESG, double* STRAT, double* STRAP, double* STRAN,
            double* DMATX, double& DVOLB, double* F, double& DVOLA, double& S1, double& S2, double& S3,
            double* SGTOT, double& FLAG) {
  ConstMod& c = *cmod;
  const int N = c.NSTRE, mat = c.NUMAT;
  const double E = c.MATPROPS(1, mat), n = c.MATPROPS(31, mat), f = c.MATPROPS(30, mat);
  double d = c.INTVAR(6), u = c.INTVAR(7);
  // The threshold starts at the strength: below it no damage can arise.
  double r = std::fmax(c.INTVAR(8), f);
  double w = 0.0;
  const double g = c.MATPROPS(13, mat) / elementLength(DVOLA, DVOLB);

  double tau = 0.0;
  if (c.FLXCRIT(mat) < 5) {
    double PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA[6], SIGMX, LODE, DFDSY, DFDPH;
    PLINVA(SIGMA, STRAP, F, c.INTVAR(2), tau, PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA, SIGMX, LODE, DFDSY, DFDPH,
           N);
  } else {
    double PRSIG[6] = {};
    PRINSI(SIGMA, PRSIG);
    tau = damage::principalNorm(PRSIG, n);
  }

  if (tau > r) {
    const double A = 1.0 / (E * n * n * g / (f * f) - 0.5);
    const double d1 = 1.0 - (f / tau) * std::exp(A * (1.0 - tau / f));
    d += std::fmax(0.0, d1 - d);  // damage never heals
    // The step's energy along the curve, as law 4 takes it.
    w = damage::softeningStepEnergy(false, f, A, damage::energyDensity(STRAT, SIGMA, N), tau, r, tau);
    r = tau;
    u += w;
  }
  FLAG = 1.0;

  // Exact over the step for a strain linear in time: the long-term modulus
  // (1 - Ev / E) E holds at any time step.
  const double Ev = c.MATPROPS(49, mat), tv = c.MATPROPS(50, mat);
  const double x = c.DTIME / tv, e = std::exp(-x);
  double wNew = 0.0, wOld = 0.0;  // weights of the strain at the end and at the start
  if (x > 0.0) {
    const double m = -std::expm1(-x) / x;  // (1 - e) / x
    wNew = Ev / E * (1.0 - m);
    wOld = Ev / E * (m - e);
  }
  for (int i = 0; i < N; ++i) {
    SGTOT[i] = e * PRESG[i];
    for (int j = 0; j < N; ++j) {
      const double aux = (1.0 - wNew) * STRAT[j] - (e + wOld) * (STRAT[j] - STRAN[j]);
      SGTOT[i] += (1.0 - d) * DMATX[i + N * j] * aux;
    }
  }
  for (int j = 0; j < N; ++j) SIGMA[j] = SGTOT[j];

  const double V = DVOLB * DVOLA;
  S2 += V * w;
  S1 += V * d;
  if (d > 0.0) S3 += V;
  c.INTVAR(4) = (1.0 - d) * tau;
  c.INTVAR(12) = c.INTVAR(4);
  c.INTVAR(6) = d;
  c.INTVAR(7) = u;
  c.INTVAR(8) = r;
}

}  // namespace zelk
