// Supernodal L L^T factorisation on our own threads, into CHOLMOD's factor.
//
// CHOLMOD's factorisation takes its parallelism from the threaded BLAS
// inside each supernode: small and middle supernodes give 8 threads little
// to do, the threads meet at barriers in every BLAS call, and a thread the
// system deschedules on a busy machine stalls all the others. Here each
// BLAS call runs on one thread and the parallel work is ours:
// - The lower subtrees of the supernodal tree (the cut the solves use) are
//   independent: a thread takes a whole subtree from a queue and factorises
//   it supernode after supernode.
// - A supernode above the cut joins the queue when its last child is done.
//   A large one is shared by all threads: chunks of its rows of about equal
//   work gather the matrix and the descendants' updates of those rows; then
//   the blocked Cholesky of its diagonal block and the triangular solve of
//   the rows below run right-looking in tiles of b x b (a task per tile and
//   block column to its left, then the tile's own Cholesky or solve), each
//   task waiting only for the tiles it reads. Threads that find no work
//   sleep (futex) until work comes.
// - Each supernode gathers the updates of its descendants itself
//   (left-looking), in ascending order, and writes nothing but its own
//   values; a tile takes its products in the order of the block columns.
//   Which supernodes are tiled and how is fixed by the plan, so the values
//   do not depend on the count of threads.
//
// Supernode s holds columns super[s] .. super[s+1]-1; its rows are
// ls[pi[s] .. pi[s+1]), its own columns first, ascending; its values the
// nsrow x nscol column-major block at x[px[s]]. Descendant d updates s with
// the rows of d from the first that falls in s's columns (p0) on: the rows
// p0 .. p1-1 of d are columns of s, all of d's rows from p0 on are rows of s.
#include "solvers/cholesky/supernodal_factor.h"

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/array.h"
#include "runtime/own_threads.h"
#include "runtime/team.h"
#include "runtime/thread_ceiling.h"
#include "solvers/cholesky/supernodal_solve.h"

extern "C" {
void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
            const int*, const double*, const int*, const double*, double*, const int*);
void dsyrk_(const char*, const char*, const int*, const int*, const double*, const double*, const int*,
            const double*, double*, const int*);
void dtrsm_(const char*, const char*, const char*, const char*, const int*, const int*, const double*,
            const double*, const int*, double*, const int*);
void dpotrf_(const char*, const int*, double*, const int*, int*);
void sgemm_(const char*, const char*, const int*, const int*, const int*, const float*, const float*,
            const int*, const float*, const int*, const float*, float*, const int*);
void ssyrk_(const char*, const char*, const int*, const int*, const float*, const float*, const int*,
            const float*, float*, const int*);
void strsm_(const char*, const char*, const char*, const char*, const int*, const int*, const float*,
            const float*, const int*, float*, const int*);
void spotrf_(const char*, const int*, float*, const int*, int*);
int openblas_get_num_threads(void);
void openblas_set_num_threads(int);
}

