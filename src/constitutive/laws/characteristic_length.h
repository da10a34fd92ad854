// Characteristic length of the current element for the softening laws and
// the softening curves of the plasticity functions.
#pragma once

namespace zelk {

// Line elements: their own length DVOLB. Others: the element card's length
// (FRACL) when given; otherwise the cube root of the element's volume: exact
// when the solid residual has put its reference volume in ELVOL, else the
// point's volume DVOLA * DVOLB times the element's number of points (exact
// for rules of equal weights). The point's own volume
// would give half the edge of a 2 x 2 x 2 brick and double the energy of a
// crack band. A length that is not positive stops the run.
double elementLength(double DVOLA, double DVOLB);

}  // namespace zelk
