// Node adjacency, compressed-row pattern, set-up and release, and the sparse
// direct solver call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "solver_fixture.h"
#include "solvers/cholesky/cholesky_spd.h"
#include "solvers/family/solver_common.h"
#include "support/env_var.h"

namespace zelk::test {
namespace {

std::vector<int> iaOf() {
  return std::vector<int>(slv.IA_PARD.begin(), slv.IA_PARD.begin() + slv.N_PARD + 1);
}
std::vector<int> jaOf() { return std::vector<int>(slv.JA_PARD.begin(), slv.JA_PARD.begin() + slv.NNZ_PARD); }

// Two bars 1-2 and 2-3, two DOFs per node, node 1's second DOF restrained:
// DOFs 1..6 -> equations 1,0,2,3,4,5.
TEST(SparsePattern, TwoElementMeshEqualsHandBuilt) {
  ScratchDir dir;
  Model m;
  m.ndofn = 2;
  m.X.resize(3);
  m.addElement({1, 2}, std::vector<double>(16, 0.0));
  m.addElement({2, 3}, std::vector<double>(16, 0.0));
  m.install(6);
  m.restrain(1, 2);
  PERMUTV3D();
  STARTENDPARDISO_V3D(1);
  // Row of node 1: nodes 1, 2 -> eq 1, 2, 3. Rows of node 2: nodes 1, 2, 3 ->
  // eq 1..5. Rows of node 3: nodes 2, 3 -> eq 2..5.
  EXPECT_EQ(slv.N_PARD, 5);
  EXPECT_EQ(slv.NRHS_PARD, 1);
  EXPECT_EQ(iaOf(), (std::vector<int>{1, 4, 9, 14, 18, 22}));
  EXPECT_EQ(jaOf(), (std::vector<int>{1, 2, 3, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 2, 3, 4, 5, 2, 3, 4, 5}));
  EXPECT_FALSE(slv.NEIG_NODES.allocated());  // the 3D set-up keeps only the pattern
  const std::string mem = dir.read("fort.3");
  for (const char* name : {"AuxPointer1_Pard", "AuxPointer1_Neig", "AuxPointer_Pard", "Axp_node",
                           "Neig_Nodes", "ia_pard", "ja_pard"})
    EXPECT_NE(mem.find(name), std::string::npos) << name;
}

// The pattern of hexahedral meshes against the adjacency built from sets.
TEST(SparsePattern, HexMeshesMatchElementAdjacency) {
  struct Case {
    int nx, ny, nz;
    int restrainedNode;  // 0: none
    int n, nnz;          // expected sizes, where known by hand
  };
  const Case cases[] = {
      {1, 1, 1, 0, 24, 576},   // one hexahedron
      {1, 1, 1, 1, 21, 441},   // one node fully held
      {2, 1, 1, 0, 36, 1008},  // two sharing a face
      {3, 2, 2, 5, 0, 0},      // larger, one interior-side node held
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Model m = hexBox(c.nx, c.ny, c.nz, 1.0, 0.3);
    m.install(6);
    if (c.restrainedNode)
      m.restrain(c.restrainedNode, 1), m.restrain(c.restrainedNode, 2), m.restrain(c.restrainedNode, 3);
    PERMUTV3D();
    STARTENDPARDISO_V3D(1);
    if (c.n) {
      EXPECT_EQ(slv.N_PARD, c.n);
      EXPECT_EQ(slv.NNZ_PARD, c.nnz);
    }
    std::vector<std::set<int>> rows(static_cast<std::size_t>(ctl->NEQ) + 1);
    for (const auto& el : m.conn)
      for (int a : el)
        for (int b : el)
          for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) {
              const int r = mdl.IPERM(3 * (a - 1) + i), col = mdl.IPERM(3 * (b - 1) + j);
              if (r && col) rows[r].insert(col);
            }
    ASSERT_EQ(slv.N_PARD, ctl->NEQ);
    for (int r = 1; r <= ctl->NEQ; ++r) {
      const std::vector<int> got(slv.JA_PARD.begin() + slv.IA_PARD(r) - 1,
                                 slv.JA_PARD.begin() + slv.IA_PARD(r + 1) - 1);
      EXPECT_EQ(got, std::vector<int>(rows[r].begin(), rows[r].end())) << "row " << r;
    }
  }
}

// A mesh large enough for the pattern to be built on threads: any count of
// threads gives the pattern of one.
TEST(SparsePattern, ThreadsBuildTheOneThreadPattern) {
  const int nx = 28, ny = 28, nz = 27;  // 24,389 nodes
  Model m;
  m.ndofn = 3;
  auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  m.X.resize(static_cast<std::size_t>((nx + 1) * (ny + 1) * (nz + 1)));
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        m.addElement({id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k + 1),
                      id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)},
                     {});
  const char* before = std::getenv("ZELK_ELEMENT_THREADS");
  const std::string kept = before ? before : "";
  std::vector<int> ia1, ja1;
  for (const char* threads : {"1", "5", "16"}) {
    ScratchDir dir;
    setenv("ZELK_ELEMENT_THREADS", threads, 1);
    m.install(6);
    slv.analyseAheadEntries = 1L << 40;  // the pattern only
    // held nodes scattered through the mesh, some DOFs only
    for (int n = 1; n <= m.npoin(); n += 97) m.restrain(n, 1 + n % 3);
    PERMUTV3D();
    STARTENDPARDISO_V3D(1);
    if (ia1.empty()) {
      ia1 = iaOf();
      ja1 = jaOf();
      ASSERT_EQ(ia1.back() - 1, slv.NNZ_PARD);
      continue;
    }
    EXPECT_EQ(iaOf(), ia1) << threads << " threads";
    EXPECT_EQ(jaOf(), ja1) << threads << " threads";
  }
  if (before)
    setenv("ZELK_ELEMENT_THREADS", kept.c_str(), 1);
  else
    unsetenv("ZELK_ELEMENT_THREADS");
  solv::spdCholeskyRelease();
}