namespace zelk::solv {

using rt::awaitDone;
using rt::markDone;
using rt::runOnTeam;
using rt::sleepWhile;
using rt::wake;

namespace {

using Long = SuiteSparse_long;
// Entries of the permuted matrix: fresh zero pages, first touched by the
// threads that place them rather than zeroed by one beforehand.
using EntryArray = std::vector<Long, rt::ZeroedAllocator<Long>>;

// Values of a thread's update workspace: a descendant's update is made in
// pieces of rows that fit (32 MB), or of a tile's rows where that is more.
constexpr Long kWorkEntries = Long{1} << 22;

// The BLAS of either precision under one name.
void gemm(const char* ta, const char* tb, int m, int n, int k, double alpha, const double* A, int lda,
          const double* B, int ldb, double beta, double* C, int ldc) {
  dgemm_(ta, tb, &m, &n, &k, &alpha, A, &lda, B, &ldb, &beta, C, &ldc);
}
void gemm(const char* ta, const char* tb, int m, int n, int k, float alpha, const float* A, int lda,
          const float* B, int ldb, float beta, float* C, int ldc) {
  sgemm_(ta, tb, &m, &n, &k, &alpha, A, &lda, B, &ldb, &beta, C, &ldc);
}
void syrk(int n, int k, double alpha, const double* A, int lda, double beta, double* C, int ldc) {
  dsyrk_("L", "N", &n, &k, &alpha, A, &lda, &beta, C, &ldc);
}
void syrk(int n, int k, float alpha, const float* A, int lda, float beta, float* C, int ldc) {
  ssyrk_("L", "N", &n, &k, &alpha, A, &lda, &beta, C, &ldc);
}
void trsm(int m, int n, const double* A, int lda, double* B, int ldb) {
  const double one = 1.0;
  dtrsm_("R", "L", "T", "N", &m, &n, &one, A, &lda, B, &ldb);
}
void trsm(int m, int n, const float* A, int lda, float* B, int ldb) {
  const float one = 1.0f;
  strsm_("R", "L", "T", "N", &m, &n, &one, A, &lda, B, &ldb);
}
void potrf(int n, double* A, int lda, int* info) { dpotrf_("L", &n, A, &lda, info); }
void potrf(int n, float* A, int lda, int* info) { spotrf_("L", &n, A, &lda, info); }

int i32(Long v) { return static_cast<int>(v); }

// C = A B^T, A m x k, B n x k.
template <class T>
void product(Long m, Long n, Long k, const T* A, Long lda, const T* B, Long ldb, T* C, Long ldc) {
  if (m <= 0 || n <= 0) return;
  gemm("N", "T", i32(m), i32(n), i32(k), T(1), A, i32(lda), B, i32(ldb), T(0), C, i32(ldc));
}

// C -= A B^T (lower triangle only when A and B are the same rows).
template <class T>
void subtractProduct(Long m, Long n, Long k, const T* A, Long lda, const T* B, Long ldb, T* C, Long ldc,
                     bool symmetric) {
  if (m <= 0 || n <= 0 || k <= 0) return;
  if (symmetric)
    syrk(i32(n), i32(k), T(-1), A, i32(lda), T(1), C, i32(ldc));
  else
    gemm("N", "T", i32(m), i32(n), i32(k), T(-1), A, i32(lda), B, i32(ldb), T(1), C, i32(ldc));
}

// Cholesky of the n x n lower triangle; 0, or the failing column + 1.
template <class T>
int cholesky(Long n, T* A, Long lda) {
  if (n <= 0) return 0;
  int info = 0;
  potrf(i32(n), A, i32(lda), &info);
  return info;
}

// B = B L^-T, B m x n, L the n x n lower triangle of A.
template <class T>
void solveRight(Long m, Long n, const T* A, Long lda, T* B, Long ldb) {
  if (m <= 0 || n <= 0) return;
  trsm(i32(m), i32(n), A, i32(lda), B, i32(ldb));
}

}  // namespace

// The matrix permuted, lower triangle by columns: rows ascending and where
// each value sits in A->x; and the ordering it was made for.
struct SupernodalFactor::Permuted {
  std::vector<Long> perm, aStart;
  EntryArray aRow, aSource;
};

namespace {

// Counted by column and placed on a few threads of its own (it runs beside
// the symbolic analysis, or before a plan), then each column's rows sorted:
// the same arrays on any count of threads.
void permuteLower(const cholmod_sparse* A, const Long* perm, Long n, std::vector<Long>& aStart,
                  EntryArray& aRow, EntryArray& aSource, int threads = 0) {
  const Long* cp = static_cast<const Long*>(A->p);
  const Long* ri = static_cast<const Long*>(A->i);
  const Long nnz = cp[n];
  if (threads <= 0)
    threads =
        nnz < 1000000
            ? 1
            : rt::withinCeiling(static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u)),
                                rt::Pool::plain);
  auto onThreads = [threads](const std::function<void(int)>& body) { rt::onOwnThreads(threads, body); };
  // Original columns in ranges of about equal entries.
  auto columns = [&](int t) {
    const Long c0 = std::lower_bound(cp, cp + n, nnz * t / threads) - cp;
    const Long c1 = std::lower_bound(cp, cp + n, nnz * (t + 1) / threads) - cp;
    return std::pair<Long, Long>{c0, t + 1 == threads ? n : c1};
  };
  std::vector<Long> inv(static_cast<std::size_t>(n));
  for (Long k = 0; k < n; ++k) inv[perm[k]] = k;
  aStart.assign(n + 1, 0);
  onThreads([&](int t) {
    const auto [c0, c1] = columns(t);
    for (Long c = c0; c < c1; ++c)
      for (Long q = cp[c]; q < cp[c + 1]; ++q)
        if (ri[q] >= c)
          std::atomic_ref<Long>(aStart[std::min(inv[ri[q]], inv[c]) + 1])
              .fetch_add(1, std::memory_order_relaxed);
  });
  for (Long j = 0; j < n; ++j) aStart[j + 1] += aStart[j];
  aRow.resize(static_cast<std::size_t>(aStart[n]));
  aSource.resize(aRow.size());
  std::vector<Long> fill(aStart.begin(), aStart.end() - 1);
  onThreads([&](int t) {
    const auto [c0, c1] = columns(t);
    for (Long c = c0; c < c1; ++c)
      for (Long q = cp[c]; q < cp[c + 1]; ++q)
        if (ri[q] >= c) {
          const Long a = inv[ri[q]], b = inv[c];
          const Long at = std::atomic_ref<Long>(fill[std::min(a, b)]).fetch_add(1, std::memory_order_relaxed);
          aRow[at] = std::max(a, b);
          aSource[at] = q;
        }
  });
  onThreads([&](int t) {
    const Long j0 = n * t / threads, j1 = n * (t + 1) / threads;
    for (Long j = j0; j < j1; ++j)
      for (Long k = aStart[j] + 1; k < aStart[j + 1]; ++k) {  // short columns: insertion
        const Long r = aRow[k], q = aSource[k];
        Long m = k;
        for (; m > aStart[j] && aRow[m - 1] > r; --m) {
          aRow[m] = aRow[m - 1];
          aSource[m] = aSource[m - 1];
        }
        aRow[m] = r;
        aSource[m] = q;
      }
  });
}

