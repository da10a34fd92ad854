// Starting values of the material-point records of a small-deformation run:
// the thresholds the constitutive laws start from, taken from the
// properties of each point's simple material.
#include "core/run/control.h"
#include "runtime/text.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"

namespace zelk {

// Visits every material of every layer of every element and stores the starting values of its
// point record, mostly from the material's properties. It needs the compact composite tables and
// the finished material block, whose slots 5 and 6 are in radians by then.
void DKTOPTSETSDB_2_INITIALDATA() {
  const int R = shl.LREC_BAS2MS;
  // Record p fills entries R (p - 1) + 1 to R p, the same in both columns; the product is formed
  // as long to avoid int overflow.
  auto put = [&](int p, int q, double v) {
    for (int g = 1; g <= 2; ++g) shl.J_BAS2MS(static_cast<long>(R) * (p - 1) + q, g) = v;
  };
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const int c = shl.VBAS5SH(e).IMATC;
    for (int l = 1; l <= shl.NULAY(c); ++l) {
      const int L = shl.I_LAY(c) + l;
      const int s = shl.I_BAS1L(e) + l;
      const bool sp = rt::feq(shl.J_TYLAY(L), "SP");
      for (int m = 1; m <= shl.I_MATS(L + 1) - shl.I_MATS(L); ++m) {
        const int j = shl.J_MATS(shl.I_MATS(L) + m);
        const int p = shl.I_BAS1MS(s) + m;
        auto P = [&](int k) { return shl.PROPS(k, j); };
        put(p, 2, P(6));
        put(p, 3, P(5));
        put(p, 4, P(7));
        put(p, 5, P(33));
        put(p, 8, shl.NTINT(j) == 5 ? P(7) : P(30));
        put(p, 9, 1.0);
        put(p, 11, 1.0);
        put(p, 12, P(7));
        put(p, 13, 0.0);
        put(p, 14, 0.0);
        put(p, 15, 0.0);
        // Must follow the general values, as the second material overwrites the zeros in 13 and
        // 14.
        if (sp && m == 1) {
          put(p, 16, P(30));
          put(p, 17, shl.J_FIBUCK(5, L));
        } else if (sp && m == 2) {
          put(p, 13, shl.J_FIBUCK(2, L));
          put(p, 14, shl.J_FIBUCK(3, L));
        }
      }
    }
  }
}

}  // namespace zelk
