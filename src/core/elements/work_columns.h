// Guard of the element work arrays: they are sized for the node count of
// element 1, so a later element with more nodes must not write past them.
#pragma once

namespace zelk {

// Stops the run with a message naming the routine and the element when the
// work arrays hold fewer than n node columns (ld rows each).
void requireWorkColumns(int n, const char* routine, int ld = 3);

// Sets the shared 64-character stop text.
void setStopText(const char* text);

// Ends the run on a zero or negative Jacobian determinant of the current
// element: the block in the listing, one line on the console.
[[noreturn]] void stopOnJacobian(const char* routine);

}  // namespace zelk
