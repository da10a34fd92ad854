// Elastic, inverse, conductivity, viscosity and anisotropy-mapping matrices
// of every composite and component, formed once per load case.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/mixing/managers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"

namespace zelk {

namespace {

// Builds the stiffness, its inverse, the viscosity and the conductivity of composites from their
// components' properties and stores them as packed records. CALCIN_V2D walks the composites and
// sends them to MODCO_V2D, or layer by layer through MODCO_SP2D to CLAY_SP2D; both routes reach
// MODPS_V2D, which forms one component and stores its record. The current composite, layer,
// component and material travel in the shared ctl and law2d, so the loops must set them before
// MODPS_V2D runs. Component and composite records are assembled in the same buffer, db2d.VB4, one
// after the other.
constexpr int M = 4;  // leading dimension of the plane matrices
// Takes 1-based row and column into column-major storage: at4(D, 1, 2) is a[4].
double& at4(double* a, int i, int j) { return a[(i - 1) + M * (j - 1)]; }

// C must not overlap A or B, since its entries are written while both are still being read.
void mul4(const double* A, const double* B, double* C) {
  for (int i = 0; i < M; ++i)
    for (int j = 0; j < M; ++j) {
      double s = 0.0;
      for (int k = 0; k < M; ++k) s += A[i + M * k] * B[k + M * j];
      C[i + M * j] = s;
    }
}

// Row-by-row copy of the leading MSTRE block into the work record.
void putRows(const double* A, int first) {
  // The source is column-major but the record is row-major, and first is the word before the
  // block: with m = 4, entry (2, 3) lands in word first + 7.
  const int m = ctl->MSTRE;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) db2d.VB4(first + m * (i - 1) + j) = A[(i - 1) + M * (j - 1)];
}

void putWords(const double* v, int first, int n) {
  for (int k = 1; k <= n; ++k) db2d.VB4(first + k) = v[k - 1];
}

}  // namespace

// As used here, ITASK 1 spreads the packed vector VECT into the matrix DMAT, and ITASK 2 packs
// DMAT into VECT.
void COMPON_V2D(double* VECT, double* DMAT, int N, int NONSYM, int ITASK) {
  COMPON(VECT, DMAT, N, NONSYM, ITASK, ctl->MSTRE);
}

// AD is saved in ADOLD and put back after the elimination, so callers can go on using the matrix
// they inverted, as MODPS_V2D does with ASMT and DMANX. ADOLD must be separate storage of at least
// N * N words.
void INVERT_V2D(int N, double* AD, double* ADINV, double* ADOLD) {
  std::copy(AD, AD + N * N, ADOLD);
  INGAUS_V2D(AD, ADINV, N);
  std::copy(ADOLD, ADOLD + N * N, AD);
}

void MODAN_V2D(double* VMAT, double* VMATT, int N, int ISYM, double E1, double V12, double V21, double E2,
               double V13, double V31, double E3, double V23, double V32, double G12, double K1, double K2) {
  const int m = ctl->MSTRE;
  std::fill(VMAT, VMAT + N, 0.0);
  std::fill(VMATT, VMATT + m * (m + 1) / 2, 0.0);
  if (ISYM != 0 && ISYM != 1) return;
  double D[M * M] = {};
  const int ntype = ctl->NTYPE;
  if (ntype == 3) {
    // Inverse of the in-plane compliance: both off-diagonal entries are
    // E1 nu21 h = E2 nu12 h, as in the plane-strain block below.
    const double h = 1.0 / (1.0 - V12 * V21);
    // With E1 = E2 = 96 and both ratios 0.2, h is 1/0.96, so the diagonal terms are 100 and the
    // coupling terms 20.
    at4(D, 1, 1) = E1 * h;
    at4(D, 1, 2) = E1 * V21 * h;
    at4(D, 2, 1) = E2 * V12 * h;
    at4(D, 2, 2) = E2 * h;
    at4(D, 3, 3) = G12;
    // Component 4 is uncoupled here, but its diagonal term keeps a 4 x 4 matrix invertible.
    at4(D, 4, 4) = E3 * h;
  } else if (ntype == 4 || ntype == 5) {
    // Determinant of the three normal directions, with zz held in row and column 4. For equal
    // ratios of 0.25, d = 0.78125 and entry (1, 1) is 0.9375 E/d = 1.2 E. It must not be zero,
    // which rules out three equal ratios of 0.5.
    const double d = 1.0 - V23 * V32 - V13 * (V31 + V21 * V32) - V12 * (V21 + V31 * V23);
    at4(D, 1, 1) = E1 * (1.0 - V23 * V32) / d;
    at4(D, 1, 2) = E1 * (V21 + V31 * V23) / d;
    at4(D, 1, 4) = E1 * (V31 + V21 * V32) / d;
    at4(D, 2, 1) = E2 * (V12 + V13 * V32) / d;
    at4(D, 2, 2) = E2 * (1.0 - V13 * V31) / d;
    at4(D, 2, 4) = E2 * (V32 + V12 * V31) / d;
    at4(D, 3, 3) = G12;
    at4(D, 4, 1) = E3 * (V13 + V12 * V23) / d;
    at4(D, 4, 2) = E3 * (V23 + V21 * V13) / d;
    at4(D, 4, 4) = E3 * (1.0 - V12 * V21) / d;
  } else if (ntype == 6) {
    VMATT[0] = K1;
    VMATT[4] = K2;
  }
  COMPON_V2D(VMAT, D, N, ISYM, 2);
}

