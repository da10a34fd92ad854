#pragma once

namespace zelk::rt {

double wallSeconds();  // monotonic wall clock, seconds from an arbitrary origin
// Local time of day now: hour, minute, second.
void timeOfDay(int& hour, int& minute, int& second);

}  // namespace zelk::rt
