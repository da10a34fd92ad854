// Displacement update of an equilibrium iteration (3D and plane programs).
#pragma once

namespace zelk {

// newmark: second-order Newmark scheme with AZERO and AONE; otherwise the
// first-order rate rule. Static stages change column 1 only.
void updateDisplacements(bool newmark);

}  // namespace zelk
