// Node renumbering for a narrow band, shared by the 3D and plane programs:
// neighbour lists from the element connectivity, then a breadth-first
// numbering tried from every node as start; the smallest band wins.
#include "core/analysis/band_renumbering.h"

#include <algorithm>
#include <cstdlib>

namespace zelk {

namespace {

// Node-to-element incidence in compressed form (elements in increasing order).
void nodeElements(int np, int ne, const ElementNodes& elementNodes, std::vector<long>& ptr,
                  std::vector<int>& elems, std::vector<int>& nodesOf, std::vector<long>& nodePtr) {
  nodePtr.assign(static_cast<std::size_t>(ne) + 2, 0);
  nodesOf.clear();
  std::vector<int> list;
  for (int ie = 1; ie <= ne; ++ie) {
    elementNodes(ie, list);
    nodePtr[ie] = static_cast<long>(nodesOf.size());
    for (int n : list)
      if (n >= 1 && n <= np) nodesOf.push_back(n);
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

NeighbourLists buildNeighbourLists(int np, int ne, const ElementNodes& elementNodes) {
  std::vector<long> ptr, nodePtr;
  std::vector<int> elems, nodesOf;
  nodeElements(np, ne, elementNodes, ptr, elems, nodesOf, nodePtr);
  NeighbourLists nb;

  // Distinct neighbours of every node, in the order in which the elements
  // (in increasing number) and their node lists name them. The lists grow
  // as needed: quadratic elements give interior nodes 80 neighbours and more.
  rt::Array<int>& NUMCO = nb.NUMCO;
  rt::Array<long>& NEIGPTR = nb.NEIGPTR;
  NUMCO.allocate(np);
  NEIGPTR.allocate(np + 1);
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
  rt::Array<int>& LCONE = nb.LCONE;
  LCONE.allocate(static_cast<long>(lcone.size()));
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
  nb.band = band;
  return nb;
}

void optimiseBand(int& BAND, int np, const rt::Array<int>& NUMCO, const rt::Array<int>& LCONE,
                  const rt::Array<long>& NEIGPTR, rt::Array<int>& LPNINV) {
  int best = BAND;
  for (int n = 1; n <= np; ++n) LPNINV(n) = n;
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
      for (int p = 1; p <= np; ++p) LPNINV(p) = LNEOL[p];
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
