// Compressed-row system of the sparse path: node adjacency, the pattern over
// the free DOFs, and its set-up and release.
//
// Rows and columns are the equations of IPERM; a row holds every free DOF of
// every node that shares an element with the row's node, in ascending order.
// Node numbers and DOF indices come from the program's element and node
// records, so the pattern matches the equation numbering also with node
// renumbering, mixed element sizes and nodes of any DOF count.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "runtime/element_loop_threads.h"
#include "runtime/one_based.h"
#include "runtime/team.h"
#include "solvers/cholesky/cholesky_spd.h"
#include "solvers/cholesky/supernodal_solve.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// The 3D program logs its arrays in the memory log; the plane program does not.
struct Alloc {
  bool logged;
  void int1(rt::Array<int>& a, long n, const char* name, const char* owner) const {
    if (logged)
      AMEMIP1(a, n, name, owner);
    else
      a.allocate(n);
  }
  void int2(rt::Array<int>& a, long n1, long n2, const char* name, const char* owner) const {
    if (logged)
      AMEMIP2(a, n1, n2, name, owner);
    else
      a.allocate(n1, n2);
  }
  void free1(rt::Array<int>& a, const char* name, const char* owner) const {
    if (logged)
      DMEMIP1(a, name, owner);
    else
      a.deallocate();
  }
  void free2(rt::Array<int>& a, const char* name, const char* owner) const {
    if (logged)
      DMEMIP2(a, name, owner);
    else
      a.deallocate();
  }
};

// Below this many nodes the pattern is built on one thread.
constexpr int kParallelNodes = 20000;

// body(from, to, member) over the nodes 1..npoin in contiguous blocks, one
// per member of the team; returns the members. The blocks change the order
// of nothing: each node's results go to its own places.
template <class Body>
int forNodeBlocks(int npoin, int threads, Body&& body) {
  if (threads <= 1) {
    body(1, npoin + 1, 0);
    return 1;
  }
  return rt::runOnTeam(threads, [&](int member, int members) {
    const long per = (static_cast<long>(npoin) + members - 1) / members;
    const int from = static_cast<int>(std::min<long>(npoin + 1L, 1 + per * member));
    const int to = static_cast<int>(std::min<long>(npoin + 1L, from + per));
    body(from, to, member);
  });
}

int patternThreads(int npoin) {
  return npoin < kParallelNodes ? 1 : std::min(elementLoopThreads(npoin, kParallelNodes, 16), 16);
}