bool matrixFits(const cholmod_sparse* A) {
  return A && A->stype < 0 && A->itype == CHOLMOD_LONG && A->xtype == CHOLMOD_REAL &&
         A->dtype == CHOLMOD_DOUBLE && A->packed && A->nrow == A->ncol &&
         A->nrow <= static_cast<std::size_t>(INT32_MAX);
}

}  // namespace

struct SupernodalFactor::Plan : SupernodalShape {
  FactorTuning tuning;
  const Long* px = nullptr;  // set per factorisation
  void* lx = nullptr;        // doubles, or floats in a factorisation in single precision
  // The upper triangles of the diagonal blocks are known to be zero (fresh
  // zeroed values): nothing writes them, and their pages need not be touched.
  bool upperZero = false;

  // The matrix permuted, lower triangle by columns: rows ascending and where
  // each value sits in A->x.
  std::vector<Long> aStart;
  EntryArray aRow, aSource;
  // Per supernode s, the descendants that update it, ascending, with the
  // rows p0 .. p1-1 of each that are columns of s.
  std::vector<Long> dStart;
  std::vector<int> dNode;
  std::vector<Long> dFirst, dLast;

  TreeCut cut;
  std::vector<char> tiled;
  std::vector<int> children;  // per supernode above the cut: children to wait for
  Long workSize = 1, maxRows = 1;

  // Per factorisation.
  struct Tiles {
    Long colBlocks = 0, rowBlocks = 0, tasks = 0;
    std::vector<Long> chunk;    // gathering tasks: row blocks chunk[g] .. chunk[g+1]-1
    std::vector<Long> chunkOf;  // per row block
    struct Task {
      int kind;  // 0 gather chunk i, 1 finish tile (i, c), 2 update of tile (i, c) by block column j
      int i, c, j;
    };
    std::vector<Task> list;                        // in an order in which each waits only for earlier ones
    std::unique_ptr<std::atomic<int>[]> gathered;  // per chunk
    std::unique_ptr<std::atomic<int>[]> finished;  // per tile
    std::unique_ptr<std::atomic<int>[]> updates;   // per tile: block columns applied
    std::atomic<Long> next{0}, done{0};
    Long tile(Long i, Long c) const { return c * rowBlocks - c * (c - 1) / 2 + i - c; }
  };
  std::vector<std::unique_ptr<Tiles>> tiles;  // per supernode above the cut in tiles
  struct Work {
    std::vector<int> map;  // row -> its position in the supernode `mapped`
    int mapped = -1;
    std::unique_ptr<double[]> c;  // room for doubles, holds floats in single precision
    Long cSize = 0;
    std::vector<int> rel;
  };
  std::vector<Work> work;
  std::unique_ptr<std::atomic<int>[]> waiting;  // per supernode above the cut: children not done
  std::atomic<Long> failed{0};                  // first failing column, n when none
  std::mutex queueLock;
  std::deque<int> queue;  // subtrees as their number, supernodes above the cut as nsub + s
  std::atomic<int> epoch{0};
  std::atomic<int> remaining{0};
  int members = 1;

  template <class T>
  T* values(int s) const {
    return static_cast<T*>(lx) + px[s];
  }
  int subtreeCount() const { return static_cast<int>(cut.subtreeStart.size()) - 1; }

  // Row blocks of a tiled supernode: those of its columns, then those below.
  Long blockStart(int s, const Tiles& t, Long i) const {
    const Long b = tuning.block;
    if (i < t.colBlocks) return std::min(i * b, nscol(s));
    return std::min(nscol(s) + (i - t.colBlocks) * b, nsrow(s));
  }

