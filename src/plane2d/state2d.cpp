/*
 * Resets the shared control and model bodies first, then each plane-only one, output and thermal
 * state included.
 */
#include "plane2d/state2d.h"

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/output/output2d.h"

namespace zelk {

void resetPlaneState() {
  ctl->reset();
  mdl.reset();
  c2d.reset();
  m2d.reset();
  db2d.reset();
  out2d.reset();
  thermal2d.reset();
}

}  // namespace zelk
