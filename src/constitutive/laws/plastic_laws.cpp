// Rate-independent elasto-plastic laws with explicit returns: law 1 (iterated
// corrections along the potential gradient), law 2 (sub-increments and a
// radial scaling back onto the surface) and law 3 (von Mises radial return
// with linear isotropic and kinematic hardening).
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

namespace {

[[noreturn]] void pointStop(const char* msg) {
  ENDSERROR(msg, static_cast<double>(cmod->IELEM), static_cast<double>(cmod->IGAUS));
}

// The loading band of the elastic tests: |0.0001 TOLER threshold|.
double band(double threshold) { return std::fabs(cmod->TOLER * 0.0001 * threshold); }

// DS = DMATX . DP.
void matVec(const double* D, const double* x, double* y, int N) {
  for (int i = 0; i < N; ++i) {
    y[i] = 0.0;
    for (int j = 0; j < N; ++j) y[i] += D[i + N * j] * x[j];
  }
}

// Run totals of the elasto-plastic laws and the plastic strain update.
void plasticTotals(const double* SGTOT, const double* DEEPP, double* STRAP, double V, double& S1, double& S2,
                   double& S3, bool addStrain) {
  const int N = cmod->NSTRE;
  for (int i = 0; i < N; ++i) S2 += V * SGTOT[i] * DEEPP[i];
  S1 += V * cmod->INTVAR(1);
  if (cmod->INTVAR(1) > 0.0) S3 += V;
  if (addStrain)
    for (int i = 0; i < N; ++i) STRAP[i] += DEEPP[i];
}

}  // namespace

void ECUAA(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
           double* DMATX, double* AEMX, double* AEMXI, double* ASMT, double* ASMTI, double& S1, double& S2,
           double& S3, double* SGTOT, double* DMATP, double& FLAG) {
  ConstMod& c = *cmod;
  const int N = c.NSTRE;
  double DEEPP[6] = {}, DP[6] = {}, DS[6], VECTF[6] = {}, VECTG[6] = {}, DVECT[6] = {}, SCRATCH[6] = {};
  double PLFACT = 0.0, EQSIG = 0.0;
  MODAUX(SIGMA, SCRATCH, STRAP, F, DVOLB, DVOLA, DMATX, ASMT, AEMX, 2, 1, DP, VECTF, VECTG, DVECT, PLFACT,
         EQSIG);
  double X = EQSIG - std::fabs(c.INTVAR(4));
  if (X < band(c.INTVAR(4))) {
    for (int i = 0; i < N; ++i) SGTOT[i] = SIGMA[i];
  } else if (double T[36]; plast::pointEdgeReturn(SIGMA, DMATX, AEMX, ASMT, false, SGTOT, DEEPP, T)) {
    // An edge of a Tresca or Mohr-Coulomb prism, or the apex of a cone in
    // tension: no single gradient is the flow direction there; the
    // hardening follows the step's plastic strain.
    FLAG = 0.0;
    MODAUX(SGTOT, SCRATCH, STRAP, F, DVOLB, DVOLA, DMATX, ASMT, AEMX, 2, 2, DEEPP, VECTF, VECTG, DVECT,
           PLFACT, EQSIG);
    if (c.KRESL > 1 && c.NMATX_M(c.NUMAT) < 3) ELRIGI(T, F, AEMX, ASMTI, DMATP, FLAG);
  } else {
    FLAG = 0.0;
    const int kflux = c.TYPEFLUX(c.NUMAT);
    for (int count = 1;; ++count) {
      const double dl = std::fmax(0.0, X * PLFACT);
      for (int i = 0; i < N; ++i) {
        DP[i] = dl * VECTG[i];
        DEEPP[i] += DP[i];
      }
      matVec(DMATX, DP, DS, N);
      for (int i = 0; i < N; ++i) SGTOT[i] -= DS[i];
      MODAUX(SGTOT, SCRATCH, STRAP, F, DVOLB, DVOLA, DMATX, ASMT, AEMX, kflux, 2, DP, VECTF, VECTG, DVECT,
             PLFACT, EQSIG);
      X = EQSIG - std::fabs(c.INTVAR(4));
      if (X < band(c.INTVAR(4))) break;
      if (count > 9000) pointStop("  >>>>  >>>>  DETENIDO EN -ECUAA- ");
    }
    if (c.KRESL > 1 && c.NMATX_M(c.NUMAT) < 3)
      PLRIGI(F, DMATX, AEMX, ASMTI, PLFACT, VECTG, DVECT, DMATP, FLAG);
  }
  plasticTotals(SGTOT, DEEPP, STRAP, DVOLA * DVOLB, S1, S2, S3, true);
  if (c.INTVAR(1) >= 1.0)
    for (int i = 0; i < N; ++i) SGTOT[i] -= c.INTVAR(18 + i);
}

