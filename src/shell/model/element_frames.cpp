// Element frames, areas and the node-to-element lists, completed once the
// elements and nodes are read and before the loads that need them.
#include <cmath>
#include <string>

#include "core/run/control.h"
#include "shell/element/shell_math.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"
#include "shell/model/shell_read.h"

namespace zelk {

namespace {

ShMat3 globCoord(const ShellElementRecord& e) {
  ShMat3 X;
  for (int a = 1; a <= 3; ++a)
    for (int j = 1; j <= 3; ++j) X(a, j) = shl.COORD(j, e.ENOD(a));
  return X;
}

std::string elementText(int ie) {
  const ShellElementRecord& e = shl.VBAS5SH(ie);
  return "element " + std::to_string(ie) + " (nodes " + std::to_string(e.ENOD(1)) + ", " +
         std::to_string(e.ENOD(2)) + ", " + std::to_string(e.ENOD(3)) + ")";
}

}  // namespace

void DKTOPTEVALELEMENTBASE() {
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    ShellElementRecord& e = shl.VBAS5SH(ie);
    const ShMat3 X = globCoord(e);
    // The frames divide by the normal's length: a triangle without area has none.
    ShVec3 v12, v13;
    double scale = 0.0;
    for (int j = 1; j <= 3; ++j) {
      v12(j) = X(2, j) - X(1, j), v13(j) = X(3, j) - X(1, j);
      scale += v12(j) * v12(j) + v13(j) * v13(j);
    }
    const ShVec3 n = CROSS_PRODUCT(v12, v13);
    const double twiceArea = std::sqrt(n(1) * n(1) + n(2) * n(2) + n(3) * n(3));
    if (!(twiceArea > 1.0e-12 * scale))
      shellread::modelError(elementText(ie) + " has coincident or collinear nodes (no area)");
    ShMat3 B;
    const bool given = e.EANGLES(1) != 0.0 || e.EANGLES(2) != 0.0 || e.EANGLES(3) != 0.0;
    if (!given) {
      EVALELEMENTBASEXZINTERSECTION(X, B);
      EULERANGLE(B, e.EANGLES, 1);
    }
    if (ctl->LARGE == 2) {
      if (given) B = eulerFrame(e.EANGLES);
      ShMat3 S;
      EVALELEMENTBASEXPOINTINGTO12SIDE(X, S);
      shl.TENSORANGLES(ie) = ALPHAANGLETENSORS(B, S);
      const ShVec2 L = GETISOVEC(shl.TENSORANGLES(ie), X, S);
      shl.ISOFIBERCOORD(1, ie) = L(1);
      shl.ISOFIBERCOORD(2, ie) = L(2);
    }
  }
}

void DKTOPTEVALELEMENTAREA() {
  const int NE = ctl->NELEM, NP = ctl->NPOIN;
  shl.I_AREA(1) = 1;
  for (int ie = 1; ie <= NE; ++ie) {
    ShellElementRecord& e = shl.VBAS5SH(ie);
    for (int a = 1; a <= 3; ++a) shl.I_AREA(e.ENOD(a) + 1) += 1;
    ShMat3 X;
    for (int a = 1; a <= 3; ++a)
      for (int j = 1; j <= 3; ++j) X(j, a) = shl.COORD(j, e.ENOD(a));
    EVALELEMAREA(e.EAREA, X, eulerFrame(e.EANGLES));
    // Angles whose z axis opposes the node order would turn the stiffness,
    // the gravity and the face loads of the element inside out.
    if (!(e.EAREA > 0.0))
      shellread::modelError(
          elementText(ie) + ": its Euler angles give a frame whose z axis opposes the node order (area " +
          std::to_string(e.EAREA) + " in that frame); give the nodes in the other order or turn the frame");
  }
  for (int n = 1; n <= NP; ++n) shl.I_AREA(n + 1) += shl.I_AREA(n);
  for (int ie = 1; ie <= NE; ++ie)
    for (int a = 1; a <= 3; ++a) {
      int k = shl.I_AREA(shl.VBAS5SH(ie).ENOD(a));
      while (shl.J_AREA(k) != 0) ++k;
      shl.J_AREA(k) = ie;
    }
  for (int n = 1; n <= NP; ++n) {
    double s = 0.0;
    for (int k = shl.I_AREA(n); k <= shl.I_AREA(n + 1) - 1; ++k) s += shl.VBAS5SH(shl.J_AREA(k)).EAREA;
    shl.ARSUELEM(n) = s;
  }
}

}  // namespace zelk
