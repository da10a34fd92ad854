// Determinant and inverse of the small matrices of every program (Jacobians,
// deformation gradients, section and law tensors).
#pragma once

namespace zelk {

// Determinant of a 2x2 or 3x3 matrix held with leading dimension 3; any
// other N leaves DET unchanged.
void DETERM3D(const double* A, int N, double& DET);
// Inverse of the N x N matrix AD into AINV (explicit for 2 and 3, Gauss-Jordan
// otherwise, ADOLD is N x N work). A singular 2x2 or 3x3 leaves AINV as it was.
void INVERT3D(int N, double* AD, double* AINV, double* ADOLD);

}  // namespace zelk
