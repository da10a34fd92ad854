// Values the plane and beam material readers derive from a card once it is
// read: the angles in radians, the Drucker-Prager ratios of tension to
// compression, the no-Poisson potential and the hardening of a work-hardened
// card scaled to tension.
#pragma once

#include <string>

namespace zelk {

void deriveCardConstants(int m);

// The elasto-plastic laws (1 to 3 and 8 to 10) of both programs: those that
// return to a yield surface by the criterion and potential codes.
inline bool elastoPlasticLaw(int law) { return (law >= 1 && law <= 3) || (law >= 8 && law <= 10); }

// The laws whose answer is the elastic one: 0, the empty law 14 (it keeps
// the elastic trial) and 21, which no law takes.
inline bool elasticLaw(int law) { return law == 0 || law == 14 || law == 21; }

// An elasto-plastic card's hardening data that the hardening divides by,
// read after deriveCardConstants: the slot at fault and why, or slot 0.
struct HardeningFault {
  int slot = 0;
  std::string why;
};
HardeningFault hardeningFault(int m);

}  // namespace zelk
