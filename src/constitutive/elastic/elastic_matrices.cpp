// Elastic record of a simple material: real (orthotropic) stiffness, its
// inverse, the mapped isotropic stiffness and the mapping tensors.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/elastic.h"
#include "constitutive/elastic/tensor_utils.h"

namespace zelk {

// Turns the property slots of one material into its elastic record. MODPS scales the constants for
// temperature, has MODAN build the orthotropic stiffness and an isotropic one, and inverts both.
// From these and the diagonal stress mapping it forms the strain mapping AEMX, which mapsToItself
// compares with the identity to set a flag. MODAN writes row by row, either the whole matrix or
// the upper triangle, so COMPON must unpack with the matching storage argument.
void MODAN(double* VMAT, int NSIZE, int MODE, double EX, double VXY, double VYX, double EY, double VXZ,
           double VZX, double EZ, double VYZ, double VZY, double GXY, double GXZ, double GYZ) {
  for (int i = 0; i < NSIZE; ++i) VMAT[i] = 0.0;
  if (MODE != 0 && MODE != 1) return;
  // With all six ratios at 0.3 this is 1 - 0.27 - 0.054 = 0.676, so C[0][0] becomes 0.91 EX /
  // 0.676, about 1.346 EX. The ratios must keep D off zero, which six ratios of 0.5 would reach.
  const double D = 1.0 - VYZ * VZY - VXZ * VZX - VXZ * VYX * VZY - VXY * VYX - VXY * VZX * VYZ;
  const double m = 1.0 / D;
  double C[6][6] = {};
  C[0][0] = EX * (1.0 - VYZ * VZY) * m;
  C[0][1] = EX * (VYX + VZX * VYZ) * m;
  C[0][3] = EX * (VZX + VYX * VZY) * m;
  C[1][0] = EY * (VXY + VXZ * VZY) * m;
  C[1][1] = EY * (1.0 - VXZ * VZX) * m;
  C[1][3] = EY * (VZY + VXY * VZX) * m;
  C[3][0] = EZ * (VXZ + VXY * VYZ) * m;
  C[3][1] = EZ * (VYZ + VYX * VXZ) * m;
  C[3][3] = EZ * (1.0 - VXY * VYX) * m;
  C[2][2] = GXY;
  C[4][4] = GXZ;
  C[5][5] = GYZ;
  int p = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = (MODE == 0 ? i : 0); j < 6; ++j)
      if (p < NSIZE) VMAT[p++] = C[i][j];
}

