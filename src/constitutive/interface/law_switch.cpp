// The law switch: elastic trial stress, elastic tangent in the tangent
// block, then the law that the material's law number selects.
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "core/run/control.h"
#include "core/run/runend.h"
#include "runtime/text.h"

namespace zelk {

// Forms the trial stress, offers it to the law chosen by INTSCH and returns the law's stress in
// STRSG, which holds the previous stress on entry. The elastic matrix is put in the tangent block
// of cmod->INTVAR first, and many laws receive that block as DMATP to replace it. The energy sums
// S1 to S3 are added to, not reset. NSTRE, NUMAT and INTVAR must be set beforehand, as MODUCO and
// DECOMP do.
void MODULP(double* STRES, double* STRSG, double* STRAT, double* STRAN, double* STRAP, double* STRANT,
            double* VSTRAT, double* VSTRAN, double& EQSTR, double* DMANX, double* DMATX, double* ASMT,
            double* AEMX, double* AEMXI, double* ASMTI, double* F, double& A, double& B, double& S1,
            double& S2, double& S3) {
  ConstMod& c = *cmod;
  const int N = c.NSTRE;
  const int K = c.LREC2();
  double SIGMA[6] = {}, SGTOT[6] = {}, PRESG[6] = {};
  double STRESAUXI[6], SIGMAAUXI[6], SGTOTAUXI[6];
  if (N > 0) {
    double DP[6] = {}, DT[6] = {};
    CALTEN(DMANX, DP, STRAP, N);
    // Without a thermal strain D e_t is +0, which takes nothing off.
    bool thermal = false;
    for (int i = 0; i < N; ++i) thermal = thermal || STRANT[i] != 0.0;
    if (thermal) CALTEN(DMANX, DT, STRANT, N);
    // STRES arrives as D times the total strain, so the plastic and thermal parts come off here.
    // With 100 on entry, 30 plastic and 10 thermal, SIGMA is 60; if the previous stress was 45,
    // the loop below turns STRES into the increment 15.
    for (int i = 0; i < N; ++i) SIGMA[i] = STRES[i] - DP[i] - DT[i];
  }
  for (int i = 0; i < N; ++i) {
    STRES[i] = SIGMA[i] - STRSG[i];
    // Laws that need the previous stress get this copy; STRSG itself stays untouched until the
    // last loop.
    PRESG[i] = STRSG[i];
    SGTOT[i] = SIGMA[i];
  }
  double* tangent = c.INTVAR.ptr(K + 1);
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) tangent[i * N + j] = DMANX[i + j * N];
  const int m = c.NUMAT;
  const bool shearOnly = (c.POTSCH(m) == 7);
  if (shearOnly) {
    // For this potential the law sees shear only. The trial values are saved, and xx, yy and zz
    // (index 3) are zeroed; the test i < N drops zz when there are only three components.
    for (int i = 0; i < N; ++i) {
      STRESAUXI[i] = STRES[i];
      SIGMAAUXI[i] = SIGMA[i];
      SGTOTAUXI[i] = SGTOT[i];
    }
    for (int i : {0, 1, 3})
      if (i < N) STRES[i] = SIGMA[i] = SGTOT[i] = 0.0;
  }
  double* DMATP = c.INTVAR.ptr(K + 1);
  // A reference, so a value set by the law lands in INTVAR, where MODUCO tests it before handling
  // the tangent.
  double& FLAG = c.INTVAR(9);
  switch (c.INTSCH(m)) {
    case 0:
      ECUA0(SIGMA, SGTOT, FLAG);
      break;
    case 1:
      ECUAA(SIGMA, STRAT, STRAP, F, B, A, DMATX, AEMX, AEMXI, ASMT, ASMTI, S1, S2, S3, SGTOT, DMATP, FLAG);
      break;
    case 2:
      ECUAB(SIGMA, STRES, PRESG, STRAP, F, B, A, EQSTR, DMATX, AEMX, ASMT, ASMTI, S1, S2, S3, SGTOT, DMATP,
            FLAG);
      break;
    case 3:
      ECUAC(SIGMA, PRESG, STRAP, STRAN, F, B, A, DMATX, AEMX, ASMT, ASMTI, S1, S2, S3, SGTOT, DMATP, FLAG);
      break;
    case 4:
      DEGRAA(SIGMA, STRAT, STRAP, F, B, A, DMATX, AEMX, ASMTI, S1, S2, S3, SGTOT, DMATP, FLAG);
      break;
    case 5:
      DEGRAB(SIGMA, STRAT, STRAP, F, B, A, DMATX, AEMX, ASMTI, S1, S2, S3, SGTOT, DMATP, FLAG);
      break;
    case 6:
      VISCOE(PRESG, STRAT, STRAN, DMATX, c.MATPROPS(49, m), c.MATPROPS(50, m), FLAG, SGTOT);
      break;
    case 7:
      if (c.DYNAM != 1.0) ENDSERROR(" >>> ERROR at VISCOK!! not for Static Cases", 0.0, 0.0);
      VISCOK(STRAT, VSTRAT, VSTRAN, DMATX, A, B, SGTOT, S2, FLAG);
      break;
    case 8:
      ECUAD(SIGMA, STRAP, F, B, A, DMATX, AEMX, ASMT, ASMTI, S1, S2, SGTOT, DMATP, FLAG);
      break;
    case 9:
      ECUAE(SIGMA, STRAP, F, B, A, DMATX, AEMX, ASMT, ASMTI, S1, S2, SGTOT, DMATP, FLAG);
      break;
    case 10:
      ECUAF(SIGMA, STRAP, F, B, A, DMATX, AEMX, ASMT, ASMTI, S1, S2, SGTOT, DMATP, FLAG);
      break;
    case 11:
      VISDAM(SIGMA, STRES, PRESG, STRAT, STRAP, STRAN, DMATX, A, F, B, S1, S2, S3, SGTOT, FLAG);
      break;
    case 12:
      ECUAG(SIGMA, STRAT, STRAP, F, B, A, DMATX, AEMX, ASMT, ASMTI, S1, S2, S3, SGTOT);
      break;
    case 13:
      ECUAH(SIGMA, STRAT, STRAP, F, B, A, DMATX, DMANX, AEMX, ASMT, ASMTI, S1, S2, S3, SGTOT);
      break;
    case 14:
      ECUAI();
      break;
    case 15:
      ECUAJ(SGTOT, DMATP, FLAG);
      break;
    case 16:
      NHOOK(F, B, SGTOT, DMATP, FLAG);
      break;
    case 17:
      OGDENIZQ(F, B, SGTOT, DMATP, FLAG);
      break;
    case 18:
      DEGRA18(SIGMA, STRAT, B, A, S1, S2, S3, SGTOT, FLAG);
      break;
    case 19:
      DEGRAC(SIGMA, DMATX, STRAT, B, A, S1, S2, S3, SGTOT, FLAG);
      break;
    case 20: {
      int n = N;
      // The hook has to be set before a multiscale material is evaluated, so it is tested ahead of
      // the call.
      if (!microLaw) {
        ctl->STOP_TEXT = rt::fpad("MULTISCALE POINT WITHOUT A MICRO RECORD (ELEMENT, POINT)", 64);
        RUNEND_V3D(cmod->IELEM, cmod->IGAUS, ctl->STOP_TEXT);
      }
      double cell[3] = {0.0, 0.0, 0.0};
      microLaw(SGTOT, STRAT, FLAG, n, cell);
      // The three cell results are scaled by DVOLU times DETF: with 2 and 1.5, a cell value of 0.1
      // adds 0.3.
      const double V = A * B;
      S1 += cell[0] * V;
      S2 += cell[1] * V;
      S3 += cell[2] * V;
      break;
    }
    case 22:
      ECUAK(F, B, STRAT, SGTOT, DMATP, FLAG);
      break;
    case 23:
      ECUAL(F, B, STRAT, SGTOT, DMATP, FLAG);
      break;
    default:
      break;  // law 21 and numbers outside the table: the elastic answer stands
  }
  // The direct components get their elastic trial values back, whatever the law made of the zeros,
  // while the shears keep the law's result.
  if (c.POTSCH(m) == 7) {
    for (int i : {0, 1, 3})
      if (i < N) {
        STRES[i] = STRESAUXI[i];
        SIGMA[i] = SIGMAAUXI[i];
        SGTOT[i] = SGTOTAUXI[i];
      }
  }
  for (int i = 0; i < N; ++i) STRSG[i] = SGTOT[i];
}

}  // namespace zelk
