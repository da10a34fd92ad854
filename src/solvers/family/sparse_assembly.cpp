// Element assembly into the compressed-row system and the sparse solution
// driver of the 3D and plane programs.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "runtime/element_loop_threads.h"
#include "runtime/one_based.h"
#include "runtime/team_ranges.h"
#include "solvers/cholesky/supernodal_solve.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// The element's matrix positions, when kept for this pattern: its own slice
// of the table (elements of one assembly write only their own).
int* scatterSlice(const SolverProgram& prog, int IELEM, int nevab, bool& filling) {
  SolverState::Scatter& s = slv.scatter;
  if (s.prog != &prog || s.pos.empty() || IELEM < 1 || nevab > s.stride) return nullptr;
  filling = !s.ready;
  return s.pos.data() + static_cast<std::size_t>(IELEM - 1) * s.stride * s.stride;
}

void assembleElement(const SolverProgram& prog, int MODE, int IELEM, const SolverElement& e) {
  static thread_local std::vector<int> dofs, eq, order, fixed;  // sized once for the largest element
  solv::elementDofs(prog, e, dofs);
  const int nevab = e.nevab();
  const int* iperm = mdl.IPERM.data();
  const double* load = MODE == 1 ? e.ELOAD : e.RLOAD;
  const double* fix = solv::prescribedValues(MODE);
  const auto b = rt::oneBased(slv.B_PARD.data());
  const auto a = rt::oneBased(slv.A_PARD.data());
  const auto ia = rt::oneBased<const int>(slv.IA_PARD.data());
  const auto ja = rt::oneBased<const int>(slv.JA_PARD.data());

  eq.resize(static_cast<std::size_t>(nevab));
  order.clear();
  fixed.clear();
  for (int u = 0; u < nevab; ++u) {
    eq[u] = iperm[dofs[u] - 1];
    if (eq[u] > 0)
      order.push_back(u);
    else if (eq[u] == 0)
      fixed.push_back(u);
  }
  // Right-hand side: loads of the free rows, prescribed columns moved over
  // (in ascending column order, as a scan of every column takes them).
  for (int u = 0; u < nevab; ++u) {
    const int r = eq[u];
    if (r == 0) continue;
    b[r] += load[u];
    for (int v : fixed) b[r] -= e.ESTIF[u + static_cast<long>(v) * e.LDE] * fix[dofs[v] - 1];
  }
  bool filling = false;
  int* pos = scatterSlice(prog, IELEM, nevab, filling);
  const long stride = slv.scatter.stride;
  if (pos && !filling) {
    // The same sums in the same order as the search below, without it.
    double* a0 = slv.A_PARD.data();
    for (int v = 0; v < nevab; ++v) {
      const int* pv = pos + v * stride;
      const double* kv = e.ESTIF + static_cast<long>(v) * e.LDE;
      for (int u = 0; u < nevab; ++u)
        if (pv[u] >= 0) a0[pv[u]] += kv[u];
    }
    return;
  }
  if (pos) std::fill(pos, pos + stride * stride, -1);
  // Matrix: the element's free columns in ascending equation order, matched
  // against each row in one forward pass.
  std::sort(order.begin(), order.end(), [&](int x, int y) { return eq[x] < eq[y]; });
  for (int u : order) {
    const int r = eq[u];
    int p = ia[r];
    const int pend = ia[r + 1];
    for (int v : order) {
      const int c = eq[v];
      while (p < pend && ja[p] < c) ++p;
      if (p >= pend || ja[p] != c)
        solv::runEnd(prog, ">>>> SPARSE PATTERN LACKS AN ENTRY (ROW, COLUMN)", r, c);
      a[p] += e.ESTIF[u + static_cast<long>(v) * e.LDE];
      if (pos) pos[u + v * stride] = p - 1;
    }
  }
}

// Zeroes the system's values on the element threads.
void zeroValues(double* a, long n) { rt::fillOnTeam(a, n, 0.0); }

void solveSparse(const SolverProgram& prog, int MODE, void (*assemble)(int)) {
  assemble(MODE);
  slv.caller = &prog;
  SOLVER_PARDISO_NON_SYM(slv.A_PARD, slv.B_PARD, slv.X_PARD, slv.IA_PARD, slv.JA_PARD, slv.N_PARD,
                         slv.NNZ_PARD, slv.NRHS_PARD);
  slv.caller = nullptr;
  solv::scatterSolution(prog, MODE, slv.X_PARD.data());
}

}  // namespace

void ASSEMBLEPARDISO_V3D(int MODE, int IELEM, const SolverElement& e) {
  assembleElement(slv.v3d, MODE, IELEM, e);
}
void ASSEMBLEPARDISO_V2D(int MODE, const SolverElement& e) { assembleElement(slv.v2d, MODE, 0, e); }

