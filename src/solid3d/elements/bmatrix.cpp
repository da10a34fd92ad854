// Strain-displacement matrix of the solids, small and finite strains.
#include <cstdlib>

#include "core/elements/work_columns.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "solid3d/database/database3d.h"
#include "solid3d/elements/kinematics.h"

namespace zelk {

// Builds the matrix that turns nodal displacements into the six strains, one column of MSTRE
// values per node and direction. BMATSOL_V3D clears all NNODM nodes' columns, then leaves them
// zero for types 3 to 5, has BMAT_V3D fill them for 6 and 8, and stops the run for others. Rows
// run 11, 22, 12, 33, 13, 23, with shears as full sums.
void BMATSOL_V3D(double* BMATX, const double* FGRAD) {
  const long n = static_cast<long>(ctl->MSTRE) * ctl->MDOFN * ctl->NNODM;
  for (long k = 0; k < n; ++k) BMATX[k] = 0.0;
  const int ntype = ctl->NTYPE;
  if (ntype == 3 || ntype == 4 || ntype == 5) return;
  if (ntype == 6 || ntype == 8) {
    BMAT_V3D(BMATX, FGRAD);
    return;
  }
  setStopText(" >>>>EVALUATION IN BMATSOL_V3D  NOT IMPLEMENTED FOR THIS PROBLEM TYPE");
  RUNEND_V3D(static_cast<double>(ntype), 0.0, ctl->STOP_TEXT);
}

// Needs BMATX zeroed by the caller: the small-strain branch writes three of a column's six rows,
// and released equations write none.
void BMAT_V3D(double* BMATX, const double* FGRAD) {
  const int large = ctl->LARGE;
  if (large != 0 && large != 1) {
    setStopText(" >>>>ERROR IN LARGE SELECTION (ONLY 0 OR 1 IT IS POSSIBLE) ");
    RUNEND_V3D(static_cast<double>(large), 0.0, ctl->STOP_TEXT);
  }
  const int nnode = ctl->NNODE, mstre = ctl->MSTRE;
  requireWorkColumns(nnode, "BMAT_V3D");
  const double* cd = elm->CARTD.data();
  const bool release = ctl->IRELE != 0;
  const long nflib = mdl.IFLIB.allocated() ? static_cast<long>(mdl.IFLIB.size()) : 0;
  auto f = [FGRAD](int i, int j) { return FGRAD[(i - 1) + 3 * (j - 1)]; };
  for (int i = 1; i <= nnode; ++i) {
    BASE6O_V3D(std::abs(elm->LNODS(i)));
    // BASE6O_V3D leaves the node's last equation in LASTEQ; with LASTEQ 12 and NDOFNP 3, e0 is 9
    // and the directions take 10 to 12.
    const long e0 = ctl->LASTEQ - ctl->NDOFNP;
    const double d1 = cd[3 * (i - 1)], d2 = cd[3 * (i - 1) + 1], d3 = cd[3 * (i - 1) + 2];
    for (int a = 1; a <= 3; ++a) {
      const long eq = e0 + a;
      if (release && eq >= 1 && eq <= nflib && mdl.IFLIB(eq) == 1) continue;
      // With MSTRE 6, node 2 in direction 3 starts at offset 30.
      double* col = BMATX + static_cast<long>(mstre) * (3 * (i - 1) + a - 1);
      if (large == 0) {
        switch (a) {
          case 1:
            col[0] = d1;
            col[2] = d2;
            col[4] = d3;
            break;
          case 2:
            col[1] = d2;
            col[2] = d1;
            col[5] = d3;
            break;
          default:
            col[3] = d3;
            col[4] = d1;
            col[5] = d2;
            break;
        }
      } else {
        // Row a of FGRAD, stored by columns, weights the derivatives; an identity FGRAD gives back
        // the small-strain entries.
        const double f1 = f(a, 1), f2 = f(a, 2), f3 = f(a, 3);
        col[0] = f1 * d1;
        col[1] = f2 * d2;
        col[2] = f1 * d2 + f2 * d1;
        col[3] = f3 * d3;
        col[4] = f1 * d3 + f3 * d1;
        col[5] = f2 * d3 + f3 * d2;
      }
    }
  }
}

}  // namespace zelk
