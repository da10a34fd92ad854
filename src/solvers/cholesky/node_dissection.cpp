#include "solvers/cholesky/node_dissection.h"

#include <metis.h>
#include <suitesparse/cholmod.h>
#include <xmmintrin.h>

#include <algorithm>
#include <deque>
#include <type_traits>

#include "runtime/fpenv.h"
#include "solvers/cholesky/cholmod_pattern.h"
#include "solvers/cholesky/ordering_helpers.h"

namespace zelk::solv {

namespace {

using Long = SuiteSparse_long;
static_assert(std::is_same_v<Long, std::int64_t>);

// Below this many nodes one call orders the graph: METIS takes under a
// tenth of a second there, less than cutting and sharing out would save.
constexpr Long kSplitNodes = 20000;
// Levels of cuts made here, in parts ordered at once (eight at three
// levels: at 40^3 hexahedra the ordering 13 % sooner than on four, within
// 0.3 % of its flops, and fewer flops on quadratic elements); a part below
// kSplitNodes / 4 is not cut again.
int levelsFor(Long n) { return n < kSplitNodes ? 0 : 3; }

// The tasks compute in one floating-point setting wherever they run (a
// helper starts without the run's flush-to-zero).
class SameFloatingPoint {
 public:
  SameFloatingPoint() : csr_(_mm_getcsr()) { _mm_setcsr(0x1F80 | 0x8040); }
  ~SameFloatingPoint() { _mm_setcsr(csr_); }
  SameFloatingPoint(const SameFloatingPoint&) = delete;
  SameFloatingPoint& operator=(const SameFloatingPoint&) = delete;

 private:
  rt::FpTrapsOff off_;
  unsigned csr_;
};

cholmod_sparse viewOf(const NodeGraph& g) {
  return patternView(const_cast<std::vector<Long>&>(g.p), const_cast<std::vector<Long>&>(g.i), -1);
}

// The separators the first cut chooses from, found with METIS's random
// numbers seeded differently (its own seed first): one separator of a
// large grid may miss the best plane by a tenth, whose fill is that of the
// whole factor's last block, and the helpers find the others at the same
// time. Later cuts take METIS's own: the parts wait for them.
std::vector<int> seedsFor(int depth) {
  return depth == 0 ? std::vector<int>{-1, 1, 2} : std::vector<int>{-1};
}

// One part of the dissection: its graph, its nodes in the whole graph, and
// what its tasks gave.
struct Part {
  NodeGraph graph;
  std::vector<Long> nodes;  // empty for the whole graph
  GraphTask task = GraphTask::order;
  int depth = 0;
  int candidates = 1, arrived = 0;
  // Each seed's cut as it comes in (its separator's nodes, -1 before), and
  // the one the part is cut by.
  std::vector<std::vector<Long>> sides;
  std::vector<Long> separators;
  int chosen = -1;
  std::vector<Long> order;  // an order's result
  bool stale = false;       // of a cut given up for a better one
  int child[2] = {-1, -1};
  std::vector<Long> separator;  // nodes of the whole graph
  Long node(Long local) const { return nodes.empty() ? local : nodes[static_cast<std::size_t>(local)]; }
};

// A task: the part, and which of its seeds.
struct Task {
  int part = 0, candidate = 0;
};

// The nodes of g on each side, in g's order, and the graphs they span.
void splitBy(const NodeGraph& g, const Part& whole, const std::vector<Long>& side, Part (&parts)[2]) {
  std::vector<Long> local(side.size(), -1);
  for (Part& q : parts) {
    q.nodes.reserve(side.size());
    q.graph.p.reserve(side.size() + 1);
    q.graph.i.reserve(g.i.size());  // untouched beyond what is written
  }
  for (std::size_t v = 0; v < side.size(); ++v)
    if (side[v] < 2) {
      Part& q = parts[side[v]];
      local[v] = static_cast<Long>(q.nodes.size());
      q.nodes.push_back(whole.node(static_cast<Long>(v)));
    }
  for (std::size_t v = 0; v < side.size(); ++v) {
    if (side[v] == 2) continue;
    NodeGraph& h = parts[side[v]].graph;
    for (Long q = g.p[v]; q < g.p[v + 1]; ++q)
      if (const Long w = local[static_cast<std::size_t>(g.i[static_cast<std::size_t>(q)])]; w >= 0)
        h.i.push_back(w);  // a neighbour off the separator is on the same side, numbered in order
    h.p.push_back(static_cast<Long>(h.i.size()));
  }
}

class Dissection {
 public:
  explicit Dissection(const NodeGraph& g) : whole_(g), levels_(levelsFor(g.size())) { addPart(Part{}, 0); }

