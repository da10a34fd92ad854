// Compressed-row system of the shell's small-deformation path: node
// adjacency, the pattern over the numbered DOFs of the phase, element
// assembly and one iteration's solution.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "runtime/one_based.h"
#include "runtime/phase_clock.h"
#include "runtime/text.h"
#include "shell/driver/shell_driver.h"
#include "shell/driver/shell_steps.h"
#include "shell/element/element_routines.h"
#include "shell/model/shell_module.h"
#include "solvers/cholesky/cholesky_spd.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

constexpr int kDofn = kShellDofn;

// A node number the element reader let through would index past the node
// tables: the run ends naming the element.
[[noreturn]] void badNode(int e, int n) {
  ctl->STOP_TEXT = rt::fpad(">>>> SHELL ELEMENT NODE OUT OF RANGE (ELEMENT, NODE)", 64);
  shellRunEnd(ctl->STOP_TEXT, e, n,
              "shell element " + std::to_string(e) + " names node " + std::to_string(n) + ", outside 1.." +
                  std::to_string(ctl->NPOIN));
}

}  // namespace

// The node numbers of the whole mesh are checked before the table is built, because the adjacency
// and the later pattern loops use them directly as indices.
void DKTOPTSOLVERPARDISONEIGHBORNODES() {
  const int npoin = ctl->NPOIN;
  for (int e = 1; e <= ctl->NELEM; ++e)
    for (int a = 1; a <= kShellNodes; ++a) {
      const int n = shl.VBAS5SH(e).ENOD(a);
      if (n < 1 || n > npoin) badNode(e, n);
    }
  neighbourNodeTable([](int ielem, SolverElement& e) {
    e.NNODE = kShellNodes;
    // LNODS points into the element record's own node list, so the record has to stay in place
    // while the table is being built.
    e.LNODS = shl.VBAS5SH(ielem).ENODv.data();
  });
}

void DKTOPTSOLVERPARDISOPOSITIONVECTORS() {
  solv::spdCholeskyWaitAhead();  // an analysis started ahead reads the old pattern
  const int npoin = ctl->NPOIN;
  const auto iperm = rt::oneBased<const int>(shl.IPERM.data());
  int n = 0;
  // Equation numbers start at 1 and an unnumbered DOF has 0, so the largest entry of IPERM is the
  // system's size. With IPERM = 0, 1, 2, 0, 3 the system has 3 rows.
  for (long g = 1; g <= static_cast<long>(kDofn) * npoin; ++g) n = std::max(n, iperm[g]);
  slv.N_PARD = n;
  slv.NRHS_PARD = 1;

  // Pass 1 counts the numbered columns of every numbered row, pass 2 fills them.
  auto sweep = [&](int* ja) -> long {
    long nnz = 0;
    for (int node = 1; node <= npoin; ++node) {
      const int k = slv.NEIG_NODES(1, node);
      for (int d = 1; d <= kDofn; ++d) {
        // Row ends are taken from a running count, so the numbered DOFs must have ascending
        // equation numbers in node and DOF order. Otherwise the start and end of a row would not
        // enclose its own columns.
        const int row = iperm[kDofn * (node - 1) + d];
        if (row == 0) continue;
        // Entry 1 of a node's column in NEIG_NODES is the count k and entries 2 to k + 1 are the
        // nodes. The diagonal block exists in the pattern only if the node is in its own list.
        for (int j = 2; j <= k + 1; ++j) {
          const int m = slv.NEIG_NODES(j, node);
          for (int e = 1; e <= kDofn; ++e) {
            const int c = iperm[kDofn * (m - 1) + e];
            if (c == 0) continue;
            if (ja) ja[nnz] = c;
            ++nnz;
          }
        }
        // Pointers are one-based: if row 1 has 12 columns, IA_PARD(1) = 1 and IA_PARD(2) = 13, one
        // past the row's last entry.
        slv.IA_PARD(row + 1) = static_cast<int>(nnz + 1);
      }
    }
    return nnz;
  };
  // Arrays that are already allocated are reused at their old size. When the numbering changes the
  // number of rows or entries, DKTOPTSOLVERPARDISODEALLOCATESPOSVECTORS has to run before this.
  if (!slv.IA_PARD.allocated()) AMEMIP1(slv.IA_PARD, n + 1, "ia_pard", "ia_pard");
  slv.IA_PARD.fill(0);
  slv.IA_PARD(1) = 1;
  const long nnz = sweep(nullptr);
  slv.NNZ_PARD = static_cast<int>(nnz);
  if (!slv.JA_PARD.allocated()) AMEMIP1(slv.JA_PARD, nnz, "ja_pard", "ja_pard");
  slv.JA_PARD.fill(0);
  sweep(slv.JA_PARD.data());
  // X_PARD stands for all three arrays in this test, as they are allocated here and released
  // together.
  if (!slv.X_PARD.allocated()) {
    AMEMRP1(slv.X_PARD, n, "x_pard", "x_pard");
    AMEMRP1(slv.B_PARD, n, "b_pard", "b_pard");
    AMEMRP1(slv.A_PARD, nnz, "a_pard", "a_pard");
  }
  slv.equationNode.clear();  // the node ordering is the 3D program's
  if (n > 0) solv::analyseSparseAhead(slv.IA_PARD.data(), slv.JA_PARD.data(), n);
}