  void mapRows(int s, Work& w) const {
    if (w.mapped == s) return;
    const Long* rows = ls + pi[s];
    for (Long r = 0; r < nsrow(s); ++r) w.map[rows[r]] = static_cast<int>(r);
    w.mapped = s;
  }

  // Rows r0 .. r1-1 of supernode s: the matrix's values and every
  // descendant's update, all columns.
  template <class T>
  void gather(int s, Long r0, Long r1, const double* ax, Work& w) const {
    const Long nc = nscol(s), nr = nsrow(s), k1 = super[s];
    T* Ls = values<T>(s);
    const Long* rows = ls + pi[s];
    const Long g0 = rows[r0], g1 = r1 < nr ? rows[r1] : n;  // the rows as global indices
    for (Long c = 0; c < nc; ++c)
      std::fill(Ls + c * nr + (upperZero ? std::clamp(c, r0, r1) : r0), Ls + c * nr + r1, T(0));
    mapRows(s, w);
    for (Long j = k1; j < super[s + 1]; ++j) {
      const Long* first = aRow.data() + aStart[j];
      const Long* last = aRow.data() + aStart[j + 1];
      const Long* p = g0 > j ? std::lower_bound(first, last, g0) : first;
      T* col = Ls + (j - k1) * nr;
      for (; p < last && *p < g1; ++p) col[w.map[*p]] += static_cast<T>(ax[aSource[p - aRow.data()]]);
    }
    for (Long e = dStart[s]; e < dStart[s + 1]; ++e) {
      const int d = dNode[e];
      const Long ldd = nsrow(d), p0 = dFirst[e];
      const Long* rd = ls + pi[d] + p0;  // d's rows from p0 on
      const Long rows2 = ldd - p0, rows1 = dLast[e] - p0;
      const Long q0 = r0 == 0 ? 0 : std::lower_bound(rd, rd + rows2, g0) - rd;
      const Long q1 = r1 == nr ? rows2 : std::lower_bound(rd + q0, rd + rows2, g1) - rd;
      // In pieces of rows that keep the product within the workspace.
      const Long piece = std::max<Long>(tuning.block, kWorkEntries / std::max<Long>(rows1, 1));
      for (Long u = q0; u < q1; u += piece) update<T>(s, d, p0, rows1, u, std::min(q1, u + piece), w);
    }
  }

  // Rows u0 .. u1-1 of d's rows from p0 on, columns of s up to row u1: C
  // holds columns 0 .. c1-1 of them, those left of the rows by a product,
  // the square at their diagonal by a symmetric one.
  template <class T>
  void update(int s, int d, Long p0, Long rows1, Long u0, Long u1, Work& w) const {
    const Long nr = nsrow(s), k1 = super[s], ldd = nsrow(d), ndc = nscol(d);
    const Long* rd = ls + pi[d] + p0;
    const T* Ld = values<T>(d) + p0;
    T* Ls = values<T>(s);
    const Long c1 = std::min(u1, rows1), m = u1 - u0, n1 = std::min(u0, c1);
    int* rel = w.rel.data();
    for (Long i = u0; i < u1; ++i) rel[i - u0] = w.map[rd[i]];
    // Rows and columns that are each one run in s (a quarter of the work
    // in a cube): the products go straight into s, with no scatter.
    if (rel[m - 1] - rel[0] == m - 1 && (c1 == 0 || rd[c1 - 1] - rd[0] == c1 - 1)) {
      T* D = Ls + rel[0] + (rd[0] - k1) * nr;
      subtractProduct(m, n1, ndc, Ld + u0, ldd, Ld, ldd, D, nr, false);
      if (c1 > u0) {
        subtractProduct(c1 - u0, c1 - u0, ndc, Ld + u0, ldd, Ld + u0, ldd, D + u0 * nr, nr, true);
        subtractProduct(u1 - c1, c1 - u0, ndc, Ld + c1, ldd, Ld + u0, ldd, D + (c1 - u0) + u0 * nr, nr,
                        false);
      }
      return;
    }
    T* C = reinterpret_cast<T*>(w.c.get());
    product(m, n1, ndc, Ld + u0, ldd, Ld, ldd, C, m);
    if (c1 > u0) {
      syrk(i32(c1 - u0), i32(ndc), T(1), Ld + u0, i32(ldd), T(0), C + u0 * m, i32(m));
      product(u1 - c1, c1 - u0, ndc, Ld + c1, ldd, Ld + u0, ldd, C + (c1 - u0) + u0 * m, m);
    }
    for (Long jj = 0; jj < c1; ++jj) {
      T* col = Ls + (rd[jj] - k1) * nr;
      const T* cj = C + jj * m;
      for (Long i = std::max(u0, jj); i < u1; ++i) col[rel[i - u0]] -= cj[i - u0];
    }
  }