TEST(SparseSetUp, PlaneReleaseAndRefill) {
  ScratchDir dir;
  Model m;
  m.ndofn = 2;
  m.X.resize(4);
  m.addElement({1, 2, 3, 4}, std::vector<double>(64, 0.0));
  m.install(6);
  slv.v2d = slv.v3d;
  PERMUTV3D();
  STARTENDPARDISO_V2D(1);
  EXPECT_EQ(slv.N_PARD, 8);
  EXPECT_EQ(slv.NNZ_PARD, 64);
  EXPECT_TRUE(slv.NEIG_NODES.allocated());
  EXPECT_EQ(slv.A_PARD.size(), 64u);
  STARTENDPARDISO_V2D(2);  // any other mode: nothing
  EXPECT_TRUE(slv.A_PARD.allocated());
  STARTENDPARDISO_V2D(0);
  for (auto* a : {&slv.NEIG_NODES, &slv.IA_PARD, &slv.JA_PARD}) EXPECT_FALSE(a->allocated());
  for (auto* a : {&slv.A_PARD, &slv.B_PARD, &slv.X_PARD}) EXPECT_FALSE(a->allocated());
  EXPECT_EQ(dir.read("fort.3").find("ia_pard"), std::string::npos);  // the plane path logs nothing
}

// Compressed rows of a small matrix: [[4,1,0],[1,3,1],[0,1,2]], an
// indefinite symmetric one (tried without pivoting, then with it, which the
// pattern keeps) and an unsymmetric variant, whichever library takes the
// positive definite systems (MUMPS factorises every symmetric one with
// pivoting, at once).
TEST(SparseDirect, SymmetricAndUnsymmetricSystems) {
  using Lib = SolverState::SpdLibrary;
  struct Case {
    std::vector<double> a;
    bool symmetric, definite;
    long analyses;
  };
  const std::vector<int> ia = {1, 3, 6, 8}, ja = {1, 2, 1, 2, 3, 2, 3};
  const Case cases[] = {{{4, 1, 1, 3, 1, 1, 2}, true, true, 1},
                        {{1, 2, 2, 1, 1, 1, 2}, true, false, 2},
                        {{4, 2, 1, 3, 1, -1, 2}, false, false, 1}};
  for (Lib lib : {Lib::cholmod, Lib::mumps})
    for (const Case& c : cases) {
      ScratchDir dir;
      slv.reset();
      slv.spdLibrary = lib;
      const std::vector<double> x0 = {1.0, -2.0, 0.5};
      std::vector<double> b(3, 0.0), x(3, 0.0);
      for (int r = 0; r < 3; ++r)
        for (int p = ia[r] - 1; p < ia[r + 1] - 1; ++p) b[r] += c.a[p] * x0[ja[p] - 1];
      const std::vector<double> bCopy = b;
      SOLVER_PARDISO_NON_SYM(c.a.data(), b.data(), x.data(), ia.data(), ja.data(), 3, 0, 1);
      EXPECT_EQ(slv.lastSymmetric, c.symmetric);
      EXPECT_EQ(slv.lastDefinite, c.definite && lib == Lib::cholmod);
      EXPECT_EQ(slv.lastCholmod, c.definite && lib == Lib::cholmod);
      EXPECT_EQ(b, bCopy);  // the right-hand side is not overwritten
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], x0[i], 1e-14);
      // A second call with the same pattern keeps the analysis and gives the same answer.
      std::vector<double> x2(3, 0.0);
      SOLVER_PARDISO_NON_SYM(c.a.data(), b.data(), x2.data(), ia.data(), ja.data(), 3, 7, 1);
      EXPECT_EQ(x2, x);
      EXPECT_EQ(slv.analysisCount, lib == Lib::cholmod ? c.analyses : 1);
    }
}

