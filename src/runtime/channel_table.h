// Inside the runtime layer only: the channel table the readers, the writer
// and the record files share.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/channels.h"

namespace zelk::rt::detail {

struct Channel {
  int unit = 0;
  std::string file;
  std::FILE* fp = nullptr;  // null for the console
  bool console = false;
  bool formKnown = false;  // a default connection takes the form of its first use
  Form form = Form::Formatted;
  bool atEnd = false;  // a write here needs no truncation after it
  enum class Op { None, Read, Write } last = Op::None;
  long line = 0;          // records read since the start (formatted)
  std::string errorNote;  // said after every input error on the unit
  std::unique_ptr<char[]> buffer;
};

// The channel for a unit, connecting it by default when needed. `form` is
// the form of this use; a unit used in the other form is an error.
Channel& channelFor(int unit, Form form);
// Null when the unit is not connected.
Channel* findChannel(int unit);

// Called before writing `n` bytes: switches the stream to writing.
void beginWrite(Channel& c);
// Called after a write: ends the file after the record when it was not at the end.
void endWrite(Channel& c);
void beginRead(Channel& c);

// Writes formatted records (joined by '\n', no final line end) to a unit.
void writeText(int unit, std::string_view records);

// Ends the console's current line (records are left open for a '+' overprint).
void finishConsoleLine();

// Removes the new file of a record file's replacement still unfinished
// (PlacedRecords), for an end that runs no destructor; signal-safe.
void removeUnfinishedFile() noexcept;

// "file NAME" or "unit N" for messages.
std::string describe(int unit);

}  // namespace zelk::rt::detail
