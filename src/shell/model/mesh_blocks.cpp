// Element and node blocks of the shell data file, with their echo.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/run/control.h"
#include "core/run/first_record.h"
#include "core/run/free_read.h"
#include "runtime/format.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"
#include "shell/model/shell_read.h"

namespace zelk {

void DKTOPTREADDTSELEMENTSDATA() {
  shl.LNODS.fill(0);
  for (int k = 1; k <= ctl->NELEM; ++k) {
    const std::string what = "element record " + std::to_string(k);
    FreeRead r(1, what);
    int num = 0, imatc = 0, ignored = 0, ifase = 0;
    double fracl = 0.0;
    r.need(num), r.need(imatc), r.need(ignored), r.need(fracl);
    r.need(ctl->NTYPE), r.need(ifase), r.need(ctl->NNODE), r.need(ctl->NGAUS), r.need(ctl->NINTE);
    // The node buffer has three places: any other count has no meaning.
    shellread::inRange(ctl->NNODE, kShellNodes, kShellNodes, "the node count of " + what);
    for (int a = 1; a <= ctl->NNODE; ++a) {
      r.need(shl.LNODS(a));
      shellread::inRange(shl.LNODS(a), 1, ctl->NPOIN, "node " + std::to_string(a) + " of " + what);
    }
    for (int i = 1; i <= 3; ++i) r.need(shl.EAEULER(i));
    shellread::inRange(imatc, 1, ctl->NMATC, "the composite of " + what);
    // An element of a stage no phase reaches would never join the model.
    shellread::inRange(ifase, 1, std::max(ctl->NFASE, 1), "the construction stage of " + what);
    // The constitutive call receives the length among its integer variables.
    if (!(std::fabs(fracl) < 2.0e9))
      rt::ioError(1, "the length " + shellread::number(fracl) + " of " + what + " is beyond +-2e9");
    rt::write(
        ctl->LURES,
        "(I5,3X,I5,1X,F10.3,1X,I5,1X,I5,1X,I5,1X,I5,1X,I5,1X,I5,1X,I5,1X,I5,1X,F10.3,1X,F10.3,1X,F10.3)",
        {num, imatc, fracl, ctl->NTYPE, ifase, ctl->NNODE, ctl->NGAUS, ctl->NINTE, shl.LNODS(1), shl.LNODS(2),
         shl.LNODS(3), shl.EAEULER(1), shl.EAEULER(2), shl.EAEULER(3)});
    ShellElementRecord& e = shl.VBAS5SH(k);
    e.FRACL = fracl;
    for (int i = 1; i <= 3; ++i) e.EANGLES(i) = shl.EAEULER(i);
    e.IMATC = imatc;
    e.NTYPE = ctl->NTYPE;
    e.IFASE = ifase;
    e.NNODE = ctl->NNODE;
    e.NGAUS = ctl->NGAUS;
    e.NINTE = ctl->NINTE;
    for (int a = 1; a <= 3; ++a) e.ENOD(a) = shl.LNODS(a);
  }
}

void DKTOPTREADDTSNODESDATA() {
  // NPOIN records for NPOIN nodes: a node given twice leaves another at the
  // origin.
  FirstRecord given(ctl->NPOIN);
  for (int n = 1; n <= ctl->NPOIN; ++n) {
    const std::string what = "node record " + std::to_string(n);
    FreeRead r(1, what);
    const int p = r.integer();
    shellread::inRange(p, 1, ctl->NPOIN, "the node number of " + what);
    if (const int first = given.give(p, n); first != 0)
      rt::ioError(1, what + " gives node " + std::to_string(p) + " again (node record " +
                         std::to_string(first) + " gave it first)");
    for (int i = 1; i <= 3; ++i) r.need(shl.COORD(i, p));
  }
  for (int p = 1; p <= ctl->NPOIN; p += 2)
    rt::write(2, "(3X,I6,3F10.3,7X,I6,3F10.3)",
              {p, shl.COORD(1, p), shl.COORD(2, p), shl.COORD(3, p), p + 1, shl.COORD(1, p + 1),
               shl.COORD(2, p + 1), shl.COORD(3, p + 1)});
  if (ctl->LARGE == 2) {
    shl.COORD_REFERENCE = shl.COORD;
    shl.COORD_ITERATED = shl.COORD;
  }
}

}  // namespace zelk
