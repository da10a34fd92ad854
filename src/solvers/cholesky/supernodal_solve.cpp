// Forward and back solves on CHOLMOD's supernodal factor, on several threads.
//
// A solve streams the whole factor twice and does two flops per value read:
// it is bound by memory, and one thread reaches a fraction of the machine's
// bandwidth. Two kinds of parallel work:
// - The lower subtrees of the supernodal elimination tree are independent:
//   each thread takes whole subtrees (largest first). A supernode's update
//   of rows inside its subtree goes straight to x; that of rows above the
//   cut (the ancestors of the subtree's root, all above the cut) goes to the
//   subtree's own sums.
// - The supernodes above the cut (the large separators of a nested
//   dissection) are cut into tiles that any thread takes; a tile waits only
//   for the tiles and supernodes it reads, so that independent branches of
//   the top of the tree run side by side, and the threads run one job per
//   solve. Forward, a supernode's updates of the rows below it go to its
//   own sums, which its parent adds, with its other children's and the
//   subtrees', in a fixed order.
// The cut and the tiles are fixed by the plan, no two threads add into the
// same value, and one thread does the same tasks in turn: the solution is
// the same to the bit on any thread count. Waiting threads spin a little,
// then sleep (futex): the machine is shared.
//
// Supernode s holds columns super[s] .. super[s+1]-1; its row indices are
// s[pi[s] .. pi[s+1]), the first nscol of them its own columns, and its
// values are the nsrow x nscol column-major block at x[px[s]].
#include "solvers/cholesky/supernodal_solve.h"

#include <fenv.h>
#include <suitesparse/cholmod.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <queue>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "runtime/clones.h"
#include "runtime/cpu_load.h"
#include "runtime/team.h"
#include "solvers/cholesky/factor_threads.h"
#include "solvers/family/solver_state.h"

namespace zelk::solv {

using rt::awaitDone;
using rt::markDone;
using rt::runOnTeam;

namespace {

using Long = SuiteSparse_long;

// ---------------------------------------------------------------------------
// Dense kernels on the columns of a block (Cols below). Built for
// AVX2 as well, chosen when the program starts.

#define ZELK_KERNEL ZELK_AVX2_CLONES
#define ZELK_INLINE inline __attribute__((always_inline))

typedef double v4 __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));

// The factor's values are doubles, or floats in the single-precision copy
// that preconditions the conjugate gradients; the sums are doubles either way.
ZELK_INLINE void load4(v4& v, const double* p) { std::memcpy(&v, p, sizeof v); }
ZELK_INLINE void load4(v4& v, const float* p) {
  v4f f;
  std::memcpy(&f, p, sizeof f);
  v = __builtin_convertvector(f, v4);
}

// The columns of a block, from row r0 and column c0 of a panel of nr rows:
// column-major, or (packed) each column from its diagonal down only, so
// that a sweep does not stream the unused upper triangle of a small
// supernode. Column k of a packed panel holds rows k..nr-1.
template <class T>
struct Cols {
  const T* a;
  Long nr;
  Long r0 = 0, c0 = 0;
  bool packed = false;
  ZELK_INLINE const T* col(Long j) const {
    const Long k = c0 + j;
    return a + (packed ? k * nr - k * (k + 1) / 2 : k * nr) + r0;
  }
  ZELK_INLINE Cols shift(Long r, Long c) const { return {a, nr, r0 + r, c0 + c, packed}; }
};

// y[0..m) -= A x, A m x n.
template <class T>
ZELK_INLINE void subtractProductT(Long m, Long n, Cols<T> A, const double* __restrict x,
                                  double* __restrict y) {
  Long j = 0;
  for (; j + 4 <= n; j += 4) {
    const T *a0 = A.col(j), *a1 = A.col(j + 1), *a2 = A.col(j + 2), *a3 = A.col(j + 3);
    const double x0 = x[j], x1 = x[j + 1], x2 = x[j + 2], x3 = x[j + 3];
    for (Long i = 0; i < m; ++i)
      y[i] -= static_cast<double>(a0[i]) * x0 + static_cast<double>(a1[i]) * x1 +
              static_cast<double>(a2[i]) * x2 + static_cast<double>(a3[i]) * x3;
  }
  for (; j < n; ++j) {
    const T* a0 = A.col(j);
    const double x0 = x[j];
    for (Long i = 0; i < m; ++i) y[i] -= static_cast<double>(a0[i]) * x0;
  }
}

// y[0..n) -= A^T x, A m x n.
template <class T>
ZELK_INLINE void subtractTransposedProductT(Long m, Long n, Cols<T> A, const double* __restrict x,
                                            double* __restrict y) {
  Long j = 0;
  for (; j + 4 <= n; j += 4) {
    const T *a0 = A.col(j), *a1 = A.col(j + 1), *a2 = A.col(j + 2), *a3 = A.col(j + 3);
    v4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
    Long i = 0;
    for (; i + 4 <= m; i += 4) {
      v4 xv, c0, c1, c2, c3;
      load4(xv, x + i);
      load4(c0, a0 + i);
      load4(c1, a1 + i);
      load4(c2, a2 + i);
      load4(c3, a3 + i);
      s0 += c0 * xv;
      s1 += c1 * xv;
      s2 += c2 * xv;
      s3 += c3 * xv;
    }
    double t0 = (s0[0] + s0[1]) + (s0[2] + s0[3]), t1 = (s1[0] + s1[1]) + (s1[2] + s1[3]);
    double t2 = (s2[0] + s2[1]) + (s2[2] + s2[3]), t3 = (s3[0] + s3[1]) + (s3[2] + s3[3]);
    for (; i < m; ++i) {
      t0 += static_cast<double>(a0[i]) * x[i];
      t1 += static_cast<double>(a1[i]) * x[i];
      t2 += static_cast<double>(a2[i]) * x[i];
      t3 += static_cast<double>(a3[i]) * x[i];
    }
    y[j] -= t0;
    y[j + 1] -= t1;
    y[j + 2] -= t2;
    y[j + 3] -= t3;
  }
  for (; j < n; ++j) {
    const T* a0 = A.col(j);
    v4 s0 = {0, 0, 0, 0};
    Long i = 0;
    for (; i + 4 <= m; i += 4) {
      v4 xv, c0;
      load4(xv, x + i);
      load4(c0, a0 + i);
      s0 += c0 * xv;
    }
    double t0 = (s0[0] + s0[1]) + (s0[2] + s0[3]);
    for (; i < m; ++i) t0 += static_cast<double>(a0[i]) * x[i];
    y[j] -= t0;
  }
}

ZELK_KERNEL void subtractProduct(Long m, Long n, Cols<double> A, const double* __restrict x,
                                 double* __restrict y) {
  subtractProductT(m, n, A, x, y);
}
ZELK_KERNEL void subtractProduct(Long m, Long n, Cols<float> A, const double* __restrict x,
                                 double* __restrict y) {
  subtractProductT(m, n, A, x, y);
}
ZELK_KERNEL void subtractTransposedProduct(Long m, Long n, Cols<double> A, const double* __restrict x,
                                           double* __restrict y) {
  subtractTransposedProductT(m, n, A, x, y);
}
ZELK_KERNEL void subtractTransposedProduct(Long m, Long n, Cols<float> A, const double* __restrict x,
                                           double* __restrict y) {
  subtractTransposedProductT(m, n, A, x, y);
}

