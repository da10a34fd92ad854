// Entry of the elastic tensors: plane-stress and 3D tensors of every simple
// material, laminate matrices of every composite and, on the
// small-deformation road, the elastic tangent of every database-2 record.
#include "core/run/control.h"
#include "shell/model/shell_module.h"
#include "shell/tensors/shell_tensors.h"

namespace zelk {

void DKTOPTEVAL2DCONSTITUTIVETENSORS() {
  for (int m = 1; m <= ctl->NMATS; ++m)
    planeStressMaterialColumn(shl.PROPS.ptr(1, m), shl.VBAS4_2D.ptr(1, m));
}

void DKTOPTEVAL3DCONSTITUTIVETENSORS() {
  for (int m = 1; m <= ctl->NMATS; ++m)
    threeDMaterialColumn(shl.PROPS.ptr(1, m), shl.VBAS4_3D.ptr(1, m), shl.FLAGANI.ptr(1, m));
}

void DKTOPTELASTICTANGENTTENSORINDB2() {
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const int c = shl.VBAS5SH(e).IMATC;
    for (int k = 1; k <= shl.NULAY(c); ++k) {
      const int g = shl.I_LAY(c) + k;
      for (int m = 1; m <= shl.I_MATS(g + 1) - shl.I_MATS(g); ++m) {
        const int j = shl.J_MATS(shl.I_MATS(g) + m);
        const long r = shl.I_BAS1MS(shl.I_BAS1L(e) + k) + m - 1;
        elasticTangentOfMaterial(shl.PROPS.ptr(1, j), shl.J_BAS2MS.ptr(53 * r + 18, 1));
      }
    }
  }
}

void DKTOPT_EVAL_CONSTITUTIVE_TENSORS() {
  DKTOPTEVAL2DCONSTITUTIVETENSORS();
  DKTOPTEVAL3DCONSTITUTIVETENSORS();
  DKTOPTEVALMCCONSTITUTIVETENSORS();
  if (ctl->LARGE == 0) DKTOPTELASTICTANGENTTENSORINDB2();
}

}  // namespace zelk
