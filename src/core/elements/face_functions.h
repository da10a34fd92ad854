// Line and face shape functions and the plane Jacobian: the boundary
// integrals of the solids, the plane elements and the beam sections.
#pragma once

namespace zelk {

// Edge (2- or 3-node line) and face (3-, 6-node triangle, 4-, 8-, 9-node
// quadrilateral) functions of the current element into elm->SHAPEN and rows
// 1 (and 2) of elm->DERIV, and the plane Jacobian (XJACM 2x2, DJACB, the
// point's coordinates into column ctl->KGPNT of GPCOD, rows 1-2 of
// elm->CARTD; a determinant <= 0 writes its block and stops the run), for
// work arrays SHAPEN, DERIV, CARTD and ELCOD whose node columns are ld rows
// apart (3 in the solids, 2 in the plane program). `routine` names the
// caller in a stop.
void lineFunctions(double S, int ld, const char* routine);
void planeFunctions(double T, double S, int ld, const char* routine);
void planeJacobian(double* XJACM, double& DJACB, double* GPCOD, int ld, const char* routine);

}  // namespace zelk