// x = L^-1 x, L the n x n lower triangle of A.
template <class T>
void lowerSolve(Long n, Cols<T> A, double* x) {
  for (Long j0 = 0; j0 < n; j0 += 4) {
    const Long j1 = std::min(j0 + 4, n);
    for (Long j = j0; j < j1; ++j) {
      const T* a = A.col(j);
      x[j] /= static_cast<double>(a[j]);
      for (Long i = j + 1; i < j1; ++i) x[i] -= static_cast<double>(a[i]) * x[j];
    }
    if (j1 < n) subtractProduct(n - j1, j1 - j0, A.shift(j1, j0), x + j0, x + j1);
  }
}

// x = L^-T x, L the n x n lower triangle of A.
template <class T>
void lowerSolveTransposed(Long n, Cols<T> A, double* x) {
  for (Long j1 = n; j1 > 0;) {
    const Long j0 = std::max<Long>(j1 - 4, 0);
    if (j1 < n) subtractTransposedProduct(n - j1, j1 - j0, A.shift(j1, j0), x + j1, x + j0);
    for (Long j = j1 - 1; j >= j0; --j) {
      const T* a = A.col(j);
      double t = x[j];
      for (Long i = j + 1; i < j1; ++i) t -= static_cast<double>(a[i]) * x[i];
      x[j] = t / static_cast<double>(a[j]);
    }
    j1 = j0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

struct SupernodalSolve::Plan : SupernodalShape {
  const cholmod_factor* L = nullptr;
  const Long *px = nullptr, *perm = nullptr;
  const double* lx = nullptr;  // the values, once bound
  std::size_t xsize = 0;
  struct Release {
    void operator()(float* p) const { std::free(p); }
  };
  std::unique_ptr<float[], Release> single;  // the values in single precision, when kept
  bool singleRefused = false;                // a value or pivot out of a float's range: not tried again
  SupernodalTuning tuning;
  double entries = 0.0;
  Long maxBelow = 0;  // most rows of a supernode below its own columns

  // The cut: subtrees (largest first) with their supernodes in ascending
  // order, and the supernodes above them, ascending.
  std::vector<int> subtreeStart, subtreeNodes, top;
  // Per supernode in a subtree: rows below its columns that lie inside the subtree.
  std::vector<Long> inside;
  // Per subtree, the rows above the cut its supernodes update (ascending);
  // per supernode in a subtree, from sumStart[s], the position there of each
  // of its rows above the cut.
  std::vector<std::vector<Long>> sumRows;
  std::vector<Long> sumStart, sumPosition;

  // Work vectors.
  std::vector<double> y;                     // permuted right-hand side and solution
  std::vector<std::vector<double>> scratch;  // per member: panel rows
  // Per subtree: its sums for the rows above the cut, added by the parent
  // of its root so that the solution does not depend on which thread took
  // which subtree.
  std::vector<std::vector<double>> sums;

  // A solve is one list of tasks for the whole team, each waiting only for
  // tasks before it (so that the first open task can always run): the
  // subtrees' forward steps, the supernodes above the cut forward and back,
  // the subtrees' back steps. A supernode above the cut waits only for its
  // children (forward) and for the supernodes owning its rows (back).
  // Its forward step leaves its updates of the rows below it in its own
  // sums; its parent adds them, and the subtrees' sums, in the order of the
  // children, to its columns and its own sums (the rows below a supernode
  // are among its parent's columns and rows): no two threads add into the
  // same value, and the order of the additions is fixed.
  struct Top {
    int s = 0;
    bool tiled = false;
    Long diag = 0, below = 0;  // column blocks, row blocks under the triangle
    Long forwardTasks = 0, backTasks = 0;
    Long update = 0;                           // offset in `updates` of its sums for the rows below it
    Long forwardPartial = 0, backPartial = 0;  // offsets in `partial`
    Long forwardFlags = 0, backFlags = 0;      // offsets in `flags`
    Long forwardLinks = 0, backLinks = 0;      // offsets in `links`
    Long assembled = 0;                        // its children's sums added
    Long complete = 0;                         // its own sums made
    Long backDone = 0;
    Long parentBack = -1;
    Long childStart = 0, childEnd = 0;  // in `children`
    Long rowWait = 0;                   // in `rowBlockWait`
    Long tiles = 0;                     // in `tileStart`: per row block R and column block C <= R
  };
  struct Child {
    bool subtree = false;  // a subtree's sums, else a supernode above the cut
    int index = 0;
    Long done = 0;    // flag of its sums made
    Long target = 0;  // in `targets`: per sum, below nc a column of the parent, else nc + a row below
  };
  std::vector<Top> tops;        // in the order of `top`
  std::vector<Child> children;  // per top supernode, ascending
  std::vector<Long> targets;
  // The single-precision copy holds the panel of a tiled top supernode tile
  // by tile (row blocks of the triangle, then those below), each tile
  // column-major on its own (a diagonal tile packed): a tile is one run of
  // memory the prefetchers follow. Offset of tile (R, C) from px[s].
  std::vector<Long> tileStart;
  std::vector<char> topTiled;         // per supernode
  std::vector<Long> rowBlockWait;     // per row block of a top supernode, the back step its rows wait for
  std::vector<Long> subtreeBackWait;  // per subtree, the flag its back step waits for
  std::vector<int> subtreeBackOrder;  // the subtrees in the order of their back steps
  std::vector<Long> segmentStart;     // first task of each segment below, and the count at the end
  enum class Segment { subtreeForward, topForward, topBack, subtreeBack };
  std::vector<std::pair<Segment, int>> segments;
  Long subtreeDoneFlags = 0;
  std::vector<double> partial, updates;
  std::unique_ptr<std::atomic<int>[]> flags;
  std::unique_ptr<std::atomic<int>[]> left;   // per top supernode, its row blocks not yet summed
  std::unique_ptr<std::atomic<int>[]> links;  // per column block of a tiled top supernode, forward and back
  Long flagCount = 0;
  std::atomic<Long> next{0};
  const double* input = nullptr;  // of the solve under way
  double* output = nullptr;

  // The panel of a supernode outside the tiles; packed in the
  // single-precision copy.
  template <class T>
  Cols<T> values(int s) const {
    if constexpr (std::is_same_v<T, float>)
      return {single.get() + px[s], nsrow(s), 0, 0, true};
    else
      return {lx + px[s], nsrow(s)};
  }

  // Rows of row block R of a tiled top supernode: those of the triangle, then those below.
  Long blockRows(const Top& t, Long R) const {
    const Long b = tuning.block, nc = nscol(t.s);
    return R < t.diag ? std::min(b, nc - R * b) : std::min(b, nsrow(t.s) - nc - (R - t.diag) * b);
  }
  template <class T>
  Cols<T> tile(const Top& t, Long R, Long C) const {
    if constexpr (std::is_same_v<T, float>) {
      return {single.get() + px[t.s] + tileStart[t.tiles + R * t.diag + C], blockRows(t, R), 0, 0, R == C};
    } else {
      return {lx + px[t.s] + panelOffset(t, R, C), nsrow(t.s)};
    }
  }
  // Where tile (R, C) starts in the panel as the factor lays it out.
  Long panelOffset(const Top& t, Long R, Long C) const {
    const Long b = tuning.block, nc = nscol(t.s);
    return C * b * nsrow(t.s) + (R < t.diag ? R * b : nc + (R - t.diag) * b);
  }

  // --- The single-precision copy.

  // Column block c of tiled top supernode t into the copy's tiles, from its
  // panel in the factor's layout; false when a value is beyond a float's range.
  template <class From>
  bool tileColumnBlock(const Top& t, Long c, const From* panel) {
    const Long nr = nsrow(t.s), cn = std::min<Long>(tuning.block, nscol(t.s) - c * tuning.block);
    bool fine = true;
    for (Long r = c; r < t.diag + t.below; ++r) {
      const From* from = panel + panelOffset(t, r, c);
      float* to = single.get() + px[t.s] + tileStart[t.tiles + r * t.diag + c];
      const Long rn = blockRows(t, r);
      for (Long j = 0; j < cn; ++j)
        for (Long i = r == c ? j : 0; i < rn; ++i) {  // a diagonal tile packed
          const float v = static_cast<float>(from[j * nr + i]);
          fine = fine && std::isfinite(v);
          *to++ = v;
        }
    }
    return fine;
  }
  // The values outside the panels of tiled top supernodes: member's share
  // of them, as runs [from, to).
  template <class F>
  void untiledShare(int member, int members, F&& run) const {
    std::vector<std::pair<std::size_t, std::size_t>> tiledRanges;
    for (const Top& t : tops)
      if (t.tiled) tiledRanges.emplace_back(px[t.s], px[t.s + 1]);
    std::sort(tiledRanges.begin(), tiledRanges.end());
    const std::size_t size = static_cast<std::size_t>(L->xsize);
    const std::size_t k0 = size * member / members, k1 = size * (member + 1) / members;
    std::size_t k = k0;
    for (const auto& [from, to] : tiledRanges) {
      if (to <= k) continue;
      if (from >= k1) break;
      if (k < std::min(from, k1)) run(k, std::min(from, k1));
      k = std::max(k, to);
    }
    if (k < k1) run(k, k1);
  }
  // A pivot the single precision loses (below the smallest normal float,
  // which flush-to-zero makes 0) would divide by zero.
  template <class From>
  bool pivotsFit(const From* x) const {
    for (int s = 0; s < nsuper; ++s)
      for (Long j = 0; j < nscol(s); ++j)
        if (!(std::fabs(static_cast<float>(x[px[s] + j * nsrow(s) + j])) >=
              std::numeric_limits<float>::min()))
          return false;
    return true;
  }

  // Forward step of supernode s by one thread. Rows below its columns from
  // the `inside`-th on are above the cut and go to `sum`.
  template <class T>
  void forward(int s, double* x, double* work, Long keep, double* sum) const {
    const Long nc = nscol(s), nr = nsrow(s), m = nr - nc;
    const Cols<T> A = values<T>(s);
    lowerSolve(nc, A, x + super[s]);
    if (m == 0) return;
    std::fill(work, work + m, 0.0);
    subtractProduct(m, nc, A.shift(nc, 0), x + super[s], work);
    const Long* rows = ls + pi[s] + nc;
    for (Long i = 0; i < keep; ++i) x[rows[i]] += work[i];
    // Positions of rows keep.. onwards (none, and an empty table, when keep is m).
    const Long* at = sumPosition.data() + sumStart[s];
    for (Long i = keep; i < m; ++i) sum[at[i - keep]] += work[i];
  }

  // Back step of supernode s by one thread.
  template <class T>
  void back(int s, double* x, double* work) const {
    const Long nc = nscol(s), nr = nsrow(s), m = nr - nc;
    const Cols<T> A = values<T>(s);
    if (m > 0) {
      const Long* rows = ls + pi[s] + nc;
      for (Long i = 0; i < m; ++i) work[i] = x[rows[i]];
      subtractTransposedProduct(m, nc, A.shift(nc, 0), work, x + super[s]);
    }
    lowerSolveTransposed(nc, A, x + super[s]);
  }

  // Tiled by the plan, whatever the thread count: the tiles fix the order of the sums.
  bool tiled(int s) const { return nscol(s) * nsrow(s) >= tuning.parallelEntries; }
  // Laid out in tiles in the single-precision copy (the rest is packed).
  bool tiledTop(int s) const { return topTiled[s] != 0; }

  void await(Long flag) {
    if (flag >= 0) awaitDone(flags[flag]);
  }

  // The right-hand side into the columns of supernode s, and its solution
  // out, by the tasks that first and last touch them: the permutation costs
  // no pass of its own. (b and x may be one array: the permutation is a
  // bijection, so the columns read and written at once are never the same.)
  void takeIn(int s, double* x) const {
    for (Long k = super[s]; k < super[s + 1]; ++k) x[k] = input[perm ? perm[k] : k];
  }
  void putOut(int s, const double* x) const {
    for (Long k = super[s]; k < super[s + 1]; ++k) output[perm ? perm[k] : k] = x[k];
  }

  // The children's sums into the columns of top supernode `top` and into
  // its own sums, child by child.
  void assemble(const Top& top, double* x) {
    const int s = top.s;
    const Long nc = nscol(s), m = nsrow(s) - nc;
    double* xs = x + super[s];
    takeIn(s, x);
    double* u = updates.data() + top.update;
    std::fill(u, u + m, 0.0);
    for (Long c = top.childStart; c < top.childEnd; ++c) {
      const Child& child = children[c];
      awaitDone(flags[child.done]);
      const double* from;
      Long count;
      if (child.subtree) {
        from = sums[child.index].data();
        count = static_cast<Long>(sums[child.index].size());
      } else {
        const Top& below = tops[child.index];
        from = updates.data() + below.update;
        count = nsrow(below.s) - nscol(below.s);
      }
      const Long* to = targets.data() + child.target;
      for (Long q = 0; q < count; ++q) {
        if (to[q] < nc)
          xs[to[q]] += from[q];
        else
          u[to[q] - nc] += from[q];
      }
    }
  }

  // The diagonal of a tiled top supernode is one chain: a column block's
  // solve needs the tile left of its diagonal tile (forward; below it, back)
  // taken in, which needs the block before solved. A link of the chain (that
  // tile and the solve) runs on the thread that meets its last need, and
  // the links that follow on it while they can: no thread waits to be woken
  // between links. `links` counts each link's needs left.
  static bool lastNeed(std::atomic<int>& need) { return need.fetch_sub(1, std::memory_order_acq_rel) == 1; }

  // Forward links from column block q on: tile (q, q-1) into row block q
  // (the last tile it takes), the solve of its diagonal tile.
  template <class T>
  void forwardLinks(const Top& top, Long q, double* xs) {
    const Long nc = nscol(top.s), b = tuning.block, diag = top.diag;
    std::atomic<int>* blockDone = flags.get() + top.forwardFlags;
    std::atomic<int>* need = links.get() + top.forwardLinks;
    for (;;) {
      const Long q0 = q * b, qn = std::min(b, nc - q0);
      if (q > 0) subtractProduct(qn, b, tile<T>(top, q, q - 1), xs + q0 - b, xs + q0);
      lowerSolve(qn, tile<T>(top, q, q), xs + q0);
      markDone(blockDone[q]);
      if (top.below == 0 && q == diag - 1)
        markDone(flags[top.complete]);  // nothing below: the last block ends it
      if (++q == diag || !lastNeed(need[q])) return;
    }
  }

  // Forward step of top supernode `top`, its task `t`. Tasks in order: the
  // children's sums (then the chain's first links); per column block q, its
  // tiles below the chain's in the triangle (each subtracted from its row
  // block once block q is solved and the tile left of it is in: every row
  // block takes its tiles left to right, as one thread would), and the
  // products of the rows below the triangle, one per row block, into
  // `partial`; last, per row block below, the sum of its partial products
  // in the order of the column blocks, added to its sums.
  template <class T>
  void forwardTask(const Top& top, Long t, double* x, double* work) {
    const int s = top.s;
    const Long nc = nscol(s), nr = nsrow(s), m = nr - nc, b = tuning.block;
    double* xs = x + super[s];
    double* u = updates.data() + top.update;
    if (!top.tiled) {
      const Cols<T> A = values<T>(s);
      assemble(top, x);
      lowerSolve(nc, A, xs);
      if (m > 0) subtractProduct(m, nc, A.shift(nc, 0), xs, u);
      markDone(flags[top.complete]);
      return;
    }
    if (t == 0) {
      assemble(top, x);
      markDone(flags[top.assembled]);
      forwardLinks<T>(top, 0, xs);
      return;
    }
    --t;
    const Long diag = top.diag, below = top.below;
    double* partials = partial.data() + top.forwardPartial;
    std::atomic<int>* blockDone = flags.get() + top.forwardFlags;
    std::atomic<int>* productDone = blockDone + diag;
    std::atomic<int>* tileDone = productDone + diag * below;  // (k, q): tile q taken into row block k
    Long q = 0;
    for (; q < diag; ++q) {
      const Long group = std::max<Long>(diag - 2 - q, 0) + below;
      if (t < group) break;
      t -= group;
    }
    if (q == diag) {
      const Long r0 = t * b, rn = std::min(b, m - r0);
      double* sum = u + r0;
      for (Long k = 0; k < diag; ++k) {
        awaitDone(productDone[k * below + t]);
        const double* part = partials + k * m + r0;
        for (Long i = 0; i < rn; ++i) sum[i] += part[i];
      }
      if (left[&top - tops.data()].fetch_sub(1, std::memory_order_acq_rel) == 1)
        markDone(flags[top.complete]);
      return;
    }
    const Long q0 = q * b, qn = std::min(b, nc - q0), tiles = std::max<Long>(diag - 2 - q, 0);
    if (t < tiles) {
      const Long k = q + 2 + t, k0 = k * b, kn = std::min(b, nc - k0);
      awaitDone(q == 0 ? flags[top.assembled] : tileDone[k * diag + q - 1]);
      awaitDone(blockDone[q]);
      subtractProduct(kn, b, tile<T>(top, k, q), xs + q0, xs + k0);
      markDone(tileDone[k * diag + q]);
      if (k == q + 2 && lastNeed(links[top.forwardLinks + k])) forwardLinks<T>(top, k, xs);
      return;
    }
    const Long j = t - tiles, r0 = j * b, rn = std::min(b, m - r0);
    double* part = partials + q * m + r0;
    std::fill(part, part + rn, 0.0);
    awaitDone(blockDone[q]);
    subtractProduct(rn, qn, tile<T>(top, diag + j, q), xs + q0, part);
    markDone(productDone[q * below + j]);
  }

  // Back links from column block c down: tile (c+1, c) into column block c
  // (the last tile it takes), the solve of its diagonal tile.
  template <class T>
  void backLinks(const Top& top, Long c, double* x) {
    const int s = top.s;
    const Long nc = nscol(s), b = tuning.block, diag = top.diag;
    double* xs = x + super[s];
    std::atomic<int>* blockDone = flags.get() + top.backFlags;
    std::atomic<int>* need = links.get() + top.backLinks;
    for (;;) {
      const Long c0 = c * b, cn = std::min(b, nc - c0);
      if (c < diag - 1)
        subtractTransposedProduct(std::min(b, nc - c0 - b), cn, tile<T>(top, c + 1, c), xs + c0 + b, xs + c0);
      lowerSolveTransposed(cn, tile<T>(top, c, c), xs + c0);
      if (c == 0) putOut(s, x);  // the last of its column blocks
      markDone(blockDone[c]);
      if (c-- == 0 || !lastNeed(need[c])) return;
    }
  }

  // A column block's first step back: its partial sums, in the order of the row blocks.
  void gather(const Top& top, Long c, double* xs) {
    const Long nc = nscol(top.s), b = tuning.block, c0 = c * b, cn = std::min(b, nc - c0);
    const double* partials = partial.data() + top.backPartial;
    std::atomic<int>* productDone = flags.get() + top.backFlags + top.diag;
    if (top.below == 0) awaitDone(flags[top.complete]);
    for (Long q = 0; q < top.below; ++q) {
      awaitDone(productDone[c * top.below + q]);
      const double* sum = partials + q * nc + c0;
      for (Long j = 0; j < cn; ++j) xs[c0 + j] += sum[j];
    }
  }

  // Back step of top supernode `top`, its task `t`. The rows below the
  // triangle are cut into row blocks: first a task per column block and row
  // block forms that block's product into `partial` (column blocks from the
  // last) once the supernodes owning those rows are done, so that a
  // supernode of few columns over many rows still gives every thread work.
  // Then the partial sums of the chain's last two column blocks (the chain
  // starts there), and per row block r from the last, its tiles left of the
  // chain's, each subtracted from its column block once block r is solved
  // and the tile below it is in. A column block first adds its partial
  // sums, then takes its tiles from the bottom up, as one thread would.
  template <class T>
  void backTask(const Top& top, Long t, double* x, double* work) {
    const int s = top.s;
    const Long nc = nscol(s), nr = nsrow(s), m = nr - nc, b = tuning.block;
    if (!top.tiled) {
      await(m > 0 ? top.parentBack : top.complete);
      back<T>(s, x, work);
      putOut(s, x);
      markDone(flags[top.backDone]);
      return;
    }
    const Long diag = top.diag, below = top.below;
    double* xs = x + super[s];
    const Long* rows = ls + pi[s] + nc;
    double* partials = partial.data() + top.backPartial;
    std::atomic<int>* blockDone = flags.get() + top.backFlags;
    std::atomic<int>* productDone = blockDone + diag;
    std::atomic<int>* tileDone = productDone + diag * below;  // (r, c): tile r taken into column block c
    std::atomic<int>* need = links.get() + top.backLinks;
    if (t < diag * below) {
      const Long c = diag - 1 - t / below, c0 = c * b, cn = std::min(b, nc - c0), k = t % below;
      const Long r0 = k * b, rn = std::min(b, m - r0);
      awaitDone(flags[rowBlockWait[top.rowWait + k]]);
      for (Long i = 0; i < rn; ++i) work[i] = x[rows[r0 + i]];
      double* sum = partials + k * nc + c0;
      std::fill(sum, sum + cn, 0.0);
      const Cols<T> A = tile<T>(top, diag + k, c);
      subtractTransposedProduct(rn, cn, A, work, sum);
      markDone(productDone[c * below + k]);
      return;
    }
    t -= diag * below;
    if (t < std::min<Long>(diag, 2)) {
      const Long c = diag - 1 - t;
      gather(top, c, xs);
      if (lastNeed(need[c])) backLinks<T>(top, c, x);
      return;
    }
    t -= std::min<Long>(diag, 2);
    Long r = diag - 1;
    for (; t >= r - 1; --r) t -= r - 1;
    const Long c = r - 2 - t, c0 = c * b, cn = std::min(b, nc - c0);
    if (r == diag - 1)
      gather(top, c, xs);
    else
      awaitDone(tileDone[(r + 1) * diag + c]);
    awaitDone(blockDone[r]);
    subtractTransposedProduct(std::min(b, nc - r * b), cn, tile<T>(top, r, c), xs + r * b, xs + c0);
    markDone(tileDone[r * diag + c]);
    if (c == r - 2 && lastNeed(need[c])) backLinks<T>(top, c, x);
  }

  // The same partition and order of the sums on any count of threads (one
  // thread runs the tasks in turn), so that the solution is too.
  template <class T>
  void solve(const double* b, double* x, int threads) {
    threads = std::clamp(threads, 1, tuning.threadCap);
    double* v = y.data();
    input = b;
    output = x;
    for (Long k = 0; k < flagCount; ++k) flags[k].store(0, std::memory_order_relaxed);
    for (std::size_t i = 0; i < tops.size(); ++i) {
      const Top& t = tops[i];
      left[i].store(static_cast<int>(t.below), std::memory_order_relaxed);
      // A link's needs: the link before it and the tile before its own
      // (forward: the second link has the first alone; back: the first
      // link has its partial sums alone, the second those and the first).
      for (Long q = 0; t.tiled && q < t.diag; ++q) {
        links[t.forwardLinks + q].store(q < 2 ? 1 : 2, std::memory_order_relaxed);
        links[t.backLinks + q].store(q == t.diag - 1 ? 1 : 2, std::memory_order_relaxed);
      }
    }
    next.store(0, std::memory_order_relaxed);
    const Long tasks = segmentStart.back();
    // The tasks come from one counter: a thread that comes late finds them
    // taken, and the solve does not wait for it.
    rt::runOnTeam(
        threads,
        [&](int member, int) {
          double* work = scratch[member].data();
          std::size_t seg = 0;
          for (Long t = next.fetch_add(1, std::memory_order_relaxed); t < tasks;
               t = next.fetch_add(1, std::memory_order_relaxed)) {
            while (segmentStart[seg + 1] <= t) ++seg;  // a member's tasks come in ascending order
            const auto [kind, index] = segments[seg];
            const Long local = t - segmentStart[seg];
            switch (kind) {
              case Segment::subtreeForward: {
                const int st = static_cast<int>(local);
                std::fill(sums[st].begin(), sums[st].end(), 0.0);
                for (int k = subtreeStart[st]; k < subtreeStart[st + 1]; ++k) takeIn(subtreeNodes[k], v);
                for (int k = subtreeStart[st]; k < subtreeStart[st + 1]; ++k)
                  forward<T>(subtreeNodes[k], v, work, inside[subtreeNodes[k]], sums[st].data());
                markDone(flags[subtreeDoneFlags + st]);
                break;
              }
              case Segment::topForward:
                forwardTask<T>(tops[index], local, v, work);
                break;
              case Segment::topBack:
                backTask<T>(tops[index], local, v, work);
                break;
              case Segment::subtreeBack: {
                const int st = subtreeBackOrder[local];
                awaitDone(flags[subtreeBackWait[st]]);
                for (int k = subtreeStart[st + 1] - 1; k >= subtreeStart[st]; --k) {
                  back<T>(subtreeNodes[k], v, work);
                  putOut(subtreeNodes[k], v);
                }
                break;
              }
            }
          }
        },
        rt::Members::asAvailable);
  }
};

bool readShape(const cholmod_factor* L, std::size_t mostSupernodes, SupernodalShape& shape) {
  if (!L || !L->is_super || L->itype != CHOLMOD_LONG || !L->super || !L->pi || !L->s || L->nsuper == 0 ||
      L->nsuper > mostSupernodes)
    return false;
  shape.n = static_cast<Long>(L->n);
  shape.nsuper = static_cast<int>(L->nsuper);
  shape.super = static_cast<const Long*>(L->super);
  shape.pi = static_cast<const Long*>(L->pi);
  shape.ls = static_cast<const Long*>(L->s);
  return true;
}

TreeCut cutTree(const cholmod_factor_struct* L, const std::vector<double>& weight, int parts) {
  const int ns = static_cast<int>(L->nsuper);
  const Long* super = static_cast<const Long*>(L->super);
  const Long* pi = static_cast<const Long*>(L->pi);
  const Long* ls = static_cast<const Long*>(L->s);
  TreeCut cut;
  // Supernodal tree: the parent holds the first row below the columns.
  std::vector<int> owner(static_cast<std::size_t>(L->n));
  for (int s = 0; s < ns; ++s) std::fill(owner.begin() + super[s], owner.begin() + super[s + 1], s);
  cut.parent.assign(ns, -1);
  std::vector<double> work(weight.begin(), weight.end());
  double total = 0.0;
  for (int s = 0; s < ns; ++s) {
    const Long nc = super[s + 1] - super[s], nr = pi[s + 1] - pi[s];
    if (nr > nc) cut.parent[s] = owner[ls[pi[s] + nc]];
    total += weight[s];
    if (cut.parent[s] >= 0) work[cut.parent[s]] += work[s];  // the parent comes later
  }
  const std::vector<int>& parent = cut.parent;
  std::vector<int> childStart(ns + 1, 0), children(ns);
  for (int s = 0; s < ns; ++s)
    if (parent[s] >= 0) ++childStart[parent[s] + 1];
  for (int s = 0; s < ns; ++s) childStart[s + 1] += childStart[s];
  {
    std::vector<int> fill(childStart.begin(), childStart.end() - 1);
    for (int s = 0; s < ns; ++s)
      if (parent[s] >= 0) children[fill[parent[s]]++] = s;
  }

  // Cut: the largest subtree goes above the cut while it holds more than
  // its share of the work.
  const double share = total / std::max(parts, 1);
  auto smaller = [&](int a, int b) { return work[a] < work[b]; };
  std::priority_queue<int, std::vector<int>, decltype(smaller)> open(smaller);
  for (int s = 0; s < ns; ++s)
    if (parent[s] < 0) open.push(s);
  std::vector<char> above(ns, 0);
  while (parts > 1 && !open.empty() && work[open.top()] > share) {
    const int s = open.top();
    open.pop();
    above[s] = 1;
    for (int k = childStart[s]; k < childStart[s + 1]; ++k) open.push(children[k]);
  }
  std::vector<int> roots;
  while (!open.empty()) roots.push_back(open.top()), open.pop();  // largest first
  std::vector<int> tree(ns, -1);                                  // subtree of each supernode below the cut
  for (std::size_t t = 0; t < roots.size(); ++t) tree[roots[t]] = static_cast<int>(t);
  for (int s = ns - 1; s >= 0; --s)
    if (tree[s] < 0 && !above[s] && parent[s] >= 0) tree[s] = tree[parent[s]];
  cut.subtreeStart.assign(roots.size() + 1, 0);
  for (int s = 0; s < ns; ++s)
    if (tree[s] >= 0) ++cut.subtreeStart[tree[s] + 1];
  for (std::size_t t = 0; t < roots.size(); ++t) cut.subtreeStart[t + 1] += cut.subtreeStart[t];
  cut.subtreeNodes.resize(static_cast<std::size_t>(cut.subtreeStart.back()));
  {
    std::vector<int> fill(cut.subtreeStart.begin(), cut.subtreeStart.end() - 1);
    for (int s = 0; s < ns; ++s)
      if (tree[s] >= 0) cut.subtreeNodes[fill[tree[s]]++] = s;
  }
  for (int s = 0; s < ns; ++s)
    if (above[s]) cut.top.push_back(s);
  return cut;
}

SupernodalSolve::SupernodalSolve() = default;
SupernodalSolve::~SupernodalSolve() = default;

void SupernodalSolve::release() { plan_.reset(); }

bool SupernodalSolve::prepare(const cholmod_factor_struct* L, const SupernodalTuning& tuning) {
  return plan(L, tuning) && (L->xtype == CHOLMOD_PATTERN || bind(L));
}

bool SupernodalSolve::plan(const cholmod_factor_struct* factor, const SupernodalTuning& tuning) {
  plan_.reset();
  const cholmod_factor* L = factor;
  // The structure alone: a symbolic factor serves, its values come with bind().
  auto p = std::make_unique<Plan>();
  Plan& P = *p;
  if (!L || !L->px || !readShape(L, static_cast<std::size_t>(INT32_MAX), P)) return false;
  P.L = L;
  P.tuning = atLeastOne(tuning);
  P.px = static_cast<const Long*>(L->px);
  P.perm = static_cast<const Long*>(L->Perm);
  P.xsize = L->xsize;
  const int ns = P.nsuper;

  std::vector<double> own(ns);
  for (int s = 0; s < ns; ++s) {
    const Long nc = P.nscol(s), nr = P.nsrow(s);
    own[s] = static_cast<double>(nc) * static_cast<double>(nr);
    P.entries += own[s];
    P.maxBelow = std::max(P.maxBelow, nr - nc);
  }
  const TreeCut cut =
      cutTree(L, own, P.tuning.threadCap > 1 ? P.tuning.subtreesPerThread * P.tuning.threadCap : 1);
  P.subtreeStart = cut.subtreeStart;
  P.subtreeNodes = cut.subtreeNodes;
  P.top = cut.top;
  std::vector<int> roots;
  for (std::size_t t = 0; t + 1 < P.subtreeStart.size(); ++t)
    roots.push_back(P.subtreeNodes[P.subtreeStart[t + 1] - 1]);  // a subtree's root is its last supernode

  // Rows of a supernode inside its subtree come first: the ancestors above
  // the cut are ancestors of the subtree's root, numbered after its columns.
  P.inside.assign(ns, 0);
  for (std::size_t t = 0; t < roots.size(); ++t) {
    const Long last = P.super[roots[t] + 1];
    for (int k = P.subtreeStart[t]; k < P.subtreeStart[t + 1]; ++k) {
      const int s = P.subtreeNodes[k];
      const Long* first = P.ls + P.pi[s] + P.nscol(s);
      P.inside[s] = std::lower_bound(first, P.ls + P.pi[s + 1], last) - first;
    }
  }
  // A subtree's sums hold only the rows above the cut that it updates: a
  // few separators' worth, not every column above the cut.
  // The distinct rows are marked, not sorted from all the rows' copies:
  // a subtree's supernodes name the same few separator rows many times.
  P.sumRows.resize(roots.size());
  P.sumStart.assign(ns, 0);
  {
    std::vector<int> mark(static_cast<std::size_t>(P.n), -1);
    std::vector<Long> position(static_cast<std::size_t>(P.n));
    for (std::size_t t = 0; t < roots.size(); ++t) {
      std::vector<Long>& rows = P.sumRows[t];
      for (int k = P.subtreeStart[t]; k < P.subtreeStart[t + 1]; ++k) {
        const int s = P.subtreeNodes[k];
        for (Long i = P.pi[s] + P.nscol(s) + P.inside[s]; i < P.pi[s + 1]; ++i)
          if (mark[P.ls[i]] != static_cast<int>(t)) {
            mark[P.ls[i]] = static_cast<int>(t);
            rows.push_back(P.ls[i]);
          }
      }
      std::sort(rows.begin(), rows.end());
      for (std::size_t j = 0; j < rows.size(); ++j) position[rows[j]] = static_cast<Long>(j);
      for (int k = P.subtreeStart[t]; k < P.subtreeStart[t + 1]; ++k) {
        const int s = P.subtreeNodes[k];
        P.sumStart[s] = static_cast<Long>(P.sumPosition.size());
        for (Long i = P.pi[s] + P.nscol(s) + P.inside[s]; i < P.pi[s + 1]; ++i)
          P.sumPosition.push_back(position[P.ls[i]]);
      }
    }
  }
  // The task list and its flags.
  std::vector<int> topIndex(ns, -1), owner(static_cast<std::size_t>(P.n));
  for (std::size_t i = 0; i < P.top.size(); ++i) topIndex[P.top[i]] = static_cast<int>(i);
  for (int s = 0; s < ns; ++s) std::fill(owner.begin() + P.super[s], owner.begin() + P.super[s + 1], s);
  const Long nsub = static_cast<Long>(roots.size());
  Long flagsNeeded = 0, partials = 0, updates = 0, linksNeeded = 0;
  P.subtreeDoneFlags = flagsNeeded;
  flagsNeeded += nsub;
  P.tops.resize(P.top.size());
  for (std::size_t i = 0; i < P.top.size(); ++i) {
    Plan::Top& t = P.tops[i];
    t.s = P.top[i];
    const Long nc = P.nscol(t.s), m = P.nsrow(t.s) - nc, b = P.tuning.block;
    t.tiled = P.tiled(t.s);
    t.update = updates;
    updates += m;
    if (t.tiled) {
      t.diag = (nc + b - 1) / b;
      t.below = (m + b - 1) / b;
      // The triangle's tiles off the chain, (diag - 1)(diag - 2) / 2 of them.
      const Long offChain = (t.diag - 1) * (t.diag - 2) / 2;
      t.forwardTasks = 1 + offChain + t.diag * t.below + t.below;
      t.backTasks = t.diag * t.below + std::min<Long>(t.diag, 2) + offChain;
      t.forwardLinks = linksNeeded;
      t.backLinks = linksNeeded + t.diag;
      linksNeeded += 2 * t.diag;
      t.forwardPartial = partials;
      partials += t.diag * m;
      t.backPartial = partials;
      partials += t.below * nc;
      // Per column block: its solve, its products below, and its tiles taken in.
      t.forwardFlags = flagsNeeded;
      flagsNeeded += t.diag * (t.below + 1 + t.diag);
      t.backFlags = flagsNeeded;
      flagsNeeded += t.diag * (t.below + 1 + t.diag);
      t.backDone = t.backFlags;  // its first column block is done last
      t.assembled = flagsNeeded++;
    } else {
      t.forwardTasks = t.backTasks = 1;
      t.backDone = flagsNeeded++;
    }
    t.complete = flagsNeeded++;
  }
  P.topTiled.assign(ns, 0);
  for (Plan::Top& t : P.tops) {
    if (!t.tiled) continue;
    P.topTiled[t.s] = 1;
    t.tiles = static_cast<Long>(P.tileStart.size());
    P.tileStart.resize(P.tileStart.size() + static_cast<std::size_t>((t.diag + t.below) * t.diag));
    Long offset = 0;
    for (Long c = 0; c < t.diag; ++c)
      for (Long r = c; r < t.diag + t.below; ++r) {
        P.tileStart[t.tiles + r * t.diag + c] = offset;
        offset += P.blockRows(t, r) * std::min<Long>(P.tuning.block, P.nscol(t.s) - c * P.tuning.block);
      }
  }
  // The flag after which the values of `row` and of the rows after it that
  // a supernode below reads are final in the back solve (-1: row below the
  // cut): the back step of the nearest supernode owning one of them, or,
  // when that is tiled, of the column block holding `row`. Its later column
  // blocks are solved before that one, and its rows below (among which the
  // others lie) before any of its blocks.
  auto finalFrom = [&](Long row) -> Long {
    const int at = topIndex[owner[row]];
    if (at < 0) return -1;
    const Plan::Top& o = P.tops[at];
    return o.tiled ? o.backFlags + (row - P.super[o.s]) / P.tuning.block : o.backDone;
  };
  // Where each child's sums go in its parent: the rows below a supernode
  // are among its parent's columns and rows (else no plan).
  struct Edge {
    int parent, node;  // node: the child supernode (a subtree: its root), which orders the siblings
    bool subtree;
    int index;
  };
  std::vector<Edge> edges;
  for (std::size_t t = 0; t < roots.size(); ++t)
    if (const int up = cut.parent[roots[t]]; up >= 0)
      edges.push_back({topIndex[up], roots[t], true, static_cast<int>(t)});
  for (std::size_t i = 0; i < P.top.size(); ++i)
    if (const int up = cut.parent[P.top[i]]; up >= 0)
      edges.push_back({topIndex[up], P.top[i], false, static_cast<int>(i)});
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
    return a.parent != b.parent ? a.parent < b.parent : a.node < b.node;
  });
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const Edge& edge = edges[e];
    if (edge.parent < 0) return false;  // a parent below the cut: not a cut of this tree
    Plan::Top& up = P.tops[edge.parent];
    if (e == 0 || edges[e - 1].parent != edge.parent) up.childStart = static_cast<Long>(P.children.size());
    up.childEnd = static_cast<Long>(P.children.size()) + 1;
    Plan::Child child;
    child.subtree = edge.subtree;
    child.index = edge.index;
    child.done = edge.subtree ? P.subtreeDoneFlags + edge.index : P.tops[edge.index].complete;
    child.target = static_cast<Long>(P.targets.size());
    P.children.push_back(child);
    const int s = up.s;
    const Long nc = P.nscol(s);
    const Long *first = P.ls + P.pi[s] + nc, *last = P.ls + P.pi[s + 1];
    auto place = [&](Long row) {
      if (row >= P.super[s] && row < P.super[s + 1]) return row - P.super[s];
      const Long* at = std::lower_bound(first, last, row);
      return at != last && *at == row ? nc + (at - first) : Long{-1};
    };
    const Long *from, *to;
    if (edge.subtree) {
      from = P.sumRows[edge.index].data();
      to = from + P.sumRows[edge.index].size();
    } else {
      from = P.ls + P.pi[edge.node] + P.nscol(edge.node);
      to = P.ls + P.pi[edge.node + 1];
    }
    for (const Long* r = from; r != to; ++r) {
      const Long where = place(*r);
      if (where < 0) return false;
      P.targets.push_back(where);
    }
    if (!edge.subtree) P.tops[edge.index].parentBack = finalFrom(*from);
  }
  for (Plan::Top& t : P.tops) {
    t.rowWait = static_cast<Long>(P.rowBlockWait.size());
    const Long* rows = P.ls + P.pi[t.s] + P.nscol(t.s);
    for (Long k = 0; k < t.below; ++k) {
      const Long wait = finalFrom(rows[k * P.tuning.block]);
      if (wait < 0) return false;
      P.rowBlockWait.push_back(wait);
    }
  }
  P.subtreeBackWait.resize(roots.size());
  for (std::size_t t = 0; t < roots.size(); ++t) {
    const int up = cut.parent[roots[t]];
    P.subtreeBackWait[t] = up < 0                 ? P.subtreeDoneFlags + static_cast<Long>(t)
                           : P.sumRows[t].empty() ? P.tops[topIndex[up]].backDone
                                                  : finalFrom(P.sumRows[t].front());
  }
  using Segment = Plan::Segment;
  P.segmentStart.assign(1, 0);
  auto segment = [&](Segment kind, int index, Long count) {
    if (count == 0) return;
    P.segments.emplace_back(kind, index);
    P.segmentStart.push_back(P.segmentStart.back() + count);
  };
  // Threads take tasks in the order of the list and wait there: forward,
  // the supernodes above the cut by the time they may start, back by depth
  // (the root's children side by side, not one branch after the other),
  // the subtrees by the depth of their parents.
  const int ntop = static_cast<int>(P.tops.size());
  std::vector<int> depth(ntop, 0), forwardOrder(ntop), backOrder(ntop);
  for (int i = ntop - 1; i >= 0; --i)
    if (const int up = cut.parent[P.top[i]]; up >= 0) depth[i] = depth[topIndex[up]] + 1;
  // That time in values read by one thread: the subtrees go to the threads
  // largest first, as the list gives them; a supernode above the cut starts
  // once its children are done and is shared by all the threads. A thread
  // then does not sit on a supernode whose largest subtree is still being
  // read while others could start. (A parent starts after its children, so
  // they come before it in the list.)
  std::vector<double> start(ntop, 0.0);
  {
    std::priority_queue<double, std::vector<double>, std::greater<double>> idle;
    for (int k = 0; k < P.tuning.threadCap; ++k) idle.push(0.0);
    for (std::size_t t = 0; t < roots.size(); ++t) {
      double done = idle.top();
      idle.pop();
      for (int k = P.subtreeStart[t]; k < P.subtreeStart[t + 1]; ++k) done += own[P.subtreeNodes[k]];
      idle.push(done);
      if (const int up = cut.parent[roots[t]]; up >= 0)
        start[topIndex[up]] = std::max(start[topIndex[up]], done);
    }
    for (int i = 0; i < ntop; ++i)  // children before parents
      if (const int up = cut.parent[P.top[i]]; up >= 0)
        start[topIndex[up]] = std::max(start[topIndex[up]], start[i] + own[P.top[i]] / P.tuning.threadCap);
  }
  for (int i = 0; i < ntop; ++i) forwardOrder[i] = backOrder[i] = i;
  std::sort(forwardOrder.begin(), forwardOrder.end(),
            [&](int a, int b) { return start[a] != start[b] ? start[a] < start[b] : a < b; });
  std::sort(backOrder.begin(), backOrder.end(),
            [&](int a, int b) { return depth[a] != depth[b] ? depth[a] < depth[b] : a > b; });
  P.subtreeBackOrder.resize(roots.size());
  std::vector<int> parentDepth(roots.size(), -1);
  for (std::size_t t = 0; t < roots.size(); ++t) {
    P.subtreeBackOrder[t] = static_cast<int>(t);
    if (const int up = cut.parent[roots[t]]; up >= 0) parentDepth[t] = depth[topIndex[up]];
  }
  std::stable_sort(P.subtreeBackOrder.begin(), P.subtreeBackOrder.end(),
                   [&](int a, int b) { return parentDepth[a] < parentDepth[b]; });
  segment(Segment::subtreeForward, 0, nsub);
  for (int i : forwardOrder) segment(Segment::topForward, i, P.tops[i].forwardTasks);
  for (int i : backOrder) segment(Segment::topBack, i, P.tops[i].backTasks);
  segment(Segment::subtreeBack, 0, nsub);

  const int members = P.tuning.threadCap;
  P.y.resize(static_cast<std::size_t>(P.n));
  P.scratch.assign(members, std::vector<double>(static_cast<std::size_t>(std::max<Long>(P.maxBelow, 1))));
  P.sums.resize(roots.size());
  for (std::size_t t = 0; t < roots.size(); ++t) P.sums[t].resize(P.sumRows[t].size());
  P.partial.resize(static_cast<std::size_t>(partials));
  P.updates.resize(static_cast<std::size_t>(updates));
  P.flagCount = flagsNeeded;
  P.flags = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(flagsNeeded));
  P.left = std::make_unique<std::atomic<int>[]>(std::max<std::size_t>(P.tops.size(), 1));
  P.links = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(std::max<Long>(linksNeeded, 1)));
  plan_ = std::move(p);
  return true;
}

