// Laws selectable by number but not part of this build yet. Each entry ends
// the run with a message naming the law; delete an entry when its law lands.
#include <string>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "runtime/stop.h"

namespace zelk {

void LAWNOTBUILT(int LAW) {
  const std::string msg = " >>> CONSTITUTIVE LAW " + std::to_string(LAW) + " IS NOT AVAILABLE IN THIS BUILD";
  writeErrMsg(msg, cmod->IELEM, cmod->IGAUS);
  rt::stop(1, msg);
}

}  // namespace zelk
