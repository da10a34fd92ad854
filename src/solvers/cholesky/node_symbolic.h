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

// The coupled nodes of a matrix A (lower triangle, packed compressed
// columns, 64-bit indices) whose equation e belongs to node
// equationNode[e]: what the analysis needs of A before the ordering is
// known. `blocks` is false when A is not made of full node blocks.
struct NodeCoupling {
  bool blocks = false;
  int nodes = 0;  // the highest node number
  std::int64_t equations = 0;
  std::vector<std::int64_t> start;  // node u's coupled nodes above it: above[start[u] .. start[u + 1])
  std::vector<int> above;
};
NodeCoupling nodeCouplingOf(const cholmod_sparse_struct* A, const std::vector<int>& equationNode);

// CHOLMOD's supernodal symbolic factor of A on the ordering perm, which
// keeps it as given. perm holds each node's equations together
// (equationsInNodeOrder). The relaxed supernodes are CHOLMOD's rule applied
// to the nodes, with its column counts taken in nodes. Null (c's settings
// as they were) when A is not made of full node blocks or CHOLMOD fails:
// the equations are then analysed themselves.
cholmod_factor_struct* analyseNodeBlocks(const cholmod_sparse_struct* A, const NodeCoupling& coupling,
                                         const std::vector<int>& equationNode,
                                         const std::vector<std::int64_t>& perm, cholmod_common_struct* c);
cholmod_factor_struct* analyseNodeBlocks(const cholmod_sparse_struct* A, const std::vector<int>& equationNode,
                                         const std::vector<std::int64_t>& perm, cholmod_common_struct* c);

}  // namespace zelk::solv
