// The nodes' ordering found from the element lists: a permutation of the
// equations that keeps each node's DOFs together and in their order, that
// reduces the fill of a mesh's factor as nested dissection does, and that
// two waiting threads both receive.
#include "solvers/cholesky/node_ordering.h"

#include <gtest/gtest.h>
#include <suitesparse/cholmod.h>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

#include "runtime/fpenv.h"
#include "solvers/cholesky/cholmod_pattern.h"
#include "solvers/cholesky/ordering_helpers.h"

namespace zelk::test {
namespace {

// Hexahedra of an m x m x m grid of cells: node numbers 1 .. (m+1)^3.
struct Grid {
  int npoin = 0;
  std::vector<long> start{0};
  std::vector<int> nodes;
  explicit Grid(int m) {
    const int p = m + 1;
    npoin = p * p * p;
    auto id = [p](int i, int j, int k) { return 1 + i + p * (j + p * k); };
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
          for (int c = 0; c < 8; ++c) nodes.push_back(id(i + (c & 1), j + ((c >> 1) & 1), k + (c >> 2)));
          start.push_back(static_cast<long>(nodes.size()));
        }
  }
};

// Entries of the Cholesky factor of the node graph (with its diagonal) under
// the node order `perm`.
double factorEntries(const Grid& g, const std::vector<std::int64_t>& perm) {
  std::vector<std::vector<int>> near(static_cast<std::size_t>(g.npoin));
  for (std::size_t e = 0; e + 1 < g.start.size(); ++e)
    for (long a = g.start[e]; a < g.start[e + 1]; ++a)
      for (long b = g.start[e]; b < g.start[e + 1]; ++b)
        if (g.nodes[a] >= g.nodes[b]) near[g.nodes[b] - 1].push_back(g.nodes[a] - 1);
  std::vector<SuiteSparse_long> cp{0}, ri;
  for (auto& col : near) {
    std::sort(col.begin(), col.end());
    col.erase(std::unique(col.begin(), col.end()), col.end());
    ri.insert(ri.end(), col.begin(), col.end());
    cp.push_back(static_cast<SuiteSparse_long>(ri.size()));
  }
  rt::FpTrapsOff off;
  cholmod_common c;
  cholmod_l_start(&c);
  cholmod_sparse A = solv::patternView(cp, ri, -1);
  c.nmethods = 1;
  c.method[0].ordering = CHOLMOD_GIVEN;
  c.supernodal = CHOLMOD_SIMPLICIAL;
  std::vector<SuiteSparse_long> p(perm.begin(), perm.end());
  cholmod_factor* L = cholmod_l_analyze_p(&A, p.data(), nullptr, 0, &c);
  const double lnz = L ? c.lnz : -1.0;
  cholmod_l_free_factor(&L, &c);
  cholmod_l_finish(&c);
  return lnz;
}

TEST(NodeOrdering, KeepsEachNodesDofsTogetherAndPutsNodelessEquationsLast) {
  const Grid g(3);
  solv::orderNodesAhead(g.npoin, g.start, g.nodes);
  // Nodes of 3, 2 and no free DOFs, and one equation of no node.
  std::vector<int> equationNode;
  for (int n = 1; n <= g.npoin; ++n) {
    const int dofs = n % 7 == 0 ? 0 : n % 5 == 0 ? 2 : 3;
    for (int d = 0; d < dofs; ++d) equationNode.push_back(n);
    if (n == 10) equationNode.push_back(0);
  }
  std::vector<std::int64_t> perm;
  ASSERT_TRUE(solv::equationsInNodeOrder(equationNode, g.npoin, perm));
  ASSERT_EQ(perm.size(), equationNode.size());
  std::vector<std::int64_t> sorted = perm;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::int64_t> all(perm.size());
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(sorted, all);
  EXPECT_EQ(equationNode[perm.back()], 0);
  std::vector<bool> seen(static_cast<std::size_t>(g.npoin) + 1, false);
  for (std::size_t k = 0; k + 1 < perm.size(); ++k) {
    const int n = equationNode[perm[k]];
    if (k > 0 && equationNode[perm[k - 1]] == n) {
      EXPECT_EQ(perm[k], perm[k - 1] + 1) << "a node's DOFs in their order";
      continue;
    }
    EXPECT_FALSE(seen[n]) << "node " << n << " split";
    seen[n] = true;
  }
  solv::dropNodeOrdering();
}

TEST(NodeOrdering, NoneForAnotherNodeCount) {
  const Grid g(2);
  solv::orderNodesAhead(g.npoin, g.start, g.nodes);
  std::vector<std::int64_t> perm{7};
  EXPECT_FALSE(solv::equationsInNodeOrder(std::vector<int>(3, 1), g.npoin + 1, perm));
  EXPECT_EQ(perm, std::vector<std::int64_t>{7});
  solv::dropNodeOrdering();
  EXPECT_FALSE(solv::equationsInNodeOrder(std::vector<int>(3, 1), g.npoin, perm));
}

// Nested dissection of a 12^3 grid: well under the fill of the grid's own
// numbering (a band of (m+1)^2 nodes).
TEST(NodeOrdering, ReducesTheFillOfAGrid) {
  const Grid g(12);
  std::vector<int> equationNode(static_cast<std::size_t>(g.npoin));
  std::iota(equationNode.begin(), equationNode.end(), 1);
  std::vector<std::int64_t> natural(equationNode.size());
  std::iota(natural.begin(), natural.end(), 0);
  solv::orderNodesAhead(g.npoin, g.start, g.nodes);
  std::vector<std::int64_t> perm;
  ASSERT_TRUE(solv::equationsInNodeOrder(equationNode, g.npoin, perm));
  const double ours = factorEntries(g, perm), band = factorEntries(g, natural);
  EXPECT_GT(ours, 0.0);
  EXPECT_LT(ours, 0.6 * band) << ours << " against " << band;
  solv::dropNodeOrdering();
}

// A mesh large enough to be cut: the nodes in the order of the dissection,
// whose parts the helpers ordered.
TEST(NodeOrdering, ALargeMeshTakesTheDissectionsOrder) {
  const Grid g(27);
  solv::orderNodesAhead(g.npoin, g.start, g.nodes);
  std::vector<int> equationNode(static_cast<std::size_t>(g.npoin));
  std::iota(equationNode.begin(), equationNode.end(), 1);
  std::vector<std::int64_t> perm;
  ASSERT_TRUE(solv::equationsInNodeOrder(equationNode, g.npoin, perm));
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(solv::lastDissectionStats().byHelpers, 0);
  }
  solv::dropNodeOrdering();
  const solv::NodeGraph graph = solv::elementNodeGraph(g.npoin, g.start, g.nodes);
  solv::HelperPool none(solv::HelperLaunch{}, 0);
  EXPECT_EQ(perm, solv::dissectNodes(graph, none));
}

// The sparse analysis ahead and the solution may wait at the same time.
TEST(NodeOrdering, TwoWaitersBothReceiveIt) {
  const Grid g(10);
  std::vector<int> equationNode(static_cast<std::size_t>(g.npoin));
  std::iota(equationNode.begin(), equationNode.end(), 1);
  for (int round = 0; round < 5; ++round) {
    solv::orderNodesAhead(g.npoin, g.start, g.nodes);
    std::vector<std::int64_t> a, b;
    bool okA = false;
    std::thread other([&] { okA = solv::equationsInNodeOrder(equationNode, g.npoin, a); });
    solv::awaitNodeOrdering();
    const bool okB = solv::equationsInNodeOrder(equationNode, g.npoin, b);
    other.join();
    EXPECT_TRUE(okA && okB);
    EXPECT_EQ(a, b);
  }
  solv::dropNodeOrdering();
}

}  // namespace
}  // namespace zelk::test
