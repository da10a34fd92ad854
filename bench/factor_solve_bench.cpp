// Solves on a kept Cholesky factor: the elastic cube of n x n x n
// hexahedra (bottom face held) factorised once by CHOLMOD (supernodal,
// METIS), then `reps` solves with CHOLMOD's own solve and with the threaded
// solve on 1 .. 8 threads, then with the threaded solve on the factor's
// single-precision copy (the conjugate gradients' preconditioner); then a
// plain read of as many bytes as that copy on the same threads (the
// machine's ceiling for a solve, which reads them twice), and conjugate-
// gradient iterations preconditioned by the copy on the cube's matrix with
// a softened zone (as a plastic tangent), per iteration beside the solve.
// Each line gives the load average of the moment.
//
//   bench_factor_solve n [reps] [threads ...]     default: 40 20, threads 1 2 4 6 8
//   bench_factor_solve single n [reps] [threads ...]   default: 20 5, threads 16
//       our single-precision factorisation of the cube (as the plastic cube's
//       after its first) beside SGEMM on as many threads, one BLAS thread in
//       each, at the factorisation's tile shape and a large one, and the
//       same factorisation in double; speed per
//       second of wall clock and per processor-second (the busy machine's
//       fair figure), and an FNV-1a hash of the factor: the same on any count
//       of threads (BENCH_NO_SGEMM=1: the factorisation alone, for a profile)
//   BENCH_BLOCK=128 BENCH_SUBTREES=2 bench_factor_solve 40   (tile size, subtrees per thread)
//   BENCH_SWEEPS=1 bench_factor_solve 40 15 16   (the single-precision solves and the read alone)
//   BENCH_FACTOR=/tmp/cube40.factor bench_factor_solve 40    (the factor and CHOLMOD's solution
//       kept in that file: made and written when it is missing, else read; the
//       factorisation takes minutes at 40^3, reading the file seconds)
//
// Times per solve are the minimum and median of the reps. A solve is two
// sweeps of the factor (forward and back); "sweep GB/s" is the bytes of the
// single-precision copy's panels (each from its diagonal down) read twice
// per median solve, beside the plain read of as many bytes.
#include <suitesparse/cholmod.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/fpenv.h"
#include "runtime/team.h"
#include "solvers/cholesky/krylov_recycling.h"
#include "solvers/cholesky/supernodal_factor.h"
#include "solvers/cholesky/supernodal_solve.h"
#include "support/hex8_stiffness.h"

extern "C" {
void openblas_set_num_threads(int);
void sgemm_(const char*, const char*, const int*, const int*, const int*, const float*, const float*,
            const int*, const float*, const int*, const float*, float*, const int*);
}

using namespace zelk;
using Long = SuiteSparse_long;

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double load1() {
  double l = -1.0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &l) != 1) l = -1.0;
    std::fclose(f);
  }
  return l;
}

