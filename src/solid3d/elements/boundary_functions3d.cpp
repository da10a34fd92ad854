// The edge and face functions and the plane Jacobian of the solids' work
// arrays (three rows per node column).
#include "solid3d/elements/kinematics.h"

namespace zelk {

void SFR1D_V3D(double S) { lineFunctions(S, 3, "SFR1D_V3D"); }

void SFR2D_V3D(double T, double S) { planeFunctions(T, S, 3, "SFR2D_V3D"); }

void JACOB2D_V3D(double* XJACM, double& DJACB, double* GPCOD) {
  planeJacobian(XJACM, DJACB, GPCOD, 3, "JACOB2D_V3D");
}

}  // namespace zelk
