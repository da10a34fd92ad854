// Numerical generalized tangent of a damaged element: its six generalized
// stresses for seven states of its six generalized strains (each strain
// perturbed in turn, then the base state), forward differences, and the
// element stiffness formed from the result. The material state is taken
// from the last converged increment, as the residual pass takes it, into
// per-thread layer buffers, and the databases are never written: the
// tangent is then the derivative of the residual's own stresses.
#include <algorithm>
#include <cmath>
#include <limits>

#include "constitutive/interface/constmod.h"
#include "constitutive/interface/transfer.h"
#include "core/run/control.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "shell/element/element_routines.h"
#include "shell/element/element_services.h"
#include "shell/element/shell_math.h"
#include "shell/model/shell_module.h"

namespace zelk {

namespace {
[[noreturn]] void missing(const char* what) {
  rt::stop(3, std::string("zelk: the shell's ") + what + " is not connected to the numerical tangent");
}
}  // namespace

void TSM_GET_STRAINS_PERT(ShMat<6, 7>& TSM_GSTRA, ShVec<6>& PERT, double THICK) {
  const double f = rt::f32(1.0e-4), g = rt::f32(1.0e-10);
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= 6; ++i) lo = std::min(lo, TSM_GSTRA(i, 7)), hi = std::max(hi, TSM_GSTRA(i, 7));
  for (int i = 1; i <= 6; ++i) {
    const double e = TSM_GSTRA(i, 7);
    for (int r = 1; r <= 6; ++r) TSM_GSTRA(r, i) = TSM_GSTRA(r, 7);
    PERT(i) = std::fabs(e) > 0.0 ? f * e : f * std::fabs(lo);
    const double h = std::fabs(g * hi);
    if (h > std::fabs(PERT(i))) PERT(i) = e < 0.0 ? -h : h;
    // An absolute floor: a state without strain (the first iteration after
    // a restart of the load, or an unloaded element) still gets a step. A
    // curvature's floor is the strain floor over the thickness.
    const double floor = i <= 3 || !(THICK > 0.0) ? 1.0e-10 : 1.0e-10 / THICK;
    if (std::fabs(PERT(i)) < floor) PERT(i) = e < 0.0 ? -floor : floor;
    TSM_GSTRA(i, i) += PERT(i);
  }
}

void TSM_SET_VB1_VB2(int IELEM, int NL, int IC) {
  ShellTangentBuffers& B = *tsmBuf;
  const int EB = shl.I_BAS1L(IELEM), LB = shl.I_LAY(IC);
  B.TSM_VB1.fill(0.0);
  B.TSM_VB2.fill(0.0);
  B.TSM_VB4.fill(0.0);
  const int R2 = shl.LREC_BAS2MS;
  for (int layer = 1; layer <= NL; ++layer) {
    const int n = shl.I_MATS(LB + layer + 1) - shl.I_MATS(LB + layer);
    for (int m = 1; m <= n; ++m) {
      const long P = shl.I_BAS1MS(EB + layer) + m - 1;
      const int MAT = cmod->IDMATS(m, layer);
      for (int i = 1; i <= 53; ++i) B.TSM_VB2(i, 1, m, layer) = shl.J_BAS2MS(R2 * P + i, 1);
      for (int i = 1; i <= 177; ++i) B.TSM_VB4(i, m, layer) = shl.VBAS4_3D(i, MAT);
      // The material's database-1 record, from the converged state, in the
      // library's component order, beside its database-2 record.
      double VB1_SH[65];
      shellDatabase1Record(shl.J_BAS1MS, P, 1, VB1_SH);
      TRADDATABASE1(VB1_SH);
      for (int i = 1; i <= 65; ++i) B.TSM_VB1(i, 1, m, layer) = VB1_SH[i - 1];
    }
    const int s = n + 1;
    const long RE = static_cast<long>(shl.IPOS_BAS1EL[20] - 1) * (IELEM - 1);
    for (int j = 1; j <= 8; ++j) {
      B.TSM_VB1(j, 2, s, layer) = shl.J_BAS1EL(RE + shl.IPOS_BAS1EL[3] + j - 1);
      B.TSM_VB1(8 + j, 2, s, layer) = shl.J_BAS1EL(RE + shl.IPOS_BAS1EL[4] + j - 1);
    }
    // Word 9 is the library's elastic flag (1: elastic).
    B.TSM_VB2(9, 1, s, layer) = 1.0;
    B.TSM_VB2(9, 2, s, layer) = 1.0;
  }
}

