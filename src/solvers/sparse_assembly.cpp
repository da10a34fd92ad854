// Element assembly into the compressed-row system and the sparse solution
// driver of the 3D and plane programs.
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "core/control.h"
#include "core/memory.h"
#include "core/model_arrays.h"
#include "solvers/solver_common.h"
#include "solvers/solvers.h"

namespace zelk {

namespace {

// Adds one element's loads and stiffness to the global system. An equation number of 0 marks a
// prescribed DOF: it gets no row or column, and its known value goes to the right-hand side
// instead. ESTIF is read by columns with stride LDE.
void assembleElement(const SolverProgram& prog, int MODE, const SolverElement& e) {
  static thread_local std::vector<int> dofs, eq, order;  // sized once for the largest element
  solv::elementDofs(prog, e, dofs);
  const int nevab = e.nevab();
  const int* iperm = mdl.IPERM.data();
  const double* load = MODE == 1 ? e.ELOAD : e.RLOAD;
  const double* fix = solv::prescribedValues(MODE);
  // The pointers are shifted back by one so that the 1-based equation numbers, row starts and
  // column numbers index them directly: b[1] is the first entry of B_PARD.
  double* b = slv.B_PARD.data() - 1;
  double* a = slv.A_PARD.data() - 1;
  const int* ia = slv.IA_PARD.data() - 1;
  const int* ja = slv.JA_PARD.data() - 1;

  eq.resize(static_cast<std::size_t>(nevab));
  order.clear();
  for (int u = 0; u < nevab; ++u) {
    eq[u] = iperm[dofs[u] - 1];
    if (eq[u] > 0) order.push_back(u);
  }
  // Right-hand side: loads of the free rows, prescribed columns moved over.
  for (int u = 0; u < nevab; ++u) {
    const int r = eq[u];
    if (r == 0) continue;
    b[r] += load[u];
    // With a stiffness of 200 against a DOF prescribed at 0.01, the row's load drops by 2.
    for (int v = 0; v < nevab; ++v)
      if (eq[v] == 0) b[r] -= e.ESTIF[u + static_cast<long>(v) * e.LDE] * fix[dofs[v] - 1];
  }
  // Matrix: the element's free columns in ascending equation order, matched
  // against each row in one forward pass.
  std::sort(order.begin(), order.end(), [&](int x, int y) { return eq[x] < eq[y]; });
  for (int u : order) {
    const int r = eq[u];
    int p = ia[r];
    const int pend = ia[r + 1];
    // The position p never goes back, which needs ascending columns in JA_PARD too. For a row
    // holding columns 2, 5, 9 and element equations 5, 9, it skips 2, adds at 5, then moves on to
    // 9. It stays on a match, so two DOFs sharing an equation add to the same entry.
    for (int v : order) {
      const int c = eq[v];
      while (p < pend && ja[p] < c) ++p;
      if (p >= pend || ja[p] != c)
        solv::runEnd(prog, ">>>> SPARSE PATTERN LACKS AN ENTRY (ROW, COLUMN)", r, c);
      a[p] += e.ESTIF[u + static_cast<long>(v) * e.LDE];
    }
  }
}

void solveSparse(const SolverProgram& prog, int MODE, void (*assemble)(int)) {
  assemble(MODE);
  slv.caller = &prog;
  SOLVER_PARDISO_NON_SYM(slv.A_PARD, slv.B_PARD, slv.X_PARD, slv.IA_PARD, slv.JA_PARD, slv.N_PARD,
                         slv.NNZ_PARD, slv.NRHS_PARD);
  slv.caller = nullptr;
  solv::scatterSolution(prog, MODE, slv.X_PARD.data());
}

}  // namespace

void ASSEMBLEPARDISO_V3D(int MODE, int /*IELEM*/, const SolverElement& e) {
  assembleElement(slv.v3d, MODE, e);
}
void ASSEMBLEPARDISO_V2D(int MODE, const SolverElement& e) { assembleElement(slv.v2d, MODE, e); }
void ASSEMBLEPARDISO_B3D(int MODE, const SolverElement& e) { assembleElement(slv.b3d, MODE, e); }

void MAINSOLVERPARDISO_V3D(int MODE) {
  AMEMRP1(slv.X_PARD, slv.N_PARD, "x_pard", "Solver_macro");
  AMEMRP1(slv.B_PARD, slv.N_PARD, "b_pard", "Solver_macro");
  AMEMRP1(slv.A_PARD, slv.NNZ_PARD, "a_pard", "Solver_macro");
  if (!slv.X_PARD.allocated() || !slv.B_PARD.allocated() || !slv.A_PARD.allocated())
    solv::runEnd(slv.v3d, ">>>> NO MEMORY FOR THE SPARSE SYSTEM (EQUATIONS, ENTRIES)", slv.N_PARD,
                 slv.NNZ_PARD);
  solveSparse(slv.v3d, MODE, KGLOB_V3D);
  // Released only now, because solveSparse reads X_PARD last, when it scatters the solution.
  DMEMRP1(slv.B_PARD, "b_pard", "Solver_macro");
  DMEMRP1(slv.A_PARD, "a_pard", "Solver_macro");
  DMEMRP1(slv.X_PARD, "x_pard", "Solver_macro");
}

void MAINSOLVERPARDISO_V2D(int MODE) {
  // These arrays are reused from call to call, and assembleElement only adds to them, so without
  // the zeroing the previous system would stay in the sums.
  slv.X_PARD.fill(0.0);
  slv.B_PARD.fill(0.0);
  slv.A_PARD.fill(0.0);
  solveSparse(slv.v2d, MODE, KGLOB_V2D);
}

void MAINSOLVERPARDISO_B3D(int MODE) {
  slv.X_PARD.fill(0.0);
  slv.B_PARD.fill(0.0);
  slv.A_PARD.fill(0.0);
  solveSparse(slv.b3d, MODE, KGLOB_B3D);
}

}  // namespace zelk
