#include "solvers/node_symbolic.h"

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>

#include "runtime/fpenv.h"
#include "solvers/cholmod_pattern.h"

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

cholmod_factor* analyseNodeBlocks(const cholmod_sparse* A, const std::vector<int>& equationNode,
                                  const std::vector<std::int64_t>& perm, cholmod_common* c) {
  if (!A || A->stype >= 0 || A->itype != CHOLMOD_LONG || !A->packed || A->nrow != A->ncol) return nullptr;
  const Long N = static_cast<Long>(A->ncol);
  if (perm.size() != static_cast<std::size_t>(N) || equationNode.size() != perm.size() || N == 0)
    return nullptr;

  // Blocks: the runs of one node along the ordering, each node in one run.
  std::vector<Long> blockStart;
  std::vector<int> blockOf(static_cast<std::size_t>(N));
  {
    const int maxNode = *std::max_element(equationNode.begin(), equationNode.end());
    std::vector<char> met(static_cast<std::size_t>(std::max(maxNode, 0)) + 1, 0);
    for (Long k = 0; k < N; ++k) {
      const Long e = perm[k];
      if (e < 0 || e >= N) return nullptr;
      const int n = equationNode[e];
      if (n <= 0) return nullptr;
      if (k == 0 || n != equationNode[perm[k - 1]]) {
        if (met[n]) return nullptr;
        met[n] = 1;
        blockStart.push_back(k);
      }
      blockOf[e] = static_cast<int>(blockStart.size()) - 1;
    }
  }
  const int nb = static_cast<int>(blockStart.size());
  blockStart.push_back(N);
  if (nb == N) return nullptr;  // one DOF a node: nothing to gain

  // The block graph from every stored entry, below the diagonal in block
  // order, and the entries full node blocks would hold: A is made of them
  // when that is the count it stores.
  const Long* cp = static_cast<const Long*>(A->p);
  const Long* ri = static_cast<const Long*>(A->i);
  std::vector<int> mark(static_cast<std::size_t>(nb), -1);
  std::vector<Long> gp(static_cast<std::size_t>(nb) + 2, 0), gi;
  // Each block's neighbours met in its own columns, placed below the lower
  // of the two (counted, then placed); a pair met from both sides twice.
  auto neighbours = [&](auto&& take) {
    std::fill(mark.begin(), mark.end(), -1);
    for (int u = 0; u < nb; ++u) {
      mark[u] = u;
      for (Long k = blockStart[u]; k < blockStart[u + 1]; ++k)
        for (Long q = cp[perm[k]]; q < cp[perm[k] + 1]; ++q) {
          const int v = blockOf[ri[q]];
          if (mark[v] == u) continue;
          mark[v] = u;
          take(std::min(u, v), std::max(u, v));
        }
    }
  };
  neighbours([&](int lo, int) { ++gp[lo + 2]; });
  for (int u = 0; u < nb; ++u) gp[u + 2] += gp[u + 1] + 1;  // and the diagonal
  gi.resize(static_cast<std::size_t>(gp[nb + 1]));
  for (int u = 0; u < nb; ++u) gi[gp[u + 1]++] = u;
  neighbours([&](int lo, int hi) { gi[gp[lo + 1]++] = hi; });
  // Now gp[u + 1] ends column u: sorted and made unique in place.
  double full = 0.0;
  Long w = 0;
  for (int u = 0; u < nb; ++u) {
    const Long from = gp[u], to = gp[u + 1];
    std::sort(gi.begin() + from, gi.begin() + to);
    gp[u] = w;
    const double du = static_cast<double>(blockStart[u + 1] - blockStart[u]);
    full += du * (du + 1.0) / 2.0;
    for (Long q = from; q < to; ++q)
      if (q == from || gi[q] != gi[q - 1]) {
        gi[w++] = gi[q];
        if (gi[q] != u) full += du * static_cast<double>(blockStart[gi[q] + 1] - blockStart[gi[q]]);
      }
  }
  gp[nb] = w;
  gp.resize(static_cast<std::size_t>(nb) + 1);
  gi.resize(static_cast<std::size_t>(w));
  if (full != static_cast<double>(cp[N])) return nullptr;

  // CHOLMOD on the block graph in its own order. Its relaxation counts
  // columns: in nodes here, the equations' limits over the mean DOFs.
  rt::FpTrapsOff off;
  Settings keep(c);
  const double dofs = static_cast<double>(N) / nb;
  for (int k = 0; k < 3; ++k)
    c->nrelax[k] = static_cast<std::size_t>(std::floor(static_cast<double>(keep.nrelax[k]) / dofs));
  c->nmethods = 1;
  c->method[0].ordering = CHOLMOD_GIVEN;
  c->postorder = 0;
  c->supernodal = CHOLMOD_SUPERNODAL;
  cholmod_sparse G = patternView(gp, gi, -1);
  std::vector<Long> identity(static_cast<std::size_t>(nb));
  std::iota(identity.begin(), identity.end(), Long{0});
  cholmod_factor* Ln = cholmod_l_analyze_p(&G, identity.data(), nullptr, 0, c);
  if (!Ln) return nullptr;
  struct FreeNodeFactor {
    cholmod_factor*& L;
    cholmod_common* c;
    ~FreeNodeFactor() { cholmod_l_free_factor(&L, c); }
  } freeLn{Ln, c};
  const Long* nperm = static_cast<const Long*>(Ln->Perm);
  if (c->status < 0 || !Ln->is_super || !std::equal(identity.begin(), identity.end(), nperm)) return nullptr;

  // Each node column and row widened to its equations.
  const std::size_t ns = Ln->nsuper;
  const Long* nsuper = static_cast<const Long*>(Ln->super);
  const Long* npi = static_cast<const Long*>(Ln->pi);
  const Long* nls = static_cast<const Long*>(Ln->s);
  std::vector<Long> super(ns + 1), pi(ns + 1, 0), px(ns + 1, 0), rows;
  for (std::size_t s = 0; s < ns; ++s) {
    super[s] = blockStart[nsuper[s]];
    for (Long q = npi[s]; q < npi[s + 1]; ++q)
      for (Long r = blockStart[nls[q]]; r < blockStart[nls[q] + 1]; ++r) rows.push_back(r);
    pi[s + 1] = static_cast<Long>(rows.size());
  }
  super[ns] = N;
  std::vector<Long> colCount(static_cast<std::size_t>(N));
  std::vector<int> superOf(static_cast<std::size_t>(N));
  double fl = 0.0, lnz = 0.0;
  Long maxesize = 1, maxcsize = 1;
  for (std::size_t s = 0; s < ns; ++s) {
    const Long nscol = super[s + 1] - super[s], nsrow = pi[s + 1] - pi[s];
    if (nsrow < nscol || rows[pi[s]] != super[s]) return nullptr;
    px[s + 1] = px[s] + nscol * nsrow;
    for (Long j = super[s]; j < super[s + 1]; ++j) {
      colCount[j] = nsrow - (j - super[s]);
      superOf[j] = static_cast<int>(s);
      const double cc = static_cast<double>(colCount[j]);
      fl += cc * cc;
      lnz += cc;
    }
  }
  // The largest update (rows below a supernode's own, by the run of them
  // that one ancestor takes) and the most rows below a diagonal block, as
  // CHOLMOD's numeric factorisation sizes its workspace.
  for (std::size_t s = 0; s < ns; ++s) {
    const Long first = pi[s] + super[s + 1] - super[s], end = pi[s + 1];
    maxesize = std::max(maxesize, end - first);
    Long p = first;
    while (p < end) {
      const int t = superOf[rows[p]];
      Long q = p;
      while (q < end && superOf[rows[q]] == t) ++q;
      maxcsize = std::max(maxcsize, (end - p) * (q - p));
      p = q;
    }
  }

  cholmod_factor* L = cholmod_l_allocate_factor(static_cast<std::size_t>(N), c);
  if (!L) return nullptr;
  auto array = [c](std::size_t n) { return static_cast<Long*>(cholmod_l_malloc(n, sizeof(Long), c)); };
  L->super = array(ns + 1);
  L->pi = array(ns + 1);
  L->px = array(ns + 1);
  L->s = array(std::max<std::size_t>(rows.size(), 1));
  L->nsuper = ns;
  L->ssize = std::max<std::size_t>(rows.size(), 1);
  L->xsize = static_cast<std::size_t>(px[ns]);
  L->maxesize = static_cast<std::size_t>(maxesize);
  L->maxcsize = static_cast<std::size_t>(maxcsize);
  L->is_super = 1;
  L->is_ll = 1;
  L->xtype = CHOLMOD_PATTERN;
  L->ordering = CHOLMOD_GIVEN;
  if (!L->super || !L->pi || !L->px || !L->s) {
    cholmod_l_free_factor(&L, c);
    return nullptr;
  }
  std::copy(super.begin(), super.end(), static_cast<Long*>(L->super));
  std::copy(pi.begin(), pi.end(), static_cast<Long*>(L->pi));
  std::copy(px.begin(), px.end(), static_cast<Long*>(L->px));
  std::copy(rows.begin(), rows.end(), static_cast<Long*>(L->s));
  std::copy(perm.begin(), perm.end(), static_cast<Long*>(L->Perm));
  std::copy(colCount.begin(), colCount.end(), static_cast<Long*>(L->ColCount));
  // With the relaxed supernodes' zeros: what the factorisation computes.
  c->fl = fl;
  c->lnz = lnz;
  c->status = CHOLMOD_OK;
  return L;
}

}  // namespace zelk::solv
