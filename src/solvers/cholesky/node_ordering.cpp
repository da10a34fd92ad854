/*
 * Turns a mesh's element node lists into an elimination order for the solver's equations, in the
 * background. A worker thread builds the node graph while the helper processes start, has it
 * dissected, checks the permutation and publishes its inverse as ranks in one shared record.
 * Readers block until the ranks are in, then sort equations by them. A failed ordering is
 * published as empty ranks, so waiters are released and told that there is no order. Starting or
 * dropping an ordering rewrites that record, so neither may overlap a reader.
 */
#include "solvers/cholesky/node_ordering.h"

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "runtime/own_threads.h"
#include "runtime/thread_ceiling.h"
#include "solvers/cholesky/node_dissection.h"
#include "solvers/cholesky/ordering_helpers.h"

namespace zelk::solv {

namespace {

using Long = SuiteSparse_long;

struct NodeOrdering {
  std::thread worker;
  int npoin = 0;
  std::vector<int> rank;  // rank[n - 1] of node n; empty until done, or when it failed
  // Done once the ranks are in: the worker then ends the helpers, which the
  // run need not wait for.
  std::mutex m;
  std::condition_variable published;
  bool done = true;
  std::mutex joining;  // the analysis ahead and the solution may both wait
  // Ranks go in before done is set, under one lock, so a waiter that sees done also sees the ranks
  // and may read them unlocked afterwards.
  void publish(std::vector<int> r) {
    {
      std::lock_guard<std::mutex> lock(m);
      rank = std::move(r);
      done = true;
    }
    published.notify_all();
  }
  // Returns at once when no ordering was ever started, since done begins as true.
  void await() {
    std::unique_lock<std::mutex> lock(m);
    published.wait(lock, [this] { return done; });
  }
  // Unlike await, this lasts until the worker has also ended its helpers. A second caller finds
  // the thread no longer joinable and passes.
  void join() {
    std::lock_guard<std::mutex> lock(joining);
    if (worker.joinable()) worker.join();
  }
  ~NodeOrdering() { join(); }
};
NodeOrdering ordering;

// Each node's rank in the nested-dissection order of the node graph, made
// while the helpers start.
std::vector<int> order(int npoin, const std::vector<long>& start, const std::vector<int>& nodes,
                       const HelperLaunch& launch, std::optional<HelperPool>& helpers) {
  NodeGraph g;
  bool built = false;
  std::thread build([&] {
    try {
      g = elementNodeGraph(npoin, start, nodes);
      built = true;
    } catch (const std::bad_alloc&) {
    }
  });
  // If starting the helpers throws, the thread must still be joined: destroying a joinable
  // std::thread ends the program, and the thread writes to g and built.
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } join{build};
  helpers.emplace(launch, launch.count);
  build.join();
  if (!built) return {};
  const std::vector<Long> perm = dissectNodes(g, *helpers);
  if (perm.size() != static_cast<std::size_t>(npoin)) return {};
  std::vector<int> rank(static_cast<std::size_t>(npoin), -1);
  for (int k = 0; k < npoin; ++k) {
    const Long n = perm[static_cast<std::size_t>(k)];
    // An index out of range or met twice voids the order. With npoin entries and no repeats, every
    // node has a rank.
    if (n < 0 || n >= npoin || rank[static_cast<std::size_t>(n)] >= 0) return {};
    rank[static_cast<std::size_t>(n)] = k;
  }
  return rank;
}

}  // namespace

