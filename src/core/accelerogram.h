// The points of an accelerogram on channel 16: time and the two components
// of each point into TC and ACC, scaled by the header's factor.
#pragma once

#include <string>

namespace zelk {

// `what` names the record in messages.
void readAccelerogramPoints(int npts, double scale, const std::string& what);

}  // namespace zelk
