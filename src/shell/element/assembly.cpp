// Elastic and tangent assembly of the small-deformation iteration: each
// element's matrix in global axes added into the sparse system.
#include "core/run/control.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "shell/element/element_routines.h"
#include "shell/element/element_services.h"
#include "shell/model/shell_module.h"

namespace zelk {

void shellGlobalElementMatrix(int IELEM, bool TANGENT, int ENOD[3], ShMat18& ESTIF) {
  ShXY XYCOORD;
  ShMat3 BASE, DMANX, DBENX, DMEBEN;
  double THICK = 0.0;
  DKTOPTELEMENTINFO(IELEM, "Small_Deform", XYCOORD, BASE, THICK, ENOD, DMANX, DBENX, DMEBEN);
  ShMat18 KE;
  if (TANGENT && tsm.TANSTIFFMAT(IELEM).FLAG != 0)
    TSM_GET_TANGENT_STIFFNESS_MATRIX(IELEM, XYCOORD, THICK, DMANX, DBENX, DMEBEN, KE);
  else
    DKTOPTKMAT(XYCOORD, THICK, DMANX, DBENX, DMEBEN, KE);
  DKTOPTEXPANSTIFFMAT(KE);
  ShMat18 L, LT, KL;
  DKTOPTCONST_L_MAT(BASE, L, LT, 1);
  ESTIF = ShMat18{};
  for (int i = 1; i <= 18; ++i)
    for (int k = 1; k <= 18; ++k)
      if (const double v = KE(i, k); v != 0.0)
        for (int j = 1; j <= 18; ++j) KL(i, j) += v * L(k, j);
  for (int i = 1; i <= 18; ++i)
    for (int k = 1; k <= 18; ++k)
      if (const double v = LT(i, k); v != 0.0)
        for (int j = 1; j <= 18; ++j) ESTIF(i, j) += v * KL(k, j);
  // An element of a later stage stays in the system with a token stiffness.
  if (shl.VBAS5SH(IELEM).IFASE > shl.ISTAGE_ACT) {
    const double f = rt::f32(1.0e-12);
    for (double& v : ESTIF.a) v *= f;
  }
}

namespace {

void assembleAll(bool tangent) {
  if (!shellServices.assembleElements)
    rt::stop(3, "zelk: the shell's sparse assembly is not connected to the element loop");
  shellServices.assembleElements(tangent);
}

}  // namespace

void TSM_MAIN_ASSEMBLE_ELASTIC() { assembleAll(false); }
void TSM_MAIN_ASSEMBLE_TANGENT() { assembleAll(true); }

}  // namespace zelk
