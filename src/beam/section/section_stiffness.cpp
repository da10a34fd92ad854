// Section stiffness: the patch and material matrices of one component, their
// rotation to the material axes, the component records and the section
// matrices of every element's section.
#include <algorithm>
#include <string>

#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "beam/section/section_b3d.h"
#include "core/numerics/numeric_helpers.h"
#include "core/numerics/small_inverse.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

// Works on column-major copies and writes only the leading N by N block of AINV; entries beyond N
// keep what the caller put there. A non-negative result from gaussJordanInverse is the zero-based
// index of the failed pivot, which picks the diagonal value passed to RUNEND_V3D.
void invertSection(int N, const rt::Array<double>& A, rt::Array<double>& AINV) {
  std::vector<double> a(static_cast<std::size_t>(N) * N), b(a.size());
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) a[(i - 1) + (j - 1) * N] = A(i, j);
  // The thresholds are single-precision constants.
  const int bad =
      gaussJordanInverse(a.data(), b.data(), N, static_cast<double>(1.0E-30f), static_cast<double>(1.0E-15f));
  if (bad >= 0)
    RUNEND_V3D(a[bad + bad * N], static_cast<double>(1.0E-30f),
               "  >>>> ERROR EN LA RUTINA DE INVERSION DE MATRICES");
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) AINV(i, j) = b[(i - 1) + (j - 1) * N];
}

// Fills two packed upper triangles stored row by row, so for order 6 the diagonal sits at 0, 6,
// 11, 15, 18 and 20. The section terms X take YOUNG, GMODXY and GMODXZ from cb3, not from the
// arguments: the caller must set them, along with LSECC and JTRAP, before each call.
void MODAN_B3D(double* X, double* B, double Exx, double NUxy, double NUyx, double Eyy, double NUxz,
               double NUzx, double Ezz, double NUyz, double NUzy, double Gxy, double Gxz, double Gyz) {
  const int L = cb3->LPACK;
  std::fill(X, X + L, 0.0);
  std::fill(B, B + L, 0.0);
  auto material = [&] {
    // With E the same in all directions and all six ratios at 0.3, d = 1 - 0.27 - 0.054 = 0.676,
    // so B[0] = 0.91 E / 0.676 = 1.346 E and B[1] = 0.39 E / 0.676 = 0.577 E. With all ratios at
    // 0.5, d is zero.
    const double d = 1.0 - NUxy * NUyx - NUxz * NUzx - NUyz * NUzy - NUxy * NUzx * NUyz - NUyx * NUxz * NUzy;
    B[0] = Exx * (1.0 - NUyz * NUzy) / d;
    B[1] = Exx * (NUyx + NUzx * NUyz) / d;
    B[3] = Exx * (NUzx + NUyx * NUzy) / d;
    B[6] = Eyy * (1.0 - NUxz * NUzx) / d;
    B[8] = Eyy * (NUzy + NUxy * NUzx) / d;
    B[11] = Gxy;
    B[15] = Ezz * (1.0 - NUxy * NUyx) / d;
    B[18] = Gxz;
    B[20] = Gyz;
  };
  const int s = cb3->LSECC, j = cb3->JTRAP;
  switch (ctl->NTYPE) {
    case 1: {
      material();
      const double A = mb3.AREA(s, j), E = cb3->YOUNG;
      // Offsets of the patch centroid from the mechanical centre. They produce the coupling terms
      // X[1], X[2], X[7], X[16] and X[17], which vanish for a patch centred there.
      const double dy = mb3.YCG(s, j) - mb3.CGY(s), dz = mb3.ZCG(s, j) - mb3.CGZ(s);
      const double ky = mb3.GAMAY(s), kz = mb3.GAMAZ(s);
      double I1 = 0.0, I2 = 0.0;
      GEOINER(I1, I2);
      X[0] = E * A;
      X[1] = E * A * dz;
      X[2] = E * A * dy;
      X[6] = E * I2;
      X[7] = E * A * dz * dy;
      X[11] = E * I1;
      X[15] = I1 * cb3->GMODXZ * kz + I2 * cb3->GMODXY * ky;
      X[16] = -cb3->GMODXY * ky * dz * A;
      X[17] = cb3->GMODXZ * kz * dy * A;
      X[18] = cb3->GMODXY * ky * A;
      X[20] = cb3->GMODXZ * kz * A;
      break;
    }
    case 2:
      material();
      X[0] = mb3.AREA(s, j) * cb3->YOUNG;
      break;
    case 30:
      // Type 30 takes the bare modulus without an area, and MODCO_B3D leaves the area out of its
      // density to match.
      X[0] = cb3->YOUNG;
      B[0] = cb3->YOUNG;
      break;
    default:
      rt::writeRecord(2, " NTYPE > 2 , REVISAR POR QUE ESTO NO EXISTE");
      INICIAL(2);
      INICIAL(4);
      rt::stop(1, "SECTION STIFFNESS OF ELEMENT TYPE " + std::to_string(ctl->NTYPE) + " DOES NOT EXIST");
  }
}

