// Deflated preconditioned conjugate gradients (the start on the Galerkin
// solution in span W, search directions kept A-orthogonal to W), with W
// renewed after each solution by a Rayleigh-Ritz step of M^-1 A on W and
// the solution's preconditioned residuals. W is M-orthonormal and the
// residuals are M-orthogonal to it and to each other, so the Ritz problem is
// a plain symmetric one whose matrix comes from W^T A W, the recurrence's
// scalars and z_j's coefficients in W.
//
// Every sum over the equations goes by chunks of fixed rows, added in the
// chunks' order: the iterations give the same bits on any thread count.
#include "solvers/cholesky/krylov_recycling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "runtime/team.h"
#include "solvers/cholesky/supernodal_solve.h"

extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info, std::size_t, std::size_t);

namespace zelk::solv {

using rt::Members;
using rt::runOnTeam;
namespace {

constexpr int kChunk = 4096;           // equations per chunk of the sums
constexpr int kOneThread = 40000;      // equations below which the vector work stays on one thread
constexpr int kProductOnTeam = 20000;  // matrix entries from which a product goes on the team
constexpr int kMostVectors = 32;       // Ritz vectors at most
constexpr int kMostSolutions = 8;      // earlier solutions at most
constexpr int kMostHarvested = 40;     // preconditioned residuals kept of a solution
constexpr int kRateFrom = 3;           // iterations before the residual's rate is trusted

int chunkCount(int n) { return (n + kChunk - 1) / kChunk; }

// f(i0, i1, c) for the rows i0 .. i1 - 1 of each chunk c, on the team: a
// pass over the vectors alone from kOneThread equations, one with a
// product by the matrix from kProductOnTeam entries. The chunks come from
// one counter: a thread the machine runs late finds them taken, and the
// pass does not wait for it.
template <class F>
void eachChunk(const CgSystem& sys, bool product, const F& f) {
  const int n = sys.n, nc = chunkCount(n);
  const bool team =
      sys.threads > 1 && nc > 1 && (product ? sys.IA[n] - 1 >= kProductOnTeam : n >= kOneThread);
  if (!team) {
    for (int c = 0; c < nc; ++c) f(c * kChunk, std::min(n, (c + 1) * kChunk), c);
    return;
  }
  std::atomic<int> next{0};
  runOnTeam(
      std::min(sys.threads, nc),
      [&](int, int) {
        for (int c = next.fetch_add(1, std::memory_order_relaxed); c < nc;
             c = next.fetch_add(1, std::memory_order_relaxed))
          f(c * kChunk, std::min(n, (c + 1) * kChunk), c);
      },
      Members::asAvailable);
}

// out[j] = the sum over the chunks, in their order, of parts[c * width + j].
void addParts(const std::vector<double>& parts, int n, int width, double* out) {
  std::fill(out, out + width, 0.0);
  for (int c = 0; c < chunkCount(n); ++c)
    for (int j = 0; j < width; ++j) out[j] += parts[static_cast<std::size_t>(c) * width + j];
}

// y = L^-T L^-1 c for the leading `size` columns of the Cholesky factor L
// (k x k by columns): the factor of the leading block of the matrix.
void cholSolve(const std::vector<double>& L, int k, int size, const double* c, double* y) {
  for (int i = 0; i < size; ++i) {
    double t = c[i];
    for (int j = 0; j < i; ++j) t -= L[j * k + i] * y[j];
    y[i] = t / L[i * k + i];
  }
  for (int i = size - 1; i >= 0; --i) {
    double t = y[i];
    for (int j = i + 1; j < size; ++j) t -= L[i * k + j] * y[j];
    y[i] = t / L[i * k + i];
  }
}

// The Cholesky factor of E (k x k), or the first column whose pivot is not
// clear of zero relative to its diagonal entry (the vector depends on those
// before it); -1 when factorised.
int cholesky(const std::vector<double>& E, int k, std::vector<double>& L) {
  L.assign(static_cast<std::size_t>(k) * k, 0.0);
  for (int j = 0; j < k; ++j) {
    double d = E[j * k + j];
    for (int l = 0; l < j; ++l) d -= L[l * k + j] * L[l * k + j];
    if (!(d > 1.0e-8 * E[j * k + j])) return j;
    L[j * k + j] = std::sqrt(d);
    for (int i = j + 1; i < k; ++i) {
      double t = E[j * k + i];
      for (int l = 0; l < j; ++l) t -= L[l * k + i] * L[l * k + j];
      L[j * k + i] = t / L[j * k + j];
    }
  }
  return -1;
}

}  // namespace

void multiplyRows(const CgSystem& sys, int i0, int i1, const double* x, double* y) {
  const double* A = sys.A;
  const int *IA = sys.IA, *JA = sys.JA;
  auto row = [&](int i, const int* cols) {
    const double* a = A + (IA[i] - 1);
    const int len = IA[i + 1] - IA[i];
    double t = 0.0;
    for (int p = 0; p < len; ++p) t += a[p] * x[cols[p] - 1];
    y[i] = t;
  };
  if (!sys.runs) {
    for (int i = i0; i < i1; ++i) row(i, JA + (IA[i] - 1));
    return;
  }
  // The rows of a node three at a time on one read of their columns: a
  // third of the index bytes, and three independent sums.
  int k = static_cast<int>(std::upper_bound(sys.runs, sys.runs + sys.nruns + 1, i0) - sys.runs) - 1;
  for (int i = i0; i < i1; ++k) {
    const int end = std::min(sys.runs[k + 1], i1);
    const int* cols = JA + (IA[i] - 1);
    const int len = IA[i + 1] - IA[i];
    for (; i + 3 <= end; i += 3) {
      const double *a0 = A + (IA[i] - 1), *a1 = A + (IA[i + 1] - 1), *a2 = A + (IA[i + 2] - 1);
      double t0 = 0.0, t1 = 0.0, t2 = 0.0;
      for (int p = 0; p < len; ++p) {
        const double v = x[cols[p] - 1];
        t0 += a0[p] * v;
        t1 += a1[p] * v;
        t2 += a2[p] * v;
      }
      y[i] = t0;
      y[i + 1] = t1;
      y[i + 2] = t2;
    }
    for (; i < end; ++i) row(i, cols);
  }
}

std::vector<int> sameColumnRuns(const int* IA, const int* JA, int n) {
  std::vector<int> first;
  first.reserve(static_cast<std::size_t>(n) / 3 + 2);
  for (int r = 0; r < n; ++r) {
    const int len = IA[r + 1] - IA[r];
    const bool same = r > 0 && len == IA[r] - IA[r - 1] &&
                      std::equal(JA + (IA[r] - 1), JA + (IA[r + 1] - 1), JA + (IA[r - 1] - 1));
    if (!same) first.push_back(r);
  }
  first.push_back(n);
  return first;
}

RecycledSpace::RecycledSpace(int most, int solutions)
    : most_(most), solutions_(std::min(solutions, kMostSolutions)) {}

void RecycledSpace::setMost(int most, int solutions) {
  most_ = most;
  solutions_ = std::min(solutions, kMostSolutions);
  clear();
}

void RecycledSpace::prepare(const CgSystem& sys) {
  if (sys.n != n_) clear();
  n_ = sys.n;
  while (k_ > 0) {
    const int k = k_, n = n_;
    aw_.resize(static_cast<std::size_t>(n) * k);
    // Four vectors at a time along each row (held in the first cache):
    // four independent sums per entry.
    auto rows = [&](int r0, int r1) {
      for (int i = r0; i < r1; ++i) {
        double* out = &aw_[static_cast<std::size_t>(i) * k];
        const int p0 = sys.IA[i] - 1, p1 = sys.IA[i + 1] - 1;
        int l = 0;
        for (; l + 4 <= k; l += 4) {
          double t0 = 0.0, t1 = 0.0, t2 = 0.0, t3 = 0.0;
          for (int p = p0; p < p1; ++p) {
            const double a = sys.A[p];
            const double* w = &w_[static_cast<std::size_t>(sys.JA[p] - 1) * k + l];
            t0 += a * w[0];
            t1 += a * w[1];
            t2 += a * w[2];
            t3 += a * w[3];
          }
          out[l] = t0;
          out[l + 1] = t1;
          out[l + 2] = t2;
          out[l + 3] = t3;
        }
        for (; l < k; ++l) {
          double t = 0.0;
          for (int p = p0; p < p1; ++p) t += sys.A[p] * w_[static_cast<std::size_t>(sys.JA[p] - 1) * k + l];
          out[l] = t;
        }
      }
    };
    const int width = k * k;
    parts_.resize(static_cast<std::size_t>(chunkCount(n)) * width);
    // A W, then the chunk's sums of W^T A W while its rows are in the cache;
    // each thread sums into its own array (parts of neighbouring chunks
    // share cache lines).
    eachChunk(sys, true, [&](int i0, int i1, int c) {
      rows(i0, i1);
      double e[(kMostVectors + kMostSolutions) * (kMostVectors + kMostSolutions)] = {};
      for (int i = i0; i < i1; ++i) {
        const double* w = &w_[static_cast<std::size_t>(i) * k];
        const double* aw = &aw_[static_cast<std::size_t>(i) * k];
        for (int a = 0; a < k; ++a)
          for (int b = 0; b < k; ++b) e[a * k + b] += w[a] * aw[b];
      }
      std::copy(e, e + width, &parts_[static_cast<std::size_t>(c) * width]);
    });
    e_.resize(static_cast<std::size_t>(width));
    addParts(parts_, n, width, e_.data());
    for (int a = 0; a < k; ++a)
      for (int b = 0; b < a; ++b) e_[b * k + a] = e_[a * k + b] = 0.5 * (e_[a * k + b] + e_[b * k + a]);
    const int dependent = cholesky(e_, k, l_);
    if (dependent < 0) return;
    // Drop that vector and try again on the others.
    for (int i = 0; i < n; ++i)
      for (int a = 0, b = 0; a < k; ++a)
        if (a != dependent)
          w_[static_cast<std::size_t>(i) * (k - 1) + b++] = w_[static_cast<std::size_t>(i) * k + a];
    k_ = k - 1;
    (dependent < kw_ ? kw_ : ks_) -= 1;
  }
}

void RecycledSpace::newPreconditioner() {
  const int k = k_, kw = kw_;
  if (kw == 0) return;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n_); ++i)
    for (int a = kw; a < k; ++a) w_[i * (k - kw) + a - kw] = w_[i * k + a];
  k_ = ks_;
  kw_ = 0;
}

