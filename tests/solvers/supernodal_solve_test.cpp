// Threaded solves on CHOLMOD's supernodal factor: the same solution as
// CHOLMOD's own solve, and as the matrix itself says (residual), on factors
// of several shapes, with one and many threads and tiles small enough that
// small factors take every parallel path.
#include "solvers/supernodal_solve.h"

#include <gtest/gtest.h>
#include <suitesparse/cholmod.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/fpenv.h"
#include "solver_fixture.h"
#include "solvers/cholesky_spd.h"

namespace zelk::test {
namespace {

using Long = SuiteSparse_long;

// A symmetric matrix by its lower triangle (row >= column).
struct Sym {
  int n = 0;
  std::map<std::pair<int, int>, double> lower;  // (column, row) -> value
  void add(int i, int j, double v) {
    if (i < j) std::swap(i, j);
    lower[{j, i}] += v;
  }
  std::vector<double> times(const std::vector<double>& x) const {
    std::vector<double> y(static_cast<std::size_t>(n), 0.0);
    for (const auto& [cr, v] : lower) {
      y[cr.second] += v * x[cr.first];
      if (cr.first != cr.second) y[cr.first] += v * x[cr.second];
    }
    return y;
  }
};

Sym laplacian2d(int m) {  // 5-point grid, shifted to be well conditioned
  Sym a;
  a.n = m * m;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const int k = i + m * j;
      a.add(k, k, 4.5);
      if (i + 1 < m) a.add(k, k + 1, -1.0);
      if (j + 1 < m) a.add(k, k + m, -1.0);
    }
  return a;
}

Sym denseSpd(int n) {  // one supernode
  Sym a;
  a.n = n;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) a.add(i, j, i == j ? n + 1.0 : std::sin(1.0 + i * 0.7 + j * 1.3));
  return a;
}

Sym arrow(int n) {  // every column joins the last: n-1 leaves under one root
  Sym a;
  a.n = n;
  for (int i = 0; i < n - 1; ++i) {
    a.add(i, i, 2.0 + (i % 3));
    a.add(n - 1, i, 0.5);
  }
  a.add(n - 1, n - 1, n);
  return a;
}

Sym forest() {  // two separate grids and loose diagonal entries: several roots
  const Sym g = laplacian2d(9);
  Sym a;
  a.n = 2 * g.n + 5;
  for (const auto& [cr, v] : g.lower) {
    a.add(cr.first, cr.second, v);
    a.add(g.n + cr.first, g.n + cr.second, 2.0 * v);
  }
  for (int k = 2 * g.n; k < a.n; ++k) a.add(k, k, 1.0 + k);
  return a;
}

Sym diagonal(int n) {
  Sym a;
  a.n = n;
  for (int i = 0; i < n; ++i) a.add(i, i, 1.0 + i);
  return a;
}

// Elasticity of an irregular box of hexahedra, bottom face held.
Sym hexCube(int m) {
  const Model model = hexBox(m, m, m, 1000.0, 0.3, 0.2);
  std::vector<int> eq(3 * model.X.size(), -1);
  int n = 0;
  for (std::size_t p = 0; p < model.X.size(); ++p)
    if (p >= static_cast<std::size_t>((m + 1) * (m + 1)))  // nodes above the bottom layer
      for (int d = 0; d < 3; ++d) eq[3 * p + d] = n++;
  Sym a;
  a.n = n;
  for (std::size_t e = 0; e < model.conn.size(); ++e)
    for (int r = 0; r < 24; ++r)
      for (int c = 0; c < 24; ++c) {
        const int i = eq[3 * (model.conn[e][r / 3] - 1) + r % 3],
                  j = eq[3 * (model.conn[e][c / 3] - 1) + c % 3];
        if (i >= 0 && j >= 0 && i >= j) a.add(i, j, model.K[e][static_cast<std::size_t>(c) * 24 + r]);
      }
  return a;
}