void MODPS(const double* PROPR, int NTINT, double T, const double* XTEMPE, const double* YDATAE,
           const double* XTEMPV, const double* YDATAV, double* MAEULER, double* VB4, int* FLAGANI, int N) {
  auto P = [&](int k) { return PROPR[k - 1]; };
  FLAGANI[0] = 0;
  FLAGANI[1] = 1;
  const double EMAX = std::max(P(1), P(37));
  const int map[6] = {45, 46, 47, 48, 70, 71};
  double ASMT[6], ASMTI[6];
  for (int i = 0; i < 6; ++i) {
    ASMT[i] = P(map[i]);
    // A zero mapping value has no inverse: refuse the material instead of dividing by zero.
    if (ASMT[i] == 0.0) ENDSERROR(" >>> ZERO STRESS-MAPPING VALUE IN MATERIAL PROPERTY SLOT", map[i], 0.0);
    if (i < N && ASMT[i] != 1.0) FLAGANI[0] = 1;
    ASMTI[i] = 1.0 / ASMT[i];
  }
  MAEULER[0] = P(72);
  MAEULER[1] = P(44);
  MAEULER[2] = P(73);

  double fE = 1.0, fN = 1.0;
  // Also false for a NaN temperature, which leaves both factors at 1.
  if (offReference(T, P(64))) {
    if ((P(65) != 0.0 && EMAX == 0.0) || (P(66) != 0.0 && P(2) == 0.0))
      ENDSERROR(" >>> TEMPERATURE TABLE SCALES A ZERO ELASTIC CONSTANT", EMAX, P(2));
    // The table holds a modulus, not a factor: with slots 1 and 37 at 200 and 100, a table value
    // of 150 makes fE 0.75, so EX is 150 and EY 75.
    if (P(65) != 0.0) fE = CAMBIOPORTEMP(T, XTEMPE, YDATAE, static_cast<int>(P(65))) / EMAX;
    if (P(66) != 0.0) fN = CAMBIOPORTEMP(T, XTEMPV, YDATAV, static_cast<int>(P(66))) / P(2);
  }
  const double EX = P(1) * fE, EY = P(37) * fE, EZ = P(40) * fE;
  double GXY = P(43) * fE, GXZ = P(68) * fE, GYZ = P(69) * fE;
  const double VXY = P(2) * fN, VYX = P(36) * fN, VXZ = P(38) * fN, VZX = P(39) * fN, VYZ = P(41) * fN,
               VZY = P(42) * fN;
  // A zero shear modulus is derived from the two directions: moduli of 200 and ratios of 0.25 give
  // 1 / (2 * 1.25 / 200) = 80, the isotropic value.
  if (GXY == 0.0) GXY = 1.0 / ((1.0 + VYX) / EX + (1.0 + VXY) / EY);
  if (GXZ == 0.0) GXZ = 1.0 / ((1.0 + VZX) / EX + (1.0 + VXZ) / EZ);
  if (GYZ == 0.0) GYZ = 1.0 / ((1.0 + VZY) / EY + (1.0 + VYZ) / EZ);

  const double visco = (NTINT == 6) ? 1.0 + P(49) : 1.0;
  double VDMANX[36];
  MODAN(VDMANX, 36, 1, EX, VXY, VYX, EY, VXZ, VZX, EZ, VYZ, VZY, GXY, GXZ, GYZ);
  for (double& v : VDMANX) v *= visco;
  double C[36], CI[36] = {}, VDMANXI[36];
  COMPON(VDMANX, C, 36, 1, 1, 6);
  INVMTX(6, C, CI);
  COMPON(VDMANXI, CI, 36, 1, 2, 6);

  const double E = EMAX * fE, NU = P(2) * fN, G = E / (2.0 * (1.0 + NU));
  double VDMATX[21];
  MODAN(VDMATX, 21, 0, E, NU, NU, E, NU, NU, E, NU, NU, G, G, G);
  // Both stiffnesses carry the same factor, so it cancels in AEMX.
  for (double& v : VDMATX) v *= visco;
  double CISO[36], CISOI[36] = {};
  COMPON(VDMATX, CISO, 21, 0, 1, 6);
  INVMTX(6, CISO, CISOI);

  // AEMX = (CISO^-1 * ASMT) * C
  double AEMX[36], AEMXI[36] = {};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double s = 0.0;
      for (int k = 0; k < 6; ++k) s += CISOI[i + k * 6] * ASMT[k] * C[k + j * 6];
      AEMX[i + j * 6] = s;
    }
  INVMTX(6, AEMX, AEMXI);
  if (mapsToItself(AEMX, 6)) FLAGANI[1] = 0;

  // The blocks start at 0, 21, 57, 93, 99, 135 and 141, matrices row by row. MODCO reads the real
  // stiffness back from one-based index 58, so the offsets must change together.
  for (int i = 0; i < 21; ++i) VB4[i] = VDMATX[i];
  for (int i = 0; i < 36; ++i) {
    VB4[57 + i] = VDMANX[i];
    VB4[99 + i] = VDMANXI[i];
  }
  for (int i = 0; i < 6; ++i) {
    VB4[93 + i] = ASMT[i];
    VB4[135 + i] = ASMTI[i];
    for (int j = 0; j < 6; ++j) {
      VB4[21 + i * 6 + j] = AEMX[i + j * 6];
      VB4[141 + i * 6 + j] = AEMXI[i + j * 6];
    }
  }
}

// Deviations add up over the whole matrix: 36 entries each off by 0.0002 sum to 1.44e-6 and fail.
// A NaN entry fails too.
bool mapsToItself(const double* A, int N) {
  double s = 0.0;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      const double d = A[i + j * N] - (i == j ? 1.0 : 0.0);
      s += d * d;
    }
  return s < 9.999999974752427e-07;
}

}  // namespace zelk
