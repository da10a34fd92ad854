#include "runtime/stop.h"

#include <cstdio>

#include "runtime/channel_table.h"
#include "runtime/channels.h"
#include "runtime/parallel_guard.h"

namespace zelk::rt {

namespace {
void (*errorEndHook)(const std::string&) = nullptr;
}  // namespace

void setErrorEndHook(void (*hook)(const std::string& message)) { errorEndHook = hook; }

void errorLine(const std::string& text) {
  std::string line = "zelk: ";
  const bool prefixed = text.rfind("zelk: ", 0) == 0 || text.rfind("ZELK: ", 0) == 0;
  line.append(text, prefixed ? 6 : 0, std::string::npos);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void stop(int status, const std::string& message) {
  refuseInParallelLoop();
  detail::finishConsoleLine();
  if (status != 0 && errorEndHook) {
    auto* hook = errorEndHook;
    errorEndHook = nullptr;  // a stop inside the hook ends as it is
    hook(message);
  }
  flushAll();
  if (!message.empty()) errorLine(message);
  closeAll();
  throw RunStop(status, message);
}

namespace {
[[noreturn]] void errorOn(const std::string& where, const std::string& what) {
  stop(2, "zelk: error on " + where + ": " + what);
}
}  // namespace

void ioError(int unit, const std::string& what) {
  std::string where = detail::describe(unit);
  if (long line = lineNumber(unit); line > 0) where += ", line " + std::to_string(line);
  errorOn(where, what);
}

void fileError(const std::string& file, const std::string& what) { errorOn("file " + file, what); }

}  // namespace zelk::rt
