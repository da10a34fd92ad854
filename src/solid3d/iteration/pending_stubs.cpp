// Placeholders for the equilibrium iteration until it is written: each ends
// the run with a message naming the routine.
#include "core/control.h"
#include "core/runend.h"
#include "runtime/text.h"
#include "solid3d/iteration/iteration.h"

namespace zelk {

namespace {
[[noreturn]] void notAvailable(const char* name) {
  ctl.STOP_TEXT = rt::fpad(std::string(name) + " NOT AVAILABLE", 64);
  RUNEND_V3D(0.0, 0.0, ctl.STOP_TEXT);
}
}  // namespace

void ALGORV3D() { notAvailable("ALGORV3D"); }
void EQFOR0_V3D() { notAvailable("EQFOR0_V3D"); }
void ARCLE_V3D() { notAvailable("ARCLE_V3D"); }
void UPDAT_V3D(int) { notAvailable("UPDAT_V3D"); }
void EQFOR1_V3D() { notAvailable("EQFOR1_V3D"); }
void CONVER_V3D() { notAvailable("CONVER_V3D"); }
void FINISH_V3D() { notAvailable("FINISH_V3D"); }

}  // namespace zelk
