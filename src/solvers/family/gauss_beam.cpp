// Gauss elimination of the beam program (solver code 10): every element
// into one full matrix over all DOFs, restrained ones included; the
// restrained columns move to the right-hand side during the reduction.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

int fullSize() { return ctl->NPOIN * ctl->MDOFN; }

bool restrained(int r) { return mdl.IFFIX(r, 1) != 0; }

// The full matrix is allocated only by a run that solves with it: its
// N*N values are far beyond memory for a large frame.
void allocateFull(const SolverProgram& prog) {
  const long n = fullSize();
  // Every node carries MDOFN DOFs here; any other layout would index the
  // fixity codes and results of other DOFs.
  if (n != ctl->NEQNS)
    solv::runEnd(prog, ">>>> SOLVER 10 NEEDS MDOFN DOFS AT EVERY NODE (DOFS, NPOIN*MDOFN)", ctl->NEQNS,
                 static_cast<double>(n));
  if (slv.MATRIK.allocated() && slv.MATRIK.extent(1) == n) return;
  try {
    slv.MATRIK.deallocate();
    slv.ASLOD.deallocate();
    slv.MATRIK.allocate(n, n);
    slv.ASLOD.allocate(n);
  } catch (const std::bad_alloc&) {
    solv::runEnd(prog, ">>>> NO MEMORY FOR THE FULL MATRIX OF SOLVER 10 (DOFS)", static_cast<double>(n), 0.0);
  }
}

}  // namespace

void ENSAM(const SolverElement& e) {
  const long n = slv.MATRIK.extent(1);
  double* K = slv.MATRIK.data() - 1 - n;  // K[r + c*n] = K(r, c)
  double* f = slv.ASLOD.data() - 1;
  const int nd = e.NDOFN;
  for (int i = 1; i <= e.NNODE; ++i) {
    const int ni = std::abs(e.LNODS[i - 1]);
    for (int j = 1; j <= nd; ++j) {
      const int r = (ni - 1) * nd + j, a = (i - 1) * nd + j;
      f[r] += e.ELOAD[a - 1];
      for (int k = 1; k <= e.NNODE; ++k) {
        const int nk = std::abs(e.LNODS[k - 1]);
        for (int m = 1; m <= nd; ++m) {
          const int c = (nk - 1) * nd + m, b = (k - 1) * nd + m;
          K[r + c * n] += e.ESTIF[(a - 1) + static_cast<long>(b - 1) * e.LDE];
        }
      }
    }
  }
}

namespace {

void reduce(const double* fix) {
  const int N = static_cast<int>(slv.MATRIK.extent(1));
  if (N < 1) return;
  const long n = N;
  double* K = slv.MATRIK.data() - 1 - n;
  double* f = slv.ASLOD.data() - 1;
  // A pivot is measured against its equation's own diagonal, as in the
  // banded codes: an absolute limit depends on the units, refusing soft
  // models and passing a stiff model's round-off pivot. Its round-off is that
  // of the updates its own row took (a band's worth), not of every
  // elimination before it, which refused large sound models.
  std::vector<double> diag(static_cast<std::size_t>(N) + 1);
  std::vector<int> updates(diag.size(), 0);
  for (int k = 1; k <= N; ++k) diag[k] = K[k + k * n];
  for (int k = 1; k <= N; ++k) {
    if (restrained(k)) {
      const double v = fix[k - 1];
      for (int m = k; m <= N; ++m) f[m] -= v * K[m + k * n];
      continue;
    }
    const double p = K[k + k * n];
    if (solv::pivotLost(p, diag[k], solv::lostPivotShare(updates[k]))) {
      rt::write(0, "(5X,A)", {"INCORRECT PIVOT"});
      // The console line alone would not say where: the equation goes with the stop.
      rt::stop(1, "INCORRECT " + solv::pivotMeasure(p, diag[k]) + " AT EQUATION " + std::to_string(k) + ", " +
                      solv::dofPlace(slv.b3d, k) + " (A MECHANISM OR A DOF WITHOUT STIFFNESS)");
    }
    for (int l = k + 1; l <= N; ++l) {
      const double c = K[l + k * n] / p;
      if (c == 0.0) continue;
      ++updates[l];
      for (int q = k; q <= N; ++q) K[l + q * n] -= K[k + q * n] * c;
      f[l] -= c * f[k];
    }
  }
}

void backSubstitute(int MODE) {
  const int N = static_cast<int>(slv.MATRIK.extent(1));
  const long n = N;
  const double* K = slv.MATRIK.data() - 1 - n;
  const double* f = slv.ASLOD.data() - 1;
  const double* fix = solv::prescribedValues(MODE) - 1;
  double* x = solv::resultVector(MODE) - 1;
  for (int i = N; i >= 1; --i) {
    double s = f[i];
    for (int k = i + 1; k <= N; ++k) s -= K[i + k * n] * x[k];
    x[i] = restrained(i) ? fix[i] : s / K[i + i * n];
  }
}

}  // namespace

void GREDUC() { reduce(mdl.FIXED.data()); }
void BAKSUB() { backSubstitute(1); }

// Mode 1 solves for the correction ASDIS from the residual forces; any other
// mode for the reference solution in column 1 of DISPM from RLOAD and FIXWO,
// so that an arc-length step of a beam run has its second solution here too.
void SOLV_GAUS(int MODE) {
  const SolverProgram& prog = slv.b3d;
  slv.caller = &prog;
  allocateFull(prog);
  double* x = solv::resultVector(MODE);
  for (int d = 0; d < ctl->NEQNS; ++d) x[d] = 0.0;
  slv.MATRIK.fill(0.0);
  slv.ASLOD.fill(0.0);
  if (prog.startAssembly) prog.startAssembly();
  SolverElement e;
  for (int ielem = 1; ielem <= ctl->NELEM; ++ielem) {
    ctl->IELEM = ielem;
    prog.elementMatrices(ielem, e);
    if (MODE != 1) e.ELOAD = e.RLOAD;
    ENSAM(e);
  }
  if (MODE == 1) {
    GREDUC();
    BAKSUB();
  } else {
    reduce(solv::prescribedValues(MODE));
    backSubstitute(MODE);
  }
}

}  // namespace zelk
