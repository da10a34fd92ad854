// Gauss-point coordinates of the plane elements and their table on the
// post-process channel (no path writes it).
#include <cstdlib>

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/output/output2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"

namespace zelk {

// Finds the x and y of Gauss points by weighting the nodal coordinates with the shape functions,
// and tabulates them element by element.
void GAUSPC_V2D(double S, double T, double* XY) {
  const bool bar = ctl->NTYPE == 1 || ctl->NTYPE == 2;
  if (bar)
    SFR1D_V2D(S);
  else
    SFR2D(T, S);  // the second coordinate first
  XY[0] = XY[1] = 0.0;
  for (int k = 1; k <= ctl->NNODE; ++k) {
    // The sign of a stored node number is dropped before LPNINV turns it into the numbering COORD
    // uses.
    const int n = mdl.LPNINV(std::abs(elm->LNODS(k)));
    for (int d = 0; d < 2; ++d) XY[d] += elm->SHAPEN(k) * mdl.COORD(n, d + 1);
  }
}

void GAUSPO_V2D(double S, double T, int N, double* TABLE) { GAUSPC_V2D(S, T, TABLE + 2 * (N - 1)); }

void GAUSPOST_V2D() {
  const int u = ctl->NTYPE <= 5 ? 28 : 30;
  rt::write(u, "(A15,6I8)", {"PUNTOS DE GAUSS", 0, ctl->NGAUX * ctl->NGAUY, 0, 0, 0});
  // Point numbers run on from one element to the next.
  int point = 0;
  for (int e = 1; e <= ctl->NELEM; ++e) {
    BASE5O_V2D(e);
    // Holds 36 points, so NGAUX * NGAUY must not exceed that.
    double table[2 * 36];
    int n = 0;
    for (int i = 1; i <= ctl->NGAUX; ++i)
      for (int j = 1; j <= ctl->NGAUY; ++j) GAUSPO_V2D(elm->POSGP(i), elm->POSGP(IEQFU(i, j)), ++n, table);
    for (int k = 1; k <= n; ++k) rt::write(u, "(I5,2E15.8)", {++point, table[2 * k - 2], table[2 * k - 1]});
  }
}

}  // namespace zelk
