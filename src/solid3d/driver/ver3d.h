#pragma once

#include "core/run/run_records.h"

namespace zelk {

// Runs a whole analysis of 3D solids with the run records of the main program.
void VER3D(RunRecords& R);

}  // namespace zelk
