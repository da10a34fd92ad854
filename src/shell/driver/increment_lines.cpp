// Increment lines of a shell phase: the settings of every increment, the
// phase's loads, prescribed values and numbering at its start.
#include <cmath>

#include "core/run/control.h"
#include "shell/driver/shell_driver.h"
#include "shell/driver/shell_steps.h"
#include "shell/model/shell_module.h"

namespace zelk {

namespace {

// Cuts toward zero rather than rounding, so a table entry of 2.9 gives 2.
int whole(double v) { return static_cast<int>(std::trunc(v)); }

// Column L of T is one line of the table. NREPT receives the full count because both callers lower
// T(1, L) only after this returns, and TREAL already takes in the time step of the line's first
// increment.
void loadLine(const rt::Array<double>& T, int L) {
  ctl->NREPT = whole(T(1, L));
  ctl->DFACT = T(2, L);
  ctl->DTIME = T(3, L);
  ctl->TREAL += T(3, L);
  ctl->TOLER = T(4, L);
  ctl->MITER = whole(T(5, L));
  for (int k = 1; k <= 4; ++k) shl.NOUTP(k) = whole(T(5 + k, L));
  ctl->KRESL = whole(T(10, L));
  ctl->IARCL = whole(T(11, L));
  ctl->ARCLN = T(12, L);
  ctl->NODAR = whole(T(13, L));
  ctl->IDFAR = whole(T(14, L));
  ctl->IPOSTF = whole(T(15, L));
  for (int k = 1; k <= 4; ++k) shl.IPOST3D(k) = whole(T(15 + k, L));
  for (int k = 1; k <= 17; ++k) shl.IIFLAG(k) = whole(T(19 + k, L));
}

}  // namespace

void DKTOPT_SET_INCREMENT_DATA(int& ILINE, int MODE) {
  ShellPhaseRecord& ph = shl.BC_DATA(ctl->ISTAGE);
  // T is a reference, so the countdown below uses up the phase record's own table. A line with
  // count 3 is left at 2 by its loading, two mode 2 calls bring it to 0, and the third moves on to
  // the next line.
  rt::Array<double>& T = ph.INCREMENTDATA;
  if (MODE == 1) {
    if (ctl->IINCS == 0) ctl->TREAL = 0.0;
    ILINE = 1;
    loadLine(T, 1);
    T(1, 1) -= 1.0;
    const long ndof = static_cast<long>(kShellDofn) * ctl->NPOIN;
    for (long g = 1; g <= ndof; ++g) {
      shl.J_RHS(g) = ph.J_RHS(g);
      shl.J_FIXED(g) = ph.J_FIXED(g);
      shl.IPERM(g) = ph.IPERM(g);
    }
    shl.ISTAGE_ACT = ph.ISTAGE;
    if (ctl->LARGE == 2)
      for (long g = 1; g <= ndof; ++g) shl.IPERM_CO(g) = ph.IPERM_CO(g);
  } else if (MODE == 2) {
    const int c = whole(T(1, ILINE));
    if (c == 0 && ILINE < ph.NLINES) {
      ++ILINE;
      loadLine(T, ILINE);
      T(1, ILINE) -= 1.0;
    } else if (c == 0) {
      // After the last line ILINE becomes NLINES + 1 and no settings are loaded.
      ++ILINE;
    } else {
      T(1, ILINE) -= 1.0;
      ctl->DFACT = T(2, ILINE);
      ctl->DTIME = T(3, ILINE);
      ctl->TREAL += T(3, ILINE);
    }
    if (ctl->LARGE == 0) shl.DDISP.fill(0.0);
  }
}

}  // namespace zelk
