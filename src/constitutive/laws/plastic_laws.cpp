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

namespace {
// Deviator of the normal components xx, yy, zz; shears copied.
void deviator(const double* v, double* d, int N) {
  const double m = (v[0] + v[1] + v[3]) / 3.0;
  for (int i = 0; i < N; ++i) d[i] = v[i];
  d[0] -= m;
  d[1] -= m;
  d[3] -= m;
}
}  // namespace

void ECUAC(double* SIGMA, double* PRESG, double* STRAP, double* STRAN, double* F, double& DVOLA,
           double& DVOLB, double* DMATX, double* AEMX, double* ASMT, double* ASMTI, double& S1, double& S2,
           double& S3, double* SGTOT, double* DMATP, double& FLAG) {
  ConstMod& c = cmod;
  const int N = c.NSTRE, mat = c.NUMAT;
  const double E = c.MATPROPS(1, mat), nu = c.MATPROPS(2, mat), HKIN = c.MATPROPS(32, mat);
  const double C34 = c.MATPROPS(34, mat), G = E * 0.5 / (nu + 1.0);
  const double H0 = c.INTVAR(5), HK = HKIN + H0, Y0 = c.INTVAR(4);
  // Unit matrix with 0.5 on the shears: the residual measures tensor shears.
  auto umat = [](int i) { return i == 2 || i == 4 || i == 5 ? 0.5 : 1.0; };
  double DEPRE[6] = {}, DELTE[6] = {}, OMEGA[6], DEVIA[6] = {}, DEEPP[6] = {}, DESIG[6], DS[6];
  double VECTF[6] = {}, VECTG[6] = {}, DVECT[6] = {};
  deviator(PRESG, DEPRE, N);
  deviator(STRAN, DELTE, N);
  for (int i = 0; i < N; ++i) DESIG[i] = SIGMA[i] - PRESG[i];
  constexpr double BOUND = 9.999999747378752e-05;
  bool corrected = false;
  for (int pass = 1;; ++pass) {
    FLAG = 0.0;
    double EQSIG, PMEAN, J2DEV, J3DEV, SQRJ2, SIGMX, LODE, DFDSY, DFDPH;
    PLINVA(SIGMA, STRAP, F, c.INTVAR(2), EQSIG, PMEAN, J2DEV, J3DEV, SQRJ2, DEVIA, SIGMX, LODE, DFDSY, DFDPH,
           N);
    const double DL = (EQSIG - c.INTVAR(4)) / HK;
    // Below the threshold nothing is plastic: the update is the elastic one
    // (with DL < 0 left in, an elastic step never meets the residual bound).
    const double DLP = std::fmax(0.0, DL);
    const double X = DLP / ((C34 * HK / (3.0 * G) + DLP) * EQSIG);
    double SE = 0.0;
    for (int i = 0; i < N; ++i) SE += DEVIA[i] * DELTE[i];
    const double B = 3.0 * G * SE / ((C34 * HK / (3.0 * G) + DLP) * EQSIG) * (DLP > 0.0 ? 1.0 : 0.0);
    const double R = c.INTVAR(4) - Y0 - X * SE;
    const double SM = (SIGMA[0] + SIGMA[1] + SIGMA[3]) / 3.0;
    double norm = G * R * R;
    for (int i = 0; i < N; ++i) {
      const bool normal = i == 0 || i == 1 || i == 3;
      OMEGA[i] = SIGMA[i] - (normal ? SM : 0.0) - DEPRE[i] + B * DEVIA[i] - 2.0 * G * umat(i) * DELTE[i];
      norm += OMEGA[i] * umat(i) * OMEGA[i];
    }
    if (norm <= BOUND) break;
    if (pass > 9000) pointStop("  >>>>  >>>>  DETENIDO EN -ECUAC- ");
    double AVNRM = 0.0;
    PLYIEL(c.INTVAR(2), SIGMX, 1.0, J2DEV, SQRJ2, LODE, DEVIA, c.MATPROPS(20, mat), c.MATPROPS(23, mat),
           c.MATPROPS(24, mat), c.MATPROPS(25, mat), c.FLXCRIT(mat), VECTF, AVNRM);
    for (int i = 0; i < N; ++i) {
      VECTG[i] = 0.0;
      for (int j = 0; j < N; ++j) VECTG[i] += ASMT[j + N * i] * VECTF[j];
    }
    NORVEC(VECTG, AVNRM);
    double sd = 0.0;
    for (int i = 0; i < N; ++i) sd += DEVIA[i] * DESIG[i];
    const double L = 9.0 / (4.0 * EQSIG * EQSIG * C34 * HK) * std::fmax(0.0, DL) * std::fmax(0.0, sd);
    double sq = 0.0, gf = 0.0;
    for (int i = 0; i < N; ++i) {
      DEEPP[i] = L * DEVIA[i];
      STRAP[i] += DEEPP[i];
      sq += STRAP[i] * STRAP[i];
      gf += VECTG[i] * VECTF[i];
    }
    c.INTVAR(1) = std::sqrt(2.0 * sq / 3.0);
    c.INTVAR(4) = c.INTVAR(1) * H0 + c.MATPROPS(7, mat);
    c.INTVAR(5) = (0.0 - DFDSY) * H0 * std::sqrt(2.0 * gf / 3.0);
    matVec(DMATX, DEEPP, DS, N);
    for (int i = 0; i < N; ++i) {
      DESIG[i] -= DS[i];
      SIGMA[i] -= DS[i];
    }
    corrected = true;
  }
  c.INTVAR(12) = c.INTVAR(4);
  for (int i = 0; i < N; ++i) SGTOT[i] = SIGMA[i];
  if (c.KRESL > 1) {
    if (corrected) {
      double PLFACT;
      PLFLOW(DMATX, VECTF, VECTG, HKIN, PLFACT, DVECT);
      PLRIGI(F, DMATX, AEMX, ASMTI, PLFACT, VECTG, DVECT, DMATP, FLAG);
    } else if (c.ELVAR(3) >= 3 && c.ELVAR(3) <= 6) {
      // No correction formed gradients: the mapped elastic tangent, as law 2.
      double DMATLARGE[36];
      for (int i = 0; i < N * N; ++i) DMATLARGE[i] = DMATX[i];
      ELRIGI(DMATLARGE, F, AEMX, ASMTI, DMATP, FLAG);
    }
  }
  plasticTotals(SGTOT, DEEPP, STRAP, DVOLA * DVOLB, S1, S2, S3, false);
}

}  // namespace zelk
