#pragma once

#include "core/run/run_records.h"

namespace zelk {

// Runs a whole analysis of plane problems with the run records of the main program.
void VER2D(RunRecords& R);

}  // namespace zelk
