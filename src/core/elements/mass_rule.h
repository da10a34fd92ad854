// Integration points of the element mass, shared by the plane and 3D
// programs.
#pragma once

#include <vector>

#include "runtime/array.h"

namespace zelk {

// A point in the element's local coordinates (the last unused in 2D) and
// its weight.
struct MassPoint {
  double s, t, z, w;
};

// Points that integrate N_a N_b exactly on an undistorted element of nnode
// nodes in dim dimensions, whatever rule its stiffness takes; in 2D also
// r N_a N_b, the axisymmetric ring. Triangles and tetrahedra in area or
// volume coordinates (weights summing to 1/2 and 1/6), quadrilaterals and
// hexahedra on [-1, 1]. Empty for a shape it does not know.
const std::vector<MassPoint>& exactMassRule(int dim, int nnode);

// Adds the mass m of a point where the nn shape functions are N; only equal
// directions (nd of them) couple. The consistent form gathers one
// direction's upper triangle into nodal (nn x nn, spread into EMASA at the
// end), the lumped form each row sum on EMASA's diagonal and the consistent
// diagonal of each node into diag (nn).
void addPointMass(double m, const double* N, int nn, int nd, bool consistent, double* nodal, double* diag,
                  rt::Array<double>& EMASA);
void spreadNodalMass(const double* nodal, int nn, int nd, rt::Array<double>& EMASA);

}  // namespace zelk
