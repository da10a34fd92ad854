// Fill-reducing order of a mesh's nodes, found from its element node lists
// on a thread of its own while the program reads and sets up the rest of
// the model: on a large model the ordering is the longest part of the
// sparse analysis, and it needs the connectivity alone.
#pragma once

#include <cstdint>
#include <vector>

#include "solvers/cholesky/node_dissection.h"

namespace zelk::solv {

// The graph of the nodes 1..npoin (as 0..npoin-1) of the elements whose
// node lists are nodes[start[e] .. start[e + 1]), other numbers skipped:
// two nodes are neighbours when an element holds both.
NodeGraph elementNodeGraph(int npoin, const std::vector<long>& start, const std::vector<int>& nodes);

// Starts ordering the nodes 1..npoin of the elements whose node lists are
// nodes[start[e] .. start[e + 1]) (1-based node numbers; others are
// skipped), replacing an ordering started before.
void orderNodesAhead(int npoin, std::vector<long> start, std::vector<int> nodes);

// The equations in the order of their nodes (the DOFs of one node together,
// in their own order), for equationNode[e] the 1-based node of equation e
// (0 for none: such equations come last). Waits for the ordering; false,
// with perm untouched, when there is none for that many nodes.
bool equationsInNodeOrder(const std::vector<int>& equationNode, int npoin, std::vector<std::int64_t>& perm);

// Waits for an ordering under way: the ordering library keeps state of its
// own that two orderings at once would share.
void awaitNodeOrdering();

// Forgets the ordering (a model of another mesh follows).
void dropNodeOrdering();

}  // namespace zelk::solv
