// Stands in for the analysis program of plane problems until it is written.
#include "plane2d/ver2d.h"

#include "core/runend.h"

namespace zelk {

void VER2D(RunRecords&) { RUNEND_V3D(0.0, 0.0, "ANALYSIS PROGRAM NOT AVAILABLE: VER2D"); }

}  // namespace zelk