// Lower triangle of the cube's stiffness in compressed columns.
cholmod_sparse* cube(int n, cholmod_common* c) {
  const int np = n + 1;
  auto node = [np](int i, int j, int k) { return i + np * (j + np * k); };
  // Equations: three per node above the bottom layer, node by node.
  auto eq = [np](int nd) { return 3 * (nd - np * np); };
  const Long neq = 3L * np * np * n;
  // Pattern: each column's rows at or below it, from the 27-node stencil.
  std::vector<Long> cp(neq + 1, 0);
  std::vector<Long> ri;
  for (int k = 1; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        std::vector<int> nbr;
        for (int dk = -1; dk <= 1; ++dk)
          for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
              const int a = i + di, b = j + dj, d = k + dk;
              if (a >= 0 && a <= n && b >= 0 && b <= n && d >= 1 && d <= n) nbr.push_back(node(a, b, d));
            }
        std::sort(nbr.begin(), nbr.end());
        const Long e0 = eq(node(i, j, k));
        for (int dof = 0; dof < 3; ++dof) {
          cp[e0 + dof] = static_cast<Long>(ri.size());
          for (int m : nbr)
            for (int r = 0; r < 3; ++r)
              if (eq(m) + r >= e0 + dof) ri.push_back(eq(m) + r);
        }
      }
  cp[neq] = static_cast<Long>(ri.size());
  cholmod_sparse* A = cholmod_l_allocate_sparse(neq, neq, ri.size(), 1, 1, -1, CHOLMOD_REAL, c);
  std::copy(cp.begin(), cp.end(), static_cast<Long*>(A->p));
  std::copy(ri.begin(), ri.end(), static_cast<Long*>(A->i));
  double* ax = static_cast<double*>(A->x);
  std::fill(ax, ax + ri.size(), 0.0);
  const std::vector<double> K0 = testsupport::hex8Stiffness(
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}, 1000.0,
      0.3);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int nodes[8] = {
            node(i, j, k),     node(i + 1, j, k),     node(i + 1, j + 1, k),     node(i, j + 1, k),
            node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)};
        for (int a = 0; a < 24; ++a)
          for (int b = 0; b < 24; ++b) {
            if (nodes[a / 3] < np * np || nodes[b / 3] < np * np) continue;
            const Long r = eq(nodes[a / 3]) + a % 3, col = eq(nodes[b / 3]) + b % 3;
            if (r < col) continue;
            const Long* first = ri.data() + cp[col];
            const Long* at = std::lower_bound(first, static_cast<const Long*>(ri.data() + cp[col + 1]), r);
            ax[at - ri.data()] += K0[static_cast<std::size_t>(b) * 24 + a];
          }
      }
  return A;
}

// A supernodal factor as plain arrays, enough for the threaded solves: the
// factor read back from a file needs no CHOLMOD workspace.
struct KeptFactor {
  Long n = 0, nsuper = 0, ssize = 0, xsize = 0;
  std::vector<Long> super, pi, px, s, perm;
  std::vector<double> x, ref;
  cholmod_factor view{};

  void point() {
    view = cholmod_factor{};
    view.n = static_cast<std::size_t>(n);
    view.nsuper = static_cast<std::size_t>(nsuper);
    view.ssize = static_cast<std::size_t>(ssize);
    view.xsize = static_cast<std::size_t>(xsize);
    view.super = super.data();
    view.pi = pi.data();
    view.px = px.data();
    view.s = s.data();
    view.Perm = perm.data();
    view.x = x.data();
    view.is_super = 1;
    view.is_ll = 1;
    view.xtype = CHOLMOD_REAL;
    view.dtype = CHOLMOD_DOUBLE;
    view.itype = CHOLMOD_LONG;
  }
};

template <class T>
bool io(std::FILE* f, T* p, std::size_t count, bool write) {
  return (write ? std::fwrite(p, sizeof(T), count, f) : std::fread(p, sizeof(T), count, f)) == count;
}

bool transfer(std::FILE* f, KeptFactor& k, bool write) {
  Long head[4] = {k.n, k.nsuper, k.ssize, k.xsize};
  if (!io(f, head, 4, write)) return false;
  if (!write) {
    k.n = head[0], k.nsuper = head[1], k.ssize = head[2], k.xsize = head[3];
    k.super.resize(k.nsuper + 1), k.pi.resize(k.nsuper + 1), k.px.resize(k.nsuper + 1);
    k.s.resize(k.ssize), k.perm.resize(k.n), k.x.resize(k.xsize), k.ref.resize(k.n);
  }
  return io(f, k.super.data(), k.super.size(), write) && io(f, k.pi.data(), k.pi.size(), write) &&
         io(f, k.px.data(), k.px.size(), write) && io(f, k.s.data(), k.s.size(), write) &&
         io(f, k.perm.data(), k.perm.size(), write) && io(f, k.x.data(), k.x.size(), write) &&
         io(f, k.ref.data(), k.ref.size(), write);
}

