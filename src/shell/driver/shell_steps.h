// The run end of the shell program.
#pragma once

#include <string_view>

namespace zelk {

// The error block and the time summary in the listing (reopened when the
// input closed it), `why` on standard error, every file closed, a non-zero
// exit.
[[noreturn]] void shellRunEnd(std::string_view text, double v1, double v2, std::string_view why = {});

}  // namespace zelk
