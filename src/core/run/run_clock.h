// The run's clock, the time stamp in the listing and the progress line on
// the console. The timing values live in the control variables.
#pragma once

#include <string_view>

namespace zelk {

struct ClockState {
  bool started = false;
  double origin = 0.0;
  void reset() { *this = ClockState{}; }
};
inline ClockState clockState;

// Wall-clock seconds since the first call in the process (the first call
// returns 0 and fixes the origin).
void TIMUSE(double& T);
// Adds T2 - T1 to the total time and to the second sum.
void CPUTIM(double T1, double T2);
// "Write_time_file": time stamp in the listing; "Write_time__CMD": progress
// line on the console. Any other text does nothing.
void MAKINA(std::string_view WHAT);

}  // namespace zelk
