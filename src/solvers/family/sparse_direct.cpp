// The sparse direct solver call: CHOLMOD for positive definite systems,
// MUMPS for the others, on a one-based compressed-row matrix.
//
// Control values (what the original platform call asked for, and what stands
// for it here):
//   fill-in reducing ordering          ICNTL(7) = 3, SCOTCH nested dissection (the
//                                      fewest operations on hexahedral meshes;
//                                      ZELK_MUMPS_ORDERING picks another)
//   scaling enabled                    ICNTL(8) = 77, automatic
//   two steps of iterative refinement  ICNTL(10) = 2, with its stopping test
//   small-pivot handling               CNTL(1) default threshold pivoting, and
//                                      ICNTL(24) = 1 null-pivot detection with
//                                      CNTL(3) the lost-pivot share of every
//                                      direct solver (solver_common.h) for the
//                                      largest front's updates, relative to the
//                                      scaled matrix: a null pivot is a
//                                      singular system, never a perturbed one
//   workspace                          ICNTL(14) = 30 %, raised and retried on -8/-9
//   in-core factorisation              ICNTL(22) = 0, or 1 (out of core, files in the
//                                      working directory) when the analysis's
//                                      estimate exceeds the free memory
//   no output                          ICNTL(1..3) = -1, ICNTL(4) = 0
// The matrix stays "real nonsymmetric" for the callers. A matrix whose values
// are symmetric (one pass over the pattern) is factorised from its upper
// triangle: same solution, half the work. It is tried as positive definite
// first, by CHOLMOD's supernodal Cholesky (cholesky_spd.cpp). A negative or
// null pivot sends it, and every later matrix of its pattern, to MUMPS's
// symmetric mode with pivoting (SYM = 2), which also takes it straight away
// when ZELK_SPD_SOLVER=mumps or when the factor would not fit in memory
// (only MUMPS can go out of core): MUMPS's positive definite mode (SYM = 1)
// is never used, for it cannot tell a lost pivot. The analysis is kept while the pattern (and
// the mode) is the same; the factors are kept while the values are the same
// too. The BLAS threads are chosen at each factorisation (factor_threads.cpp).
//
// Messages: "The following ERROR was detected: " shows INFOG(1) of the
// failed phase; "The following ERROR on release stage was detected: " shows
// INFOG(1) of the release. A null pivot (or a non-finite solution) also
// ends the run through the run end, naming the equation.
#include <dmumps_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "runtime/array.h"
#include "runtime/format.h"
#include "runtime/fpenv.h"
#include "runtime/phase_clock.h"
#include "runtime/stop.h"
#include "runtime/team.h"
#include "runtime/thread_ceiling.h"
#include "solvers/cholesky/cholesky_spd.h"
#include "solvers/cholesky/factor_threads.h"
#include "solvers/cholesky/node_ordering.h"
#include "solvers/cholesky/supernodal_solve.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {
constexpr int kUseCommWorld = -987654;
constexpr double kSymTol = 1.0e-13;

double seconds() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// Nested dissection (SCOTCH) unless ZELK_MUMPS_ORDERING names another MUMPS ordering.
int orderingChoice() {
  if (const char* o = std::getenv("ZELK_MUMPS_ORDERING")) return std::atoi(o);
  return 3;
}

}  // namespace

// Where each entry above the diagonal finds its transpose, for one pattern
// (the Newton iterations of a model check the same pattern again and
// again): one forward walk per row below, each row's cursor moving on as
// the rows above are taken in order.
struct Transposes {
  std::uint64_t pattern = 0;
  const int* IA = nullptr;
  const int* JA = nullptr;
  int N = -1;
  long nnz = -1;
  bool symmetric = false;  // every entry has its transpose
  // Per entry above the diagonal its transpose's position, else -1; every
  // entry written by the threads, which first touch its pages.
  std::vector<int, rt::ZeroedAllocator<int>> at;
};

struct SparseDirect {
  DMUMPS_STRUC_C id{};
  bool live = false;
  int sym = -1;
  std::uint64_t pattern = 0;
  bool analysed = false, factorised = false;
  std::uint64_t indefinite = 0;    // pattern (symmetric form) that needed pivoting
  std::uint64_t declined = 0;      // pattern whose Cholesky factor would not fit in memory
  std::vector<int> irn, jcn, src;  // entries handed over and their places in A
  std::vector<double> a, anew;
  Transposes transposes;  // of the last pattern checked for symmetry

