// Small dense algebra for the shell element tests: eigenvalues of a
// symmetric matrix, a linear solve, and the laminate matrices of one
// isotropic layer.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "shell/element/element_matrices.h"

extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info, std::size_t, std::size_t);

namespace zelk::testsupport {

// Eigenvalues, ascending, of the symmetric n x n matrix A (column-major).
inline std::vector<double> eigenvalues(std::vector<double> A, int n) {
  std::vector<double> w(n);
  int lwork = 10 * n, info = 0;
  std::vector<double> work(lwork);
  dsyev_("N", "U", &n, A.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
  return w;
}

// Solves A x = b (n x n, column-major) by elimination with row pivoting.
inline std::vector<double> solve(std::vector<double> A, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  auto a = [&](int i, int j) -> double& { return A[i + static_cast<std::size_t>(n) * j]; };
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a(i, k)) > std::fabs(a(p, k))) p = i;
    for (int j = 0; j < n; ++j) std::swap(a(k, j), a(p, j));
    std::swap(b[k], b[p]);
    for (int i = k + 1; i < n; ++i) {
      const double f = a(i, k) / a(k, k);
      for (int j = k; j < n; ++j) a(i, j) -= f * a(k, j);
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(n);
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < n; ++j) s -= a(i, j) * x[j];
    x[i] = s / a(i, i);
  }
  return x;
}

// Membrane and bending laminate matrices of one isotropic layer.
struct Laminate {
  ShMat3 A, D, zero;
};
inline Laminate isotropic(double E, double nu, double t) {
  Laminate L;
  const double c = E / (1.0 - nu * nu);
  ShMat3 Q;
  Q(1, 1) = Q(2, 2) = c;
  Q(1, 2) = Q(2, 1) = nu * c;
  Q(3, 3) = E / (2.0 * (1.0 + nu));
  for (int k = 0; k < 9; ++k) {
    L.A.a[k] = Q.a[k] * t;
    L.D.a[k] = Q.a[k] * t * t * t / 12.0;
  }
  return L;
}

inline ShXY triangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  ShXY xy;
  xy(1, 1) = x1, xy(1, 2) = y1, xy(2, 1) = x2, xy(2, 2) = y2, xy(3, 1) = x3, xy(3, 2) = y3;
  return xy;
}

// Dense stiffness of a flat mesh in the XY plane (element axes = global
// axes), 6 degrees of freedom per node in nodal order.
inline std::vector<double> assemble(const std::vector<std::array<double, 2>>& nodes,
                                    const std::vector<std::array<int, 3>>& elems, const Laminate& lam,
                                    double t) {
  const int n = 6 * static_cast<int>(nodes.size());
  std::vector<double> K(static_cast<std::size_t>(n) * n, 0.0);
  for (const auto& e : elems) {
    const ShXY xy = triangle(nodes[e[0]][0], nodes[e[0]][1], nodes[e[1]][0], nodes[e[1]][1], nodes[e[2]][0],
                             nodes[e[2]][1]);
    ShMat18 KE;
    DKTOPTKMAT(xy, t, lam.A, lam.D, lam.zero, KE);
    DKTOPTEXPANSTIFFMAT(KE);
    for (int a = 0; a < 3; ++a)
      for (int i = 1; i <= 6; ++i)
        for (int b = 0; b < 3; ++b)
          for (int j = 1; j <= 6; ++j)
            K[(6 * e[a] + i - 1) + static_cast<std::size_t>(n) * (6 * e[b] + j - 1)] +=
                KE(6 * a + i, 6 * b + j);
  }
  return K;
}

// Solves K u = f with the degrees of freedom in `fixed` prescribed to the
// values u holds there; returns the full u.
inline std::vector<double> solveWithPrescribed(const std::vector<double>& K, std::vector<double> u,
                                               const std::vector<double>& f, const std::vector<bool>& fixed) {
  const int n = static_cast<int>(u.size());
  std::vector<int> freeDofs;
  for (int i = 0; i < n; ++i)
    if (!fixed[i]) freeDofs.push_back(i);
  const int m = static_cast<int>(freeDofs.size());
  std::vector<double> A(static_cast<std::size_t>(m) * m), b(m);
  for (int r = 0; r < m; ++r) {
    b[r] = f[freeDofs[r]];
    for (int j = 0; j < n; ++j)
      if (fixed[j]) b[r] -= K[freeDofs[r] + static_cast<std::size_t>(n) * j] * u[j];
    for (int c = 0; c < m; ++c)
      A[r + static_cast<std::size_t>(m) * c] = K[freeDofs[r] + static_cast<std::size_t>(n) * freeDofs[c]];
  }
  const std::vector<double> x = solve(A, b);
  for (int r = 0; r < m; ++r) u[freeDofs[r]] = x[r];
  return u;
}

}  // namespace zelk::testsupport