void ECUAB(double* SIGMA, double* DESIG, double* PRESG, double* STRAP, double* F, double& DVOLA,
           double& DVOLB, double& EQSTR, double* DMATX, double* AEMX, double* ASMT, double* ASMTI, double& S1,
           double& S2, double& S3, double* SGTOT, double* DMATP, double& FLAG) {
  ConstMod& c = *cmod;
  const int N = c.NSTRE;
  double STRES[6], DEEPP[6] = {}, DP[6] = {}, DS[6], VECTF[6] = {}, VECTG[6] = {}, DVECT[6] = {},
                   SCRATCH[6] = {};
  for (int i = 0; i < N; ++i) STRES[i] = DESIG[i];
  double EQSIG = 0.0, PLFACT = 0.0;
  {
    // Measured from the back stress, as the plastic step measures it: with
    // kinematic hardening the surface has moved.
    double SHIFT[6], PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA[6], SIGMX, LODE, DFDSY, DFDPH;
    for (int i = 0; i < N; ++i) SHIFT[i] = SIGMA[i] - c.INTVAR(18 + i);
    PLINVA(SHIFT, STRAP, F, c.INTVAR(2), EQSIG, PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA, SIGMX, LODE, DFDSY, DFDPH,
           N);
  }
  const double T = band(c.INTVAR(4));
  bool elastic;
  double E, RFACT = 1.0;
  if (EQSTR - c.INTVAR(4) >= 0.0) {
    E = EQSIG - std::fabs(EQSTR);
    elastic = E < T;
  } else {
    E = EQSIG - std::fabs(c.INTVAR(4));
    elastic = E < T;
    if (!elastic) RFACT = E / (EQSIG - EQSTR);
  }
  if (elastic) {
    FLAG = 1.0;
    double DMATLARGE[36];
    for (int i = 0; i < N * N; ++i) DMATLARGE[i] = DMATX[i];
    if (c.ELVAR(3) >= 3 && c.ELVAR(3) <= 6) ELRIGI(DMATLARGE, F, AEMX, ASMTI, DMATP, FLAG);
    for (int i = 0; i < N; ++i) SGTOT[i] = SIGMA[i];
    EQSTR = std::fabs(EQSIG);
  } else {
    FLAG = 0.0;
    // A zero threshold leaves the count undefined: one sub-increment then.
    const int MSTEP = c.INTVAR(4) != 0.0 ? static_cast<int>(E * 8.0 / c.INTVAR(4) + 1.0) : 1;
    const double ASTEP = MSTEP, REDUC = 1.0 - RFACT;
    for (int i = 0; i < N; ++i) {
      SGTOT[i] = PRESG[i] + REDUC * STRES[i];
      STRES[i] = RFACT * STRES[i] / ASTEP;
    }
    MODAUX(SGTOT, SCRATCH, STRAP, F, DVOLB, DVOLA, DMATX, ASMT, AEMX, 2, 1, DP, VECTF, VECTG, DVECT, PLFACT,
           EQSIG);
    for (int k = 1; k <= MSTEP; ++k) {
      double a = 0.0;
      for (int i = 0; i < N; ++i) a += VECTF[i] * STRES[i];
      const double dl = std::fmax(0.0, a * PLFACT);
      for (int i = 0; i < N; ++i) {
        DP[i] = dl * VECTG[i];
        DEEPP[i] += DP[i];
      }
      matVec(DMATX, DP, DS, N);
      for (int i = 0; i < N; ++i) SGTOT[i] += STRES[i] - DS[i];
      MODAUX(SGTOT, SCRATCH, STRAP, F, DVOLB, DVOLA, DMATX, ASMT, AEMX, 2, 2, DP, VECTF, VECTG, DVECT, PLFACT,
             EQSIG);
    }
    double BRING = 1.0;
    if (std::fabs(EQSIG) - std::fabs(c.INTVAR(4)) > 0.0) BRING = c.INTVAR(4) / std::fabs(EQSIG);
    for (int i = 0; i < N; ++i) SGTOT[i] = c.INTVAR(18 + i) + BRING * (SGTOT[i] - c.INTVAR(18 + i));
    EQSTR = std::fabs(EQSIG) * BRING;
    if (c.KRESL > 1 && c.NMATX_M(c.NUMAT) < 3)
      PLRIGI(F, DMATX, AEMX, ASMTI, PLFACT, VECTG, DVECT, DMATP, FLAG);
  }
  plasticTotals(SGTOT, DEEPP, STRAP, DVOLA * DVOLB, S1, S2, S3, true);
}