  void noteFailure(Long column) {
    Long seen = failed.load(std::memory_order_relaxed);
    while (column < seen && !failed.compare_exchange_weak(seen, column, std::memory_order_acq_rel)) {
    }
  }
  // A failure in an earlier column: this supernode's values do not matter.
  bool skip(Long firstColumn) const { return failed.load(std::memory_order_acquire) < firstColumn; }

  // Supernode s (not tiled) by one thread.
  template <class T>
  void factorOne(int s, const double* ax, Work& w) {
    if (skip(super[s])) return;
    const Long nc = nscol(s), nr = nsrow(s);
    gather<T>(s, 0, nr, ax, w);
    T* Ls = values<T>(s);
    if (const int info = cholesky(nc, Ls, nr)) {
      noteFailure(super[s] + info - 1);
      return;
    }
    solveRight(nr - nc, nc, Ls, nr, Ls + nc, nr);
  }

  // The rows are gathered in chunks of whole row blocks of about the same
  // work (a row of the diagonal block takes the columns left of it), two per
  // thread planned for: larger products than one per block.
  void setUp(int s, Tiles& t) const {
    const Long b = tuning.block;
    t.colBlocks = (nscol(s) + b - 1) / b;
    t.rowBlocks = t.colBlocks + (nsrow(s) - nscol(s) + b - 1) / b;
    std::vector<double> cost(static_cast<std::size_t>(t.rowBlocks));
    double total = 0.0;
    for (Long i = 0; i < t.rowBlocks; ++i) {
      const Long r1 = blockStart(s, t, i + 1);
      cost[i] = static_cast<double>(r1 - blockStart(s, t, i)) * static_cast<double>(std::min(r1, nscol(s)));
      total += cost[i];
    }
    const double share = total / std::max(2 * tuning.threadCap, 1);
    t.chunk.assign(1, 0);
    t.chunkOf.resize(static_cast<std::size_t>(t.rowBlocks));
    double sum = 0.0;
    for (Long i = 0; i < t.rowBlocks; ++i) {
      t.chunkOf[i] = static_cast<Long>(t.chunk.size()) - 1;
      sum += cost[i];
      if (sum >= share || i + 1 == t.rowBlocks) {
        t.chunk.push_back(i + 1);
        sum = 0.0;
      }
    }
    // Right-looking by block columns: once the tiles of block column j are
    // final, each tile to their right takes its product with them, in the
    // order of j, so that its values do not depend on which thread runs first.
    const Long chunks = static_cast<Long>(t.chunk.size()) - 1, R = t.rowBlocks, C = t.colBlocks;
    t.list.clear();
    for (Long g = 0; g < chunks; ++g) t.list.push_back({0, static_cast<int>(g), 0, 0});
    for (Long j = 0; j < C; ++j) {
      for (Long i = j; i < R; ++i) t.list.push_back({1, static_cast<int>(i), static_cast<int>(j), 0});
      for (Long c = j + 1; c < C; ++c)
        for (Long i = c; i < R; ++i)
          t.list.push_back({2, static_cast<int>(i), static_cast<int>(c), static_cast<int>(j)});
    }
    t.tasks = static_cast<Long>(t.list.size());
    const std::size_t tiles = static_cast<std::size_t>(t.tile(R - 1, C - 1) + 1);
    t.gathered = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(chunks));
    t.finished = std::make_unique<std::atomic<int>[]>(tiles);
    t.updates = std::make_unique<std::atomic<int>[]>(tiles);
    t.next = 0;
    t.done = 0;
  }

  // A tile's count of block columns applied; kAsleep marks a thread asleep
  // on it, so that the count's owner calls the system only then.
  static constexpr int kAsleep = 1 << 30;
  static void awaitUpdates(std::atomic<int>& applied, int count) {
    for (int k = 0; k < 100; ++k) {
      if ((applied.load(std::memory_order_acquire) & ~kAsleep) >= count) return;
#if defined(__x86_64__)
      __builtin_ia32_pause();
#endif
    }
    for (;;) {
      int v = applied.load(std::memory_order_acquire);
      if ((v & ~kAsleep) >= count) return;
      if (!(v & kAsleep) && !applied.compare_exchange_strong(v, v | kAsleep, std::memory_order_acq_rel))
        continue;
      sleepWhile(applied, v | kAsleep);
    }
  }
  static void setUpdates(std::atomic<int>& applied, int count) {
    if (applied.exchange(count, std::memory_order_acq_rel) & kAsleep) wake(applied, INT32_MAX);
  }

  // Task k of a tiled supernode: a gathering chunk; the Cholesky of
  // diagonal tile (c, c) or the solve of tile (i, c) by it, once the tile
  // has taken the products of all block columns left of it; or the product
  // of tile (i, c) with block column j.
  template <class T>
  void tileTask(int s, Tiles& t, Long k, const double* ax, Work& w) {
    const Tiles::Task task = t.list[k];
    if (task.kind == 0) {
      const Long g = task.i;
      if (!skip(super[s]))
        gather<T>(s, blockStart(s, t, t.chunk[g]), blockStart(s, t, t.chunk[g + 1]), ax, w);
      markDone(t.gathered[g]);
      return;
    }
    const Long i = task.i, c = task.c, b = tuning.block, nr = nsrow(s), c0 = c * b;
    const Long cn = std::min(b, nscol(s) - c0), i0 = blockStart(s, t, i), in = blockStart(s, t, i + 1) - i0;
    T* Ls = values<T>(s);
    const Long me = t.tile(i, c);
    awaitDone(t.gathered[t.chunkOf[i]]);
    if (task.kind == 1) {
      awaitUpdates(t.updates[me], static_cast<int>(c));
      if (i > c) awaitDone(t.finished[t.tile(c, c)]);
      if (!skip(super[s] + c0)) {
        if (i == c) {
          if (const int info = cholesky(cn, Ls + c0 + c0 * nr, nr)) noteFailure(super[s] + c0 + info - 1);
        } else {
          solveRight(in, cn, Ls + c0 + c0 * nr, nr, Ls + i0 + c0 * nr, nr);
        }
      }
      markDone(t.finished[me]);
      return;
    }
    const Long j = task.j, j0 = j * b, jn = std::min(b, nscol(s) - j0);
    awaitDone(t.finished[t.tile(i, j)]);
    awaitDone(t.finished[t.tile(c, j)]);
    awaitUpdates(t.updates[me], static_cast<int>(j));
    if (!skip(super[s] + c0))
      subtractProduct(in, cn, jn, Ls + i0 + j0 * nr, nr, Ls + c0 + j0 * nr, nr, Ls + i0 + c0 * nr, nr,
                      i == c);
    setUpdates(t.updates[me], static_cast<int>(j + 1));
  }

  // --- The queue of subtrees and supernodes above the cut.

  void push(int task, int copies) {
    {
      std::lock_guard<std::mutex> hold(queueLock);
      for (int k = 0; k < copies; ++k) queue.push_front(task);
      epoch.fetch_add(1, std::memory_order_release);
    }
    wake(epoch, INT32_MAX);
  }

  // Subtree root or supernode above the cut s is done.
  void finished(int s) {
    const int p = cut.parent[s];
    if (p >= 0 && waiting[p].fetch_sub(1, std::memory_order_acq_rel) == 1) ready(p);
    if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      {
        std::lock_guard<std::mutex> hold(queueLock);
        epoch.fetch_add(1, std::memory_order_release);
      }
      wake(epoch, INT32_MAX);
    }
  }

  void ready(int s) {
    if (!tiled[s]) return push(subtreeCount() + s, 1);
    Tiles& t = *tiles[s];
    push(subtreeCount() + s, static_cast<int>(std::min<Long>(members, t.tasks)));
  }

  template <class T>
  void run(int member, const double* ax) {
    Work& w = work[member];
    const int nsub = subtreeCount();
    for (;;) {
      int task = -1, seen = 0;
      {
        std::lock_guard<std::mutex> hold(queueLock);
        if (!queue.empty()) {
          task = queue.front();
          queue.pop_front();
        }
        seen = epoch.load(std::memory_order_acquire);
      }
      if (task < 0) {
        if (remaining.load(std::memory_order_acquire) == 0) return;
        for (int k = 0; k < 2000 && epoch.load(std::memory_order_acquire) == seen; ++k) {
#if defined(__x86_64__)
          __builtin_ia32_pause();
#endif
        }
        if (epoch.load(std::memory_order_acquire) == seen) sleepWhile(epoch, seen);
        continue;
      }
      if (task < nsub) {
        for (int k = cut.subtreeStart[task]; k < cut.subtreeStart[task + 1]; ++k)
          factorOne<T>(cut.subtreeNodes[k], ax, w);
        finished(cut.subtreeNodes[cut.subtreeStart[task + 1] - 1]);
      } else if (!tiled[task - nsub]) {
        factorOne<T>(task - nsub, ax, w);
        finished(task - nsub);
      } else {
        const int s = task - nsub;
        Tiles& t = *tiles[s];
        Long k;
        while ((k = t.next.fetch_add(1, std::memory_order_relaxed)) < t.tasks) {
          tileTask<T>(s, t, k, ax, w);
          if (t.done.fetch_add(1, std::memory_order_acq_rel) + 1 == t.tasks) finished(s);
        }
      }
    }
  }

  // The factorisation into x (L's layout, of T); the first failing column
  // is left in `failed`.
  template <class T>
  void factorizeInto(const cholmod_sparse* A, const cholmod_factor* L, void* x, int threads) {
    px = static_cast<const Long*>(L->px);
    lx = x;
    const double* ax = static_cast<const double*>(A->x);
    threads = std::max(threads, 1);
    members = threads;
    if (static_cast<int>(work.size()) < threads) work.resize(static_cast<std::size_t>(threads));
    for (Work& w : work) {
      w.map.resize(static_cast<std::size_t>(n));
      w.mapped = -1;
      // Uninitialised: its pages are first touched by the thread it serves.
      if (w.cSize < workSize) {
        w.c.reset(new double[static_cast<std::size_t>(workSize)]);
        w.cSize = workSize;
      }
      w.rel.resize(static_cast<std::size_t>(maxRows));
    }
    tiles.clear();
    tiles.resize(static_cast<std::size_t>(nsuper));
    for (int s : cut.top)
      if (tiled[s]) {
        tiles[s] = std::make_unique<Tiles>();
        setUp(s, *tiles[s]);
      }
    waiting = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(nsuper));
    for (int s : cut.top) waiting[s].store(children[s], std::memory_order_relaxed);
    failed.store(n, std::memory_order_relaxed);
    remaining.store(subtreeCount() + static_cast<int>(cut.top.size()), std::memory_order_relaxed);
    queue.clear();
    for (int t = 0; t < subtreeCount(); ++t) queue.push_back(t);  // largest first
    for (int s : cut.top)
      if (children[s] == 0) ready(s);

    // One BLAS thread in each of ours; the count the caller set comes back after.
    const int blasThreads = openblas_get_num_threads();
    openblas_set_num_threads(1);
    runOnTeam(threads, [&](int member, int) { run<T>(member, ax); });
    openblas_set_num_threads(blasThreads);
    tiles.clear();
  }
};

