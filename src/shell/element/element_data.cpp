// Element data gathering: what an element-level computation needs of one
// shell element, in its fixed frame or in its corotated frame.
#include <cmath>

#include "core/run/control.h"
#include "runtime/text.h"
#include "shell/element/element_routines.h"
#include "shell/element/shell_math.h"
#include "shell/model/shell_module.h"

namespace zelk {

// Laminate matrices, thickness and node numbers are gathered the same way for both frames. The
// flag decides which coordinates and base are used, and only the corotated frame turns the
// laminate matrices.
void DKTOPTELEMENTINFO(int IELEM, std::string_view FLAG_COROTATIONAL, ShXY& XYCOORD, ShMat3& BASE,
                       double& THICK, int ENOD[3], ShMat3& DMANX, ShMat3& DBENX, ShMat3& DMEBEN) {
  const ShellElementRecord& e = shl.VBAS5SH(IELEM);
  const int c = e.IMATC;
  THICK = shl.J_THTOT(c);
  // Laminate blocks are stored row by row.
  auto unpack = [&](int block, ShMat3& M) {
    // Entry (i, j) of a block lies at s + 3(i - 1) + (j - 1), so (2, 3) is at s + 5 of the
    // material's column.
    const int s = shl.IPOS_VB4_MC[block];
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) M(i, j) = shl.VBAS4_MC(s + 3 * (i - 1) + (j - 1), c);
  };
  unpack(1, DMANX);
  unpack(2, DBENX);
  unpack(5, DMEBEN);
  for (int a = 1; a <= 3; ++a) ENOD[a - 1] = e.ENOD(a);
  ShMat3 ELCOOR;  // (dimension, node)
  if (FLAG_COROTATIONAL == "Small_Deform") {
    BASE = eulerFrame(e.EANGLES);
    for (int d = 1; d <= 3; ++d)
      for (int a = 1; a <= 3; ++a) ELCOOR(d, a) = shl.COORD(d, e.ENOD(a));
  } else if (FLAG_COROTATIONAL == "Corotational") {
    ShMat3 AUXGC;
    for (int d = 1; d <= 3; ++d)
      for (int a = 1; a <= 3; ++a) {
        ELCOOR(d, a) = shl.COORD_ITERATED(d, e.ENOD(a));
        // The base and fibre routines take the coordinates with one row per node, the transpose of
        // ELCOOR.
        AUXGC(a, d) = ELCOOR(d, a);
      }
    EVALELEMENTBASEXPOINTINGTO12SIDE(AUXGC, BASE);
    ShVec<2> L;
    L(1) = shl.ISOFIBERCOORD(1, IELEM);
    L(2) = shl.ISOFIBERCOORD(2, IELEM);
    const ShVec<2> pq = GETFIBERDIRECTION(L, AUXGC, BASE);
    // Angle in degrees of the fibre direction from its two in-plane components. atan2 keeps the
    // quadrant and accepts a zero first component: (0, 1) gives 90.
    const double omega = std::atan2(pq(2), pq(1)) * (180.0 / 3.141592653589793);
    DMANX = ROTATE3X3MATRIX(DMANX, omega);
    DBENX = ROTATE3X3MATRIX(DBENX, omega);
    DMEBEN = ROTATE3X3MATRIX(DMEBEN, omega);
  }
  // Coordinates are measured from node 1, which therefore lands on (0, 0). The first two rows of
  // BASE are the in-plane axes, and the component along the third row is dropped.
  for (int a = 1; a <= 3; ++a) {
    double r[4];
    for (int d = 1; d <= 3; ++d) r[d] = ELCOOR(d, a) - ELCOOR(d, 1);
    XYCOORD(a, 1) = BASE(1, 1) * r[1] + BASE(1, 2) * r[2] + BASE(1, 3) * r[3];
    XYCOORD(a, 2) = BASE(2, 1) * r[1] + BASE(2, 2) * r[2] + BASE(2, 3) * r[3];
  }
}

}  // namespace zelk
