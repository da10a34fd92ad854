// Matrices of the flat three-node shell triangle: the OPT membrane with
// drilling rotations and the DKT bending plate, their stiffness in element
// axes (from laminate matrices or from a generalized tangent), the nodal
// reordering and the transformation to global axes.
//
// Formulation order of the 18 degrees of freedom: 1-9 u, v, thz of nodes
// 1..3 (membrane); 10-18 w, thx, thy of nodes 1..3 (bending). Nodal order:
// u, v, w, thx, thy, thz of each node.
#pragma once

#include "shell/model/shell_module.h"

namespace zelk {

using ShXY = ShMat<3, 2>;  // XYCOORD(a, 1..2): local x, y of node a
using ShMat18 = ShMat<18, 18>;

// Centroid derivatives of N1..N6 (linear, then side functions 1-2, 2-3,
// 3-1), signed area, side lengths and unit directions (1->2, 2->3, 1->3).
void SHAP2H(const ShXY& XYCOORD, ShMat<2, 6>& DNXY, double& ELAREA, ShVec<3>& SIDEL, ShMat<2, 3>& SIDEDIR);
// DKT curvature matrix at (XI, ETA), transposed: BB(k, c) = d kappa_c / d U_k.
void DKTOPT_COROTATIONAL_SCHEME_BMAT(double XI, double ETA, double X12, double X23, double X31, double Y12,
                                     double Y23, double Y31, ShMat<9, 3>& BB);
// DKT curvature matrix (3 x 9) from the derivatives of the hierarchical
// side functions at one point.
void DKTBMAT(const ShMat<2, 6>& CARTD, const ShMat<2, 3>& SIVEC, const ShVec<3>& LONGS, ShMat<3, 9>& BMATX);
// OPT free parameters (sets 1..6) and the optimal beta0 of a membrane matrix.
void OPTFREEPARAMETERS(int ISET, const ShMat3& EMEM, ShVec<11>& PAR);
void OPTFINDBOPARAMETER(const ShMat3& EMEM, double& BETA0);
// Basic (columns 1-9) and scaled higher-order parts at the mid-points of
// sides 1-2, 2-3, 3-1 (columns 10-18, 19-27, 28-36).
void OPTBMAT(const ShXY& XYCOORD, const ShMat3& EMEM, ShMat<3, 36>& BM);
// The OPT membrane strain matrices of a triangle from its side projections
// (xij = xi - xj) and free parameters: the basic part Bb and the scaled
// higher-order part Bh[p] at each of NP points of area coordinates L[p];
// the strain matrix at point p is Bb + Bh[p].
void shellOptMembraneParts(const ShVec<11>& PAR, double x12, double x23, double x31, double y12, double y23,
                           double y31, int NP, const double (*L)[3], ShMat<3, 9>& Bb, ShMat<3, 9>* Bh);

// Elastic stiffness in element axes, formulation order.
void DKTOPTKMAT(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX, const ShMat3& DBENX,
                const ShMat3& DMEBEN, ShMat18& KE);
// The same element in its corotated frame, with the side projections of
// that frame.
void DKTOPT_COROTATIONAL_SCHEME_DKTOPTKMAT(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX,
                                           const ShMat3& DBENX, const ShMat3& DMEBEN, double X12, double X23,
                                           double X31, double Y12, double Y23, double Y31, ShMat18& KE);
// F := K U for that element, both in nodal order, without forming K.
void corotationalTriangleForce(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX, const ShMat3& DBENX,
                               const ShMat3& DMEBEN, double X12, double X23, double X31, double Y12,
                               double Y23, double Y31, const double* U, double* F);
// Stiffness from the four blocks of a 6 x 6 generalized tangent.
void TSM_DKTOPTKMAT(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX, const ShMat3& CTGMM,
                    const ShMat3& CTGBB, const ShMat3& CTGMB, const ShMat3& CTGBM, ShMat18& KE);
// Adds A Bbar^T DC Bbar to KE (formulation order), Bbar the operator of
// the element-mean generalized strains and DC a 6 x 6 generalized matrix
// (forces, then moments, per membrane strain, then curvature).
void shellMeanStrainStiffness(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX, const ShMat<6, 6>& DC,
                              ShMat18& KE);
// Formulation order to nodal order, in place.
void DKTOPTEXPANSTIFFMAT(ShMat18& KE);
// L = diag(BASE x 6) (entries off the blocks left as passed), LT = L^T.
void DKTOPTCONST_L_MAT(const ShMat3& BASE, ShMat18& L, ShMat18& LT, int MODE);

}  // namespace zelk
