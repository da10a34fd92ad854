#pragma once

#include "core/run/run_records.h"

namespace zelk {

// Runs a whole analysis of thin shells with the run records of the main program.
void DKTOPTMAINFILE(RunRecords& R);

}  // namespace zelk