void TSM_GET_TANGENT_STIFFNESS_MATRIX(int IELEM, const ShXY& XYCOORD, double THICK, const ShMat3& DMANX,
                                      const ShMat3& DBENX, const ShMat3& DMEBEN, ShMat18& KT) {
  if (!shellServices.bufferParameters) missing("layer buffer sizes");
  if (!shellServices.importElement) missing("constitutive import");
  if (!shellServices.layerStresses) missing("layer evaluation");
  ctl->DAMNUM = ctl->DISINC = ctl->DAMDEN = 0.0;
  ShellTangentBuffers& B = *tsmBuf;
  if (!B.TSM_VB1.allocated()) {
    int P1 = 0, P2 = 0, P3 = 0, P4 = 0, P5 = 0;
    shellServices.bufferParameters(P1, P2, P3, P4, P5);
    B.TSM_VB1.allocate(P1, 2, P3, P4);
    B.TSM_VB2.allocate(P2, 2, P3, P4);
    B.TSM_VB4.allocate(P5, P3, P4);
  }
  ctl->IELEM = IELEM;
  const ShellElementRecord& e = shl.VBAS5SH(IELEM);
  const int IC = e.IMATC;
  ctl->IMATC = IC;
  const int NL = shl.NULAY(IC);
  const double volume = e.EAREA * shl.J_THTOT(IC);
  shellServices.importElement();

  ShMat<6, 7> GSTRA;
  const long RE = static_cast<long>(shl.IPOS_BAS1EL[20] - 1) * (IELEM - 1);
  for (int j = 1; j <= 6; ++j) GSTRA(j, 7) = shl.J_BAS1EL(RE + shl.IPOS_BAS1EL[3] + j - 1);
  ShVec<6> PERT;
  TSM_GET_STRAINS_PERT(GSTRA, PERT, shl.J_THTOT(IC));

  ShMat<6, 7> GSTRE;
  for (int k = 1; k <= 7; ++k) {
    // Every state starts from the same material records: the library
    // updates them in place.
    TSM_SET_VB1_VB2(IELEM, NL, IC);
    double g[6] = {};
    for (int layer = 1; layer <= NL; ++layer) {
      cmod->ILAY = layer;
      if (cmod->ELVAR.allocated() && cmod->ELVAR(1) == 0)
        cmod->ELVAR(1) = static_cast<int>(std::sqrt(e.EAREA));
      const int L = shl.I_LAY(IC) + layer;
      const int n = shl.I_MATS(L + 1) - shl.I_MATS(L);
      const double angle = shl.J_LAEULER(1, L);
      ShMat3 T;
      if (angle == 0.0)
        T(1, 1) = T(2, 2) = T(3, 3) = 1.0;
      else
        T = inplaneRotation(angle);
      for (int j = 1; j <= 6; ++j) B.TSM_VB1(j, 2, n + 1, layer) = GSTRA(j, k);
      shellServices.layerStresses(IELEM, IC, layer, L, n, &B.TSM_VB1(1, 1, 1, layer),
                                  &B.TSM_VB2(1, 1, 1, layer), B.TSM_VB4.ptr(1, 1, layer), T, shl.J_ZHLAY(L),
                                  shl.J_THLAY(L), volume, g);
    }
    for (int i = 1; i <= 6; ++i) GSTRE(i, k) = g[i - 1];
  }
  ShellTangentRecord& rec = tsm.TANSTIFFMAT(IELEM);
  if (!rec.CTG.allocated()) rec.CTG.allocate(6, 6);
  for (int k = 1; k <= 6; ++k)
    for (int i = 1; i <= 6; ++i) rec.CTG(i, k) = (GSTRE(i, k) - GSTRE(i, 7)) / PERT(k);
  // The internal forces of the element take the integrated stresses at its
  // mean strains and carry the points' departures from the mean elastically
  // (residual pass): the stiffness is the elastic one with the mean part's
  // laminate replaced by the tangent.
  ShMat<6, 6> DC;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) DC(i, j) = rec.CTG(i, j);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      DC(i, j) -= DMANX(i, j);
      DC(i, 3 + j) -= DMEBEN(i, j);
      DC(3 + i, j) -= DMEBEN(j, i);
      DC(3 + i, 3 + j) -= DBENX(i, j);
    }
  DKTOPTKMAT(XYCOORD, THICK, DMANX, DBENX, DMEBEN, KT);
  shellMeanStrainStiffness(XYCOORD, THICK, DMANX, DC, KT);
  DEALLOCTRANSFERDATA();
}

}  // namespace zelk
