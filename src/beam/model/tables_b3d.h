// The beam tables the input stores through: table 4 (section matrices),
// table 5 (elements) and table 6 (nodes), their layout and accessors, and
// the beam run end.
#pragma once

#include <string>

namespace zelk {

// Lays out and zeroes tables 4, 5 and 6 and sets the sizes of the layout
// (NEVAM, the packed length, the record lengths and the table-4 slots).
void OTABR_B3D();
// Table-4 record (section ISECC, patch IQUAD, component IPOIN) to and from
// VB4: ITASK 1 stores, any other value fetches; patch 0 means component 0.
void BASE4_B3D(int ISECC, int IQUAD, int IPOIN, int ITASK);
// Element store and fetch (the fetch also sets the element-type constants
// and the axis rule); node store and fetch (|IPOIN| for the fetch).
void BASE5I_B3D(int IELEM);
void BASE5O_B3D(int IELEM);
void BASE6I_B3D(int IPOIN);
void BASE6O_B3D(int IPOIN);
// Error block with STOP_TEXT, time summary, every file closed, stop.
[[noreturn]] void RUNEND_B3D(double V1, double V2);
// Sets STOP_TEXT and ends the run; `why` is the console line (what was
// wrong, with the record), the listing keeps the program's own text.
// A number as a message shows it (12 significant digits, no padding).
std::string numberText(double v);
[[noreturn]] void stopB3D(const char* stopText, double V1, double V2, const std::string& why = {});

}  // namespace zelk
