// Push-forward and pull-back of Voigt vectors and constitutive matrices.
#include <algorithm>
#include <string>

#include "core/control.h"
#include "core/runend.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/elements/work_columns.h"

namespace zelk {
namespace {

// Tensor index pairs of the Voigt components xx, yy, xy, zz, xz, yz (0-based).
constexpr int kK[6] = {0, 1, 0, 2, 0, 1};
// Read with kK, entry 4 is the pair (0, 2) and entry 5 is (1, 2). Code that packs or unpacks Voigt
// vectors by hand must keep this order, with zz in slot 3 after xy.
constexpr int kL[6] = {0, 1, 1, 2, 2, 2};

// The two arrays must not overlap, because entries are written while others are still to be read.
inline void transpose3(const double* a, double* at) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) at[j + 3 * i] = a[i + 3 * j];
}

// F^-1 of a deformation gradient. A singular F has no pull-back: the run
// ends rather than carrying an undefined tensor on.
void inverseOrStop(const double* F, double* fin, const char* routine) {
  // Only a determinant of exactly zero stops here. The inversion is then handed a copy, so F stays
  // as the caller passed it.
  double det = 0.0;
  DETERM3D(F, 3, det);
  if (det == 0.0) {
    setStopText((std::string(" >>>>SINGULAR DEFORMATION GRADIENT IN ") + routine).c_str());
    RUNEND_V3D(det, static_cast<double>(ctl.IELEM), ctl.STOP_TEXT);
  }
  double a[9], work[9];
  std::copy(F, F + 9, a);
  INVERT3D(3, a, fin, work);
}

}  // namespace

// Replaces the tensor W held in SVE by A * W * B, where B is the transpose of A. A is F in mode 1,
// F^-1 in mode 2, F^-T in mode 3 and F^T in mode 4. No mode scales by the determinant, and another
// mode leaves SVE unchanged.
void PFB_STR_V3D(double* SVE, const double* F, int MODE) {
  double A[9], B[9], fin[9];
  switch (MODE) {
    case 1: std::copy(F, F + 9, A); transpose3(F, B); break;
    case 2: inverseOrStop(F, fin, "PFB_STR_V3D"); std::copy(fin, fin + 9, A); transpose3(fin, B); break;
    case 3: inverseOrStop(F, fin, "PFB_STR_V3D"); transpose3(fin, A); std::copy(fin, fin + 9, B); break;
    case 4: transpose3(F, A); std::copy(F, F + 9, B); break;
    default: return;  // no caller asks for another mode
  }
  // Modes 3 and 4 take strains with engineering shears. These are halved to tensor components
  // before the product and doubled again after it; a shear of 0.02 enters W as 0.01.
  const bool strain = MODE == 3 || MODE == 4;
  const bool solid = ctl.NTYPE == 6 || ctl.NTYPE == 8;
  if (strain) {
    SVE[2] *= 0.5;
    if (solid) {
      SVE[4] *= 0.5;
      SVE[5] *= 0.5;
    }
  }
  // W is symmetric, so row or column order gives the same matrix. The zz component sits in SVE[3]
  // but belongs at W[8].
  const double W[9] = {SVE[0], SVE[2], SVE[4], SVE[2], SVE[1], SVE[5], SVE[4], SVE[5], SVE[3]};
  double AW[9], R[9];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) AW[i + 3 * j] = A[i] * W[3 * j] + A[i + 3] * W[1 + 3 * j] + A[i + 6] * W[2 + 3 * j];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) R[i + 3 * j] = AW[i] * B[3 * j] + AW[i + 3] * B[1 + 3 * j] + AW[i + 6] * B[2 + 3 * j];
  // The result is symmetric too, so one entry of each shear pair is enough: R[3] is xy, R[6] is xz
  // and R[7] is yz.
  SVE[0] = R[0];
  SVE[1] = R[4];
  SVE[2] = R[3];
  SVE[3] = R[8];
  SVE[4] = R[6];
  SVE[5] = R[7];
  if (strain) {
    SVE[2] *= 2.0;
    if (solid) {
      SVE[4] *= 2.0;
      SVE[5] *= 2.0;
    }
  }
}

