// Scalar damage: tension/compression weighting of the damage capacity and
// threshold, the damaged tangent (closed form and numerical), and the
// tensile and compressive damage of the two-variable law.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

using namespace plast;

namespace {

// Provides two families of scalar damage routines. DAVARI advances a damage capacity through
// DECAPA and reads the matching threshold from a softening curve through DAEQUI, DACURV and the
// DAEQF functions. DTEN and DCOM instead compute damage directly from an equivalent stress,
// through one shared body. DARIGI and DARINU build the tangent, in closed form or by perturbing
// the strain, and finish with the same mapping. Material data come from prop slots, and the size
// and strain options from cmod.
constexpr double E_LIT = 2.718281;  // base of the exponential softening as the data were fitted

// AUXI = ASMTI AEMX DPLAS (after the finite-strain transform), row by row into DMATP.
void mapDamagedTangent(double* DPLAS, const double* AEMX, const double* ASMTI, const double* FGRAD,
                       double* DMATP) {
  const int n = cmod->NSTRE;
  // The transform overwrites DPLAS, so the caller's array is not reusable as the untransformed
  // tangent afterwards.
  if (cmod->LARGE != 0 && cmod->NLARG == 2 && kind() >= 3 && kind() <= 6) PFB_C(DPLAS, FGRAD, 2);
  double AUX1[36];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += ASMTI[i + k * n] * AEMX[k + j * n];
      AUX1[i + j * n] = s;
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += AUX1[i + k * n] * DPLAS[k + j * n];
      // The result is stored by rows, while the input matrices are read by columns.
      DMATP[i * n + j] = s;
    }
}

}  // namespace

// The capacity is advanced first, because the threshold must belong to the new KAPAD and not to
// the old one.
void DAVARI(const double* SIGMA, double DVOLA, double DVOLB, double EQUIV, double ENERG, double DDAMA,
            double& KAPAD, double& PREYS) {
  double PRSIG[6];
  PRINSI(SIGMA, PRSIG);
  const Fractions fr = fractions(PRSIG);
  double GFTEN, GFCOM, zero;
  DECAPA(EQUIV, DVOLB, DVOLA, ENERG, DDAMA, fr.RTENS, fr.RCOMP, GFTEN, GFCOM, KAPAD, zero);
  DAEQUI(fr.RTENS, fr.RCOMP, KAPAD, PREYS);
}

void DECAPA(double EQUIV, double DVOLB, double DVOLA, double ENERG, double DDAMA, double RTENS, double RCOMP,
            double& GFTEN, double& GFCOM, double& KAPAD, double& ZERO) {
  ZERO = 0.0;
  const double L = elementLength(DVOLA, DVOLB);
  GFTEN = prop(13) / L;
  GFCOM = prop(19) / L;
  checkLengthLimit(L, prop(19), "  >>>> CHARACTERISTIC LENGTH OF THE ELEMENT BEYOND LIMIT");
  const double t = GFTEN > MICRO_F ? RTENS / GFTEN : 0.0;
  const double c = GFCOM > MICRO_F ? RCOMP / GFCOM : 0.0;
  // Dissipated energy is measured against the capacity per unit volume: RTENS = 1, GFTEN = 500,
  // ENERG = 1000 and DDAMA = 0.1 add 0.2. A capacity not above MICRO_F contributes nothing, which
  // avoids a division by zero, and KAPAD stops at 1.
  KAPAD = std::min(1.0, KAPAD + (t + c) * ENERG * DDAMA);
}

// Evaluates the tensile and compressive curves at the same KAPAD and blends them by the stress
// fractions. Both curve types are checked even if one fraction is zero.
void DAEQUI(double RTENS, double RCOMP, double KAPAD, double& PREYS) {
  double F[2], DF[2];
  for (int k = 0; k < 2; ++k) {
    const int b = k == 0 ? 8 : 14;
    const int type = static_cast<int>(prop(b));
    // Only the linear and the exponential curve give a threshold.
    if (type != 1 && type != 2)
      ENDSERROR("  >>>> DAMAGE CURVE TYPE MUST BE 1 OR 2, ERROR IN DAEQUI", type, 0.0);
    DACURV(KAPAD, prop(7), prop(b + 3), static_cast<int>(prop(b + 4)), type, F[k], DF[k]);
  }
  PREYS = F[0] * RTENS + F[1] * RCOMP;
}