void neighbourNodes(const SolverProgram& prog, const Alloc& al) {
  const int npoin = ctl->NPOIN, nelem = ctl->NELEM;
  rt::Array<int> AUXPOINTER1_PARD, AUXPOINTER1_NEIG, AUXPOINTER_PARD, AXP_NODE;
  al.int1(AUXPOINTER1_PARD, npoin, "AuxPointer1_Pard", "solver_macro");
  al.int1(AUXPOINTER1_NEIG, npoin, "AuxPointer1_Neig", "solver_macro");

  // Incidence count of every node; element node lists kept in one flat table.
  std::vector<long> estart(static_cast<std::size_t>(nelem) + 2, 0);
  std::vector<int> enodes;
  SolverElement e;
  for (int ielem = 1; ielem <= nelem; ++ielem) {
    prog.fetchElement(ielem, e);
    estart[ielem] = static_cast<long>(enodes.size());
    for (int k = 0; k < e.NNODE; ++k) {
      const int n = std::abs(e.LNODS[k]);
      if (n < 1 || n > npoin) continue;  // an empty node slot
      enodes.push_back(n);
      ++AUXPOINTER1_PARD(n);
    }
  }
  estart[static_cast<std::size_t>(nelem) + 1] = static_cast<long>(enodes.size());
  int kmax = 0, nnodeMax = 0;
  for (int n = 1; n <= npoin; ++n) kmax = std::max(kmax, AUXPOINTER1_PARD(n));
  for (int ielem = 1; ielem <= nelem; ++ielem)
    nnodeMax = std::max<int>(nnodeMax, static_cast<int>(estart[ielem + 1] - estart[ielem]));

  // Elements of every node, compressed by node: (1 + count) slots per node.
  std::vector<long> nstart(static_cast<std::size_t>(npoin) + 2, 0);
  for (int n = 1; n <= npoin; ++n) nstart[n + 1] = nstart[n] + 1 + AUXPOINTER1_PARD(n);
  al.free1(AUXPOINTER1_PARD, "AuxPointer1_Pard", "solver_macro");
  al.int1(AUXPOINTER_PARD, nstart[static_cast<std::size_t>(npoin) + 1], "AuxPointer_Pard", "solver_macro");
  al.int2(AXP_NODE, 2, static_cast<long>(kmax) * nnodeMax + 1, "Axp_node", "solver_macro");
  int* elems = AUXPOINTER_PARD.data();
  for (int ielem = 1; ielem <= nelem; ++ielem)
    for (long p = estart[ielem]; p < estart[ielem + 1]; ++p) {
      const int n = enodes[static_cast<std::size_t>(p)];
      int& cnt = elems[nstart[n]];
      elems[nstart[n] + 1 + cnt++] = ielem;
    }

  // Distinct neighbours of node i, ascending, into cand (row 1 of the
  // candidate table on one thread, a buffer of the thread's own on several).
  auto select = [&](int i, int* cand) -> int {
    const int k = elems[nstart[i]];
    int w = 0;
    for (int j = 1; j <= k; ++j) {
      const int el = elems[nstart[i] + j];
      for (long p = estart[el]; p < estart[el + 1]; ++p) cand[w++] = enodes[static_cast<std::size_t>(p)];
    }
    std::sort(cand, cand + w);
    return static_cast<int>(std::unique(cand, cand + w) - cand);
  };

  // Each block of nodes keeps its nodes' neighbours in order, for the table.
  const int threads = patternThreads(npoin);
  std::vector<std::vector<int>> selected(static_cast<std::size_t>(threads));
  std::vector<long> sstart(static_cast<std::size_t>(npoin) + 1, 0);  // within the block's list
  const long candSize = static_cast<long>(AXP_NODE.size());
  std::vector<std::pair<int, int>> blocks(static_cast<std::size_t>(threads), {1, 1});
  forNodeBlocks(npoin, threads, [&](int from, int to, int member) {
    std::vector<int> own(threads > 1 ? static_cast<std::size_t>(candSize) : 0);
    int* cand = threads > 1 ? own.data() : AXP_NODE.data();
    std::vector<int>& sel = selected[static_cast<std::size_t>(member)];
    blocks[static_cast<std::size_t>(member)] = {from, to};
    for (int i = from; i < to; ++i) {
      const int c = select(i, cand);
      AUXPOINTER1_NEIG(i) = c;
      sstart[static_cast<std::size_t>(i)] = static_cast<long>(sel.size());
      sel.insert(sel.end(), cand, cand + c);
    }
  });
  // The blocks' lists one after the other: the nodes in order.
  std::vector<int> flat;
  for (std::size_t m = 0; m < blocks.size(); ++m) {
    const long base = static_cast<long>(flat.size());
    for (int i = blocks[m].first; i < blocks[m].second; ++i) sstart[static_cast<std::size_t>(i)] += base;
    flat.insert(flat.end(), selected[m].begin(), selected[m].end());
    std::vector<int>().swap(selected[m]);
  }
  int mmax = 0;
  for (int i = 1; i <= npoin; ++i) mmax = std::max(mmax, AUXPOINTER1_NEIG(i));
  std::vector<int> counts(AUXPOINTER1_NEIG.begin(), AUXPOINTER1_NEIG.end());
  al.free1(AUXPOINTER1_NEIG, "AuxPointer1_Neig", "solver_macro");
  // A kept adjacency that is too small for this mesh is replaced.
  if (slv.NEIG_NODES.allocated() && (slv.NEIG_NODES.extent(1) < mmax + 1 || slv.NEIG_NODES.extent(2) < npoin))
    al.free2(slv.NEIG_NODES, "Neig_Nodes", "Solver");
  if (!slv.NEIG_NODES.allocated()) al.int2(slv.NEIG_NODES, mmax + 1, npoin, "Neig_Nodes", "Solver_solver");
  const long height = slv.NEIG_NODES.extent(1);
  forNodeBlocks(npoin, threads, [&](int from, int to, int) {
    for (int i = from; i < to; ++i) {
      const int c = counts[static_cast<std::size_t>(i) - 1];
      int* col = slv.NEIG_NODES.ptr(1, i);
      col[0] = c;
      std::copy(flat.begin() + sstart[i], flat.begin() + sstart[i] + c, col + 1);
      std::fill(col + 1 + c, col + height, 0);
    }
  });
  al.free1(AUXPOINTER_PARD, "AuxPointer_Pard", "solver");
  al.free2(AXP_NODE, "Axp_node", "solver");
}