  bool run(HelperPool& pool) {
    // However this ends, the thread here is done with the parts' graphs.
    struct Settle {
      HelperPool& pool;
      ~Settle() { pool.settleHere(); }
    } settle{pool};
    stats_.helpers = pool.started();
    std::vector<int> ready = tasksOf(0);
    while (!ready.empty() || pool.busy()) {
      ready.erase(
          std::remove_if(ready.begin(), ready.end(), [this](int t) { return parts_[tasks_[t].part].stale; }),
          ready.end());
      // This process takes the largest part, whose graph it need not hand
      // over, and the helpers the others.
      std::stable_sort(ready.begin(), ready.end(), [this](int a, int b) {
        return graphOf(tasks_[a].part).size() > graphOf(tasks_[b].part).size();
      });
      if (!ready.empty() && pool.idleHere()) {
        const Task& t = tasks_[ready.front()];
        pool.runHere(ready.front(), parts_[t.part].task, seedOf(t), graphOf(t.part));
        ready.erase(ready.begin());
      }
      for (std::size_t k = 0; k < ready.size() && pool.idleHelper();) {
        const Task& t = tasks_[ready[k]];
        if (pool.submit(ready[k], parts_[t.part].task, seedOf(t), graphOf(t.part)))
          ready.erase(ready.begin() + static_cast<std::ptrdiff_t>(k));
      }
      if (!pool.busy()) continue;
      HelperPool::Reply r = pool.next();
      if (r.id < 0) continue;
      const Task t = tasks_[r.id];
      if (parts_[t.part].stale) continue;
      if (r.helper < 0) {
        if (!r.ok) return false;  // METIS failed on it
      } else if (!r.ok || !isTaskResult(parts_[t.part].task, graphOf(t.part), r.result)) {
        if (r.ok) pool.retire(r.helper);
        ++stats_.redone;
        ready.push_back(r.id);
        continue;
      } else {
        ++stats_.byHelpers;
      }
      const std::vector<int> more = accept(t, std::move(r.result));
      ready.insert(ready.end(), more.begin(), more.end());
    }
    return true;
  }

  // Each part's nodes, then those of its separator: the separators last.
  std::vector<Long> ordering() const {
    std::vector<Long> perm;
    perm.reserve(static_cast<std::size_t>(whole_.size()));
    emit(0, perm);
    return perm;
  }

  DissectionStats stats() const {
    DissectionStats s = stats_;
    s.tasks = static_cast<int>(tasks_.size());
    s.firstSeparator = static_cast<long>(parts_[0].separator.size());
    return s;
  }

 private:
  const NodeGraph& graphOf(int part) const { return part == 0 ? whole_ : parts_[part].graph; }
  int seedOf(const Task& t) const {
    return seedsFor(parts_[t.part].depth)[static_cast<std::size_t>(t.candidate)];
  }

  int addPart(Part q, int depth) {
    q.depth = depth;
    const Long n = depth == 0 ? whole_.size() : q.graph.size();
    q.task = depth < levels_ && (depth == 0 || n >= kSplitNodes / 4) ? GraphTask::bisect : GraphTask::order;
    q.candidates = q.task == GraphTask::bisect ? static_cast<int>(seedsFor(depth).size()) : 1;
    if (q.task == GraphTask::bisect) {
      q.sides.resize(static_cast<std::size_t>(q.candidates));
      q.separators.assign(static_cast<std::size_t>(q.candidates), -1);
    }
    parts_.push_back(std::move(q));
    return static_cast<int>(parts_.size()) - 1;
  }

