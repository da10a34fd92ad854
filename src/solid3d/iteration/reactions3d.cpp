// Nodal reactions of the current iterate: element force minus applied load,
// summed at every restrained degree of freedom (and at the free ones of the
// convection nodes of heat-conduction models).
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/fpenv.h"
#include "runtime/team_ranges.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"
#include "solid3d/iteration/iteration.h"

namespace zelk {

namespace {

// Face nodes of convection entry i: the nonzero node columns of its row.
int faceNodeCount(int i) {
  int f = 0;
  for (int k = 2; k <= static_cast<int>(mdl.ICONVE.extent(2)); ++k)
    if (mdl.ICONVE(i, k) != 0) ++f;
  return f;
}

void convectionNodes() {
  for (int i = 1; i <= ctl->NCONVE; ++i) {
    const int f = faceNodeCount(i);
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      ctl->IELEM = ie;
      BASE5O_V3D(ie);
      for (int j = 1; j <= ctl->NNODE; ++j) {
        const int v = elm->LNODS(j);
        bool mark = false;
        for (int k = 1; k <= f; ++k) {
          const int in = mdl.ICONVE(i, k + 1);
          if (in >= 1 && in <= ctl->NPOIN && mdl.LPNTN(in) == v) {
            elm->LNODS(j) = -elm->LNODS(j);
            mark = true;
          }
        }
        if (!mark) continue;
        BASE6O_V3D(std::abs(v));
        const int q0 = ctl->LASTEQ - ctl->NDOFNP;
        for (int m = 1; m <= ctl->NDOFN; ++m) {
          const int q = q0 + m, l = (j - 1) * ctl->NDOFN + m;
          if (mdl.IFFIX(q, 1) == 0) mdl.FIXED(q) += elm->ELOAD(l, 1) - elm->TLOAD(l);
        }
      }
      BASE5I_V3D(ie);
    }
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    for (int j = 1; j <= ctl->NNODE; ++j) elm->LNODS(j) = std::abs(elm->LNODS(j));
    BASE5I_V3D(ie);
  }
}

// The same, each element taken in hand.
void reactionsInHand() {
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    ctl->IELEM = ie;
    BASE5O_V3D(ie);
    for (int j = 1; j <= ctl->NNODE; ++j) {
      BASE6O_V3D(std::abs(elm->LNODS(j)));
      const int q0 = ctl->LASTEQ - ctl->NDOFNP;
      for (int m = 1; m <= ctl->NDOFN; ++m) {
        const int q = q0 + m, l = (j - 1) * ctl->NDOFN + m;
        if (mdl.IFFIX(q, 1) > 0) mdl.FIXED(q) += elm->ELOAD(l, 1) - elm->TLOAD(l);
      }
    }
  }
}

// Elements per range of the team loops over the element records.
constexpr long kElementGrain = 2048;

}  // namespace

const LoadSums3D* elementLoadSums3D() {
  const ElementLoadRecords3D records = elementLoadRecords3D();
  const int nelem = ctl->NELEM, neq = ctl->NEQNS, npoin = ctl->NPOIN;
  if (nelem < 1 || !records.kept || !db3d.VBAS5.allocated() || !db3d.VBAS6.allocated()) return nullptr;
  LoadSums3D& s = db3d.loadSums;
  // The DOFs per node as the loops carry them from element to element, in
  // vectors kept from call to call (fresh pages at every iteration cost
  // more than the check).
  std::vector<int>& ndofn = s.ndofnOf;
  ndofn.resize(static_cast<std::size_t>(nelem) + 1);
  int nd = ctl->NDOFN, stride = 1;
  for (int ie = 1; ie <= nelem; ++ie) {
    // Types that set no DOF count carry the one before them, which
    // depends on where a loop starts: those go the loops' way.
    const int type = mdl.VARELEM(VE_NTYPE, ie);
    if (type != 6 && type != 8 && type != 30) return nullptr;
    nd = elementDofs3D(type, nd);
    ndofn[static_cast<std::size_t>(ie)] = nd;
    const int n = mdl.VARELEM(VE_NNODE, ie) * nd;
    if (mdl.VARELEM(VE_NNODE, ie) < 0 || nd < 0 || n > ctl->MEVAB) return nullptr;
    stride = std::max(stride, n);
  }
  if (static_cast<long>(stride) * nelem > INT_MAX) return nullptr;
  std::vector<int>& eq = s.check;
  eq.assign(static_cast<std::size_t>(stride) * nelem, -1);
  std::atomic<bool> outside{false};
  const int pos = ctl->NPOS6[pos6::LASTEQ];
  rt::forRangesOnTeam(nelem, kElementGrain, [&](long e0, long e1) {
    for (long e = e0; e < e1; ++e) {
      const int ie = static_cast<int>(e) + 1;
      const double* nodes = db3d.VBAS5.ptr(1, ie) + records.nodes;
      int* q = eq.data() + static_cast<std::size_t>(stride) * e;
      const int m = ndofn[static_cast<std::size_t>(ie)];
      for (int j = 0; j < mdl.VARELEM(VE_NNODE, ie); ++j) {
        const int n = std::abs(elementNode3D(nodes[j]));
        if (n < 1 || n > npoin) {
          outside = true;
          return;
        }
        const int q0 = static_cast<int>(db3d.VBAS6(pos + 1, n)) - static_cast<int>(db3d.VBAS6(1, n));
        for (int d = 1; d <= m; ++d) {
          if (q0 + d < 1 || q0 + d > neq) {
            outside = true;
            return;
          }
          *q++ = q0 + d;
        }
      }
    }
  });
  if (outside) return nullptr;
  if (s.stride != stride || s.neq != neq || s.eq != eq) {
    s.stride = stride;
    s.neq = neq;
    s.eq.swap(eq);
    s.first.assign(static_cast<std::size_t>(neq) + 1, 0);
    for (int q : s.eq)
      if (q > 0) ++s.first[static_cast<std::size_t>(q)];
    for (int q = 1; q <= neq; ++q)
      s.first[static_cast<std::size_t>(q)] += s.first[static_cast<std::size_t>(q) - 1];
    s.at.resize(static_cast<std::size_t>(s.first[static_cast<std::size_t>(neq)]));
    std::vector<int> next(s.first.begin(), s.first.end() - 1);
    const long ld = db3d.VBAS5.extent(1);
    for (int ie = 1; ie <= nelem; ++ie) {
      const int* q = s.eq.data() + static_cast<std::size_t>(stride) * (ie - 1);
      for (int l = 0; l < stride && q[l] > 0; ++l)
        s.at[static_cast<std::size_t>(next[static_cast<std::size_t>(q[l]) - 1]++)] = ld * (ie - 1) + l;
    }
  }
  s.ndofn = ndofn[static_cast<std::size_t>(nelem)];
  // The node the loops over the elements leave in hand: the last of the
  // last element that has nodes.
  s.lastNode = 0;
  for (int ie = nelem; ie >= 1 && s.lastNode == 0; --ie)
    if (mdl.VARELEM(VE_NNODE, ie) > 0)
      s.lastNode =
          std::abs(elementNode3D(db3d.VBAS5.ptr(1, ie)[records.nodes + mdl.VARELEM(VE_NNODE, ie) - 1]));
  return &s;
}

