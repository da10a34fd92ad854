// Numeric supernodal L L^T factorisation into CHOLMOD's own factor, on our
// threads: independent lower subtrees of the supernodal tree in parallel,
// the large supernodes above them in tiles shared by the threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct cholmod_sparse_struct;
struct cholmod_factor_struct;
struct cholmod_common_struct;

namespace zelk::solv {

// Sizes that shape the parallel work. The defaults suit large factors; the
// tests shrink them so that small factors reach every path.
struct FactorTuning {
  int threadCap = 16;              // the most threads the cut of the tree is planned for
  int subtreesPerThread = 4;       // no lower subtree holds more than 1 / (this x threadCap) of the work
  int block = 384;                 // rows and columns of the tiles of a shared supernode
  double sharedEntries = 1 << 18;  // a supernode of at least this many values is done in tiles
};

class SupernodalFactor {
 public:
  SupernodalFactor();
  ~SupernodalFactor();
  SupernodalFactor(const SupernodalFactor&) = delete;
  SupernodalFactor& operator=(const SupernodalFactor&) = delete;

  // Plans the factorisation of A (lower triangle stored, packed, 64-bit
  // indices, real) on the supernodal symbolic factor L of its analysis.
  // False (nothing kept) when either is of another kind: CHOLMOD's own
  // factorisation must serve then. A's pattern and L's structure must stay
  // as they are while the plan is kept.
  bool prepare(const cholmod_sparse_struct* A, const cholmod_factor_struct* L,
               const FactorTuning& tuning = {});
  bool ready() const { return plan_ != nullptr; }
  void release();

  // The first part of the plan, A permuted to the factor's order, needs the
  // ordering alone: made beside an analysis that keeps `perm` as it is
  // (no postordering), the next prepare takes it when L's ordering is perm.
  // On `threads` threads of its own (0: by the matrix's size).
  void permuteAhead(const cholmod_sparse_struct* A, const std::int64_t* perm, int threads = 0);

  // L = chol(P A P^T) with the current values of A, on `threads` threads
  // (single-threaded BLAS in each). As cholmod_l_factorize: L becomes a
  // numeric supernodal L L^T; when A is not positive definite, L->minor is
  // the first column whose pivot failed and c->status CHOLMOD_NOT_POSDEF.
  // False when L's values could not be allocated. The values are the same
  // on any count of threads.
  bool factorize(const cholmod_sparse_struct* A, cholmod_factor_struct* L, cholmod_common_struct* c,
                 int threads);

  // The same factorisation in single precision (sgemm, ssyrk, strsm,
  // spotrf), into `values`: L->xsize floats in L's layout, whose upper
  // triangles of the diagonal blocks it zeroes; L's structure alone is read.
  // The first column whose pivot failed, L->n when none; values beyond a
  // float's range come out infinite or not a number, for the caller to find.
  // Throws std::bad_alloc when the workspace cannot be had. The values are
  // the same on any count of threads.
  std::size_t factorizeSingle(const cholmod_sparse_struct* A, const cholmod_factor_struct* L, float* values,
                              int threads);

  // The plan's shape: lower subtrees, supernodes above them, those in tiles.
  int subtrees() const;
  int topSupernodes() const;
  int tiledSupernodes() const;

 private:
  struct Plan;
  struct Permuted;
  std::unique_ptr<Plan> plan_;
  std::unique_ptr<Permuted> permuted_;
};

}  // namespace zelk::solv