void positionVectors(const SolverProgram& prog, const Alloc& al) {
  const int npoin = ctl->NPOIN;
  solv::NodeDofTable nd;
  nd.build(prog, npoin);
  const auto iperm = rt::oneBased<const int>(mdl.IPERM.data());
  const int n = slv.N_PARD;

  // Every free row of a node holds the free columns of all its neighbours:
  // the rows' lengths, and where each node's rows start, come from the free
  // DOF counts alone; the columns are then written node by node.
  std::vector<int> freeDofs(static_cast<std::size_t>(npoin) + 1, 0), rowLength(freeDofs.size(), 0);
  for (int i = 1; i <= npoin; ++i)
    for (int k = 0; k < nd.count[i]; ++k) freeDofs[i] += iperm[nd.first[i] + k] != 0;
  const int threads = patternThreads(npoin);
  forNodeBlocks(npoin, threads, [&](int from, int to, int) {
    for (int i = from; i < to; ++i) {
      const int* col = slv.NEIG_NODES.ptr(1, i);
      long len = 0;
      for (int j = 1; j <= col[0]; ++j) len += freeDofs[static_cast<std::size_t>(col[j])];
      rowLength[static_cast<std::size_t>(i)] = static_cast<int>(len);
    }
  });
  std::vector<long> start(static_cast<std::size_t>(npoin) + 2, 0);
  for (int i = 1; i <= npoin; ++i)
    start[static_cast<std::size_t>(i) + 1] =
        start[i] + static_cast<long>(freeDofs[i]) * rowLength[static_cast<std::size_t>(i)];
  const long nnz = start[static_cast<std::size_t>(npoin) + 1];

  if (slv.IA_PARD.allocated() && slv.IA_PARD.extent(1) < n + 1)
    al.free1(slv.IA_PARD, "ia_pard", "Solver_macro");
  if (!slv.IA_PARD.allocated()) al.int1(slv.IA_PARD, n + 1, "ia_pard", "Solver_macro");
  if (!al.logged) slv.IA_PARD.fill(0);
  slv.IA_PARD(1) = 1;
  // Rows are met in ascending order; a free row no node owns stays empty.
  for (int r = 1; r <= n; ++r) slv.IA_PARD(r + 1) = 0;
  for (int i = 1; i <= npoin; ++i) {
    long end = start[i];
    for (int k = 0; k < nd.count[i]; ++k) {
      const int row = iperm[nd.first[i] + k];
      if (row == 0) continue;
      end += rowLength[static_cast<std::size_t>(i)];
      slv.IA_PARD(row + 1) = static_cast<int>(end + 1);
    }
  }
  for (int r = 1; r <= n; ++r)
    if (slv.IA_PARD(r + 1) < slv.IA_PARD(r)) slv.IA_PARD(r + 1) = slv.IA_PARD(r);
  slv.equationNode.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
  slv.equationNodeCount = npoin;
  for (int i = 1; i <= npoin; ++i)
    for (int k = 0; k < nd.count[i]; ++k) {
      const int row = iperm[nd.first[i] + k];
      if (row >= 1 && row <= n) slv.equationNode[static_cast<std::size_t>(row) - 1] = i;
    }
  slv.NNZ_PARD = static_cast<int>(nnz);

  if (slv.JA_PARD.allocated() && static_cast<long>(slv.JA_PARD.size()) < nnz)
    al.free1(slv.JA_PARD, "ja_pard", "Solver_macro");
  if (!slv.JA_PARD.allocated()) al.int1(slv.JA_PARD, nnz, "ja_pard", "Solver_macro");
  if (!al.logged) slv.JA_PARD.fill(0);
  int* ja = slv.JA_PARD.data();
  forNodeBlocks(npoin, threads, [&](int from, int to, int) {
    for (int i = from; i < to; ++i) {
      const int* col = slv.NEIG_NODES.ptr(1, i);
      long p = start[i];
      for (int k = 0; k < nd.count[i]; ++k) {
        if (iperm[nd.first[i] + k] == 0) continue;
        for (int j = 1; j <= col[0]; ++j) {
          const int nb = col[j];
          for (int l = 0; l < nd.count[nb]; ++l) {
            const int c = iperm[nd.first[nb] + l];
            if (c != 0) ja[p++] = c;
          }
        }
      }
    }
  });

  if (al.logged) {
    al.free2(slv.NEIG_NODES, "Neig_Nodes", "Solver");
  } else if (!slv.X_PARD.allocated() || static_cast<long>(slv.A_PARD.size()) < nnz ||
             static_cast<long>(slv.X_PARD.size()) < n) {
    slv.X_PARD.allocate(n);
    slv.B_PARD.allocate(n);
    slv.A_PARD.allocate(nnz);
  }
}