bool SupernodalSolve::bind(const cholmod_factor_struct* factor) {
  if (!plan_) return false;
  dropValues();
  Plan& P = *plan_;
  const cholmod_factor* L = factor;
  // The plan holds the structure's arrays: a factor that moved or changed them needs a new one.
  if (!L || L != P.L || !L->is_super || !L->is_ll || L->xtype != CHOLMOD_REAL || L->dtype != CHOLMOD_DOUBLE ||
      !L->x || L->xsize != P.xsize || static_cast<int>(L->nsuper) != P.nsuper ||
      static_cast<Long>(L->n) != P.n || L->super != P.super || L->pi != P.pi || L->px != P.px ||
      L->s != P.ls || L->Perm != P.perm)
    return false;
  P.lx = static_cast<const double*>(L->x);
  return true;
}

bool SupernodalSolve::bound() const { return plan_ && plan_->lx; }

void SupernodalSolve::dropValues() {
  if (!plan_) return;
  plan_->lx = nullptr;
  plan_->single.reset();
  plan_->singleRefused = false;
}

void SupernodalSolve::solve(const double* b, double* x, int threads) { plan_->solve<double>(b, x, threads); }

float* singleValues(std::size_t count) {
  // On huge pages where the system gives them: a tile of a large panel
  // reads a short run of each of its columns, a 4 KiB page apart.
  constexpr std::size_t huge = std::size_t{1} << 21;
  const std::size_t bytes = std::max<std::size_t>((count * sizeof(float) + huge - 1) / huge * huge, huge);
  void* values = std::aligned_alloc(huge, bytes);
  if (values) madvise(values, bytes, MADV_HUGEPAGE);
  return static_cast<float*>(values);
}

