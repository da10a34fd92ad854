// Steps of the 3D driver that other routines and tests call.
#pragma once

namespace zelk {

// 1: stage copies into the working boundary-condition arrays; other: back.
void TERMECV3D(int ITASK);
// Initial elastic tangents of every material before the stage's first solution.
void ELASTICINICIO();

}  // namespace zelk
