// Visco-elastic laws: the standard solid (law 6) and Kelvin-Voigt (law 7).
// Both keep the elastic matrix as the tangent.
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"

namespace zelk {

// sigma' + sigma/tau = D (eps' + eps/((1+rho) tau)): the stress decays exactly
// over the step and the strain term follows the trapezoidal rule. The weight
// beta is the one for which a held strain relaxes to D eps/(1+rho) at every
// step size; beta = dt rho/((1+rho) 2 tau), the plain trapezoidal weight,
// agrees for small steps but relaxes to the wrong stiffness (below zero from
// dt of about 3.5 tau for rho = 1).
void VISCOE(double* SGOLD, double* STRAT, double* STRAN, double* DMATX, double& RHO, double& TAU,
            double& IELAS, double* SGTOT) {
  const int n = cmod->NSTRE;
  IELAS = 1.0;
  // A relaxation time from the data file that is not positive would divide
  // by zero below; say which material holds it.
  if (!(TAU > 0.0)) ENDSERROR(" >>> VISCOE: RELAXATION TIME OF THE MATERIAL NOT POSITIVE", cmod->NUMAT, TAU);
  const double R = std::exp(-cmod->DTIME / TAU);
  const double beta = RHO / (1.0 + RHO) * (1.0 - R) / (1.0 + R);
  double W[6];
  for (int i = 0; i < n; ++i) W[i] = (1.0 - beta) * STRAT[i] - (1.0 + beta) * R * (STRAT[i] - STRAN[i]);
  for (int i = 0; i < n; ++i) {
    double v = 0.0;
    for (int j = 0; j < n; ++j) v += DMATX[i + n * j] * W[j];
    SGTOT[i] = R * SGOLD[i] + v;
  }
}

// sigma = D (eps + eta eps'); the viscous power eps' eta D eps' is added to
// the step's dissipation by the trapezoidal rule over the current volume.
void VISCOK(double* STRAT, double* VSTRAT, double* VSTRAN, double* DMATX, double& DVOLU, double& DETF,
            double* SGTOT, double& DISINC, double& IELAS) {
  const int n = cmod->NSTRE;
  IELAS = 1.0;
  const double eta = cmod->MATPROPS(50, cmod->NUMAT);
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += DMATX[i + n * j] * (STRAT[j] + eta * VSTRAT[j]);
    SGTOT[i] = s;
  }
  for (int i = 0; i < n; ++i) {
    double aux1 = 0.0, aux2 = 0.0;
    for (int j = 0; j < n; ++j) {
      aux1 += eta * DMATX[i + n * j] * (VSTRAT[j] - VSTRAN[j]);
      aux2 += eta * DMATX[i + n * j] * VSTRAT[j];
    }
    DISINC += 0.5 * cmod->DTIME * DVOLU * DETF * (aux1 * (VSTRAT[i] - VSTRAN[i]) + aux2 * VSTRAT[i]);
  }
}

}  // namespace zelk