  int infog(int k) const { return id.infog[k - 1]; }
  void call(int job) {
    rt::FpTrapsOff off;  // the library's own arithmetic is not ours to trap
    id.job = job;
    dmumps_c(&id);
  }
  // Ends the instance; returns INFOG(1) of the release.
  int release() {
    if (!live) return 0;
    call(-2);
    live = false;
    analysed = factorised = false;
    return id.infog[0];
  }
  ~SparseDirect() { release(); }
};

std::string solv::mumpsFailure(int code, int info2, const char* phase, bool& memory) {
  // The codes of memory MUMPS cannot have or workspace it cannot grow, and
  // the bytes of an entry of the array INFO(2) counts (0: the code gives no
  // size there): the size it asked for (-5, -7, -13), the entries it was
  // short of (-9, -11, -19) or the bytes its buffer needed (-20). A
  // negative INFO(2) counts millions.
  struct Short {
    int code, entryBytes;
    const char* what;
  };
  static constexpr Short shorts[] = {
      {-5, 8, "a real array could not be allocated"},
      {-7, 4, "an integer array could not be allocated"},
      {-8, 0, "its integer workspace stayed too small"},
      {-9, 8, "its real workspace stayed too small"},
      {-11, 8, "its real workspace was too small for the solution"},
      {-12, 0, "its real workspace was too small for the refinement"},
      {-13, 8, "an allocation was refused"},
      {-14, 0, "its integer workspace was too small for the solution"},
      {-15, 0, "its integer workspace was too small for the refinement"},
      {-17, 0, "its send buffer was too small"},
      {-19, 8, "the memory it is allowed was too small"},
      {-20, 1, "its reception buffer was too small"},
  };
  std::string text = "the sparse solver (MUMPS) stopped in the " + std::string(phase) + " with error " +
                     std::to_string(code) + " (INFO(2) = " + std::to_string(info2) + ")";
  memory = false;
  for (const Short& m : shorts) {
    if (m.code != code) continue;
    memory = true;
    text = "out of memory in the sparse solver's " + std::string(phase) + " (MUMPS error " +
           std::to_string(code) + "): " + m.what;
    const double entries = info2 >= 0 ? info2 : -1.0e6 * info2;
    if (m.entryBytes == 1 && entries > 0) {
      text += ", needing " + rt::byteText(entries);
    } else if (m.entryBytes > 0 && entries > 0) {
      char n[32];
      std::snprintf(n, sizeof n, "%.0f", entries);
      const bool asked = code == -13 || code == -7 || code == -5;
      text += std::string(asked ? ", asking for " : ", short of ") + n + " entries (" +
              rt::byteText(entries * m.entryBytes) + ")";
    }
    if (const long long limit = rt::addressSpaceLimit(); limit >= 0)
      text += "; the address-space limit is " + rt::byteText(static_cast<double>(limit));
    break;
  }
  return text;
}

