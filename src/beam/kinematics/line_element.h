// Shape functions of the 2- and 3-node beam line and the Jacobian of its axis.
#pragma once

#include "beam/kinematics/rotation_algebra.h"

namespace zelk {

// Values and derivatives (with respect to S) of the shape functions of a
// line of nnode nodes: 2 linear, any other count quadratic with node 2 in
// the middle.
void LOCFR1D(double S, int nnode, double* SHAPE, double* DER);

// One axis point of the current element.
struct AxisPoint {
  double SHAPEN[3]{}, DERIV[3]{};
  double CARTD[3]{};  // dN/d(arc length of the reference axis)
  double AXJAC = 0.0;
  Vec3 GPCOD{}, TRANF{};
};

// Shape functions at S into p.
void SFR1D_B3D(double S, int nnode, AxisPoint& p);
// Position, length factor, unit tangent and arc-length derivatives from the
// reference node coordinates ELCOD[a] (a = 0 .. nnode-1). A length factor of
// 0 or less ends the run naming element ielem.
void JACOB1D_B3D(int nnode, const Vec3* ELCOD, AxisPoint& p, int ielem);
// The same for the current element: SHAPEN and DERIV at natural coordinate
// S; the length factor, point coordinates (GPCOD column KGPNT), CARTD and
// TRANF from ELCOD, a length factor not above 0 stopping the run.
void SFR1D_B3D(double S);
void JACOB1D_B3D(double& DJACB);

}  // namespace zelk
