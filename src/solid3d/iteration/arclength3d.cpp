// Arc-length control: the load factor of an increment becomes a variable of
// the iteration, fixed by a constraint on the displacements.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/analysis/arc_length.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/iteration.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// Global DOF `dof` of the node with input number p; 0 when there is none.
int globalDof(int p, int dof) {
  if (p < 1 || p > ctl->NPOIN) return 0;
  BASE6O_V3D(mdl.LPNTN(p));
  if (dof < 1 || dof > ctl->NDOFNP) return 0;
  const int g = ctl->LASTEQ - ctl->NDOFNP + dof;
  return g >= 1 && g <= ctl->NEQNS ? g : 0;
}

}  // namespace

void ARCLE_V3D() {
  const int n = ctl->NEQNS;
  for (int i = 1; i <= n; ++i) mdl.FIXWO(i) = mdl.FIXEM(i);
  SOLVER_V3D(2);
  // The spherical paths keep the direction of the path: the increment so
  // far, and at the first iteration the increment just before (not across
  // a stage, whose loads may turn).
  const bool follow = ctl->IITER == 1 && db3d.ARCLASTINC == ctl->IINCS - 1 &&
                      db3d.ARCLAST.size() == static_cast<std::size_t>(n);
  const double dl = arcLengthFactor(globalDof, true, follow ? db3d.ARCLAST.data() : nullptr);
  ctl->DFACT += dl;
  ctl->FACTA += dl;
  if (dl != 0.0) {
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      ctl->IELEM = ie;
      BASE5O_V3D(ie);
      for (int k = 1; k <= ctl->NEVAB; ++k) {
        const int j = (k - 1) / ctl->NDOFN + 1, m = (k - 1) % ctl->NDOFN + 1;
        const int node = std::abs(elm->LNODS(j));
        if (node < 1 || node > ctl->NPOIN) continue;
        BASE6O_V3D(node);
        const int g = ctl->LASTEQ - ctl->NDOFNP + m;
        if (g >= 1 && g <= n && mdl.IFFIX(g, 1) == 0) elm->TLOAD(k) += dl * elm->RLOAD(k, 1);
      }
      BASE5I_V3D(ie);
    }
    ctl->IELEM = ctl->NELEM + 1;
  }
  for (int i = 1; i <= n; ++i) mdl.ASDIS(i) += dl * mdl.DISPM(i, 1);
  db3d.ARCLAST.resize(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 1; i <= n; ++i) db3d.ARCLAST[i - 1] = mdl.DDISP(i, 1) + mdl.ASDIS(i);
  db3d.ARCLASTINC = ctl->IINCS;
}

}  // namespace zelk
