// Stands in for the analysis program of 3D solids until it is written.
#include "solid3d/driver/ver3d.h"

#include "core/runend.h"

namespace zelk {

void VER3D(RunRecords&) { RUNEND_V3D(0.0, 0.0, "ANALYSIS PROGRAM NOT AVAILABLE: VER3D"); }

}  // namespace zelk
