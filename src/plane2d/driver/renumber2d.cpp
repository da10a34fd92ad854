// Node renumbering of the plane program: the band search shared with the
// 3D program (IRENU 1) or a pseudo-peripheral start node with front-width
// numbering in one integer work table (IRENU 2).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/analysis/band_renumbering.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/state2d.h"
#include "runtime/format.h"

namespace zelk {

namespace {

constexpr int kUnset = 3125;

void elementNodes(int ie, std::vector<int>& nodes) {
  BASE5O_V2D(ie);
  nodes.clear();
  for (int i = 1; i <= ctl->NNODE; ++i) nodes.push_back(std::abs(elm->LNODS(i)));
}

void writeTable() {
  rt::write(2, "(/,/,10X,'RENUMBERED NODES :',/,10X,16('-'),/,7X,'OLD',7X,'NEW',17X,'NEW',7X,'OLD',/)");
  for (int i = 1; i <= ctl->NPOIN; ++i)
    rt::write(2, "(5X,I5,5X,I5,10X,5X,I5,5X,I5)", {i, mdl.LPNTN(i), i, mdl.LPNINV(i)});
}

int& W(int pos) { return at(m2d.IWORK, "IWORK", pos); }

// Neighbour lists in IWORK: heads at 1..NPOIN, entries (node, next) after.
int RENUM1_V2D() {
  const int np = ctl->NPOIN;
  int next = np + 1;
  std::vector<int> nodes;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    elementNodes(ie, nodes);
    for (std::size_t a = 0; a < nodes.size(); ++a) {
      const int d = nodes[a];
      if (d < 1 || d > np) continue;
      for (std::size_t b = 0; b < nodes.size(); ++b) {
        const int f = nodes[b];
        if (b == a || f < 1 || f > np) continue;
        int pos = W(d), last = 0;
        bool found = false;
        while (pos != 0 && !found) {
          found = W(pos) == f;
          last = pos;
          pos = W(pos + 1);
        }
        if (found) continue;
        W(next) = f;
        W(next + 1) = 0;
        if (last == 0)
          W(d) = next;
        else
          W(last + 1) = next;
        next += 2;
      }
    }
  }
  return next;
}

template <class F>
void forNeighbours(int node, F&& f) {
  for (int pos = W(node); pos != 0; pos = W(pos + 1)) f(W(pos));
}

// Rooted level structure of `root`: level list in `list` (1-based span of
// NPOIN entries), levels in `lev`; returns depth, width and the last level's
// size, the last level at the head of the list.
void RENUM4_V2D(int* list, int* lev, int& depth, int& width, int root, int& lastSize) {
  const int np = ctl->NPOIN;
  for (int i = 1; i <= np; ++i) lev[i] = 0;
  lev[root] = 1;
  list[1] = root;
  int reached = 1, level = 1, cur = 1;
  width = 1;
  bool front = true;
  if (np < 2) {
    depth = 1;
    lastSize = 1;
    return;
  }
  while (reached < np) {
    int next = 0;
    for (int i = 1; i <= cur; ++i) {
      const int node = front ? list[i] : list[np + 1 - i];
      forNeighbours(node, [&](int q) {
        if (lev[q] != 0) return;
        lev[q] = level + 1;
        ++reached;
        ++next;
        if (front)
          list[np + 1 - next] = q;
        else
          list[next] = q;
      });
    }
    if (next == 0) break;  // a part the root does not reach
    cur = next;
    width = std::max(width, cur);
    ++level;
    front = !front;
  }
  depth = level;
  lastSize = cur;
  if (!front)
    for (int i = 1; i <= np / 2; ++i) std::swap(list[i], list[np + 1 - i]);
}

int RENUM2_V2D(int* areaA, int* areaB) {
  int root = 1, h = 0, w = 0, last = 0;
  int* scratch = mdl.LPNTN.data() - 1;
  for (;;) {
    RENUM4_V2D(areaA, areaB, h, w, root, last);
    bool improved = false;
    for (int i = 1; i <= last; ++i) {
      const int c = areaA[i];
      int hc = 0, wc = 0, lc = 0;
      RENUM4_V2D(scratch, areaB, hc, wc, c, lc);
      if (hc > h || (hc == h && wc < w)) {
        root = c, h = hc, w = wc;
        improved = true;
      }
    }
    if (!improved) return root;
  }
}

// The unreached neighbours of `node` join the front.
void joinFront(int node, int* NACT, int* NODA, int& NFRONT) {
  forNeighbours(node, [&](int q) {
    if (NODA[q] != 0) return;
    NODA[q] = ++NFRONT;
    NACT[NFRONT] = q;
  });
}

// Number k to the front node that grows the front least (ties: the lowest
// numbered neighbour, up to the sentinel); it leaves the front and its
// unreached neighbours join it. Returns the node, 0 when the front is empty.
int RENUM5_V2D(int* NACT, int* NODA, int k, int& bestG, int& bestL, int& NFRONT) {
  rt::Array<int>& L = mdl.LPNTN;
  int best = 0;
  for (int i = 1; i <= NFRONT; ++i) {
    const int c = NACT[i];
    if (L(c) != 0) continue;
    int growth = -1, label = kUnset;
    forNeighbours(c, [&](int q) {
      if (NODA[q] == 0) ++growth;
      if (L(q) != 0) label = std::min(label, L(q));
    });
    if (growth < bestG || (growth == bestG && label < bestL)) best = c, bestG = growth, bestL = label;
  }
  if (best == 0) return 0;
  L(best) = k;
  const int p = NODA[best], lastNode = NACT[NFRONT];
  NACT[p] = lastNode;
  NODA[lastNode] = p;
  NODA[best] = p;
  --NFRONT;
  if (bestG != -1) joinFront(best, NACT, NODA, NFRONT);
  return best;
}

void RENUM3_V2D(int* NACT, int* NODA, int start) {
  const int np = ctl->NPOIN;
  rt::Array<int>& L = mdl.LPNTN;
  for (int i = 1; i <= np; ++i) L(i) = 0, NODA[i] = 0;
  int nfront = 0;
  L(start) = 1;
  joinFront(start, NACT, NODA, nfront);
  NODA[start] = kUnset;
  for (int k = 2; k <= np; ++k) {
    int bestG = kUnset, bestL = kUnset;
    if (RENUM5_V2D(NACT, NODA, k, bestG, bestL, nfront) != 0) continue;
    // The front ran out: a part not connected to the numbered ones goes on
    // from its lowest node.
    int s = 1;
    while (s <= np && (L(s) != 0 || NODA[s] != 0)) ++s;
    if (s > np) break;
    L(s) = k;
    joinFront(s, NACT, NODA, nfront);
    NODA[s] = kUnset;
  }
}

}  // namespace

