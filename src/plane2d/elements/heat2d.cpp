// Convection and heat-capacity matrices of heat-conduction elements (one
// temperature per node). No plane analysis reaches them: the element block
// admits types 1 to 6 and the element matrices stop on every type but 3-5.
#include <cmath>

#include "core/control.h"
#include "core/model_arrays.h"
#include "core/numeric_helpers.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/loads/loads2d.h"
#include "plane2d/pending2d.h"
#include "plane2d/state2d.h"

namespace zelk {

void CONVEC_V2D(int IELEM, int IR) {
  int nnsid = 0, ngsid = 0;
  NODEG1_V2D(IELEM, nnsid, ngsid);
  ctl.IMATC = m2d.MATNO(1);
  ctl.NCOMP = mdl.NUCOM(ctl.IMATC);
  for (int k = 1; k <= nnsid; ++k) {
    const int n = std::abs(mdl.ICONVE(IR, k + 1));
    for (int d = 1; d <= 2; ++d) mdl.ELCOD(d, k) = mdl.COORD(n, d);
  }
  double h = 0.0;
  PROCOM_V(h, 57);
  const int n = ctl.NEVAB;
  Fixed2D<24, 24> CONVK;
  ctl.KGPNT = 0;
  for (int g = 1; g <= ngsid; ++g) {
    const int nnode = ctl.NNODE, ninte = ctl.NINTE;
    ++c2d.IGAUST;
    ++ctl.KGPNT;
    ctl.NNODE = nnsid;
    ctl.NINTE = 1;
    INTEV2D(ngsid);
    SFR1D_V2D(mdl.POSGP(g));
    double len = 0.0;
    JACOB1D_V2D(len);
    double w = len * h * mdl.WEIGP(g);
    if (ctl.NTYPE == 7) {
      double r = 0.0;
      for (int k = 1; k <= nnsid; ++k) r += mdl.ELCOD(1, k) * mdl.SHAPEN(k);
      w *= kTwoPi2D * r;
    }
    ctl.NINTE = ninte;
    ctl.NNODE = nnode;
    // Element nodes meet side nodes by number, in any order.
    for (int i = 1; i <= nnode; ++i)
      for (int k = 1; k <= nnsid; ++k) {
        if (std::abs(mdl.LNODS(i)) != mdl.LPNTN(std::abs(mdl.ICONVE(IR, k + 1)))) continue;
        for (int j = 1; j <= nnode; ++j)
          for (int l = 1; l <= nnsid; ++l)
            if (std::abs(mdl.LNODS(j)) == mdl.LPNTN(std::abs(mdl.ICONVE(IR, l + 1))))
              CONVK(i, j) += mdl.SHAPEN(k) * w * mdl.SHAPEN(l);
      }
  }
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) mdl.ESTIF(i, j) += CONVK(i, j);
}

void TERMECD_V2D() {
  ctl.IMATC = m2d.MATNO(1);
  ctl.NCOMP = mdl.NUCOM(ctl.IMATC);
  double c = 0.0;
  PROCOM_V(c, 58);
  for (int i = 1; i <= ctl.NNODE; ++i)
    for (int j = 1; j <= ctl.NNODE; ++j) {
      mdl.EDAMP(j, i) = c * mdl.EMASA(j, i);
      mdl.EMASA(j, i) = 0.0;
    }
}

}  // namespace zelk
