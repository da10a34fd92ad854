#include "solvers/node_ordering.h"

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <thread>

#include "runtime/fpenv.h"
#include "solvers/cholmod_pattern.h"

namespace zelk::solv {

namespace {

using Long = SuiteSparse_long;

struct NodeOrdering {
  std::thread worker;
  int npoin = 0;
  std::vector<int> rank;  // rank[n - 1] of node n; empty until done, or when it failed
  std::mutex joining;     // the analysis ahead and the solution may both wait
  void join() {
    std::lock_guard<std::mutex> lock(joining);
    if (worker.joinable()) worker.join();
  }
  ~NodeOrdering() { join(); }
};
NodeOrdering ordering;

// METIS's nested dissection (through CHOLMOD) of the node graph: below the
// diagonal, each column's rows ascending.
std::vector<int> order(int npoin, const std::vector<long>& start, const std::vector<int>& nodes) {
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
  std::vector<Long> gp(static_cast<std::size_t>(npoin) + 1, 0), gi;
  std::vector<int> near;
  for (int n = 1; n <= npoin; ++n) {
    gp[n - 1] = static_cast<Long>(gi.size());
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
    for (int m : near) gi.push_back(m - 1);
  }
  gp[static_cast<std::size_t>(npoin)] = static_cast<Long>(gi.size());

  rt::FpTrapsOff off;
  cholmod_common c;
  cholmod_l_start(&c);
  c.print = 0;
  cholmod_sparse G = patternView(gp, gi, -1);
  std::vector<Long> perm(static_cast<std::size_t>(npoin));
  const bool ok = cholmod_l_metis(&G, nullptr, 0, 1, perm.data(), &c) && c.status == CHOLMOD_OK;
  cholmod_l_finish(&c);
  if (!ok) return {};
  std::vector<int> rank(static_cast<std::size_t>(npoin), -1);
  for (int k = 0; k < npoin; ++k) {
    const Long n = perm[static_cast<std::size_t>(k)];
    if (n < 0 || n >= npoin || rank[static_cast<std::size_t>(n)] >= 0) return {};
    rank[static_cast<std::size_t>(n)] = k;
  }
  return rank;
}

}  // namespace

void orderNodesAhead(int npoin, std::vector<long> start, std::vector<int> nodes) {
  dropNodeOrdering();
  if (npoin <= 0) return;
  ordering.npoin = npoin;
  ordering.worker = std::thread([npoin, start = std::move(start), nodes = std::move(nodes)] {
    try {
      ordering.rank = order(npoin, start, nodes);
    } catch (const std::bad_alloc&) {
      ordering.rank.clear();  // the analysis orders the equations itself
    }
  });
}

bool equationsInNodeOrder(const std::vector<int>& equationNode, int npoin, std::vector<std::int64_t>& perm) {
  ordering.join();
  if (npoin != ordering.npoin || ordering.rank.size() != static_cast<std::size_t>(npoin)) return false;
  // Counting sort on the ranks: stable, so a node's DOFs keep their order.
  std::vector<std::int64_t> at(static_cast<std::size_t>(npoin) + 2, 0);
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
