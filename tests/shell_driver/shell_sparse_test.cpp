// Compressed-row system of the shell: adjacency, pattern over the numbered
// DOFs and element assembly against a dense assembly of the same matrices.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "runtime/channels.h"
#include "shell/driver/shell_driver.h"
#include "shell/model/shell_module.h"
#include "solvers/family/solver_state.h"
#include "solvers/family/solvers.h"

namespace zelk {
namespace {

struct ShellSparseTest : ::testing::Test {
  void SetUp() override {
    rt::resetChannels();
    mainControl.reset();
    memst.reset();
    resetShellModule();
    slv.reset();
  }
  void TearDown() override {
    slv.reset();
    resetShellModule();
    rt::resetChannels();
  }
  // Triangles given by their nodes; all DOFs numbered unless listed.
  void mesh(int npoin, const std::vector<std::array<int, 3>>& tri, const std::vector<int>& fixed = {}) {
    ctl->NPOIN = npoin;
    ctl->NELEM = static_cast<int>(tri.size());
    shl.VBAS5SH.allocate(ctl->NELEM);
    for (int e = 1; e <= ctl->NELEM; ++e)
      for (int a = 1; a <= 3; ++a) shl.VBAS5SH(e).ENOD(a) = tri[e - 1][a - 1];
    const int ndof = 6 * npoin;
    shl.IPERM.allocate(ndof);
    std::vector<bool> fix(ndof + 1, false);
    for (int g : fixed) fix[g] = true;
    int n = 0;
    for (int g = 1; g <= ndof; ++g) shl.IPERM(g) = fix[g] ? 0 : ++n;
    shl.J_DELTA_FIXED.allocate(ndof);
    DKTOPTSOLVERPARDISONEIGHBORNODES();
    DKTOPTSOLVERPARDISOPOSITIONVECTORS();
  }
  double entry(int r, int c) const {
    for (int p = slv.IA_PARD(r); p < slv.IA_PARD(r + 1); ++p)
      if (slv.JA_PARD(p) == c) return slv.A_PARD(p);
    return 0.0;
  }
};

TEST_F(ShellSparseTest, AdjacencyListsDistinctNeighboursAscending) {
  mesh(4, {{1, 2, 3}, {2, 4, 3}});
  ASSERT_EQ(slv.NEIG_NODES.extent(1), 5);
  const std::vector<std::vector<int>> want = {{1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4}, {2, 3, 4}};
  long sumk = 0;
  for (int n = 1; n <= 4; ++n) {
    const auto& w = want[n - 1];
    ASSERT_EQ(slv.NEIG_NODES(1, n), static_cast<int>(w.size())) << "node " << n;
    for (std::size_t k = 0; k < w.size(); ++k) EXPECT_EQ(slv.NEIG_NODES(static_cast<long>(k) + 2, n), w[k]);
    sumk += static_cast<long>(w.size());
  }
  EXPECT_EQ(slv.N_PARD, 24);
  EXPECT_EQ(slv.NNZ_PARD, 36 * sumk);
  for (int r = 1; r <= slv.N_PARD; ++r)
    for (int p = slv.IA_PARD(r) + 1; p < slv.IA_PARD(r + 1); ++p)
      EXPECT_LT(slv.JA_PARD(p - 1), slv.JA_PARD(p));
}

TEST_F(ShellSparseTest, UnnumberedDofsHaveNoRowNorColumnAndIsolatedNodeAnEmptyRow) {
  // Node 2 fully restrained, node 5 in no element.
  mesh(5, {{1, 2, 3}, {2, 4, 3}}, {7, 8, 9, 10, 11, 12});
  EXPECT_EQ(slv.N_PARD, 24);
  EXPECT_EQ(slv.NEIG_NODES(1, 5), 0);
  // Node 1 sees nodes 1 and 3 numbered: 12 columns in each of its rows.
  EXPECT_EQ(slv.IA_PARD(2) - slv.IA_PARD(1), 12);
  // Node 5's equations 19..24 are empty rows.
  for (int r = 19; r <= 24; ++r) EXPECT_EQ(slv.IA_PARD(r + 1), slv.IA_PARD(r));
  for (int p = 1; p <= slv.NNZ_PARD; ++p) EXPECT_LE(slv.JA_PARD(p), 18);
}

// Random element matrices assembled through the compressed rows equal a
// dense assembly; the prescribed increment is moved into the right-hand
// side at the first iteration only. Assembled by disjoint row ranges (as
// the threads do) they give the same matrix and right-hand side, bit for bit.
TEST_F(ShellSparseTest, AssemblyMatchesDenseAndMovesPrescribedTerms) {
  const std::vector<std::array<int, 3>> tri = {{1, 2, 3}, {2, 4, 3}, {3, 4, 5}};
  const std::vector<int> fixed = {1, 2, 3, 20, 24};  // node 1: x,y,z; node 4: y, rz
  mesh(5, tri, fixed);
  const int ndof = 30;
  for (int g : fixed) shl.J_DELTA_FIXED(g) = 0.01 * g;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  std::vector<double> dense(static_cast<std::size_t>(ndof * ndof), 0.0), rhs(ndof + 1, 0.0);
  for (int iter : {1, 2}) {
    ctl->IITER = iter;
    slv.A_PARD.fill(0.0);
    slv.B_PARD.fill(0.0);
    std::fill(dense.begin(), dense.end(), 0.0);
    std::fill(rhs.begin(), rhs.end(), 0.0);
    std::vector<std::vector<double>> Ks;
    for (const auto& t : tri) {
      std::vector<double>& K = Ks.emplace_back(18 * 18);
      for (double& k : K) k = U(rng);
      DKTOPTPARDISOASSEMBLE(t.data(), K.data(), 3, 6, 1);
      for (int r = 0; r < 18; ++r)
        for (int c = 0; c < 18; ++c) {
          const int gr = (t[r / 6] - 1) * 6 + r % 6 + 1, gc = (t[c / 6] - 1) * 6 + c % 6 + 1;
          dense[(gr - 1) + static_cast<std::size_t>(gc - 1) * ndof] += K[r + 18 * c];
          if (iter == 1 && shl.IPERM(gr) > 0 && shl.IPERM(gc) == 0)
            rhs[gr] -= K[r + 18 * c] * shl.J_DELTA_FIXED(gc);
        }
    }
    for (int gr = 1; gr <= ndof; ++gr) {
      if (shl.IPERM(gr) == 0) continue;
      EXPECT_NEAR(slv.B_PARD(shl.IPERM(gr)), rhs[gr], 1e-13) << "iteration " << iter << " dof " << gr;
      for (int gc = 1; gc <= ndof; ++gc) {
        if (shl.IPERM(gc) == 0) continue;
        EXPECT_NEAR(entry(shl.IPERM(gr), shl.IPERM(gc)),
                    dense[(gr - 1) + static_cast<std::size_t>(gc - 1) * ndof], 1e-13);
      }
    }
    const std::vector<double> A(slv.A_PARD.data(), slv.A_PARD.data() + slv.NNZ_PARD),
        B(slv.B_PARD.data(), slv.B_PARD.data() + slv.N_PARD);
    slv.A_PARD.fill(0.0);
    slv.B_PARD.fill(0.0);
    for (auto [lo, hi] : {std::pair{1, 7}, {8, 15}, {16, slv.N_PARD}})
      for (std::size_t e = 0; e < tri.size(); ++e)
        shellAssembleRows(tri[e].data(), Ks[e].data(), 3, 6, 1, lo, hi);
    EXPECT_EQ(std::vector<double>(slv.A_PARD.data(), slv.A_PARD.data() + slv.NNZ_PARD), A);
    EXPECT_EQ(std::vector<double>(slv.B_PARD.data(), slv.B_PARD.data() + slv.N_PARD), B);
  }
}

TEST_F(ShellSparseTest, PhaseRebuildFollowsNewNumberingAndKeepsAdjacency) {
  mesh(4, {{1, 2, 3}, {2, 4, 3}});
  const int* adjacency = slv.NEIG_NODES.data();
  for (int g = 1; g <= 6; ++g) shl.IPERM(g) = 0;
  for (int g = 7, n = 0; g <= 24; ++g) shl.IPERM(g) = ++n;
  DKTOPTSOLVERPARDISODEALLOCATESPOSVECTORS();
  DKTOPTSOLVERPARDISOPOSITIONVECTORS();
  EXPECT_EQ(slv.NEIG_NODES.data(), adjacency);
  EXPECT_EQ(slv.N_PARD, 18);
  // Nodes 2, 3 and 4 each see three numbered nodes once node 1 is out.
  EXPECT_EQ(slv.NNZ_PARD, 36 * (3 + 3 + 3));
  EXPECT_EQ(slv.A_PARD.size(), static_cast<std::size_t>(slv.NNZ_PARD));
}

}  // namespace
}  // namespace zelk
