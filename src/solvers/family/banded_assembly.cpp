// The banded global system STIFFG/ELOADG and the assembly loops that fill it
// (or, with solver code 6, the compressed-row system).
#include <cstdlib>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// The beam program keeps its band by columns, as LAPACK does: the LU's
// K(i, j) at STIFFG(NBAND + i - j, j), the Cholesky's lower half at
// STIFFG(1 + i - j, j). Every other path by rows, K(i, j) at
// STIFFG(i, j - i + NBAND).
bool bandByColumns(const SolverProgram& prog) {
  return &prog == &slv.b3d && (ctl->NSOLV == 2 || ctl->NSOLV == 4);
}

// Scatters one element into the system: loads go to ELOADG, stiffness to STIFFG, prescribed
// columns to the right side. It adds to what is there, so the caller clears both arrays first. OPT
// 1 sums the diagonal alone; other values fill the band.
void ensamb(const SolverProgram& prog, int MODE, int OPT, const SolverElement& e) {
  // Shared between calls, so only one thread may be in here at a time; the parallel pass of
  // assembleGlobal does not come this way.
  static std::vector<int> dofs;  // sized once for the largest element
  solv::elementDofs(prog, e, dofs);
  const int nevab = e.nevab();
  const double* load = MODE == 1 ? e.ELOAD : e.RLOAD;
  const double* fix = solv::prescribedValues(MODE);
  const int* iperm = mdl.IPERM.data();
  double* rhs = mdl.ELOADG.data();
  const bool rebuild = solv::rebuildDue();
  const int nband = ctl->NBAND;
  const bool lowerOnly = ctl->NSOLV >= 4;
  double* k = mdl.STIFFG.data();
  // Without a STIFFG both extents are 0, so the range checks on the band end the run before
  // anything is written.
  const long ld = mdl.STIFFG.allocated() ? mdl.STIFFG.extent(1) : 0;
  const long ncol = mdl.STIFFG.allocated() ? mdl.STIFFG.extent(2) : 0;
  const bool byColumns = OPT != 1 && bandByColumns(prog);

  for (int u = 0; u < nevab; ++u) {
    const int er = iperm[dofs[u] - 1];
    if (er <= 0) continue;  // a restrained row carries nothing
    rhs[er - 1] += load[u];
    for (int v = 0; v < nevab; ++v) {
      const int es = iperm[dofs[v] - 1];
      const double kuv = e.ESTIF[u + static_cast<long>(v) * e.LDE];
      // A prescribed unknown has no equation: its known value times the stiffness moves to the
      // right side. This comes before the rebuild test because the loads need it even when the
      // kept factors are reused.
      if (es == 0) {
        rhs[er - 1] -= kuv * fix[dofs[v] - 1];
        continue;
      }
      if (!rebuild) continue;
      // The diagonal falls on column NBAND: with NBAND 4, K(5, 3) goes to column 2 and K(5, 5) to
      // column 4.
      const int c = es - er + nband;
      if (OPT == 1) {
        if (c == nband) k[er - 1] += kuv;
        continue;
      }
      if (byColumns) {
        if (lowerOnly && es > er) continue;
        // With NBAND 4, K(5, 3) goes to row 6 of column 3 for the LU and to row 3 for the
        // Cholesky.
        const int row = (lowerOnly ? 1 : nband) + er - es;
        // An entry outside the band would otherwise land in a neighbouring column without notice.
        if (row < 1 || row > ld || es > ncol) {
          if (lowerOnly)
            solv::runEnd(prog, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER SIMETRICO", nband, ctl->MBANDA);
          solv::runEnd(prog, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER ASIMETRICO", 2.0 * nband,
                       ctl->MBANDA);
        }
        k[(row - 1) + (es - 1) * ld] += kuv;
        continue;
      }
      // Above the diagonal; the symmetric solvers read only the lower half.
      if (lowerOnly && c > nband) continue;
      if (c < 1 || c > ncol)  // the bandwidth evaluation was skipped or the band changed
        solv::runEnd(prog, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER ASIMETRICO", 2.0 * nband, ctl->MBANDA);
      k[(er - 1) + (c - 1) * ld] += kuv;
    }
  }
}

// Selects the sparse assembler; V3D also enables the scatter preparation and the parallel pass.
enum class Copy { V3D, V2D, B3D };

void assembleGlobal(const SolverProgram& prog, int MODE, Copy copy) {
  double t1 = solv::clockNow();
  const bool sparse = ctl->NSOLV == 6;
  if (!sparse) mdl.ELOADG.fill(0.0);
  double* r = solv::resultVector(MODE);
  for (int d = 0; d < ctl->NEQNS; ++d) r[d] = 0.0;
  // When no rebuild is due STIFFG still holds the factors, which must survive.
  if (solv::rebuildDue() && !sparse) mdl.STIFFG.fill(0.0);
  solv::clockAdd(t1, solv::clockNow());

  if (prog.startAssembly) prog.startAssembly();
  if (sparse && copy == Copy::V3D) solv::prepareScatter(prog, ctl->MDOFN * ctl->NNODM);
  if (sparse && copy == Copy::V3D && prog.parallelElements) {
    t1 = solv::clockNow();
    const bool done = prog.parallelElements([&](int ielem) {
      solv::prefetchElementValues(prog, ielem);
      ctl->IELEM = ielem;
      // Each call fills its own element, so concurrent calls share no matrices.
      SolverElement pe;
      prog.elementMatrices(ielem, pe);
      if (!pe.active) solv::scaleInactive(pe);
      ASSEMBLEPARDISO_V3D(MODE, ielem, pe);
    });
    solv::clockAdd(t1, solv::clockNow());
    if (done) return;
    // The parallel pass may have added some elements already; clear its sums before the serial
    // loop starts again from element 1.
    slv.A_PARD.fill(0.0);
    slv.B_PARD.fill(0.0);
    if (prog.startAssembly) prog.startAssembly();
  }
  SolverElement e;
  for (int ielem = 1; ielem <= ctl->NELEM; ++ielem) {
    ctl->IELEM = ielem;
    t1 = solv::clockNow();
    prog.elementMatrices(ielem, e);
    if (!e.active) solv::scaleInactive(e);
    double t2 = solv::clockNow();
    solv::clockAdd(t1, t2);
    if (sparse) {
      if (copy == Copy::V3D)
        ASSEMBLEPARDISO_V3D(MODE, ielem, e);
      else if (copy == Copy::V2D)
        ASSEMBLEPARDISO_V2D(MODE, e);
      else
        ASSEMBLEPARDISO_B3D(MODE, e);
    } else {
      ensamb(prog, MODE, 2, e);
    }
    solv::clockAdd(t2, solv::clockNow());
  }
}

}  // namespace

// These have the signature bandedSolution expects for its assembly step.
void KGLOB_V3D(int MODE) { assembleGlobal(slv.v3d, MODE, Copy::V3D); }
void KGLOB_V2D(int MODE) { assembleGlobal(slv.v2d, MODE, Copy::V2D); }
void KGLOB_B3D(int MODE) { assembleGlobal(slv.b3d, MODE, Copy::B3D); }

void ENSAMB_V3D(int MODE, int OPT, const SolverElement& e) { ensamb(slv.v3d, MODE, OPT, e); }
void ENSAMB_V2D(int MODE, int OPT, const SolverElement& e) { ensamb(slv.v2d, MODE, OPT, e); }
void ENSAMB_B3D(int MODE, int OPT, const SolverElement& e) { ensamb(slv.b3d, MODE, OPT, e); }

}  // namespace zelk
