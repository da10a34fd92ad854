// Run ends shared by every program.
#pragma once

#include <string_view>

namespace zelk {

// Error block in the listing, computing-time summary, close all, stop
// (non-zero exit status). Used by the 3D program and every shared routine.
[[noreturn]] void RUNEND_V3D(double V1, double V2, std::string_view TEXTO);
// The header check's run end: error block, closes channels 1, 2, 8 and 16.
[[noreturn]] void RUNEND(std::string_view TEXTO, double V1, double V2);
void SUMMAR();

}  // namespace zelk