void RecycledSpace::remember(const double* x, int n) {
  if (solutions_ == 0) return;
  if (n != n_) clear();
  n_ = n;
  const int k = k_, width = std::min(k + 1, kw_ + solutions_), drop = k + 1 - width;
  std::vector<double>& next = spare_;  // kept between calls: fresh pages are dear here
  next.resize(static_cast<std::size_t>(n) * width);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    double* t = &next[i * width];
    for (int a = 0; a < kw_; ++a) t[a] = w_[i * k + a];
    for (int a = kw_ + drop; a < k; ++a) t[a - drop] = w_[i * k + a];
    t[width - 1] = x[i];
  }
  w_.swap(next);
  ks_ = width - kw_;
  k_ = width;
}

RecycledSpace::Outcome RecycledSpace::solve(const CgSystem& sys, const double* b, double* x, double tolerance,
                                            double budget, bool harvest, double enough) {
  const int n = sys.n, k = k_, kw = kw_, nc = chunkCount(n);
  const std::size_t nn = static_cast<std::size_t>(n);
  r_.resize(nn);
  z_.resize(nn);
  p_.resize(nn);
  q_.resize(nn);
  c_.resize(static_cast<std::size_t>(k) + 1);
  std::vector<double> y(static_cast<std::size_t>(k) + 1), mu(static_cast<std::size_t>(k) + 1);
  if (harvest) {
    m_ = 0;
    if (zsRows_ != n) {
      zs_.reset(new double[kMostHarvested * nn]);  // not written here: the iterations touch what they keep
      zsRows_ = n;
    }
    rho_.clear();
    delta_.clear();
    beta_.clear();
    mu_.clear();
  }
  const double* w = w_.data();
  const double* aw = aw_.data();
  auto W = [&](int i) { return w + static_cast<std::size_t>(i) * k; };
  auto AW = [&](int i) { return aw + static_cast<std::size_t>(i) * k; };

  // u^T v and the first kb products basis^T v (basis: W or AW), into out.
  // Each thread sums into its own array: parts of neighbouring chunks share
  // cache lines.
  auto sums = [&](const double* u, const double* v, const double* basis, int kb, double* out) {
    const int width = kb + 1;
    parts_.resize(static_cast<std::size_t>(nc) * width);
    eachChunk(sys, false, [&](int i0, int i1, int c) {
      double t[kMostVectors + kMostSolutions + 1] = {};
      for (int i = i0; i < i1; ++i) {
        t[0] += u[i] * v[i];
        for (int a = 0; a < kb; ++a) t[1 + a] += basis[static_cast<std::size_t>(i) * k + a] * v[i];
      }
      std::copy(t, t + width, &parts_[static_cast<std::size_t>(c) * width]);
    });
    addParts(parts_, n, width, out);
  };

  // The start: x0 = W E^-1 W^T b over the whole space (the Galerkin
  // solution on it), whose residual is orthogonal to it.
  sums(b, b, w, k, c_.data());
  const double bnorm = std::sqrt(c_[0]);
  if (bnorm == 0.0) {
    std::fill(x, x + n, 0.0);
    return {End::converged, 0, 0.0, 0.0};
  }
  cholSolve(l_, k, k, c_.data() + 1, y.data());
  parts_.resize(static_cast<std::size_t>(nc));
  eachChunk(sys, false, [&](int i0, int i1, int c) {
    double t = 0.0;
    for (int i = i0; i < i1; ++i) {
      double tx = 0.0, tr = b[i];
      for (int a = 0; a < k; ++a) {
        tx += W(i)[a] * y[a];
        tr -= AW(i)[a] * y[a];
      }
      x[i] = tx;
      r_[i] = tr;
      t += tr * tr;
    }
    parts_[c] = t;
  });
  double r0;
  addParts(parts_, n, 1, &r0);
  r0 = k > 0 ? std::sqrt(r0) : bnorm;
  // The true residual may end up to ten times the recurrence's stop (its
  // drift at 1e-10), but not past a stop the caller set.
  const double stop = std::max(tolerance * bnorm, enough);
  const double accept = std::max(10.0 * tolerance * bnorm, enough);
  // The start's residual is the true one (A W is a product by A): a loose
  // stop may need no iteration at all.
  if (enough > 0.0 && r0 <= stop) return {End::converged, 0, bnorm, r0};

  // z = M^-1 r, rho = r^T z and mu = E^-1 (AW)^T z; p = z + beta p - W mu,
  // over the Ritz vectors only. The solutions serve the start alone: as
  // vectors of no particular eigenvalue, deflated they only push the
  // spectrum's eigenvalues into its gaps.
  double rz = 0.0;
  auto precondition = [&](bool first) {
    if (!sys.precondition(r_.data(), z_.data())) return false;
    sums(r_.data(), z_.data(), aw, kw, c_.data());
    const double rzNew = c_[0];
    const double beta = first ? 0.0 : rzNew / rz;
    rz = rzNew;
    cholSolve(l_, k, kw, c_.data() + 1, mu.data());
    double* kept = nullptr;  // z's copy, made in the pass that reads it anyway
    if (harvest && m_ < kMostHarvested) {
      kept = zs_.get() + static_cast<std::size_t>(m_) * nn;
      rho_.push_back(rz);
      beta_.push_back(beta);
      mu_.insert(mu_.end(), mu.begin(), mu.begin() + kw);
      ++m_;
    }
    eachChunk(sys, false, [&](int i0, int i1, int) {
      for (int i = i0; i < i1; ++i) {
        double t = z_[i] + beta * p_[i];
        for (int a = 0; a < kw; ++a) t -= W(i)[a] * mu[a];
        p_[i] = t;
      }
      if (kept) std::copy(z_.data() + i0, z_.data() + i1, kept + i0);
    });
    return true;
  };
  if (!precondition(true)) return {End::failed, 0};
  for (int it = 1;; ++it) {
    if (it > budget || !(rz > 0.0)) return {End::givenUp, it - 1};
    // q = A p and p^T q in one pass, each chunk's sum while its q is in the cache.
    eachChunk(sys, true, [&](int i0, int i1, int c) {
      multiplyRows(sys, i0, i1, p_.data(), q_.data());
      double t = 0.0;
      for (int i = i0; i < i1; ++i) t += p_[i] * q_[i];
      parts_[c] = t;
    });
    double pq;
    addParts(parts_, n, 1, &pq);
    if (!(pq > 0.0)) return {End::givenUp, it};  // not positive definite along p
    if (harvest && delta_.size() < rho_.size()) delta_.push_back(pq);
    const double alpha = rz / pq;
    eachChunk(sys, false, [&](int i0, int i1, int c) {
      double t = 0.0;
      for (int i = i0; i < i1; ++i) {
        x[i] += alpha * p_[i];
        r_[i] -= alpha * q_[i];
        t += r_[i] * r_[i];
      }
      parts_[c] = t;
    });
    double rr;
    addParts(parts_, n, 1, &rr);
    const double rnorm = std::sqrt(rr);
    if (rnorm > stop && it >= kRateFrom) {
      // The iterations done are spent either way: go on only while those
      // the mean rate so far promises still fit in the budget. (The rate
      // of the last few alone gives up too soon where the residual stalls
      // for a while before the iterations find the changed zone.) The rate
      // from the start's residual: the Galerkin start may leave more than
      // |b| (it is least in the energy norm, not in this one).
      const double rate = std::pow(rnorm / r0, 1.0 / it);
      if (!(rate < 1.0) || it + std::log(stop / rnorm) / std::log(rate) > budget) return {End::givenUp, it};
    }
    if (rnorm <= stop) {
      // The recurrence drifts from the true residual: confirm on it.
      eachChunk(sys, true, [&](int i0, int i1, int c) {
        multiplyRows(sys, i0, i1, x, q_.data());
        double t = 0.0;
        for (int i = i0; i < i1; ++i) {
          r_[i] = b[i] - q_[i];
          t += r_[i] * r_[i];
        }
        parts_[c] = t;
      });
      addParts(parts_, n, 1, &rr);
      if (std::sqrt(rr) <= accept) return {End::converged, it, bnorm, std::sqrt(rr)};
    }
    if (!precondition(false)) return {End::failed, it};
  }
}

