// Reading helpers of the shell blocks: each failure names the record and
// ends the run through the input error (non-zero exit).
#pragma once

#include <string>

#include "core/run/runend.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "shell/driver/shell_steps.h"

namespace zelk::shellread {

// A real as a message shows it (%g).
inline std::string number(double v) { return rt::gtext(v, 6); }

// A value outside lo..hi in the named record ends the run.
inline void inRange(long v, long lo, long hi, const std::string& what) {
  if (v < lo || v > hi)
    rt::ioError(
        1, what + " is " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi));
}

// One list-directed read of a text item.
inline void text(std::string& s, std::size_t len, const std::string& what) {
  if (rt::readListStatus(1, {rt::Target(s, len)}) != rt::ReadStatus::Ok)
    rt::ioError(1, "end of file where " + what + " was expected");
}

// A model that the data file gives wrongly but whose records all read
// (a value out of range, a degenerate element, a frame against the node
// order): ends the run as the program's own checks do (status 1, the error
// block in the listing), with the reason on standard error.
[[noreturn]] inline void modelError(const std::string& why) {
  writeReasonLine(why);
  shellRunEnd(" >>>> SHELL MODEL DATA OUT OF RANGE (see the line above)", 0.0, 0.0, why);
}

}  // namespace zelk::shellread