// ANGLE is in degrees. R is column-major with the turned axes as its columns, so 90 degrees gives
// R[1] = 1 and R[3] = -1.
void CALRMA_V2D(double ANGLE, double* R) {
  const double t = ANGLE * 3.141592653589793 / 180.0;
  std::fill(R, R + 9, 0.0);
  R[0] = R[4] = std::cos(t);
  R[1] = std::sin(t);
  R[3] = -std::sin(t);
  R[8] = 1.0;
}

// Forms the matrices of material ctl->IMAT, returns them in the global axes and stores the full
// component record under the current composite, layer and component. RMAT3 returns the material's
// own rotation, which CLAY_SP2D reuses for the layer.
void MODPS_V2D(double* DMANX, double* DMANXI, double* DMANT, double* RMAT3) {
  const int m = ctl->MSTRE, nsym = c2d.NSYMP, nful = c2d.NFULP;
  const int im = ctl->IMAT;
  auto P = [&](int k) { return mdl.PROPS(im, k); };
  double work[M * M];
  // 1-2. Reference modulus and the stress mapping in the global axes.
  const double E = P(1) >= P(37) ? P(1) : P(37);
  double ASMT[M * M] = {}, ASMTI[M * M] = {};
  for (int i = 1; i <= 4; ++i) {
    // A zero mapping value has no inverse: the material would carry no stress.
    if (P(44 + i) == 0.0) stop2D(" >>> ZERO STRESS-MAPPING VALUE IN MATERIAL PROPERTY SLOT", 44 + i, im);
    at4(ASMT, i, i) = P(44 + i);
  }
  CALRMA_V2D(P(44), RMAT3);
  ROTM_SP(ASMT, RMAT3, 4, 2);
  INVERT_V2D(m, ASMT, ASMTI, work);
  // 3-7. Orthotropic matrices turned into the global axes.
  double G = P(43);
  // A zero shear modulus is derived from the two moduli and their ratios; with both moduli 100 and
  // both ratios 0.25 it is 1/(0.0125 + 0.0125) = 40, the isotropic value.
  if (G == 0.0) G = 1.0 / ((1.0 + P(36)) / P(1) + (1.0 + P(2)) / P(37));
  double VDMANX[M * M], VDMANT[M * M], VDMANXI[M * M];
  MODAN_V2D(VDMANX, VDMANT, nful, 1, P(1), P(2), P(36), P(37), P(38), P(39), P(40), P(41), P(42), G, P(55),
            P(56));
  // MODCO_V2D and CLAY_SP2D pass these arrays uninitialised, so they are cleared before the packed
  // terms are spread into them.
  std::fill(DMANT, DMANT + M * M, 0.0);
  std::fill(DMANX, DMANX + M * M, 0.0);
  COMPON_V2D(VDMANT, DMANT, nsym, 0, 1);
  COMPON_V2D(VDMANX, DMANX, nful, 1, 1);
  ROTM_SP(DMANX, RMAT3, 4, 2);
  ROTM_SP(DMANT, RMAT3, 4, 2);
  std::fill(DMANXI, DMANXI + M * M, 0.0);
  INVERT_V2D(m, DMANX, DMANXI, work);
  // The packed vectors still hold the matrices in the material axes; they are packed again so that
  // the record receives the turned ones.
  COMPON_V2D(VDMANT, DMANT, nsym, 0, 2);
  COMPON_V2D(VDMANX, DMANX, nful, 1, 2);
  COMPON_V2D(VDMANXI, DMANXI, nful, 1, 2);
  // 8. Isotropic reference of the mapped space (not turned).
  const double nu = P(2);
  double VDMATX[M * M], VDMATT[M * M], DMATX[M * M] = {}, DMATT[M * M] = {}, DMATXI[M * M] = {};
  MODAN_V2D(VDMATX, VDMATT, nsym, 0, E, nu, nu, E, nu, nu, E, nu, nu, E / (2.0 * (1.0 + nu)), P(55), P(55));
  COMPON_V2D(VDMATX, DMATX, nsym, 0, 1);
  COMPON_V2D(VDMATT, DMATT, nsym, 0, 1);
  INVERT_V2D(m, DMATX, DMATXI, work);
  // 9. Strain mapping AEMX = DMATX^-1 ASMT DMANX.
  double T1[M * M], AEMX[M * M], AEMXI[M * M] = {};
  // The order of the products matters: AEMX is built so that DMATX AEMX = ASMT DMANX, which makes
  // the mapped strain give the mapped stress. Along one axis, a mapping of 2 with moduli of 50
  // real and 100 mapped gives AEMX = 1.
  mul4(ASMT, DMANX, T1);
  mul4(DMATXI, T1, AEMX);
  INVERT_V2D(m, AEMX, AEMXI, work);
  // 10-11. The component's record.
  const Control2D& c = c2d;
  putWords(VDMATX, c.KVDMATX, nsym);
  putWords(VDMATT, c.KVDMATT, nsym);
  putWords(VDMANX, c.KVDMANX, nful);
  putWords(VDMANT, c.KVDMANT, nsym);
  putWords(VDMANXI, c.KVDMANXI, nful);
  putRows(AEMX, c.KAEMX);
  putRows(ASMT, c.KASMT);
  putRows(ASMTI, c.KASMTI);
  putRows(AEMXI, c.KAEMXI);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) db2d.VB4(c.KA33 + 3 * i + j + 1) = RMAT3[i + 3 * j];
  BASE4_V2D(ctl->IMATC, mdl.LOCMA(ctl->IMATC, law2d.ILAYR, law2d.KCOMP), 1);
}

