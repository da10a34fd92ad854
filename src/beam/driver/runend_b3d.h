// Fatal stop of the beam program.
#pragma once

#include <string_view>

namespace zelk {

// Error block with STOP_TEXT and the two values, computing-time summary,
// files closed, non-zero exit.
[[noreturn]] void RUNEND_B3D(double V1, double V2);
// The same with `text` placed in STOP_TEXT first.
[[noreturn]] void RUNEND_B3D(double V1, double V2, std::string_view text);

}  // namespace zelk