// Type 1 is linear and type 2 exponential. Another value leaves both outputs untouched, so callers
// check the type first.
void DACURV(double KAPAD, double SIGM0, double SLIMI, int KSWIT, int NCURV, double& FCURV, double& DFCUR) {
  if (NCURV == 1) DAEQF2(KAPAD, SIGM0, FCURV, DFCUR);
  if (NCURV == 2) DAEQF1(KAPAD, SIGM0, SLIMI, KSWIT, FCURV, DFCUR);
}

void DAEQF1(double KAPAD, double SIGM0, double SLIMI, int KSWIT, double& FCURV, double& DFCUR) {
  double A = 20.0;
  if (KSWIT == 1 && SLIMI > 0.0) {
    // Chosen so that the curve falls to SLIMI at KAPAD = 1. SLIMI / SIGM0 = 0.001 gives A = 6.91,
    // whereas 0.01 gives 4.61 and is rejected as below 5.
    A = -std::log(SLIMI / SIGM0);
    if (A > 100.0 || A < 5.0) {
      FCURV = 1e-11;
      DFCUR = 0.0;
      ENDSERROR(" >>>>  ERROR !!! sigma-lim incorrecto -- parado en DAEQF1_V3D > ", SLIMI, 0.0);
    }
  }
  FCURV = SIGM0 * std::pow(E_LIT, -A * KAPAD);
  DFCUR = -A * FCURV;
}

void DAEQF2(double KAPAD, double SIGM0, double& FCURV, double& DFCUR) {
  if (KAPAD <= 1.0) {
    // Reaches exactly zero at KAPAD = 1; SIGM0 = 40 and KAPAD = 0.25 give 30 with slope -40.
    FCURV = (1.0 - KAPAD) * SIGM0;
    DFCUR = -SIGM0;
  } else {
    FCURV = 1e-11;
    DFCUR = 0.0;
  }
}

// Subtracts the softening product of stress and VECTF from the reduced stiffness. The matrix is in
// general not symmetric, so the order of SIGMA[i] and VECTF[j] matters.
void DARIGI(const double* SIGMA, double DAMAG, double DERDA, const double* DMATX, const double* AEMX,
            const double* ASMTI, const double* FGRAD, const double* VECTF, double* DMATP) {
  const int n = cmod->NSTRE;
  double DPLAS[36];
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      DPLAS[i + j * n] = (1.0 - DAMAG) * DMATX[i + j * n] - DERDA * SIGMA[i] * VECTF[j];
  mapDamagedTangent(DPLAS, AEMX, ASMTI, FGRAD, DMATP);
}

// Builds the tangent column by column: one strain component is raised by h, the stress and damage
// are evaluated again, and the change in damaged stress is divided by h. SIGMA must be the stress
// before damage, as it is reduced by 1 - DAMAG here.
void DARINU(const double* SIGMA, const double* STRAT, double DAMAG, double GFDAM, const double* DMATX,
            const double* AEMX, const double* ASMTI, const double* FGRAD, double* DMATP) {
  const int n = cmod->NSTRE;
  const double h = 1e-6;
  const double t0 = prop(30), E = prop(1), rn = prop(31);
  const bool linear = prop(51) == 1.0;
  const bool imposed = static_cast<int>(prop(53)) != 0;
  if (!linear && imposed)
    ENDSERROR("  >>>> IT IS NOT POSSIBLE WITH AN PROPS(NUMAT,53)=0", cmod->IELEM, cmod->IGAUS);
  double DPLAS[36];
  for (int w = 0; w < n; ++w) {
    double eps[6], s[6], PRSIG[6];
    for (int i = 0; i < n; ++i) eps[i] = STRAT[i];
    eps[w] += h;
    for (int i = 0; i < n; ++i) {
      double v = 0.0;
      for (int k = 0; k < n; ++k) v += DMATX[i + k * n] * eps[k];
      s[i] = v;
    }
    PRINSI(s, PRSIG);
    const Fractions fr = fractions(PRSIG);
    double tau = std::sqrt(PRSIG[0] * PRSIG[0] + PRSIG[1] * PRSIG[1] + PRSIG[2] * PRSIG[2]);
    if (fr.SUMSA != 0.0) tau *= rn * fr.SUMSB / fr.SUMSA + fr.SUMSC / fr.SUMSA;
    double d = DAMAG;  // a zero perturbed stress keeps the damage of the state
    if (tau != 0.0) {
      if (!linear) {
        const double A = 1.0 / (GFDAM * E * rn * rn / (t0 * t0) - 0.5);
        // Zero at tau = t0. If GFDAM E rn^2 / t0^2 is 2.5, A is 0.5 and tau = 2 t0 gives 1 - 0.5
        // exp(-0.5) = 0.697.
        d = 1.0 - (t0 / tau) * std::exp(A * (1.0 - tau / t0));
      } else {
        const double H = imposed ? prop(52) / (E - prop(52)) : -t0 * t0 / (2.0 * E * GFDAM * rn * rn);
        // Damage reaches 1 at tau = -t0 / H, so tau is held just short of it. For H = -0.2 that
        // limit is 5 t0, and tau = 2 t0 gives 0.5 / 0.8 = 0.625.
        if (!imposed && tau > -t0 / H) tau = -0.99999 * t0 / H;
        d = std::min(1.0, (1.0 - t0 / tau) / (1.0 + H));
      }
    }
    for (int i = 0; i < n; ++i) DPLAS[i + w * n] = ((1.0 - d) * s[i] - (1.0 - DAMAG) * SIGMA[i]) / h;
  }
  mapDamagedTangent(DPLAS, AEMX, ASMTI, FGRAD, DMATP);
}

