// Rate-independent elasto-plastic laws with explicit returns: law 1 (iterated
// corrections along the potential gradient), law 2 (sub-increments and a
// radial scaling back onto the surface) and law 3 (deviatoric residual
// iteration with linear isotropic and kinematic hardening).
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "constitutive/plasticity/plasticity.h"

namespace zelk {

namespace {

[[noreturn]] void pointStop(const char* msg) {
  ENDSERROR(msg, static_cast<double>(cmod.IELEM), static_cast<double>(cmod.IGAUS));
}

// The loading band of the elastic tests: |0.0001 TOLER threshold|.
double band(double threshold) { return std::fabs(cmod.TOLER * 0.0001 * threshold); }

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
  const int N = cmod.NSTRE;
  for (int i = 0; i < N; ++i) S2 += V * SGTOT[i] * DEEPP[i];
  S1 += V * cmod.INTVAR(1);
  if (cmod.INTVAR(1) > 0.0) S3 += V;
  if (addStrain)
    for (int i = 0; i < N; ++i) STRAP[i] += DEEPP[i];
}

}  // namespace

void ECUAA(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
           double* DMATX, double* AEMX, double* AEMXI, double* ASMT, double* ASMTI, double& S1, double& S2,
           double& S3, double* SGTOT, double* DMATP, double& FLAG) {
  ConstMod& c = cmod;
  const int N = c.NSTRE;
  double DEEPP[6] = {}, DP[6] = {}, DS[6], VECTF[6] = {}, VECTG[6] = {}, DVECT[6] = {}, SCRATCH[6] = {};
  double PLFACT = 0.0, EQSIG = 0.0;
  MODAUX(SIGMA, SCRATCH, STRAP, F, DVOLB, DVOLA, DMATX, ASMT, AEMX, 2, 1, DP, VECTF, VECTG, DVECT, PLFACT,
         EQSIG);
  double X = EQSIG - std::fabs(c.INTVAR(4));
  if (X < band(c.INTVAR(4))) {
    for (int i = 0; i < N; ++i) SGTOT[i] = SIGMA[i];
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
  ConstMod& c = cmod;
  const int N = c.NSTRE;
  double STRES[6], DEEPP[6] = {}, DP[6] = {}, DS[6], VECTF[6] = {}, VECTG[6] = {}, DVECT[6] = {},
                   SCRATCH[6] = {};
  for (int i = 0; i < N; ++i) STRES[i] = DESIG[i];
  double EQSIG = 0.0, PLFACT = 0.0;
  {
    double PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA[6], SIGMX, LODE, DFDSY, DFDPH;
    PLINVA(SIGMA, STRAP, F, c.INTVAR(2), EQSIG, PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA, SIGMX, LODE, DFDSY, DFDPH,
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
    for (int i = 0; i < N; ++i) SGTOT[i] *= BRING;
    EQSTR = std::fabs(EQSIG) * BRING;
    if (c.KRESL > 1 && c.NMATX_M(c.NUMAT) < 3)
      PLRIGI(F, DMATX, AEMX, ASMTI, PLFACT, VECTG, DVECT, DMATP, FLAG);
  }
  plasticTotals(SGTOT, DEEPP, STRAP, DVOLA * DVOLB, S1, S2, S3, true);
}

}  // namespace zelk
