// Thermal strain of a composite component in a coupled analysis: its own
// expansion coefficients turned from its material axes into the element axes.
// Every component of a parallel mixture takes the point's whole strain, so its
// free expansion is not scaled by its share of the composite (scaled, a
// mixture of two halves of one material would expand by half).
#include "constitutive/elastic/push_pull.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/mixing/component2d.h"
#include "plane2d/state2d.h"

namespace zelk {

void GAUSSPVAR_V3D(double& TEMP) {
  TEMP = 0.0;
  for (int i = 1; i <= ctl->NNODE; ++i) TEMP += elm->SHAPEN(i) * mdl.TDISPT(elm->LNODS(i), 1);
}

void DEFOAL_V3D(const double* R, double* EPS) {
  const int m = ctl->IMAT;
  for (int i = 0; i < 6; ++i) EPS[i] = 0.0;
  EPS[0] = mdl.PROPS(m, 61);
  EPS[1] = mdl.PROPS(m, 62);
  if (ctl->MSTRE >= 4) EPS[3] = mdl.PROPS(m, 63);
  PFB_STR_V3D(EPS, R, 3);
  double T = 0.0;
  GAUSSPVAR_V3D(T);
  for (int i = 0; i < ctl->MSTRE; ++i) EPS[i] *= T - mdl.PROPS(m, 64);
}

}  // namespace zelk
