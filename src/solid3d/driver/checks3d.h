// Input checks of the 3D program and the reporting of a fatal input fault.
#pragma once

#include <string_view>

namespace zelk {

void CHECK1_V3D();
void CHECK2_V3D();
void CHKCON_V3D();
void CHKMAT_V3D(int M);
// " -->" and DIAG_TEXT to the listing, then the run end with STOP_TEXT.
[[noreturn]] void CHECK4_V3D(double V1, double V2, std::string_view detail = {});
// Copies up to 1000 further lines of the data file into the listing.
void ECHO_V3D();
// Sets STOP_TEXT and DIAG_TEXT (blank-padded to 64) and calls CHECK4_V3D;
// `detail`, when given, replaces the two values on standard error.
[[noreturn]] void failInput3D(const char* stopText, const char* diagText, double V1, double V2,
                              std::string_view detail = {});

}  // namespace zelk
