// Symmetric positive definite matrices of several supernodal tree shapes,
// with CHOLMOD's factor of each for reference: the fixtures of the tests of
// the supernodal factorisation and solves.
#pragma once

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "runtime/fpenv.h"
#include "solver_fixture.h"

namespace zelk::test {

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

inline Sym laplacian2d(int m) {  // 5-point grid, shifted to be well conditioned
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

inline Sym denseSpd(int n) {  // one supernode
  Sym a;
  a.n = n;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) a.add(i, j, i == j ? n + 1.0 : std::sin(1.0 + i * 0.7 + j * 1.3));
  return a;
}

inline Sym arrow(int n) {  // every column joins the last: n-1 leaves under one root
  Sym a;
  a.n = n;
  for (int i = 0; i < n - 1; ++i) {
    a.add(i, i, 2.0 + (i % 3));
    a.add(n - 1, i, 0.5);
  }
  a.add(n - 1, n - 1, n);
  return a;
}

inline Sym forest() {  // two separate grids and loose diagonal entries: several roots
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

inline Sym diagonal(int n) {
  Sym a;
  a.n = n;
  for (int i = 0; i < n; ++i) a.add(i, i, 1.0 + i);
  return a;
}

// Elasticity of an irregular box of hexahedra, bottom face held.
inline Sym hexCube(int m) {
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
  cholmod_factor* symbolic = nullptr;  // the analysis before the factorisation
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
    symbolic = cholmod_l_copy_factor(L, &c);
    cholmod_l_factorize(A, L, &c);
  }
  ~Factor() {
    rt::FpTrapsOff off;
    cholmod_l_free_factor(&L, &c);
    cholmod_l_free_factor(&symbolic, &c);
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

inline double maxAbs(const std::vector<double>& v) {
  double m = 0.0;
  for (double t : v) m = std::max(m, std::fabs(t));
  return m;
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

}  // namespace zelk::test