void ECUAC(double* SIGMA, double* PRESG, double* STRAP, double* STRAN, double* F, double& DVOLA,
           double& DVOLB, double* DMATX, double* AEMX, double* ASMT, double* ASMTI, double& S1, double& S2,
           double& S3, double* SGTOT, double* DMATP, double& FLAG) {
  // Von Mises with linear isotropic hardening H0 on the accumulated
  // equivalent plastic strain and Prager back stress (2/3) HKIN times the
  // tensor plastic strain, integrated by the closed-form radial return: the
  // stress lands on the surface in one step, whatever the path.
  (void)PRESG, (void)STRAN, (void)ASMT;
  ConstMod& c = *cmod;
  const int N = c.NSTRE, mat = c.NUMAT;
  const double E = c.MATPROPS(1, mat), nu = c.MATPROPS(2, mat), HKIN = c.MATPROPS(32, mat);
  const double G = E * 0.5 / (nu + 1.0), H0 = c.INTVAR(5), S0 = c.MATPROPS(7, mat);
  const double PREYS = S0 + H0 * c.INTVAR(1);
  double DEEPP[6] = {}, NORMAL[6] = {}, XNORM = 0.0;
  FLAG = 0.0;
  const double DGAMA = plast::vonMisesRadialReturn(N, G, H0, HKIN, PREYS, SIGMA, STRAP, DEEPP, NORMAL, XNORM);
  c.INTVAR(1) += DGAMA;
  c.INTVAR(4) = S0 + H0 * c.INTVAR(1);
  c.INTVAR(5) = H0;
  c.INTVAR(12) = c.INTVAR(4);
  for (int i = 0; i < N; ++i) SGTOT[i] = SIGMA[i];
  if (c.KRESL > 1 && c.ELVAR(3) >= 3 && c.ELVAR(3) <= 6) {
    double DMATLARGE[36];
    for (int i = 0; i < N * N; ++i) DMATLARGE[i] = DMATX[i];
    plast::radialReturnTangent(N, G, H0, HKIN, DGAMA, XNORM, NORMAL, DMATLARGE);
    ELRIGI(DMATLARGE, F, AEMX, ASMTI, DMATP, FLAG);
  }
  plasticTotals(SGTOT, DEEPP, STRAP, DVOLA * DVOLB, S1, S2, S3, false);
}

}  // namespace zelk