// The symmetry test of a matrix large enough for the solves' threads: each
// thread looks for the transposes of its rows from the first of them on, so
// a mismatch next to a block's first row, or a transpose missing from the
// pattern, must show on any thread count.
TEST(SparseDirect, SymmetryOfALargeMatrixOnAnyThreadCount) {
  constexpr int n = 40000, half = 4;
  struct Case {
    const char* what;
    int row;   // 1-based row of the change, 0 for none
    int drop;  // drop the row's entry just above (1) or below (-1) the diagonal
    bool symmetric;
  };
  const Case cases[] = {{"symmetric", 0, 0, true},
                        {"one value off", n / 2 + 1, 0, false},
                        {"one value off in the last row pair", n - 1, 0, false},
                        {"a transpose below missing", n / 3, 1, false},
                        {"a transpose above missing", 2 * n / 3, -1, false}};
  for (const Case& c : cases)
    for (int threads : {1, 5}) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
      std::vector<int> ia{1}, ja;
      std::vector<double> a;
      for (int r = 1; r <= n; ++r) {
        for (int col = std::max(1, r - half); col <= std::min(n, r + half); ++col) {
          if (c.drop != 0 && r == c.row && col == r + c.drop) continue;
          ja.push_back(col);
          const int d = std::abs(col - r);
          a.push_back(d == 0 ? 20.0 : 1.0 / (d + 1.0) + 1e-3 * std::min(col, r));
        }
        ia.push_back(static_cast<int>(ja.size()) + 1);
      }
      if (c.row > 0 && c.drop == 0)
        for (int p = ia[c.row - 1] - 1; p < ia[c.row] - 1; ++p)
          if (ja[p] == c.row + 1) a[p] *= 1.5;
      std::vector<double> x0(n), b(n, 0.0), x(n, 0.0);
      for (int i = 0; i < n; ++i) x0[i] = std::sin(0.01 * i);
      for (int r = 0; r < n; ++r)
        for (int p = ia[r] - 1; p < ia[r + 1] - 1; ++p) b[r] += a[p] * x0[ja[p] - 1];
      ScratchDir dir;
      slv.reset();
      slv.blasThreads = threads;
      SOLVER_PARDISO_NON_SYM(a.data(), b.data(), x.data(), ia.data(), ja.data(), n, 0, 1);
      slv.blasThreads = 0;
      EXPECT_EQ(slv.lastSymmetric, c.symmetric);
      double worst = 0.0;
      for (int i = 0; i < n; ++i) worst = std::max(worst, std::fabs(x[i] - x0[i]));
      EXPECT_LT(worst, 1e-10);
    }
}

