// Restart file of the 3D program (channel 7).
#pragma once

#include "core/analysis/restart_file.h"
#include "runtime/array.h"

namespace zelk {

// ITASK 0 restores, any other value saves.
void SAVE_START_V3D(int ITASK);
// The save of SAVE_START_V3D in its two steps (restart::Save): begun once
// the increment is committed, ended after its results are written.
restart::Save beginSave3D();
// ITASK not 0: IRES = byte position of UNIT; ITASK 0: UNIT set to POS, IRES 0 on success.
void LASTLINE_V3D(int ITASK, int POS, int UNIT, int& IRES);
void ARC_COMPLEMT_V3D(int ITASK, rt::Array<int>& ILCUR);

}  // namespace zelk
