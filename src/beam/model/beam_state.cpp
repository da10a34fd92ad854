/*
 * Calls reset on each state body; ctl, cb3 and wb3 go through the calling thread's pointers.
 */
#include "beam/model/beam_state.h"

#include "beam/dynamics/dynamics_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

void resetBeamState() {
  ctl->reset();
  mdl.reset();
  cb3->reset();
  mb3.reset();
  tb3.reset();
  wb3->reset();
  emb3.reset();
}

}  // namespace zelk