// New values on a kept pattern: the positive definite factor is refreshed,
// and a matrix of the pattern that turns indefinite goes to the symmetric
// mode with pivoting, which the pattern then keeps.
TEST(SparseDirect, ValuesChangeOnAKeptPattern) {
  ScratchDir dir;
  slv.reset();
  const std::vector<int> ia = {1, 3, 6, 8}, ja = {1, 2, 1, 2, 3, 2, 3};
  const std::vector<double> x0 = {1.0, -2.0, 0.5};
  auto solve = [&](const std::vector<double>& a) {
    std::vector<double> b(3, 0.0), x(3, 0.0);
    for (int r = 0; r < 3; ++r)
      for (int p = ia[r] - 1; p < ia[r + 1] - 1; ++p) b[r] += a[p] * x0[ja[p] - 1];
    SOLVER_PARDISO_NON_SYM(a.data(), b.data(), x.data(), ia.data(), ja.data(), 3, 0, 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], x0[i], 1e-14);
  };
  solve({4, 1, 1, 3, 1, 1, 2});
  solve({5, 1, 1, 3, 1, 1, 2});
  EXPECT_TRUE(slv.lastCholmod);
  EXPECT_EQ(slv.analysisCount, 1);
  solve({-4, 1, 1, 3, 1, 1, 2});  // first pivot negative
  EXPECT_FALSE(slv.lastCholmod);
  EXPECT_FALSE(slv.lastDefinite);
  solve({4, 1, 1, 3, 1, 1, 2});  // definite again, but the pattern stays with pivoting
  EXPECT_FALSE(slv.lastDefinite);
  EXPECT_EQ(slv.analysisCount, 2);
}

