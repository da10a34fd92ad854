/*
 * Checks and stops shared by the element routines. The size check compares a node count with the
 * work arrays and hands the run end a text naming the caller, while the Jacobian stop writes its
 * block to the listing and ends the run itself.
 */
#include "core/elements/work_columns.h"

#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

void setStopText(const char* text) { ctl->STOP_TEXT = rt::fpad(text, 64); }

void requireWorkColumns(int n, const char* routine, int ld) {
  // SHAPEN needs one value a node, the other three ld: 8 nodes with ld = 3 need 8 and 24.
  const auto n3 = static_cast<std::size_t>(ld * n);
  if (static_cast<std::size_t>(n) <= elm->SHAPEN.size() && n3 <= elm->DERIV.size() &&
      n3 <= elm->CARTD.size() && n3 <= elm->ELCOD.size())
    return;
  setStopText((std::string(" >>>>ELEMENT WITH MORE NODES THAN ELEMENT 1 IN ") + routine).c_str());
  RUNEND_V3D(static_cast<double>(ctl->IELEM), static_cast<double>(n), ctl->STOP_TEXT);
}

// Both texts name ctl->IELEM, so the caller's element loop must keep it current.
void stopOnJacobian(const char* routine) {
  rt::writeRecord(2, "");
  rt::writeRecord(2, "");
  rt::writeRecord(2, std::string(" PROGRAMA DETENIDO EN LA SUBROUTINA ") + routine);
  rt::writeRecord(2,
                  "           "
                  " AREA CERO O NEGATIVA ");
  rt::writeRecord(2,
                  "          "
                  " ELEMENTO NUMER " +
                      rt::fmtI(ctl->IELEM, 5));
  // The console says it too: the run otherwise ends silently with a failure status.
  rt::stop(1, "zelk: zero or negative Jacobian determinant in element " + std::to_string(ctl->IELEM) +
                  " (see the listing)");
}

}  // namespace zelk
