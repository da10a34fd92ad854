// Forward-difference tangent of a component: each strain component is
// perturbed in turn and the component re-evaluated from its state at the
// start of the increment.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"

namespace zelk {

namespace {

constexpr double STEP_FACTOR = 9.999999747378752e-6;    // 1e-5 held in single precision
constexpr double FLOOR_FACTOR = 1.000000013351432e-10;  // 1e-10 held in single precision
// Step for a strain with no non-zero component: the step a strain of 1e-3 would get.
constexpr double STEP_AT_ZERO = STEP_FACTOR * 1e-3;

void AUXDECOMP(double* STRSGC, double* STRAT0, double* STRAPC, double& EQSTR, const double* VB1,
               const double* VB2, int N) {
  ConstMod& c = *cmod;
  for (int i = 0; i < N; ++i) {
    STRSGC[i] = VB1[i];
    STRAT0[i] = VB1[c.LAYOUT[1] + i];
    STRAPC[i] = VB1[c.LAYOUT[2] + i];
  }
  EQSTR = VB1[c.LAYOUT[5] - 1];
  for (long i = 1; i <= static_cast<long>(c.INTVAR.size()); ++i) c.INTVAR(i) = VB2[i - 1];
}

}  // namespace

void CTANG(double* DMATX, double* DMANX, double* CMAT, const double* STRSGORI, const double* STRATORI,
           const double* STRAPORI, const double* VSTRATORI, double EQSTR, double* AEMX, double* AEMXI,
           double* ASMT, double* ASMTI, double* F, double DVOLU, const double* VB1, const double* VB2, int N,
           double DETF, double& DAMNUM, double& DISINC, double& DAMDEN, const double* STRANTC,
           const double* VSTRANC) {
  ConstMod& c = *cmod;
  const int K = c.LREC2();
  const int m = c.NUMAT;
  // Module state the perturbed evaluations change, restored at the end.
  double AUXDB2[64];
  for (int i = 1; i <= K; ++i) AUXDB2[i - 1] = c.INTVAR(i);
  const bool fatigue = c.ICYCL == 1 && c.VARFAT.allocated();
  double VARFAT0[8] = {}, NORM0 = 0.0;
  const bool hasNorm = c.ICYCL == 1 && c.IINCS >= 1 && static_cast<long>(c.NORMA_FAT_M.size()) >= c.IINCS;
  if (fatigue)
    for (int i = 1; i <= 8; ++i) VARFAT0[i - 1] = c.VARFAT(i);
  if (hasNorm) NORM0 = c.NORMA_FAT_M(c.IINCS);

  double mmax = 0.0, mmin = 0.0;
  for (int i = 0; i < N; ++i) {
    const double a = std::fabs(STRATORI[i]);
    if (a != 0.0) {
      mmax = std::max(mmax, a);
      mmin = (mmin == 0.0) ? a : std::min(mmin, a);
    }
  }
  const double hmin = FLOOR_FACTOR * mmax;

  double STRATC[6], STRANC[6], STRAT0[6], STRSGC[6], STRAPC[6], STRES[6], STRANTW[6], VSTRATC[6], VSTRANW[6];
  double eq = EQSTR;
  c.PERTURB = 1;  // laws with a history of their own keep it out of the perturbed states
  for (int i = 0; i < N; ++i) {
    double h;
    if (mmax == 0.0) {
      h = STEP_AT_ZERO;
    } else {
      h = STEP_FACTOR * (STRATORI[i] != 0.0 ? STRATORI[i] : mmin);
      if (!(std::fabs(h) > hmin)) h = hmin;
    }
    for (int j = 0; j < N; ++j) STRATC[j] = STRATORI[j];
    STRATC[i] += h;
    CALTEN(DMANX, STRES, STRATC, N);
    AUXDECOMP(STRSGC, STRAT0, STRAPC, eq, VB1, VB2, N);
    for (int j = 0; j < N; ++j) {
      STRANC[j] = STRATC[j] - STRAT0[j];
      STRANTW[j] = STRANTC[j];
      VSTRATC[j] = VSTRATORI[j];
      VSTRANW[j] = VSTRANC[j];
    }
    if (c.MATFLAGANI(1, m) == 1) {
      mapVector(ASMT, STRES, N);
      mapVector(ASMT, STRSGC, N);
    }
    if (c.MATFLAGANI(2, m) == 1)
      for (double* v : {STRAPC, STRATC, STRANC, STRANTW}) mapVector(AEMX, v, N);
    double A = DVOLU, B = DETF;
    // A perturbed state is not a step taken: it adds nothing to the run totals.
    double num = DAMNUM, dis = DISINC, den = DAMDEN;
    MODULP(STRES, STRSGC, STRATC, STRANC, STRAPC, STRANTW, VSTRATC, VSTRANW, eq, DMANX, DMATX, ASMT, AEMX,
           AEMXI, ASMTI, F, A, B, num, dis, den);
    if (c.MATFLAGANI(1, m) == 1) mapVector(ASMTI, STRSGC, N);
    const double rh = 1.0 / h;
    for (int j = 0; j < N; ++j) CMAT[j + i * N] = (STRSGC[j] - STRSGORI[j]) * rh;
  }
  c.PERTURB = 0;
  (void)STRAPORI;
  for (int i = 1; i <= K; ++i) c.INTVAR(i) = AUXDB2[i - 1];
  if (fatigue)
    for (int i = 1; i <= 8; ++i) c.VARFAT(i) = VARFAT0[i - 1];
  if (hasNorm) c.NORMA_FAT_M(c.IINCS) = NORM0;
  COMPON(c.INTVAR.ptr(K + 1), CMAT, N * N, 1, 2, N);
}

}  // namespace zelk