// Repeated solutions on one model, as the iterations of a stage make them:
// from the third on the element matrices go to positions kept from the
// second. Every solution is the dense one, also after the held DOFs change
// (a new pattern, or one element's equations moved under an equal pattern).
TEST(SparseAssembly, KeptPositionsFollowTheEquations) {
  struct Case {
    int nx;
    std::vector<std::vector<int>> heldNodes;  // one list per stage
  };
  const Case cases[] = {
      {2, {{1, 4, 7, 10}, {1, 4, 7, 10, 2}, {1, 4, 7, 10}}},
      // one hexahedron: a full 12 x 12 pattern whichever face is held
      {1, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Model m = hexBox(c.nx, 1, 1, 1000.0, 0.3);
    for (int n = 1; n <= m.npoin(); ++n) m.force(n, 1, 0.1 * n), m.force(n, 3, -0.05 * n);
    m.install(6);
    ctl->MDOFN = 3;
    ctl->NNODM = 8;
    for (const std::vector<int>& held : c.heldNodes) {
      mdl.IFFIX.fill(0);
      mdl.FIXED.fill(0.0);
      mdl.FIXWO.fill(0.0);
      for (int n : held) m.restrain(n, 1, 1e-3 * n), m.restrain(n, 2), m.restrain(n, 3);
      PERMUTV3D();
      const std::vector<double> ref = denseSolution(m);
      double umax = 0.0;
      for (double v : ref) umax = std::max(umax, std::fabs(v));
      for (int k = 1; k <= 4; ++k) {
        SOLVER_V3D(1);
        for (int d = 1; d <= ctl->NEQNS; ++d)
          ASSERT_NEAR(mdl.ASDIS(d), ref[d - 1], 1e-11 * umax)
              << "nx " << c.nx << ", held " << held.size() << ", solution " << k << ", DOF " << d;
      }
      EXPECT_FALSE(slv.scatter.pos.empty());
    }
  }
  solv::spdCholeskyRelease();
}

// Free chains of springs (singular: a rigid-body mode). With unit
// stiffness the last pivot is exactly zero; with k = 0.1 or 1/3 round-off
// leaves it a tiny number of either sign, which a Cholesky factor would
// accept. Either library must end the run naming the singular equation.
TEST(SparseDirect, SingularSymmetricMatrixEndsTheRun) {
  using Lib = SolverState::SpdLibrary;
  const std::vector<int> ia = {1, 3, 6, 8}, ja = {1, 2, 1, 2, 3, 2, 3};
  for (double k : {1.0, 0.1, 1.0 / 3.0, 0.7})
    for (Lib lib : {Lib::cholmod, Lib::mumps}) {
      ScratchDir dir;
      ctl->reset();
      mdl.reset();
      slv.reset();
      slv.spdLibrary = lib;
      const std::vector<double> a = {k, -k, -k, 2 * k, -k, -k, k}, b = {1.0, 0.0, -1.0};
      std::vector<double> x(3, 0.0);
      try {
        SOLVER_PARDISO_NON_SYM(a.data(), b.data(), x.data(), ia.data(), ja.data(), 3, 0, 1);
        ADD_FAILURE() << "solved a singular matrix (k " << k << ", library " << int(lib) << "): " << x[0];
      } catch (const rt::RunStop& s) {
        EXPECT_NE(s.status, 0);
        EXPECT_NE(dir.read("fort.2").find("SINGULAR SYSTEM: NULL PIVOT AT EQUATION"), std::string::npos);
      }
    }
}

TEST(SparseDirect, NewPatternIsAnalysedAgain) {
  ScratchDir dir;
  slv.reset();
  const std::vector<int> ia1 = {1, 2, 3}, ja1 = {1, 2};
  const std::vector<double> a1 = {2, 4}, b1 = {2, 4};
  std::vector<double> x(3, 0.0);
  SOLVER_PARDISO_NON_SYM(a1.data(), b1.data(), x.data(), ia1.data(), ja1.data(), 2, 2, 1);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 1.0);
  const std::vector<int> ia2 = {1, 3, 5, 6}, ja2 = {1, 2, 1, 2, 3};
  const std::vector<double> a2 = {2, 1, 1, 2, 5}, b2 = {3, 3, 10};
  SOLVER_PARDISO_NON_SYM(a2.data(), b2.data(), x.data(), ia2.data(), ja2.data(), 3, 5, 1);
  EXPECT_EQ(slv.analysisCount, 2);
  EXPECT_NEAR(x[0], 1.0, 1e-14);
  EXPECT_NEAR(x[1], 1.0, 1e-14);
  EXPECT_NEAR(x[2], 2.0, 1e-14);
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

// A node held only by an element of an inactive stage keeps a stiffness of
// about 1e-20 of its neighbours': scaled, the system is regular, and the
// sparse path solves it (the node simply follows its load).
TEST(SparseDirect, NodeOfAnInactiveElementIsNotANullPivot) {
  ScratchDir dir;
  Model m;
  m.ndofn = 1;
  for (int i = 0; i < 3; ++i) m.X.push_back({double(i), 0, 0});
  m.addElement({1, 2}, {1e9, -1e9, -1e9, 1e9});
  m.addElement({2, 3}, {1e9, -1e9, -1e9, 1e9});
  m.active[1] = false;
  m.force(2, 1, 1e9);
  m.install(6);
  m.restrain(1, 1);
  prepareSparse();
  SOLVER_V3D(1);
  EXPECT_NEAR(mdl.ASDIS(2), 1.0, 1e-12);
  EXPECT_NEAR(mdl.ASDIS(3), 1.0, 1e-12);  // no force on node 3: it moves with node 2
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

// Compressed rows of a grid Laplacian (7-point, n^3 unknowns) with a spring
// to ground at every node; `soft` scales the springs and couplings of the
// first half of the nodes, as a plastic zone softens a tangent.
struct GridSystem {
  std::vector<int> ia, ja;
  std::vector<double> a;
  int n = 0;
  GridSystem(int m, double soft, double ground) {
    n = m * m * m;
    auto id = [m](int i, int j, int k) { return i + m * (j + m * k); };
    ia.push_back(1);
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
          const int r = id(i, j, k);
          const double w = r < n / 2 ? soft : 1.0;
          std::vector<std::pair<int, double>> row;
          double diag = ground * w;
          const int nb[6][3] = {{i - 1, j, k}, {i + 1, j, k}, {i, j - 1, k},
                                {i, j + 1, k}, {i, j, k - 1}, {i, j, k + 1}};
          for (const auto& q : nb) {
            if (q[0] < 0 || q[1] < 0 || q[2] < 0 || q[0] >= m || q[1] >= m || q[2] >= m) continue;
            const int c = id(q[0], q[1], q[2]);
            const double kc = 0.5 * (w + (c < n / 2 ? soft : 1.0));  // symmetric coupling
            row.emplace_back(c, -kc);
            diag += kc;
          }
          row.emplace_back(r, diag);
          std::sort(row.begin(), row.end());
          for (const auto& [c, v] : row) {
            ja.push_back(c + 1);
            a.push_back(v);
          }
          ia.push_back(static_cast<int>(ja.size()) + 1);
        }
  }
  std::vector<double> times(const std::vector<double>& x) const {
    std::vector<double> b(static_cast<std::size_t>(n), 0.0);
    for (int r = 0; r < n; ++r)
      for (int p = ia[r] - 1; p < ia[r + 1] - 1; ++p) b[r] += a[p] * x[ja[p] - 1];
    return b;
  }
};

// A positive definite matrix of a kept factor's pattern with new values is
// solved by conjugate gradients on the kept factor: no new factorisation
// while that converges within its budget; a new factorisation when the
// budget runs out, when the rate of the residual says it would (given up
// after a few iterations, not the whole budget), or when the matrix is not
// positive definite (which then goes to the pivoting path as before). The
// new factorisation is in single precision, its system solved by a few
// iterations on it; in double (ZELK_SPD_SINGLE_FACTOR=0) it is solved
// directly. One that is not positive definite fails in single precision,
// then in double, then goes to the pivoting path. Every answer is the
// exact solution.
TEST(SparseDirect, NewValuesOnAKeptFactorByPreconditionedIterations) {
  struct Case {
    const char* name;
    double soft, ground;
    int budget;
    long factorisations[2];  // after the first system's one: in double, in single precision
    bool krylov[2], cholmod;
    long abandoned;  // iterations given up, at most
  };
  const Case cases[] = {
      {"softened zone (16 iterations)", 0.3, 0.01, 60, {1, 1}, {true, true}, true, 0},
      {"same values: the factor itself", 1.0, 0.01, 60, {1, 1}, {false, false}, true, 0},
      {"budget too small", 0.05, 0.01, 2, {2, 2}, {false, true}, true, 2},
      {"the rate says 16 iterations will not fit in 12", 0.3, 0.01, 12, {2, 2}, {false, true}, true, 4},
      // the residual stalls at 1e-2 for a few iterations, then falls
      {"strongly softened (42 iterations)", 0.01, 0.01, 60, {1, 1}, {true, true}, true, 0},
      // tried by Cholesky, then factorised again with pivoting
      {"not positive definite", 1.0, -3.0, 60, {3, 4}, {false, false}, false, 1},
  };
  const int m = 8;
  const GridSystem base(m, 1.0, 0.01);
  std::vector<double> x0(static_cast<std::size_t>(base.n));
  for (int i = 0; i < base.n; ++i) x0[i] = std::sin(0.37 * i) + 0.1 * (i % 7);
  // The plain iterations from zero: the second system's solution is the
  // first one's, which a recycled start would find at once.
  const EnvVar plain("ZELK_SPD_RECYCLE", "0");
  for (int single : {0, 1}) {
    const EnvVar mode("ZELK_SPD_SINGLE_FACTOR", single ? nullptr : "0");
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (single ? ", single" : ", double");
      ScratchDir dir;
      slv.reset();
      slv.krylovBudget = c.budget;
      slv.krylovMinIterations = 1;
      std::vector<double> x(static_cast<std::size_t>(base.n));
      const std::vector<double> b0 = base.times(x0);
      SOLVER_PARDISO_NON_SYM(base.a.data(), b0.data(), x.data(), base.ia.data(), base.ja.data(), base.n, 0,
                             1);
      ASSERT_EQ(slv.factorCount, 1) << name;
      EXPECT_FALSE(slv.lastSingleFactor) << name;
      const GridSystem next(m, c.soft, c.ground);
      ASSERT_EQ(next.ja, base.ja);
      const std::vector<double> b = next.times(x0);
      SOLVER_PARDISO_NON_SYM(next.a.data(), b.data(), x.data(), next.ia.data(), next.ja.data(), next.n, 0, 1);
      double err = 0.0, size = 0.0;
      for (int i = 0; i < base.n; ++i) {
        err = std::max(err, std::fabs(x[i] - x0[i]));
        size = std::max(size, std::fabs(x0[i]));
      }
      // The iterations stop at a residual of 1e-10 of the load; the condition
      // number of these grids (some 10^3) bounds the error of x by 1e-6.
      EXPECT_LT(err, 1e-6 * size) << name;
      EXPECT_EQ(slv.factorCount, c.factorisations[single]) << name;
      EXPECT_EQ(slv.lastKrylovIterations > 0, c.krylov[single]) << name;
      EXPECT_EQ(slv.lastSingleFactor, c.krylov[single] && c.factorisations[single] == 2) << name;
      EXPECT_EQ(slv.lastCholmod, c.cholmod) << name;
      EXPECT_LE(slv.krylovAbandoned, c.abandoned) << name;
      if (c.krylov[single]) {
        EXPECT_LE(slv.lastKrylovIterations, c.budget) << name;
        EXPECT_EQ(slv.analysisCount, 1) << name;
      }
    }
  }
}