// Builds one Voigt matrix from F1 and F2 and another from F3 and F4, then forms A1 * SVE * A2^T in
// place. The local matrices have leading dimension 6 but SVE has MSTRE, so the two strides must
// not be mixed.
void P_FB_4_V3D(double* SVE, const double* F1, const double* F2, const double* F3, const double* F4) {
  const int n = std::min(ctl.NSTR1, 6), ld = ctl.MSTRE;
  double A1[36], A2[36], T[36];
  auto build = [n](double* a, const double* fa, const double* fb) {
    for (int K = 0; K < n; ++K)
      for (int I = 0; I < n; ++I) {
        const int i = kK[I], j = kL[I], k = kK[K], l = kL[K];
        double v = fa[i + 3 * k] * fb[j + 3 * l];
        if (k != l) v += fa[i + 3 * l] * fb[j + 3 * k];
        a[I + 6 * K] = v;
      }
  };
  build(A1, F1, F2);
  build(A2, F3, F4);
  // T = A1 * SVE, then SVE = T * A2^T on the leading n x n block.
  for (int J = 0; J < n; ++J)
    for (int I = 0; I < n; ++I) {
      double s = 0.0;
      for (int K = 0; K < n; ++K) s += A1[I + 6 * K] * SVE[K + ld * J];
      T[I + 6 * J] = s;
    }
  for (int J = 0; J < n; ++J)
    for (int I = 0; I < n; ++I) {
      double s = 0.0;
      for (int K = 0; K < n; ++K) s += T[I + 6 * K] * A2[J + 6 * K];
      SVE[I + ld * J] = s;
    }
}

// Forms F1 * S * F2 and keeps the entries listed in kK and kL. Shears are taken as tensor
// components, without the halving of PFB_STR_V3D. The result goes through out, and components past
// n count as zero in S.
void P_FB_2_V3D(double* SVE, const double* F1, const double* F2) {
  const int n = std::min(ctl.NSTR1, 6);
  double S[9] = {};
  for (int I = 0; I < n; ++I) {
    S[kK[I] + 3 * kL[I]] = SVE[I];
    S[kL[I] + 3 * kK[I]] = SVE[I];
  }
  double out[6];
  for (int I = 0; I < n; ++I) {
    const int i = kK[I], j = kL[I];
    double s = 0.0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) s += F1[i + 3 * a] * S[a + 3 * b] * F2[b + 3 * j];
    out[I] = s;
  }
  std::copy(out, out + n, SVE);
}

// Each task picks one matrix for the first index pair of SVE and one for the second. Task 1 uses F
// for both and task 2 F^-1 for both; tasks 3 to 6 mix them. Task 1 needs no inverse, so it does
// not stop on a singular F.
void PFB_C_V3D(double* SVE, const double* F, int ITASK) {
  if (ITASK < 1 || ITASK > 6) return;  // no caller asks for another task
  double fin[9] = {}, ft[9], fint[9];
  if (ITASK >= 2) inverseOrStop(F, fin, "PFB_C_V3D");
  transpose3(F, ft);
  transpose3(fin, fint);
  const double* f12 = nullptr;
  const double* f34 = nullptr;
  switch (ITASK) {
    case 1: f12 = F; f34 = F; break;
    case 2: f12 = fin; f34 = fin; break;
    case 3: f12 = fint; f34 = F; break;
    case 4: f12 = ft; f34 = fin; break;
    case 5: f12 = F; f34 = fint; break;
    default: f12 = fin; f34 = ft; break;
  }
  P_FB_4_V3D(SVE, f12, f12, f34, f34);
}

}  // namespace zelk
