// Unformatted sequential record files: each record is framed by its 4-byte
// little-endian length before and after; int32 and IEEE doubles are stored
// little-endian. Writing a record ends the file after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/channels.h"
#include "runtime/listread.h"

namespace zelk::rt {

class RecordOut {
 public:
  RecordOut& put(std::int32_t v);
  RecordOut& put(double v);
  RecordOut& put(std::span<const std::int32_t> v);
  RecordOut& put(std::span<const double> v);
  RecordOut& put(std::string_view text);  // bytes as they stand
  // Values written from where they stand, not copied: a restart record
  // holds whole databases, and a copy doubled their memory and cost a pass
  // over them. They must stay as they are until the record is written.
  // Short runs are copied all the same.
  RecordOut& putInPlace(std::span<const std::int32_t> v);
  RecordOut& putInPlace(std::span<const double> v);
  std::size_t size() const { return size_; }

  // A run of the record's bytes: a block of its own (block >= 0) or bytes
  // held by the caller.
  struct Piece {
    int block;
    const char* data;
    std::size_t size;
  };
  // The record's bytes in order.
  const std::vector<Piece>& pieces() const { return pieces_; }
  const std::string& block(int k) const { return blocks_[static_cast<std::size_t>(k)]; }

  // The record's own bytes are kept in blocks of at most kBlock bytes, so
  // that growing them never copies what is already there.
  static constexpr std::size_t kBlock = std::size_t(1) << 20;
  // Runs from this length on are written in place.
  static constexpr std::size_t kInPlace = std::size_t(1) << 16;

 private:
  void append(const void* p, std::size_t n);
  void refer(const void* p, std::size_t n);
  std::vector<std::string> blocks_;
  std::vector<Piece> pieces_;
  std::size_t size_ = 0;
};

class RecordIn {
 public:
  std::size_t remaining() const { return buf_.size() - pos_; }
  // Error when the record holds fewer bytes than asked.
  ReadStatus get(std::int32_t& v);
  ReadStatus get(double& v);
  ReadStatus get(std::span<std::int32_t> v);
  ReadStatus get(std::span<double> v);
  ReadStatus get(std::string& text, std::size_t len);
  void skip(std::size_t bytes);
  std::string& raw() { return buf_; }
  void rewindRecord() { pos_ = 0; }

 private:
  std::string buf_;
  std::size_t pos_ = 0;
};

void writeRecord(int unit, const RecordOut& rec);
// The record's length in the file, its frame included; a record too long
// for its frame ends the run as writing it would.
std::int64_t framedLength(int unit, const RecordOut& rec);

// Records written at byte offsets of the file on `unit`, through a
// descriptor of its own: a thread can write them while the channel table
// serves the rest of the program. The writes are the channel's, a large
// record past the page cache alike.
class PlacedRecords {
 public:
  // Into the unit's file. On the channel's thread: the unit's buffered
  // output is written first.
  explicit PlacedRecords(int unit);
  // Into a new file beside the unit's (`file`, which `spec` connects the
  // unit to where it is not connected), that only finish() puts in its
  // place: a run that stops before leaves the unit's file as it was, and
  // the new file is removed. Into the unit's file, as above, where that is
  // not a regular file of its own the run may write (a link, a device), or
  // no file can be made beside it.
  PlacedRecords(int unit, const std::string& file, OpenSpec spec);
  ~PlacedRecords();
  PlacedRecords(const PlacedRecords&) = delete;
  PlacedRecords& operator=(const PlacedRecords&) = delete;

  // framedLength for this file, on the channel's thread.
  std::int64_t framedLength(const RecordOut& rec);

  // On one thread at a time. Each is false once a write has failed: the
  // first failure is kept, and nothing is written after it.
  bool write(std::int64_t at, const RecordOut& rec);
  // A frame length at `at` that no record has, so that the file reads as
  // damaged until a record is written there.
  bool markUnfinished(std::int64_t at);
  // The file ends at `end`.
  bool endAt(std::int64_t end);

  // On the channel's thread, after the writes: a failure kept ends the run
  // with the message the channel's write gives; otherwise the new file, if
  // any, takes the unit's file's place, and the unit stands at `end` of it,
  // as after writing the file's last record.
  void finish(std::int64_t end);

 private:
  // The first failure; its message is made on the channel's thread.
  bool fail(const char* what);
  void inPlace();
  bool makeBeside();
  [[noreturn]] void raise(const std::string& what);
  int unit_ = 0;
  int fd_ = -1;
  std::string file_;    // the file written
  std::string target_;  // the unit's file
  OpenSpec spec_;
  const char* failed_ = nullptr;
  int failedErrno_ = 0;
};
// End at a clean end of file; Error for a damaged or short frame.
ReadStatus readRecord(int unit, RecordIn& rec);

// A run ended by SIGTERM, SIGINT or SIGHUP (a scheduler's end of a job, an
// interrupt) first removes the new file of a replacement under way, then
// ends by that signal as it would have. Nothing is flushed there: the
// outputs are whole up to each save, and a resume cuts them back to it.
void removeUnfinishedFileOnSignals();

}  // namespace zelk::rt
