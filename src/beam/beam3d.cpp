// Stands in for the analysis program of 3D beams until it is written.
#include "beam/beam3d.h"

#include "core/runend.h"

namespace zelk {

void BEAM3D(RunRecords&) { RUNEND_V3D(0.0, 0.0, "ANALYSIS PROGRAM NOT AVAILABLE: BEAM3D"); }

}  // namespace zelk
