// Release of the shell arrays at the end of a run.
#include "core/run/control.h"
#include "shell/model/shell_module.h"
#include "shell/output/shell_output.h"

namespace zelk {

void DKTOPT_DEALLOCATE_VARS() {
  // The phase records, the construction stages, the node adjacency and the
  // sparse system stay: the process ends right after.
  ModuleShells kept;
  kept.BC_DATA = std::move(shl.BC_DATA);
  kept.J_FASE = std::move(shl.J_FASE);
  shl = std::move(kept);
  shlMatlab.ELEMENT = {};
  shlMatlab.UNIT = {};
  shlMatlab.NAME = {};
  shlMatlab.SUMOFNODALREACTIONS = {};
}

}  // namespace zelk
