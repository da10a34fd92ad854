// Positive definite systems through CHOLMOD (SuiteSparse): supernodal
// L L^T with a nested-dissection ordering. On the hexahedral elasticity
// cubes it factorised faster than MUMPS's positive definite mode on the same
// matrices (bench/README.md).
//
// The upper triangle of a compressed-row matrix is, read as compressed
// columns, the lower triangle of the same symmetric matrix: it is copied
// once per pattern into a CHOLMOD matrix with 64-bit indices (the factor of
// a large model passes 2^31 entries) and its values are refreshed per call.
//
// CHOLMOD has no null-pivot test: a singular matrix may give a tiny
// positive pivot and a meaningless solution. A pivot whose square kept no
// digit of its diagonal entry (the lost-pivot rule of every direct solver,
// solver_common.h, with the largest front's rows as the updates a pivot
// sums) is taken as not positive definite, so that the symmetric mode with
// pivoting factorises the matrix again and names the singular equation. Two steps of iterative refinement at
// most, with MUMPS's stopping test (componentwise backward error below sqrt(eps)).
#include "solvers/cholesky/cholesky_spd.h"

#include <dlfcn.h>
#include <suitesparse/cholmod.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "runtime/fpenv.h"
#include "runtime/own_threads.h"
#include "runtime/phase_clock.h"
#include "runtime/release.h"
#include "runtime/team.h"
#include "solvers/cholesky/cholmod_pattern.h"
#include "solvers/cholesky/factor_threads.h"
#include "solvers/cholesky/krylov_recycling.h"
#include "solvers/cholesky/node_ordering.h"
#include "solvers/cholesky/node_symbolic.h"
#include "solvers/cholesky/supernodal_factor.h"
#include "solvers/cholesky/supernodal_solve.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solver_state.h"

namespace zelk {

struct SpdCholesky {
  cholmod_common c{};
  cholmod_sparse* A = nullptr;  // lower triangle, compressed columns
  cholmod_factor* L = nullptr;
  cholmod_dense *X = nullptr, *Y = nullptr, *E = nullptr;  // solve workspace, kept between solves
  std::uint64_t pattern = 0;
  bool factorised = false;
  bool current = false;  // the factor is that of the values in A
  // Since the analysis, in conjugate-gradient iterations: the cost of the
  // factorisations (by the cost model) and of the iterations, those given
  // up included, and the systems solved; whether the next one factorises.
  double spent = 0.0;
  long systems = 0;
  bool refactorise = false;
  std::vector<double> diag;          // diagonal of A in the factor's order
  std::vector<int> runs;             // rows of the same columns (CgSystem::runs), made when first needed
  solv::RecycledSpace recycled;      // of the conjugate gradients on this factor
  solv::SupernodalSolve own;         // threaded solves on the factor, when it is supernodal
  solv::SupernodalFactor ownFactor;  // our factorisation into the factor, when it is supernodal
  int solveThreads = 1;              // threads of those solves, chosen per solution

