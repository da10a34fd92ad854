/*
 * Keeps one started flag per channel, so that the first open of a curve file replaces it and later
 * opens, or an open after a resume, append.
 */
#include "core/run/curve_files.h"

#include "runtime/channels.h"

namespace zelk {

namespace {
char& startedFlag(int unit) {
  const std::size_t u = unit < 0 ? 0 : static_cast<std::size_t>(unit);
  // The table grows on demand; a channel not yet seen counts as not started.
  if (curveFiles.started.size() <= u) curveFiles.started.resize(u + 1, 0);
  return curveFiles.started[u];
}
}  // namespace

void openCurveFile(int unit, const std::string& name) {
  char& started = startedFlag(unit);
  rt::open(unit, name,
           {started ? rt::Status::Unknown : rt::Status::Replace, rt::Form::Formatted, rt::Position::Append});
  started = 1;
}

void resumeCurveFile(int unit) { startedFlag(unit) = 1; }

bool curveFileStarted(int unit) {
  return unit >= 0 && static_cast<std::size_t>(unit) < curveFiles.started.size() &&
         curveFiles.started[static_cast<std::size_t>(unit)] != 0;
}

}  // namespace zelk
