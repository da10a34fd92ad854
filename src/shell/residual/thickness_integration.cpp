// Transfer of the shell's materials and composites to the constitutive
// library, layer states in and out, and the integration of the layer
// stresses through the thickness into generalized stresses and forces.
//
// Every layer is integrated with two points through its thickness (at
// z -+ t/(2 sqrt 3) about its middle), so that a single layer still has a
// bending stiffness once its material leaves the elastic range. The lower
// point keeps its state in J_BAS1MS / J_BAS2MS, the upper one in the
// companion arrays of the same shape.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/interface/transfer.h"
#include "core/run/control.h"
#include "runtime/team_ranges.h"
#include "runtime/text.h"
#include "shell/driver/shell_driver.h"
#include "shell/model/shell_module.h"
#include "shell/residual/residual.h"
#include "shell/tensors/shell_tensors.h"

namespace zelk {

namespace {

constexpr int N1 = 65, N2 = 53, N4 = 213;
const double GAUSS = 1.0 / (2.0 * std::sqrt(3.0));  // offsets of the two points, in layer thicknesses

// The state arrays of through-thickness point p (1 lower, 2 upper).
rt::Array<double>& db1(int p) { return p == 1 ? shl.J_BAS1MS : shl.J_BAS1MS_P2; }
rt::Array<double>& db2(int p) { return p == 1 ? shl.J_BAS2MS : shl.J_BAS2MS_P2; }

long recordOf(int IELEM, int K, int u) { return shl.I_BAS1MS(shl.I_BAS1L(IELEM) + K) + u; }

rt::Array<double> propsByMaterial;  // PROPS with the material first, for the library's import
rt::Array<double> noCurve;

// The through-thickness point the layer routines move (per thread: the
// element loops run on several).
thread_local int pointInHand = 1;

// Layer buffers of one thread, kept from element to element and from loop
// to loop; reshaped only when the model's largest composite changes.
struct IntegrationScratch {
  rt::Array<double> VB1, VB2, VB4, LSTRSG;
  rt::Array<double> keep1, keep2, keep4;  // a layer's records in hand
  void size(int NM1, int NLM) {
    if (VB1.allocated() && VB1.extent(3) == NM1 && VB1.extent(4) == NLM) return;
    VB1.allocate(N1, 2, NM1, NLM);
    VB2.allocate(N2, 2, NM1, NLM);
    VB4.allocate(N4, NM1, NLM);
    LSTRSG.allocate(6, 2 * NLM);
  }
};
thread_local IntegrationScratch scratch;

// `a` zeroed with extents n (rank 1) or n x m, reshaped only when they
// differ: the transfer of every element reuses the storage of the last.
template <class T>
void fresh(rt::Array<T>& a, long n) {
  if (a.allocated() && a.rank() == 1 && a.extent(1) == n && a.lbound(1) == 1)
    a.fill(T{});
  else
    a.allocate(n);
}
template <class T>
void fresh(rt::Array<T>& a, long n, long m) {
  if (a.allocated() && a.rank() == 2 && a.extent(1) == n && a.extent(2) == m && a.lbound(1) == 1 &&
      a.lbound(2) == 1)
    a.fill(T{});
  else
    a.allocate(n, m);
}
}  // namespace

void DKTOPTGET_BUFFER_PARAMETERS(int& P1, int& P2, int& NM1, int& NLM, int& P4) {
  P1 = N1;
  P2 = N2;
  P4 = N4;
  NM1 = 1;
  const int nl = shl.I_LAY.allocated() ? shl.I_LAY(ctl->NMATC + 1) : 0;
  for (int g = 1; g <= nl; ++g) NM1 = std::max(NM1, 1 + shl.I_MATS(g + 1) - shl.I_MATS(g));
  NLM = 0;
  for (int c = 1; c <= ctl->NMATC; ++c) NLM = std::max(NLM, shl.NULAY(c));
}

void DKTOPTIMPORTCONSTITUTIVEINFO(int MODE) {
  ConstMod& c = *cmod;
  if (MODE == 1) {
    const int NMATS = ctl->NMATS;
    if (!c.MATPROPS.allocated()) {
      propsByMaterial.allocate(NMATS, 100);
      for (int m = 1; m <= NMATS; ++m)
        for (int k = 1; k <= 100; ++k) propsByMaterial(m, k) = shl.PROPS(k, m);
    }
    // One import serves the 3D and the shell programs; the shell has no
    // strain-stress curves and takes no temperature.
    IMPORTINFON1(ctl->LARGE, ctl->KLAR1, ctl->KLAR2, NMATS, ctl->KRESL, ctl->TOLER, ctl->DTIME, ctl->IDINA,
                 shl.NFLUG, shl.NMATX, shl.NCRIT, shl.NCRIP, shl.NTINT, shl.NHARD, propsByMaterial,
                 ctl->ISTAGE, ctl->IINCS, ctl->IITER, 0, 0.0, 0.0, NO_TEMPERATURE, shl.XTEMPS, shl.YDATAS, 0,
                 noCurve, noCurve, 0, 0, 0);
    return;
  }
  if (MODE != 2) return;
  const int IELEM = ctl->IELEM, IC = ctl->IMATC;
  const ShellElementRecord& rec = shl.VBAS5SH(IELEM);
  c.POINT_OPEN = true;
  c.IELEM = IELEM;
  c.IGAUS = 1;
  c.ISHELL = 1;
  // The softening laws regularise by this length: a band of that width
  // then dissipates Gf per unit area.
  c.FRACL = rec.FRACL;
  fresh(c.ELVAR, 7);
  c.ELVAR(1) = static_cast<int>(rec.FRACL);
  c.ELVAR(2) = rec.NTYPE;
  c.ELVAR(3) = rec.NNODE;
  c.ELVAR(4) = rec.NGAUS;
  c.ELVAR(5) = rec.NINTE;
  c.NTYPEL = c.ELVAR(3);
  const int NL = std::max(shl.NULAY(IC), 0);
  c.NLAYR = NL;
  fresh(c.NUMATS, NL);
  fresh(c.TYPELAY, NL);
  fresh(c.VOLFLAY, NL);
  fresh(c.VOLFMAT, c.NMAT, NL);
  int MX = 0;
  for (int k = 1; k <= NL; ++k) {
    const int g = shl.I_LAY(IC) + k;
    c.NUMATS(k) = shl.I_MATS(g + 1) - shl.I_MATS(g);
    c.TYPELAY(k) = rt::fpad(shl.J_TYLAY(g), 4);
    c.VOLFLAY(k) = shl.J_PVLAY(g);
    for (int j = 1; j <= c.NUMATS(k); ++j) c.VOLFMAT(j, k) = shl.J_PARTV(shl.I_MATS(g) + j);
    MX = std::max(MX, c.NUMATS(k));
  }
  fresh(c.IDMATS, MX, NL);
  for (int k = 1; k <= NL; ++k) {
    const int g = shl.I_LAY(IC) + k;
    for (int j = 1; j <= c.NUMATS(k); ++j) c.IDMATS(j, k) = shl.J_MATS(shl.I_MATS(g) + j);
  }
  fresh(c.ELEMAEULER, 3);
  for (int j = 1; j <= 3; ++j) c.ELEMAEULER(j) = rec.EANGLES(j);
  fresh(c.LAYAEULER, 3, NL);
  fresh(c.SPCOMP, 6, NL);
  for (int k = 1; k <= NL; ++k) {
    const int g = shl.I_LAY(IC) + k;
    for (int j = 1; j <= 3; ++j) c.LAYAEULER(j, k) = shl.J_LAEULER(j, g);
    // The shell keeps its flags in the order xx, yy, zz, xy, xz, yz; the
    // library reads them in its own, xx, yy, xy, zz, xz, yz.
    static const int fromShell[6] = {1, 2, 4, 3, 5, 6};
    for (int i = 1; i <= 6; ++i) c.SPCOMP(i, k) = shl.J_SPDFLAG(fromShell[i - 1], g);
  }
  fresh(c.MATAEULER, 3, ctl->NMATS);
  for (int m = 1; m <= ctl->NMATS; ++m)
    for (int j = 1; j <= 3; ++j) c.MATAEULER(j, m) = shl.MAEULER(j, m);
  if (!c.MATFLAGANI.allocated()) {
    c.MATFLAGANI.allocate(2, ctl->NMATS);
    for (int m = 1; m <= ctl->NMATS; ++m)
      for (int j = 1; j <= 2; ++j) c.MATFLAGANI(j, m) = shl.FLAGANI(j, m);
  }
  static const int layout[39] = {6,  12, 18, 19, 20,  22,  28,  34,  40,  46,  47,  48, 49,
                                 50, 51, 52, 53, 59,  65,  65,  17,  53,  53,  21,  21, 57,
                                 57, 93, 93, 99, 135, 135, 141, 177, 177, 213, 213, 21, 36};
  for (int p = 0; p < 39; ++p) c.LAYOUT[1 + p] = layout[p];
  c.NINTV = 17;
  c.LTANG = c.LAYOUT[39];
  fresh(c.INTVAR, 53);
}

// The layer's work arrays for CONSTITUTIVEMAIN at height ZH.
void DKTOPTEVALLAYERSTRAINS(double ZH, const double* YPSOFF, const double* VB1L, const double* T,
                            double* LEPSM, double* LEPSB, double* LVEC1, double* LVEC2, double* LVEC3,
                            double* LVEC4, double* LEPST, double& ONESC) {
  auto V = [&](int i, int col) { return VB1L[(i - 1) + N1 * (col - 1)]; };
  for (int i = 0; i < 6; ++i) LVEC4[i] = V(23 + i, 2);
  double m[3] = {V(1, 2), V(2, 2), V(3, 2)}, b[3];
  for (int i = 0; i < 3; ++i) {
    LEPSM[i] = T[i] * m[0] + T[i + 3] * m[1] + T[i + 6] * m[2];
    // Strain component i bends with curvature i about the surface the
    // laminate's matrices refer to (its offset from the mid-surface, 0).
    b[i] = V(4 + i, 2) * (ZH - YPSOFF[i + 3 * i]);
  }
  for (int i = 0; i < 3; ++i) LEPSB[i] = T[i] * b[0] + T[i + 3] * b[1] + T[i + 6] * b[2];
  LVEC2[0] = LEPSM[0] + LEPSB[0];
  LVEC2[1] = LEPSM[1] + LEPSB[1];
  LVEC2[2] = 0.0;
  LVEC2[3] = LEPSM[2] + LEPSB[2];
  for (int i = 0; i < 9; ++i) LEPST[i] = 0.0;
  LEPST[0] = LVEC2[0];
  LEPST[4] = LVEC2[1];
  LEPST[1] = LEPST[3] = 0.5 * LVEC2[3];
  LEPST[2] = LEPST[6] = 0.5 * LVEC2[4];
  LEPST[5] = LEPST[7] = 0.5 * LVEC2[5];
  ONESC = 1.0;
  LVEC1[0] = V(9, 1) + ZH * V(12, 1);
  LVEC1[1] = V(10, 1) + ZH * V(13, 1);
  LVEC1[2] = 0.0;
  LVEC1[3] = V(11, 1) + ZH * V(14, 1);
  LVEC1[4] = V(14, 1);
  LVEC1[5] = V(15, 1);
  for (int i = 0; i < 6; ++i) LVEC3[i] = V(23 + i, 1);
  for (double* v : {LVEC1, LVEC2, LVEC3, LVEC4}) std::swap(v[2], v[3]);
}

void DKTOPTREADSLAYERINFO(int IELEM, int K, double ZH, const double* YPSOFF, int IC, double* VB1, double* VB2,
                          double* VB4, double* LEPSM, double* LEPSB, double* LVEC1, double* LVEC2,
                          double* LVEC3, double* LVEC4, double* LEPST, double& ONESC) {
  const int NM = cmod->NUMATS(cmod->ILAY);
  std::fill(VB1, VB1 + N1 * 2 * (NM + 1), 0.0);
  std::fill(VB2, VB2 + N2 * 2 * (NM + 1), 0.0);
  std::fill(VB4, VB4 + N4 * (NM + 1), 0.0);
  const int g = shl.I_LAY(IC) + K;
  double T[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (shl.J_LAEULER(1, g) != 0.0) DKTOPTEVALROTATIONMATRIX2DCASE(shl.J_LAEULER(1, g), T);
  rt::Array<double>& B1 = db1(pointInHand);
  rt::Array<double>& B2 = db2(pointInHand);
  const long L1 = shl.IPOS_BAS1MS[20] - 1;
  for (int u = 1; u <= NM; ++u) {
    const long r = recordOf(IELEM, K, u);
    const long o = L1 * (r - 1);
    double rec[N1] = {};
    for (int i = 0; i < 18; ++i) rec[i] = B1(o + 2 + i, 1);
    rec[18] = B1(o + 1, 1);
    TRADDATABASE1(rec);
    std::copy(rec, rec + N1, VB1 + N1 * 2 * (u - 1));
    for (int i = 0; i < N2; ++i) VB2[N2 * 2 * (u - 1) + i] = B2(N2 * (r - 1) + i + 1, 1);
    const int m = cmod->IDMATS(u, cmod->ILAY);
    for (int i = 0; i < 177; ++i) VB4[N4 * (u - 1) + i] = shl.VBAS4_3D(i + 1, m);
  }
  double* layer1 = VB1 + N1 * 2 * NM;
  const long b = shellElementBlock(IELEM);
  for (int i = 0; i < 8; ++i) {
    layer1[N1 + i] = shl.J_BAS1EL(b + 17 + i);
    layer1[N1 + 8 + i] = shl.J_BAS1EL(b + 25 + i);
  }
  double* layer2 = VB2 + N2 * 2 * NM;
  layer2[8] = layer2[N2 + 8] = 1.0;
  DKTOPTEVALLAYERSTRAINS(ZH, YPSOFF, layer1, T, LEPSM, LEPSB, LVEC1, LVEC2, LVEC3, LVEC4, LEPST, ONESC);
}

void DKTOPTWRITESLAYERINFO(int IELEM, const double* VB1, const double* VB2) {
  const int NM = cmod->NUMATS(cmod->ILAY), K = cmod->ILAY;
  rt::Array<double>& B1 = db1(pointInHand);
  rt::Array<double>& B2 = db2(pointInHand);
  const long L1 = shl.IPOS_BAS1MS[20] - 1;
  for (int u = 1; u <= NM; ++u) {
    const long r = recordOf(IELEM, K, u);
    const long o = L1 * (r - 1);
    double rec[N1];
    std::copy(VB1 + N1 * (2 * (u - 1) + 1), VB1 + N1 * (2 * (u - 1) + 2), rec);
    TRADDATABASE1(rec);
    for (int i = 0; i < 18; ++i) B1(o + 2 + i, 2) = rec[i];
    B1(o + 1, 2) = rec[18];
    for (int i = 0; i < N2; ++i) B2(N2 * (r - 1) + i + 1, 2) = VB2[N2 * (2 * (u - 1) + 1) + i];
  }
}

namespace {
// Adds the share of one through-thickness point (height z of a layer of
// thickness t, stresses s in the layer's axes T) to the generalized stresses.
void addPointStresses(const double* T, double t, double z, const double* YPSOFF, const double* s,
                      double* GSTRE) {
  // Layer stresses come in the layer's axes: back to the element's, T^T s.
  double se[3];
  for (int i = 0; i < 3; ++i) se[i] = T[0 + 3 * i] * s[0] + T[1 + 3 * i] * s[1] + T[2 + 3 * i] * s[2];
  // Moment i takes stress i about the surface of the laminate's matrices.
  for (int m = 0; m < 3; ++m) {
    const double eps = 0.5 * t * se[m];
    GSTRE[m] += eps;
    GSTRE[3 + m] += eps * (z - YPSOFF[m + 3 * m]);
  }
}

void elementOffsets(int IELEM, int IC, double* YPSOFF) {
  const ShellElementRecord& rec = shl.VBAS5SH(IELEM);
  for (int i = 0; i < 9; ++i) YPSOFF[i] = rec.EBLOCK.a[i] - 0.5 * shl.J_THTOT(IC);
}
}  // namespace

void DKTOPTDAMAGEDSTRESSES(int IC, int NLAY, const double* YPSOFF, const double* LSTRSG, double* GSTRE) {
  for (int i = 0; i < 6; ++i) GSTRE[i] = 0.0;
  for (int k = 1; k <= NLAY; ++k) {
    const int g = shl.I_LAY(IC) + k;
    const double t = shl.J_THLAY(g), zh = shl.J_ZHLAY(g);
    double T[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (shl.J_LAEULER(1, g) != 0.0) DKTOPTEVALROTATIONMATRIX2DCASE(shl.J_LAEULER(1, g), T);
    for (int p = 0; p < 2; ++p)
      addPointStresses(T, t, zh + (p == 0 ? -GAUSS : GAUSS) * t, YPSOFF, LSTRSG + 6 * (2 * (k - 1) + p),
                       GSTRE);
  }
}

void shellLayerStresses(int IELEM, int IC, int LAYER, int L, int n, double* VB1, double* VB2, double* VB4,
                        const double* T, double Z, double TLAY, double VOLUME, double* GSTRE) {
  (void)LAYER;
  (void)L;
  double YPSOFF[9];
  elementOffsets(IELEM, IC, YPSOFF);
  // The library updates the records in place: the upper point gets the
  // incoming records back, then its own material state over them.
  const long s1 = static_cast<long>(N1) * 2 * (n + 1), s2 = static_cast<long>(N2) * 2 * (n + 1),
             s4 = static_cast<long>(N4) * (n + 1);
  IntegrationScratch& w = scratch;
  for (auto [a, size] : {std::pair{&w.keep1, s1}, {&w.keep2, s2}, {&w.keep4, s4}})
    if (!a->allocated() || static_cast<long>(a->size()) < size) a->allocate(size);
  rt::Array<double>&keep1 = w.keep1, &keep2 = w.keep2, &keep4 = w.keep4;
  std::copy(VB1, VB1 + s1, keep1.data());
  std::copy(VB2, VB2 + s2, keep2.data());
  std::copy(VB4, VB4 + s4, keep4.data());
  double LEPSM[3], LEPSB[3], LVEC1[6] = {}, LVEC2[6] = {}, LVEC3[6] = {}, LVEC4[6] = {}, LEPST[9], ONESC,
                             LWORK[8] = {}, S[6];
  for (int p = 0; p < 2; ++p) {
    if (p == 1) {
      std::copy(keep1.data(), keep1.data() + s1, VB1);
      std::copy(keep2.data(), keep2.data() + s2, VB2);
      std::copy(keep4.data(), keep4.data() + s4, VB4);
      // The upper point has its own material state (converged, as the
      // lower point's in the buffers).
      if (shl.J_BAS1MS_P2.allocated()) {
        const int R2 = shl.LREC_BAS2MS;
        for (int m = 1; m <= n; ++m) {
          const long P = shl.I_BAS1MS(shl.I_BAS1L(IELEM) + LAYER) + m - 1;
          for (int i = 0; i < N2; ++i) VB2[N2 * 2 * (m - 1) + i] = shl.J_BAS2MS_P2(R2 * P + i + 1, 1);
          double rec[N1];
          shellDatabase1Record(shl.J_BAS1MS_P2, P, 1, rec);
          TRADDATABASE1(rec);
          std::copy(rec, rec + N1, VB1 + N1 * 2 * (m - 1));
        }
      }
    }
    const double z = Z + (p == 0 ? -GAUSS : GAUSS) * TLAY;
    DKTOPTEVALLAYERSTRAINS(z, YPSOFF, VB1 + static_cast<long>(N1) * 2 * n, T, LEPSM, LEPSB, LVEC1, LVEC2,
                           LVEC3, LVEC4, LEPST, ONESC);
    CONSTITUTIVEMAIN(VB1, VB2, VB4, LVEC1, LVEC2, LVEC3, LVEC4, LEPST, VOLUME, ONESC, 6, ctl->DAMNUM,
                     ctl->DISINC, ctl->DAMDEN, S, LWORK, NO_TEMPERATURE);
    addPointStresses(T, TLAY, z, YPSOFF, S, GSTRE);
  }
}

bool shellElementDamaged(int IELEM, int IC) {
  for (int k = 1; k <= shl.NULAY(IC); ++k) {
    const int g = shl.I_LAY(IC) + k;
    for (int m = 1; m <= shl.I_MATS(g + 1) - shl.I_MATS(g); ++m) {
      const long r = recordOf(IELEM, k, m);
      for (int p = 1; p <= 2; ++p)
        if (db2(p).allocated() && static_cast<int>(db2(p)(N2 * (r - 1) + 9, 2)) == 0) return true;
    }
  }
  return false;
}

void DKTOPTCHECKDAMAGEDELEMENT(int IELEM, int IC, double* GSTRE) {
  ShellTangentRecord& t = tsm.TANSTIFFMAT(IELEM);
  const long b = shellElementBlock(IELEM);
  // An element that once left the elastic range keeps its layer stresses
  // when it steps back elastically: they carry its inelastic strains, the
  // laminate times the strains does not.
  if (t.FLAG == 0 && !shellElementDamaged(IELEM, IC)) {
    for (int i = 0; i < 6; ++i) GSTRE[i] = shl.J_BAS1EL(b + 25 + i);
    return;
  }
  if (t.FLAG == 0) {
    t.FLAG = 1;
    t.CTG.allocate(6, 6);
  }
  // The element's generalized stresses are those its layers carry (an
  // element of a later stage keeps none).
  if (shl.VBAS5SH(IELEM).IFASE <= shl.ISTAGE_ACT)
    for (int i = 0; i < 6; ++i) shl.J_BAS1EL(b + 25 + i) = GSTRE[i];
}

namespace {

// One element's layers through the library (its records updated), its
// generalized stresses and, when it is in the model, its internal forces
// FG. False for an element of a later stage.
bool integrateElement(int IELEM, int NM1, double* FG) {
  IntegrationScratch& w = scratch;
  // The layer strains leave the transverse shear words of the total strain
  // unset: zero, not what the stack held before.
  double LEPSM[3], LEPSB[3], LVEC1[6] = {}, LVEC2[6] = {}, LVEC3[6] = {}, LVEC4[6] = {}, LEPST[9], ONESC,
                             LWORK[8] = {}, GSTRE[6];
  ctl->IELEM = IELEM;
  const ShellElementRecord& rec = shl.VBAS5SH(IELEM);
  const int c = rec.IMATC;
  ctl->IMATC = c;
  const int NLAY = shl.NULAY(c);
  const double T = shl.J_THTOT(c), VOLEL = rec.EAREA * T;
  double YPSOFF[9];
  elementOffsets(IELEM, c, YPSOFF);
  DKTOPTIMPORTCONSTITUTIVEINFO(2);
  for (int k = 1; k <= NLAY; ++k) {
    cmod->ILAY = k;
    const int g = shl.I_LAY(c) + k;
    for (int p = 1; p <= 2; ++p) {
      pointInHand = p;
      const double ZH = shl.J_ZHLAY(g) + (p == 1 ? -GAUSS : GAUSS) * shl.J_THLAY(g);
      double* v1 = w.VB1.data() + static_cast<long>(N1) * 2 * NM1 * (k - 1);
      double* v2 = w.VB2.data() + static_cast<long>(N2) * 2 * NM1 * (k - 1);
      double* v4 = w.VB4.ptr(1, 1, k);
      DKTOPTREADSLAYERINFO(IELEM, k, ZH, YPSOFF, c, v1, v2, v4, LEPSM, LEPSB, LVEC1, LVEC2, LVEC3, LVEC4,
                           LEPST, ONESC);
      CONSTITUTIVEMAIN(v1, v2, v4, LVEC1, LVEC2, LVEC3, LVEC4, LEPST, VOLEL, ONESC, 6, ctl->DAMNUM,
                       ctl->DISINC, ctl->DAMDEN, w.LSTRSG.ptr(1, 2 * (k - 1) + p), LWORK, NO_TEMPERATURE);
      DKTOPTWRITESLAYERINFO(IELEM, v1, v2);
    }
  }
  pointInHand = 1;
  DKTOPTDAMAGEDSTRESSES(c, NLAY, YPSOFF, w.LSTRSG.data(), GSTRE);
  DKTOPTCHECKDAMAGEDELEMENT(IELEM, c, GSTRE);
  DEALLOCTRANSFERDATA();
  if (rec.IFASE > shl.ISTAGE_ACT) return false;
  shellElementForceVector(IELEM, GSTRE, FG);
  return true;
}

}  // namespace

void DKTOPTINTEGRATIONSCHEME() {
  int P1, P2, NM1, NLM, P4;
  DKTOPTGET_BUFFER_PARAMETERS(P1, P2, NM1, NLM, P4);
  if (!shl.J_BAS1MS_P2.allocated()) {
    // The upper points start where the lower ones do.
    rt::copyOnTeam(shl.J_BAS1MS_P2, shl.J_BAS1MS);
    rt::copyOnTeam(shl.J_BAS2MS_P2, shl.J_BAS2MS);
  }
  shl.J_LHS.fill(0.0);
  const int nelem = ctl->NELEM;
  if (nelem <= 0) return;
  // Elements are integrated on the free processors, each into its own slot
  // (forces, dissipation shares), and added in element order: the forces
  // and the sums are the same on any number of threads.
  const int chunk = std::min(nelem, 8192);
  std::vector<double> F(18 * static_cast<std::size_t>(chunk)), dis(3 * static_cast<std::size_t>(chunk));
  std::vector<char> inModel(static_cast<std::size_t>(chunk));
  double damnum = 0.0, disinc = 0.0, damden = 0.0;
  shellFormThenAdd(
      nelem, chunk,
      [&](int e, int k) {
        scratch.size(NM1, NLM);
        ctl->DAMNUM = ctl->DISINC = ctl->DAMDEN = 0.0;
        inModel[static_cast<std::size_t>(k)] = integrateElement(e, NM1, &F[18 * static_cast<std::size_t>(k)]);
        double* d = &dis[3 * static_cast<std::size_t>(k)];
        d[0] = ctl->DAMNUM;
        d[1] = ctl->DISINC;
        d[2] = ctl->DAMDEN;
      },
      [&](int e, int k) {
        const double* d = &dis[3 * static_cast<std::size_t>(k)];
        damnum += d[0];
        disinc += d[1];
        damden += d[2];
        if (inModel[static_cast<std::size_t>(k)])
          shellAddElementForces(e, &F[18 * static_cast<std::size_t>(k)]);
      });
  ctl->DAMNUM = damnum;
  ctl->DISINC = disinc;
  ctl->DAMDEN = damden;
  // What a loop on one thread leaves in hand.
  ctl->IELEM = nelem;
  ctl->IMATC = shl.VBAS5SH(nelem).IMATC;
}

}  // namespace zelk
