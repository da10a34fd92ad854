// Integration points of the element mass, shared by the plane and 3D
// programs.
#pragma once

#include <vector>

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

}  // namespace zelk
