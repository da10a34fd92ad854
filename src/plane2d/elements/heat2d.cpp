// Convection and heat-capacity matrices of heat-conduction elements (one
// temperature per node). No plane analysis reaches them: the element block
// admits types 1 to 6 and the element matrices stop on every type but 3-5.
#include <cmath>

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/loads/loads2d.h"
#include "plane2d/state2d.h"

namespace zelk {

void CONVEC_V2D(int IELEM, int IR) {
  int nnsid = 0, ngsid = 0;
  NODEG1_V2D(IELEM, nnsid, ngsid);
  ctl->IMATC = m2d.MATNO(1);
  ctl->NCOMP = mdl.NUCOM(ctl->IMATC);
  for (int k = 1; k <= nnsid; ++k) {
    const int n = std::abs(mdl.ICONVE(IR, k + 1));
    for (int d = 1; d <= 2; ++d) elm->ELCOD(d, k) = mdl.COORD(n, d);
  }
  double h = 0.0;
  PROCOM_V(h, 57);
  const int n = ctl->NEVAB;
  Fixed2D<24, 24> CONVK;
  ctl->KGPNT = 0;
  for (int g = 1; g <= ngsid; ++g) {
    const int nnode = ctl->NNODE, ninte = ctl->NINTE;
    ++law2d.KGASP;
    ++ctl->KGPNT;
    ctl->NNODE = nnsid;
    ctl->NINTE = 1;
    INTEV2D(ngsid);
    SFR1D_V2D(elm->POSGP(g));
    double len = 0.0;
    JACOB1D_V2D(len);
    double w = len * h * elm->WEIGP(g);
    if (ctl->NTYPE == 7) {
      double r = 0.0;
      for (int k = 1; k <= nnsid; ++k) r += elm->ELCOD(1, k) * elm->SHAPEN(k);
      w *= kTwoPi2D * r;
    }
    ctl->NINTE = ninte;
    ctl->NNODE = nnode;
    // Element nodes meet side nodes by number, in any order.
    for (int i = 1; i <= nnode; ++i)
      for (int k = 1; k <= nnsid; ++k) {
        if (std::abs(elm->LNODS(i)) != mdl.LPNTN(std::abs(mdl.ICONVE(IR, k + 1)))) continue;
        for (int j = 1; j <= nnode; ++j)
          for (int l = 1; l <= nnsid; ++l)
            if (std::abs(elm->LNODS(j)) == mdl.LPNTN(std::abs(mdl.ICONVE(IR, l + 1))))
              CONVK(i, j) += elm->SHAPEN(k) * w * elm->SHAPEN(l);
      }
  }
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) elm->ESTIF(i, j) += CONVK(i, j);
}

void TERMECD_V2D() {
  ctl->IMATC = m2d.MATNO(1);
  ctl->NCOMP = mdl.NUCOM(ctl->IMATC);
  double c = 0.0;
  PROCOM_V(c, 58);
  for (int i = 1; i <= ctl->NNODE; ++i)
    for (int j = 1; j <= ctl->NNODE; ++j) {
      elm->EDAMP(j, i) = c * elm->EMASA(j, i);
      elm->EMASA(j, i) = 0.0;
    }
}

}  // namespace zelk