bool SupernodalSolve::keepSingle(int threads) {
  if (!plan_) return false;
  Plan& P = *plan_;
  if (P.single) return true;
  if (P.singleRefused || !P.lx) return false;
  // Uninitialised: the team's rounding below first touches its pages.
  P.single.reset(singleValues(static_cast<std::size_t>(P.L->xsize)));
  if (!P.single) return false;
  // Rounded to nearest, with the traps off: a value beyond the range of a
  // float becomes infinite and is found below.
  std::fenv_t env;
  feholdexcept(&env);
  std::atomic<bool> ok{true};
  // Panels of tiled top supernodes tile by tile, column block by column
  // block; the rest packed, each column from its diagonal down.
  std::vector<std::pair<std::size_t, Long>> columnBlocks;  // (top, column block)
  for (std::size_t i = 0; i < P.tops.size(); ++i)
    for (Long c = 0; P.tops[i].tiled && c < P.tops[i].diag; ++c) columnBlocks.emplace_back(i, c);
  std::atomic<std::size_t> nextBlock{0};
  std::atomic<int> nextSupernode{0};
  runOnTeam(threads, [&](int, int) {
    bool fine = true;
    for (int s = nextSupernode.fetch_add(1); s < P.nsuper; s = nextSupernode.fetch_add(1)) {
      if (P.tiledTop(s)) continue;
      const Long nc = P.nscol(s), nr = P.nsrow(s);
      const double* from = P.lx + P.px[s];
      float* to = P.single.get() + P.px[s];
      for (Long j = 0; j < nc; ++j)
        for (Long i = j; i < nr; ++i) {
          const float v = static_cast<float>(from[j * nr + i]);
          fine = fine && std::isfinite(v);
          *to++ = v;
        }
    }
    for (std::size_t job = nextBlock.fetch_add(1); job < columnBlocks.size(); job = nextBlock.fetch_add(1)) {
      const Plan::Top& t = P.tops[columnBlocks[job].first];
      fine = P.tileColumnBlock(t, columnBlocks[job].second, P.lx + P.px[t.s]) && fine;
    }
    if (!fine) ok = false;
  });
  if (ok && !P.pivotsFit(P.lx)) ok = false;
  fesetenv(&env);
  if (!ok) P.single.reset();
  P.singleRefused = !ok;
  return ok;
}

