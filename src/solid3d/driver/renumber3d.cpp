// Node renumbering for a narrow band: breadth-first numbering through the
// element connectivity, neighbours in order of increasing connection count,
// tried from every node as start; the start with the smallest band wins.
#include "solid3d/driver/renumber3d.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/analysis/band_renumbering.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solid3d/database/database3d.h"

namespace zelk {

int nodalBand3D() {
  int band = 0;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    int lo = 0, hi = 0;
    bool any = false;
    for (int i = 1; i <= ctl->NNODE; ++i) {
      const int n = std::abs(elm->LNODS(i));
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
  const int np = ctl->NPOIN;
  if (ctl->IRENU == 0) {
    for (int i = 1; i <= np; ++i) mdl.LPNTN(i) = i;
    return;
  }
  if (ctl->IRENU == 1) SETCON_V3D();
  // Internal node n takes the DOF count of node record n as it stood, and the
  // running total of those counts as its last equation.
  std::vector<int> dof(static_cast<std::size_t>(np) + 1), last(static_cast<std::size_t>(np) + 1);
  int sum = 0;
  for (int n = 1; n <= np; ++n) {
    BASE6O_V3D(n);
    sum += ctl->NDOFNP;
    dof[n] = ctl->NDOFNP;
    last[n] = sum;
  }
  for (int n = 1; n <= np; ++n) {
    ctl->NDOFNP = dof[n];
    ctl->LASTEQ = last[n];
    BASE6I_V3D(n);
  }
}

void SETCON_V3D() {
  NeighbourLists nb = buildNeighbourLists(ctl->NPOIN, ctl->NELEM, [](int ie, std::vector<int>& nodes) {
    BASE5O_V3D(ie);
    nodes.clear();
    for (int i = 1; i <= ctl->NNODE; ++i) nodes.push_back(std::abs(elm->LNODS(i)));
  });
  int band = nb.band;
  OPTBAN_V3D(band, nb.NUMCO, nb.LCONE, nb.NEIGPTR);
  for (int n = 1; n <= ctl->NPOIN; ++n) mdl.LPNTN(mdl.LPNINV(n)) = n;
}

void OPTBAN_V3D(int& BAND, const rt::Array<int>& NUMCO, const rt::Array<int>& LCONE,
                const rt::Array<long>& NEIGPTR) {
  optimiseBand(BAND, ctl->NPOIN, NUMCO, LCONE, NEIGPTR, mdl.LPNINV);
}

}  // namespace zelk
