// Counts and Gauss rules of the plane element types, and the DOF count of a
// node (the largest of the elements holding it).
#include <cmath>
#include <cstdlib>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/state2d.h"

namespace zelk {

// Turns an element's type, node count and rule codes into the counts and Gauss points used for it.
// The reader calls TYPEV2D once NTYPE, NNODE and NGAUS are set, then INTEV2D with the resulting
// NGAUX. NGLIB1_V2D works from stored elements instead, reloading them through BASE5O_V2D. Results
// pass through ctl, elm and c2d, so they describe only the current element or node.
void TYPEV2D() {
  const int nt = ctl->NTYPE;
  const bool tri = ctl->NNODE == 3 || ctl->NNODE == 6;
  auto set = [](int nstre, int ndofn, int nstr1, int ngaux, int ngauy) {
    ctl->NSTRE = nstre;
    ctl->NDOFN = ndofn;
    ctl->NSTR1 = nstr1;
    ctl->NGAUX = ngaux;
    ctl->NGAUY = ngauy;
  };
  switch (nt) {
    case 1:
      set(3, 3, 3, ctl->NGAUS, 1);
      break;
    case 2:
      set(1, 2, 1, ctl->NGAUS, 1);
      break;
    case 3:
      set(3, 2, 4, ctl->NGAUS, tri ? 1 : ctl->NGAUS);
      break;
    case 4:
    case 5:
      set(4, 2, 4, ctl->NGAUS, tri ? 1 : ctl->NGAUS);
      break;
    case 30:
      set(2, 1, 2, ctl->NGAUS, ctl->NGAUS);
      break;
    default:
      break;
  }
  ctl->NEVAB = ctl->NDOFN * ctl->NNODE;
}

// Line weights sum to 2, the length of [-1, 1]; triangle weights (NINTE 4 and 5) sum to 0.5, the
// area of the unit triangle.
void INTEV2D(int NPG) {
  if (NPG < 1 || NPG > 3) return;
  rt::Array<double>& P = elm->POSGP;
  rt::Array<double>& W = elm->WEIGP;
  switch (ctl->NINTE) {
    case 1:
      if (NPG == 1) {
        P(1) = 0.0, W(1) = 2.0;
      } else if (NPG == 2) {
        const double g = 1.0 / std::sqrt(3.0);
        P(1) = -g, P(2) = g, W(1) = 1.0, W(2) = 1.0;
      } else {
        const double g = std::sqrt(0.6);
        P(1) = -g, P(2) = 0.0, P(3) = g;
        W(1) = 5.0 / 9.0, W(2) = 8.0 / 9.0, W(3) = 5.0 / 9.0;
      }
      break;
    case 2:
    case 3:
      if (NPG == 1) {
        P(1) = 0.0, W(1) = 2.0;
      } else if (NPG == 2) {
        P(1) = -1.0, P(2) = 1.0, W(1) = 1.0, W(2) = 1.0;
      } else {
        P(1) = -1.0, P(2) = 0.0, P(3) = 1.0;
        // Simpson's rule: 1/3 + 4/3 + 1/3 = 2.
        W(1) = 1.0 / 3.0, W(2) = 4.0 / 3.0, W(3) = 1.0 / 3.0;
      }
      break;
    case 4:
    case 5:
      if (NPG == 1) {
        P(1) = 1.0 / 3.0, W(1) = 0.5;
      } else if (ctl->NINTE == 4) {
        P(1) = 1.0 / 6.0, P(2) = 2.0 / 3.0, P(3) = 1.0 / 6.0;
        W(1) = W(2) = W(3) = 1.0 / 6.0;
      } else {
        P(1) = 0.5, P(2) = 0.5, P(3) = 0.0;
        W(1) = W(2) = W(3) = 1.0 / 6.0;
      }
      break;
    default:
      break;
  }
}

// With ISAME set, element 1 answers for every node. Otherwise the scan changes the current element
// and leaves IELEM at NELEM + 1.
void NGLIB1_V2D(int IPOIN) {
  if (ctl->ISAME != 0) {
    BASE5O_V2D(1);
    c2d.NDFNOD = ctl->NDOFN;
    return;
  }
  // A node shared by elements of 2 and 3 DOFs gets 3; one that no element holds gets 0.
  int most = 0;
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
    BASE5O_V2D(ctl->IELEM);
    for (int k = 1; k <= ctl->NNODE; ++k)
      if (std::abs(elm->LNODS(k)) == IPOIN && ctl->NDOFN > most) most = ctl->NDOFN;
  }
  c2d.NDFNOD = most;
}

}  // namespace zelk
