// Small numerical helpers of the shell program: vectors and 3 x 3
// matrices, Euler angles, the in-plane rotation of stiffness matrices and
// strain vectors, small inverses and determinants, the two local frames of
// a flat triangle and its area.
//
// A frame is a 3 x 3 matrix whose rows are the unit local axes in global
// components: local = BASE v, global = BASE^T v. Triangle coordinates come
// as X(node, dimension) for the frame routines, GETISOVEC and
// GETFIBERDIRECTION, and as X(dimension, node) for EVALELEMAREA.
// Matrices are column-major and 1-based (ShMat).
#pragma once

#include "shell/model/shell_module.h"

namespace zelk {

using ShVec3 = ShVec<3>;
using ShVec2 = ShVec<2>;

ShVec3 CROSS_PRODUCT(const ShVec3& A, const ShVec3& B);
// Angle, degrees in (-180, 180], of the x axis of B1 seen in frame B2.
double ALPHAANGLETENSORS(const ShMat3& B1, const ShMat3& B2);
// T(theta)^T D T(theta) and T(theta) V, theta in degrees.
ShMat3 ROTATE3X3MATRIX(const ShMat3& D, double THETA);
ShVec3 ROTATE3X1VECTOR(const ShVec3& V, double THETA);
// The in-plane strain transformation T(theta), theta in degrees.
ShMat3 inplaneRotation(double THETA);
// Area coordinates (L1, L2) of the tip of the unit vector from node 1 at
// ALPHA degrees to the frame's x axis; and the inverse map.
ShVec2 GETISOVEC(double ALPHA, const ShMat3& X, const ShMat3& BASE);
ShVec2 GETFIBERDIRECTION(const ShVec2& L, const ShMat3& X, const ShMat3& BASE);
// Gauss-Jordan inverse of the N x N matrix M (column-major); a singular
// matrix gives the console line "Matrix is non - invertible" and zeros.
void INVERT_MATRIX(const double* M, int N, double* INV);
// Euler angles z-x-z, radians: MODE 2 angles to frame, MODE 1 frame to angles.
void EULERANGLE(ShMat3& R, ShVec3& ANGLES, int MODE);
// Cofactor inverse for N = 2 or 3; a zero determinant leaves AI untouched.
void DKTOPTINVERTMATRIX(int N, const double* AD, double* AI);
// Determinant by elimination in place (MATRIX is overwritten).
void MATDET(double* MATRIX, int N, double& DET);
// Default frame (local xz plane holds the global X axis) and side-1-2 frame.
void EVALELEMENTBASEXZINTERSECTION(const ShMat3& X, ShMat3& BASE);
void EVALELEMENTBASEXPOINTINGTO12SIDE(const ShMat3& X, ShMat3& BASE);
// Signed area in the frame, positive when the nodes run counter-clockwise
// about its z axis. X(dimension, node).
void EVALELEMAREA(double& AREA, const ShMat3& X, const ShMat3& BASE);

// Frame of Euler angles (EULERANGLE mode 2).
inline ShMat3 eulerFrame(const ShVec3& angles) {
  ShMat3 R;
  ShVec3 a = angles;
  EULERANGLE(R, a, 2);
  return R;
}

}  // namespace zelk
