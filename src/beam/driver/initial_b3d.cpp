// New-run initialisation, node renumbering, per-increment tables, the
// solver hooks and arc-length control of the beam program.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "beam/driver/beam_threads.h"
#include "beam/driver/driver_b3d.h"
#include "beam/driver/driver_state_b3d.h"
#include "beam/driver/point_table_b3d.h"
#include "beam/kinematics/beam_element.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/analysis/arc_length.h"
#include "core/analysis/band_renumbering.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/format.h"
#include "solvers/family/element_in_hand.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// Sets up the beam program's shared tables, numbers its nodes, connects it to the solver family
// and applies the arc-length correction. Element and node records pass through work copies:
// BASE5O_B3D and BASE6O_B3D bring a record into elm and ctl, and BASE5I_B3D and BASE6I_B3D put it
// back, so changes belong between the two calls. RENUMN_B3D fixes the node maps and cumulative
// equation counts that globalDofB3D later uses to find an equation for ARCLE_B3D.
void ensureSquare(rt::Array<double>& a, int n) {
  // The tests run in this order so that an unallocated array is never asked for its size. A larger
  // square matrix is kept as it is.
  if (!a.allocated() || a.extent(1) < n || a.rank() != 2) a.allocate(n, n);
}

}  // namespace

void ZERO_B3D() {
  ControlVars& c = *ctl;
  c.DTIME = 0.0;
  c.TREAL = 0.0;
  c.FACTA = 0.0;
  db3.reset();
  allocatePointTableB3D();
  initialSectionPointsB3D();
  const int E = c.NNODM * c.MDOFN;
  ElementArrays& e = *elm;
  ensureSquare(e.ESTIF, E);
  ensureSquare(e.EMASA, E);
  ensureSquare(e.EDAMP, E);
  // Each record is fetched, cleared and put back; without BASE5I_B3D the zeros would stay in the
  // work copy.
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    for (int k = 1; k <= c.NEVAB; ++k) {
      e.TLOAD(k) = 0.0;
      for (int j = 1; j <= 2; ++j) e.ELOAD(k, j) = 0.0;
      for (int j = 1; j <= 3; ++j) e.RLOAD(k, j) = 0.0;
    }
    BASE5I_B3D(ie);
  }
  for (int g = 1; g <= c.NEQNS; ++g) {
    mdl.ASDIS(g) = 0.0;
    // Every equation starts as held: ARCLE_B3D, for one, treats only code 0 as free.
    mdl.IFFIX(g, 1) = mdl.IFFIX(g, 2) = 1;
    for (int j = 1; j <= 3; ++j) mdl.DDISP(g, j) = mdl.TDISP(g, j) = 0.0;
  }
}

void RENUMN_B3D() {
  ControlVars& c = *ctl;
  const int np = c.NPOIN;
  // An IRENU other than 0 or 1 leaves the node maps as they are, but the equation counts below are
  // still rebuilt.
  if (c.IRENU == 0) {
    for (int i = 1; i <= np; ++i) mdl.LPNTN(i) = mdl.LPNINV(i) = i;
  } else if (c.IRENU == 1) {
    // Element node lists in input numbers, as the element records keep them.
    const ElementNodes nodesOf = [](int ie, std::vector<int>& nodes) {
      BASE5O_B3D(ie);
      nodes.clear();
      for (int i = 1; i <= ctl->NNODE; ++i) nodes.push_back(mdl.LPNINV(std::abs(elm->LNODS(i))));
    };
    // The lists must be built before the maps change, because nodesOf reads the node numbers
    // through the current LPNINV.
    NeighbourLists L = buildNeighbourLists(np, c.NELEM, nodesOf);
    rt::Array<int> order(np);
    for (int i = 1; i <= np; ++i) order(i) = i;
    int band = L.band;
    optimiseBand(band, np, L.NUMCO, L.LCONE, L.NEIGPTR, order);
    // order(k) is the input node placed k-th.
    for (int k = 1; k <= np; ++k) {
      // The two maps stay inverse to each other. An order of 3, 1, 2 gives LPNINV = 3, 1, 2 and
      // LPNTN = 2, 3, 1.
      mdl.LPNINV(k) = order(k);
      mdl.LPNTN(order(k)) = k;
    }
  }
  // The DOF count of every node stays with the node; the cumulative counts
  // follow the new order.
  std::vector<int> count(np + 1, 0);
  // Copied out first, because the last loop overwrites the node records. With the order 3, 1, 2
  // and counts 6, 3, 6, the counts in the new order are 6, 6, 3 and the last equations 6, 12, 15.
  for (int n = 1; n <= np; ++n) count[n] = static_cast<int>(tb3.BASE6(1, n));
  std::vector<int> byNew(np + 1, 0);
  for (int j = 1; j <= np; ++j) byNew[mdl.LPNTN(j)] = count[j];
  int sum = 0;
  for (int n = 1; n <= np; ++n) {
    sum += byNew[n];
    c.NDOFNP = byNew[n];
    c.LASTEQ = sum;
    BASE6I_B3D(n);
  }
}

