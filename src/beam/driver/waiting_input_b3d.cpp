// Input routines the driver calls that the beam input does not provide yet:
// each ends the run naming what is missing. Weak, so the input's own
// definitions take their place.
#include "beam/driver/driver_b3d.h"
#include "beam/input/input_b3d.h"
#include "beam/model/tables_b3d.h"

namespace zelk {

namespace {
[[noreturn]] void missing(const char* what) {
  stopB3D("  >>>> RUTINA NO DISPONIBLE", 0.0, 0.0,
          std::string("ZELK: the beam input routine ") + what + " is not available in this version");
}
}  // namespace

__attribute__((weak)) void GEOSECY() { missing("GEOSECY"); }
__attribute__((weak)) void CALCIN_B3D() { missing("CALCIN_B3D"); }
__attribute__((weak)) void LOADPSB3D() { missing("LOADPSB3D"); }
__attribute__((weak)) void INPU3_B3D(const std::string&) { missing("INPU3_B3D"); }
__attribute__((weak)) void TERMECB3D(int) { missing("TERMECB3D"); }
__attribute__((weak)) int INCREM_B3D() { missing("INCREM_B3D"); }

}  // namespace zelk
