// Run end of the plane program and the checked table access its readers
// rely on: an index outside a table ends the run naming the table, the
// index position, its value and the bound.
#pragma once

#include <string_view>

#include "runtime/array.h"

namespace zelk {

// Error block with ctl->STOP_TEXT, time summary, close all, stop (non-zero).
[[noreturn]] void RUNEND_V2D(double V1, double V2);
// " -->" and ctl->DIAG_TEXT, then RUNEND_V2D; standard error gets the routine,
// the diagnosis and `detail` (by default the two values).
[[noreturn]] void CHECK4_V2D(double V1, double V2, std::string_view detail = {});
// Copies up to 1000 following data-file lines to the listing.
void ECHO_V2D();

// Sets STOP_TEXT (and DIAG_TEXT when given) and ends the run.
[[noreturn]] void stop2D(std::string_view stopText, double V1, double V2);
// The same, with `why` on standard error (whole, where the listing keeps 64
// characters of the stop text).
[[noreturn]] void stop2D(std::string_view stopText, double V1, double V2, std::string_view why);
[[noreturn]] void check2D(std::string_view stopText, std::string_view diagText, double V1, double V2,
                          std::string_view detail = {});

[[noreturn]] void tableIndexFault(std::string_view table, int position, long value, long lo, long hi);

// a(i, ...) with every index tested against the table's bounds.
template <class T, class... I>
T& at(rt::Array<T>& a, std::string_view table, I... idx) {
  const long v[] = {static_cast<long>(idx)...};
  for (int d = 0; d < static_cast<int>(sizeof...(I)); ++d)
    if (!a.allocated() || v[d] < a.lbound(d + 1) || v[d] > a.ubound(d + 1))
      tableIndexFault(table, d + 1, v[d], a.lbound(d + 1), a.allocated() ? a.ubound(d + 1) : 0);
  return a(static_cast<long>(idx)...);
}

}  // namespace zelk