void ALLOCAUNO() {
  const int rows = b3d::kTableRows;
  // An n2 of 0 asks for a one-dimensional array. Arrays already allocated keep their size and
  // contents.
  auto make = [](rt::Array<double>& a, int n1, int n2) {
    if (a.allocated()) return;
    if (n2 > 0)
      a.allocate(n1, n2);
    else
      a.allocate(n1);
  };
  make(mdl.FLEC, rows, 3);
  make(mdl.FACTD, rows, 0);
  make(mdl.FACTDM, rows, 0);
  make(mdl.FACTDT, rows, 0);
  make(mdl.TC, rows, 0);
  make(mdl.FAU, rows, 0);
  make(mdl.ACC, rows, 2);
  make(mdl.ACL, rows, 2);
}

void connectSolversB3D() {
  slv.b3d.nodeDofs = [](int n, int& count, int& last) {
    BASE6O_B3D(n);
    count = ctl->NDOFNP;
    last = ctl->LASTEQ;
  };
  slv.b3d.fetchElement = [](int ie, SolverElement& e) {
    BASE5O_B3D(ie);
    takeElementInHand(e);
  };
  slv.b3d.elementMatrices = beamElementMatrices;
  slv.b3d.inputNode = [](int n) { return mdl.LPNINV(n); };
  // When a reason is given, its line is written before stopB3D is called with it.
  slv.b3d.runEnd = [](double V1, double V2, std::string_view why) {
    if (why.empty()) RUNEND_B3D(V1, V2);
    writeReasonLine(why);
    stopB3D(std::string(ctl->STOP_TEXT).c_str(), V1, V2, std::string(why));
  };
}

namespace {

// Takes a node in input numbers and returns 0 if the node or DOF does not exist. With LASTEQ = 12
// and NDOFNP = 6, DOF 2 is equation 12 - 6 + 2 = 8.
int globalDofB3D(int p, int dof) {
  if (p < 1 || p > ctl->NPOIN) return 0;
  BASE6O_B3D(mdl.LPNTN(p));
  return dof >= 1 && dof <= ctl->NDOFNP ? ctl->LASTEQ - ctl->NDOFNP + dof : 0;
}

}  // namespace

void ARCLE_B3D() {
  const int n = ctl->NEQNS;
  // Solution 2 takes the reference prescribed values, so that its result in DISPM can be scaled by
  // the load factor change dl together with FIXEM.
  for (int e = 1; e <= n; ++e) mdl.FIXWO(e) = mdl.FIXEM(e);
  SOLVER_B3D(2);
  // At the first iteration the increment so far is zero: the spherical
  // paths follow the increment just before (not across a stage).
  const bool follow = ctl->IITER == 1 && db3.ARCLASTINC == ctl->IINCS - 1 &&
                      db3.ARCLAST.size() == static_cast<std::size_t>(n);
  // In increment 5 the path is followed only if ARCLAST was stored in increment 4. After a reset
  // ARCLASTINC is 0, which would match increment 1, but the empty vector then fails the size test.
  const double dl = arcLengthFactor(globalDofB3D, true, follow ? db3.ARCLAST.data() : nullptr);
  ctl->DFACT += dl;
  ctl->FACTA += dl;
  if (dl != 0.0)
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BeamElement el;
      fetchBeamElement(ie, el);
      for (int k = 1; k <= el.nevab; ++k) {
        const int g = el.dof(k);
        // Only free equations take the extra load; held ones get theirs as a prescribed
        // displacement in the loop below.
        if (g > 0 && mdl.IFFIX(g, 1) == 0) elm->TLOAD(k) += dl * elm->RLOAD(k, 1);
      }
      BASE5I_B3D(ie);
    }
  for (int e = 1; e <= n; ++e) {
    mdl.ASDIS(e) += dl * mdl.DISPM(e, 1);
    if (mdl.IFFIX(e, 1) != 0) mdl.FIXED(e) += dl * mdl.FIXEM(e);
  }
  db3.ARCLAST.resize(static_cast<std::size_t>(std::max(n, 0)));
  // Rewritten at each correction, so once the increment has converged it holds the value from its
  // last iteration, ready for the first iteration of the next increment.
  for (int e = 1; e <= n; ++e) db3.ARCLAST[e - 1] = mdl.DDISP(e, 1) + mdl.ASDIS(e);
  db3.ARCLASTINC = ctl->IINCS;
}

}  // namespace zelk