  std::vector<int> tasksOf(int part) {
    std::vector<int> ids;
    for (int c = 0; c < parts_[part].candidates; ++c) {
      ids.push_back(static_cast<int>(tasks_.size()));
      tasks_.push_back(Task{part, c});
    }
    return ids;
  }

  // A task's result. A part is cut as soon as the separators of its first
  // seeds are in, by the best of them (the smallest, the earliest seed
  // among equals), and cut again when a later seed's is smaller, the
  // tasks of the cut given up passed by: the end is the best of all,
  // whatever came first. This process finds METIS's own first, and the
  // helpers' are most often no smaller.
  std::vector<int> accept(const Task& t, std::vector<Long> result) {
    Part& q = parts_[t.part];
    ++q.arrived;
    if (q.task == GraphTask::order) {
      q.order = std::move(result);
      return {};
    }
    const std::size_t c = static_cast<std::size_t>(t.candidate);
    q.separators[c] = std::count(result.begin(), result.end(), Long{2});
    q.sides[c] = std::move(result);
    int best = -1;
    for (std::size_t k = 0; k < q.sides.size() && q.separators[k] >= 0; ++k)
      if (best < 0 || q.separators[k] < q.separators[static_cast<std::size_t>(best)])
        best = static_cast<int>(k);
    std::vector<int> ready;
    if (best >= 0 && best != q.chosen) {
      for (int child : q.child)
        if (child >= 0) giveUp(child);
      q.chosen = best;
      ready = cut(t.part, q.sides[static_cast<std::size_t>(best)]);
    }
    if (q.arrived == q.candidates) {
      q.sides.clear();
      if (t.part != 0) q.graph = NodeGraph{};  // its sides hold what is left
    }
    return ready;
  }

  std::vector<int> cut(int t, const std::vector<Long>& side) {
    Part sides[2];
    splitBy(graphOf(t), parts_[t], side, sides);
    parts_[t].separator.clear();
    for (std::size_t v = 0; v < side.size(); ++v)
      if (side[v] == 2) parts_[t].separator.push_back(parts_[t].node(static_cast<Long>(v)));
    std::vector<int> ready;
    for (int s = 0; s < 2; ++s) {
      const int c = addPart(std::move(sides[s]), parts_[t].depth + 1);
      parts_[t].child[s] = c;
      const std::vector<int> more = tasksOf(c);
      ready.insert(ready.end(), more.begin(), more.end());
    }
    return ready;
  }

  // (Its graph stays: a thread here may be reading it.)
  void giveUp(int t) {
    parts_[t].stale = true;
    for (int c : parts_[t].child)
      if (c >= 0) giveUp(c);
  }

  void emit(int t, std::vector<Long>& perm) const {
    const Part& q = parts_[t];
    if (q.task == GraphTask::order) {
      for (Long v : q.order) perm.push_back(q.node(v));
      return;
    }
    emit(q.child[0], perm);
    emit(q.child[1], perm);
    perm.insert(perm.end(), q.separator.begin(), q.separator.end());
  }