void setUp(const SolverProgram& prog, const Alloc& al) {
  solv::spdCholeskyWaitAhead();  // an analysis started ahead reads the pattern
  slv.N_PARD = ctl->NEQ;
  slv.NRHS_PARD = 1;
  if (&prog == &slv.v3d) {
    PARD_NEIGHBORNODES_V3D();
    PARD_POSVECTORS_V3D();
  } else if (&prog == &slv.v2d) {
    PARD_NEIGHBORNODES_V2D();
    PARD_POSVECTORS_V2D();
  } else {
    neighbourNodes(prog, al);
    positionVectors(prog, al);
  }
  solv::analyseSparseAhead(slv.IA_PARD.data(), slv.JA_PARD.data(), slv.N_PARD);
}

}  // namespace

void PARD_NEIGHBORNODES_V3D() { neighbourNodes(slv.v3d, Alloc{true}); }
void PARD_NEIGHBORNODES_V2D() { neighbourNodes(slv.v2d, Alloc{false}); }

void neighbourNodeTable(const std::function<void(int ielem, SolverElement& e)>& fetch) {
  SolverProgram prog;
  prog.fetchElement = fetch;
  neighbourNodes(prog, Alloc{false});
}
void PARD_POSVECTORS_V3D() { positionVectors(slv.v3d, Alloc{true}); }
void PARD_POSVECTORS_V2D() { positionVectors(slv.v2d, Alloc{false}); }

void STARTENDPARDISO_V3D(int MODE) {
  if (MODE == 1) setUp(slv.v3d, Alloc{true});
}

void STARTENDPARDISO_B3D(int MODE) {
  if (MODE == 1) setUp(slv.b3d, Alloc{false});
}

void STARTENDPARDISO_V2D(int MODE) {
  if (MODE == 1) {
    setUp(slv.v2d, Alloc{false});
  } else if (MODE == 0) {
    solv::spdCholeskyWaitAhead();
    slv.NEIG_NODES.deallocate();
    slv.IA_PARD.deallocate();
    slv.JA_PARD.deallocate();
    slv.A_PARD.deallocate();
    slv.B_PARD.deallocate();
    slv.X_PARD.deallocate();
  }
}

}  // namespace zelk
