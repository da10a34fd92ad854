/*
 * Ends a run early by turning a failure into one console line and a RunStop exception. ioError and
 * fileError word the place of the failure and reach stop() with status 2 through errorOn; other
 * callers use stop() directly. The hook, the flush, the error line and the closing come in that
 * order before the throw. The hook pointer and the refused size are the state kept between calls.
 */
#include "runtime/stop.h"

#include <atomic>
#include <cstdio>

#include "runtime/channel_table.h"
#include "runtime/channels.h"
#include "runtime/parallel_guard.h"

namespace zelk::rt {

namespace {
void (*errorEndHook)(const std::string&) = nullptr;

bool isUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Continuation bytes the lead byte asks for: 0xC3 >> 5 is 6, so 1; a stray 0x80 matches no
    // case and gives -1.
    const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (more < 0 || i + static_cast<std::size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// The program's texts are Latin-1 bytes (the listing keeps them); the
// console line is UTF-8, as the rest of the terminal is.
std::string consoleText(const std::string& s) {
  if (isUtf8(s)) return s;
  std::string out;
  out.reserve(s.size() + 8);
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      // Latin-1 codes equal Unicode's first 256, so two bytes suffice: 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
}  // namespace

namespace {
// Relaxed order is enough: the number stands alone and publishes no other data.
std::atomic<std::size_t> refusedBytes{0};
}  // namespace

void noteRefusedAllocation(std::size_t bytes) { refusedBytes.store(bytes, std::memory_order_relaxed); }
std::size_t lastRefusedAllocation() { return refusedBytes.load(std::memory_order_relaxed); }

void setErrorEndHook(void (*hook)(const std::string& message)) { errorEndHook = hook; }

void errorLine(const std::string& text) {
  std::string line = "zelk: ";
  // Both spellings are six characters long, hence the 6 cut off below.
  const bool prefixed = text.rfind("zelk: ", 0) == 0 || text.rfind("ZELK: ", 0) == 0;
  line += consoleText(text.substr(prefixed ? 6 : 0));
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
  // After the hook, so that what it wrote to the channels is flushed too.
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
  // The name, line and note are read here, while the channels are still open; stop() closes them.
  std::string where = detail::describe(unit);
  if (long line = lineNumber(unit); line > 0) where += ", line " + std::to_string(line);
  const std::string note = errorNote(unit);
  errorOn(where, note.empty() ? what : what + "; " + note);
}

void fileError(const std::string& file, const std::string& what) { errorOn("file " + file, what); }

}  // namespace zelk::rt
