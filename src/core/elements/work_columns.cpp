#include "core/elements/work_columns.h"

#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/text.h"

namespace zelk {

void setStopText(const char* text) { ctl->STOP_TEXT = rt::fpad(text, 64); }

void requireWorkColumns(int n, const char* routine, int ld) {
  const auto n3 = static_cast<std::size_t>(ld * n);
  if (static_cast<std::size_t>(n) <= elm->SHAPEN.size() && n3 <= elm->DERIV.size() &&
      n3 <= elm->CARTD.size() && n3 <= elm->ELCOD.size())
    return;
  setStopText((std::string(" >>>>ELEMENT WITH MORE NODES THAN ELEMENT 1 IN ") + routine).c_str());
  RUNEND_V3D(static_cast<double>(ctl->IELEM), static_cast<double>(n), ctl->STOP_TEXT);
}

}  // namespace zelk
