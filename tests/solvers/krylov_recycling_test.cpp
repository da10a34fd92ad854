// Conjugate gradients with a recycled space: every answer meets the
// stopping test on the true residual; the Ritz vectors of one solution take
// the eigenvalues a softened zone pulls out of the spectrum away from the
// next one; a system met before is solved by the start; and the iterations
// give the same bits on any thread count.
#include "solvers/cholesky/krylov_recycling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zelk::test {
namespace {

using solv::CgSystem;
using solv::RecycledSpace;

// A 7-point grid of m^3 nodes, strongly grounded (diagonal 12, the Jacobi
// preconditioner M = 12 I giving a spectrum in [0.5, 1.5]), with the nodes
// of a small zone softened: A = S B S, S = `soft` there and 1 elsewhere.
// Each softened node pulls one eigenvalue of M^-1 A down to about soft^2.
struct SoftZone {
  int m, n;
  std::vector<int> ia, ja;
  std::vector<double> a;
  SoftZone(int m_, double soft) : m(m_), n(m_ * m_ * m_) {
    auto scale = [&](int i, int j, int k) {
      return i >= 3 && i < 5 && j >= 4 && j < 6 && k >= 5 && k < 7 ? soft : 1.0;
    };
    ia.push_back(1);
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
          const double s = scale(i, j, k);
          auto entry = [&](int ii, int jj, int kk, double v) {
            if (ii < 0 || jj < 0 || kk < 0 || ii >= m || jj >= m || kk >= m) return;
            ja.push_back(1 + ii + m * (jj + m * kk));
            a.push_back(s * v * scale(ii, jj, kk));
          };
          entry(i, j, k - 1, -1.0);
          entry(i, j - 1, k, -1.0);
          entry(i - 1, j, k, -1.0);
          entry(i, j, k, 12.0);
          entry(i + 1, j, k, -1.0);
          entry(i, j + 1, k, -1.0);
          entry(i, j, k + 1, -1.0);
          ia.push_back(static_cast<int>(ja.size()) + 1);
        }
  }
  void times(const double* x, double* y) const {
    for (int r = 0; r < n; ++r) {
      double t = 0.0;
      for (int p = ia[r] - 1; p < ia[r + 1] - 1; ++p) t += a[p] * x[ja[p] - 1];
      y[r] = t;
    }
  }
  CgSystem system(int threads) const {
    return {a.data(), ia.data(), ja.data(), n, threads, [this](double* r, double* z) {
              for (int i = 0; i < n; ++i) z[i] = r[i] / 12.0;
              return true;
            }};
  }
  double relativeResidual(const std::vector<double>& b, const std::vector<double>& x) const {
    std::vector<double> ax(b.size());
    times(x.data(), ax.data());
    double r = 0.0, s = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
      r += (b[i] - ax[i]) * (b[i] - ax[i]);
      s += b[i] * b[i];
    }
    return std::sqrt(r / s);
  }
};

std::vector<double> load(int n, double phase) {
  std::vector<double> b(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) b[i] = std::sin(phase * (i + 1)) + 0.3 * std::cos(0.01 * i);
  return b;
}

constexpr double kTolerance = 1.0e-10;

// 35^3 equations: past the size from which the vector work goes on the team.
constexpr int kEdge = 35;

struct Outcomes {
  std::vector<int> iterations;
  std::vector<std::vector<double>> solutions;
};

// Three systems on one preconditioner, each zone a little softer than the
// last, then the second system again.
Outcomes sequence(int ritz, int solutions, int threads) {
  const SoftZone zones[] = {SoftZone(kEdge, 0.05), SoftZone(kEdge, 0.045), SoftZone(kEdge, 0.04)};
  RecycledSpace space(ritz, solutions);
  Outcomes run;
  const int order[] = {0, 1, 2, 1};
  const double phases[] = {0.37, 0.71, 1.13, 0.71};
  for (int s = 0; s < 4; ++s) {
    const SoftZone& zone = zones[order[s]];
    const CgSystem sys = zone.system(threads);
    const std::vector<double> b = load(zone.n, phases[s]);
    std::vector<double> x(b.size());
    space.prepare(sys);
    const RecycledSpace::Outcome out = space.solve(sys, b.data(), x.data(), kTolerance, 500, true);
    EXPECT_EQ(out.end, RecycledSpace::End::converged) << s;
    // The stopping test holds on the true residual (confirmed to 10 times it).
    EXPECT_LE(zone.relativeResidual(b, x), 10.0 * kTolerance) << s;
    space.renew(sys, x.data());
    run.iterations.push_back(out.iterations);
    run.solutions.push_back(x);
  }
  return run;
}