void RecycledSpace::renew(const CgSystem& sys, const double* solved) {
  const int k = k_, kw = kw_, ks = ks_, m = static_cast<int>(delta_.size()), K = kw + m, n = n_;
  if (n != sys.n) {
    clear();
    return;
  }
  // The Ritz matrix on [W, z_j / sqrt(rho_j)]: W^T A W; W^T A z_j = E mu_j;
  // z_j = p_j - beta_j p_{j-1} + W mu_j with the p_j A-orthogonal to each
  // other and to W (W the Ritz vectors alone, E their block).
  std::vector<double> G(static_cast<std::size_t>(K) * K, 0.0), Emu(static_cast<std::size_t>(m) * kw, 0.0),
      s(static_cast<std::size_t>(m));
  for (int a = 0; a < kw; ++a)
    for (int b = 0; b < kw; ++b) G[static_cast<std::size_t>(b) * K + a] = e_[b * k + a];
  for (int j = 0; j < m; ++j) {
    s[j] = 1.0 / std::sqrt(rho_[j]);
    for (int a = 0; a < kw; ++a) {
      double t = 0.0;
      for (int b = 0; b < kw; ++b) t += e_[b * k + a] * mu_[static_cast<std::size_t>(j) * kw + b];
      Emu[static_cast<std::size_t>(j) * kw + a] = t;
      if (a < kw)
        G[static_cast<std::size_t>(kw + j) * K + a] = G[static_cast<std::size_t>(a) * K + kw + j] = t * s[j];
    }
  }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i <= j; ++i) {
      double t = 0.0;
      for (int a = 0; a < kw; ++a)
        t += mu_[static_cast<std::size_t>(i) * kw + a] * Emu[static_cast<std::size_t>(j) * kw + a];
      if (i == j) t += delta_[j] + (j > 0 ? beta_[j] * beta_[j] * delta_[j - 1] : 0.0);
      if (i == j - 1) t -= beta_[j] * delta_[j - 1];
      G[static_cast<std::size_t>(j + kw) * K + i + kw] = G[static_cast<std::size_t>(i + kw) * K + j + kw] =
          t * s[i] * s[j];
    }
  const int keep = std::min({most_, K, kMostVectors});
  std::vector<double> Y(static_cast<std::size_t>(K) * std::max(keep, 1));
  if (keep > 0) {
    std::vector<double> theta(static_cast<std::size_t>(K));
    int lwork = -1, info = 0;
    double query = 0.0;
    dsyev_("V", "U", &K, G.data(), &K, theta.data(), &query, &lwork, &info, 1, 1);
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<std::size_t>(std::max(lwork, 1)));
    dsyev_("V", "U", &K, G.data(), &K, theta.data(), work.data(), &lwork, &info, 1, 1);
    if (info != 0) {
      clear();
      return;
    }
    // The lowest Ritz values: where a softened tangent takes the spectrum.
    for (int l = 0; l < keep; ++l)
      for (int a = 0; a < K; ++a)
        Y[static_cast<std::size_t>(a) * keep + l] =
            G[static_cast<std::size_t>(l) * K + a] * (a < kw ? 1.0 : s[a - kw]);
  }
  // The solutions: the latest last.
  const int ksNext = std::min(solutions_, ks + 1), width = keep + ksNext, fromOld = ksNext - 1;
  std::vector<double>& next = spare_;  // kept between calls: fresh pages are dear here
  next.resize(static_cast<std::size_t>(n) * width);
  eachChunk(sys, false, [&](int i0, int i1, int) {
    for (int i = i0; i < i1; ++i) {
      // Pointers, not element references: with no vectors kept w_ is empty.
      double* t = next.data() + static_cast<std::size_t>(i) * width;
      const double* w = w_.data() + static_cast<std::size_t>(i) * k;
      std::fill(t, t + keep, 0.0);
      for (int a = 0; a < K; ++a) {
        const double v = a < kw ? w[a] : zs_[static_cast<std::size_t>(a - kw) * n + i];
        const double* ya = &Y[static_cast<std::size_t>(a) * keep];
        for (int l = 0; l < keep; ++l) t[l] += v * ya[l];
      }
      for (int l = 0; l < fromOld; ++l) t[keep + l] = w[k - fromOld + l];
      if (ksNext > 0) t[width - 1] = solved[i];
    }
  });
  w_.swap(next);
  kw_ = keep;
  ks_ = ksNext;
  k_ = width;
}

}  // namespace zelk::solv