void DKTOPTSOLVERPARDISODEALLOCATESPOSVECTORS() {
  // An analysis started ahead may still be reading IA_PARD and JA_PARD, so it has to finish before
  // they are released.
  solv::spdCholeskyWaitAhead();
  for (rt::Array<int>* a : {&slv.IA_PARD, &slv.JA_PARD})
    if (a->allocated()) a->deallocate();
  for (rt::Array<double>* a : {&slv.A_PARD, &slv.B_PARD, &slv.X_PARD})
    if (a->allocated()) a->deallocate();
}

void DKTOPTPARDISOASSEMBLE(const int* ENOD, const double* ESTIF, int NNODE, int NDOFN, int IFLAG) {
  shellAssembleRows(ENOD, ESTIF, NNODE, NDOFN, IFLAG, 1, slv.N_PARD);
}

void shellAssembleRows(const int* ENOD, const double* ESTIF, int NNODE, int NDOFN, int IFLAG, int rowLo,
                       int rowHi) {
  const int nevab = NNODE * NDOFN;
  const auto iperm = rt::oneBased<const int>(shl.IPERM.data());
  const auto ia = rt::oneBased<const int>(slv.IA_PARD.data());
  const auto ja = rt::oneBased<const int>(slv.JA_PARD.data());
  const auto a = rt::oneBased(slv.A_PARD.data());
  // The equation numbers of the usual element fit on the stack, which spares an allocation per
  // element. Only an element with more than 2 * kShellEvab DOFs uses the vector.
  int eq[kShellEvab * 2];
  std::vector<int> eqv;
  int* q = eq;
  if (nevab > kShellEvab * 2) {
    eqv.resize(static_cast<std::size_t>(nevab));
    q = eqv.data();
  }
  for (int b = 0; b < NNODE; ++b)
    for (int j = 1; j <= NDOFN; ++j) q[b * NDOFN + j - 1] = iperm[(ENOD[b] - 1) * NDOFN + j];

  // Known displacements go to the right-hand side once, in the iteration that imposes them. A
  // stiffness term of 200 against a prescribed increment of 0.01 takes 2.0 off that row's load.
  if (ctl->IITER == 1 && IFLAG == 1) {
    const auto rhs = rt::oneBased(slv.B_PARD.data());
    const auto dfix = rt::oneBased<const double>(shl.J_DELTA_FIXED.data());
    for (int r = 0; r < nevab; ++r) {
      // With rowLo at least 1 this also drops the unnumbered rows, whose q is 0.
      if (q[r] < rowLo || q[r] > rowHi) continue;
      for (int c = 0; c < nevab; ++c)
        if (q[c] == 0) {
          // Turns the element column back into a global DOF. With 6 DOFs per node, c = 8 is DOF 3
          // of the element's second node.
          const int gc = (ENOD[c / NDOFN] - 1) * NDOFN + c % NDOFN + 1;
          rhs[q[r]] -= ESTIF[r + static_cast<long>(c) * nevab] * dfix[gc];
        }
    }
  }
  // Within a row the numbered DOFs of one node follow one another in
  // ascending order: one search per node block, then a forward walk.
  for (int r = 0; r < nevab; ++r) {
    const int row = q[r];
    if (row == 0 || row < rowLo || row > rowHi) continue;
    for (int b = 0; b < NNODE; ++b) {
      // The search restarts at the head of the row for each node block, since the element's node
      // order need not follow the order of the blocks in the row.
      int p = ia[row];
      const int pend = ia[row + 1];
      for (int j = 0; j < NDOFN; ++j) {
        const int c = b * NDOFN + j;
        const int col = q[c];
        if (col == 0) continue;
        while (p < pend && ja[p] != col) ++p;
        if (p >= pend) {
          ctl->STOP_TEXT = rt::fpad(">>>> SPARSE PATTERN LACKS AN ENTRY (ROW, COLUMN)", 64);
          shellRunEnd(ctl->STOP_TEXT, row, col);
        }
        a[p] += ESTIF[r + static_cast<long>(c) * nevab];
      }
    }
  }
}