// Replaces SVE by A1 * SVE * transpose(A2), where A1 comes from F1 and F2 and A2 from F3 and F4.
// KF and LF supply the two tensor indices of each matrix component.
void P_FB_4_B3D(rt::Array<double>& SVE, const double F1[9], const double F2[9], const double F3[9],
                const double F4[9]) {
  const int n = ctl->NSTR1;
  auto f = [](const double* F, int i, int j) { return F[(i - 1) + 3 * (j - 1)]; };
  auto build = [&](const double* Fa, const double* Fb, double A[6][6]) {
    for (int I = 1; I <= n; ++I)
      for (int J = 1; J <= n; ++J) {
        const int kI = KF(I), lI = LF(I), kJ = KF(J), lJ = LF(J);
        double v = f(Fa, kI, kJ) * f(Fb, lI, lJ);
        // A shear column stands for both (k,l) and (l,k) of a symmetric tensor, so the swapped
        // product is added; a normal column has one product only.
        if (J == 3 || J >= 5) v += f(Fa, kI, lJ) * f(Fb, lI, kJ);
        A[I - 1][J - 1] = v;
      }
  };
  double A1[6][6] = {}, A2[6][6] = {}, T[6][6] = {};
  build(F1, F2, A1);
  build(F3, F4, A2);
  for (int I = 1; I <= n; ++I)
    for (int J = 1; J <= n; ++J) {
      double t = 0.0;
      for (int K = 1; K <= n; ++K)
        for (int L = 1; L <= n; ++L) t += (A1[I - 1][K - 1] * A2[J - 1][L - 1]) * SVE(K, L);
      // The result goes through T because each entry reads the whole of SVE, which must stay
      // unchanged until the last one is done.
      T[I - 1][J - 1] = t;
    }
  for (int I = 1; I <= n; ++I)
    for (int J = 1; J <= n; ++J) SVE(I, J) = T[I - 1][J - 1];
}

// Chooses which of F, its inverse and their transposes act on the left and right index pairs of
// SVE. Task 2 undoes task 1; tasks 3 to 6 treat the two pairs differently. Another ITASK leaves
// SVE as it was.
void PFB_C_B3D(rt::Array<double>& SVE, const double F[9], int ITASK) {
  double FIN[9] = {}, FT[9], FINT[9];
  // Task 1 uses F alone, so the inverse is not formed and FIN and FINT stay zero.
  if (ITASK != 1) closedFormInverse(3, F, FIN);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      FT[i + 3 * j] = F[j + 3 * i];
      FINT[i + 3 * j] = FIN[j + 3 * i];
    }
  switch (ITASK) {
    case 1:
      P_FB_4_B3D(SVE, F, F, F, F);
      break;
    case 2:
      P_FB_4_B3D(SVE, FIN, FIN, FIN, FIN);
      break;
    case 3:
      P_FB_4_B3D(SVE, FINT, FINT, F, F);
      break;
    case 4:
      P_FB_4_B3D(SVE, FT, FT, FIN, FIN);
      break;
    case 5:
      P_FB_4_B3D(SVE, F, F, FINT, FINT);
      break;
    case 6:
      P_FB_4_B3D(SVE, FIN, FIN, FT, FT);
      break;
    default:
      break;
  }
}

namespace {

void zero(rt::Array<double>& a) { a.fill(0.0); }

// Full matrix row by row into the record from word `start` + 1.
void putFull(int start, const rt::Array<double>& A) {
  const int m = ctl->MSTRE;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) wb3->VB4(start + (i - 1) * m + j) = A(i, j);
}

void putPacked(int start, const double* v) {
  for (int k = 1; k <= cb3->LPACK; ++k) wb3->VB4(start + k) = v[k - 1];
}

// C must not be the same array as A or B, since its entries are written while both are still being
// read.
void multiply(const rt::Array<double>& A, const rt::Array<double>& B, rt::Array<double>& C) {
  const int m = ctl->MSTRE;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      double t = 0.0;
      for (int k = 1; k <= m; ++k) t += A(i, k) * B(k, j);
      C(i, j) = t;
    }
}

