#include "plane2d/state2d.h"

#include "core/control.h"
#include "core/model_arrays.h"

namespace zelk {

void resetPlaneState() {
  ctl.reset();
  mdl.reset();
  c2d.reset();
  m2d.reset();
  db2d.reset();
}

}  // namespace zelk
