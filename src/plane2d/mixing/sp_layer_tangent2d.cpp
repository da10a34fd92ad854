// A converged serial/parallel layer adds its share to the Gauss point's own
// record: weighted state values, the combined elastic flag and the layer's
// composite tangent in element axes.
#include <algorithm>

#include "constitutive/mixing/managers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"

namespace zelk {

void AZEDB2_SP2D(double VM, const double* CMAT, double VF, const double* CFIB, const double* ROT, int N,
                 int IGAUS, int JGAUS) {
  const int ic = ctl->IMATC, il = law2d.ILAYR, ie = ctl->IELEM, nv = c2d.NVB2, ns = ctl->NSTRE;
  const double P = mdl.PVLAY(ic, il);
  BASE2_V2D(ie, IGAUS, JGAUS, 0, 2, 2);
  double AUXDB2[64];
  for (int i = 1; i <= nv; ++i) AUXDB2[i] = db2d.VB2_V2D(i);
  auto add = [&](int k, double f) {
    ctl->IMAT = mdl.LCPRO(ic, il, k);
    BASE2_V2D(ie, IGAUS, JGAUS, mdl.LOCMA(ic, il, k), 2, 2);
    // A misaligned fibre is never elastic.
    if (k == 2 && m2d.FIBUCK(ic, il, 1) != 0.0 && db2d.VB2_V2D(13) != 0.0) AUXDB2[9] = 0.0;
    for (int i = 1; i <= 17; ++i)
      if (i != 9) AUXDB2[i] += P * f * db2d.VB2_V2D(i);
    AUXDB2[9] *= db2d.VB2_V2D(9);
  };
  add(1, VM);
  add(2, VF);
  double CCOM[36];
  CCOMP_SP(VM, CMAT, VF, CFIB, N, CCOM);
  ROTM_SP(CCOM, ROT, N, 2);
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ns; ++j) AUXDB2[17 + (i - 1) * ns + j] += P * CCOM[(i - 1) + N * (j - 1)];
  for (int i = 1; i <= nv; ++i) db2d.VB2_V2D(i) = AUXDB2[i];
  BASE2_V2D(ie, IGAUS, JGAUS, 0, 2, 1);
}

}  // namespace zelk
