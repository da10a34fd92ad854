// Mixing rules and the micro-cell material not part of this build yet: each
// ends the run with a message naming what is missing. Delete an entry when
// its routine lands.
#include <string>

#include "constitutive/elastic/elastic.h"
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/mixing/managers.h"
#include "runtime/stop.h"

namespace zelk {

namespace {
[[noreturn]] void notBuilt(const std::string& what) {
  const std::string msg = " >>> " + what + " IS NOT AVAILABLE IN THIS BUILD";
  writeErrMsg(msg, cmod.IELEM, cmod.IGAUS);
  rt::stop(1, msg);
}
}  // namespace

void MODPS_HOMO(double*, int, double, const double*, const double*, const double*, const double*, double*,
                double*, int*, int) {
  notBuilt("MULTISCALE MATERIAL");
}

}  // namespace zelk