// Adds the components of the current layer, weighted by volume, into matrices the caller must have
// zeroed: shares of 0.6 and 0.4 with terms 100 and 50 add 80. The inverse is taken of the finished
// sum, not summed from the components' inverses.
void MODCO_V2D(double* DMANX, double* CVISC, double* DMANXI, double* DMANT, double& DENS) {
  const int ic = ctl->IMATC, il = law2d.ILAYR;
  double D[M * M], DI[M * M], T[M * M], R[9], work[M * M];
  for (int k = 1; k <= ctl->NCOMP; ++k) {
    law2d.KCOMP = k;
    const int im = ctl->IMAT = mdl.LCPRO(ic, il, k);
    const double w = mdl.PARTV(ic, il, k);
    const double eta = mdl.NTINT(im) == 7 ? mdl.PROPS(im, 50) : 0.0;
    MODPS_V2D(D, DI, T, R);
    for (int i = 0; i < M * M; ++i) {
      DMANX[i] += w * D[i];
      CVISC[i] += w * eta * D[i];
      DMANT[i] += w * T[i];
    }
    DENS += w * mdl.PROPS(im, 4) * mdl.PROPS(im, 3);
  }
  INVERT_V2D(ctl->MSTRE, DMANX, DMANXI, work);
}

void CLAY_SP2D(double* CCOMP, double* CVISCO, double* CCOMPT, double& DENS) {
  const int ic = ctl->IMATC, il = law2d.ILAYR, m = ctl->MSTRE;
  std::fill(CVISCO, CVISCO + M * M, 0.0);
  DENS = 0.0;
  double C[2][M * M], CT[2][M * M], scratch[M * M], R[9];
  double vol[2], eta[2];
  bool viscous = false;
  for (int k = 1; k <= 2; ++k) {
    law2d.KCOMP = k;
    const int im = ctl->IMAT = mdl.LCPRO(ic, il, k);
    vol[k - 1] = mdl.PARTV(ic, il, k);
    DENS += vol[k - 1] * mdl.PROPS(im, 4);
    // The rotation of the second call, the fibre's, is the layer's.
    MODPS_V2D(C[k - 1], scratch, CT[k - 1], R);
    eta[k - 1] = 0.0;
    if (mdl.NTINT(im) == 7) {
      eta[k - 1] = mdl.PROPS(im, 50);
      viscous = true;
    }
  }
  // CCOMP_SP combines the two components in the layer axes, so both matrices are turned there
  // first and the results are turned back below.
  ROTM_SP(C[0], R, m, 1);
  ROTM_SP(C[1], R, m, 1);
  // Kept for BUCK_CURVED as the undamaged fibre stiffness; it has to be read after the turn, while
  // C[1] is in the layer axes.
  m2d.FIBUCK(ic, il, 6) = C[1][0];
  CCOMP_SP(vol[0], C[0], vol[1], C[1], m, CCOMP);
  if (viscous) CCOMP_SP(eta[0] * vol[0], C[0], eta[1] * vol[1], C[1], m, CVISCO);
  // The conductivities were already turned to the global axes by MODPS_V2D, so a plain volume sum
  // is enough and no turn back follows.
  for (int i = 0; i < M * M; ++i) CCOMPT[i] = vol[0] * CT[0][i] + vol[1] * CT[1][i];
  ROTM_SP(CCOMP, R, m, 2);
  if (viscous) ROTM_SP(CVISCO, R, m, 2);
}

