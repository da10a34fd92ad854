// The blocked LU of a band stored by columns against Gaussian elimination
// without exchanges on the same matrix held dense: the factors and the
// solution agree to round-off for narrow bands (done column by column),
// wide ones (blocked, with a last step shorter than the others), unequal
// sides, and a band as wide as the matrix.
#include "solvers/family/band_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace zelk::test {
namespace {

struct Dense {
  int n;
  std::vector<double> a;  // column-major
  double& operator()(int i, int j) { return a[i + static_cast<std::size_t>(j) * n]; }
};

// An unsymmetric band with a dominant diagonal, so that elimination without
// exchanges is stable and the reference is exact to round-off.
Dense randomBand(int n, int kl, int ku, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Dense d{n, std::vector<double>(static_cast<std::size_t>(n) * n, 0.0)};
  for (int j = 0; j < n; ++j)
    for (int i = std::max(0, j - ku); i <= std::min(n - 1, j + kl); ++i) d(i, j) = u(g);
  for (int i = 0; i < n; ++i) d(i, i) = (kl + ku + 2) * (1.5 + u(g));
  return d;
}

void denseLU(Dense& d) {
  for (int k = 0; k < d.n; ++k) {
    for (int i = k + 1; i < d.n; ++i) d(i, k) /= d(k, k);
    for (int j = k + 1; j < d.n; ++j)
      for (int i = k + 1; i < d.n; ++i) d(i, j) -= d(i, k) * d(k, j);
  }
}

TEST(ColumnBandLU, FactorsAndSolutionMatchDenseElimination) {
  struct Case {
    int n, kl, ku;
  };
  const Case cases[] = {
      {1, 0, 0},       {9, 2, 3},        // column by column
      {300, 40, 40},                     // blocked, last step short
      {257, 70, 70},   {200, 20, 33},    // unequal sides
      {90, 89, 89},                      // the whole matrix
      {130, 64, 64},                     // steps of 32 columns, the last short
      {600, 150, 150}, {420, 200, 140},  // wider bands, unequal sides
  };
  for (const Case& c : cases) {
    Dense d = randomBand(c.n, c.kl, c.ku, 7u + c.n);
    const long ld = c.kl + c.ku + 2;  // one spare row, as the beam sizing leaves
    std::vector<double> ab(static_cast<std::size_t>(ld) * c.n, 0.0), diag(c.n);
    auto at = [&](int i, int j) -> double& { return ab[c.ku + i - j + static_cast<std::size_t>(j) * ld]; };
    for (int j = 0; j < c.n; ++j)
      for (int i = std::max(0, j - c.ku); i <= std::min(c.n - 1, j + c.kl); ++i) at(i, j) = d(i, j);
    for (int i = 0; i < c.n; ++i) diag[i] = d(i, i);
    std::vector<double> x(c.n), b(c.n, 0.0);
    for (int i = 0; i < c.n; ++i) x[i] = std::sin(1.0 + i);
    for (int j = 0; j < c.n; ++j)
      for (int i = 0; i < c.n; ++i) b[i] += d(i, j) * x[j];

    ASSERT_EQ(solv::factorColumnBand(ab.data(), ld, c.n, c.kl, c.ku, diag.data(), 1e-11), -1) << c.n;
    denseLU(d);
    double big = 0.0, err = 0.0;
    for (int j = 0; j < c.n; ++j)
      for (int i = std::max(0, j - c.ku); i <= std::min(c.n - 1, j + c.kl); ++i) {
        big = std::max(big, std::fabs(d(i, j)));
        err = std::max(err, std::fabs(at(i, j) - d(i, j)));
      }
    EXPECT_LE(err, 1e-13 * big) << c.n << " " << c.kl << " " << c.ku;
    // The spare row and the corner outside the band are never written.
    for (int j = 0; j < c.n; ++j) EXPECT_EQ(ab[ld - 1 + static_cast<std::size_t>(j) * ld], 0.0);

    solv::lowerColumnBand(ab.data(), ld, c.n, c.kl, c.ku, b.data());
    solv::upperColumnBand(ab.data(), ld, c.n, c.ku, b.data());
    for (int i = 0; i < c.n; ++i) ASSERT_NEAR(b[i], x[i], 1e-12) << c.n << " row " << i;
  }
}

TEST(ColumnBandLU, ReportsTheFirstLostPivot) {
  // A chain of unit springs with nothing holding it: the last pivot is
  // zero. With its last diagonal doubled the chain is held.
  const int n = 40, kl = 20, ku = 20;
  const long ld = kl + ku + 1;
  for (int held = 0; held <= 1; ++held) {
    std::vector<double> ab(static_cast<std::size_t>(ld) * n, 0.0), diag(n);
    auto at = [&](int i, int j) -> double& { return ab[ku + i - j + static_cast<std::size_t>(j) * ld]; };
    for (int e = 0; e + 1 < n; ++e) {
      at(e, e) += 1.0;
      at(e + 1, e + 1) += 1.0;
      at(e, e + 1) -= 1.0;
      at(e + 1, e) -= 1.0;
    }
    if (held) at(n - 1, n - 1) += 1.0;
    for (int i = 0; i < n; ++i) diag[i] = at(i, i);
    EXPECT_EQ(solv::factorColumnBand(ab.data(), ld, n, kl, ku, diag.data(), 1e-11), held ? -1 : n - 1);
  }
}

}  // namespace
}  // namespace zelk::test
