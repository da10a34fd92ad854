// Node renumbering for a narrow band: breadth-first numbering through the
// element connectivity, neighbours in order of increasing connection count,
// tried from every node as start; the start with the smallest band wins.
#include "solid3d/driver/renumber3d.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/control.h"
#include "core/model_arrays.h"
#include "solid3d/database/database3d.h"

namespace zelk {

namespace {

// Node-to-element incidence in compressed form (elements in increasing order).
void nodeElements(std::vector<long>& ptr, std::vector<int>& elems, std::vector<int>& nodesOf,
                  std::vector<long>& nodePtr) {
  const int np = ctl.NPOIN, ne = ctl.NELEM;
  nodePtr.assign(static_cast<std::size_t>(ne) + 2, 0);
  nodesOf.clear();
  nodesOf.reserve(static_cast<std::size_t>(ne) * std::max(ctl.NNODM, 1));
  for (int ie = 1; ie <= ne; ++ie) {
    BASE5O_V3D(ie);
    nodePtr[ie] = static_cast<long>(nodesOf.size());
    for (int i = 1; i <= ctl.NNODE; ++i) {
      const int n = std::abs(mdl.LNODS(i));
      if (n >= 1 && n <= np) nodesOf.push_back(n);
    }
  }
  nodePtr[ne + 1] = static_cast<long>(nodesOf.size());
  ptr.assign(static_cast<std::size_t>(np) + 2, 0);
  for (int n : nodesOf) ++ptr[n + 1];
  for (int n = 1; n <= np; ++n) ptr[n + 1] += ptr[n];
  elems.assign(nodesOf.size(), 0);
  std::vector<long> fill(ptr.begin(), ptr.end());
  for (int ie = 1; ie <= ne; ++ie)
    for (long k = nodePtr[ie]; k < nodePtr[ie + 1]; ++k) elems[fill[nodesOf[k]]++] = ie;
}

}  // namespace

int nodalBand3D() {
  int band = 0;
  for (int ie = 1; ie <= ctl.NELEM; ++ie) {
    BASE5O_V3D(ie);
    int lo = 0, hi = 0;
    bool any = false;
    for (int i = 1; i <= ctl.NNODE; ++i) {
      const int n = std::abs(mdl.LNODS(i));
      if (n == 0) continue;
      if (!any) lo = hi = n;
      lo = std::min(lo, n);
      hi = std::max(hi, n);
      any = true;
    }
    if (any) band = std::max(band, hi - lo);
  }
  return band;
}

void RENUMN_V3D() {
  const int np = ctl.NPOIN;
  if (ctl.IRENU == 0) {
    for (int i = 1; i <= np; ++i) mdl.LPNTN(i) = i;
    return;
  }
  if (ctl.IRENU == 1) SETCON_V3D();
  // Internal node n takes the DOF count of node record n as it stood, and the
  // running total of those counts as its last equation.
  std::vector<int> dof(static_cast<std::size_t>(np) + 1), last(static_cast<std::size_t>(np) + 1);
  int sum = 0;
  for (int n = 1; n <= np; ++n) {
    BASE6O_V3D(n);
    sum += ctl.NDOFNP;
    dof[n] = ctl.NDOFNP;
    last[n] = sum;
  }
  for (int n = 1; n <= np; ++n) {
    ctl.NDOFNP = dof[n];
    ctl.LASTEQ = last[n];
    BASE6I_V3D(n);
  }
}

void SETCON_V3D() {
  const int np = ctl.NPOIN;
  std::vector<long> ptr, nodePtr;
  std::vector<int> elems, nodesOf;
  nodeElements(ptr, elems, nodesOf, nodePtr);

  // Distinct neighbours of every node, in the order in which the elements
  // (in increasing number) and their node lists name them. The lists grow
  // as needed: quadratic elements give interior nodes 80 neighbours and more.
  rt::Array<int> NUMCO(np);
  rt::Array<long> NEIGPTR(np + 1);
  std::vector<int> lcone;
  lcone.reserve(static_cast<std::size_t>(np) * 27);
  std::vector<int> mark(static_cast<std::size_t>(np) + 1, 0);
  int band = 0;
  for (int w = 1; w <= np; ++w) {
    NEIGPTR(w) = static_cast<long>(lcone.size()) + 1;
    mark[w] = w;
    for (long k = ptr[w]; k < ptr[w + 1]; ++k) {
      const int ie = elems[k];
      for (long q = nodePtr[ie]; q < nodePtr[ie + 1]; ++q) {
        const int e = nodesOf[q];
        if (mark[e] == w) continue;
        mark[e] = w;
        lcone.push_back(e);
        band = std::max(band, std::abs(w - e));
      }
    }
    NUMCO(w) = static_cast<int>(lcone.size() + 1 - NEIGPTR(w));
  }
  NEIGPTR(np + 1) = static_cast<long>(lcone.size()) + 1;
  rt::Array<int> LCONE(static_cast<long>(lcone.size()));
  std::copy(lcone.begin(), lcone.end(), LCONE.data());

  // Neighbours by increasing connection count (pairwise exchange; equal
  // counts keep their relative places only where no exchange moves them).
  for (int w = 1; w <= np; ++w) {
    int* l = LCONE.data() + (NEIGPTR(w) - 1);
    const int d = NUMCO(w);
    for (int j = 0; j < d - 1; ++j)
      for (int k = j + 1; k < d; ++k)
        if (NUMCO(l[k]) < NUMCO(l[j])) std::swap(l[j], l[k]);
  }
  OPTBAN_V3D(band, NUMCO, LCONE, NEIGPTR);
  for (int n = 1; n <= np; ++n) mdl.LPNTN(mdl.LPNINV(n)) = n;
}

void OPTBAN_V3D(int& BAND, const rt::Array<int>& NUMCO, const rt::Array<int>& LCONE,
                const rt::Array<long>& NEIGPTR) {
  const int np = ctl.NPOIN;
  int best = BAND;
  for (int n = 1; n <= np; ++n) mdl.LPNINV(n) = n;
  std::vector<int> LNEOL(static_cast<std::size_t>(np) + 1), LOLNE(static_cast<std::size_t>(np) + 1);
  int nextFree = 1;  // lowest node not yet numbered, for parts the search cannot reach
  for (int s = 1; s <= np; ++s) {
    LNEOL[1] = s;
    LOLNE[s] = 1;
    int count = 1, trial = 0;
    bool abandoned = false;
    nextFree = 1;
    for (int p = 1; count < np && !abandoned; ++p) {
      if (p > count) {
        // Not reachable from the start (a node in no element, or a separate
        // part): go on from the lowest unnumbered node.
        while (LOLNE[nextFree] != 0) ++nextFree;
        ++count;
        LOLNE[nextFree] = count;
        LNEOL[count] = nextFree;
        continue;
      }
      const int v0 = LNEOL[p];
      const int* l = LCONE.data() + (NEIGPTR(v0) - 1);
      for (int k = 0; k < NUMCO(v0); ++k) {
        const int v = l[k];
        if (LOLNE[v] != 0) continue;
        ++count;
        LOLNE[v] = count;
        LNEOL[count] = v;
        trial = std::max(trial, count - p);
        if (trial > best) {
          abandoned = true;
          break;
        }
      }
    }
    if (!abandoned && trial < best) {
      best = trial;
      for (int p = 1; p <= np; ++p) mdl.LPNINV(p) = LNEOL[p];
    }
    // Clear only what this trial numbered: most trials stop early.
    for (int p = 1; p <= count; ++p) {
      LOLNE[LNEOL[p]] = 0;
      LNEOL[p] = 0;
    }
  }
  BAND = best;
}

}  // namespace zelk