void keep(KeptFactor& k, const cholmod_factor* L, const double* ref) {
  k.n = static_cast<Long>(L->n), k.nsuper = static_cast<Long>(L->nsuper);
  k.ssize = static_cast<Long>(L->ssize), k.xsize = static_cast<Long>(L->xsize);
  const Long* super = static_cast<const Long*>(L->super);
  const Long* pi = static_cast<const Long*>(L->pi);
  const Long* px = static_cast<const Long*>(L->px);
  const Long* s = static_cast<const Long*>(L->s);
  const Long* perm = static_cast<const Long*>(L->Perm);
  const double* x = static_cast<const double*>(L->x);
  k.super.assign(super, super + k.nsuper + 1), k.pi.assign(pi, pi + k.nsuper + 1);
  k.px.assign(px, px + k.nsuper + 1), k.s.assign(s, s + k.ssize), k.perm.assign(perm, perm + k.n);
  k.x.assign(x, x + k.xsize), k.ref.assign(ref, ref + k.n);
}

// Minimum and median of the times of `reps` calls, in ms.
template <class F>
std::array<double, 2> timed(int reps, F&& f) {
  std::vector<double> t(static_cast<std::size_t>(reps));
  for (double& v : t) {
    const double t0 = now();
    f();
    v = 1e3 * (now() - t0);
  }
  std::sort(t.begin(), t.end());
  return {t.front(), reps % 2 ? t[reps / 2] : 0.5 * (t[reps / 2 - 1] + t[reps / 2])};
}

// Both triangles of the lower triangle A (compressed columns) in one-based
// compressed rows, each row's columns ascending, with the entries of rows
// and columns in the zone x, y, z < n / 3 scaled by 0.7 (S A S: still
// positive definite, and no longer the matrix of the factor).
struct FullMatrix {
  std::vector<int> ia, ja;
  std::vector<double> a;
};
FullMatrix softened(const cholmod_sparse* A, int n) {
  const Long N = static_cast<Long>(A->ncol);
  const Long* cp = static_cast<const Long*>(A->p);
  const Long* ri = static_cast<const Long*>(A->i);
  const double* ax = static_cast<const double*>(A->x);
  const int np = n + 1;
  std::vector<double> scale(static_cast<std::size_t>(N));
  for (Long e = 0; e < N; ++e) {
    const Long nd = e / 3 + np * np;  // equations: three per node above the bottom layer
    const bool zone = nd % np < n / 3 && nd / np % np < n / 3 && nd / (np * np) <= n / 3;
    scale[e] = zone ? 0.7 : 1.0;
  }
  FullMatrix M;
  std::vector<int> len(static_cast<std::size_t>(N), 0);
  for (Long j = 0; j < N; ++j)
    for (Long p = cp[j]; p < cp[j + 1]; ++p) {
      ++len[ri[p]];
      if (ri[p] != j) ++len[j];
    }
  M.ia.assign(static_cast<std::size_t>(N) + 1, 1);
  for (Long i = 0; i < N; ++i) M.ia[i + 1] = M.ia[i] + len[i];
  M.ja.resize(static_cast<std::size_t>(M.ia[N] - 1));
  M.a.resize(M.ja.size());
  std::vector<int> at(M.ia.begin(), M.ia.end() - 1);
  for (Long j = 0; j < N; ++j)  // columns ascending: each row's columns come in order
    for (Long p = cp[j]; p < cp[j + 1]; ++p) {
      const Long i = ri[p];
      const double v = ax[p] * scale[i] * scale[j];
      M.ja[at[i] - 1] = static_cast<int>(j) + 1;
      M.a[at[i]++ - 1] = v;
      if (i != j) {
        M.ja[at[j] - 1] = static_cast<int>(i) + 1;
        M.a[at[j]++ - 1] = v;
      }
    }
  return M;
}

