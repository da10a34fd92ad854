// Plane-stress and three-dimensional elastic tensors of the shell's simple
// materials, and the elastic tangent of their database-2 records.
#include <algorithm>
#include <limits>

#include "constitutive/elastic/tensor_utils.h"
#include "core/numerics/small_inverse.h"
#include "shell/tensors/shell_tensors.h"
#include "shell/tensors/small_matrix.h"

namespace zelk {

namespace {

// The single-precision literal 1.0E-10 of the unused normal and transverse stiffnesses.
constexpr double TINY_STIFFNESS = 1.000000013351432e-10;

// AI := A^-1 (3 x 3), or zeros when A is singular: the inverse blocks of a
// material with a zero stress-mapping value are written but read nowhere,
// and zeros say so better than the inverse of an earlier material.
void inverseOrZero3(const double* A, double* AI) {
  shell_mat::zero<3>(AI);
  closedFormInverse(3, A, AI);
}

// B := A^-1 (6 x 6), or zeros when the elimination meets a zero pivot.
void inverseOrZero6(const double* A, double* B) {
  double W[36];
  std::copy(A, A + 36, W);
  // A pivot below the smallest normal double counts as zero: with a
  // threshold of 0 the elimination would divide by it.
  if (gaussJordanInverse(W, B, 6, std::numeric_limits<double>::min(), 0.0) >= 0) std::fill(B, B + 36, 0.0);
}

// AEMX = CISO^-1 ASMT D, the mapping of the real material onto the
// isotropic one, and its inverse; CISOI receives CISO^-1.
template <int N>
void isotropicMapping(const double* CISO, double* CISOI, const double* ASMT, const double* D, double* AEMX,
                      double* AEMXI) {
  const auto inverse = N == 3 ? inverseOrZero3 : inverseOrZero6;
  inverse(CISO, CISOI);
  shell_mat::mul<N>(CISOI, ASMT, AEMX);
  shell_mat::mul<N>(AEMX, D, AEMX);
  inverse(AEMX, AEMXI);
}

}  // namespace

double shellDefaultShearModulus(double EA, double NUBA, double EB, double NUAB) {
  // The reciprocal of the summed compliances, as the 3D elastic constants take it:
  // E/(2(1 + nu)) for an isotropic material. A modulus not above 0 adds nothing.
  double c = 0.0;
  if (EA > 0.0) c += (1.0 + NUBA) / EA;
  if (EB > 0.0) c += (1.0 + NUAB) / EB;
  return c > 0.0 ? 1.0 / c : 0.0;
}

void DKTOPTEVALSPLANESTRESSCONSTENSOR(double* VMAT, double* VMATT, int N, int MODE, double EA, double NUA,
                                      double NUB, double EB, double G, double T1, double T2) {
  for (int i = 0; i < N; ++i) VMAT[i] = VMATT[i] = 0.0;
  if (MODE == 0) {
    const double q = 1.0 / (1.0 - NUA * NUA);
    VMAT[0] = EA * q;
    VMAT[1] = EA * NUA * q;
    VMAT[3] = EA * q;
    VMAT[5] = G;
    VMATT[0] = T1;
    VMATT[3] = T2;
  } else if (MODE == 1) {
    const double q = 1.0 / (1.0 - NUA * NUB);
    VMAT[0] = EA * q;
    VMAT[1] = EA * NUA * q;
    VMAT[3] = NUB * EB * q;
    VMAT[4] = EB * q;
    VMAT[8] = G;
    VMATT[0] = T1;
    VMATT[4] = T2;
  }
}

void planeStressMaterialColumn(const double* PR, double* COL) {
  auto P = [&](int k) { return PR[k - 1]; };
  const double EISO = P(37) > P(1) ? P(37) : P(1);

  double ASMT[9] = {}, RMATX[9], ASMTI[9];
  ASMT[0] = P(45);
  ASMT[4] = P(46);
  ASMT[8] = P(47);
  DKTOPTEVALROTATIONMATRIX2DCASE(P(44), RMATX);
  DKTOPTROTATEGLOBALTOLOCAL(ASMT, RMATX, 3, 2);
  inverseOrZero3(ASMT, ASMTI);

  const double G = P(43) != 0.0 ? P(43) : shellDefaultShearModulus(P(1), P(36), P(37), P(2));

  double VMAT[9], VMATT[9], D[9], DT[9], DI[9];
  DKTOPTEVALSPLANESTRESSCONSTENSOR(VMAT, VMATT, 9, 1, P(1), P(2), P(36), P(37), G, P(55), P(56));
  DKTOPTSWITCHVECTTOMXT(VMAT, D, 9, 1, 1, 3);
  DKTOPTSWITCHVECTTOMXT(VMATT, DT, 9, 1, 1, 3);
  DKTOPTROTATEGLOBALTOLOCAL(D, RMATX, 3, 2);
  DKTOPTROTATEGLOBALTOLOCAL(DT, RMATX, 3, 2);
  inverseOrZero3(D, DI);

  double VISO[6], VISOT[6], CISO[9], CISOI[9];
  DKTOPTEVALSPLANESTRESSCONSTENSOR(VISO, VISOT, 6, 0, EISO, P(2), 0.0, 0.0, EISO / (2.0 * (1.0 + P(2))),
                                   P(55), P(56));
  DKTOPTSWITCHVECTTOMXT(VISO, CISO, 6, 0, 1, 3);
  double AEMX[9], AEMXI[9];
  isotropicMapping<3>(CISO, CISOI, ASMT, D, AEMX, AEMXI);

  for (int i = 0; i < 6; ++i) {
    COL[i] = VISO[i];
    COL[69 + i] = VISOT[i];
  }
  DKTOPTSWITCHVECTTOMXT(COL + 6, D, 9, 1, 2, 3);
  DKTOPTSWITCHVECTTOMXT(COL + 15, DI, 9, 1, 2, 3);
  DKTOPTSWITCHVECTTOMXT(COL + 24, AEMX, 9, 1, 2, 3);
  DKTOPTSWITCHVECTTOMXT(COL + 33, ASMT, 9, 1, 2, 3);
  DKTOPTSWITCHVECTTOMXT(COL + 42, AEMXI, 9, 1, 2, 3);
  DKTOPTSWITCHVECTTOMXT(COL + 51, ASMTI, 9, 1, 2, 3);
  DKTOPTSWITCHVECTTOMXT(COL + 60, RMATX, 9, 1, 2, 3);
  DKTOPTSWITCHVECTTOMXT(COL + 75, DT, 9, 1, 2, 3);
}

void threeDMaterialColumn(const double* PR, double* COL, int* FLAG) {
  auto P = [&](int k) { return PR[k - 1]; };
  FLAG[0] = 0;
  FLAG[1] = 1;
  const double EISO = P(37) > P(1) ? P(37) : P(1);
  const int slots[6] = {45, 46, 47, 48, 70, 71};
  double ASMT[36] = {}, ASMTD[6], ASMTI[6];
  for (int i = 0; i < 6; ++i) {
    ASMTD[i] = P(slots[i]);
    ASMT[i + 6 * i] = ASMTD[i];
    // A zero mapping value is refused when the material is read; its reciprocal is never taken here.
    ASMTI[i] = ASMTD[i] != 0.0 ? 1.0 / ASMTD[i] : 0.0;
    if (ASMTD[i] != 1.0) FLAG[0] = 1;
  }
  const double G = P(43) != 0.0 ? P(43) : shellDefaultShearModulus(P(1), P(36), P(37), P(2));

  double VD[36] = {};
  const double q = 1.0 / (1.0 - P(2) * P(36));
  VD[0] = P(1) * q;
  VD[1] = P(2) * P(1) * q;
  VD[6] = P(36) * P(37) * q;
  VD[7] = P(37) * q;
  VD[14] = G;
  VD[21] = VD[28] = VD[35] = TINY_STIFFNESS;
  double D[36], DI[36], VDI[36];
  COMPON(VD, D, 36, 1, 1, 6);
  inverseOrZero6(D, DI);
  COMPON(VDI, DI, 36, 1, 2, 6);

  double VI[21] = {};
  const double nu = P(2), qi = 1.0 / (1.0 - nu * nu);
  VI[0] = EISO * qi;
  VI[1] = nu * EISO * qi;
  VI[6] = EISO * qi;
  VI[11] = EISO / (2.0 * (1.0 + nu));
  VI[15] = VI[18] = VI[20] = TINY_STIFFNESS;
  double CI[36], CII[36];
  COMPON(VI, CI, 21, 0, 1, 6);
  double AEMX[36], AEMXI[36];
  isotropicMapping<6>(CI, CII, ASMT, D, AEMX, AEMXI);
  if (mapsToItself(AEMX, 6)) FLAG[1] = 0;

  for (int i = 0; i < 21; ++i) COL[i] = VI[i];
  for (int i = 0; i < 36; ++i) {
    COL[57 + i] = VD[i];
    COL[99 + i] = VDI[i];
  }
  for (int i = 0; i < 6; ++i) {
    COL[93 + i] = ASMTD[i];
    COL[135 + i] = ASMTI[i];
  }
  COMPON(COL + 21, AEMX, 36, 1, 2, 6);
  COMPON(COL + 141, AEMXI, 36, 1, 2, 6);
}

void elasticTangentOfMaterial(const double* PR, double* D) {
  auto P = [&](int k) { return PR[k - 1]; };
  const double GXY = P(43) != 0.0 ? P(43) : shellDefaultShearModulus(P(1), P(36), P(37), P(2));
  const double GXZ = P(68) != 0.0 ? P(68) : shellDefaultShearModulus(P(1), P(39), P(40), P(38));
  const double GYZ = P(69) != 0.0 ? P(69) : shellDefaultShearModulus(P(37), P(42), P(40), P(41));
  std::fill(D, D + 36, 0.0);
  const double q = 1.0 / (1.0 - P(2) * P(36));
  D[0] = P(1) * q;
  D[1] = P(2) * P(1) * q;
  D[6] = P(36) * P(37) * q;
  D[7] = P(37) * q;
  D[14] = GXY;
  D[21] = P(40);
  D[28] = GXZ;
  D[35] = GYZ;
}

}  // namespace zelk