bool SupernodalSolve::adoptSingle(float* values, int threads) {
  if (!plan_) {
    std::free(values);
    return false;
  }
  Plan& P = *plan_;
  P.single.reset(values);
  P.singleRefused = false;
  P.lx = nullptr;  // no longer the values of the factor the copy preconditions with
  if (!values) return false;
  std::fenv_t env;
  feholdexcept(&env);
  bool ok = P.pivotsFit(values);
  // The panels of tiled top supernodes re-laid in place, one after the
  // other through a scratch copy of one panel; the rest packed in place.
  std::vector<float> panel;
  try {
    Long most = 0;
    for (const Plan::Top& t : P.tops)
      if (t.tiled) most = std::max(most, P.nscol(t.s) * P.nsrow(t.s));
    panel.resize(static_cast<std::size_t>(most));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  std::atomic<bool> fine{ok};
  if (ok)
    runOnTeam(threads, [&](int member, int members) {
      bool mine = true;
      P.untiledShare(member, members, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) mine = mine && std::isfinite(values[k]);
      });
      if (!mine) fine = false;
    });
  // The other panels packed in place, column by column from the left: a
  // column only moves down to where the ones before it end.
  if (fine) {
    std::atomic<int> nextSupernode{0};
    runOnTeam(threads, [&](int, int) {
      for (int s = nextSupernode.fetch_add(1); s < P.nsuper; s = nextSupernode.fetch_add(1)) {
        if (P.tiledTop(s)) continue;
        const Long nc = P.nscol(s), nr = P.nsrow(s);
        float* at = values + P.px[s];
        for (Long j = 1, to = nr; j < nc; to += nr - j, ++j)
          std::memmove(at + to, at + j * nr + j, sizeof(float) * static_cast<std::size_t>(nr - j));
      }
    });
  }
  for (const Plan::Top& t : P.tops) {
    if (!t.tiled || !fine) continue;
    const std::size_t size = static_cast<std::size_t>(P.nscol(t.s) * P.nsrow(t.s));
    const float* from = values + P.px[t.s];
    runOnTeam(threads, [&](int member, int members) {
      std::copy(from + size * member / members, from + size * (member + 1) / members,
                panel.begin() + size * member / members);
    });
    std::atomic<Long> next{0};
    runOnTeam(
        threads,
        [&](int, int) {
          bool mine = true;
          for (Long c = next.fetch_add(1); c < t.diag; c = next.fetch_add(1))
            mine = P.tileColumnBlock(t, c, panel.data()) && mine;
          if (!mine) fine = false;
        },
        rt::Members::asAvailable);
  }
  fesetenv(&env);
  if (!fine) P.single.reset();
  return fine;
}

