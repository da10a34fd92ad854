// The data-file header: problem type, flags, restart option, title, sizes
// and the GMRES parameters, read from channel 1 and echoed to the listing.
#pragma once

#include <array>
#include <string>

#include "runtime/array.h"

namespace zelk {

// Fills HEAD[1..3] and CTRL (slot 23, the only real one, is GMTOL) and
// checks the sizes. CPROB1 is the default title.
void INPU1(std::array<std::string, 4>& HEAD, rt::Array<int>& CTRL, double& GMTOL, const std::string& CPROB1);
// Ends the run through RUNEND at the first size that fails.
void CHKCON(const std::array<std::string, 4>& HEAD, const rt::Array<int>& CTRL);

}  // namespace zelk
