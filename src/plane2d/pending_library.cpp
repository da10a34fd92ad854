// Stand-ins for the plane routines not written yet: each ends the run naming
// the routine, so that no analysis goes on as if it had been called.
#include <string>

#include "plane2d/driver/runend2d.h"
#include "plane2d/pending2d.h"

namespace zelk {

namespace {

[[noreturn]] void missing(const char* name) {
  stop2D(std::string("ROUTINE NOT AVAILABLE YET: ") + name, 0.0, 0.0);
}

}  // namespace

void SP_MNGER_V2D(int, double*, double*, double&, double&, double, double*, double*, double*, double, double,
                  int, int) {
  missing("SP_MNGER_V2D");
}

}  // namespace zelk
