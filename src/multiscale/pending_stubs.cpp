// Placeholder for the micro-cell reader until it is written.
#include "core/control.h"
#include "core/runend.h"
#include "multiscale/multiscale.h"
#include "runtime/text.h"

namespace zelk {

void READMICRO() {
  ctl.STOP_TEXT = rt::fpad("READMICRO NOT AVAILABLE", 64);
  RUNEND_V3D(0.0, 0.0, ctl.STOP_TEXT);
}

}  // namespace zelk