// The first system of the sequence on its own.
struct OneSystem {
  SoftZone zone{kEdge, 0.05};
  CgSystem sys = zone.system(1);
  std::vector<double> b = load(zone.n, 0.37);
  std::vector<double> x = std::vector<double>(b.size());
};

TEST(RecycledSpace, RitzVectorsOfASoftenedZoneShortenTheNextSolutions) {
  const Outcomes plain = sequence(0, 0, 1), ritz = sequence(8, 0, 1);
  // The first solution has nothing to recycle: the same iterations.
  EXPECT_EQ(ritz.iterations[0], plain.iterations[0]);
  // The eight eigenvalues near 0.002 cost the plain iterations about two
  // each; deflated, the rest of the spectrum ([0.5, 1.5]) is what is left.
  for (int s = 1; s < 4; ++s) EXPECT_LE(ritz.iterations[s], plain.iterations[s] - 8) << s;
}

TEST(RecycledSpace, ASystemSolvedBeforeIsSolvedByTheStart) {
  const Outcomes run = sequence(0, 4, 1);
  // The fourth system is the second one again: its solution is in the space.
  EXPECT_LE(run.iterations[3], 1);
  EXPECT_GT(run.iterations[2], 10);

  // The same solution remembered twice: the dependent copy is dropped and
  // the iterations still find it at once.
  OneSystem one;
  auto& [zone, sys, b, x] = one;
  RecycledSpace space(0, 4);
  space.prepare(sys);
  ASSERT_EQ(space.solve(sys, b.data(), x.data(), kTolerance, 500, true).end, RecycledSpace::End::converged);
  space.remember(x.data(), zone.n);
  space.remember(x.data(), zone.n);
  space.prepare(sys);
  EXPECT_EQ(space.size(), 1);
  const RecycledSpace::Outcome again = space.solve(sys, b.data(), x.data(), kTolerance, 500, true);
  EXPECT_EQ(again.end, RecycledSpace::End::converged);
  EXPECT_LE(again.iterations, 1);
  EXPECT_LE(zone.relativeResidual(b, x), 10.0 * kTolerance);
}

TEST(RecycledSpace, SameBitsOnEveryThreadCount) {
  const Outcomes one = sequence(8, 4, 1);
  for (int threads : {2, 5, 16}) {
    const Outcomes many = sequence(8, 4, threads);
    EXPECT_EQ(many.iterations, one.iterations) << threads;
    for (std::size_t s = 0; s < one.solutions.size(); ++s)
      EXPECT_EQ(std::memcmp(many.solutions[s].data(), one.solutions[s].data(),
                            one.solutions[s].size() * sizeof(double)),
                0)
          << threads << " threads, system " << s;
  }
}

// A stop the caller sets (inexact Newton) ends the iterations once the
// true residual is within it, not ten times past it as the drift allowance
// of the tolerance lets; the residual told is the true one; and a start
// already within it takes no iteration.
TEST(RecycledSpace, ACallersStopHoldsOnTheTrueResidual) {
  OneSystem one;
  auto& [zone, sys, b, x] = one;
  double bnorm = 0.0;
  for (double v : b) bnorm += v * v;
  bnorm = std::sqrt(bnorm);
  RecycledSpace space(0, 4);
  space.prepare(sys);
  const RecycledSpace::Outcome full = space.solve(sys, b.data(), x.data(), kTolerance, 500, false);
  ASSERT_EQ(full.end, RecycledSpace::End::converged);
  for (double loose : {1e-3, 1e-6}) {
    SCOPED_TRACE(loose);
    const RecycledSpace::Outcome out =
        space.solve(sys, b.data(), x.data(), kTolerance, 500, false, loose * bnorm);
    ASSERT_EQ(out.end, RecycledSpace::End::converged);
    EXPECT_LT(out.iterations, full.iterations);
    const double residual = zone.relativeResidual(b, x);
    EXPECT_LE(residual, loose);
    EXPECT_NEAR(out.residual / out.bnorm, residual, 1e-12);
    EXPECT_NEAR(out.bnorm, bnorm, 1e-12 * bnorm);
  }
  // The solution remembered: the start solves the system.
  space.remember(x.data(), zone.n);
  space.prepare(sys);
  const RecycledSpace::Outcome again =
      space.solve(sys, b.data(), x.data(), kTolerance, 500, true, 1e-3 * bnorm);
  EXPECT_EQ(again.end, RecycledSpace::End::converged);
  EXPECT_EQ(again.iterations, 0);
  EXPECT_LE(zone.relativeResidual(b, x), 1e-3);
}