// (1,1) alone inverted: the types whose section holds only the axial term.
void axialInverse(const rt::Array<double>& A, rt::Array<double>& AI) {
  zero(AI);
  AI(1, 1) = 1.0 / A(1, 1);
}

}  // namespace

// Builds one component's matrices twice, first with its own orthotropic constants and then with an
// equivalent isotropic material, and derives the strain mappings that link the two. Everything
// goes into VB4 and is stored under the current section, patch and component. The outputs are the
// orthotropic matrices and their inverses; cb3 is left holding the isotropic moduli.
void MODPS_B3D(rt::Array<double>& DMANX, rt::Array<double>& DMANB, rt::Array<double>& DMANXI,
               rt::Array<double>& DMANBI) {
  const int m = cb3->MCOMP, ms = ctl->MSTRE, L = cb3->LPACK, nt = ctl->NTYPE;
  const auto P = [m](int k) { return mdl.PROPS(m, k); };
  const double Eiso = std::max(P(1), P(37));
  rt::Array<double> ASMT(ms, ms), ASMTI(ms, ms), R(3, 3);
  const int diag[6] = {45, 46, 47, 48, 70, 71};
  for (int i = 1; i <= ms; ++i) ASMT(i, i) = P(diag[i - 1]);
  CALRME(P(44), P(72), P(73), R);
  // The mapping's inverse is diagonal; a zero strength ratio maps to nothing.
  for (int i = 1; i <= ms; ++i) ASMTI(i, i) = ASMT(i, i) != 0.0 ? 1.0 / ASMT(i, i) : 0.0;
  const double Exx = P(1), NUxy = P(2), NUyx = P(36), Eyy = P(37), NUxz = P(38), NUzx = P(39), Ezz = P(40),
               NUyz = P(41), NUzy = P(42);
  double Gxy = P(43), Gxz = P(68), Gyz = P(69);
  // A zero shear modulus counts as not given and is estimated from the other constants. For E =
  // 210 and ratios of 0.3 this gives 1 / (2.6 / 210) = 80.77, the isotropic E / (2 (1 + nu)).
  if (Gxy == 0.0) Gxy = 1.0 / ((1.0 + NUyx) / Exx + (1.0 + NUxy) / Eyy);
  if (Gxz == 0.0) Gxz = 1.0 / ((1.0 + NUzx) / Exx + (1.0 + NUxz) / Ezz);
  if (Gyz == 0.0) Gyz = 1.0 / ((1.0 + NUzy) / Eyy + (1.0 + NUyz) / Ezz);
  // MODAN_B3D reads these shared values for the section matrix, so they must be set before the
  // call, and again before the isotropic one below.
  cb3->YOUNG = Exx;
  cb3->GMODXY = Gxy;
  cb3->GMODXZ = Gxz;
  std::vector<double> VX(L), VB(L), VXI(L), VBI(L), VTX(L), VTB(L);
  MODAN_B3D(VX.data(), VB.data(), Exx, NUxy, NUyx, Eyy, NUxz, NUzx, Ezz, NUyz, NUzy, Gxy, Gxz, Gyz);
  COMPON_B3D(VX.data(), DMANX, 1);
  COMPON_B3D(VB.data(), DMANB, 1);
  // Only the material matrix is a stress-strain tensor: the section matrix
  // relates generalised strains and stays in the section axes.
  double F[9];
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) F[(i - 1) + 3 * (j - 1)] = R(i, j);
  // The rotation comes before the inversion and the packing, so DMANBI and the stored VB both
  // belong to the rotated matrix.
  PFB_C_B3D(DMANB, F, 1);
  zero(DMANXI);
  zero(DMANBI);
  if (nt == 1 || nt == 2) invertSection(ms, DMANX, DMANXI);
  if (nt == 1)
    invertSection(ms, DMANB, DMANBI);
  else
    axialInverse(DMANB, DMANBI);
  COMPON_B3D(VX.data(), DMANX, 2);
  COMPON_B3D(VB.data(), DMANB, 2);
  COMPON_B3D(VXI.data(), DMANXI, 2);
  COMPON_B3D(VBI.data(), DMANBI, 2);
  const double G = 1.0 / ((1.0 + NUxy) / Eiso + (1.0 + NUxy) / Eiso);
  cb3->YOUNG = Eiso;
  cb3->GMODXY = cb3->GMODXZ = G;
  MODAN_B3D(VTX.data(), VTB.data(), Eiso, NUxy, NUxy, Eiso, NUxy, NUxy, Eiso, NUxy, NUxy, G, G, G);
  rt::Array<double> DMATX(ms, ms), DMATB(ms, ms), DMATXI(ms, ms), DMATBI(ms, ms), AUX(ms, ms), AEMX(ms, ms),
      AEMB(ms, ms);
  COMPON_B3D(VTX.data(), DMATX, 1);
  COMPON_B3D(VTB.data(), DMATB, 1);
  if (nt == 1 || nt == 2) invertSection(ms, DMATX, DMATXI);
  if (nt == 1)
    invertSection(ms, DMATB, DMATBI);
  else
    axialInverse(DMATB, DMATBI);
  // AEMX = inverse(DMATX) * ASMT * DMANX, so that inverse(ASMT) * DMATX * AEMX gives DMANX back.
  // In one dimension, with moduli 200 isotropic and 100 real and a ratio of 0.5, the mapping is
  // 0.5 * 100 / 200 = 0.25, and 200 * 0.25 / 0.5 returns 100.
  multiply(DMATXI, ASMT, AUX);
  multiply(AUX, DMANX, AEMX);
  multiply(DMATBI, ASMT, AUX);
  multiply(AUX, DMANB, AEMB);
  // The inverses of the strain mappings are read by nothing and are singular
  // for a zero strength ratio: their slots stay zero.
  putPacked(cb3->KVDMATX, VTX.data());
  putPacked(cb3->KVDMATB, VTB.data());
  putPacked(cb3->KVDMANX, VX.data());
  putPacked(cb3->KVDMANB, VB.data());
  putPacked(cb3->KVDMANXI, VXI.data());
  putPacked(cb3->KVDMANBI, VBI.data());
  putFull(cb3->KAEMX, AEMX);
  putFull(cb3->KAEMB, AEMB);
  putFull(cb3->KASMT, ASMT);
  putFull(cb3->KASMTI, ASMTI);
  rt::Array<double> none(ms, ms);
  putFull(cb3->KAEMXI, none);
  putFull(cb3->KAEMBI, none);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) wb3->VB4(cb3->KROT + (i - 1) * 3 + j) = R(i, j);
  BASE4_B3D(cb3->LSECC, cb3->JTRAP, cb3->JCOMP, 1);
}

