/*
 * Funnels both forms of the beam stop into RUNEND_V3D, with any given text stored in STOP_TEXT
 * first.
 */
#include "beam/driver/runend_b3d.h"

#include "core/control.h"
#include "core/runend.h"
#include "runtime/text.h"

namespace zelk {

void RUNEND_B3D(double V1, double V2) { RUNEND_V3D(V1, V2, ctl->STOP_TEXT); }

void RUNEND_B3D(double V1, double V2, std::string_view text) {
  ctl->STOP_TEXT = rt::fpad(text, 64);
  RUNEND_B3D(V1, V2);
}

}  // namespace zelk