  SpdCholesky() {
    rt::FpTrapsOff off;
    cholmod_l_start(&c);
    c.print = 0;
    c.error_handler = nullptr;
    c.supernodal = CHOLMOD_SUPERNODAL;
    c.final_ll = 1;
    c.quick_return_if_not_posdef = 1;
  }
  void freeAll() {
    rt::FpTrapsOff off;
    own.release();
    ownFactor.release();
    if (L) cholmod_l_free_factor(&L, &c);
    for (cholmod_dense** d : {&X, &Y, &E})
      if (*d) cholmod_l_free_dense(d, &c);
    if (A) cholmod_l_free_sparse(&A, &c);
    L = nullptr;
    A = nullptr;
    factorised = current = refactorise = false;
    recycled.clear();
    runs.clear();
    spent = 0.0;
    systems = 0;
    pattern = 0;
  }
  ~SpdCholesky() {
    freeAll();
    rt::FpTrapsOff off;
    cholmod_l_finish(&c);
  }
};

namespace solv {

using rt::runOnTeam;

namespace {

using Long = SuiteSparse_long;

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Copies the upper triangle's pattern; false when CHOLMOD cannot hold it.
bool copyPattern(SpdCholesky& s, const int* IA, const int* JA, int N) {
  Long nz = 0;
  for (int r = 1; r <= N; ++r)
    for (int p = IA[r - 1] - 1; p < IA[r] - 1; ++p) nz += JA[p] >= r;
  rt::FpTrapsOff off;
  s.A = cholmod_l_allocate_sparse(N, N, nz, 1, 1, -1, CHOLMOD_REAL, &s.c);
  if (!s.A) return false;
  Long* cp = static_cast<Long*>(s.A->p);
  Long* ri = static_cast<Long*>(s.A->i);
  Long k = 0;
  for (int r = 1; r <= N; ++r) {
    cp[r - 1] = k;
    for (int p = IA[r - 1] - 1; p < IA[r] - 1; ++p)
      if (JA[p] >= r) ri[k++] = JA[p] - 1;
  }
  cp[N] = k;
  return true;
}

// Below this many equations CHOLMOD chooses between its simplicial and
// supernodal factors itself, on the equations.
constexpr std::size_t kNodeAnalysisEquations = 20000;

// The symbolic factor on the ordering `perm`, kept as it is: the orderings
// given are postorders of their trees already (the nodes', with each node's
// DOFs in a row), and a postorder here would change the ordering only after
// the analysis. So the matrix permuted for our factorisation, which needs
// nothing but the ordering, is made beside the analysis.
cholmod_factor* analyseGiven(SpdCholesky& s, std::vector<Long>& perm,
                             const std::vector<int>* equationNode = nullptr,
                             const NodeCoupling* coupling = nullptr) {
  // Without a thread for it, the plan permutes the matrix itself.
  std::optional<rt::AsideJob> permuting;
  if (!switchedOff("ZELK_SPD_OWN_FACTOR"))
    permuting.emplace([&s, &perm] {
      try {
        s.ownFactor.permuteAhead(s.A, perm.data());
      } catch (const std::bad_alloc&) {
        s.ownFactor.release();  // the plan permutes the matrix itself, or says it cannot
      }
    });
  rt::FpTrapsOff off;
  cholmod_factor* L = nullptr;
  // Large finite-element matrices are analysed on their node graph.
  if (equationNode && coupling && perm.size() >= kNodeAnalysisEquations)
    L = analyseNodeBlocks(s.A, *coupling, *equationNode, perm, &s.c);
  if (!L) {
    s.c.nmethods = 1;
    s.c.method[0].ordering = CHOLMOD_GIVEN;
    s.c.postorder = 0;
    L = cholmod_l_analyze_p(s.A, perm.data(), nullptr, 0, &s.c);
    s.c.postorder = 1;
    s.c.nmethods = 0;
  }
  permuting.reset();
  return L;
}

// Symbolic analysis of the pattern in s.A on a nested-dissection ordering of
// the node graph: each group of equations with the same row pattern (the
// DOFs of one node, numbered one after the other; `first` holds the first
// equation of each group, and N at the end) is one vertex for METIS and
// stays together in the ordering. The graph is a ninth of the equation graph for
// three DOFs per node, and METIS on it took most of the analysis time.
// CHOLMOD's own choice (AMD and METIS on the equations) where nothing
// compresses.
cholmod_factor* analyseByNodes(SpdCholesky& s, const std::vector<int>& first) {
  const Long N = static_cast<Long>(s.A->ncol);
  const Long ng = static_cast<Long>(first.size()) - 1;
  rt::FpTrapsOff off;
  s.c.nmethods = 0;
  if (ng == N) return cholmod_l_analyze(s.A, &s.c);
  std::vector<Long> group(static_cast<std::size_t>(N));
  for (Long g = 0; g < ng; ++g) std::fill(group.begin() + first[g], group.begin() + first[g + 1], g);
  // Lower triangle of the group graph: the rows below the diagonal in the
  // column of each group's first equation, as groups (ascending, so a
  // repeat follows its first appearance).
  const Long* cp = static_cast<const Long*>(s.A->p);
  const Long* ri = static_cast<const Long*>(s.A->i);
  std::vector<Long> gp(static_cast<std::size_t>(ng) + 1), gi;
  for (Long g = 0; g < ng; ++g) {
    gp[g] = static_cast<Long>(gi.size());
    const Long col = first[g];
    for (Long p = cp[col]; p < cp[col + 1]; ++p) {
      const Long h = group[ri[p]];
      if (h > g && (gi.size() == static_cast<std::size_t>(gp[g]) || gi.back() != h)) gi.push_back(h);
    }
  }
  gp[ng] = static_cast<Long>(gi.size());
  cholmod_sparse G = patternView(gp, gi, -1);
  std::vector<Long> gperm(static_cast<std::size_t>(ng));
  if (!cholmod_l_metis(&G, nullptr, 0, 1, gperm.data(), &s.c)) return cholmod_l_analyze(s.A, &s.c);
  std::vector<Long> perm;
  perm.reserve(static_cast<std::size_t>(N));
  for (Long k = 0; k < ng; ++k)
    for (Long d = first[gperm[k]]; d < first[gperm[k] + 1]; ++d) perm.push_back(d);
  return analyseGiven(s, perm);
}

// The analysis of the pattern in s.A (compressed rows IA, JA): on the
// ordering of the mesh's nodes found ahead when the program gave the node
// of every equation, else on the node groups of the pattern.
cholmod_factor* analyse(SpdCholesky& s, const int* IA, const int* JA, int N,
                        const std::vector<int>& equationNode, int npoin) {
  static_assert(std::is_same_v<Long, std::int64_t>);
  std::vector<Long> perm;
  if (equationNode.size() == static_cast<std::size_t>(N)) {
    // What the analysis needs of the pattern alone, while the nodes may
    // still be being ordered.
    const NodeCoupling coupling = static_cast<std::size_t>(N) >= kNodeAnalysisEquations
                                      ? nodeCouplingOf(s.A, equationNode)
                                      : NodeCoupling{};
    if (equationsInNodeOrder(equationNode, npoin, perm))
      return analyseGiven(s, perm, &equationNode, &coupling);
  }
  return analyseByNodes(s, sameColumnRuns(IA, JA, N));
}

// An analysis started on a thread of its own when a pattern is built, so
// that the ordering and symbolic factor (seconds on a large model, on one
// processor) are done while the element matrices are formed and assembled.
// The first solution with that pattern takes it over; any other finds it
// discarded.
struct AnalysisAhead {
  std::thread worker;
  std::shared_ptr<SpdCholesky> s;  // its pattern, and its L once the analysis succeeded
  double seconds = 0.0;
  void join() {
    if (worker.joinable()) worker.join();
  }
  void discard() {
    join();
    s.reset();
  }
  ~AnalysisAhead() { join(); }
};
AnalysisAhead ahead;

// The analysis started ahead for `pattern`, once done; null if there is none.
std::shared_ptr<SpdCholesky> takeAhead(std::uint64_t pattern, int N, double& analysisSeconds) {
  if (!ahead.s) return nullptr;
  {
    phase::Scope timing(phase::analysis);
    ahead.join();
  }
  std::shared_ptr<SpdCholesky> s = std::move(ahead.s);
  if (!s->L || s->c.status < 0 || s->pattern != pattern || static_cast<int>(s->A->nrow) != N) return nullptr;
  analysisSeconds = ahead.seconds;
  ++slv.analysesAhead;
  return s;
}

// Refreshes the values; true when they differ from those of the factor.
bool copyValues(SpdCholesky& s, const double* A, const int* IA, const int* JA, int N) {
  double* x = static_cast<double*>(s.A->x);
  const Long* start = static_cast<const Long*>(s.A->p);  // row r's first upper entry at start[r - 1]
  auto rows = [&](int r0, int r1) {
    bool changed = false;
    for (int r = r0 + 1; r <= r1; ++r) {
      Long k = start[r - 1];
      for (int p = IA[r - 1] - 1; p < IA[r] - 1; ++p)
        if (JA[p] >= r) {
          changed = changed || x[k] != A[p];
          x[k++] = A[p];
        }
    }
    return changed;
  };
  const long nnz = IA[N] - 1;
  if (nnz < 200000) return rows(0, N);
  // On the team: at every Newton iteration.
  const int threads = passThreads(nnz);
  std::vector<char> changed(static_cast<std::size_t>(std::max(threads, 1)), 0);
  runOnTeam(threads, [&](int m, int ms) {
    changed[static_cast<std::size_t>(m)] = rows(rowSplit(IA, N, m, ms), rowSplit(IA, N, m + 1, ms));
  });
  return std::find(changed.begin(), changed.end(), 1) != changed.end();
}

// Bytes the factorisation needs beyond what is held already: the factor's
// values and a permuted copy of the matrix.
double factorMegabytes(const SpdCholesky& s) {
  const double nzA = static_cast<double>(static_cast<const Long*>(s.A->p)[s.A->ncol]);
  return (static_cast<double>(s.L->xsize) * 8.0 + nzA * 32.0) / (1024.0 * 1024.0);
}

// True when every pivot of the supernodal factor's values lx (L's layout)
// is clear of zero relative to its diagonal entry.
template <class T>
bool pivotsClear(const SpdCholesky& s, const T* lx) {
  const cholmod_factor& L = *s.L;
  const Long* super = static_cast<const Long*>(L.super);
  const Long* pi = static_cast<const Long*>(L.pi);
  const Long* px = static_cast<const Long*>(L.px);
  const Long* perm = static_cast<const Long*>(L.Perm);
  const Long* cp = static_cast<const Long*>(s.A->p);
  const Long* ri = static_cast<const Long*>(s.A->i);
  const double* ax = static_cast<const double*>(s.A->x);
  Long front = 0;
  for (std::size_t sn = 0; sn < L.nsuper; ++sn) front = std::max(front, pi[sn + 1] - pi[sn]);
  const double share = lostPivotShare(static_cast<double>(front));
  auto clear = [&](std::size_t from, std::size_t to) {
    for (std::size_t sn = from; sn < to; ++sn) {
      const Long nrow = pi[sn + 1] - pi[sn];
      for (Long j = super[sn]; j < super[sn + 1]; ++j) {
        const Long jj = j - super[sn];
        const double ljj = static_cast<double>(lx[px[sn] + jj * nrow + jj]);
        const Long col = perm ? perm[j] : j;
        // The diagonal is the first stored entry of its column (rows ascending, lower triangle).
        const double ajj = cp[col] < cp[col + 1] && ri[cp[col]] == col ? ax[cp[col]] : 0.0;
        if (!(ajj > 0.0) || pivotNotPositive(ljj * ljj, ajj, share)) return false;
      }
    }
    return true;
  };
  // Each pivot on a page of its own in a large factor: shared out.
  const std::size_t ns = L.nsuper;
  if (ns < 4096) return clear(0, ns);
  std::atomic<bool> ok{true};
  runOnTeam(solveThreadCount(static_cast<double>(L.xsize)), [&](int member, int members) {
    const std::size_t m = static_cast<std::size_t>(member), k = static_cast<std::size_t>(members);
    if (!clear(ns * m / k, ns * (m + 1) / k)) ok.store(false, std::memory_order_relaxed);
  });
  return ok.load();
}

// Largest componentwise backward error |b - A x|_i / (|A| |x| + |b|)_i of
// one column, and the residual r = b - A x.
// On the solves' threads for a large matrix (a pass over it on one thread
// took as long as a solve on sixteen).
double backwardError(const double* A, const int* IA, const int* JA, int N, const double* b, const double* x,
                     double* r, int threads) {
  auto rows = [&](int i0, int i1) {
    double omega = 0.0;
    for (int i = i0; i < i1; ++i) {
      double ax = 0.0, scale = std::fabs(b[i]);
      for (int p = IA[i] - 1; p < IA[i + 1] - 1; ++p) {
        const double t = A[p] * x[JA[p] - 1];
        ax += t;
        scale += std::fabs(t);
      }
      r[i] = b[i] - ax;
      if (scale > 0.0) omega = std::max(omega, std::fabs(r[i]) / scale);
    }
    return omega;
  };
  if (threads <= 1 || IA[N] - 1 < 200000) return rows(0, N);
  std::vector<double> omegas(static_cast<std::size_t>(threads), 0.0);
  runOnTeam(threads, [&](int m, int ms) {
    omegas[static_cast<std::size_t>(m)] = rows(rowSplit(IA, N, m, ms), rowSplit(IA, N, m + 1, ms));
  });
  return *std::max_element(omegas.begin(), omegas.end());
}

cholmod_dense column(double* x, int N) {
  cholmod_dense d{};
  d.nrow = d.d = d.nzmax = static_cast<std::size_t>(N);
  d.ncol = 1;
  d.x = x;
  d.xtype = CHOLMOD_REAL;
  d.dtype = CHOLMOD_DOUBLE;
  return d;
}

// x = A^-1 b on the factor: by the threaded solves where they apply (on the
// factor's single-precision copy when `single`), else through CHOLMOD; false
// on CHOLMOD's failure.
bool solveOnce(SpdCholesky& s, double* b, double* x, int N, bool single = false) {
  rt::FpTrapsOff off;
  if (s.own.ready()) {
    if (single)
      s.own.solveSingle(b, x, s.solveThreads);
    else
      s.own.solve(b, x, s.solveThreads);
    return true;
  }
  cholmod_dense bd = column(b, N);
  if (!cholmod_l_solve2(CHOLMOD_A, s.L, &bd, nullptr, &s.X, nullptr, &s.Y, &s.E, &s.c)) return false;
  std::memcpy(x, s.X->x, sizeof(double) * static_cast<std::size_t>(N));
  return true;
}

// CHOLMOD's supernodal factorisation runs its copy and assembly loops in
// OpenMP teams of a fixed 4 threads, one team per supernode: on a busy
// machine a team waits for its descheduled members at every supernode,
// which made the factorisation several times slower than on one thread.
// There the teams are switched off (no active parallel level) and the BLAS
// threads alone do the work. Looked up at run time: libgomp comes with
// CHOLMOD, the program itself is not built with OpenMP.
void allowOpenMp(bool on) {
  using SetLevels = void (*)(int);
  static const auto setLevels = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
  if (setLevels) setLevels(on ? 1 : 0);
}

// Iterations of conjugate gradients that cost about as much as a new
// factorisation, by a cost model of counts alone (so that a run does the
// same on any machine and load): an iteration streams the factor twice, in
// the preconditioner's precision, and the matrix once (values and column
// indices of both triangles) beside a few vectors. A factorisation in
// double is its flops at kFlopsPerByte flops per byte an iteration
// streams, then a solve and a refinement step on the double factor and the
// single copy's rounding; one in single precision runs kSingleSpeedUp
// times faster and re-lays its large panels, and its system is solved by
// iterations that count on their own. kFlopsPerByte is the ratio of the
// two speeds: about 350 GFLOP/s for the factorisation of the 40^3 cube on
// 16 threads against about 65 GB/s for its iterations. sgemm runs at twice
// dgemm, the factorisation in floats as a whole (its gathers, the tiles'
// waits) at 1.6 times the one in double on the 30^3 and 40^3 cubes.
constexpr double kFlopsPerByte = 5.4, kSingleSpeedUp = 1.6;

double krylovBudget(const SpdCholesky& s, bool single, bool factorSingle) {
  if (slv.krylovBudget > 0) return slv.krylovBudget;
  if (const char* v = std::getenv("ZELK_SPD_KRYLOV"); v && std::atoi(v) > 1) return std::atoi(v);
  const double factor = static_cast<double>(s.L->xsize), lower = static_cast<double>(s.A->nzmax);
  const double n = static_cast<double>(s.A->nrow);
  const double iteration = 2.0 * factor * (single ? 4.0 : 8.0) + 2.0 * lower * 12.0 + 10.0 * n * 8.0;
  const double factorise =
      factorSingle ? s.c.fl / (kFlopsPerByte * kSingleSpeedUp) + factor * 8.0
                   : s.c.fl / kFlopsPerByte + 2.0 * (2.0 * factor * 8.0) + (single ? factor * 12.0 : 0.0);
  return std::min(factorise / std::max(iteration, 1.0), 200.0);
}

bool krylovWanted() {
  if (const char* v = std::getenv("ZELK_SPD_KRYLOV")) return std::atoi(v) != 0;
  return slv.krylovReuse;
}

bool singleWanted(const SpdCholesky& s) { return s.own.ready() && !switchedOff("ZELK_SPD_SINGLE"); }

// Whether a new factorisation of the analysis after its first is made in
// single precision, as the preconditioner of the conjugate gradients that
// solve its system (ZELK_SPD_SINGLE_FACTOR=0: in double, solved directly).
bool singleFactorWanted(const SpdCholesky& s) {
  return singleWanted(s) && s.ownFactor.ready() && krylovWanted() && !switchedOff("ZELK_SPD_SINGLE_FACTOR");
}

// Whether the next factorisation is made so: only where its iterations
// would be worth trying at all (a small system is factorised and solved in
// double).
bool singleFactorAhead(const SpdCholesky& s) {
  return singleFactorWanted(s) && krylovBudget(s, true, true) >= slv.krylovMinIterations;
}

// Solves A x = b (column by column) by conjugate gradients preconditioned
// with the kept factor of an earlier matrix of the pattern: the Newton
// iterations of a plastic analysis change the tangent a little at a time,
// so a few iterations reach what a new factorisation would give. Stops at
// |b - A x| <= kKrylovTolerance |b| (2-norms). False when the budget runs
// out, when the residual's rate so far says it would, or when A shows
// a direction of no positive curvature: the caller then factorises A
// itself. The residual falls at a nearly steady rate from the first
// iterations on, so a solution that will not fit is given up after a few
// instead of after the whole budget.
//
// The preconditioner is the factor rounded to single precision where it can
// be kept (ZELK_SPD_SINGLE=0 keeps the double one): each iteration streams
// the factor twice and little else, so half its bytes is nearly half the
// iteration. The rounded factor is still that of a positive definite
// matrix, and its error (about 1e-7 of each value) is small beside the
// change of the matrix since the factorisation; the iteration, its
// residuals and its stopping test stay in double.
constexpr double kKrylovTolerance = 1.0e-10;

// Whether the single-precision copy serves, made now if need be: not when
// switched off, when CHOLMOD's solve serves, or when half the factor's
// bytes again would take more than half the memory still available.
bool singlePreconditioner(SpdCholesky& s) {
  if (!singleWanted(s)) return false;
  if (s.own.hasSingle()) return true;
  if (static_cast<double>(s.L->xsize) * 4.0 / (1024.0 * 1024.0) > 0.5 * availableMegabytes()) return false;
  return s.own.keepSingle(s.solveThreads);
}

// Ritz vectors and earlier solutions the conjugate gradients recycle
// (bench/README.md, "Conjugate gradients between factorisations").
// ZELK_SPD_RECYCLE=0 gives the plain iterations from zero; a count above 0
// sets the Ritz vectors, one below keeps the solutions alone.
constexpr int kRitzVectors = 4, kSolutionsKept = 4;

void configureRecycling(SpdCholesky& s) {
  const char* v = std::getenv("ZELK_SPD_RECYCLE");
  const int count = v ? std::atoi(v) : kRitzVectors;
  const int most = std::max(count, 0), solutions = count != 0 ? kSolutionsKept : 0;
  if (s.recycled.most() != most || s.recycled.solutions() != solutions) s.recycled.setMost(most, solutions);
}

bool krylovSolve(SpdCholesky& s, const double* A, const double* B, double* X, const int* IA, const int* JA,
                 int N, int NRHS, double budget, double enough) {
  applySolveThreads();
  s.solveThreads = solveThreadCount(s.own.factorEntries());
  const bool single = singlePreconditioner(s);
  configureRecycling(s);
  if (s.runs.empty()) s.runs = sameColumnRuns(IA, JA, N);
  const CgSystem sys{A,
                     IA,
                     JA,
                     N,
                     s.solveThreads,
                     [&](double* r, double* z) { return solveOnce(s, r, z, N, single); },
                     s.runs.data(),
                     static_cast<int>(s.runs.size()) - 1};
  s.recycled.prepare(sys);
  int used = 0;
  for (int k = 0; k < std::max(1, NRHS); ++k) {
    const RecycledSpace::Outcome out =
        s.recycled.solve(sys, B + static_cast<long>(k) * N, X + static_cast<long>(k) * N, kKrylovTolerance,
                         budget - used, k == 0, NRHS <= 1 ? enough : 0.0);
    if (out.end == RecycledSpace::End::failed) return false;
    if (out.end == RecycledSpace::End::givenUp) {
      s.spent += used + out.iterations;
      slv.krylovAbandoned += used + out.iterations;
      phase::times.abandoned += used + out.iterations;
      return false;
    }
    used += out.iterations;
    if (k == 0) slv.lastRhsNorm = out.bnorm;
  }
  s.recycled.renew(sys, X);
  // The next system is expected to take at least as many: once that is more
  // than the mean cost per system so far (the factorisations' cost shared
  // among the systems), a new factorisation is the cheaper start.
  s.spent += used;
  ++s.systems;
  s.refactorise = used * static_cast<double>(s.systems) > s.spent;
  slv.lastKrylovIterations = used;
  slv.lastKrylovSingle = single;
  slv.krylovIterations += used;
  ++slv.krylovSolves;
  phase::times.krylov += used;
  return true;
}

// A new factor of A in single precision in place of the kept one, the
// preconditioner of the conjugate gradients that solve its system: M^-1 A
// spreads by about u kappa(A) (u the float's rounding), more than for a
// double factor rounded, yet its system takes as few iterations (two on
// the plastic cubes, bench/README.md). The kept factor's double values
// go first, of no use once the matrix has moved on; the new factor goes
// into the values of the single copy it replaces (pages the process has
// already). False (no factor kept) when there is no room, or a pivot fails
// or leaves a float's range: the factorisation in double must serve then,
// and tells whether A is positive definite.
bool factoriseSingle(SpdCholesky& s) {
  phase::Scope timing(phase::factorisation);
  s.factorised = s.current = s.refactorise = false;
  s.recycled.newPreconditioner();
  if (s.L->x) {
    cholmod_l_free(s.L->xsize, sizeof(double), s.L->x, &s.c);
    s.L->x = nullptr;
    s.L->xtype = CHOLMOD_PATTERN;
  }
  float* values = s.own.releaseSingle();
  if (!values) values = singleValues(s.L->xsize);
  if (!values) return false;
  phase::countFactorisation();
  ++phase::times.single;
  ++slv.factorCount;
  const double flops = s.c.fl;
  const ThreadChoice threads = applyOwnFactorThreads(flops);
  const double t0 = seconds();
  rt::FpTrapsOff off;  // values out of a float's range are found, not trapped
  std::size_t minor;
  try {
    minor = s.ownFactor.factorizeSingle(s.A, s.L, values, threads.threads);
  } catch (const std::bad_alloc&) {
    std::free(values);
    return false;
  }
  if (minor < s.L->n || !pivotsClear(s, values)) {
    std::free(values);
    return false;
  }
  s.solveThreads = solveThreadCount(s.own.factorEntries());
  if (!s.own.adoptSingle(values, s.solveThreads)) return false;
  s.factorised = true;
  s.spent += krylovBudget(s, true, true);  // its system counts by its iterations
  slv.lastFactorSeconds = seconds() - t0;
  slv.lastFactorFlops = flops;
  slv.lastFactorValues = phase::times.factorValues = static_cast<double>(s.L->xsize);
  phase::times.factorFlops = flops;
  slv.lastOwnFactor = slv.lastSingleFactor = true;
  return true;
}

SpdOutcome decline(SpdCholesky& s, SpdOutcome why) {
  s.freeAll();
  return why;
}

}  // namespace

SpdOutcome spdCholeskySolve(const double* A, const double* B, double* X, const int* IA, const int* JA, int N,
                            int NRHS, std::uint64_t pattern) {
  const double enough = slv.krylovEnough;
  slv.krylovEnough = 0.0;
  slv.lastRhsNorm = -1.0;
  double analysisSeconds = -1.0;  // set when this call has a new analysis
  if (std::shared_ptr<SpdCholesky> done = takeAhead(pattern, N, analysisSeconds))
    slv.cholesky = std::move(done);
  if (!slv.cholesky) slv.cholesky = std::make_shared<SpdCholesky>();
  SpdCholesky& s = *slv.cholesky;

  if (analysisSeconds < 0.0 &&
      (!s.L || s.pattern != pattern || static_cast<int>(s.A->nrow) != N || !slv.reuseAnalysis)) {
    s.freeAll();
    phase::Scope timing(phase::analysis);
    const double t0 = seconds();
    if (!copyPattern(s, IA, JA, N)) return decline(s, SpdOutcome::declined);
    s.L = analyse(s, IA, JA, N, slv.equationNode, slv.equationNodeCount);
    if (!s.L || s.c.status < 0) return decline(s, SpdOutcome::declined);
    s.pattern = pattern;
    analysisSeconds = seconds() - t0;
  }
  if (analysisSeconds >= 0.0) {
    phase::countAnalysis();
    ++slv.analysisCount;
    slv.lastAnalysisSeconds = analysisSeconds;
    slv.lastOrdering = -1;
    slv.lastInCoreEstimateMB = factorMegabytes(s);
    // No out-of-core mode here: MUMPS takes a factor that would not fit.
    if (slv.lastInCoreEstimateMB > 0.85 * availableMegabytes()) return decline(s, SpdOutcome::declined);
    // CHOLMOD's factorisation where ours does not apply (ZELK_SPD_OWN_FACTOR=0 forces it).
    // An analysis done ahead has made the plan already.
    if (!switchedOff("ZELK_SPD_OWN_FACTOR") && !s.ownFactor.ready()) s.ownFactor.prepare(s.A, s.L);
  }

  const bool changed = copyValues(s, A, IA, JA, N);
  slv.lastKrylovIterations = -1;
  slv.lastKrylovSingle = false;
  slv.lastSingleFactor = false;
  if ((changed || !s.current) && s.factorised && krylovWanted()) {
    // A budget too small to pay, or a last solution that says the kept
    // factor has drifted too far: factorise instead.
    const bool inSingle = singleFactorAhead(s);
    const double budget = krylovBudget(s, singleWanted(s), inSingle);
    if (budget >= slv.krylovMinIterations && !s.refactorise) {
      phase::Scope timing(phase::solution);
      if (krylovSolve(s, A, B, X, IA, JA, N, NRHS, budget, enough)) {
        s.current = false;
        slv.lastCholmod = true;
        return SpdOutcome::solved;
      }
    }
    // The system solved on a new factor in single precision, by the
    // iterations it would take on a double one after its first solution.
    if (inSingle && factoriseSingle(s)) {
      phase::Scope timing(phase::solution);
      if (krylovSolve(s, A, B, X, IA, JA, N, NRHS, krylovBudget(s, true, true), enough)) {
        slv.lastCholmod = true;
        return SpdOutcome::solved;
      }
    }
  }
  if (changed || !s.current) {
    phase::Scope timing(phase::factorisation);
    phase::countFactorisation();
    ++slv.factorCount;
    s.factorised = s.current = s.refactorise = false;
    s.own.dropValues();  // its single-precision copy too, before the factorisation's workspace is taken
    s.recycled.newPreconditioner();
    const double flops = s.c.fl;
    const bool ours = s.ownFactor.ready();
    const ThreadChoice threads = ours ? applyOwnFactorThreads(flops) : applyFactorThreads(flops);
    if (!ours) allowOpenMp(cholmodTeamsAllowed(threads));
    // CHOLMOD's solve where the threaded one does not apply (ZELK_SPD_OWN_SOLVE=0 forces it).
    // The solves' plan needs the structure alone, which our factorisation
    // leaves as it is: made beside it, once per analysis.
    const bool ownSolve = !switchedOff("ZELK_SPD_OWN_SOLVE");
    std::optional<rt::AsideJob> planning;
    if (ownSolve && ours && !s.own.ready()) planning.emplace([&s] { s.own.plan(s.L); });
    const double t0 = seconds();
    int ok;
    try {
      rt::FpTrapsOff off;
      ok =
          ours ? s.ownFactor.factorize(s.A, s.L, &s.c, threads.threads) : cholmod_l_factorize(s.A, s.L, &s.c);
    } catch (const std::bad_alloc&) {
      planning.reset();
      return decline(s, SpdOutcome::declined);  // no room for the workspaces: MUMPS, which may go out of core
    }
    try {
      if (planning) planning->wait();
    } catch (const std::bad_alloc&) {
      s.own.release();  // made again below, or CHOLMOD's solve
    }
    slv.lastOwnFactor = ours;
    slv.lastSingleFactor = false;
    if (s.c.status == CHOLMOD_NOT_POSDEF || (ok && s.L->minor < static_cast<std::size_t>(N)))
      return decline(s, SpdOutcome::notDefinite);
    if (!ok || s.c.status < 0 || !s.L->is_super) return decline(s, SpdOutcome::declined);
    if (!pivotsClear(s, static_cast<const double*>(s.L->x))) return decline(s, SpdOutcome::notDefinite);
    if (ownSolve && !s.own.bind(s.L)) s.own.prepare(s.L);
    s.factorised = s.current = true;
    // At the cost of the factorisations that follow it: the mean per system
    // that the rule weighs a solution against is that of the cycles to come.
    s.spent += krylovBudget(s, singleWanted(s), singleFactorAhead(s));
    ++s.systems;
    slv.lastFactorSeconds = seconds() - t0;
    slv.lastFactorFlops = flops;
    slv.lastFactorValues = phase::times.factorValues = static_cast<double>(s.L->xsize);
    phase::times.factorFlops = flops;
    slv.lastSymmetric = true;
    slv.lastDefinite = true;
    slv.lastOutOfCore = false;
  }
  slv.lastCholmod = true;

  // Solve and refine each column; B is not written.
  phase::Scope timing(phase::solution);
  s.solveThreads = solveThreadCount(s.own.factorEntries());
  std::vector<double> b(static_cast<std::size_t>(N)), r(b.size()), d(b.size());
  const double stop = std::sqrt(std::numeric_limits<double>::epsilon());
  for (int k = 0; k < std::max(1, NRHS); ++k) {
    const double* bk = B + static_cast<long>(k) * N;
    double* xk = X + static_cast<long>(k) * N;
    std::copy(bk, bk + N, b.begin());
    if (!solveOnce(s, b.data(), xk, N)) return decline(s, SpdOutcome::declined);
    for (int step = 0; step < 2; ++step) {
      if (backwardError(A, IA, JA, N, bk, xk, r.data(), s.solveThreads) <= stop) break;
      if (!solveOnce(s, r.data(), d.data(), N)) return decline(s, SpdOutcome::declined);
      for (int i = 0; i < N; ++i) xk[i] += d[i];
    }
    if (k == 0) {
      double bb = 0.0;
      for (int i = 0; i < N; ++i) bb += bk[i] * bk[i];
      slv.lastRhsNorm = std::sqrt(bb);
    }
  }
  configureRecycling(s);
  s.recycled.remember(X, N);
  return SpdOutcome::solved;
}

void spdCholeskyRelease() {
  ahead.discard();
  if (slv.cholesky) slv.cholesky->freeAll();
}

void spdCholeskyTake(rt::ArraysToRelease& into) {
  ahead.discard();
  std::shared_ptr<SpdCholesky> s = std::move(slv.cholesky);
  if (!s) return;
  // The factor's pages dropped in pieces first: unmapping gigabytes in one
  // call holds the process's memory map, and the output's threads (their
  // page faults, the restart file's direct writes) would wait on it.
  if (s->L && s->L->x) into.takePages({s->L->x, s->L->xsize * sizeof(double)});
  // So are those of the single-precision values, the only ones after a
  // factorisation in floats.
  struct FreeFloats {
    void operator()(float* p) const { std::free(p); }
  };
  if (std::unique_ptr<float, FreeFloats> single{s->own.releaseSingle()}) {
    into.takePages({single.get(), s->L->xsize * sizeof(float)});
    into.destroyLater(single);
  }
  into.destroyLater(s);
}

void spdCholeskyAnalyseAhead(const int* IA, const int* JA, int N, std::uint64_t pattern) {
  ahead.discard();
  if (N <= 0) return;
  if (slv.reuseAnalysis && slv.cholesky && slv.cholesky->L && slv.cholesky->pattern == pattern &&
      static_cast<int>(slv.cholesky->A->nrow) == N)
    return;  // analysed already
  auto s = std::make_shared<SpdCholesky>();
  s->pattern = pattern;
  ahead.s = s;
  std::vector<int> equationNode =
      slv.equationNode.size() == static_cast<std::size_t>(N) ? slv.equationNode : std::vector<int>();
  try {
    ahead.worker =
        std::thread([s, IA, JA, N, equationNode = std::move(equationNode), npoin = slv.equationNodeCount] {
          const double t0 = seconds();
          try {
            if (!copyPattern(*s, IA, JA, N)) return;
            s->L = analyse(*s, IA, JA, N, equationNode, npoin);
            // The plan of our factorisation (the permuted matrix pattern, the
            // updates of each supernode) needs only the pattern: made here too.
            if (s->L && s->c.status >= 0 && !switchedOff("ZELK_SPD_OWN_FACTOR"))
              s->ownFactor.prepare(s->A, s->L);
          } catch (...) {
            return;  // the solution analyses the pattern itself, or says it cannot
          }
          ahead.seconds = seconds() - t0;
        });
  } catch (const std::system_error&) {
    ahead.s.reset();  // no thread for it: the solution analyses the pattern itself
  }
}

void spdCholeskyWaitAhead() { ahead.join(); }

}  // namespace solv
}  // namespace zelk