float* SupernodalSolve::releaseSingle() {
  if (!plan_) return nullptr;
  plan_->singleRefused = false;
  return plan_->single.release();
}

bool SupernodalSolve::hasSingle() const { return plan_ && plan_->single; }

void SupernodalSolve::solveSingle(const double* b, double* x, int threads) {
  plan_->solve<float>(b, x, threads);
}

std::size_t SupernodalSolve::subtrees() const { return plan_ ? plan_->subtreeStart.size() - 1 : 0; }
std::size_t SupernodalSolve::topSupernodes() const { return plan_ ? plan_->top.size() : 0; }
double SupernodalSolve::factorEntries() const { return plan_ ? plan_->entries : 0.0; }
double SupernodalSolve::sweepValues() const {
  double values = 0.0;
  for (int s = 0; plan_ && s < plan_->nsuper; ++s) {
    const double nc = static_cast<double>(plan_->nscol(s)), nr = static_cast<double>(plan_->nsrow(s));
    values += nc * (nc + 1.0) / 2.0 + (nr - nc) * nc;
  }
  return values;
}

int solveThreadCount(double entries) {
  if (const int forced = forcedThreads(); forced > 0) return forced;
  // Below a few million values a solve takes a millisecond or so: waking
  // threads would cost about as much as it saves.
  if (entries < 4.0e6) return 1;
  // A reading (three, a millisecond apart) takes some 3.5 ms: one serves
  // the solves of the conjugate-gradient iterations that follow within a
  // tenth of a second.
  static rt::KeptLoadReading reading(3, 1000, 100000);
  return reading.freeThreads(16);
}

int rowSplit(const int* IA, int N, int part, int parts) {
  if (part >= parts) return N;
  const long nnz = IA[N] - 1;
  return static_cast<int>(std::lower_bound(IA, IA + N + 1, 1 + nnz * part / parts) - IA);
}

}  // namespace zelk::solv