SupernodalFactor::SupernodalFactor() = default;
SupernodalFactor::~SupernodalFactor() = default;
void SupernodalFactor::release() {
  plan_.reset();
  permuted_.reset();
}

void SupernodalFactor::permuteAhead(const cholmod_sparse* A, const std::int64_t* perm, int threads) {
  static_assert(std::is_same_v<Long, std::int64_t>);
  permuted_.reset();
  if (!matrixFits(A) || !perm) return;
  auto p = std::make_unique<Permuted>();
  const Long n = static_cast<Long>(A->nrow);
  p->perm.assign(perm, perm + n);
  permuteLower(A, perm, n, p->aStart, p->aRow, p->aSource, threads);
  permuted_ = std::move(p);
}

int SupernodalFactor::subtrees() const { return plan_ ? plan_->subtreeCount() : 0; }
int SupernodalFactor::topSupernodes() const { return plan_ ? static_cast<int>(plan_->cut.top.size()) : 0; }
int SupernodalFactor::tiledSupernodes() const {
  return plan_ ? static_cast<int>(std::count(plan_->tiled.begin(), plan_->tiled.end(), 1)) : 0;
}

bool SupernodalFactor::prepare(const cholmod_sparse* A, const cholmod_factor* L, const FactorTuning& tuning) {
  plan_.reset();
  auto p = std::make_unique<Plan>();
  Plan& P = *p;
  if (!matrixFits(A) || !L || A->nrow != L->n || !L->Perm ||
      !readShape(L, static_cast<std::size_t>(INT32_MAX / 2), P)) {
    permuted_.reset();
    return false;
  }
  P.tuning = atLeastOne(tuning);
  const int ns = P.nsuper;
  const Long n = P.n;

  // The permuted lower triangle: the one made ahead for this ordering, if any.
  const Long* perm = static_cast<const Long*>(L->Perm);
  if (permuted_ && permuted_->perm.size() == static_cast<std::size_t>(n) &&
      std::equal(permuted_->perm.begin(), permuted_->perm.end(), perm)) {
    P.aStart = std::move(permuted_->aStart);
    P.aRow = std::move(permuted_->aRow);
    P.aSource = std::move(permuted_->aSource);
  } else {
    permuteLower(A, perm, n, P.aStart, P.aRow, P.aSource);
  }
  permuted_.reset();

  // Descendants of each supernode, by the runs of their rows that fall in
  // its columns.
  std::vector<int> owner(static_cast<std::size_t>(n));
  for (int s = 0; s < ns; ++s) std::fill(owner.begin() + P.super[s], owner.begin() + P.super[s + 1], s);
  P.dStart.assign(ns + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<Long> fill(P.dStart.begin(), P.dStart.end() - 1);
    for (int d = 0; d < ns; ++d) {
      const Long* rows = P.ls + P.pi[d];
      for (Long q = P.nscol(d), nr = P.nsrow(d); q < nr;) {
        const int s = owner[rows[q]];
        Long q1 = q;
        while (q1 < nr && rows[q1] < P.super[s + 1]) ++q1;
        if (pass == 0) {
          ++P.dStart[s + 1];
        } else {
          const Long e = fill[s]++;
          P.dNode[e] = d;
          P.dFirst[e] = q;
          P.dLast[e] = q1;
        }
        q = q1;
      }
    }
    if (pass == 0) {
      for (int s = 0; s < ns; ++s) P.dStart[s + 1] += P.dStart[s];
      P.dNode.resize(static_cast<std::size_t>(P.dStart[ns]));
      P.dFirst.resize(P.dNode.size());
      P.dLast.resize(P.dNode.size());
    }
  }

  // Which supernodes are tiled, and the workspace of an update: rows of a
  // descendant from p0 on (at most a block of them in a tiled supernode)
  // by its rows in the target's columns.
  P.tiled.assign(ns, 0);
  std::vector<double> flops(ns);
  for (int s = 0; s < ns; ++s) {
    const double nc = static_cast<double>(P.nscol(s)), nr = static_cast<double>(P.nsrow(s));
    flops[s] = nc * nr * nr;
    P.maxRows = std::max(P.maxRows, P.nsrow(s));
    for (Long e = P.dStart[s]; e < P.dStart[s + 1]; ++e) {
      const int d = P.dNode[e];
      const Long rows = P.nsrow(d) - P.dFirst[e];
      const Long rows1 = P.dLast[e] - P.dFirst[e];
      const Long piece = std::max<Long>(P.tuning.block, kWorkEntries / std::max<Long>(rows1, 1));
      P.workSize = std::max(P.workSize, std::min(rows, piece) * rows1);
    }
  }
  P.cut = cutTree(L, flops, P.tuning.threadCap > 1 ? P.tuning.subtreesPerThread * P.tuning.threadCap : 1);
  // Only above the cut: a subtree is one thread's, and tiles there would
  // only make the updates smaller.
  for (int s : P.cut.top) P.tiled[s] = static_cast<double>(P.nscol(s)) * P.nsrow(s) >= P.tuning.sharedEntries;
  P.children.assign(ns, 0);
  for (int s : P.cut.top)
    if (P.cut.parent[s] >= 0) ++P.children[P.cut.parent[s]];
  for (int t = 0; t < P.subtreeCount(); ++t) {
    const int root = P.cut.subtreeNodes[P.cut.subtreeStart[t + 1] - 1];
    if (P.cut.parent[root] >= 0) ++P.children[P.cut.parent[root]];
  }
  plan_ = std::move(p);
  return true;
}

