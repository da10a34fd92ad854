// The symbolic analysis of a finite-element matrix on the graph of its
// nodes: every two coupled nodes are coupled in all their DOFs, so the
// factor's structure is that of the node graph with each node widened to
// its equations, found with a ninth of the work for three DOFs per node.
#pragma once

#include <cstdint>
#include <vector>

struct cholmod_sparse_struct;
struct cholmod_factor_struct;
struct cholmod_common_struct;

namespace zelk::solv {

// CHOLMOD's supernodal symbolic factor of A (lower triangle, packed
// compressed columns, 64-bit indices) on the ordering perm, which keeps it
// as given. equationNode[e] is the node of equation e, and perm holds each
// node's equations together (equationsInNodeOrder). The relaxed supernodes
// are CHOLMOD's rule applied to the nodes, with its column counts taken in
// nodes. Null (c's settings as they were) when A is not made of full node
// blocks or CHOLMOD fails: the equations are then analysed themselves.
cholmod_factor_struct* analyseNodeBlocks(const cholmod_sparse_struct* A, const std::vector<int>& equationNode,
                                         const std::vector<std::int64_t>& perm, cholmod_common_struct* c);

}  // namespace zelk::solv
