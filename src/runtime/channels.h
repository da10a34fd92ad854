// Numbered channels. A channel used before any open is connected to
// "fort.N" in the working directory, with the form of its first use.
// Unit 0 and unit 6 are the console (standard output); on unit 0 a record
// whose first character is '+' overwrites the current line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace zelk::rt {

enum class Status { Unknown, Old, Replace };
enum class Form { Formatted, Unformatted };
enum class Position { AsIs, Append };

struct OpenSpec {
  Status status = Status::Unknown;
  Form form = Form::Formatted;
  Position position = Position::AsIs;
};

// Connects `unit` to `file`. Opening a unit already connected to the same
// file keeps it and its position. On failure: with mustSucceed, the run
// stops (status 2, message naming the file); otherwise returns false and the
// unit stays unconnected. The file name "con" is the console. Until opened
// on a file, units 0, 5 and 6 are the console: writes go to standard
// output, reads take lines from standard input.
bool open(int unit, const std::string& file, OpenSpec spec = {}, bool mustSucceed = true);
void close(int unit, bool deleteFile = false);  // an unconnected unit is passed over
bool isOpen(int unit);
std::string fileName(int unit);  // empty when not connected
bool exists(const std::string& file);

// Positioning an unconnected unit (or the console) is passed over.
void rewind(int unit);
void backspace(int unit);     // one record back (formatted or unformatted)
void endfile(int unit);       // truncates the file at the current position
std::int32_t tell(int unit);  // byte offset from the start, buffered output included; -1 when unknown
// False (nothing moved) for -1 or an unconnected unit. A formatted unit
// that has been read from counts its lines anew up to the offset.
bool seek(int unit, std::int32_t offset);
void flush(int unit);
void flushAll();
// Closes every unit; a write that fails on the way is kept for writeFailure.
void closeAll();
// "file X: reason" of the first write that failed while flushing or
// closing all units; empty when all went out.
std::string writeFailure();

// Writes one formatted record (a line; the writer adds the line end).
void writeRecord(int unit, std::string_view text);
// Reads one formatted record without its line end. False at end of file.
bool readRecord(int unit, std::string& line);
// Line number of the last record read on a formatted unit (for messages).
long lineNumber(int unit);
// A text every input error on the unit adds to its message (empty: none),
// kept while the unit stays connected.
void setErrorNote(int unit, const std::string& note);
std::string errorNote(int unit);

// Tests and tools may redirect the console (null: the standard streams).
// Records on the console are ended lazily, so that a '+' record can
// overwrite the line before it: write console text only through here.
// A '+' record overwrites the line only on a terminal: standard output is
// asked, a redirected stream says so by `terminal`; elsewhere it starts a
// line of its own.
void setConsole(std::ostream* out, std::istream* in, bool terminal = true);
// Forget every channel (closing what is open) and restore the standard
// console streams; used between tests (redirect after calling it).
void resetChannels();

}  // namespace zelk::rt