bool SupernodalFactor::factorize(const cholmod_sparse* A, cholmod_factor* L, cholmod_common* c, int threads) {
  Plan& P = *plan_;
  P.upperZero = false;
  if (L->xtype == CHOLMOD_PATTERN && L->is_super) {
    // Zeroed by the system, not by us: a large array comes as fresh pages,
    // first touched by the gather of each supernode on the thread that
    // factorises it. The upper triangles of the diagonal blocks (more than
    // a tenth of a cube's factor) stay untouched and zero, as the solves and
    // the single-precision copy, which read them, need.
    L->x = cholmod_l_calloc(L->xsize, sizeof(double), c);
    if (!L->x) return false;
    P.upperZero = true;
    L->xtype = CHOLMOD_REAL;
    L->is_ll = 1;
    L->minor = L->n;
  } else if (L->xtype == CHOLMOD_PATTERN || !L->is_ll || !L->is_super) {
    if (!cholmod_l_change_factor(CHOLMOD_REAL, 1, 1, 1, 1, L, c) || L->xtype != CHOLMOD_REAL || !L->x)
      return false;
  }
  P.factorizeInto<double>(A, L, L->x, threads);
  L->minor = static_cast<std::size_t>(P.failed.load());
  c->status = L->minor < L->n ? CHOLMOD_NOT_POSDEF : CHOLMOD_OK;
  return true;
}

std::size_t SupernodalFactor::factorizeSingle(const cholmod_sparse* A, const cholmod_factor* L, float* values,
                                              int threads) {
  Plan& P = *plan_;
  P.upperZero = false;  // the gathers zero the upper triangles themselves
  P.factorizeInto<float>(A, L, values, threads);
  return static_cast<std::size_t>(P.failed.load());
}

}  // namespace zelk::solv