// A matrix beyond a float's range, or with pivots below its normal range,
// cannot be factorised in single precision: the new factor is made in
// double, and its system solved directly, as the first one.
TEST(SparseDirect, FactorisedInDoubleWhereFloatsDoNotReach) {
  const EnvVar plain("ZELK_SPD_RECYCLE", "0");
  const int m = 8;
  for (double scale : {1e40, 1e-40}) {
    ScratchDir dir;
    slv.reset();
    slv.krylovBudget = 2;  // too few for the kept factor: a new one
    slv.krylovMinIterations = 1;
    std::vector<double> x0(static_cast<std::size_t>(m * m * m));
    for (std::size_t i = 0; i < x0.size(); ++i) x0[i] = std::cos(0.21 * static_cast<double>(i));
    for (double soft : {1.0, 0.05}) {
      GridSystem g(m, soft, 0.01);
      for (double& v : g.a) v *= scale;
      const std::vector<double> b = g.times(x0);
      std::vector<double> x(b.size());
      SOLVER_PARDISO_NON_SYM(g.a.data(), b.data(), x.data(), g.ia.data(), g.ja.data(), g.n, 0, 1);
      for (std::size_t i = 0; i < x0.size(); ++i) ASSERT_NEAR(x[i], x0[i], 1e-6) << scale << ", " << soft;
      EXPECT_FALSE(slv.lastSingleFactor) << scale;
      EXPECT_EQ(slv.lastKrylovIterations, -1) << scale;
    }
    EXPECT_EQ(slv.factorCount, 3) << scale;  // the first, the one in floats that failed, the one in double
  }
}

