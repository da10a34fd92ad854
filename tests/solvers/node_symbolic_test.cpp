// The symbolic factor found on the node graph: the structure CHOLMOD finds
// on the equations themselves, a factor that solves, and no answer where
// the matrix is not made of full node blocks.
#include "solvers/cholesky/node_symbolic.h"

#include <gtest/gtest.h>
#include <suitesparse/cholmod.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "factor_shapes.h"
#include "runtime/fpenv.h"
#include "solvers/cholesky/supernodal_factor.h"
#include "solvers/cholesky/supernodal_solve.h"

namespace zelk::test {
namespace {

// The nodes of hexCube(m) (three equations each, node e / 3) in a scrambled
// order, each node's equations together.
std::vector<std::int64_t> scrambledNodes(int n, const std::vector<int>& equationNode) {
  const int nodes = equationNode.back();
  std::vector<int> order(static_cast<std::size_t>(nodes));
  for (int k = 0; k < nodes; ++k) order[k] = 1 + (k * 37) % nodes;
  std::vector<std::int64_t> perm;
  for (int node : order)
    for (int e = 0; e < n; ++e)
      if (equationNode[e] == node) perm.push_back(e);
  return perm;
}

std::vector<Long> longs(const void* p, std::size_t n) {
  const Long* v = static_cast<const Long*>(p);
  return {v, v + n};
}

// CHOLMOD's own analysis of the equations on the same ordering, kept as given.
cholmod_factor* equationAnalysis(Factor& f, std::vector<std::int64_t>& perm) {
  f.c.nmethods = 1;
  f.c.method[0].ordering = CHOLMOD_GIVEN;
  f.c.postorder = 0;
  cholmod_factor* L = cholmod_l_analyze_p(f.A, perm.data(), nullptr, 0, &f.c);
  f.c.postorder = 1;
  f.c.nmethods = 0;
  return L;
}

TEST(NodeSymbolic, SameStructureAsTheAnalysisOfTheEquations) {
  struct Relax {
    const char* name;
    std::size_t nrelax[3];
    double zrelax[3];
  };
  // The larger cube's block graph is built on several threads.
  for (int m : {6, 14})
    for (const Relax& r : {Relax{"fundamental supernodes", {0, 0, 0}, {0, 0, 0}},
                           Relax{"CHOLMOD's relaxation", {4, 16, 48}, {0.8, 0.1, 0.05}}}) {
      SCOPED_TRACE("cube " + std::to_string(m));
      Factor f(hexCube(m));
      rt::FpTrapsOff off;
      std::copy(r.nrelax, r.nrelax + 3, f.c.nrelax);
      std::copy(r.zrelax, r.zrelax + 3, f.c.zrelax);
      const int n = static_cast<int>(f.A->ncol);
      std::vector<int> equationNode(static_cast<std::size_t>(n));
      for (int e = 0; e < n; ++e) equationNode[e] = 1 + e / 3;
      std::vector<std::int64_t> perm = scrambledNodes(n, equationNode);
      cholmod_factor* ours = solv::analyseNodeBlocks(f.A, equationNode, perm, &f.c);
      ASSERT_NE(ours, nullptr) << r.name;
      cholmod_factor* theirs = equationAnalysis(f, perm);
      ASSERT_TRUE(theirs && theirs->is_super) << r.name;
      EXPECT_EQ(ours->nsuper, theirs->nsuper) << r.name;
      EXPECT_EQ(ours->xsize, theirs->xsize) << r.name;
      EXPECT_EQ(ours->maxcsize, theirs->maxcsize) << r.name;
      EXPECT_EQ(ours->maxesize, theirs->maxesize) << r.name;
      const std::size_t ns = std::min(ours->nsuper, theirs->nsuper) + 1;
      EXPECT_EQ(longs(ours->super, ns), longs(theirs->super, ns)) << r.name;
      EXPECT_EQ(longs(ours->pi, ns), longs(theirs->pi, ns)) << r.name;
      EXPECT_EQ(longs(ours->px, ns), longs(theirs->px, ns)) << r.name;
      EXPECT_EQ(longs(ours->s, ours->ssize), longs(theirs->s, theirs->ssize)) << r.name;
      EXPECT_EQ(longs(ours->Perm, n), longs(theirs->Perm, n)) << r.name;
      EXPECT_EQ(f.c.nrelax[1], r.nrelax[1]) << "the caller's settings are kept";
      EXPECT_EQ(f.c.postorder, 1);
      cholmod_l_free_factor(&ours, &f.c);
      cholmod_l_free_factor(&theirs, &f.c);
    }
}

// Nodes of two and three equations: the factor on the structure solves.
TEST(NodeSymbolic, FactorOnItSolves) {
  const Sym cube = hexCube(4);
  // Every fifth node loses its third equation (a support in one direction).
  std::vector<int> keep(static_cast<std::size_t>(cube.n), -1), equationNode;
  int n = 0;
  for (int e = 0; e < cube.n; ++e)
    if (!(e % 3 == 2 && (e / 3) % 5 == 0)) {
      keep[e] = n++;
      equationNode.push_back(1 + e / 3);
    }
  Sym a;
  a.n = n;
  for (const auto& [cr, v] : cube.lower)
    if (keep[cr.first] >= 0 && keep[cr.second] >= 0) a.add(keep[cr.second], keep[cr.first], v);
  Factor f(a);
  std::vector<std::int64_t> perm = scrambledNodes(n, equationNode);
  rt::FpTrapsOff off;
  cholmod_factor* L = solv::analyseNodeBlocks(f.A, equationNode, perm, &f.c);
  ASSERT_NE(L, nullptr);
  solv::SupernodalFactor own;
  ASSERT_TRUE(own.prepare(f.A, L));
  ASSERT_TRUE(own.factorize(f.A, L, &f.c, 2));
  ASSERT_EQ(L->minor, L->n);
  solv::SupernodalSolve solve;
  ASSERT_TRUE(solve.prepare(L));
  std::vector<double> x(static_cast<std::size_t>(n), 0.0), b(x.size());
  for (int i = 0; i < n; ++i) b[i] = std::sin(0.7 * i);
  solve.solve(b.data(), x.data(), 1);
  const std::vector<double> ax = a.times(x);
  double r = 0.0, bn = 0.0;
  for (int i = 0; i < n; ++i) {
    r = std::max(r, std::fabs(ax[i] - b[i]));
    bn = std::max(bn, std::fabs(b[i]));
  }
  EXPECT_LT(r, 1e-10 * bn);
  cholmod_l_free_factor(&L, &f.c);
}

TEST(NodeSymbolic, NoAnswerWhereTheMatrixIsNotMadeOfNodeBlocks) {
  const Sym cube = hexCube(3);
  const int n = cube.n;
  std::vector<int> equationNode(static_cast<std::size_t>(n));
  for (int e = 0; e < n; ++e) equationNode[e] = 1 + e / 3;
  struct Case {
    std::string name;
    Sym a;
    std::vector<int> nodes;
    std::vector<std::int64_t> perm;
  };
  std::vector<std::int64_t> byNodes(static_cast<std::size_t>(n));
  for (int e = 0; e < n; ++e) byNodes[e] = e;
  Sym missing = cube;  // two coupled nodes without one of their couplings
  missing.lower.erase({0, 4});
  std::vector<int> nodeless = equationNode;
  nodeless[5] = 0;
  std::vector<std::int64_t> split = byNodes;
  std::swap(split[1], split[3]);  // node 1's equations apart
  std::vector<Case> cases = {{"a coupling missing", missing, equationNode, byNodes},
                             {"an equation of no node", cube, nodeless, byNodes},
                             {"a node's equations apart", cube, equationNode, split}};
  for (Case& k : cases) {
    Factor f(k.a);
    rt::FpTrapsOff off;
    EXPECT_EQ(solv::analyseNodeBlocks(f.A, k.nodes, k.perm, &f.c), nullptr) << k.name;
  }
}

}  // namespace
}  // namespace zelk::test
