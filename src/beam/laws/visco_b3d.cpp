// Visco-elastic, visco-damage and dissipator laws of a beam component, and
// the von Mises yield function of the family.
#include <cmath>

#include "beam/laws/laws_b3d.h"
#include "constitutive/plasticity/plasticity_detail.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

namespace {
constexpr int M = 6;
double prop(int k) { return mdl.PROPS(lb3.NUMAT, k); }

// Stress of a spring E_p in parallel with a Maxwell branch of relaxation
// time theta, both scaled by m, from the stress at the start of the step.
void viscousUpdate(double m, const double* STRSG, const double* DMATX, double* SGTOT, const double* STRAT,
                   const double* STRAN) {
  const int n = ctl->NSTR1;
  const double E = prop(1), Ep = prop(49), theta = prop(50), dt = ctl->DTIME;
  // The branch keeps the share alpha of its stress over the step. With dt = 1, theta = 10, E = 200
  // and Ep = 50, alpha is 0.905 and c is 0.0125.
  const double alpha = std::exp(-dt / theta);
  const double c = (m * Ep) * dt / (2.0 * (m * E) * theta);
  double AUX1[M] = {};
  // STRAT - STRAN is the strain at the start of the step. For a strain held constant with the
  // numbers above, the factor on it is 0.9875 - 1.0125 * 0.905 = 0.071.
  for (int j = 0; j < n; ++j) AUX1[j] = (1.0 - c) * STRAT[j] - (1.0 + c) * alpha * (STRAT[j] - STRAN[j]);
  for (int i = 0; i < n; ++i) {
    // m scales the stiffness term alone; the stress inherited from the step start is not reduced
    // again.
    double s = alpha * STRSG[i];
    for (int j = 0; j < n; ++j) s += m * DMATX[i + j * M] * AUX1[j];
    SGTOT[i] = s;
  }
}

// Elastic-perfectly-plastic response of the first component only.
void oneDimensional(const double* SIGMA, double* SGTOT, double* STRAP, const double* EBASE, double DVOLU) {
  const int ns = ctl->NSTRE, n1 = ctl->NSTR1;
  const double F = std::fabs(SIGMA[0]) - std::fabs(EBASE[3]);
  double de = 0.0;
  // An excess within the small tolerance still counts as elastic, and the stress is then passed
  // through unchanged.
  if (std::fabs(ctl->TOLER * 1.0E-4 * EBASE[3]) > F) {
    for (int i = 0; i < ns; ++i) SGTOT[i] = SIGMA[i];
  } else {
    const double E = prop(1), dl = std::max(0.0, F / E);
    // A zero trial stress against a zero yield stress returns zero.
    SGTOT[0] = SIGMA[0] == 0.0 ? 0.0 : (1.0 - E * dl / std::fabs(SIGMA[0])) * SIGMA[0];
    for (int i = 1; i < n1; ++i) SGTOT[i] = 0.0;
    de = SIGMA[0] < 0.0 ? -dl : dl;
  }
  const double w = lb3.DETF * DVOLU;
  lb3.DISIP += w * SGTOT[0] * de;
  lb3.DAMNU += w * EBASE[0];
  if (EBASE[0] > 0.0) lb3.DAMDE += w;
  STRAP[0] += de;
  for (int i = 1; i < n1; ++i) STRAP[i] = 0.0;
}
}  // namespace

// The stress is DMATX applied to strain plus eta times strain rate, a spring and a dashpot side by
// side.
void VISCOK_B3D(double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, const double* STRAT,
                const double* VSTRAN, const double* VSTRAT) {
  const int n = ctl->NSTR1;
  TANFLG = 1.0;
  const double eta = prop(50);
  for (int i = 0; i < n; ++i) {
    SGTOT[i] = 0.0;
    for (int j = 0; j < n; ++j) SGTOT[i] += (VSTRAT[j] * eta + STRAT[j]) * DMATX[i + j * M];
  }
  // Dissipation is integrated by the trapezoidal rule from the rates at both ends of the step, the
  // earlier one being VSTRAT - VSTRAN. In one dimension, with DMATX * eta = 10 and rates 1 and 3,
  // it is half of 10 + 90, or 50 per unit time and volume.
  for (int i = 0; i < n; ++i) {
    double a1 = 0.0, a2 = 0.0;
    for (int j = 0; j < n; ++j) {
      a1 += (DMATX[i + j * M] * eta) * (VSTRAT[j] - VSTRAN[j]);
      a2 += (DMATX[i + j * M] * eta) * VSTRAT[j];
    }
    lb3.DISIP += ((0.5 * ctl->DTIME) * lb3.DETF) * DVOLU * ((VSTRAT[i] - VSTRAN[i]) * a1 + a2 * VSTRAT[i]);
  }
}

void VISCOE_B3D(const double* STRSG, double& TANFLG, const double* DMATX, double* SGTOT, const double* STRAT,
                const double* STRAN) {
  TANFLG = 1.0;
  viscousUpdate(1.0, STRSG, DMATX, SGTOT, STRAT, STRAN);
}

