// Multi-threaded forward and back solves on CHOLMOD's supernodal L L^T
// factor: x = A^-1 b with A = P^T L L^T P, read from the factor's own arrays.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct cholmod_factor_struct;

namespace zelk::solv {

// Sizes that shape the parallel work. The defaults suit large factors; the
// tests shrink them so that small factors reach every path.
struct SupernodalTuning {
  int threadCap = 16;               // the most threads a solve runs on
  int subtreesPerThread = 2;        // the tree is cut until no lower subtree holds more than
                                    // 1 / (subtreesPerThread x threadCap) of the factor
  int block = 256;                  // rows and columns of the tiles of a panel shared by threads
  long parallelEntries = 1L << 16;  // a top supernode with fewer entries is done by one thread
};

class SupernodalSolve {
 public:
  SupernodalSolve();
  ~SupernodalSolve();
  SupernodalSolve(const SupernodalSolve&) = delete;
  SupernodalSolve& operator=(const SupernodalSolve&) = delete;

  // Plans the solves on the factor's structure, which a symbolic factor
  // has already: the plan serves every factorisation of one analysis. False
  // (and nothing kept) when the factor is not supernodal with 64-bit
  // indices, or when the rows below a supernode are not all among its
  // parent's columns and rows: CHOLMOD's own solve must serve then. The
  // factor must outlive the plan and keep its structure. plan() reads the
  // structure alone (a factorisation may fill the values meanwhile);
  // prepare() binds a numeric factor at once.
  bool plan(const cholmod_factor_struct* L, const SupernodalTuning& tuning = {});
  bool prepare(const cholmod_factor_struct* L, const SupernodalTuning& tuning = {});
  bool ready() const { return plan_ != nullptr; }
  void release();
  // The values of a factorisation into the planned factor: false when L is
  // not a numeric supernodal L L^T of doubles, or not the structure planned
  // (a new plan must be made then). Drops the single-precision copy.
  bool bind(const cholmod_factor_struct* L);
  bool bound() const;
  // Before the factor's values change: the copy goes, the plan stays.
  void dropValues();

  // x = P^T L^-T L^-1 P b on `threads` threads (b and x may be the same); bound values.
  void solve(const double* b, double* x, int threads);

  // A copy of the factor's values rounded to single precision, made on
  // `threads` threads: half the bytes a solve streams. False (no copy) when
  // there is no room for it, or a value or pivot is beyond a float's range.
  // Needs bound values; the copy goes with them (bind, dropValues).
  bool keepSingle(int threads);
  // In place of that copy, values factorised in single precision in the
  // factor's own layout (L->xsize floats from singleValues, whose upper
  // triangles of the diagonal blocks are zero), taken over and laid out
  // for the solves on `threads` threads; the factor's double values are not
  // read again. False (values freed, no copy) when a value or pivot is
  // beyond a float's range or there is no room for the laying out.
  bool adoptSingle(float* values, int threads);
  // The copy's values handed over (to be factorised into anew, or freed
  // by std::free); null when there is no copy.
  float* releaseSingle();
  bool hasSingle() const;
  // The solve above on the copy, the sums in double: the exact solve of the
  // rounded factor, a preconditioner for conjugate gradients.
  void solveSingle(const double* b, double* x, int threads);

  // The cut of the tree: independent lower subtrees, supernodes above them.
  std::size_t subtrees() const;
  std::size_t topSupernodes() const;
  double factorEntries() const;
  // Values a sweep of the single-precision copy reads (each panel from its
  // diagonal down): a quarter of its bytes.
  double sweepValues() const;

 private:
  struct Plan;
  std::unique_ptr<Plan> plan_;
};

// Room for `count` single-precision values of a factor on huge pages where
// the system gives them, uninitialised; freed by std::free; null when refused.
float* singleValues(std::size_t count);

// The structure of a supernodal factor both plans read (CHOLMOD's arrays,
// 64-bit indices): supernode s holds columns super[s] .. super[s+1]-1 and
// the rows ls[pi[s] .. pi[s+1]).
struct SupernodalShape {
  std::int64_t n = 0;
  int nsuper = 0;
  const std::int64_t *super = nullptr, *pi = nullptr, *ls = nullptr;
  std::int64_t nscol(int s) const { return super[s + 1] - super[s]; }
  std::int64_t nsrow(int s) const { return pi[s + 1] - pi[s]; }
};
// L's structure into `shape`: false (shape untouched) when L is not
// supernodal with 64-bit indices, or has none or more than `mostSupernodes`.
bool readShape(const cholmod_factor_struct* L, std::size_t mostSupernodes, SupernodalShape& shape);

// The tuning's thread cap, subtrees per thread and block, each at least 1.
template <class Tuning>
Tuning atLeastOne(Tuning t) {
  t.threadCap = std::max(t.threadCap, 1);
  t.subtreesPerThread = std::max(t.subtreesPerThread, 1);
  t.block = std::max(t.block, 1);
  return t;
}

// The supernodal elimination tree of a factor cut for threads: independent
// lower subtrees, each of at most 1 / parts of the total weight (a weight
// per supernode, summed over a subtree), and the supernodes above them.
struct TreeCut {
  std::vector<int> parent;                      // per supernode, -1 at a root
  std::vector<int> subtreeStart, subtreeNodes;  // subtrees (largest first), each's supernodes ascending
  std::vector<int> top;                         // supernodes above the cut, ascending
};
TreeCut cutTree(const cholmod_factor_struct* L, const std::vector<double>& weight, int parts);

// Threads for a run of solves on a factor of `entries` stored values: a
// count forced by setSolverThreads or ZELK_BLAS_THREADS, else the
// processors free now (at most 16), one for a small factor.
int solveThreadCount(double entries);

// First row (0-based) of part `part` of `parts` of a compressed-row matrix
// (one-based IA of N + 1 entries) cut into runs of rows holding about the
// same count of entries; N for part == parts.
int rowSplit(const int* IA, int N, int part, int parts);

}  // namespace zelk::solv
