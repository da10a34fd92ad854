// Reading helpers of the shell blocks: each failure names the record and
// ends the run through the input error (non-zero exit).
#pragma once

#include <string>

#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"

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
// (a degenerate element, a frame against the node order): ends the run
// with the reason on standard error.
[[noreturn]] inline void modelError(const std::string& why) { rt::stop(2, "zelk: shell data file: " + why); }

}  // namespace zelk::shellread
