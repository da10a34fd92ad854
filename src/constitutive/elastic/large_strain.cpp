// Push-forward and pull-back of stresses, strains and tangents with the
// deformation gradient F (3 x 3, column-major).
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/elastic/voigt_transform.h"
#include "constitutive/interface/constmod.h"

namespace zelk {

namespace {

// Carries Voigt vectors and tangents between configurations in place. PFB_STR picks the factors A
// and B of a two-sided product, while PFB_C lets tangentFactors choose among F, its inverse and
// their transposes and passes the pair to P_FB_4. Component count and element type come from the
// shared cmod, which must be set before the calls.
void inverse3(const double* F, double* FI) {
  double A[9];
  for (int i = 0; i < 9; ++i) {
    A[i] = F[i];
    FI[i] = 0.0;
  }
  INVMTX(3, A, FI);
}

}  // namespace

void PFB_STR(double* SVE, const double* F, int MODE) {
  double FI[9], FT[9], FIT[9];
  const double *A = F, *B = F;
  switch (MODE) {
    case 1:
      transpose3x3(F, FT);
      A = F;
      B = FT;
      break;
    case 2:
      inverse3(F, FI);
      transpose3x3(FI, FIT);
      A = FI;
      B = FIT;
      break;
    case 3:
      inverse3(F, FI);
      transpose3x3(FI, FIT);
      A = FIT;
      B = FI;
      break;
    case 4:
      transpose3x3(F, FT);
      A = FT;
      B = F;
      break;
    default:
      // An unknown mode leaves SVE as it came.
      return;
  }
  voigtTwoSided(SVE, A, B, MODE == 3 || MODE == 4, cmod->NTYPEL == 6 || cmod->NTYPEL == 8);
}

void P_FB_4(double* SVE, const double* F1, const double* F2, const double* F3, const double* F4) {
  const int N = cmod->NSTRE;
  voigtFourthOrder(SVE, N, N, F1, F2, F3, F4);
}

void PFB_C(double* D, const double* F, int MODE) {
  double FI[9], FT[9], FIT[9];
  // Computed for every selector, unlike in PFB_STR, where modes 1 and 4 need no inverse.
  inverse3(F, FI);
  transpose3x3(F, FT);
  transpose3x3(FI, FIT);
  const double *f12 = FI, *f34 = FI;  // any other selector pulls back
  tangentFactors(MODE, {F, FI, FT, FIT}, f12, f34);
  P_FB_4(D, f12, f12, f34, f34);
}

}  // namespace zelk