// Which system factorises again: the next one after a solution on the kept
// factor that took more iterations than the mean cost per system so far
// (the factorisations at their budget and the iterations, over the systems).
// The new factor is in single precision, and its own system is solved on it
// by iterations (a few: the factor is of that very matrix).
TEST(SparseDirect, KeptFactorUntilASolutionCostsMoreThanTheMean) {
  const EnvVar plain("ZELK_SPD_RECYCLE", "0");  // every system has the same solution
  ScratchDir dir;
  slv.reset();
  slv.krylovBudget = 40;
  slv.krylovMinIterations = 1;
  const int m = 8;
  std::vector<double> x0(static_cast<std::size_t>(m * m * m));
  for (std::size_t i = 0; i < x0.size(); ++i) x0[i] = std::cos(0.21 * static_cast<double>(i));
  struct Step {
    double soft;
    long factorisations;  // after the step
    bool krylov, fresh;   // solved by iterations; on a factor made for it
  };
  // 16 iterations: (40 + 16) / 2 above 16; 29: (40 + 16 + 29) / 3 below 29.
  const Step steps[] = {{1.0, 1, false, true},
                        {0.3, 1, true, false},
                        {0.05, 1, true, false},
                        {0.3, 2, true, true},
                        {1.0, 2, true, false}};
  for (const Step& st : steps) {
    const GridSystem g(m, st.soft, 0.01);
    const std::vector<double> b = g.times(x0);
    std::vector<double> x(b.size());
    SOLVER_PARDISO_NON_SYM(g.a.data(), b.data(), x.data(), g.ia.data(), g.ja.data(), g.n, 0, 1);
    EXPECT_EQ(slv.factorCount, st.factorisations) << st.soft;
    EXPECT_EQ(slv.lastKrylovIterations > 0, st.krylov) << st.soft;
    EXPECT_EQ(slv.lastSingleFactor, st.fresh && st.krylov) << st.soft;
    if (st.fresh && st.krylov) {
      EXPECT_LE(slv.lastKrylovIterations, 4) << st.soft;
    }
    for (std::size_t i = 0; i < x0.size(); ++i) ASSERT_NEAR(x[i], x0[i], 1e-6) << st.soft;
  }
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

// The analysis started on its own thread when the pattern is set up is taken
// over by the first solution of that pattern; one started for another
// pattern, or for a system that proves unsymmetric or indefinite, is set
// aside, and every answer is still the exact solution.
TEST(SparseDirect, AnalysisStartedAheadOfTheAssembly) {
  // The 3D path on an irregular box: set-up (the analysis starts), assembly, solution.
  {
    ScratchDir dir;
    Model m = hexBox(3, 2, 4, 210000.0, 0.3, 0.2);
    m.install(6);
    slv.analyseAheadEntries = 0;
    for (int n = 1; n <= 12; ++n)
      for (int d = 1; d <= 3; ++d) m.restrain(n, d);
    m.force(m.npoin(), 3, 1000.0);
    const std::vector<double> ref = denseSolution(m);
    prepareSparse();
    SOLVER_V3D(1);
    EXPECT_TRUE(slv.lastCholmod);
    EXPECT_EQ(slv.analysisCount, 1);
    EXPECT_EQ(slv.analysesAhead, 1);
    for (int d = 0; d < static_cast<int>(ref.size()); ++d)
      EXPECT_NEAR(mdl.ASDIS(d + 1), ref[d], 1e-10 * std::fabs(ref[ref.size() - 1]));
  }
  // Direct calls: which pattern is started ahead, which matrix is solved.
  const std::vector<int> ia = {1, 3, 6, 8}, ja = {1, 2, 1, 2, 3, 2, 3};
  const std::vector<int> iaOther = {1, 2, 3, 4}, jaOther = {1, 2, 3};
  struct Case {
    const char* name;
    bool samePattern;
    std::vector<double> a;
    bool cholmod;
    long ahead;
  };
  const Case cases[] = {{"taken over", true, {4, 1, 1, 3, 1, 1, 2}, true, 1},
                        {"another pattern", false, {4, 1, 1, 3, 1, 1, 2}, true, 0},
                        {"unsymmetric", true, {4, 2, 1, 3, 1, -1, 2}, false, 0},
                        {"indefinite", true, {1, 2, 2, 1, 1, 1, 2}, false, 1}};
  for (const Case& c : cases) {
    ScratchDir dir;
    slv.reset();
    slv.analyseAheadEntries = 0;
    if (c.samePattern)
      solv::analyseSparseAhead(ia.data(), ja.data(), 3);
    else
      solv::analyseSparseAhead(iaOther.data(), jaOther.data(), 3);
    const std::vector<double> x0 = {1.0, -2.0, 0.5};
    std::vector<double> b(3, 0.0), x(3, 0.0);
    for (int r = 0; r < 3; ++r)
      for (int p = ia[r] - 1; p < ia[r + 1] - 1; ++p) b[r] += c.a[p] * x0[ja[p] - 1];
    SOLVER_PARDISO_NON_SYM(c.a.data(), b.data(), x.data(), ia.data(), ja.data(), 3, 7, 1);
    EXPECT_EQ(slv.lastCholmod, c.cholmod) << c.name;
    EXPECT_EQ(slv.analysesAhead, c.ahead) << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], x0[i], 1e-14) << c.name;
  }
  solv::spdCholeskyRelease();
}

}  // namespace
}  // namespace zelk::test
