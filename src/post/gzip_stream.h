// A gzip file as zlib's gzip-file interface writes it at deflate level 1
// (the same header, trailer and members), deflated on several threads.
//
// The bytes of a member are cut into blocks of kBlock bytes from its start
// (and from each sync flush); every block is deflated raw by itself with the
// 32 KiB before it as dictionary and ends on a byte boundary, so that the
// blocks' outputs follow one another as one deflate stream. The cuts depend
// on the bytes and the flushes only: the file is the same on any count of
// threads.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zelk::gid {

class GzipStream {
 public:
  static constexpr std::size_t kBlock = std::size_t(256) << 10;
  // Blocks gathered before they are deflated together.
  static constexpr int kBatchBlocks = 32;

  // Writes to `out` (not owned) at its position. threads <= 0: every
  // processor (ZELK_ELEMENT_THREADS when set).
  explicit GzipStream(std::FILE* out, int threads = 0);
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  // Each returns false once a write to the file has failed.
  bool write(const void* data, std::size_t n);
  // Everything written so far is in the file and decompresses; the member
  // goes on.
  bool syncFlush();
  // Ends the member with its trailer; later bytes open a new one. A stream
  // just opened writes a member without bytes too (a gzip file is never
  // empty); otherwise an end with no bytes since the last writes nothing.
  bool endMember();

 private:
  struct Block;
  struct Deflater;
  void deflateWaiting(bool whole, int lastFlush);
  void put(const void* p, std::size_t n);

  std::FILE* out_;
  int threads_;
  // The member's last bytes already deflated (the next block's dictionary,
  // dict_ of them), then the bytes waiting.
  std::string in_;
  std::size_t dict_ = 0;
  bool memberToEnd_ = true;
  bool headerOut_ = false;
  unsigned long crc_;
  unsigned long size_ = 0;
  bool failed_ = false;
  std::vector<Block> blocks_;
  std::vector<std::unique_ptr<Deflater>> deflaters_;
};

}  // namespace zelk::gid
