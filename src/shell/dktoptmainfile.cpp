// Stands in for the analysis program of thin shells until it is written.
#include "shell/dktoptmainfile.h"

#include "core/runend.h"

namespace zelk {

void DKTOPTMAINFILE(RunRecords&) { RUNEND_V3D(0.0, 0.0, "ANALYSIS PROGRAM NOT AVAILABLE: DKTOPTMAINFILE"); }

}  // namespace zelk
