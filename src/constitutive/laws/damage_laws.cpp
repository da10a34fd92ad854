// Isotropic scalar damage laws: law 4 (exponential or linear softening
// regularised by the fracture energy, optional fatigue) and law 5 (damage
// threshold found by a fixed-point iteration on the dissipation capacity).
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/characteristic_length.h"
#include "constitutive/laws/damage_measures.h"
#include "constitutive/laws/laws.h"
#include "constitutive/plasticity/plasticity.h"

namespace zelk {

using damage::energyDensity;
using damage::principalNorm;

namespace {

[[noreturn]] void pointStop(const char* msg) {
  ENDSERROR(msg, static_cast<double>(cmod->IELEM), static_cast<double>(cmod->IGAUS));
}

}  // namespace

void DEGRAA(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
            double* DMATX, double* AEMX, double* ASMTI, double& S1, double& S2, double& S3, double* SGTOT,
            double* DMATP, double& FLAG) {
  ConstMod& c = *cmod;
  const int N = c.NSTRE, mat = c.NUMAT;
  FLAG = 1.0;
  const double E = c.MATPROPS(1, mat), tau0 = c.MATPROPS(30, mat);
  const bool linear = c.MATPROPS(51, mat) == 1.0;
  const int given = static_cast<int>(c.MATPROPS(53, mat));
  const double ANGFI = c.INTVAR(2);
  double d = c.INTVAR(6), GAMMA = c.INTVAR(7), TAUMA = c.INTVAR(8);
  const int crit = c.FLXCRIT(mat);
  // Energy norm: tau has the units of sqrt(stress), so E drops out of the
  // softening parameter.
  const double Eeff = crit == 7 ? 1.0 : E;
  // The ratio weighs the tensile share of the principal-stress norm alone
  // (criterion 6): a uniaxial tension then reaches tau0 at tau0 / n, and the
  // regularisation by n^2 gives it Gf. The other equivalent stresses do not
  // carry the ratio, and scaling their energy by it would dissipate n^2 Gf
  // in tension.
  const double n = crit == 6 ? c.MATPROPS(31, mat) : 1.0;

  const double L = elementLength(DVOLA, DVOLB);
  const double Gf = c.MATPROPS(54, mat), g = Gf / L;
  if (given == 0) {
    // Softening needs A > 0, that is L below 2 E Gf n^2 / tau0^2.
    const double limit = 2.0 * Eeff * Gf * n * n / (tau0 * tau0);
    if (L >= limit) ENDSERROR("  >>>> CHARACTERISTIC LENGTH OF THE ELEMENT BEYOND LIMIT", L, limit);
  }

  double f = 1.0;
  if (c.ICYCL == 1 && c.VARFAT(6) != 0.0) f = c.VARFAT(6);

  double tau = 0.0, VECTF[6] = {};
  double PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA[6], SIGMX, LODE, DFDSY, DFDPH;
  if (crit <= 5) {
    PLINVA(SIGMA, STRAP, F, ANGFI, tau, PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA, SIGMX, LODE, DFDSY, DFDPH, N);
    double a[6] = {}, anorm = 0.0;
    PLYIEL(ANGFI, SIGMX, f, J2DEV, SQRJ2, LODE, DEVIA, c.MATPROPS(20, mat), c.MATPROPS(23, mat),
           c.MATPROPS(24, mat), c.MATPROPS(25, mat), crit, a, anorm);
    for (int i = 0; i < N; ++i) {
      VECTF[i] = 0.0;
      for (int j = 0; j < N; ++j) VECTF[i] += DMATX[i + N * j] * a[j];
    }
  } else if (crit == 6) {
    double PRSIG[6] = {};
    PRINSI(SIGMA, PRSIG);
    tau = principalNorm(PRSIG, n);
    if (tau != 0.0) {
      VECTF[0] = PRSIG[0] / tau;
      VECTF[1] = PRSIG[1] / tau;
      VECTF[3] = PRSIG[2] / tau;
    }
  } else if (crit == 7) {
    tau = std::sqrt(energyDensity(STRAT, SIGMA, N) * 2.0);
    // A zero stress has no direction: leave the gradient zero, not 0/0.
    if (tau != 0.0)
      for (int i = 0; i < N; ++i) VECTF[i] = SIGMA[i] / tau;
  }

  if (c.ICYCL == 1) {
    double SIGMA_LOCAL[6];
    for (int i = 0; i < N; ++i) SGTOT[i] = SIGMA_LOCAL[i] = (1.0 - d) * SIGMA[i];
    // Equivalent stress of the nominal stress; codes 6 and 7 scale with (1 - d)
    // and its square root.
    double taun = crit == 6 ? (1.0 - d) * tau : std::sqrt(1.0 - d) * tau;
    if (crit <= 5)
      PLINVA(SIGMA_LOCAL, STRAP, F, ANGFI, taun, PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA, SIGMX, LODE, DFDSY, DFDPH,
             N);
    if (c.JUMPCY == 0) {
      if (N >= 4 && SIGMA[3] < 0.0) taun = -taun;
      int KCYCL = 0;
      RFATIGA(taun, c.NORMA_FAT_M(c.IINCS), KCYCL);
      if (KCYCL == 1 && c.CYCNUM >= 1.0) STRFAT_L(tau0, f);
    } else {
      if (c.IINCS == c.JMPINC && c.IINCS > 1) c.VARFAT(3) = c.VARFAT(4) = c.VARFAT(5);
      STRFAT_L(tau0, f);
    }
  }
  tau /= f;

  double W = 0.0, q = 0.0;  // W: the energy the step dissipates per unit volume
  // A zero equivalent stress cannot damage, even where the threshold has not
  // been started (the curves divide by tau).
  if (TAUMA > tau || tau == 0.0) {
    ANISOT(DMATX, AEMX, ASMTI, DMATP);
  } else {
    FLAG = 0.0;
    const double from = TAUMA, tauEnd = tau;
    TAUMA = tau;
    double dn, a;
    if (!linear) {
      if (given != 0) pointStop("  >>>> IT IS NOT POSSIBLE WITH A PROPS(NUMAT,53)=0");
      const double A = 1.0 / (g * Eeff * n * n / (tau0 * tau0) - 0.5);
      a = A;
      const double ex = std::exp(A * (1.0 - tau / tau0));
      dn = 1.0 - tau0 / tau * ex;
      q = (A * tau + tau0) * ex / (tau * tau);
    } else {
      double H;
      if (given != 0) {
        H = c.MATPROPS(52, mat) / (E - c.MATPROPS(52, mat));
      } else {
        H = -tau0 * tau0 / (2.0 * Eeff * g * n * n);
      }
      // Past the end of the softening line the damage stays at its cap and
      // no longer grows with tau: the tangent is the secant.
      const bool saturated = given == 0 && tau > -tau0 / H;
      if (saturated) tau = -0.99999 * tau0 / H;
      dn = std::fmax(0.0, std::fmin(1.0, (1.0 - tau0 / tau) / (1.0 + H)));
      q = saturated ? 0.0 : tau0 / (tau * tau * (1.0 + H));
      a = H;
    }
    d = dn;
    if (d > 0.0 && c.JUMPCY == 1) {
      c.JMPOK = 0;
      c.JMPINC = c.IINCS;
    }
    W = damage::softeningStepEnergy(linear, tau0, a, energyDensity(STRAT, SIGMA, N), tauEnd, from, tau);
    GAMMA += W;
    if (c.KRESL <= 1 || c.NMATX_M(mat) >= 3)
      ANISOT(DMATX, AEMX, ASMTI, DMATP);
    else if (crit == 6)
      DARINU(SIGMA, STRAT, d, g, DMATX, AEMX, ASMTI, F, DMATP);
    else
      DARIGI(SIGMA, d, q, DMATX, AEMX, ASMTI, F, VECTF, DMATP);
  }

  for (int i = 0; i < N; ++i) SIGMA[i] = SGTOT[i] = (1.0 - d) * SIGMA[i];
  const double V = DVOLA * DVOLB;
  S1 += d * V;
  S2 += W * V;
  if (d > 0.0) S3 += V;
  c.INTVAR(4) = (1.0 - d) * tau;
  c.INTVAR(12) = f * c.INTVAR(4);
  c.INTVAR(6) = d;
  c.INTVAR(7) = GAMMA;
  c.INTVAR(8) = TAUMA;
}

void DEGRAB(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
            double* DMATX, double* AEMX, double* ASMTI, double& S1, double& S2, double& S3, double* SGTOT,
            double* DMATP, double& FLAG) {
  ConstMod& c = *cmod;
  const int N = c.NSTRE;
  FLAG = 1.0;
  double d = c.INTVAR(6), GAMMA = c.INTVAR(7), TAUMA = c.INTVAR(8), KAPAD = c.INTVAR(10);
  const double ENERG = energyDensity(STRAT, SIGMA, N);
  double VECTF[6] = {}, VECTG[6] = {}, FVAL = 0.0;
  MODAUX_R(SIGMA, STRAP, F, 2, VECTF, VECTG, FVAL);

  double applied = 0.0;  // damage increment taken by the point
  double Wstep = ENERG;  // the energy the step's damage increment dissipates per unit of it
  bool damaged = false;
  if (!(std::fabs(0.0001 * c.TOLER * TAUMA) > FVAL - std::fabs(TAUMA))) {
    // Only a trial stress with no component at all has no direction to load in.
    bool allZero = true;
    for (int i = 0; i < N; ++i) allZero = allZero && SGTOT[i] == 0.0;
    if (allZero) pointStop("  >>>>  >>>>  DETENIDO EN -DEGRAB- no hay paso elastico ");
    double previous = c.INTVAR(4);
    double d1 = 1.0 - c.INTVAR(4) / FVAL;
    TAUMA = FVAL;
    double DDAMA = d1 - d;
    Wstep = ENERG * damage::stepEnergyRatio(c.INTVAR(4), d, FVAL);
    if (10.0 * c.TOLER > c.TOLER) {
      int pass = 1;
      double change;
      do {
        KAPAD = c.INTVAR(10);
        DAVARI(SIGMA, DVOLA, DVOLB, FVAL, Wstep, DDAMA, KAPAD, c.INTVAR(4));
        ++pass;
        d1 = 1.0 - c.INTVAR(4) / FVAL;
        DDAMA = d1 - d;
        change = std::fabs(c.INTVAR(4) - previous);
        if (pass > 600) pointStop("  >>>>  >>>>  DETENIDO EN -DEGRAB- alcanzado num. max iteraciones ");
        previous = c.INTVAR(4);
      } while (change > c.TOLER);
    }
    if (DDAMA > 0.0 && d1 <= 1.0) {
      applied = DDAMA;
      d = d1;
    }
    // Only the increment applied is dissipated: a refused update leaves no energy.
    GAMMA += Wstep * applied;
    FLAG = 0.0;
    if (c.KRESL > 1 && c.NMATX_M(c.NUMAT) < 3) {
      // No derivative of the threshold iteration: the secant (1 - d) D.
      DARIGI(SIGMA, d, 0.0, DMATX, AEMX, ASMTI, F, VECTF, DMATP);
      damaged = true;
    }
  }
  if (!damaged) ANISOT(DMATX, AEMX, ASMTI, DMATP);
  for (int i = 0; i < N; ++i) SGTOT[i] = (1.0 - d) * SIGMA[i];
  const double V = DVOLA * DVOLB;
  S2 += V * Wstep * applied;
  S1 += d * V;
  if (d > 0.0) S3 += V;
  c.INTVAR(6) = d;
  c.INTVAR(7) = GAMMA;
  c.INTVAR(8) = TAUMA;
  c.INTVAR(10) = KAPAD;
}

namespace {

using DamageLaw = void (*)(double*, double*, double*, double*, double&, double&, double*, double*, double*,
                           double&, double&, double&, double*, double*, double&);

// The law on the strain less d P / K on its normal components (d the damage
// before the call), then P d (the damage after it) added to the stress.
// P is the pressure factor times property 30.
void withPressure(DamageLaw law, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
                  double* DMATX, double* AEMX, double* ASMTI, double& S1, double& S2, double& S3,
                  double* SGTOT, double* DMATP, double& FLAG) {
  ConstMod& c = *cmod;
  const int N = c.NSTRE, mat = c.NUMAT;
  constexpr double delta[6] = {1, 1, 0, 1, 0, 0};
  const double P = c.PRESFAC * c.MATPROPS(30, mat);
  double eps[6] = {}, sigma[6] = {};
  for (int i = 0; i < N; ++i) eps[i] = STRAT[i];
  // Without the term the bulk modulus is not needed (nor defined at nu = 1/2).
  if (P != 0.0) {
    const double K = c.MATPROPS(1, mat) / (3.0 * (1.0 - 2.0 * c.MATPROPS(2, mat)));
    for (int i = 0; i < N; ++i) eps[i] -= c.INTVAR(6) * P / K * delta[i];
  }
  CALTEN(DMATX, sigma, eps, N);
  law(sigma, eps, STRAP, F, DVOLA, DVOLB, DMATX, AEMX, ASMTI, S1, S2, S3, SGTOT, DMATP, FLAG);
  for (int i = 0; i < N; ++i) SGTOT[i] += P * c.INTVAR(6) * delta[i];
}

}  // namespace

void DEGRAAIP(double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB, double* DMATX,
              double* AEMX, double* ASMTI, double& S1, double& S2, double& S3, double* SGTOT, double* DMATP,
              double& FLAG) {
  withPressure(DEGRAA, STRAT, STRAP, F, DVOLA, DVOLB, DMATX, AEMX, ASMTI, S1, S2, S3, SGTOT, DMATP, FLAG);
}

void DEGRAIP(double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB, double* DMATX,
             double* AEMX, double* ASMTI, double& S1, double& S2, double& S3, double* SGTOT, double* DMATP,
             double& FLAG) {
  withPressure(DEGRAB, STRAT, STRAP, F, DVOLA, DVOLB, DMATX, AEMX, ASMTI, S1, S2, S3, SGTOT, DMATP, FLAG);
}

}  // namespace zelk
