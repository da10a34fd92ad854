// Node renumbering for a narrow band (Cuthill-McKee search over every start node).
#pragma once

#include "runtime/array.h"

namespace zelk {

void RENUMN_V3D();
void SETCON_V3D();
// BAND in: band of the current numbering; out: best band found. NUMCO/LCONE
// give the sorted neighbours (node n: LCONE(NEIGPTR(n) .. NEIGPTR(n)+NUMCO(n)-1)).
void OPTBAN_V3D(int& BAND, const rt::Array<int>& NUMCO, const rt::Array<int>& LCONE,
                const rt::Array<long>& NEIGPTR);
// Largest |i - j| over pairs of nodes sharing an element, in the internal numbering.
int nodalBand3D();

}  // namespace zelk
