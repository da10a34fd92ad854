// Lumped element mass that stays positive, shared by the plane and 3D
// programs.
#pragma once

#include "runtime/array.h"

namespace zelk {

// EMASA holds the row sums of the consistent matrix on its diagonal (nnode
// nodes of ndofn directions each, equal for every direction) and diag(a),
// a = 0 .. nnode-1, the consistent matrix's diagonal entry of node a in one
// direction. Where every row sum is positive (elements whose shape functions
// are nowhere negative) the row sums stay as they are. The quadratic elements
// have corner sums of zero or below, which no time integration survives:
// their diagonal becomes diag scaled to the element's mass, which keeps the
// mass and makes every nodal mass positive.
void keepLumpedMassPositive(rt::Array<double>& EMASA, int nnode, int ndofn, const double* diag);

}  // namespace zelk
