#include "beam/model/pending_b3d.h"

#include <cmath>

#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/control.h"
#include "core/file_set.h"
#include "core/model_arrays.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

void FMASIC_B3D() {
  stopB3D("ROUTINE NOT AVAILABLE: FMASIC_B3D", 0.0, 0.0,
          "ZELK: GROUND-ACCELERATION LOADS OF THE BEAM PROGRAM ARE NOT AVAILABLE YET");
}

}  // namespace zelk
