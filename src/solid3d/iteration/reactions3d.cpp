// Nodal reactions of the current iterate: element force minus applied load,
// summed at every restrained degree of freedom (and at the free ones of the
// convection nodes of heat-conduction models).
#include <cstdlib>

#include "core/control.h"
#include "core/model_arrays.h"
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

}  // namespace

void REACT_V3D() {
  for (int q = 1; q <= ctl->NEQNS; ++q) mdl.FIXED(q) = 0.0;
  const ElementLoadRecords3D records = elementLoadRecords3D();
  if (ctl->NELEM >= 1 && records.kept) {
    // The loads straight from the records (taking each element in hand
    // copied its whole record); the last element is left in hand as before.
    int ndofn = ctl->NDOFN;
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      ctl->IELEM = ie;
      const ElementLoads3D v = records(ie);
      ndofn = elementDofs3D(mdl.VARELEM(3, ie), ndofn);
      const int nnode = mdl.VARELEM(5, ie);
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
    reactionsInHand();
  }
  if (ctl->NCONVE > 0 && ctl->NTYPE >= 20 && mdl.ICONVE.allocated()) convectionNodes();
  UPDAT_V3D(2);
}

}  // namespace zelk