// The first iteration applies the load and the prescribed increments, and later ones solve for the
// residual with the tangent matrix. ASDIS holds this iteration's change and is added to both the
// increment's and the total displacements.
void DKTOPTSOLVERPARDISOASSEMBLEANDSOLVE() {
  const long ndof = static_cast<long>(kDofn) * ctl->NPOIN;
  const double lambda = ctl->DFACT;
  const auto iperm = rt::oneBased<const int>(shl.IPERM.data());
  const auto b = rt::oneBased(slv.B_PARD.data());
  if (ctl->IITER == 1) {
    slv.X_PARD.fill(0.0);
    slv.B_PARD.fill(0.0);
    slv.A_PARD.fill(0.0);
    for (long g = 1; g <= ndof; ++g) {
      const double load = lambda * shl.J_RHS(g);
      // This total grows by the line's load at every first iteration, while J_DELTA_FIXED below is
      // overwritten. With DFACT 0.25 and a load of 100, each increment adds 25.
      shl.J_DELTA_RHS(g) += load;
      shl.J_DELTA_FIXED(g) = lambda * shl.J_FIXED(g);
      // B_PARD must hold the load before assembly starts, because assembly subtracts the
      // prescribed terms from it.
      if (iperm[g] != 0) b[iperm[g]] = load;
    }
    {
      const phase::Scope timing(phase::assembly);
      TSM_MAIN_ASSEMBLE_ELASTIC();
    }
    // Seeds the unnumbered DOFs with their prescribed increments; the numbered ones are
    // overwritten by the solution below.
    for (long g = 1; g <= ndof; ++g) shl.ASDIS(g) = shl.J_DELTA_FIXED(g);
  } else {
    // Unnumbered DOFs keep a zero change here, as their prescribed increment was already added at
    // iteration 1.
    shl.ASDIS.fill(0.0);
    for (long g = 1; g <= ndof; ++g)
      if (iperm[g] != 0) b[iperm[g]] = shl.J_RESIDUE(g);
    slv.A_PARD.fill(0.0);
    {
      const phase::Scope timing(phase::assembly);
      TSM_MAIN_ASSEMBLE_TANGENT();
    }
  }
  // With every DOF prescribed there is nothing to solve, yet the displacement update below still
  // applies the prescribed increments.
  if (slv.N_PARD > 0) {
    SOLVER_PARDISO_NON_SYM(slv.A_PARD, slv.B_PARD, slv.X_PARD, slv.IA_PARD, slv.JA_PARD, slv.N_PARD,
                           slv.NNZ_PARD, slv.NRHS_PARD);
    const auto x = rt::oneBased<const double>(slv.X_PARD.data());
    for (long g = 1; g <= ndof; ++g)
      if (iperm[g] != 0) shl.ASDIS(g) = x[iperm[g]];
  }
  for (long g = 1; g <= ndof; ++g) {
    shl.DDISP(g, 1) += shl.ASDIS(g);
    shl.TDISP(g, 1) += shl.ASDIS(g);
  }
}

}  // namespace zelk
