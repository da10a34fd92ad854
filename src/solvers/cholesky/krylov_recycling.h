// Conjugate gradients on a kept factor, deflated by a subspace recycled
// from the earlier solutions on the same preconditioner.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace zelk::solv {

// What the iterations need of the system: its matrix (one-based compressed
// rows, both triangles) and z = M^-1 r (false on failure). `runs`, when
// given, holds the first row of each run of consecutive rows with the same
// columns (the equations of a node), ascending, and n at the end (nruns + 1
// values): the product reads their column indices once for the run.
struct CgSystem {
  const double* A;
  const int *IA, *JA;
  int n;
  int threads;
  std::function<bool(double* r, double* z)> precondition;
  const int* runs = nullptr;
  int nruns = 0;
};

// y = A x for the rows i0 .. i1-1 of the system's matrix, each row's sum
// taken in the order of its entries.
void multiplyRows(const CgSystem& sys, int i0, int i1, const double* x, double* y);

// The runs of consecutive rows with the same columns of a one-based
// compressed-row matrix (CgSystem::runs).
std::vector<int> sameColumnRuns(const int* IA, const int* JA, int n);

// Vectors carried from one solution to the next: approximate eigenvectors
// of M^-1 A at the low end of its spectrum, kept while the preconditioner M
// stays (where a softened tangent takes the spectrum), and the last few
// solutions, kept across factors (the first Newton iteration of a load
// increment solves for nearly the last increment's displacements). The
// iterations start from the Galerkin solution on their span and stay
// A-orthogonal to it. Each solution's iterations give the next Ritz vectors
// by a Rayleigh-Ritz step on the old ones and its own preconditioned
// residuals, from scalars the recurrence has computed already: what the
// space costs beyond the iterations is one pass over the matrix per
// solution for all its vectors, and two over the vectors per iteration.
class RecycledSpace {
 public:
  // Ritz vectors and earlier solutions kept at most (none: plain
  // preconditioned conjugate gradients).
  explicit RecycledSpace(int most = 0, int solutions = 0);
  void clear() { k_ = kw_ = ks_ = 0; }
  // A new factor: its Ritz vectors go, the solutions stay.
  void newPreconditioner();
  // A solution found otherwise (by the factor itself).
  void remember(const double* x, int n);
  int size() const { return k_; }
  int most() const { return most_; }
  int solutions() const { return solutions_; }
  void setMost(int most, int solutions);

  // For a matrix of new values: A W and the factor of W^T A W; vectors that
  // the matrix shows dependent on the others are dropped.
  void prepare(const CgSystem& sys);

  enum class End { converged, givenUp, failed };  // failed: the preconditioner's solve
  struct Outcome {
    End end;
    int iterations;
    double bnorm = 0.0, residual = 0.0;  // |b| and, when converged, the true |b - A x|
  };
  // Solves A x = b to |b - A x| <= max(tolerance |b|, enough) within
  // `budget` iterations, given up as soon as the residual's mean rate says
  // the budget will not do. `harvest` keeps what the next space is made of.
  Outcome solve(const CgSystem& sys, const double* b, double* x, double tolerance, double budget,
                bool harvest, double enough = 0.0);

  // The next space from the last harvested solution (after prepare and
  // solve on the same matrix); `solved` is that solution.
  void renew(const CgSystem& sys, const double* solved);

 private:
  int most_ = 0, solutions_ = 0;
  int n_ = 0, k_ = 0, kw_ = 0, ks_ = 0;  // k = kw Ritz vectors, then ks solutions
  std::vector<double> w_, aw_;           // n x k, by equation (the k values of an equation together)
  std::vector<double> spare_;            // the next w_
  std::vector<double> e_, l_;            // W^T A W and its Cholesky factor, k x k by columns
  std::vector<double> r_, z_, p_, q_, c_, parts_;
  // Of the harvested solution: its preconditioned residuals z_j (n each,
  // room for the most kept: pages are touched as they are written), and
  // per iteration rho_j = r_j^T z_j, delta_j = p_j^T A p_j, beta_j and mu_j
  // (k values: z_j's coefficients in W).
  std::unique_ptr<double[]> zs_;
  int zsRows_ = 0;
  std::vector<double> rho_, delta_, beta_, mu_;
  int m_ = 0;
};

}  // namespace zelk::solv
