/*
 * Clears the shell model, tangent records and the calling thread's tangent buffers.
 */
#include "shell/model/shell_module.h"

namespace zelk {

void resetShellModule() {
  shl.reset();
  tsm.reset();
  tsmBuf->reset();
}

}  // namespace zelk
