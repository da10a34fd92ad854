// What the elasto-plastic returns tell beyond their results.
#pragma once

namespace zelk {

// Corrector passes (laws 8 and 10) or corrections (law 9) of the last
// plastic step of a return; 0 after an elastic step.
int lastCorrectorPasses();

}  // namespace zelk
