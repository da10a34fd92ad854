// Push-forward and pull-back of Voigt vectors and constitutive matrices.
#include "constitutive/elastic/push_pull.h"

#include <algorithm>
#include <string>

#include "constitutive/elastic/voigt_transform.h"
#include "core/elements/work_columns.h"
#include "core/numerics/small_matrix.h"
#include "core/run/control.h"
#include "core/run/runend.h"

namespace zelk {
namespace {

// F^-1 of a deformation gradient. A singular F has no pull-back: the run
// ends rather than carrying an undefined tensor on.
void inverseOrStop(const double* F, double* fin, const char* routine) {
  double det = 0.0;
  DETERM3D(F, 3, det);
  if (det == 0.0) {
    setStopText((std::string(" >>>>SINGULAR DEFORMATION GRADIENT IN ") + routine).c_str());
    RUNEND_V3D(det, static_cast<double>(ctl->IELEM), ctl->STOP_TEXT);
  }
  // INVERT3D is given a copy because F is const and belongs to the caller.
  double a[9], work[9];
  std::copy(F, F + 9, a);
  INVERT3D(3, a, fin, work);
}

}  // namespace

// Each mode reduces to a pair A, B for one shared two-sided product. Only modes 2 and 3 invert F,
// so only they can end the run on a zero determinant.
void PFB_STR_V3D(double* SVE, const double* F, int MODE) {
  double A[9], B[9], fin[9];
  switch (MODE) {
    case 1:
      std::copy(F, F + 9, A);
      transpose3x3(F, B);
      break;
    case 2:
      inverseOrStop(F, fin, "PFB_STR_V3D");
      std::copy(fin, fin + 9, A);
      transpose3x3(fin, B);
      break;
    case 3:
      inverseOrStop(F, fin, "PFB_STR_V3D");
      transpose3x3(fin, A);
      std::copy(fin, fin + 9, B);
      break;
    case 4:
      transpose3x3(F, A);
      std::copy(F, F + 9, B);
      break;
    default:
      return;  // no caller asks for another mode
  }
  voigtTwoSided(SVE, A, B, MODE == 3 || MODE == 4, ctl->NTYPE == 6 || ctl->NTYPE == 8);
}

// The component count is capped at 6 while the matrix keeps its own order MSTRE; swapping the two
// arguments would address wrong entries.
void P_FB_4_V3D(double* SVE, const double* F1, const double* F2, const double* F3, const double* F4) {
  voigtFourthOrder(SVE, std::min(ctl->NSTR1, 6), ctl->MSTRE, F1, F2, F3, F4);
}

// Forms F1 S F2 and keeps one entry per Voigt component. Shears enter S unhalved, so the vector
// must be stress-like. With F1 and F2 both diag(2, 1, 1), an xx value of 3 becomes 12 and an xy
// value of 5 becomes 10.
void P_FB_2_V3D(double* SVE, const double* F1, const double* F2) {
  const int n = std::min(ctl->NSTR1, 6);
  // Components beyond n stay zero in S and so add nothing to the sums.
  double S[9] = {};
  for (int I = 0; I < n; ++I) {
    S[kVoigtRow[I] + 3 * kVoigtCol[I]] = SVE[I];
    S[kVoigtCol[I] + 3 * kVoigtRow[I]] = SVE[I];
  }
  double out[6];
  for (int I = 0; I < n; ++I) {
    const int i = kVoigtRow[I], j = kVoigtCol[I];
    double s = 0.0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) s += F1[i + 3 * a] * S[a + 3 * b] * F2[b + 3 * j];
    out[I] = s;
  }
  std::copy(out, out + n, SVE);
}

void PFB_C_V3D(double* SVE, const double* F, int ITASK) {
  // This check also keeps the null factor pointers below from reaching the product.
  if (ITASK < 1 || ITASK > 6) return;  // no caller asks for another task
  double fin[9] = {}, ft[9], fint[9];
  // Task 1 needs no inverse; fin then stays zero, which keeps its transpose defined.
  if (ITASK >= 2) inverseOrStop(F, fin, "PFB_C_V3D");
  transpose3x3(F, ft);
  transpose3x3(fin, fint);
  const double* f12 = nullptr;
  const double* f34 = nullptr;
  tangentFactors(ITASK, {F, fin, ft, fint}, f12, f34);
  P_FB_4_V3D(SVE, f12, f12, f34, f34);
}

}  // namespace zelk