TEST(RecycledSpace, GivenUpWhenTheBudgetWillNotDo) {
  OneSystem one;
  auto& [zone, sys, b, x] = one;
  RecycledSpace space(8, 4);
  space.prepare(sys);
  const RecycledSpace::Outcome out = space.solve(sys, b.data(), x.data(), kTolerance, 8, true);
  EXPECT_EQ(out.end, RecycledSpace::End::givenUp);
  EXPECT_LE(out.iterations, 8);
}

// The product by runs of rows with the same columns (a node's equations
// read on one pass over their column indices) gives each row the bits of
// its plain sum in column order, wherever the rows are cut: runs of one to
// five rows, a zero row, and cuts inside runs.
TEST(RecycledSpace, ProductByRunsOfRowsGivesEachRowItsPlainSum) {
  // Nodes with 1 .. 5 equations each, coupled to their neighbours in a
  // chain; node 3's equations have no entry at all.
  const int dofs[] = {3, 1, 2, 4, 5, 3, 3, 2};
  const int nodes = 8;
  std::vector<int> first{0};
  for (int d : dofs) first.push_back(first.back() + d);
  const int n = first.back();
  std::vector<int> ia{1}, ja;
  std::vector<double> a;
  for (int v = 0; v < nodes; ++v)
    for (int e = first[v]; e < first[v + 1]; ++e) {
      if (v != 3)
        for (int u = std::max(v - 1, 0); u <= std::min(v + 1, nodes - 1); ++u)
          if (u != 3)
            for (int c = first[u]; c < first[u + 1]; ++c) {
              ja.push_back(c + 1);
              a.push_back(std::sin(1.7 * e + 0.3 * c) * std::pow(10.0, (e * 7 + c * 3) % 9 - 4));
            }
      ia.push_back(static_cast<int>(ja.size()) + 1);
    }
  const std::vector<int> runs = solv::sameColumnRuns(ia.data(), ja.data(), n);
  // A run per node (node 3's empty rows too: their neighbours' are not).
  EXPECT_EQ(runs, first);

  std::vector<double> dense(static_cast<std::size_t>(n) * n, 0.0), x(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r)
    for (int p = ia[r] - 1; p < ia[r + 1] - 1; ++p) dense[static_cast<std::size_t>(r) * n + ja[p] - 1] = a[p];
  for (int i = 0; i < n; ++i) x[i] = std::cos(0.9 * i) * std::pow(10.0, i % 5 - 2);
  std::vector<double> want(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) {
    double t = 0.0;
    for (int c = 0; c < n; ++c)
      if (dense[static_cast<std::size_t>(r) * n + c] != 0.0)
        t += dense[static_cast<std::size_t>(r) * n + c] * x[c];
    want[r] = t;
  }
  for (bool byRuns : {false, true})
    for (int cut : {1, 2, 5, 7, n}) {
      CgSystem sys{a.data(), ia.data(), ja.data(), n, 1, {}};
      if (byRuns) {
        sys.runs = runs.data();
        sys.nruns = static_cast<int>(runs.size()) - 1;
      }
      for (int i0 = 0; i0 < n; i0 += cut) {
        const int i1 = std::min(n, i0 + cut);
        std::vector<double> y(static_cast<std::size_t>(n), -1.0);  // rows of other threads: not written
        solv::multiplyRows(sys, i0, i1, x.data(), y.data());
        for (int i = 0; i < n; ++i)
          if (i >= i0 && i < i1)
            EXPECT_EQ(std::memcmp(&y[i], &want[i], sizeof(double)), 0)
                << byRuns << " cut " << cut << " row " << i;
          else
            EXPECT_EQ(y[i], -1.0) << byRuns << " rows " << i0 << " to " << i1 << " wrote row " << i;
      }
    }
}

}  // namespace
}  // namespace zelk::test
