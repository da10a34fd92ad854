// Node renumbering for a narrow band (3D and plane programs).
#pragma once

#include <functional>
#include <vector>

#include "runtime/array.h"

namespace zelk {

// Node list of element ie (internal numbers; entries outside 1..NPOIN are skipped).
using ElementNodes = std::function<void(int ie, std::vector<int>& nodes)>;

// Distinct neighbours of every node in order of first appearance (elements
// in increasing order), each list sorted by increasing neighbour count:
// node n's neighbours are LCONE(NEIGPTR(n) .. NEIGPTR(n) + NUMCO(n) - 1).
// `band` is the nodal band of the numbering as it stands.
struct NeighbourLists {
  rt::Array<int> NUMCO, LCONE;
  rt::Array<long> NEIGPTR;
  int band = 0;
};
NeighbourLists buildNeighbourLists(int np, int ne, const ElementNodes& elementNodes);

// Cuthill-McKee numbering from every start node; LPNINV receives the order of
// the smallest band (the current order wins ties), BAND that band.
void optimiseBand(int& BAND, int np, const rt::Array<int>& NUMCO, const rt::Array<int>& LCONE,
                  const rt::Array<long>& NEIGPTR, rt::Array<int>& LPNINV);

}  // namespace zelk
