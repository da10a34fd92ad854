// Push-forward and pull-back of the plane stress and strain vectors (xx, yy,
// xy, zz) and of 4 x 4 constitutive matrices, and the small matrix-vector
// product of the plane laws.
#include <algorithm>

#include "constitutive/elastic/voigt_transform.h"
#include "core/run/control.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"

namespace zelk {
namespace {

// F^-1 of a deformation gradient; a vanishing pivot ends the run.
void inverse3(const double* F, double* FIN) {
  const double det = F[0] * (F[4] * F[8] - F[5] * F[7]) - F[3] * (F[1] * F[8] - F[2] * F[7]) +
                     F[6] * (F[1] * F[5] - F[2] * F[4]);
  if (std::abs(det) < 1.0e-30) stop2D("  >>>> ERROR EN LA RUTINA DE INVERSION DE MATRICES", det, ctl->IELEM);
  FIN[0] = (F[4] * F[8] - F[5] * F[7]) / det;
  FIN[1] = -(F[1] * F[8] - F[2] * F[7]) / det;
  FIN[2] = (F[1] * F[5] - F[2] * F[4]) / det;
  FIN[3] = -(F[3] * F[8] - F[5] * F[6]) / det;
  FIN[4] = (F[0] * F[8] - F[2] * F[6]) / det;
  FIN[5] = -(F[0] * F[5] - F[2] * F[3]) / det;
  FIN[6] = (F[3] * F[7] - F[4] * F[6]) / det;
  FIN[7] = -(F[0] * F[7] - F[1] * F[6]) / det;
  FIN[8] = (F[0] * F[4] - F[1] * F[3]) / det;
}

}  // namespace

void P_FB_2_V2D(double* TVE, const double* F1, const double* F2) {
  // The plane vector is the solid one with its out-of-plane shears at zero.
  double v[6] = {TVE[0], TVE[1], TVE[2], TVE[3], 0.0, 0.0};
  voigtTwoSided(v, F1, F2, false, false);
  std::copy(v, v + 4, TVE);
}

void PFB_STR_V2D(double* V, const double* F, int ITYPE) {
  double L[9], R[9], FIN[9];
  switch (ITYPE) {
    case 1:
      std::copy(F, F + 9, L);
      transpose3x3(F, R);
      break;
    case 2:
      inverse3(F, FIN);
      std::copy(FIN, FIN + 9, L);
      transpose3x3(FIN, R);
      break;
    case 3:
      inverse3(F, FIN);
      transpose3x3(FIN, L);
      std::copy(FIN, FIN + 9, R);
      break;
    case 4:
      transpose3x3(F, L);
      std::copy(F, F + 9, R);
      break;
    default:
      return;  // no caller asks for another type
  }
  const bool strain = ITYPE >= 3;
  if (strain) V[2] *= 0.5;
  P_FB_2_V2D(V, L, R);
  if (strain) V[2] *= 2.0;
}

void P_FB_4_V2D(double* SVE, const double* F1, const double* F2, const double* F3, const double* F4) {
  voigtFourthOrder(SVE, 4, 4, F1, F2, F3, F4);
}

void PFB_C_V2D(double* C, const double* F, int ITASK) {
  if (ITASK < 1 || ITASK > 6) return;  // no caller asks for another task
  double FIN[9] = {}, FT[9], FINT[9];
  if (ITASK >= 2) inverse3(F, FIN);
  transpose3x3(F, FT);
  transpose3x3(FIN, FINT);
  const double* f12 = nullptr;
  const double* f34 = nullptr;
  tangentFactors(ITASK, {F, FIN, FT, FINT}, f12, f34);
  P_FB_4_V2D(C, f12, f12, f34, f34);
}

void PROVEC_V2D(const double* EMATR, double* EVECT, int ITYPE, int N) {
  double r[4] = {};
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      if (ITYPE == 1)
        r[i] += EMATR[i + 4 * j] * EVECT[j];
      else if (ITYPE == 2)
        r[i] += EVECT[i] * EMATR[i + 4 * j];
    }
  std::copy(r, r + N, EVECT);
}

}  // namespace zelk
