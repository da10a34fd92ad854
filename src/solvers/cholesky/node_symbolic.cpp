#include "solvers/cholesky/node_symbolic.h"

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <numeric>
#include <type_traits>

#include "runtime/fpenv.h"
#include "runtime/own_threads.h"
#include "solvers/cholesky/cholmod_pattern.h"

namespace zelk::solv {

namespace {

using Long = SuiteSparse_long;
static_assert(std::is_same_v<Long, std::int64_t>);

// The settings the node analysis changes, put back however it ends.
struct Settings {
  cholmod_common* c;
  int nmethods, ordering, postorder, supernodal;
  std::size_t nrelax[3];
  explicit Settings(cholmod_common* common)
      : c(common),
        nmethods(common->nmethods),
        ordering(common->method[0].ordering),
        postorder(common->postorder),
        supernodal(common->supernodal),
        nrelax{common->nrelax[0], common->nrelax[1], common->nrelax[2]} {}
  ~Settings() {
    c->nmethods = nmethods;
    c->method[0].ordering = ordering;
    c->postorder = postorder;
    c->supernodal = supernodal;
    std::copy(nrelax, nrelax + 3, c->nrelax);
  }
};

}  // namespace

NodeCoupling nodeCouplingOf(const cholmod_sparse* A, const std::vector<int>& equationNode) {
  NodeCoupling g;
  if (!A || A->stype >= 0 || A->itype != CHOLMOD_LONG || !A->packed || A->nrow != A->ncol) return g;
  const Long N = static_cast<Long>(A->ncol);
  if (equationNode.size() != static_cast<std::size_t>(N) || N == 0) return g;
  const int nodes = *std::max_element(equationNode.begin(), equationNode.end());
  if (*std::min_element(equationNode.begin(), equationNode.end()) <= 0) return g;

  // Each node's equations (counted, then placed).
  std::vector<Long> eqStart(static_cast<std::size_t>(nodes) + 2, 0);
  for (int n : equationNode) ++eqStart[static_cast<std::size_t>(n) + 1];
  for (int n = 1; n <= nodes; ++n) eqStart[n + 1] += eqStart[n];
  std::vector<Long> eqs(static_cast<std::size_t>(N));
  {
    std::vector<Long> at(eqStart.begin(), eqStart.end() - 1);
    for (Long e = 0; e < N; ++e) eqs[static_cast<std::size_t>(at[equationNode[e]]++)] = e;
  }

  // Each node's neighbours met in its own columns, placed at the lower of
  // the two (counted, then placed); a pair met from both sides twice.
  const Long* cp = static_cast<const Long*>(A->p);
  const Long* ri = static_cast<const Long*>(A->i);
  std::vector<int> mark(static_cast<std::size_t>(nodes) + 1, 0);
  g.start.assign(static_cast<std::size_t>(nodes) + 2, 0);
  auto neighbours = [&](auto&& take) {
    std::fill(mark.begin(), mark.end(), 0);
    for (int u = 1; u <= nodes; ++u) {
      mark[u] = u;
      for (Long k = eqStart[u]; k < eqStart[u + 1]; ++k) {
        const Long e = eqs[static_cast<std::size_t>(k)];
        for (Long q = cp[e]; q < cp[e + 1]; ++q) {
          const int v = equationNode[ri[q]];
          if (mark[v] == u) continue;
          mark[v] = u;
          take(std::min(u, v), std::max(u, v));
        }
      }
    }
  };
  neighbours([&](int lo, int) { ++g.start[lo + 1]; });
  for (int u = 1; u <= nodes; ++u) g.start[u + 1] += g.start[u];
  g.above.resize(static_cast<std::size_t>(g.start[nodes + 1]));
  {
    std::vector<Long> at(g.start.begin(), g.start.end() - 1);
    neighbours([&](int lo, int hi) { g.above[static_cast<std::size_t>(at[lo]++)] = hi; });
  }
  // Sorted and made unique in place; the entries full node blocks would hold.
  double full = 0.0;
  Long w = 0;
  for (int u = 1; u <= nodes; ++u) {
    const Long from = g.start[u], to = g.start[u + 1];
    std::sort(g.above.begin() + from, g.above.begin() + to);
    g.start[u] = w;
    const double du = static_cast<double>(eqStart[u + 1] - eqStart[u]);
    full += du * (du + 1.0) / 2.0;
    for (Long q = from; q < to; ++q)
      if (q == from || g.above[q] != g.above[q - 1]) {
        g.above[w++] = g.above[q];
        full += du * static_cast<double>(eqStart[g.above[q] + 1] - eqStart[g.above[q]]);
      }
  }
  g.start[nodes + 1] = w;
  g.above.resize(static_cast<std::size_t>(w));
  if (full != static_cast<double>(cp[N])) return NodeCoupling{};
  g.nodes = nodes;
  g.equations = N;
  g.blocks = true;
  return g;
}

cholmod_factor* analyseNodeBlocks(const cholmod_sparse* A, const std::vector<int>& equationNode,
                                  const std::vector<std::int64_t>& perm, cholmod_common* c) {
  return analyseNodeBlocks(A, nodeCouplingOf(A, equationNode), equationNode, perm, c);
}

cholmod_factor* analyseNodeBlocks(const cholmod_sparse* A, const NodeCoupling& g,
                                  const std::vector<int>& equationNode, const std::vector<std::int64_t>& perm,
                                  cholmod_common* c) {
  if (!g.blocks || !A || static_cast<Long>(A->ncol) != g.equations) return nullptr;
  const Long N = g.equations;
  if (perm.size() != static_cast<std::size_t>(N) || equationNode.size() != perm.size()) return nullptr;

  // Blocks: the runs of one node along the ordering, each node in one run.
  std::vector<Long> blockStart;
  std::vector<int> blockOfNode(static_cast<std::size_t>(g.nodes) + 1, -1);
  for (Long k = 0; k < N; ++k) {
    const Long e = perm[k];
    if (e < 0 || e >= N) return nullptr;
    const int n = equationNode[e];
    if (k == 0 || n != equationNode[perm[k - 1]]) {
      if (blockOfNode[n] >= 0) return nullptr;
      blockOfNode[n] = static_cast<int>(blockStart.size());
      blockStart.push_back(k);
    }
  }
  const int nb = static_cast<int>(blockStart.size());
  blockStart.push_back(N);
  if (nb == N) return nullptr;  // one DOF a node: nothing to gain

  // The block graph below the diagonal, each column's rows ascending (the
  // diagonal first): counted and placed on a few threads of its own (it is
  // what the run waits on once the ordering is in), then sorted, so the
  // same on any thread count.
  const Long pairs = g.start[g.nodes + 1];
  const int threads = pairs < 20000 ? 1 : 4;
  auto onThreads = [threads](const std::function<void(int)>& body) { rt::onOwnThreads(threads, body); };
  auto nodesOf = [&](int t) {  // nodes of about equal pairs
    auto at = [&](int k) {
      return static_cast<int>(std::lower_bound(g.start.begin() + 1, g.start.end() - 1, pairs * k / threads) -
                              g.start.begin());
    };
    return std::pair<int, int>{at(t), t + 1 == threads ? g.nodes + 1 : at(t + 1)};
  };
  std::vector<Long> gp(static_cast<std::size_t>(nb) + 1, 0);
  onThreads([&](int t) {
    const auto [u0, u1] = nodesOf(t);
    for (int u = u0; u < u1; ++u)
      for (Long q = g.start[u]; q < g.start[u + 1]; ++q)
        std::atomic_ref<Long>(gp[std::min(blockOfNode[u], blockOfNode[g.above[q]]) + 1])
            .fetch_add(1, std::memory_order_relaxed);
  });
  for (int b = 0; b < nb; ++b) gp[b + 1] += gp[b] + 1;
  std::vector<Long> gi(static_cast<std::size_t>(gp[nb])), at(gp.begin(), gp.end() - 1);
  for (int b = 0; b < nb; ++b) gi[at[b]++] = b;
  onThreads([&](int t) {
    const auto [u0, u1] = nodesOf(t);
    for (int u = u0; u < u1; ++u)
      for (Long q = g.start[u]; q < g.start[u + 1]; ++q) {
        const int a = blockOfNode[u], b = blockOfNode[g.above[q]];
        const Long k = std::atomic_ref<Long>(at[std::min(a, b)]).fetch_add(1, std::memory_order_relaxed);
        gi[k] = std::max(a, b);
      }
  });
  onThreads([&](int t) {
    for (int b = static_cast<int>(static_cast<long>(nb) * t / threads);
         b < static_cast<int>(static_cast<long>(nb) * (t + 1) / threads); ++b)
      std::sort(gi.begin() + gp[b] + 1, gi.begin() + gp[b + 1]);
  });

  // CHOLMOD on the block graph in its own order. Its relaxation counts
  // columns: in nodes here, the equations' limits over the mean DOFs.
  rt::FpTrapsOff off;
  Settings keep(c);
  const double dofs = static_cast<double>(N) / nb;
  for (int k = 0; k < 3; ++k)
    c->nrelax[k] = static_cast<std::size_t>(std::floor(static_cast<double>(keep.nrelax[k]) / dofs));
  // The natural order, not the identity given: the same factor without a
  // permuted copy of the graph.
  c->nmethods = 1;
  c->method[0].ordering = CHOLMOD_NATURAL;
  c->postorder = 0;
  c->supernodal = CHOLMOD_SUPERNODAL;
  cholmod_sparse G = patternView(gp, gi, -1);
  // A factor freed on the way out unless kept.
  struct FactorHeld {
    cholmod_factor*& L;
    cholmod_common* c;
    bool kept = false;
    ~FactorHeld() {
      if (!kept) cholmod_l_free_factor(&L, c);
    }
  };
  cholmod_factor* Ln = cholmod_l_analyze_p(&G, nullptr, nullptr, 0, c);
  if (!Ln) return nullptr;
  const FactorHeld nodeFactor{Ln, c};
  const Long* nperm = static_cast<const Long*>(Ln->Perm);
  if (c->status < 0 || !Ln->is_super) return nullptr;
  for (int b = 0; b < nb; ++b)
    if (nperm[b] != b) return nullptr;

  // Each node column and row widened to its equations, straight into the
  // factor's arrays (the rows are tens of megabytes of fresh pages on a
  // large mesh), each supernode's on one of the threads.
  const std::size_t ns = Ln->nsuper;
  const Long* nsuper = static_cast<const Long*>(Ln->super);
  const Long* npi = static_cast<const Long*>(Ln->pi);
  const Long* nls = static_cast<const Long*>(Ln->s);
  auto width = [&](Long b) { return blockStart[b + 1] - blockStart[b]; };
  auto supernodesOf = [&](int t) {
    return std::pair<std::size_t, std::size_t>{ns * t / threads, ns * (t + 1) / threads};
  };
  std::vector<Long> super(ns + 1), pi(ns + 1, 0), px(ns + 1, 0);
  onThreads([&](int t) {
    const auto [s0, s1] = supernodesOf(t);
    for (std::size_t s = s0; s < s1; ++s) {
      super[s] = blockStart[nsuper[s]];
      Long m = 0;
      for (Long q = npi[s]; q < npi[s + 1]; ++q) m += width(nls[q]);
      pi[s + 1] = m;
    }
  });
  super[ns] = N;
  for (std::size_t s = 0; s < ns; ++s) {
    const Long nscol = super[s + 1] - super[s], nsrow = pi[s + 1];
    if (nsrow < nscol) return nullptr;
    pi[s + 1] += pi[s];
    px[s + 1] = px[s] + nscol * nsrow;
  }
  const std::size_t ssize = static_cast<std::size_t>(std::max<Long>(pi[ns], 1));

  cholmod_factor* L = cholmod_l_allocate_factor(static_cast<std::size_t>(N), c);
  if (!L) return nullptr;
  FactorHeld held{L, c};
  auto array = [c](std::size_t n) { return static_cast<Long*>(cholmod_l_malloc(n, sizeof(Long), c)); };
  L->super = array(ns + 1);
  L->pi = array(ns + 1);
  L->px = array(ns + 1);
  L->s = array(ssize);
  L->nsuper = ns;
  L->ssize = ssize;
  L->xsize = static_cast<std::size_t>(px[ns]);
  L->is_super = 1;
  L->is_ll = 1;
  L->xtype = CHOLMOD_PATTERN;
  L->ordering = CHOLMOD_GIVEN;
  if (!L->super || !L->pi || !L->px || !L->s) return nullptr;
  Long* rows = static_cast<Long*>(L->s);
  Long* colCount = static_cast<Long*>(L->ColCount);
  std::vector<int> superOf(static_cast<std::size_t>(N));
  std::atomic<bool> ok{true};
  onThreads([&](int t) {
    const auto [s0, s1] = supernodesOf(t);
    for (std::size_t s = s0; s < s1; ++s) {
      Long k = pi[s];
      for (Long q = npi[s]; q < npi[s + 1]; ++q)
        for (Long r = blockStart[nls[q]]; r < blockStart[nls[q] + 1]; ++r) rows[k++] = r;
      if (rows[pi[s]] != super[s]) ok.store(false, std::memory_order_relaxed);
      const Long nsrow = pi[s + 1] - pi[s];
      for (Long j = super[s]; j < super[s + 1]; ++j) {
        colCount[j] = nsrow - (j - super[s]);
        superOf[j] = static_cast<int>(s);
      }
    }
  });
  if (!ok.load()) return nullptr;
  // The largest update (rows below a supernode's own, by the run of them
  // that one ancestor takes) and the most rows below a diagonal block, as
  // CHOLMOD's numeric factorisation sizes its workspace.
  std::vector<Long> esize(static_cast<std::size_t>(threads), 1), csize(esize);
  onThreads([&](int t) {
    const auto [s0, s1] = supernodesOf(t);
    for (std::size_t s = s0; s < s1; ++s) {
      const Long first = pi[s] + super[s + 1] - super[s], end = pi[s + 1];
      esize[t] = std::max(esize[t], end - first);
      Long p = first;
      while (p < end) {
        const int a = superOf[rows[p]];
        Long q = p;
        while (q < end && superOf[rows[q]] == a) ++q;
        csize[t] = std::max(csize[t], (end - p) * (q - p));
        p = q;
      }
    }
  });
  double fl = 0.0, lnz = 0.0;
  for (Long j = 0; j < N; ++j) {
    const double cc = static_cast<double>(colCount[j]);
    fl += cc * cc;
    lnz += cc;
  }
  L->maxesize = static_cast<std::size_t>(*std::max_element(esize.begin(), esize.end()));
  L->maxcsize = static_cast<std::size_t>(*std::max_element(csize.begin(), csize.end()));
  std::copy(super.begin(), super.end(), static_cast<Long*>(L->super));
  std::copy(pi.begin(), pi.end(), static_cast<Long*>(L->pi));
  std::copy(px.begin(), px.end(), static_cast<Long*>(L->px));
  std::copy(perm.begin(), perm.end(), static_cast<Long*>(L->Perm));
  held.kept = true;
  // With the relaxed supernodes' zeros: what the factorisation computes.
  c->fl = fl;
  c->lnz = lnz;
  c->status = CHOLMOD_OK;
  return L;
}

}  // namespace zelk::solv