// Adds the current patch's components to the caller's sums, weighted by their fractions, so the
// caller must clear the sums before the first patch. The loop runs on cb3->JCOMP itself because
// MODPS_B3D uses it and MCOMP to find the properties and to file the record.
void MODCO_B3D(rt::Array<double>& DMANX, rt::Array<double>& DMANB, rt::Array<double>& CVISC,
               rt::Array<double>& DMANXI, double& DENS) {
  const int ms = ctl->MSTRE, s = cb3->LSECC, j = cb3->JTRAP;
  const double A = mb3.AREA(s, j), P = mb3.NTRAP(s);
  rt::Array<double> X(ms, ms), B(ms, ms), XI(ms, ms), BI(ms, ms);
  for (cb3->JCOMP = 1; cb3->JCOMP <= cb3->NCOMC; ++cb3->JCOMP) {
    cb3->MCOMP = mdl.LCPRO(ctl->IMATC, 1, cb3->JCOMP);
    const int m = cb3->MCOMP;
    const double f = mdl.PROPS(m, 35);
    const double t = mdl.NTINT(m) == 7 ? mdl.PROPS(m, 50) : 0.0;
    MODPS_B3D(X, B, XI, BI);
    for (int c = 1; c <= ms; ++c)
      for (int r = 1; r <= ms; ++r) {
        DMANX(r, c) += f * X(r, c);
        // The material matrix is averaged over the patches with equal weight, whatever their
        // areas. With 4 patches, a component of fraction 0.6 enters with 0.15. The section matrix
        // needs no such division, as its terms already carry the patch's own area and inertia.
        DMANB(r, c) += (f * (1.0 / P)) * B(r, c);
        CVISC(r, c) += (f * t) * X(r, c);
      }
    DENS += (ctl->NTYPE == 30 ? 1.0 : A) * f * mdl.PROPS(m, 4);
    // Inverts the running sum, so DMANXI holds the inverse for the whole section only after the
    // last component of the last patch. Each partial sum has to be invertible too.
    invertSection(ctl->NSTR1, DMANX, DMANXI);
  }
}

