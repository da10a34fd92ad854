// Mixing rules not part of this build yet: each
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
  // Written before the stop, with the element and IGAUS values held in cmod, because nothing after
  // rt::stop runs.
  writeErrMsg(msg, cmod.IELEM, cmod.IGAUS);
  rt::stop(1, msg);
}
}  // namespace

// The parameters are unnamed because none is read, and no output is set.
void SP_MNGER_V3D(double*, double*, double*, double, double*, double*, double*, double*, double*, double*,
                  int, double, double&, double&, double&, double) {
  notBuilt("SERIAL/PARALLEL (SP) MIXING RULE");
}
void NT_MNGER_V3D(double*, double*, double*, double*, double, double*, double*, double*, double*, double*,
                  double*, int, double, double&, double&, double&, double) {
  notBuilt("NT MIXING RULE");
}
// Takes the same message as the SP manager above, so the text alone does not tell which of the two
// was called.
void CLAY_SP(const rt::Array<double>&, const rt::Array<int>&, const rt::Array<int>&, const rt::Array<double>&,
             const rt::Array<int>&, const rt::Array<double>&, int, int, int, int, int,
             const rt::Array<double>&, double*, double*, double&) {
  notBuilt("SERIAL/PARALLEL (SP) MIXING RULE");
}
void CLAY_NT(const rt::Array<double>&, const rt::Array<int>&, const rt::Array<int>&, const rt::Array<double>&,
             const rt::Array<double>&, const double*, int, int, int, int, int, const rt::Array<double>&,
             double*, double*, double&) {
  notBuilt("NT MIXING RULE");
}

// Names the composition kernel, which sets this stop apart from those of the layer rule.
void CCOMP_SP(double, const double*, double, const double*, int, double*) {
  notBuilt("SERIAL/PARALLEL (SP) COMPOSITION KERNEL");
}

}  // namespace zelk