// The cube's matrix and its supernodal analysis (METIS), CHOLMOD started in c.
cholmod_factor* analysedCube(int n, cholmod_common& c, cholmod_sparse*& A) {
  cholmod_l_start(&c);
  c.supernodal = CHOLMOD_SUPERNODAL;
  c.final_ll = 1;
  c.nmethods = 1;
  c.method[0].ordering = CHOLMOD_METIS;
  A = cube(n, &c);
  return cholmod_l_analyze(A, &c);
}

// Processor seconds of this process so far, user and system.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Best wall time of `reps` calls and the processor time of that call.
template <class F>
std::array<double, 2> bestCall(int reps, F&& f) {
  std::array<double, 2> best{1e300, 0.0};
  for (int r = 0; r < reps; ++r) {
    const double t0 = now(), c0 = cpuSeconds();
    f();
    const double t = now() - t0, c = cpuSeconds() - c0;
    if (t < best[0]) best = {t, c};
  }
  return best;
}

// SGEMM C -= A B^T of m x m x k on each of `threads` threads of its own, one BLAS thread each.
std::array<double, 2> sgemmOnThreads(int threads, int m, int k, int reps) {
  std::vector<std::vector<float>> a(static_cast<std::size_t>(threads)), c(a.size());
  for (int t = 0; t < threads; ++t) {
    a[t].assign(static_cast<std::size_t>(m) * k, 0.001f * static_cast<float>(t + 1));
    c[t].assign(static_cast<std::size_t>(m) * m, 1.0f);
  }
  const float minus = -1.0f, one = 1.0f;
  auto call = [&] {
    std::vector<std::thread> team;
    auto job = [&](int t) {
      sgemm_("N", "T", &m, &m, &k, &minus, a[t].data(), &m, a[t].data(), &m, &one, c[t].data(), &m);
    };
    for (int t = 1; t < threads; ++t) team.emplace_back(job, t);
    job(0);
    for (std::thread& t : team) t.join();
  };
  call();
  return bestCall(reps, call);
}