namespace {

// The solver's console line, then the run's stop: status 4 when memory was
// short, with a line that says what the phase could not have.
[[noreturn]] void phaseFailed(SparseDirect& s, int code, const char* phase) {
  rt::writeList(0, {"The following ERROR was detected: ", code});
  bool memory = false;
  const std::string why = solv::mumpsFailure(code, s.infog(2), phase, memory);
  const int rel = s.release();
  if (rel < 0) rt::writeList(0, {"The following ERROR on release stage was detected: ", rel});
  rt::stop(memory ? rt::kOutOfMemoryStatus : 1, why);
}

// `measured` (when given) says what the factorisation found at eq.
[[noreturn]] void singular(SparseDirect& s, int code, int eq, const std::string& measured = {}) {
  rt::writeList(0, {"The following ERROR was detected: ", code});
  const int rel = s.release();
  if (rel < 0) rt::writeList(0, {"The following ERROR on release stage was detected: ", rel});
  const SolverProgram& prog = slv.caller ? *slv.caller : slv.v3d;
  solv::singularAt(prog, eq, measured);
}

// Each thread takes a block of rows with a cursor of its own into every
// column, started at the block's first row: the positions found are the
// same on any thread count.
const Transposes& transposesOf(Transposes& t, const int* IA, const int* JA, int N, std::uint64_t pattern) {
  const long nnz = IA[N] - 1;
  if (t.pattern == pattern && t.IA == IA && t.JA == JA && t.N == N && t.nnz == nnz) return t;
  t = Transposes{pattern, IA, JA, N, nnz, false, {}};
  t.at.resize(static_cast<std::size_t>(nnz));
  const int threads = solv::passThreads(nnz);
  std::vector<long> lowerOf(static_cast<std::size_t>(threads), 0), matchedOf(lowerOf.size(), 0);
  std::vector<char> brokenOf(lowerOf.size(), 0);
  const int used = rt::runOnTeam(threads, [&](int m, int ms) {
    const int r0 = solv::rowSplit(IA, N, m, ms) + 1, r1 = solv::rowSplit(IA, N, m + 1, ms);
    std::vector<int> cursor(static_cast<std::size_t>(N), -1);
    long lower = 0, matched = 0;
    for (int r = r0; r <= r1; ++r)
      for (int p = IA[r - 1] - 1; p < IA[r] - 1; ++p) {
        t.at[static_cast<std::size_t>(p)] = -1;
        const int c = JA[p];
        if (c < r) {
          ++lower;
          continue;
        }
        if (c == r) continue;
        if (c > N) {
          brokenOf[static_cast<std::size_t>(m)] = 1;
          return;
        }
        int& q = cursor[static_cast<std::size_t>(c - 1)];
        const int end = IA[c] - 1;
        if (q < 0) q = static_cast<int>(std::lower_bound(JA + IA[c - 1] - 1, JA + end, r0) - JA);
        while (q < end && JA[q] < r) ++q;
        if (q == end || JA[q] != r) {
          brokenOf[static_cast<std::size_t>(m)] = 1;
          return;
        }
        t.at[static_cast<std::size_t>(p)] = q;
        ++matched;
      }
    lowerOf[static_cast<std::size_t>(m)] = lower;
    matchedOf[static_cast<std::size_t>(m)] = matched;
  });
  long lower = 0, matched = 0;
  for (int m = 0; m < used; ++m) {
    if (brokenOf[static_cast<std::size_t>(m)]) return t;
    lower += lowerOf[static_cast<std::size_t>(m)];
    matched += matchedOf[static_cast<std::size_t>(m)];
  }
  t.symmetric = matched == lower;
  return t;
}

// True when the pattern is structurally symmetric and every entry equals
// its transpose to round-off. Rows are checked on the solves' threads: at
// every Newton iteration of a large model this pass cost as much as
// assembling the matrix. One pass: an entry fails when it differs from its
// transpose both relative to the pair and by more than 1e-15 of the largest
// entry, so the pass keeps the largest entry and the largest difference
// among the pairs that fail the first test, and compares them at the end.
bool valuesSymmetric(Transposes& kept, const double* A, const int* IA, const int* JA, int N,
                     std::uint64_t pattern) {
  const Transposes& t = transposesOf(kept, IA, JA, N, pattern);
  if (!t.symmetric) return false;
  const long nnz = IA[N] - 1;
  const int threads = solv::passThreads(nnz);
  std::vector<double> amaxOf(static_cast<std::size_t>(threads), 0.0), apartOf(amaxOf);
  rt::runOnTeam(threads, [&](int m, int ms) {
    double amax = 0.0, apart = 0.0;
    const long p1 = IA[solv::rowSplit(IA, N, m + 1, ms)] - 1;
    for (long p = IA[solv::rowSplit(IA, N, m, ms)] - 1; p < p1; ++p) {
      const double x = A[p];
      amax = std::max(amax, std::fabs(x));
      const int q = t.at[static_cast<std::size_t>(p)];
      if (q < 0) continue;  // on or below the diagonal
      const double y = A[q];
      const double d = std::fabs(x - y);
      if (d > kSymTol * std::max(std::fabs(x), std::fabs(y))) apart = std::max(apart, d);
    }
    amaxOf[static_cast<std::size_t>(m)] = amax;
    apartOf[static_cast<std::size_t>(m)] = apart;
  });
  const double amax = *std::max_element(amaxOf.begin(), amaxOf.end());
  return !(*std::max_element(apartOf.begin(), apartOf.end()) > 1.0e-15 * amax);
}

// A hash of the pattern, formed over fixed blocks of rows on the solves'
// threads (the blocks do not depend on the thread count, so neither does
// the hash).
std::uint64_t patternHash(const int* IA, const int* JA, int N) {
  constexpr int kBlocks = 64;
  auto mixer = [](std::uint64_t& h, std::uint64_t x) {
    h ^= x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 1099511628211ULL;
  };
  std::vector<std::uint64_t> part(kBlocks);
  const long nnz = IA[N] - 1;
  const int threads = solv::passThreads(nnz);
  rt::runOnTeam(threads, [&](int m, int ms) {
    for (int b = m; b < kBlocks; b += ms) {
      std::uint64_t h = 1469598103934665603ULL ^ static_cast<std::uint64_t>(b);
      const int r0 = static_cast<int>(static_cast<long>(N) * b / kBlocks);
      const int r1 = static_cast<int>(static_cast<long>(N) * (b + 1) / kBlocks);
      for (int r = r0; r < r1; ++r) {
        mixer(h, static_cast<std::uint32_t>(IA[r + 1] - IA[r]));
        for (int p = IA[r] - 1; p < IA[r + 1] - 1; ++p) mixer(h, static_cast<std::uint32_t>(JA[p]));
      }
      part[static_cast<std::size_t>(b)] = h;
    }
  });
  std::uint64_t h = 1469598103934665603ULL ^ (static_cast<std::uint64_t>(N) << 2);
  mixer(h, static_cast<std::uint64_t>(nnz));
  for (std::uint64_t x : part) mixer(h, x);
  return h;
}

// The pattern as factorised in one mode (SYM = 0, 1 or 2).
std::uint64_t inMode(std::uint64_t pattern, int sym) {
  return pattern ^ (0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(sym + 1));
}

void start(SparseDirect& s, int sym) {
  s.id = DMUMPS_STRUC_C{};
  s.id.comm_fortran = kUseCommWorld;
  s.id.par = 1;
  s.id.sym = sym;
  solv::orderOnOneThread();  // main has done it; unit tests come here first
  s.call(-1);
  if (s.id.infog[0] < 0) phaseFailed(s, s.id.infog[0], "initialisation");
  s.live = true;
  s.sym = sym;
  auto icntl = [&s](int k, int v) { s.id.icntl[k - 1] = v; };
  icntl(1, -1);
  icntl(2, -1);
  icntl(3, -1);
  icntl(4, 0);
  icntl(7, orderingChoice());
  icntl(8, 77);
  icntl(10, 2);
  icntl(14, 30);
  icntl(24, 1);
}

// Releases the instance; a failed release ends the run.
void releaseOrStop(SparseDirect& s) {
  const int rel = s.release();
  if (rel < 0) {
    rt::writeList(0, {"The following ERROR on release stage was detected: ", rel});
    rt::stop(1);
  }
}

void checkFinite(SparseDirect& s, const double* X, int N, int NRHS) {
  for (long i = 0; i < static_cast<long>(N) * std::max(1, NRHS); ++i)
    if (!std::isfinite(X[i])) singular(s, -10, static_cast<int>(i % N) + 1);
}

// ZELK_SPD_SOLVER=mumps or =cholmod overrides the setting (benchmarks).
SolverState::SpdLibrary spdLibrary() {
  if (const char* v = std::getenv("ZELK_SPD_SOLVER")) {
    if (std::strcmp(v, "mumps") == 0) return SolverState::SpdLibrary::mumps;
    if (std::strcmp(v, "cholmod") == 0) return SolverState::SpdLibrary::cholmod;
  }
  return slv.spdLibrary;
}

// Factors that would not fit in the memory the machine has free go out of
// core (to files in the working directory that the release removes), so
// that a large model neither fails nor pushes the machine into the OOM
// killer. ZELK_MUMPS_OUT_OF_CORE=1 forces it, =0 forbids it.
void chooseOutOfCore(SparseDirect& s) {
  const double needMB = s.infog(17);  // in-core estimate of the analysis
  int ooc = needMB > 0.85 * solv::availableMegabytes() ? 1 : 0;
  if (const char* o = std::getenv("ZELK_MUMPS_OUT_OF_CORE")) ooc = std::atoi(o) != 0 ? 1 : 0;
  s.id.icntl[21] = ooc;
  if (ooc) std::snprintf(s.id.ooc_tmpdir, sizeof s.id.ooc_tmpdir, "%s", ".");
  slv.lastOutOfCore = ooc != 0;
  slv.lastInCoreEstimateMB = needMB;
}

}  // namespace

