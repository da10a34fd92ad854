// Sparse path on a 3D elastic cube of n x n x n hexahedra (bottom face held,
// top face loaded): pattern, assembly and factorisation times, factorisation
// speed and peak memory, for each n on the command line.
//
//   bench_solvers [n ...]            default: 10 20 30 45
//   ZELK_BLAS_THREADS=8 bench_solvers 45
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "runtime/stop.h"
#include "solvers/family/solvers.h"
#include "support/hex8_stiffness.h"

using namespace zelk;

namespace {

// Times the sparse solver path on elastic cubes, one size after another. For each size, run()
// clears the shared ctl, mdl and slv state, fills in the mesh, supports and loads, and hands the
// elements to slv.v3d as callbacks. It then calls the permutation, pattern, assembly and solver
// steps in that order, sizing the matrix and vectors from the pattern's counts. Differences of
// now() and the statistics the solver leaves in slv make up the line printed for each size.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Linux gives ru_maxrss in KiB, so 2097152 becomes 2.0 GiB. It is the high-water mark of the whole
// process and never falls: a small cube run after a large one still shows the large one's peak.
double peakGiB() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss / (1024.0 * 1024.0);
}

void run(int n) {
  ctl->reset();
  mdl.reset();
  slv.reset();
  const int np = n + 1;
  // Nodes count from 1 with i running fastest. For n = 2, np is 3 and id(1, 1, 1) = 1 + 1 + 3 * (1
  // + 3) = 14, the middle of 27 nodes.
  auto id = [np](int i, int j, int k) { return 1 + i + np * (j + np * k); };
  std::vector<std::array<int, 8>> conn;
  conn.reserve(static_cast<std::size_t>(n) * n * n);
  // k must stay the outermost loop: the test for the top layer in view relies on elements being
  // numbered layer by layer.
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        conn.push_back({id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k + 1),
                        id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)});
  const std::vector<double> K0 = zelk::testsupport::hex8Stiffness(
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}, 1000.0,
      0.3);
  std::vector<double> estif(K0.size()), load(24, 0.0), topLoad(24, 0.0);
  // Local nodes 4 to 7 are the upper face in the connectivity above, and 3 * a + 2 is their z
  // component, so node 4 sets entry 14.
  for (int a = 4; a < 8; ++a) topLoad[3 * a + 2] = -1.0;

  ctl->NPOIN = np * np * np;
  ctl->NELEM = static_cast<int>(conn.size());
  ctl->NEQNS = 3 * ctl->NPOIN;
  ctl->NSOLV = 6;
  ctl->IREAS = 1;
  ctl->IINCS = 1;
  const int neqns = ctl->NEQNS;
  mdl.IFFIX.allocate(neqns, 2);
  mdl.IPERM.allocate(neqns);
  mdl.FIXED.allocate(neqns);
  mdl.FIXWO.allocate(neqns);
  mdl.ASDIS.allocate(neqns);
  mdl.DISPM.allocate(neqns, 3);
  // The loops include n because a side has n + 1 nodes. Equations count from 1, so component 3 of
  // node 2 is equation 6.
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      for (int c = 1; c <= 3; ++c) mdl.IFFIX(3 * (id(i, j, 0) - 1) + c, 1) = 1;

  SolverProgram& p = slv.v3d;
  // This must agree with the numbering used for IFFIX: node 5 owns equations 13 to 15, so last is
  // 15.
  p.nodeDofs = [](int node, int& count, int& last) {
    count = 3;
    last = 3 * std::abs(node);
  };
  // The element only borrows pointers into vectors local to run(), and the callbacks capture by
  // reference, so neither may be used after run() returns.
  auto view = [&](int ielem, SolverElement& e) {
    e.NNODE = 8;
    e.NDOFN = 3;
    e.NTYPE = 6;
    e.LNODS = conn[ielem - 1].data();
    e.LDE = 24;
    // Integer division gives the layer. For n = 10, element 900 falls in layer 8 and element 901
    // in layer 9, the top one.
    const bool top = (ielem - 1) / (n * n) == n - 1;
    e.ELOAD = top ? topLoad.data() : load.data();
    e.RLOAD = e.ELOAD;
  };
  p.fetchElement = view;
  p.elementMatrices = [&](int ielem, SolverElement& e) {
    view(ielem, e);
    // A fresh copy each time keeps K0 intact if the caller changes the matrix. The one buffer is
    // reused, so ESTIF holds an element only until the next call.
    estif = K0;
    e.ESTIF = estif.data();
  };

  PERMUTV3D();
  double t0 = now();
  STARTENDPARDISO_V3D(1);
  const double tPattern = now() - t0;

  AMEMRP1(slv.X_PARD, slv.N_PARD, "x_pard", "Solver_macro");
  AMEMRP1(slv.B_PARD, slv.N_PARD, "b_pard", "Solver_macro");
  AMEMRP1(slv.A_PARD, slv.NNZ_PARD, "a_pard", "Solver_macro");
  // Taken just before assembly, so that t0 - tPatternEnd further down is the time an analysis
  // running ahead had to itself.
  const double tPatternEnd = now();
  t0 = now();
  KGLOB_V3D(1);
  const double tAssembly = now() - t0;
  t0 = now();
  const long aheadBefore = slv.analysesAhead;
  SOLVER_PARDISO_NON_SYM(slv.A_PARD, slv.B_PARD, slv.X_PARD, slv.IA_PARD, slv.JA_PARD, slv.N_PARD,
                         slv.NNZ_PARD, 1);
  const double tSolver = now() - t0;
  // An analysis started with the pattern ran beside the assembly: only what
  // was left of it when the solver was called falls inside the call.
  const double analysisInCall = slv.analysesAhead != aheadBefore
                                    ? std::max(0.0, slv.lastAnalysisSeconds - (t0 - tPatternEnd))
                                    : slv.lastAnalysisSeconds;
  // The solve time is what remains of the call. With a 5 s analysis started ahead, 3 s of
  // assembly, a 12 s call and an 8 s factorisation, 2 s of analysis fall in the call and 2 s are
  // left for the solve.
  const double tSolve = tSolver - analysisInCall - slv.lastFactorSeconds;

  // Top face: total load n*n... spread as 4 quarter loads per element; the
  // centre of the top face moves by about -load/(E A) * height.
  const int centre = id(n / 2, n / 2, n);
  // The solution is in the solver's order, so IPERM maps the equation first; 3 * centre is the z
  // equation of that node.
  const double uz = slv.X_PARD(mdl.IPERM(3 * centre));
  std::printf(
      "%4d^3 %9d DOFs %11d nnz | pattern %7.3f s  assembly %7.3f s  (%.1f %% of factor) | analysis %7.2f s"
      "  factor %8.2f s  %6.1f GFLOP/s %.2f TFLOP %.4g values %s %s%s ord %d | %d threads, %.1f others "
      "running | solve "
      "%6.2f s | peak %6.2f GiB (in-core estimate %.1f GiB) | uz(top "
      "centre) %.6g\n",
      n, slv.N_PARD, slv.NNZ_PARD, tPattern, tAssembly,
      100.0 * (tPattern + tAssembly) / slv.lastFactorSeconds, slv.lastAnalysisSeconds, slv.lastFactorSeconds,
      slv.lastFactorFlops / slv.lastFactorSeconds * 1e-9, slv.lastFactorFlops * 1e-12, slv.lastFactorValues,
      slv.lastCholmod ? (slv.lastOwnFactor ? "own-factor" : "cholmod") : "mumps",
      slv.lastDefinite    ? "(spd)"
      : slv.lastSymmetric ? "(sym)"
                          : "(unsym)",
      slv.lastOutOfCore ? " out of core" : "", slv.lastOrdering, slv.lastThreads, slv.lastOtherLoad, tSolve,
      peakGiB(), slv.lastInCoreEstimateMB / 1024.0, uz);
  // Flushed per size, so finished lines are already out if a larger cube ends the process.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10, 20, 30, 45};
  try {
    // A stop in one size also skips the sizes after it, and its status becomes the exit code.
    for (int n : sizes) run(n);
  } catch (const rt::RunStop& s) {
    std::fprintf(stderr, "stopped: %s\n", s.message.c_str());
    return s.status;
  }
  return 0;
}
