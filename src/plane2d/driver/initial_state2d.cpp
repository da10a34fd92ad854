// Starting state of a fresh plane run: sums cleared, every composite
// component's starting constitutive record at every Gauss point, element
// loads and volumes cleared, every DOF restrained until the first fixities.
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/state2d.h"
#include "runtime/text.h"

namespace zelk {

void ZERO_V2D() {
  ctl->zeroTimes();
  ctl->TSUM2 = 0.0;
  ctl->DTIME = ctl->TREAL = ctl->FACTA = 0.0;
  c2d.DISIPT = c2d.DAMAGI = 0.0;
  lastIncrement2D().deallocate();
  c2d.POWINT = c2d.POWDAM = c2d.WORKIN = c2d.ENEDAM = c2d.ENEXT = 0.0;
  db2d.VB1_V2D.fill(0.0);
  db2d.VB2_V2D.fill(0.0);
  db2d.BAS1_V2D.fill(0.0);
  rt::Array<double>& V = db2d.VB2_V2D;
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
    const int ie = ctl->IELEM;
    BASE5O_V2D(ie);
    c2d.VOLEL = 0.0;
    ctl->DAMDEN = 0.0;
    const int c = m2d.MATNO(1);
    const bool sp = c >= 1 && c <= ctl->NMATC && rt::rtrim(m2d.TYCOM(c)) == "SP";
    for (int i = 1; i <= ctl->NGAUX; ++i)
      for (int j = 1; j <= ctl->NGAUY; ++j) {
        if (c < 1 || c > ctl->NMATC) continue;
        for (int k = 1; k <= mdl.NULAY(c); ++k)
          for (int l = 1; l <= mdl.NUCOM(c); ++l) {
            const int m = mdl.LCPRO(c, k, l);
            const int p = mdl.LOCMA(c, k, l);
            auto P = [m](int col) { return mdl.PROPS(m, col); };
            // Each component starts from a clear record: values written for
            // an earlier component (a threshold, a fibre length) must not
            // carry over into one that has none.
            V.fill(0.0);
            V(8) = mdl.NTINT(m) == 5 ? P(7) : P(30);
            V(2) = P(6);
            V(3) = P(5);
            V(4) = P(7);
            V(5) = P(33);
            V(9) = 1.0;
            V(11) = 1.0;
            V(12) = P(7);
            if (sp) {
              // The second component of a layer shares the first one's
              // threshold and fibre length.
              V(16) = mdl.PROPS(mdl.LCPRO(c, k, 1), 30);
              V(17) = m2d.FIBUCK(c, k, 5);
              if (l == 2) {
                V(13) = m2d.FIBUCK(c, k, 2);
                V(14) = m2d.FIBUCK(c, k, 3);
              }
            }
            BASE2_V2D(ie, i, j, p, 1, 1);
            BASE2_V2D(ie, i, j, p, 2, 1);
          }
      }
    elm->RLOAD.fill(0.0);
    elm->ELOAD.fill(0.0);
    elm->EMASA.fill(0.0);
    elm->EDAMP.fill(0.0);
    elm->ESTIF.fill(0.0);
    elm->TLOAD.fill(0.0);
    BASE5I_V2D(ie);
  }
  mdl.ASDIS.fill(0.0);
  mdl.IFFIX.fill(1);
  mdl.DDISP.fill(0.0);
  mdl.TDISP.fill(0.0);
  if (mdl.ELOADG.allocated()) mdl.ELOADG.fill(0.0);
  if (mdl.STIFFG.allocated()) mdl.STIFFG.fill(0.0);
}

}  // namespace zelk
