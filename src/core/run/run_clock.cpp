#include "core/run/run_clock.h"

#include <cmath>
#include <string>

#include "core/run/control.h"
#include "runtime/clock.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Whole hours, minutes and seconds of T, each cut toward zero. The hour is
// kept in range so that a field too narrow for it shows asterisks.
void split(double T, long& H, long& M, long& S) {
  const double h = std::trunc(T / 3600.0);
  H = std::fabs(h) < 1e9 ? static_cast<long>(h) : (h < 0 ? -999999999L : 999999999L);
  M = static_cast<long>(std::trunc((T - 3600.0 * H) / 60.0));
  S = static_cast<long>(std::trunc(T - 3600.0 * H - 60.0 * M));
}

}  // namespace

void TIMUSE(double& T) {
  const double now = rt::wallSeconds();
  if (!clockState.started) {
    clockState.started = true;
    clockState.origin = now;
  }
  T = now - clockState.origin;
}

void CPUTIM(double T1, double T2) {
  ctl->TTOTAL += T2 - T1;
  ctl->TSUM2 += T2 - T1;
}

void MAKINA(std::string_view WHAT) {
  long H = 0, M = 0, S = 0;
  if (rt::feq(WHAT, "Write_time_file")) {
    double T = 0.0;
    TIMUSE(T);
    ctl->TLAST = T;
    split(T, H, M, S);
    rt::write(ctl->LURES, "(' -->>> TIEMPO ',E15.7,15X,'HORA: ',I3,':',I2,':',I2)",
              {T - ctl->TSTART, H, M, S});
  } else if (rt::feq(WHAT, "Write_time__CMD")) {
    double T = 0.0;
    TIMUSE(T);
    ctl->TLAST = T;
    split(T - ctl->TSTART, H, M, S);
    rt::write(0,
              "('+',' CPU:',I2,':',I2,':',I2,'  STAGE:',I2,'  STEP:',I4,'  ITER:',I4,'  RATIO:',E9.2,"
              "' REMAX:',E9.2)",
              {H, M, S, ctl->ISTAGE, ctl->IINCS, ctl->IITER, ctl->RATIO, ctl->REMAX});
    if (ctl->IMICRO != 0)
      // The trailing blanks wipe the end of the longer first record.
      rt::write(0, "('+',' STAGE:',I2,' STEP:',I4,' ITER:',I3,' Elem:',I6,' Gauss:',I2,' Itermicro:',I3,A)",
                {ctl->ISTAGE, ctl->IINCS, ctl->IITER, ctl->IELEM_MICRO, ctl->IGAUS_MICRO, ctl->ITER_MICRO,
                 std::string(16, ' ')});
  }
}

}  // namespace zelk