  const NodeGraph& whole_;
  int levels_;
  std::deque<Part> parts_;  // a part stays where it is while a thread reads it
  std::vector<Task> tasks_;
  DissectionStats stats_;
};

DissectionStats last;

// The elimination tree of g ordered by perm (parent[k] of the k-th node,
// -1 for a root), by Liu's climb with path compression.
std::vector<Long> eliminationTree(const NodeGraph& g, const std::vector<Long>& perm) {
  const std::size_t n = perm.size();
  std::vector<Long> rank(n);
  for (std::size_t k = 0; k < n; ++k) rank[static_cast<std::size_t>(perm[k])] = static_cast<Long>(k);
  // Each position's neighbours ordered before it.
  std::vector<Long> start(n + 1, 0), earlier(g.i.size());
  for (std::size_t j = 0; j < n; ++j)
    for (Long q = g.p[j]; q < g.p[j + 1]; ++q)
      ++start[static_cast<std::size_t>(std::max(rank[j], rank[static_cast<std::size_t>(g.i[q])])) + 1];
  for (std::size_t k = 0; k < n; ++k) start[k + 1] += start[k];
  {
    std::vector<Long> at(start.begin(), start.end() - 1);
    for (std::size_t j = 0; j < n; ++j)
      for (Long q = g.p[j]; q < g.p[j + 1]; ++q) {
        const Long a = rank[j], b = rank[static_cast<std::size_t>(g.i[q])];
        earlier[static_cast<std::size_t>(at[static_cast<std::size_t>(std::max(a, b))]++)] = std::min(a, b);
      }
  }
  std::vector<Long> parent(n, -1), ancestor(n, -1);
  for (std::size_t k = 0; k < n; ++k)
    for (Long q = start[k]; q < start[k + 1]; ++q)
      for (Long i = earlier[static_cast<std::size_t>(q)]; i != -1 && i < static_cast<Long>(k);) {
        const Long next = ancestor[static_cast<std::size_t>(i)];
        ancestor[static_cast<std::size_t>(i)] = static_cast<Long>(k);
        if (next == -1) parent[static_cast<std::size_t>(i)] = static_cast<Long>(k);
        i = next;
      }
  return parent;
}

// perm made a postorder of its elimination tree, by CHOLMOD's postorder as
// its METIS ordering makes its own: the analysis keeps a given ordering as
// it is.
bool postorder(const NodeGraph& g, std::vector<Long>& perm) {
  std::vector<Long> parent = eliminationTree(g, perm), post(perm.size());
  rt::FpTrapsOff off;
  cholmod_common c;
  cholmod_l_start(&c);
  c.print = 0;
  const bool ok = cholmod_l_postorder(parent.data(), perm.size(), nullptr, post.data(), &c) ==
                  static_cast<Long>(perm.size());
  cholmod_l_finish(&c);
  if (!ok) return false;
  std::vector<Long> combined(perm.size());
  for (std::size_t k = 0; k < perm.size(); ++k) combined[k] = perm[static_cast<std::size_t>(post[k])];
  perm.swap(combined);
  return true;
}

bool isPermutation(const std::vector<Long>& perm, Long n) {
  if (static_cast<Long>(perm.size()) != n) return false;
  std::vector<char> seen(static_cast<std::size_t>(n), 0);
  for (Long v : perm) {
    if (v < 0 || v >= n || seen[static_cast<std::size_t>(v)]) return false;
    seen[static_cast<std::size_t>(v)] = 1;
  }
  return true;
}

}  // namespace

bool isNodeGraph(const NodeGraph& g) {
  const Long n = g.size();
  if (n < 0 || g.p[0] != 0 || g.p[static_cast<std::size_t>(n)] != static_cast<Long>(g.i.size())) return false;
  for (Long j = 0; j < n; ++j) {
    if (g.p[j + 1] < g.p[j]) return false;
    Long prev = j;
    for (Long q = g.p[j]; q < g.p[j + 1]; ++q) {
      const Long r = g.i[static_cast<std::size_t>(q)];
      if (r <= prev || r >= n) return false;
      prev = r;
    }
  }
  return true;
}

bool isTaskResult(GraphTask task, const NodeGraph& g, const std::vector<Long>& out) {
  const Long n = g.size();
  if (task == GraphTask::order) return isPermutation(out, n);
  if (task != GraphTask::bisect || static_cast<Long>(out.size()) != n) return false;
  for (Long j = 0; j < n; ++j) {
    const Long s = out[static_cast<std::size_t>(j)];
    if (s < 0 || s > 2) return false;
    for (Long q = g.p[j]; q < g.p[j + 1]; ++q) {
      const Long t = out[static_cast<std::size_t>(g.i[static_cast<std::size_t>(q)])];
      if (s != 2 && t != 2 && s != t) return false;
    }
  }
  return true;
}

bool runGraphTask(GraphTask task, int seed, const NodeGraph& g, std::vector<Long>& out) {
  const Long n = g.size(), nnz = static_cast<Long>(g.i.size());
  out.assign(static_cast<std::size_t>(std::max<Long>(n, 0)), 0);
  if (n == 0) return true;
  if (n > INT32_MAX || nnz > INT32_MAX / 2) return false;
  // METIS's graph: each node's neighbours both ways, in the order met.
  std::vector<idx_t> xadj(static_cast<std::size_t>(n) + 1, 0), adj(static_cast<std::size_t>(2 * nnz));
  for (Long j = 0; j < n; ++j) {
    xadj[j + 1] += static_cast<idx_t>(g.p[j + 1] - g.p[j]);
    for (Long q = g.p[j]; q < g.p[j + 1]; ++q) ++xadj[g.i[static_cast<std::size_t>(q)] + 1];
  }
  for (Long j = 0; j < n; ++j) xadj[j + 1] += xadj[j];
  {
    std::vector<idx_t> at(xadj.begin(), xadj.end() - 1);
    for (Long j = 0; j < n; ++j)
      for (Long q = g.p[j]; q < g.p[j + 1]; ++q) {
        const Long r = g.i[static_cast<std::size_t>(q)];
        adj[static_cast<std::size_t>(at[j]++)] = static_cast<idx_t>(r);
        adj[static_cast<std::size_t>(at[r]++)] = static_cast<idx_t>(j);
      }
  }
  SameFloatingPoint fp;
  idx_t nv = static_cast<idx_t>(n);
  idx_t options[METIS_NOPTIONS];
  METIS_SetDefaultOptions(options);
  options[METIS_OPTION_SEED] = static_cast<idx_t>(seed);
  int rc = METIS_ERROR;
  std::vector<idx_t> a(static_cast<std::size_t>(n)), b;
  if (task == GraphTask::bisect) {
    idx_t separator = 0;
    rc = METIS_ComputeVertexSeparator(&nv, xadj.data(), adj.data(), nullptr, options, &separator, a.data());
  } else if (task == GraphTask::order) {
    b.resize(static_cast<std::size_t>(n));
    rc = METIS_NodeND(&nv, xadj.data(), adj.data(), nullptr, options, a.data(), b.data());
  }
  std::copy(a.begin(), a.end(), out.begin());
  return rc == METIS_OK && isTaskResult(task, g, out);
}

DissectionStats lastDissectionStats() { return last; }

int partsAtOnce(std::int64_t nodes) {
  const int levels = levelsFor(nodes);
  return levels == 0 ? 0 : 1 << levels;
}

std::vector<Long> dissectNodes(const NodeGraph& g, HelperPool& helpers) {
  last = DissectionStats{};
  std::vector<Long> perm;
  if (levelsFor(g.size()) == 0) {
    SameFloatingPoint fp;
    cholmod_common c;
    cholmod_l_start(&c);
    c.print = 0;
    cholmod_sparse G = viewOf(g);
    perm.resize(static_cast<std::size_t>(g.size()));
    const bool ok = cholmod_l_metis(&G, nullptr, 0, 1, perm.data(), &c) && c.status == CHOLMOD_OK;
    cholmod_l_finish(&c);
    if (!ok) return {};
    last.tasks = 1;
    return perm;
  }
  Dissection d(g);
  const bool ok = d.run(helpers);
  last = d.stats();
  if (!ok) return {};
  perm = d.ordering();
  if (!isPermutation(perm, g.size()) || !postorder(g, perm)) return {};
  return perm;
}

}  // namespace zelk::solv
