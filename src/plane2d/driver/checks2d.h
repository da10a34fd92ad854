// Input checks of the plane program; each ends the run on the faults it
// acts on and returns only when nothing is wrong.
#pragma once

namespace zelk {

void CHKCON_V2D();  // control counts and the restart option (never returns)
void CHECK1_V2D();  // the element card just read
void CHECK2_V2D();  // the model after the material block
void CHECK3_V2D();  // the fixity block of a load case
void CHECKT_V2D();  // the prescribed temperatures of a load case

}  // namespace zelk