namespace {

// Shared body of the tensile and the compressive damage; the two differ in
// their material slots, the stress cap of the linear law and the limits.
void damageUpdate(bool tension, double& TAUEQ, double& TAUTH, double STRE0, double YOUNG, double GFREG,
                  double& DDAMA, double& DAMAG) {
  // Below or at the highest equivalent stress so far nothing changes, and DDAMA keeps the value
  // the caller put in.
  if (TAUEQ <= TAUTH) return;
  // Stored before the linear law may lower TAUEQ, so the threshold remembers the uncapped value.
  TAUTH = TAUEQ;
  const int type = static_cast<int>(prop(tension ? 51 : 94));
  const double B = prop(tension ? 95 : 98), G = prop(tension ? 96 : 99), M = prop(tension ? 97 : 100);
  const double s0 = STRE0;
  double dn = 0.0;
  if (type == 1) {
    const double H = -s0 * s0 / (2.0 * YOUNG * GFREG);
    if (tension && TAUEQ > -s0 / H) TAUEQ = -0.99999 * s0 / H;
    dn = (1.0 - s0 / TAUEQ) / (1.0 + H);
  } else if (type == 2) {
    const double tau = TAUEQ;
    const double x1 = B * (tau - (1.0 + 5.0 / B) * s0) / (-s0);
    const double x2 = -G * (tau * tau - (1.0 + 5.0 / G) * s0 * s0) / (s0 * tau);
    auto logistic = [](double x) {
      // For TAUEQ >= STRE0 and positive B and G the argument is at most 5, so the cut-off meets
      // only the far negative tail, where the function is practically zero. At TAUEQ = STRE0 both
      // arguments are 5 and dn is about 4.5e-5.
      return std::fabs(x) <= 20.0 ? std::exp(x) / (std::exp(x) + std::exp(-x)) : 0.0;
    };
    dn = 1.0 - (1.0 - M) * logistic(x1) - M * logistic(x2);
  } else if (type == 3) {
    // Zero at TAUEQ = s0, whatever B is. With B = 0.8, G = 1 and TAUEQ = 2 s0 it gives 1 - 0.294 -
    // 0.1 = 0.606.
    dn = 1.0 - B * std::exp((1.0 - TAUEQ / s0) * G) - (s0 / TAUEQ) * (1.0 - B);
  }
  if (tension) {
    // The upper limit stays below 1 so that a small remainder of stiffness is left.
    dn = std::min(0.999999999, std::max(0.0, dn));
  } else {
    if (dn < 0.00000000999999993922529) dn = 0.0;
    dn = std::min(0.99999999, dn);
  }
  // The increment must be taken before DAMAG is overwritten.
  DDAMA = dn - DAMAG;
  DAMAG = dn;
}

}  // namespace

// Under the linear law TAUEQ may come back lowered, so a caller that needs the original value must
// keep its own copy.
void DTEN(double& TAUEQ, double& TAUTH, double STRE0, double YOUNG, double GFREG, double& DDAMA,
          double& DAMAG) {
  damageUpdate(true, TAUEQ, TAUTH, STRE0, YOUNG, GFREG, DDAMA, DAMAG);
}

// Unlike the tensile case, TAUEQ returns unchanged; an excessive linear damage is cut by the upper
// limit alone.
void DCOM(double& TAUEQ, double& TAUTH, double STRE0, double YOUNG, double GFREG, double& DDAMA,
          double& DAMAG) {
  damageUpdate(false, TAUEQ, TAUTH, STRE0, YOUNG, GFREG, DDAMA, DAMAG);
}

}  // namespace zelk
