// The points of an accelerogram on channel 16: time and the two components
// of each point into TC and ACC, scaled by the header's factor.
#pragma once

#include <string>

namespace zelk {

// `what` names the record in messages.
void readAccelerogramPoints(int npts, double scale, const std::string& what);

// Value at time t of a record of p >= 2 points (time T(k), value X(k)) that
// starts at time 0, with t at most T(p); k is the segment in hand. A record
// sampled more finely than the time step passes several points in one step:
// k moves on to the segment that holds t.
template <class Times, class Values>
double recordValueAt(const Times& T, const Values& X, int p, int& k, double t) {
  while (k + 1 < p && T(k + 1) < t) ++k;
  const double e = k == 1 ? t : t - T(k);
  return X(k) + (X(k + 1) - X(k)) * e / (T(k + 1) - T(k));
}

}  // namespace zelk