// Assembles the section record of each element from its patches, going through the shared counters
// IELEM, LSECC and JTRAP that the called routines read. Elements with the same section rewrite the
// same record. Type 10 is skipped and gets neither a record nor a density here.
void CALCIN_B3D() {
  ControlVars& c = *ctl;
  const int ms = c.MSTRE, L = cb3->LPACK;
  rt::Array<double> DMANX(ms, ms), DMANXI(ms, ms), DMANB(ms, ms), CVISC(ms, ms);
  std::vector<double> VX(L), VB(L), VXI(L), VC(L);
  for (c.IELEM = 1; c.IELEM <= c.NELEM; ++c.IELEM) {
    BASE5O_B3D(c.IELEM);
    cb3->LSECC = wb3->MATNO(1);
    if (c.NTYPE == 10) continue;
    for (int g = 1; g <= c.NGAUS; ++g) {
      // The sums restart at each Gauss point; otherwise a second pass would double the stiffness
      // and the density.
      for (auto* a : {&DMANX, &DMANXI, &DMANB, &CVISC}) zero(*a);
      double dens = 0.0;
      const int s = cb3->LSECC;
      if (c.NTYPE == 1 || c.NTYPE == 2) {
        for (cb3->JTRAP = 1; cb3->JTRAP <= mb3.NTRAP(s); ++cb3->JTRAP) {
          c.IMATC = mb3.NTPMAT(s, cb3->JTRAP);
          cb3->NCOMC = mdl.NUCOM(c.IMATC);
          MODCO_B3D(DMANX, DMANB, CVISC, DMANXI, dens);
        }
      } else if (c.NTYPE == 30) {
        if (mb3.NTRAP(s) != 1) {
          for (int unit : {2, 0}) {
            rt::write(unit, "(' ERROR : NTRAP')");
            rt::write(unit, "(' IELEM :',1X,I5)", {c.IELEM});
            rt::write(unit, "(' NTYPE :',1X,I5)", {c.NTYPE});
            rt::write(unit, "(' NTRAP(SEC) :',1X,I5)", {mb3.NTRAP(s)});
          }
          INICIAL(2);
          INICIAL(4);
          rt::stop(1, "ELEMENT " + std::to_string(c.IELEM) + " OF TYPE 30 NEEDS A SECTION OF ONE PATCH");
        }
        cb3->JTRAP = 1;
        c.IMATC = mb3.NTPMAT(s, 1);
        cb3->NCOMC = mdl.NUCOM(c.IMATC);
        MODCO_B3D(DMANX, DMANB, CVISC, DMANXI, dens);
      } else {
        rt::writeRecord(2, " NTYPE.NE.1,2,30, REVISAR POR QUE ESTO NO EXISTE");
        INICIAL(2);
        INICIAL(4);
        rt::stop(1, "SECTION STIFFNESS OF ELEMENT TYPE " + std::to_string(c.NTYPE) + " DOES NOT EXIST");
      }
      // For types 1 and 2 this is mass per unit length, since the areas are included; for type 30
      // it is the plain density.
      mdl.DENSV(wb3->MATNO(1)) = dens;
      COMPON_B3D(VX.data(), DMANX, 2);
      COMPON_B3D(VB.data(), DMANB, 2);
      COMPON_B3D(VXI.data(), DMANXI, 2);
      COMPON_B3D(VC.data(), CVISC, 2);
      // VB4 still holds the last component's record from MODPS_B3D, so slots with no meaning for a
      // whole section, such as the isotropic matrices and the mappings, must be cleared
      // explicitly.
      for (int k = 1; k <= L; ++k) {
        wb3->VB4(cb3->KVDMATX + k) = wb3->VB4(cb3->KVDMATB + k) = 0.0;
        wb3->VB4(cb3->KVDMANX + k) = VX[k - 1];
        wb3->VB4(cb3->KVDMANB + k) = VB[k - 1];
        wb3->VB4(cb3->KVDMANXI + k) = VXI[k - 1];
        wb3->VB4(cb3->KVDMANBI + k) = 0.0;
        wb3->VB4(cb3->KVCVISC + k) = VC[k - 1];
      }
      for (int k = 1; k <= ms * ms; ++k) wb3->VB4(cb3->KAEMX + k) = wb3->VB4(cb3->KAEMB + k) = 0.0;
      for (int k = 1; k <= 9; ++k) wb3->VB4(cb3->KROT + k) = 0.0;
      // Patch 0 and component 0 mark the record of the whole section, apart from the component
      // records, which count both from 1.
      BASE4_B3D(s, 0, 0, 1);
    }
  }
}

}  // namespace zelk
