// The shell element's routines as the mechanics call them: one element's
// data in a frame, its local stiffness in nodal order and the membrane and
// curvature matrices at the sampling points. Plain column-major arrays.
#pragma once

namespace zelk {

struct ShellElementData {
  int ENOD[3] = {};
  double XY[6] = {};    // XYCOORD(3, 2): x1, x2, x3, y1, y2, y3 relative to node 1
  double BASE[9] = {};  // rows = local axes
  double THICK = 0.0;
  double A[9] = {}, D[9] = {}, B[9] = {};  // membrane, bending, coupling
};

// DKTOPTELEMENTINFO in mode "Corotational" (current side-1-2 frame) or "Small_Deform".
void shellElementData(int IELEM, bool corotational, ShellElementData& d);
// Local elastic stiffness, 18 x 18 in nodal order: the corotated triangle of
// the given side projections, or the small-deformation element.
void shellCorotationalStiffness(const ShellElementData& d, double x12, double x23, double x31, double y12,
                                double y23, double y31, double* K);
void shellSmallStiffness(const ShellElementData& d, double* K);
// DF (18 x 3) := the derivatives of the local force K(l, k, h) UD of the
// corotated triangle by its shape: side 1-2 of length l, node 3 at (k, h),
// laminate matrices turning with the fibre direction that the triangle
// carries (element IELEM's); d is the element's data at the current shape.
void shellCorotationalShapeDerivative(int IELEM, const ShellElementData& d, double l, double k, double h,
                                      const double* UD, double* DF);
// The small-deformation elastic stiffness of element IELEM in global axes as
// the assembly adds it (a not-yet-active element scaled down), nodal order.
void shellGlobalSmallStiffness(int IELEM, int* ENOD, double* K);
// OPT membrane data BM (3, 36) and the DKT curvature matrix BT (9, 3) at the
// area coordinates (XI, ETA); OPT free parameters of set 6 (11 values).
void shellOptBmat(const double* XY, const double* EMEM, double* BM);
void shellDktBmat(double XI, double ETA, double x12, double x23, double x31, double y12, double y23,
                  double y31, double* BT);
void shellOptParameters(const double* EMEM, double* PAR);
// Frame (rows = axes) of three Euler angles in radians.
void shellEulerBase(const double* ANGLES, double* E);
// The side-1-2 frame of three points given as X(node, dimension).
void shellSideFrame(const double* X, double* B);

}  // namespace zelk
