// Thermal strain of a composite component in a coupled analysis: the
// component's share of the composite times its expansion coefficients,
// turned from its material axes into the element axes.
#include "core/control.h"
#include "core/model_arrays.h"
#include "plane2d/mixing/component2d.h"
#include "plane2d/state2d.h"
#include "solid3d/elements/kinematics.h"

namespace zelk {

void GAUSSPVAR_V3D(double& TEMP) {
  TEMP = 0.0;
  for (int i = 1; i <= ctl.NNODE; ++i) TEMP += mdl.SHAPEN(i) * mdl.TDISPT(mdl.LNODS(i), 1);
}

void DEFOAL_V3D(const double* R, double* EPS) {
  const int m = ctl.IMAT, ic = ctl.IMATC;
  double f = 0.0;
  for (int i = 1; i <= mdl.NULAY(ic); ++i)
    for (int j = 1; j <= mdl.NUCOM(ic); ++j)
      if (mdl.LCPRO(ic, i, j) == m) f += mdl.PVLAY(ic, i) * mdl.PARTV(ic, i, j);
  for (int i = 0; i < 6; ++i) EPS[i] = 0.0;
  EPS[0] = f * mdl.PROPS(m, 61);
  EPS[1] = f * mdl.PROPS(m, 62);
  if (ctl.MSTRE >= 4) EPS[3] = f * mdl.PROPS(m, 63);
  PFB_STR_V3D(EPS, R, 3);
  double T = 0.0;
  GAUSSPVAR_V3D(T);
  for (int i = 0; i < ctl.MSTRE; ++i) EPS[i] *= T - mdl.PROPS(m, 64);
}

}  // namespace zelk
