// Values the plane and beam material readers derive from a card once it is
// read: the angles in radians, the Drucker-Prager ratios of tension to
// compression, the no-Poisson potential and the hardening of a work-hardened
// card scaled to tension.
#pragma once

namespace zelk {

void deriveCardConstants(int m);

}  // namespace zelk
