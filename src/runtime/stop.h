// The one way a run ends early. Every "stop the process" goes through
// stop(): it flushes and closes all channels and throws RunStop, which only
// main() (and tests) catch.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace zelk::rt {

struct RunStop : std::exception {
  int status;           // process exit status; 0 only for a normal end
  std::string message;  // what was written to the console, if anything
  RunStop(int s, std::string m) : status(s), message(std::move(m)) {}
  const char* what() const noexcept override { return message.c_str(); }
};

// Writes `message` (when not empty) as one line to standard error, flushes
// and closes every channel, and throws RunStop. Any end that reports an error
// must pass a non-zero status.
[[noreturn]] void stop(int status, const std::string& message = {});

// Writes one line of the program's own to standard error, under the one
// prefix they all carry ("zelk: "; a text that has it already keeps one).
void errorLine(const std::string& text);

// Called once by the first stop() with a non-zero status, before the
// channels close: the program closes its listing with the error block there.
void setErrorEndHook(void (*hook)(const std::string& message));

// Exit status of a run that could not get its memory (or its threads).
constexpr int kOutOfMemoryStatus = 4;

// The size of the last allocation the system refused (0: none), noted by
// the allocators that throw std::bad_alloc, for the message of the stop.
void noteRefusedAllocation(std::size_t bytes);
std::size_t lastRefusedAllocation();

// Input/output failure on a channel: the message names the file, the line
// (for formatted files) and what was expected. Exit status 2.
[[noreturn]] void ioError(int unit, const std::string& what);
// The same for a file no unit is connected to.
[[noreturn]] void fileError(const std::string& file, const std::string& what);

}  // namespace zelk::rt
