// Displacement update of an equilibrium iteration (3D and plane programs).
#pragma once

namespace zelk {

// newmark: second-order Newmark scheme with AZERO and AONE; otherwise the
// first-order rate rule. Static stages change column 1 only.
void updateDisplacements(bool newmark);

// Effective stiffness of the current element: the constants of the time
// step (AZERO and AONE when BETAN is not 0, DTINV), then ESTIF += AZERO EMASA
// + AONE EDAMP (newmark) or DTINV EDAMP over NEVAB. The caller rejects a
// zero time step first.
void addEffectiveTerms(bool newmark);
// The whole-mesh form kept beside it: the constants, then AZERO EMASA + AONE
// EDAMP added to the work matrices once per element number.
void addEffectiveTermsPerElementNumber();

}  // namespace zelk