void solv::prepareScatter(const SolverProgram& prog, int stride) {
  SolverState::Scatter& s = slv.scatter;
  if (s.prog != &prog || !std::equal(mdl.IPERM.begin(), mdl.IPERM.end(), s.iperm.begin(), s.iperm.end())) {
    // The first assembly on a numbering only notes it: a run of one
    // solution would pay for positions it never uses.
    s.prog = &prog;
    s.iperm.assign(mdl.IPERM.begin(), mdl.IPERM.end());
    std::vector<int>().swap(s.pos);
    s.ready = false;
    return;
  }
  if (!s.pos.empty()) {
    s.ready = true;  // filled by the assembly before
    return;
  }
  // At most one and a half times the values' bytes (hexahedra of 8 nodes
  // need about 1.2: 576 positions per element, 81 x 3 values per node), or
  // 4 MB.
  const double entries = static_cast<double>(ctl->NELEM) * stride * stride;
  if (stride < 1 || (entries > 3.0 * slv.NNZ_PARD && entries > (1 << 20))) return;
  s.pos.resize(static_cast<std::size_t>(entries));
  s.stride = stride;
  s.ready = false;
}
void solv::prefetchElementValues(const SolverProgram& prog, int IELEM) {
  bool filling = false;
  const int* pos = scatterSlice(prog, IELEM, 0, filling);
  if (!pos || filling) return;
  const double* a = slv.A_PARD.data();
  const long stride = slv.scatter.stride;
  // A node's DOFs are neighbours in a row: one request for each run of three
  // is enough to bring in its line (a line holds eight values).
  for (long v = 0; v < stride; v += 3)
    for (long u = 0; u < stride; ++u)
      if (const int p = pos[u + v * stride]; p >= 0) __builtin_prefetch(a + p, 1, 3);
}

void ASSEMBLEPARDISO_B3D(int MODE, const SolverElement& e) { assembleElement(slv.b3d, MODE, 0, e); }

void MAINSOLVERPARDISO_V3D(int MODE) {
  AMEMRP1(slv.X_PARD, slv.N_PARD, "x_pard", "Solver_macro");
  AMEMRP1(slv.B_PARD, slv.N_PARD, "b_pard", "Solver_macro");
  if (slv.keptA.allocated() && static_cast<long>(slv.keptA.size()) == slv.NNZ_PARD &&
      !slv.A_PARD.allocated()) {
    slv.A_PARD = std::move(slv.keptA);
    slv.keptA = rt::Array<double>{};
    zeroValues(slv.A_PARD.data(), slv.NNZ_PARD);
    MEMCTR(8 * static_cast<std::int64_t>(slv.NNZ_PARD), "a_pard");
  } else {
    slv.keptA.deallocate();
    AMEMRP1(slv.A_PARD, slv.NNZ_PARD, "a_pard", "Solver_macro");
    // Fresh pages written before the assembly adds into them: an add first
    // maps the shared zero page and then copies it, with a TLB shootdown on
    // every processor of the team, and threads faulting pages of one table
    // of the page map wait on its lock.
    if (slv.A_PARD.allocated()) zeroValues(slv.A_PARD.data(), slv.NNZ_PARD);
  }
  if (!slv.X_PARD.allocated() || !slv.B_PARD.allocated() || !slv.A_PARD.allocated())
    solv::runEnd(slv.v3d, ">>>> NO MEMORY FOR THE SPARSE SYSTEM (EQUATIONS, ENTRIES)", slv.N_PARD,
                 slv.NNZ_PARD);
  solveSparse(slv.v3d, MODE, KGLOB_V3D);
  DMEMRP1(slv.B_PARD, "b_pard", "Solver_macro");
  MEMCTR(-8 * static_cast<std::int64_t>(slv.A_PARD.size()), "a_pard");
  slv.keptA = std::move(slv.A_PARD);
  slv.A_PARD = rt::Array<double>{};
  DMEMRP1(slv.X_PARD, "x_pard", "Solver_macro");
}

void MAINSOLVERPARDISO_V2D(int MODE) {
  slv.X_PARD.fill(0.0);
  slv.B_PARD.fill(0.0);
  zeroValues(slv.A_PARD.data(), static_cast<long>(slv.A_PARD.size()));
  solveSparse(slv.v2d, MODE, KGLOB_V2D);
}

void MAINSOLVERPARDISO_B3D(int MODE) {
  slv.X_PARD.fill(0.0);
  slv.B_PARD.fill(0.0);
  zeroValues(slv.A_PARD.data(), static_cast<long>(slv.A_PARD.size()));
  solveSparse(slv.b3d, MODE, KGLOB_B3D);
}

}  // namespace zelk