// CHOLMOD's supernodal L L^T factor of a matrix, with its solve for reference.
struct Factor {
  cholmod_common c{};
  cholmod_sparse* A = nullptr;
  cholmod_factor* L = nullptr;
  explicit Factor(const Sym& a) {
    rt::FpTrapsOff off;
    cholmod_l_start(&c);
    c.print = 0;
    c.supernodal = CHOLMOD_SUPERNODAL;
    c.final_ll = 1;
    A = cholmod_l_allocate_sparse(a.n, a.n, a.lower.size(), 1, 1, -1, CHOLMOD_REAL, &c);
    Long* p = static_cast<Long*>(A->p);
    Long* i = static_cast<Long*>(A->i);
    double* x = static_cast<double*>(A->x);
    Long k = 0;
    int col = 0;
    p[0] = 0;
    for (const auto& [cr, v] : a.lower) {
      while (col < cr.first) p[++col] = k;
      i[k] = cr.second;
      x[k++] = v;
    }
    while (col < a.n) p[++col] = k;
    L = cholmod_l_analyze(A, &c);
    cholmod_l_factorize(A, L, &c);
  }
  ~Factor() {
    rt::FpTrapsOff off;
    cholmod_l_free_factor(&L, &c);
    cholmod_l_free_sparse(&A, &c);
    cholmod_l_finish(&c);
  }
  std::vector<double> reference(const std::vector<double>& b) {
    rt::FpTrapsOff off;
    cholmod_dense bd{};
    bd.nrow = bd.d = bd.nzmax = b.size();
    bd.ncol = 1;
    bd.x = const_cast<double*>(b.data());
    bd.xtype = CHOLMOD_REAL;
    bd.dtype = CHOLMOD_DOUBLE;
    cholmod_dense* x = cholmod_l_solve(CHOLMOD_A, L, &bd, &c);
    const double* v = static_cast<const double*>(x->x);
    std::vector<double> out(v, v + b.size());
    cholmod_l_free_dense(&x, &c);
    return out;
  }
};

double maxAbs(const std::vector<double>& v) {
  double m = 0.0;
  for (double t : v) m = std::max(m, std::fabs(t));
  return m;
}

TEST(SupernodalSolve, SameSolutionAsCholmodOnEveryShapeAndThreadCount) {
  struct Shape {
    const char* name;
    Sym a;
  };
  const Shape shapes[] = {
      {"dense", denseSpd(45)}, {"2D grid", laplacian2d(31)}, {"arrow", arrow(60)},
      {"forest", forest()},    {"diagonal", diagonal(17)},   {"hexahedral cube", hexCube(6)},
  };
  struct Tuning {
    const char* name;
    solv::SupernodalTuning t;
  };
  const Tuning tunings[] = {
      {"defaults", {}},
      // every supernode above the cut shared, in tiles of 1, 3 or 7
      {"tiles of 3", {8, 4, 3, 0}},
      {"tiles of 1, deep cut", {8, 16, 1, 0}},
      {"tiles of 7, shallow cut", {4, 1, 7, 0}},
  };
  for (const Shape& shape : shapes) {
    Factor f(shape.a);
    ASSERT_TRUE(f.L->is_super) << shape.name;
    for (const Tuning& tuning : tunings) {
      solv::SupernodalSolve own;
      ASSERT_TRUE(own.prepare(f.L, tuning.t)) << shape.name;
      for (int threads : {1, 2, 3, 8}) {
        for (int rhs = 0; rhs < 2; ++rhs) {
          std::vector<double> b(static_cast<std::size_t>(shape.a.n));
          for (int i = 0; i < shape.a.n; ++i) b[i] = rhs == 0 ? 1.0 : std::cos(0.3 * i * i);
          const std::vector<double> ref = f.reference(b);
          std::vector<double> x = b;
          own.solve(x.data(), x.data(), threads);  // in place
          const std::string where =
              std::string(shape.name) + ", " + tuning.name + ", " + std::to_string(threads) + " threads";
          double diff = 0.0;
          for (int i = 0; i < shape.a.n; ++i) diff = std::max(diff, std::fabs(x[i] - ref[i]));
          EXPECT_LE(diff, 1e-12 * maxAbs(ref)) << where;
          const std::vector<double> ax = shape.a.times(x);
          double res = 0.0;
          for (int i = 0; i < shape.a.n; ++i) res = std::max(res, std::fabs(ax[i] - b[i]));
          EXPECT_LE(res, 1e-11 * maxAbs(b)) << where;
        }
      }
    }
  }
}