NodeGraph elementNodeGraph(int npoin, const std::vector<long>& start, const std::vector<int>& nodes) {
  const std::size_t ne = start.empty() ? 0 : start.size() - 1;
  std::vector<long> at(static_cast<std::size_t>(npoin) + 1, 0);  // elements of each node
  for (int n : nodes)
    if (n >= 1 && n <= npoin) ++at[static_cast<std::size_t>(n)];
  // After the sums, node n's elements lie in elems[at[n - 1] .. at[n]).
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
  // Each node's neighbours above it, on a few threads for a large mesh
  // (the ordering waits for the whole graph), in ranges of nodes.
  NodeGraph g;
  g.p.assign(static_cast<std::size_t>(npoin) + 1, 0);
  const int threads =
      npoin < 20000
          ? 1
          : rt::withinCeiling(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)),
                              rt::Pool::plain);
  std::vector<std::vector<Long>> rows(static_cast<std::size_t>(threads));
  // Ranges are disjoint, so threads share no row: with 30000 nodes on 4 threads, part 1 takes
  // nodes 7501 to 15000. Offsets written to g.p count from the part's own start.
  auto neighbours = [&](int part) {
    const int n0 = static_cast<int>(static_cast<long>(npoin) * part / threads),
              n1 = static_cast<int>(static_cast<long>(npoin) * (part + 1) / threads);
    std::vector<Long>& i = rows[static_cast<std::size_t>(part)];
    std::vector<int> near;
    for (int n = n0 + 1; n <= n1; ++n) {
      g.p[n - 1] = static_cast<Long>(i.size());
      near.clear();
      for (long k = at[n - 1]; k < at[n]; ++k) {
        const std::size_t e = static_cast<std::size_t>(elems[static_cast<std::size_t>(k)]);
        for (long p = start[e]; p < start[e + 1]; ++p) {
          const int m = nodes[static_cast<std::size_t>(p)];
          // Keeping only higher nodes stores each pair once and leaves out the diagonal. A lone
          // element {3, 1, 2} gives node 1 the entries 1, 2 and node 2 the entry 2 (0-based), so p
          // is {0, 2, 3, 3}.
          if (m > n && m <= npoin) near.push_back(m);
        }
      }
      std::sort(near.begin(), near.end());
      near.erase(std::unique(near.begin(), near.end()), near.end());
      for (int m : near) i.push_back(m - 1);
    }
  };
  std::vector<char> failed(static_cast<std::size_t>(threads), 0);
  rt::onOwnThreads(threads, [&](int k) {
    try {
      neighbours(k);
    } catch (const std::bad_alloc&) {
      failed[static_cast<std::size_t>(k)] = 1;
    }
  });
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) throw std::bad_alloc();
  std::size_t entries = 0;
  for (const std::vector<Long>& i : rows) entries += i.size();
  g.i.reserve(entries);
  for (int part = 0; part < threads; ++part) {
    const Long base = static_cast<Long>(g.i.size());
    const int n0 = static_cast<int>(static_cast<long>(npoin) * part / threads),
              n1 = static_cast<int>(static_cast<long>(npoin) * (part + 1) / threads);
    // Shifts local offsets by the entries of the earlier parts: after a part of 5 entries, the
    // next one's offset 0 becomes 5.
    for (int n = n0; n < n1; ++n) g.p[static_cast<std::size_t>(n)] += base;
    g.i.insert(g.i.end(), rows[static_cast<std::size_t>(part)].begin(),
               rows[static_cast<std::size_t>(part)].end());
  }
  g.p[static_cast<std::size_t>(npoin)] = static_cast<Long>(g.i.size());
  return g;
}

void orderNodesAhead(int npoin, std::vector<long> start, std::vector<int> nodes) {
  // The old worker must be joined first, as assigning to a joinable std::thread ends the program.
  dropNodeOrdering();
  if (npoin <= 0) return;
  ordering.npoin = npoin;
  ordering.done = false;
  HelperLaunch launch = HelperLaunch::fromSettings(partsAtOnce(npoin));
  try {
    ordering.worker =
        std::thread([npoin, start = std::move(start), nodes = std::move(nodes), launch = std::move(launch)] {
          // Declared outside the try so that it outlives publish: waiters go on while the helpers
          // are still being ended.
          std::optional<HelperPool> helpers;
          std::vector<int> rank;
          try {
            rank = order(npoin, start, nodes, launch, helpers);
          } catch (const std::exception&) {
            rank.clear();  // the analysis orders the equations itself
          }
          ordering.publish(std::move(rank));
        });
  } catch (const std::system_error&) {
    ordering.publish({});  // no thread for it: the analysis orders the equations itself
  }
}

bool equationsInNodeOrder(const std::vector<int>& equationNode, int npoin, std::vector<std::int64_t>& perm) {
  ordering.await();
  if (npoin != ordering.npoin || ordering.rank.size() != static_cast<std::size_t>(npoin)) return false;
  // Counting sort on the ranks: stable, so a node's DOFs keep their order.
  std::vector<std::int64_t> at(static_cast<std::size_t>(npoin) + 2, 0);
  // Counts sit one place above their rank, so the sums turn at[r] into the first position of rank
  // r, and at[npoin] into that of equations without a node. For equationNode {2, 1, 0, 2} with
  // node 2 ranked first, at becomes {0, 2, 3, 4} and perm {0, 3, 1, 2}.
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

void awaitNodeOrdering() { ordering.await(); }

void dropNodeOrdering() {
  ordering.join();
  ordering.npoin = 0;
  ordering.rank.clear();
}

}  // namespace zelk::solv