void solv::analyseSparseAhead(const int* IA, const int* JA, int N) {
  if (N <= 0 || IA[N] - 1 < slv.analyseAheadEntries) return;
  if (switchedOff("ZELK_ANALYSE_AHEAD")) return;
  if (!slv.symmetricMode || !slv.definiteFirst || spdLibrary() != SolverState::SpdLibrary::cholmod) return;
  const std::uint64_t pattern = patternHash(IA, JA, N);
  if (slv.sparse &&
      (slv.sparse->declined == inMode(pattern, 1) || slv.sparse->indefinite == inMode(pattern, 2)))
    return;  // this pattern goes to MUMPS
  solv::spdCholeskyAnalyseAhead(IA, JA, N, inMode(pattern, 1));
}

void SOLVER_PARDISO_NON_SYM(const double* A, const double* B, double* X, const int* IA, const int* JA, int N,
                            int /*NNZ*/, int NRHS) {
  if (N <= 0) return;
  if (!slv.sparse) slv.sparse = std::make_shared<SparseDirect>();
  SparseDirect& s = *slv.sparse;
  // Both while the nodes may still be being ordered.
  const std::uint64_t pattern = patternHash(IA, JA, N);
  const bool symmetric = slv.symmetricMode && valuesSymmetric(s.transposes, A, IA, JA, N, pattern);
  {
    phase::Scope timing(phase::analysis);
    solv::awaitNodeOrdering();  // MUMPS's analysis orders with the same library
  }
  slv.lastCholmod = false;
  // A symmetric matrix is tried as positive definite first (no pivot search,
  // the fastest kernels); one that shows a negative or null pivot there is
  // factorised again with pivoting, and its pattern stays with pivoting.
  int sym = 0;
  if (symmetric) sym = slv.definiteFirst && s.indefinite != inMode(pattern, 2) ? 1 : 2;
  if (sym == 1 && spdLibrary() == SolverState::SpdLibrary::cholmod && s.declined != inMode(pattern, 1)) {
    switch (solv::spdCholeskySolve(A, B, X, IA, JA, N, NRHS, inMode(pattern, 1))) {
      case solv::SpdOutcome::solved: {
        releaseOrStop(s);  // factors of another system: their memory is wanted
        checkFinite(s, X, N, NRHS);
        return;
      }
      case solv::SpdOutcome::notDefinite:
        s.indefinite = inMode(pattern, 2);
        sym = 2;
        break;
      case solv::SpdOutcome::declined:  // to MUMPS, which may go out of core
        s.declined = inMode(pattern, 1);
        break;
    }
  } else {
    solv::spdCholeskyRelease();
  }
  // MUMPS's positive definite mode takes a pivot that kept no digit as it
  // comes: its null-pivot test measures the pivot's whole row, and the row of
  // a rigid motion's pivot keeps entries near the square root of its size, so
  // a mechanism solved to noise. The mode with pivoting delays such a pivot to
  // the end, where its row is null too, and refuses it.
  if (sym == 1) sym = 2;
  const std::uint64_t pat = inMode(pattern, sym);
  if (s.live && (s.sym != sym || !slv.reuseAnalysis)) {
    releaseOrStop(s);
  }
  if (!s.live) start(s, sym);

  // Analysis, once per pattern.
  if (!s.analysed || s.pattern != pat || s.id.n != N) {
    phase::Scope timing(phase::analysis);
    phase::countAnalysis();
    const double t0 = seconds();
    s.irn.clear();
    s.jcn.clear();
    s.src.clear();
    for (int r = 1; r <= N; ++r)
      for (int p = IA[r - 1] - 1; p < IA[r] - 1; ++p) {
        const int c = JA[p];
        if (sym != 0 && c > r) continue;
        s.irn.push_back(r);
        s.jcn.push_back(c);
        s.src.push_back(p);
      }
    s.a.assign(s.src.size(), 0.0);
    s.id.n = N;
    s.id.nnz = static_cast<MUMPS_INT8>(s.src.size());
    s.id.irn = s.irn.data();
    s.id.jcn = s.jcn.data();
    s.id.a = s.a.data();
    // SCOTCH's ordering, short of memory, frees what it never had and the
    // process aborts: under an address-space limit the analysis starts
    // only with room for its graphs (128 bytes an entry and 16 MB).
    if (const double need = 128.0 * static_cast<double>(s.src.size()) + (16 << 20);
        !rt::addressSpaceRoom(need))
      rt::stop(rt::kOutOfMemoryStatus,
               "out of memory before the sparse solver's analysis: the address-space limit of " +
                   rt::byteText(static_cast<double>(rt::addressSpaceLimit())) + " leaves less than the " +
                   rt::byteText(need) + " its ordering may take");
    s.call(1);
    if (s.id.infog[0] < 0) phaseFailed(s, s.id.infog[0], "analysis");
    s.analysed = true;
    s.factorised = false;
    s.pattern = pat;
    ++slv.analysisCount;
    slv.lastOrdering = s.infog(7);
    slv.lastAnalysisSeconds = seconds() - t0;
    chooseOutOfCore(s);
  }

  // Factorisation, unless the values are those of the kept factors.
  s.anew.resize(s.src.size());
  for (std::size_t k = 0; k < s.src.size(); ++k) s.anew[k] = A[s.src[k]];
  if (!s.factorised || std::memcmp(s.anew.data(), s.a.data(), s.a.size() * sizeof(double)) != 0) {
    phase::Scope timing(phase::factorisation);
    phase::countFactorisation();
    ++slv.factorCount;
    std::swap(s.a, s.anew);
    s.id.a = s.a.data();
    // The pivot rows of the largest front (INFOG(5)) sum the most updates.
    s.id.cntl[2] = solv::lostPivotShare(std::max(s.infog(5), 1));
    solv::applyFactorThreads(s.id.rinfog[0]);  // RINFOG(1): the analysis's operation estimate
    const double t0 = seconds();
    for (int attempt = 0;; ++attempt) {
      s.call(2);
      const int err = s.id.infog[0];
      if ((err == -8 || err == -9) && attempt < 4) {
        s.id.icntl[13] *= 2;  // more workspace and again
        continue;
      }
      if (err == -10) singular(s, err, 0);
      if (err < 0) phaseFailed(s, err, "factorisation");
      break;
    }
    s.factorised = true;
    slv.lastFactorSeconds = seconds() - t0;
    slv.lastFactorFlops = s.id.rinfog[2];
    slv.lastSymmetric = sym != 0;
    slv.lastDefinite = false;  // MUMPS always pivots
    if (s.infog(28) > 0) {
      s.factorised = false;
      char measured[96];
      std::snprintf(measured, sizeof measured, " (ITS PIVOT ROW FELL TO %.1E OF THE SCALED MATRIX)",
                    s.id.cntl[2]);
      singular(s, -10, s.id.pivnul_list ? s.id.pivnul_list[0] : 0, measured);
    }
  }

  // Solve: the right-hand side is copied into X, which MUMPS overwrites.
  phase::Scope timing(phase::solution);
  for (int k = 0; k < NRHS; ++k) {
    std::copy(B + static_cast<long>(k) * N, B + static_cast<long>(k + 1) * N, X + static_cast<long>(k) * N);
  }
  s.id.rhs = X;
  s.id.nrhs = std::max(1, NRHS);
  s.id.lrhs = N;
  s.call(3);
  if (s.id.infog[0] < 0) phaseFailed(s, s.id.infog[0], "solution");
  checkFinite(s, X, N, NRHS);
}

void takeSparseSystem(rt::ArraysToRelease& into) {
  for (rt::Array<int>* a : {&slv.IA_PARD, &slv.JA_PARD, &slv.NEIG_NODES}) into.take(*a);
  for (rt::Array<double>* a : {&slv.A_PARD, &slv.B_PARD, &slv.X_PARD, &slv.keptA}) into.take(*a);
  into.take(slv.scatter.pos);
  into.take(slv.scatter.iperm);
  slv.scatter = {};
  if (SparseDirect* s = slv.sparse.get()) {
    for (std::vector<int>* v : {&s->irn, &s->jcn, &s->src}) into.take(*v);
    into.take(s->transposes.at);
    into.take(s->a);
    into.take(s->anew);
    s->transposes = {};
  }
}

void setSolverThreads(int n) { slv.blasThreads = n; }

void SolverState::reset() { *this = SolverState{}; }

}  // namespace zelk
