// Push-forward and pull-back of stresses, strains and tangents with the
// deformation gradient F (3 x 3, column-major).
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "core/numeric_helpers.h"

namespace zelk {

namespace {

void inverse3(const double* F, double* FI) {
  double A[9];
  for (int i = 0; i < 9; ++i) {
    A[i] = F[i];
    FI[i] = 0.0;
  }
  INVMTX(3, A, FI);
}

void transpose3(const double* A, double* AT) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) AT[i + j * 3] = A[j + i * 3];
}

}  // namespace

void PFB_STR(double* SVE, const double* F, int MODE) {
  double FI[9], FT[9], FIT[9];
  const double *A = F, *B = F;
  switch (MODE) {
    case 1:
      transpose3(F, FT);
      A = F;
      B = FT;
      break;
    case 2:
      inverse3(F, FI);
      transpose3(FI, FIT);
      A = FI;
      B = FIT;
      break;
    case 3:
      inverse3(F, FI);
      transpose3(FI, FIT);
      A = FIT;
      B = FI;
      break;
    case 4:
      transpose3(F, FT);
      A = FT;
      B = F;
      break;
    default:
      return;
  }
  const bool strain = (MODE == 3 || MODE == 4);
  const bool solid = (cmod.NTYPEL == 6 || cmod.NTYPEL == 8);
  if (strain) {
    SVE[2] *= 0.5;
    if (solid) {
      SVE[4] *= 0.5;
      SVE[5] *= 0.5;
    }
  }
  double T[9];
  T[0] = SVE[0];
  T[4] = SVE[1];
  T[8] = SVE[3];
  T[1] = T[3] = SVE[2];
  T[2] = T[6] = SVE[4];
  T[5] = T[7] = SVE[5];
  double AT[9], R[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += A[i + k * 3] * T[k + j * 3];
      AT[i + j * 3] = s;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += AT[i + k * 3] * B[k + j * 3];
      R[i + j * 3] = s;
    }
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

void P_FB_4(double* SVE, const double* F1, const double* F2, const double* F3, const double* F4) {
  const int N = cmod.NSTRE;
  auto shear = [](int J) { return J == 3 || J == 5 || J == 6; };
  auto f = [](const double* M, int i, int j) { return M[(i - 1) + (j - 1) * 3]; };
  double A1[36], A2[36], TVE[36];
  for (int I = 1; I <= N; ++I)
    for (int J = 1; J <= N; ++J) {
      const int kI = KF(I), lI = LF(I), kJ = KF(J), lJ = LF(J);
      double a1 = f(F1, kI, kJ) * f(F2, lI, lJ);
      double a2 = f(F3, kI, kJ) * f(F4, lI, lJ);
      if (shear(J)) {
        a1 += f(F1, kI, lJ) * f(F2, lI, kJ);
        a2 += f(F3, kI, lJ) * f(F4, lI, kJ);
      }
      A1[(I - 1) + (J - 1) * N] = a1;
      A2[(I - 1) + (J - 1) * N] = a2;
    }
  for (int I = 0; I < N; ++I)
    for (int J = 0; J < N; ++J) {
      double s = 0.0;
      for (int K = 0; K < N; ++K) {
        double t = 0.0;
        for (int L = 0; L < N; ++L) t += A2[J + L * N] * SVE[K + L * N];
        s += A1[I + K * N] * t;
      }
      TVE[I + J * N] = s;
    }
  for (int i = 0; i < N * N; ++i) SVE[i] = TVE[i];
}

void PFB_C(double* D, const double* F, int MODE) {
  double FI[9], FT[9], FIT[9];
  inverse3(F, FI);
  transpose3(F, FT);
  transpose3(FI, FIT);
  switch (MODE) {
    case 1:
      P_FB_4(D, F, F, F, F);
      break;
    case 3:
      P_FB_4(D, FIT, FIT, F, F);
      break;
    case 4:
      P_FB_4(D, FT, FT, FI, FI);
      break;
    case 5:
      P_FB_4(D, F, F, FIT, FIT);
      break;
    case 6:
      P_FB_4(D, FI, FI, FT, FT);
      break;
    default:
      P_FB_4(D, FI, FI, FI, FI);
      break;
  }
}

}  // namespace zelk