void RENUM0_V2D() {
  const int np = ctl->NPOIN;
  // Every list entry takes two positions: size the table from the element
  // node counts (the layout's length is half of it for 8-node meshes).
  long pairs = 0;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    pairs += static_cast<long>(ctl->NNODE) * (ctl->NNODE - 1);
  }
  const long need = 3L * np + 2 * pairs + 1;
  if (static_cast<long>(m2d.IWORK.size()) < need) m2d.IWORK.allocate(need);
  m2d.IWORK.fill(0);
  const int na = RENUM1_V2D();
  at(m2d.IWORK, "IWORK", na + 2L * np);
  int* areaA = m2d.IWORK.data() + na - 1;       // areaA[1] is position na + 1
  int* areaB = m2d.IWORK.data() + na + np - 1;  // areaB[1] is position na + np + 1
  const int start = RENUM2_V2D(areaA, areaB);
  RENUM3_V2D(areaA, areaB, start);
  for (int i = 1; i <= np; ++i) mdl.LPNINV(mdl.LPNTN(i)) = i;
  writeTable();
}

void OPTBAN_V2D(int& MAXBW, const NeighbourLists& nb) {
  optimiseBand(MAXBW, ctl->NPOIN, nb.NUMCO, nb.LCONE, nb.NEIGPTR, mdl.LPNINV);
}

void SETCON_V2D() {
  NeighbourLists nb = buildNeighbourLists(ctl->NPOIN, ctl->NELEM, elementNodes);
  for (int n = 1; n <= ctl->NPOIN; ++n)
    if (nb.NUMCO(n) > c2d.NCONEC)
      stop2D("MAX.NUM. CONECTIVITIES PER NODE EXCEEDED", c2d.NCONEC, c2d.NCONEC + 1.0);
  int band = nb.band;
  OPTBAN_V2D(band, nb);
  for (int i = 1; i <= ctl->NPOIN; ++i) mdl.LPNTN(mdl.LPNINV(i)) = i;
  writeTable();
}

void RENUMN_V2D() {
  const int np = ctl->NPOIN;
  if (ctl->IRENU == 1) {
    SETCON_V2D();
  } else if (ctl->IRENU == 2) {
    RENUM0_V2D();
  } else if (ctl->IRENU == 0) {
    for (int i = 1; i <= np; ++i) mdl.LPNTN(i) = i;
  }
  int sum = 0;
  for (int k = 1; k <= np; ++k) {
    BASE6O_V2D(k);
    sum += c2d.NDFNOD;
    m2d.NGLIBER(k, 1) = c2d.NDFNOD;
    m2d.NGLIBER(k, 2) = sum;
  }
  for (int k = 1; k <= np; ++k) {
    c2d.NDFNOD = static_cast<int>(m2d.NGLIBER(k, 1));
    c2d.LEQNOD = static_cast<int>(m2d.NGLIBER(k, 2));
    BASE6I_V2D(k);
  }
}

}  // namespace zelk