// Both triangles as one-based compressed rows, as the program holds them.
struct Rows {
  std::vector<int> ia, ja;
  std::vector<double> a;
  explicit Rows(const Sym& s) {
    std::vector<std::map<int, double>> rows(static_cast<std::size_t>(s.n));
    for (const auto& [cr, v] : s.lower) {
      rows[cr.second][cr.first] = v;
      rows[cr.first][cr.second] = v;
    }
    ia.push_back(1);
    for (const auto& row : rows) {
      for (const auto& [c, v] : row) ja.push_back(c + 1), a.push_back(v);
      ia.push_back(static_cast<int>(ja.size()) + 1);
    }
  }
};

// The program's positive definite path on several threads: the direct
// solution of two load cases, then new values of the same pattern solved by
// conjugate gradients on the kept factor.
TEST(SupernodalSolve, ProgramPathOnThreads) {
  ScratchDir dir;
  slv.reset();
  slv.blasThreads = 3;
  slv.krylovBudget = 200;
  slv.krylovMinIterations = 1;
  Sym soft = hexCube(5);
  const Rows stiff(soft);
  for (auto& [cr, v] : soft.lower) v *= cr.first < soft.n / 2 ? 0.7 : 1.0;  // a softer half
  const Rows softer(soft);
  const int n = soft.n;
  std::vector<double> b(2 * static_cast<std::size_t>(n)), x(b.size());
  for (int i = 0; i < 2 * n; ++i) b[i] = i < n ? (i % 3 == 2 ? -1.0 : 0.0) : std::sin(0.1 * i);
  for (const Rows* m : {&stiff, &softer}) {
    ASSERT_EQ(solv::spdCholeskySolve(m->a.data(), b.data(), x.data(), m->ia.data(), m->ja.data(), n, 2, 7),
              solv::SpdOutcome::solved);
    for (int k = 0; k < 2; ++k) {
      const double* xk = x.data() + static_cast<std::size_t>(k) * n;
      const double* bk = b.data() + static_cast<std::size_t>(k) * n;
      double res = 0.0, load = 0.0;
      for (int r = 0; r < n; ++r) {
        double t = -bk[r];
        for (int p = m->ia[r] - 1; p < m->ia[r + 1] - 1; ++p) t += m->a[p] * xk[m->ja[p] - 1];
        res += t * t;
        load += bk[r] * bk[r];
      }
      EXPECT_LE(std::sqrt(res), 1e-9 * std::sqrt(load)) << k;
    }
  }
  EXPECT_EQ(slv.factorCount, 1);
  EXPECT_GT(slv.lastKrylovIterations, 0);
  solv::spdCholeskyRelease();
}

// The cut leaves the large supernodes above it and lower subtrees that
// share the rest; one thread planned for means no cut.
TEST(SupernodalSolve, CutOfTheTree) {
  Factor f(hexCube(6));
  solv::SupernodalSolve own;
  ASSERT_TRUE(own.prepare(f.L, {8, 4, 128, 1L << 16}));
  EXPECT_GE(own.subtrees(), 8u);
  EXPECT_GE(own.topSupernodes(), 1u);
  ASSERT_TRUE(own.prepare(f.L, {1, 4, 128, 1L << 16}));
  EXPECT_EQ(own.topSupernodes(), 0u);
}

// A simplicial factor is left to CHOLMOD's solve.
TEST(SupernodalSolve, DeclinesASimplicialFactor) {
  const Sym a = laplacian2d(5);
  rt::FpTrapsOff off;
  cholmod_common c{};
  cholmod_l_start(&c);
  c.print = 0;
  c.supernodal = CHOLMOD_SIMPLICIAL;
  Factor tmp(a);  // the matrix in CHOLMOD's form
  cholmod_factor* L = cholmod_l_analyze(tmp.A, &c);
  cholmod_l_factorize(tmp.A, L, &c);
  ASSERT_FALSE(L->is_super);
  solv::SupernodalSolve own;
  EXPECT_FALSE(own.prepare(L));
  EXPECT_FALSE(own.ready());
  cholmod_l_free_factor(&L, &c);
  cholmod_l_finish(&c);
}

}  // namespace
}  // namespace zelk::test
