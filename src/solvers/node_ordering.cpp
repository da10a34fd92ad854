/*
 * Computes a fill-reducing order of the mesh nodes on a background thread and later expands it to
 * a permutation of the equations. orderNodesAhead starts the worker, which builds the node graph
 * from the element lists, dissects it and leaves the ranks in the one shared ordering object.
 * Readers join the worker before they touch the ranks, so no other lock guards them. An empty rank
 * list means no order is available.
 */
#include "solvers/node_ordering.h"

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <thread>

#include "solvers/node_dissection.h"
#include "solvers/ordering_helpers.h"

namespace zelk::solv {

namespace {

using Long = SuiteSparse_long;

struct NodeOrdering {
  std::thread worker;
  int npoin = 0;
  std::vector<int> rank;  // rank[n - 1] of node n; empty until done, or when it failed
  std::mutex joining;     // the analysis ahead and the solution may both wait
  void join() {
    // A second waiter blocks here until the first one's join returns, then finds the thread no
    // longer joinable and passes.
    std::lock_guard<std::mutex> lock(joining);
    if (worker.joinable()) worker.join();
  }
  // Destroying a std::thread that is still joinable would terminate the program.
  ~NodeOrdering() { join(); }
};
NodeOrdering ordering;

// Each node's rank in the nested-dissection order of the node graph.
std::vector<int> order(int npoin, const std::vector<long>& start, const std::vector<int>& nodes,
                       const HelperLaunch& launch) {
  // The helpers start while the graph is built.
  HelperPool helpers(launch, launch.count);
  const std::vector<Long> perm = dissectNodes(elementNodeGraph(npoin, start, nodes), helpers);
  if (perm.size() != static_cast<std::size_t>(npoin)) return {};
  std::vector<int> rank(static_cast<std::size_t>(npoin), -1);
  for (int k = 0; k < npoin; ++k) {
    const Long n = perm[static_cast<std::size_t>(k)];
    // With the size already checked, rejecting out-of-range and repeated nodes proves perm a full
    // permutation, so no rank stays -1.
    if (n < 0 || n >= npoin || rank[static_cast<std::size_t>(n)] >= 0) return {};
    rank[static_cast<std::size_t>(n)] = k;
  }
  return rank;
}

}  // namespace

// Inverts the element lists to elements per node, then collects each node's higher-numbered
// neighbours, sorted, unique and zero-based. An element with nodes 2, 5, 3 gives node 2 the
// entries 2 and 4, node 3 the entry 4, and node 5 none.
NodeGraph elementNodeGraph(int npoin, const std::vector<long>& start, const std::vector<int>& nodes) {
  const std::size_t ne = start.empty() ? 0 : start.size() - 1;
  std::vector<long> at(static_cast<std::size_t>(npoin) + 1, 0);  // elements of each node
  for (int n : nodes)
    if (n >= 1 && n <= npoin) ++at[static_cast<std::size_t>(n)];
  for (int n = 1; n <= npoin; ++n) at[n] += at[n - 1];
  std::vector<int> elems(static_cast<std::size_t>(at[npoin]));
  {
    std::vector<long> fill(at.begin(), at.end() - 1);
    for (std::size_t e = 0; e < ne; ++e)
      for (long p = start[e]; p < start[e + 1]; ++p) {
        const int n = nodes[static_cast<std::size_t>(p)];
        if (n >= 1 && n <= npoin) elems[static_cast<std::size_t>(fill[n - 1]++)] = static_cast<int>(e);
      }
  }
  NodeGraph g;
  g.p.assign(static_cast<std::size_t>(npoin) + 1, 0);
  std::vector<int> near;
  for (int n = 1; n <= npoin; ++n) {
    g.p[n - 1] = static_cast<Long>(g.i.size());
    near.clear();
    for (long k = at[n - 1]; k < at[n]; ++k) {
      const std::size_t e = static_cast<std::size_t>(elems[static_cast<std::size_t>(k)]);
      for (long p = start[e]; p < start[e + 1]; ++p) {
        const int m = nodes[static_cast<std::size_t>(p)];
        if (m > n && m <= npoin) near.push_back(m);
      }
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (int m : near) g.i.push_back(m - 1);
  }
  g.p[static_cast<std::size_t>(npoin)] = static_cast<Long>(g.i.size());
  return g;
}

void orderNodesAhead(int npoin, std::vector<long> start, std::vector<int> nodes) {
  // Joins any earlier worker first: assigning over a joinable thread terminates, and that worker
  // writes the same rank list.
  dropNodeOrdering();
  if (npoin <= 0) return;
  ordering.npoin = npoin;
  HelperLaunch launch = HelperLaunch::fromSettings(partsAtOnce(npoin));
  ordering.worker =
      std::thread([npoin, start = std::move(start), nodes = std::move(nodes), launch = std::move(launch)] {
        try {
          ordering.rank = order(npoin, start, nodes, launch);
        } catch (const std::bad_alloc&) {
          // An empty list makes equationsInNodeOrder return false.
          ordering.rank.clear();  // the analysis orders the equations itself
        }
      });
}

bool equationsInNodeOrder(const std::vector<int>& equationNode, int npoin, std::vector<std::int64_t>& perm) {
  ordering.join();
  if (npoin != ordering.npoin || ordering.rank.size() != static_cast<std::size_t>(npoin)) return false;
  // Counting sort on the ranks: stable, so a node's DOFs keep their order.
  std::vector<std::int64_t> at(static_cast<std::size_t>(npoin) + 2, 0);
  // Counts go one slot above the rank, so the running sum leaves each rank's first position in at.
  // With ranks 1 and 0 for nodes 1 and 2, equations of nodes {1, 1, 2} give at = {0, 1, 3, 3} and
  // perm = {2, 0, 1}. Equations without a valid node go last.
  for (int n : equationNode) ++at[n >= 1 && n <= npoin ? ordering.rank[n - 1] + 1 : npoin + 1];
  for (std::size_t k = 1; k < at.size(); ++k) at[k] += at[k - 1];
  perm.assign(equationNode.size(), 0);
  for (std::size_t e = 0; e < equationNode.size(); ++e) {
    const int n = equationNode[e];
    perm[static_cast<std::size_t>(at[n >= 1 && n <= npoin ? ordering.rank[n - 1] : npoin]++)] =
        static_cast<std::int64_t>(e);
  }
  return true;
}

void awaitNodeOrdering() { ordering.join(); }

void dropNodeOrdering() {
  ordering.join();
  ordering.npoin = 0;
  ordering.rank.clear();
}

}  // namespace zelk::solv
