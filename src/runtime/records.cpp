#include "runtime/records.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/channel_table.h"
#include "runtime/stop.h"

namespace zelk::rt {
namespace {

static_assert(std::endian::native == std::endian::little, "record files are little-endian");

std::uint32_t frameLength(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// A record of this many bytes or more goes to the file past the page cache.
// Its pages would be fresh memory, and on a virtual machine whose host backs
// the guest's memory on first touch, filling half a gigabyte of page cache
// after a large analysis took several times as long as writing it to the
// disk directly.
constexpr std::size_t kDirectFrom = std::size_t(64) << 20;
constexpr std::size_t kDirectAlign = 4096;
constexpr std::size_t kDirectStage = std::size_t(8) << 20;

struct FreeBytes {
  void operator()(char* p) const { std::free(p); }
};

bool writeAll(int fd, const char* p, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, at);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

enum class Direct { Written, NotApplicable, Failed };

// The framed record written whole blocks at a time through a descriptor of
// its own opened for direct output, the part of a block before the record
// and after it through the stream. NotApplicable (nothing changed in the
// file's contents) where the file system takes no direct output.
Direct writeDirect(detail::Channel& c, const RecordOut& rec, std::uint32_t n) {
  if (c.file.empty() || std::fflush(c.fp) != 0) return Direct::NotApplicable;
  const long off = std::ftell(c.fp);
  if (off < 0) return Direct::NotApplicable;
  const int fd = ::open(c.file.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC);
  if (fd < 0) return Direct::NotApplicable;
  std::unique_ptr<char, FreeBytes> stage(static_cast<char*>(std::aligned_alloc(kDirectAlign, kDirectStage)));
  if (!stage) {
    ::close(fd);
    return Direct::NotApplicable;
  }
  // The block that holds the record's start begins with bytes already in the file.
  const std::size_t head = static_cast<std::size_t>(off) % kDirectAlign;
  const off_t start = off - static_cast<off_t>(head);
  if (head > 0 && ::pread(::fileno(c.fp), stage.get(), head, start) != static_cast<ssize_t>(head)) {
    ::close(fd);
    return Direct::NotApplicable;
  }
  std::size_t fill = head;
  off_t at = start;
  bool first = true, ok = true;
  Direct failed = Direct::Failed;
  auto flushStage = [&](std::size_t bytes) {
    if (!ok || bytes == 0) return;
    errno = 0;
    ok = writeAll(fd, stage.get(), bytes, at);
    // A file system that refuses the first direct write takes the stream's.
    if (!ok && first && errno == EINVAL) failed = Direct::NotApplicable;
    first = false;
    at += static_cast<off_t>(bytes);
    std::memmove(stage.get(), stage.get() + bytes, fill - bytes);
    fill -= bytes;
  };
  auto put = [&](const char* p, std::size_t m) {
    while (ok && m > 0) {
      const std::size_t k = std::min(m, kDirectStage - fill);
      std::memcpy(stage.get() + fill, p, k);
      fill += k;
      p += k;
      m -= k;
      if (fill == kDirectStage) flushStage(fill);
    }
  };
  put(reinterpret_cast<const char*>(&n), 4);
  for (const RecordOut::Piece& p : rec.pieces())
    put(p.block >= 0 ? rec.block(p.block).data() : p.data, p.size);
  put(reinterpret_cast<const char*>(&n), 4);
  flushStage(fill - fill % kDirectAlign);
  const int saved = errno;
  ::close(fd);
  if (!ok) {
    errno = saved;
    return failed;
  }
  // The last part block through the stream, which then stands at the record's end.
  if (std::fseek(c.fp, static_cast<long>(at), SEEK_SET) != 0 ||
      std::fwrite(stage.get(), 1, fill, c.fp) != fill)
    return Direct::Failed;
  return Direct::Written;
}

}  // namespace

void RecordOut::append(const void* p, std::size_t n) {
  const char* c = static_cast<const char*>(p);
  size_ += n;
  while (n > 0) {
    // A new block when the last piece is not an open block of ours.
    if (pieces_.empty() || pieces_.back().block < 0 || blocks_.back().size() == kBlock) {
      blocks_.emplace_back();
      // A block sized for what is left (up to kBlock) keeps small records small.
      blocks_.back().reserve(std::min(kBlock, std::max<std::size_t>(n, 64)));
      pieces_.push_back({static_cast<int>(blocks_.size()) - 1, nullptr, 0});
    }
    std::string& b = blocks_.back();
    const std::size_t m = std::min(n, kBlock - b.size());
    b.append(c, m);
    pieces_.back().size = b.size();
    c += m;
    n -= m;
  }
}

void RecordOut::refer(const void* p, std::size_t n) {
  if (n < kInPlace) return append(p, n);
  size_ += n;
  pieces_.push_back({-1, static_cast<const char*>(p), n});
}

RecordOut& RecordOut::putInPlace(std::span<const std::int32_t> v) {
  refer(v.data(), v.size_bytes());
  return *this;
}
RecordOut& RecordOut::putInPlace(std::span<const double> v) {
  refer(v.data(), v.size_bytes());
  return *this;
}

RecordOut& RecordOut::put(std::int32_t v) {
  append(&v, sizeof v);
  return *this;
}
RecordOut& RecordOut::put(double v) {
  append(&v, sizeof v);
  return *this;
}
RecordOut& RecordOut::put(std::span<const std::int32_t> v) {
  append(v.data(), v.size_bytes());
  return *this;
}
RecordOut& RecordOut::put(std::span<const double> v) {
  append(v.data(), v.size_bytes());
  return *this;
}
RecordOut& RecordOut::put(std::string_view text) {
  append(text.data(), text.size());
  return *this;
}

ReadStatus RecordIn::get(std::int32_t& v) {
  if (remaining() < sizeof v) return ReadStatus::Error;
  std::memcpy(&v, buf_.data() + pos_, sizeof v);
  pos_ += sizeof v;
  return ReadStatus::Ok;
}
ReadStatus RecordIn::get(double& v) {
  if (remaining() < sizeof v) return ReadStatus::Error;
  std::memcpy(&v, buf_.data() + pos_, sizeof v);
  pos_ += sizeof v;
  return ReadStatus::Ok;
}
ReadStatus RecordIn::get(std::span<std::int32_t> v) {
  if (remaining() < v.size_bytes()) return ReadStatus::Error;
  if (!v.empty()) std::memcpy(v.data(), buf_.data() + pos_, v.size_bytes());
  pos_ += v.size_bytes();
  return ReadStatus::Ok;
}
ReadStatus RecordIn::get(std::span<double> v) {
  if (remaining() < v.size_bytes()) return ReadStatus::Error;
  if (!v.empty()) std::memcpy(v.data(), buf_.data() + pos_, v.size_bytes());
  pos_ += v.size_bytes();
  return ReadStatus::Ok;
}
ReadStatus RecordIn::get(std::string& text, std::size_t len) {
  if (remaining() < len) return ReadStatus::Error;
  text.assign(buf_, pos_, len);
  pos_ += len;
  return ReadStatus::Ok;
}
void RecordIn::skip(std::size_t bytes) { pos_ += std::min(bytes, remaining()); }

void writeRecord(int unit, const RecordOut& rec) {
  detail::Channel& c = detail::channelFor(unit, Form::Unformatted);
  if (c.console) ioError(unit, "unformatted record on the console");
  if (rec.size() > 0x7fffffffu) ioError(unit, "record longer than 2 GiB");
  std::uint32_t n = static_cast<std::uint32_t>(rec.size());
  detail::beginWrite(c);
  // Where direct output does not apply, the stream has not moved.
  if (rec.size() >= kDirectFrom) {
    const Direct d = writeDirect(c, rec, n);
    if (d == Direct::Failed) ioError(unit, std::string("write failed: ") + std::strerror(errno));
    if (d == Direct::Written) {
      detail::endWrite(c);
      return;
    }
  }
  // In pieces of at most kBlock bytes: one huge write was several times
  // slower on the page cache.
  bool ok = std::fwrite(&n, 4, 1, c.fp) == 1;
  for (const RecordOut::Piece& p : rec.pieces()) {
    const char* d = p.block >= 0 ? rec.block(p.block).data() : p.data;
    for (std::size_t at = 0; ok && at < p.size; at += RecordOut::kBlock) {
      const std::size_t m = std::min(RecordOut::kBlock, p.size - at);
      ok = std::fwrite(d + at, 1, m, c.fp) == m;
    }
  }
  ok = ok && std::fwrite(&n, 4, 1, c.fp) == 1;
  if (!ok) ioError(unit, std::string("write failed: ") + std::strerror(errno));
  detail::endWrite(c);
}

ReadStatus readRecord(int unit, RecordIn& rec) {
  detail::Channel& c = detail::channelFor(unit, Form::Unformatted);
  rec.raw().clear();
  rec.rewindRecord();
  if (c.console) return ReadStatus::Error;
  detail::beginRead(c);
  unsigned char head[4];
  std::size_t got = std::fread(head, 1, 4, c.fp);
  if (got == 0) return ReadStatus::End;
  if (got != 4) return ReadStatus::Error;
  std::uint32_t n = frameLength(head);
  if (n > 0x7fffffffu) return ReadStatus::Error;
  // Grow in steps so that a damaged length does not allocate gigabytes.
  std::string& buf = rec.raw();
  std::size_t have = 0;
  while (have < n) {
    std::size_t step = std::min<std::size_t>(n - have, std::size_t(1) << 26);
    buf.resize(have + step);
    if (std::fread(buf.data() + have, 1, step, c.fp) != step) {
      buf.clear();
      return ReadStatus::Error;
    }
    have += step;
  }
  unsigned char tail[4];
  if (std::fread(tail, 1, 4, c.fp) != 4 || frameLength(tail) != n) {
    buf.clear();
    return ReadStatus::Error;
  }
  return ReadStatus::Ok;
}

}  // namespace zelk::rt