void REACT_V3D() { reactionsFromLoads3D(elementLoadSums3D()); }

void reactionsFromLoads3D(const LoadSums3D* sums) {
  const ElementLoadRecords3D records = elementLoadRecords3D();
  if (sums) {
    // Each restrained equation's sum in element order, as the loop below.
    const double* base = db3d.VBAS5.data();
    const rt::FpSettings fp = rt::FpSettings::current();
    rt::forRangesOnTeam(ctl->NEQNS, 8192, [&](long q0, long q1) {
      const rt::AdoptFpSettings adopt(fp);
      for (long q = q0; q < q1; ++q) {
        double f = 0.0;
        if (mdl.IFFIX(static_cast<int>(q) + 1, 1) > 0)
          for (int k = sums->first[static_cast<std::size_t>(q)];
               k < sums->first[static_cast<std::size_t>(q) + 1]; ++k) {
            const long a = sums->at[static_cast<std::size_t>(k)];
            f += base[a + records.eload] - base[a + records.tload];
          }
        mdl.FIXED(static_cast<int>(q) + 1) = f;
      }
    });
    ctl->NDOFN = sums->ndofn;
    if (sums->lastNode > 0) BASE6O_V3D(sums->lastNode);
    ctl->IELEM = ctl->NELEM;
    BASE5O_V3D(ctl->NELEM);
  } else if (ctl->NELEM >= 1 && records.kept) {
    for (int q = 1; q <= ctl->NEQNS; ++q) mdl.FIXED(q) = 0.0;
    // The loads straight from the records (taking each element in hand
    // copied its whole record); the last element is left in hand as before.
    int ndofn = ctl->NDOFN;
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      ctl->IELEM = ie;
      const ElementLoads3D v = records(ie);
      ndofn = elementDofs3D(mdl.VARELEM(VE_NTYPE, ie), ndofn);
      const int nnode = mdl.VARELEM(VE_NNODE, ie);
      for (int j = 1; j <= nnode; ++j) {
        BASE6O_V3D(std::abs(elementNode3D(v.nodes[j - 1])));
        const int q0 = ctl->LASTEQ - ctl->NDOFNP;
        for (int m = 1; m <= ndofn; ++m) {
          const int q = q0 + m, l = (j - 1) * ndofn + m;
          if (mdl.IFFIX(q, 1) > 0) mdl.FIXED(q) += v.ELOAD[l - 1] - v.TLOAD[l - 1];
        }
      }
    }
    ctl->NDOFN = ndofn;
    ctl->IELEM = ctl->NELEM;
    BASE5O_V3D(ctl->NELEM);
  } else {
    for (int q = 1; q <= ctl->NEQNS; ++q) mdl.FIXED(q) = 0.0;
    reactionsInHand();
  }
  if (ctl->NCONVE > 0 && ctl->NTYPE >= 20 && mdl.ICONVE.allocated()) convectionNodes();
  UPDAT_V3D(2);
}

}  // namespace zelk
