// Kinematics of the isoparametric 3D solids (4- and 10-node tetrahedra,
// 8- and 20-node hexahedra), the face and edge functions used for boundary
// integrals and by the beam output (with the small-matrix algebra and the
// push-forward and pull-back the other programs share, declared beside them).
//
// Shared state: the current element (ctl->NTYPE, ctl->NNODE, ctl->IELEM,
// ctl->LARGE, ...) and the work arrays elm->SHAPEN, elm->DERIV, elm->CARTD,
// elm->ELCOD and elm->LNODS, sized for ctl->NNODM nodes. Small matrices are
// plain column-major double arrays (first index fastest, leading dimension
// equal to the row count unless stated).
//
// Order at a Gauss point: POSIPI, SFR3D, JACOB3D, GRADEF_V3D, BMATSOL_V3D,
// then (internal forces) DEFO3D. Volume element = weight * DJACB.
#pragma once

#include "constitutive/elastic/push_pull.h"
#include "core/elements/face_functions.h"
#include "core/numerics/small_matrix.h"

namespace zelk {

// Shape functions and local derivatives of the current solid at (S, T, Z):
// tetrahedra in volume coordinates, hexahedra on the cube [-1, 1]^3.
// Writes all of elm->SHAPEN and elm->DERIV (zero past NNODE). An unknown
// NNODE writes two console lines and stops the run.
void SFR3D(double S, double T, double Z);
// The same functions for a given node count into sh[NNODE] and dv (3 x
// NNODE); false for a count other than 4, 10, 8, 20.
bool solidShapeFunctions(int nnode, double S, double T, double Z, double* sh, double* dv);

// Local coordinates POSGPT[0..2] and weight WEIGT of point IGAUS of the
// Gauss rule of element IELEM, chosen from mdl.VARELEM of that element
// (NTYPE 6 or 8; tetrahedra NGAUS 1 -> 1 point, 2 -> 4 points; hexahedra
// NGAUS^3 points, 3 only for 20 nodes; NINTE 1). Leaves STOP_TEXT set to
// the refusal text; a refusal ends the run through RUNEND_V3D.
void POSIPI(int IELEM, int IGAUS, double* POSGPT, double& WEIGT);
// Point IGAUS of the tetrahedral (1 or 4 points) or hexahedral (8 or 27
// points) rule; false for another count or a point the rule lacks.
bool solidGaussPoint(bool tetra, int npoints, int IGAUS, double* POSGPT, double& WEIGT);

// Jacobian XJACM (3x3, XJACM(i,j) = dx_j/dxi_i), its determinant DJACB and
// the Cartesian derivatives elm->CARTD of the current element. A determinant
// <= 0 writes its block to the listing and stops the run.
void JACOB3D(double* XJACM, double& DJACB);
void HESSIAM3D();

// Deformation gradient FGRAD (3x3) of the current point from the nodal
// displacements ELDIS (ctl->MDOFN rows, one column per local node); sets
// ctl->DETF (1 for small strains). Knows the solid types 6 and 8, the plane
// types 3 and 4 and the axisymmetric type 5.
void GRADEF_V3D(double* FGRAD, const double* ELDIS);
// Strain of the point (small or Green-Lagrange, engineering shears, order
// xx yy xy zz xz yz) split into the increment STRAN and the total STRAT,
// measured from the activation of the element's group (STRFAS).
void DEFO3D(const double* FGRAD, double* STRAN, double* STRAT, double* STRFAS);

// Strain-displacement matrix BMATX (ctl->MSTRE rows, ctl->MDOFN*ctl->NNODM
// columns) of the current point; finite strains weight it by FGRAD.
void BMATSOL_V3D(double* BMATX, const double* FGRAD);
void BMAT_V3D(double* BMATX, const double* FGRAD);

// Edge (2- or 3-node line) and face (3-, 6-node triangle, 4-, 8-, 9-node
// quadrilateral) functions into elm->SHAPEN and rows 1 (and 2) of elm->DERIV.
// Note the argument order of SFR2D_V3D: T first, then S.
void SFR1D_V3D(double S);
void SFR2D_V3D(double T, double S);
// Plane Jacobian XJACM (2x2), DJACB, the point's coordinates into column
// ctl->KGPNT of GPCOD (2 x 36, every other entry cleared) and rows 1-2 of
// elm->CARTD. A determinant <= 0 writes its block and stops the run.
void JACOB2D_V3D(double* XJACM, double& DJACB, double* GPCOD);

}  // namespace zelk
