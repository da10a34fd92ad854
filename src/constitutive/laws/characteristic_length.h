// Characteristic length of the current element for the softening laws.
#pragma once

namespace zelk {

// The element card's length (FRACL) when given; otherwise the cube root of
// the element's volume, estimated as the point's volume DVOLA * DVOLB times
// the element's number of points (exact for rules of equal weights: one
// point, 2 x 2 x 2, four-point tetrahedra). The point's own volume would give
// half the edge of a 2 x 2 x 2 brick and double the energy of a crack band.
double elementLength(double DVOLA, double DVOLB);

}  // namespace zelk