// Finds a scalar damage from the trial stress in SIGMA, then runs the viscous update with
// stiffness scaled by 1 - d. EBASE carries damage, accumulated energy and the largest equivalent
// stress from step to step.
void VISDAM_B3D(double* SIGMA, const double* STRES, const double* STRSG, const double* STRAP, double* EBASE,
                double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, const double* STRAT,
                const double* STRAN, const double* FDEF) {
  (void)STRES;
  const int n1 = ctl->NSTR1;
  TANFLG = 1.0;
  const double E = prop(1), Gf = prop(13), sd = prop(30), n = prop(31);
  const double d0 = EBASE[5];
  double D = EBASE[6], tmax = EBASE[7];
  // Without a given length, the square root of the deformed element measure is used. Dividing Gf
  // by it turns energy per area into energy per volume, so the softening adapts to element size.
  const double l = lb3.VAREL1 != 0.0 ? lb3.VAREL1 : std::sqrt(lb3.ELMEAS * lb3.DETF);
  const double g = Gf / l;
  double P[M] = {};
  PRINSI_B3D(SIGMA, P);
  const plast::Fractions fr = plast::fractions(P);  // a zero stress weighs tension and compression half
  double tau = 0.0;
  if (mdl.NCRIT(lb3.NUMAT) >= 5) {
    // Scales the norm of the principal stresses by n for the tensile share and by 1 for the
    // compressive one.
    tau = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]) * (fr.RTENS * n + fr.RCOMP);
  } else {
    double PM = 0, J2 = 0, J3 = 0, SQ = 0, SMAX = 0, TH = 0, DFDC = 0, DFDPHI = 0, DEVIA[M] = {};
    // The friction angle of the record, as the plastic laws pass it.
    PLINVA_B3D(SIGMA, EBASE[1], EBASE[0], PM, J2, J3, DEVIA, SQ, SMAX, TH, DFDC, DFDPHI, tau, 0.0, STRAP,
               FDEF);
  }
  lb3.TFACT = 1.0;
  tau /= lb3.TFACT;
  double d = d0, dW = 0.0;
  // Damage changes only beyond the largest value reached so far; unloading and reloading below it
  // keep d0.
  if (tau > tmax) {
    // At tau = sd the damage is zero. With tau = 2 * sd and a divisor of 1 it is 1 - 0.5 * exp(-1)
    // = 0.816. The divisor must be positive for the strength to decay.
    d = 1.0 - (sd / tau) * std::exp((1.0 - tau / sd) / (E * g * n * n / (sd * sd) - 0.5));
    double W = 0.0;
    // The energy uses the undamaged trial stress, so it has to be taken before SIGMA is
    // overwritten below.
    for (int i = 0; i < n1; ++i) W += 0.5 * STRAT[i] * SIGMA[i];
    dW = (d - d0) * W;
    D += dW;
    tmax = tau;
  }
  viscousUpdate(1.0 - d, STRSG, DMATX, SGTOT, STRAT, STRAN);
  for (int i = 0; i < n1; ++i) SIGMA[i] = SGTOT[i];
  const double w = lb3.DETF * DVOLU;
  lb3.DISIP += w * dW;
  lb3.DAMNU += w * d;
  if (d > 0.0) lb3.DAMDE += w;
  EBASE[3] = (1.0 - d) * tau;
  EBASE[11] = lb3.TFACT * EBASE[3];
  EBASE[5] = d;
  EBASE[6] = D;
  EBASE[7] = tmax;
}

void EQUA_DISIP_B3D(const double* SIGMA, double* SGTOT, double* STRAP, const double* EBASE, double DVOLU) {
  oneDimensional(SIGMA, SGTOT, STRAP, EBASE, DVOLU);
}

void EQUA_REINF_B3D(const double* SIGMA, double* SGTOT, double* STRAP, const double* EBASE, double DVOLU) {
  oneDimensional(SIGMA, SGTOT, STRAP, EBASE, DVOLU);
}

// Returns the square root of 3 J2, with normal stresses at indices 0, 1 and 3. A single normal
// stress of 240 gives sqrt(3 * 19200) = 240. It also resets the threshold in EBASE[3] to property
// 7, discarding any hardening stored there.
void FUNFLUE(double& F, const double* SIGMA, double* EBASE) {
  const double a = SIGMA[0] - SIGMA[1], b = SIGMA[1] - SIGMA[3], c = SIGMA[3] - SIGMA[0];
  F = std::sqrt(3.0 * (SIGMA[2] * SIGMA[2] + SIGMA[4] * SIGMA[4] + SIGMA[5] * SIGMA[5] +
                       (a * a + b * b + c * c) * (1.0 / 6.0)));
  EBASE[3] = prop(7);
}

void EQUAP_B3D() {}

}  // namespace zelk
