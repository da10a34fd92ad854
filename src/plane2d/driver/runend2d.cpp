/*
 * Ends a plane run on an error and echoes leftover input. The stop and diagnosis texts travel
 * through the shared `ctl` fields, so the wrappers fill these before handing over to the shared
 * run end, which does not return.
 */
#include "plane2d/driver/runend2d.h"

#include <string>

#include "core/run/control.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

// The plane run end writes the same block and summary as the 3D one, always
// to channel 2, and closes the same files.
void RUNEND_V2D(double V1, double V2) { RUNEND_V3D(V1, V2, ctl->STOP_TEXT); }

void CHECK4_V2D(double V1, double V2, std::string_view detail) {
  // Written first, since the next call does not return.
  rt::write(2, "(' -->',A70)", {rt::fpad(ctl->DIAG_TEXT, 64)});
  endRunWithErrorBlock(V1, V2, ctl->STOP_TEXT,
                       inputFaultLine(ctl->STOP_TEXT, ctl->DIAG_TEXT, V1, V2, detail));
}

void ECHO_V2D() {
  rt::write(2, "(/,/,' SIGUE LA LISTA DE TARJETAS POST-ERROR ',/)");
  std::string line;
  for (int i = 1; i <= 1000; ++i) {
    // Reading consumes the lines; the echo stops early when a read fails.
    if (!rt::readRecord(1, line)) break;
    rt::write(2, "(20X,A80)", {rt::fpad(line, 80)});
  }
}

void stop2D(std::string_view stopText, double V1, double V2) {
  ctl->STOP_TEXT = rt::fpad(stopText, 64);
  RUNEND_V2D(V1, V2);
}

void stop2D(std::string_view stopText, double V1, double V2, std::string_view why) {
  ctl->STOP_TEXT = rt::fpad(stopText, 64);
  // Bypasses RUNEND_V2D so that `why` can be passed on.
  endRunWithErrorBlock(V1, V2, ctl->STOP_TEXT, why);
}

void check2D(std::string_view stopText, std::string_view diagText, double V1, double V2,
             std::string_view detail) {
  ctl->STOP_TEXT = rt::fpad(stopText, 64);
  ctl->DIAG_TEXT = rt::fpad(diagText, 64);
  CHECK4_V2D(V1, V2, detail);
}

void tableIndexFault(std::string_view table, int position, long value, long lo, long hi) {
  const std::string text = "TABLE " + std::string(table) + " INDEX " + std::to_string(position) + " = " +
                           std::to_string(value) + " OUTSIDE " + std::to_string(lo) + ".." +
                           std::to_string(hi);
  // The second value is the bound that was crossed: with limits 1..8, index 0 reports 1 and index
  // 9 reports 8.
  stop2D(text, static_cast<double>(value), static_cast<double>(value < lo ? lo : hi));
}

}  // namespace zelk