int singleBench(int argc, char** argv) {
  const int n = argc > 2 ? std::atoi(argv[2]) : 20;
  const int reps = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::vector<int> threads;
  for (int i = 4; i < argc; ++i) threads.push_back(std::clamp(std::atoi(argv[i]), 1, 64));
  if (threads.empty()) threads = {16};
  if (n < 2 || n > 60) {
    std::fprintf(stderr, "bench_factor_solve single: n from 2 to 60\n");
    return 2;
  }
  rt::FpTrapsOff off;
  openblas_set_num_threads(1);
  cholmod_common c;
  cholmod_sparse* A = nullptr;
  cholmod_factor* L = analysedCube(n, c, A);
  const double flops = c.fl;
  solv::SupernodalFactor own;
  solv::FactorTuning tuning;
  if (const char* v = std::getenv("BENCH_BLOCK")) tuning.block = std::max(16, std::atoi(v));
  if (!L || !L->is_super || !own.prepare(A, L, tuning)) {
    std::fprintf(stderr, "no supernodal plan\n");
    return 1;
  }
  std::printf("%d^3: %zu equations, %zu supernodes, %.2f GFLOP; %d subtrees, %d above, %d in tiles of %d\n",
              n, L->n, L->nsuper, flops * 1e-9, own.subtrees(), own.topSupernodes(), own.tiledSupernodes(),
              tuning.block);
  std::vector<float> values(L->xsize);
  for (int t : threads) {
    const double load = load1();
    std::size_t minor = 0;
    const auto f = bestCall(reps, [&] { minor = own.factorizeSingle(A, L, values.data(), t); });
    std::uint64_t bits = 1469598103934665603u;
    for (float v : values) {
      unsigned char b[sizeof(float)];
      std::memcpy(b, &v, sizeof b);
      for (unsigned char x : b) bits = (bits ^ x) * 1099511628211u;
    }
    const auto d = bestCall(reps, [&] { own.factorize(A, L, &c, t); });  // L keeps the double values
    const bool gemms = !std::getenv("BENCH_NO_SGEMM");  // for a profile of the factorisation alone
    const auto g1 = gemms ? sgemmOnThreads(t, tuning.block, tuning.block, reps) : std::array<double, 2>{1, 1};
    const auto g2 = gemms ? sgemmOnThreads(t, 2048, 256, reps) : std::array<double, 2>{1, 1};
    const double f1 = 2.0 * tuning.block * tuning.block * tuning.block * t, f2 = 2.0 * 2048 * 2048 * 256 * t;
    std::printf(
        "%2d thr  load %5.1f  factor %7.3f s %6.1f GFLOP/s %5.1f per cpu-s%s  |  double %6.1f GFLOP/s  |  "
        "sgemm %d^3 %6.1f GFLOP/s %5.1f per "
        "cpu-s  |  sgemm 2048^2x256 %6.1f GFLOP/s %5.1f per cpu-s  |  %016llx\n",
        t, load, f[0], flops / f[0] * 1e-9, flops / f[1] * 1e-9, minor < L->n ? " (not posdef)" : "",
        flops / d[0] * 1e-9, tuning.block, f1 / g1[0] * 1e-9, f1 / g1[1] * 1e-9, f2 / g2[0] * 1e-9,
        f2 / g2[1] * 1e-9, static_cast<unsigned long long>(bits));
    std::fflush(stdout);
  }
  cholmod_l_free_factor(&L, &c);
  cholmod_l_free_sparse(&A, &c);
  cholmod_l_finish(&c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "single") == 0) return singleBench(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 40;
  const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  std::vector<int> threads;
  for (int i = 3; i < argc; ++i) threads.push_back(std::atoi(argv[i]));
  if (threads.empty()) threads = {1, 2, 4, 6, 8};
  rt::FpTrapsOff off;
  openblas_set_num_threads(1);  // the solves run on one BLAS thread, as in the program
  const char* kept = std::getenv("BENCH_FACTOR");
  KeptFactor factor;
  double t0 = now();
  std::FILE* in = kept ? std::fopen(kept, "rb") : nullptr;
  if (in) {
    const bool read = transfer(in, factor, false);
    std::fclose(in);
    if (!read) {
      std::fprintf(stderr, "%s: short or broken factor file\n", kept);
      return 1;
    }
    std::printf("%s: read in %.1f s\n", kept, now() - t0);
  } else {
    cholmod_common c;
    cholmod_sparse* A = nullptr;
    cholmod_factor* L = analysedCube(n, c, A);
    cholmod_l_factorize(A, L, &c);
    if (c.status != CHOLMOD_OK || !L->is_super) {
      std::fprintf(stderr, "factorisation failed (status %d)\n", c.status);
      return 1;
    }
    std::printf("%d^3: factorised in %.1f s\n", n, now() - t0);
    const Long N = static_cast<Long>(L->n);
    std::vector<double> b(N);
    for (Long i = 0; i < N; ++i) b[i] = std::sin(0.001 * i) + (i % 3 == 2 ? -1.0 : 0.0);
    cholmod_dense bd{};
    bd.nrow = bd.d = bd.nzmax = N;
    bd.ncol = 1;
    bd.x = b.data();
    bd.xtype = CHOLMOD_REAL;
    bd.dtype = CHOLMOD_DOUBLE;
    cholmod_dense *X = nullptr, *Y = nullptr, *E = nullptr;
    cholmod_l_solve2(CHOLMOD_A, L, &bd, nullptr, &X, nullptr, &Y, &E, &c);  // warm-up, workspace
    double load = load1();
    const auto tc =
        timed(reps, [&] { cholmod_l_solve2(CHOLMOD_A, L, &bd, nullptr, &X, nullptr, &Y, &E, &c); });
    std::printf("CHOLMOD solve      %8.1f ms per solve (median %.1f)   load %.1f\n", tc[0], tc[1], load);
    keep(factor, L, static_cast<const double*>(X->x));
    cholmod_l_free_dense(&X, &c);
    cholmod_l_free_dense(&Y, &c);
    cholmod_l_free_dense(&E, &c);
    cholmod_l_free_factor(&L, &c);
    cholmod_l_free_sparse(&A, &c);
    cholmod_l_finish(&c);
    if (kept) {
      std::FILE* out = std::fopen(kept, "wb");
      if (!out || !transfer(out, factor, true) || std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: not written\n", kept);
        return 1;
      }
    }
  }
  factor.point();
  const cholmod_factor* L = &factor.view;
  const Long N = factor.n;
  std::printf("%ld equations, %ld supernodes, %.3g factor values (%.2f GiB)\n", static_cast<long>(N),
              static_cast<long>(factor.nsuper), static_cast<double>(factor.xsize),
              static_cast<double>(factor.xsize) * 8.0 / (1u << 30));

  std::vector<double> b(N), x(N);
  for (Long i = 0; i < N; ++i) b[i] = std::sin(0.001 * i) + (i % 3 == 2 ? -1.0 : 0.0);
  const std::vector<double>& ref = factor.ref;
  auto report = [&](const char* what, int t, std::array<double, 2> ms, double load) {
    double diff = 0.0, size = 0.0;
    std::uint64_t bits = 1469598103934665603u;  // FNV-1a of the solution's bytes: the same to the bit?
    for (Long i = 0; i < N; ++i) {
      diff = std::max(diff, std::fabs(x[i] - ref[i]));
      size = std::max(size, std::fabs(ref[i]));
      unsigned char c[sizeof(double)];
      std::memcpy(c, &x[i], sizeof c);
      for (unsigned char v : c) bits = (bits ^ v) * 1099511628211u;
    }
    std::printf(
        "%-8s %2d thr   %8.1f ms per solve (median %.1f)   load %.1f   max diff %.1e of max |x|   %016llx\n",
        what, t, ms[0], ms[1], load, diff / size, static_cast<unsigned long long>(bits));
    std::fflush(stdout);
  };

  solv::SupernodalSolve own;
  solv::SupernodalTuning tuning;
  if (const char* v = std::getenv("BENCH_BLOCK")) tuning.block = std::atoi(v);
  if (const char* v = std::getenv("BENCH_SUBTREES")) tuning.subtreesPerThread = std::atoi(v);
  own.prepare(L, tuning);
  std::printf("cut: %zu subtrees, %zu supernodes above\n", own.subtrees(), own.topSupernodes());
  const bool sweepsOnly = std::getenv("BENCH_SWEEPS") != nullptr;
  for (int t : threads) {
    if (sweepsOnly) break;
    own.solve(b.data(), x.data(), t);
    const double load = load1();
    report("double", t, timed(reps, [&] { own.solve(b.data(), x.data(), t); }), load);
  }
  // The conjugate gradients' preconditioner: the factor in single precision,
  // half the bytes streamed per solve.
  t0 = now();
  if (!own.keepSingle(threads.back())) {
    std::printf("no single-precision copy\n");
    return 0;
  }
  std::printf("single-precision copy: %.2f GiB against %.2f GiB, made in %.2f s on %d threads\n",
              static_cast<double>(L->xsize) * 4.0 / (1u << 30),
              static_cast<double>(L->xsize) * 8.0 / (1u << 30), now() - t0, threads.back());
  const double sweepBytes = 4.0 * own.sweepValues();
  std::printf("a sweep reads %.3f GB\n", sweepBytes * 1e-9);
  std::vector<double> singleMs;
  for (int t : threads) {
    own.solveSingle(b.data(), x.data(), t);
    const double load = load1();
    const auto ms = timed(reps, [&] { own.solveSingle(b.data(), x.data(), t); });
    singleMs.push_back(ms[1]);
    report("single", t, ms, load);
    std::printf("sweep    %2d thr   %.1f GB/s (median solve)\n", t, 2.0 * sweepBytes / ms[1] * 1e-6);
  }

  // The ceiling: the single copy's bytes read once, first touched on the team.
  {
    const std::size_t count = static_cast<std::size_t>(L->xsize);
    std::unique_ptr<float[]> v(new float[count]);
    rt::runOnTeam(threads.back(), [&](int m, int ms) {
      std::fill(v.get() + count * m / ms, v.get() + count * (m + 1) / ms, 1.0f);
    });
    std::vector<double> sums(16);
    for (int t : threads) {
      auto read = [&] {
        rt::runOnTeam(t, [&](int m, int ms) {
          const float* p = v.get() + count * m / ms;
          const std::size_t len = count * (m + 1) / ms - count * m / ms;
          float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
          std::size_t i = 0;
          for (; i + 8 <= len; i += 8) {
            s0 += p[i], s1 += p[i + 1], s2 += p[i + 2], s3 += p[i + 3];
            s4 += p[i + 4], s5 += p[i + 5], s6 += p[i + 6], s7 += p[i + 7];
          }
          sums[static_cast<std::size_t>(m) % sums.size()] = ((s0 + s1) + (s2 + s3)) + ((s4 + s5) + (s6 + s7));
        });
      };
      read();
      const double load = load1();
      const auto ms = timed(reps, read);
      std::printf("read     %2d thr   %8.1f ms per %.2f GiB (median %.1f)   load %.1f   %.1f GB/s\n", t,
                  ms[0], static_cast<double>(count) * 4.0 / (1u << 30), ms[1], load,
                  static_cast<double>(count) * 4.0 / ms[1] * 1e-6);
      std::fflush(stdout);
    }
  }

  if (sweepsOnly) return 0;
  // Conjugate gradients on a softened matrix, preconditioned by the copy:
  // six right-hand sides in turn, recycling as the program does (4 Ritz
  // vectors, the last 4 solutions), per iteration against the solve.
  cholmod_common c;
  cholmod_l_start(&c);
  cholmod_sparse* lower = cube(n, &c);
  const FullMatrix M = softened(lower, n);
  cholmod_l_free_sparse(&lower, &c);
  cholmod_l_finish(&c);
  const std::vector<int> runs = solv::sameColumnRuns(M.ia.data(), M.ja.data(), static_cast<int>(N));
  for (std::size_t k = 0; k < threads.size(); ++k) {
    const int t = threads[k];
    double inSolves = 0.0;
    solv::CgSystem sys{M.a.data(),
                       M.ia.data(),
                       M.ja.data(),
                       static_cast<int>(N),
                       t,
                       [&](double* r, double* z) {
                         const double s0 = now();
                         own.solveSingle(r, z, t);
                         inSolves += now() - s0;
                         return true;
                       },
                       runs.data(),
                       static_cast<int>(runs.size()) - 1};
    solv::RecycledSpace space(4, 4);
    std::vector<double> rhs(N), xs(N);
    int iterations = 0;
    const double load = load1();
    const double t1 = now();
    for (int system = 0; system < 6; ++system) {
      for (Long i = 0; i < N; ++i)
        rhs[i] = std::sin(0.001 * i * (1 + 0.1 * system)) + (i % 3 == 2 ? -1.0 : 0.0);
      space.prepare(sys);
      const auto out = space.solve(sys, rhs.data(), xs.data(), 1.0e-10, 200, true);
      space.renew(sys, xs.data());
      iterations += out.iterations;
    }
    const double ms = 1e3 * (now() - t1) / std::max(iterations, 1);
    const double solveMs = 1e3 * inSolves / std::max(iterations, 1);
    std::printf(
        "cg       %2d thr   %8.1f ms per iteration, %.1f in its solve (%d iterations, 6 systems)   load %.1f "
        "  %.2f of a solve   sweeps %.1f GB/s, iterations %.1f GB/s\n",
        t, ms, solveMs, iterations, load, ms / singleMs[k], 2.0 * sweepBytes / solveMs * 1e-6,
        2.0 * sweepBytes / ms * 1e-6);
    std::fflush(stdout);
  }
  return 0;
}
