// Acceptance of the state of the last residual evaluation: the iteration
// copies of the Gauss-point databases become the accepted records, and the
// global dissipation and damage index follow the energy sums.
#include <algorithm>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/team_ranges.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/iteration.h"
#include "solid3d/multiscale/multiscale.h"
#include "solid3d/output/output3d.h"

namespace zelk {

namespace {

void copyColumn(rt::Array<double>& to, rt::Array<double>& from, int r) {
  const long n = to.extent(1);
  std::copy(from.ptr(1, r), from.ptr(1, r) + n, to.ptr(1, r));
}

}  // namespace

void FINISH_V3D() {
  ctl->KGPNT = 0;
  ctl->KGPNTC = 0;
  // The sparse path releases the iteration copies; without them there is no
  // new state to accept.
  const bool copies = db3d.AUXBAS1_V3D.allocated() && db3d.AUXBAS2_V3D.allocated();
  if (copies && ctl->NELEM >= 1) {
    // Each element copies its own records: hundreds of megabytes on a large
    // mesh, on the team.
    rt::forRangesOnTeam(ctl->NELEM, 1024, [](long e0, long e1) {
      for (long e = e0; e < e1; ++e) {
        const int ie = static_cast<int>(e) + 1;
        const int c = mdl.VARELEM(VE_COMPOSITE, ie);
        const int ngp = gaussPointCount(mdl.VARELEM(VE_NNODE, ie), mdl.VARELEM(VE_NGAUS, ie));
        const int slots = mdl.FER(c);
        for (int j = 1; j <= ngp; ++j)
          for (int k = 1; k <= slots; ++k) {
            const int r = db3d.POINT_12(k, j, ie);
            if (r < 1) continue;
            copyColumn(db3d.BAS1_V3D, db3d.AUXBAS1_V3D, r);
            copyColumn(db3d.BAS2_V3D, db3d.AUXBAS2_V3D, r);
          }
      }
    });
    ctl->IMATC = mdl.VARELEM(VE_COMPOSITE, ctl->NELEM);  // the last element's, as the element loop leaves it
  }
  // The micro cells' states of the accepted iterate become their history.
  if (ctl->IMICRO != 0) COMMIT_HOMO();
  out3d.DISGLOB += ctl->DISINC;
  if (ctl->DAMDEN != 0.0) out3d.DAMGLOB = ctl->DAMNUM / ctl->DAMDEN;
}

}  // namespace zelk