void MODCO_SP2D(double* DMANX, double* CVISC, double* DMANXI, double* DMANT, double& DENS) {
  const int ic = ctl->IMATC;
  double D[M * M], V[M * M], T[M * M], work[M * M], rho = 0.0;
  // The shared ILAYR is itself the counter, because CLAY_SP2D and MODPS_V2D read the layer from
  // it. It ends one past the last layer, and CALCIN_V2D sets it back to 1.
  for (law2d.ILAYR = 1; law2d.ILAYR <= mdl.NULAY(ic); ++law2d.ILAYR) {
    const double f = mdl.PVLAY(ic, law2d.ILAYR);
    CLAY_SP2D(D, V, T, rho);
    for (int i = 0; i < M * M; ++i) {
      DMANX[i] += f * D[i];
      CVISC[i] += f * V[i];
      DMANT[i] += f * T[i];
    }
    DENS += f * rho;
  }
  INVERT_V2D(ctl->MSTRE, DMANX, DMANXI, work);
}

void CALCIN_V2D() {
  // The matrices follow the current element type. Bars take their sections
  // from the cards, not from these matrices: when a bar is current, the
  // plane elements of the model are the ones the matrices serve.
  const int ntype = ctl->NTYPE;
  ctl->NTYPE = planeElementType2D();
  const int nsym = c2d.NSYMP, nful = c2d.NFULP;
  double DMANX[M * M], DMANXI[M * M], DMANT[M * M], CVISC[M * M];
  double VDMANX[M * M], VDMANXI[M * M], VCVISC[M * M], VDMANT[M * M];
  for (ctl->IMATC = 1; ctl->IMATC <= ctl->NMATC; ++ctl->IMATC) {
    const int ic = ctl->IMATC;
    // Both summing routines add into these arrays, so without clearing, one composite would carry
    // over into the next.
    std::fill(DMANX, DMANX + M * M, 0.0);
    std::fill(DMANXI, DMANXI + M * M, 0.0);
    std::fill(DMANT, DMANT + M * M, 0.0);
    std::fill(CVISC, CVISC + M * M, 0.0);
    double DENS = 0.0;
    if (m2d.TYCOM(ic) == "SP") {
      MODCO_SP2D(DMANX, CVISC, DMANXI, DMANT, DENS);
    } else {
      law2d.ILAYR = mdl.NULAY(ic);
      ctl->NCOMP = mdl.NUCOM(ic);
      MODCO_V2D(DMANX, CVISC, DMANXI, DMANT, DENS);
    }
    law2d.ILAYR = 1;
    COMPON_V2D(VDMANT, DMANT, nsym, 0, 2);
    COMPON_V2D(VDMANX, DMANX, nful, 1, 2);
    COMPON_V2D(VDMANXI, DMANXI, nful, 1, 2);
    COMPON_V2D(VCVISC, CVISC, nful, 1, 2);
    // The composite's own record: the words only components use are zeroed.
    std::fill(db2d.VB4.data(), db2d.VB4.data() + c2d.NVB4, 0.0);
    // Filled after the components, whose records were built in this same buffer and stored by
    // then; slot 0 marks the composite itself.
    putWords(VDMANX, c2d.KVDMANX, nful);
    putWords(VDMANXI, c2d.KVDMANXI, nful);
    putWords(VCVISC, c2d.KVCVISC, nful);
    putWords(VDMANT, c2d.KVDMANT, nsym);
    BASE4_V2D(ic, 0, 1);
  }
  ctl->NTYPE = ntype;
}

}  // namespace zelk
