#include "runtime/records.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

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

// The framed record written at byte `off` of `file`, whole blocks at a time
// through a descriptor of its own opened for direct output; the bytes of the
// first block before the record are read back through `fd` (the file's own
// descriptor), and the part block at the end is written through it.
// NotApplicable (nothing changed in the file's contents) where the file
// system takes no direct output.
Direct writeDirect(int fd, const std::string& file, off_t off, const RecordOut& rec, std::uint32_t n) {
  if (file.empty()) return Direct::NotApplicable;
  const int dfd = ::open(file.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC);
  if (dfd < 0) return Direct::NotApplicable;
  std::unique_ptr<char, FreeBytes> stage(static_cast<char*>(std::aligned_alloc(kDirectAlign, kDirectStage)));
  if (!stage) {
    ::close(dfd);
    return Direct::NotApplicable;
  }
  // The block that holds the record's start begins with bytes already in the
  // file; past its end they read as zeros.
  const std::size_t head = static_cast<std::size_t>(off) % kDirectAlign;
  const off_t start = off - static_cast<off_t>(head);
  if (head > 0) {
    const ssize_t got = ::pread(fd, stage.get(), head, start);
    if (got < 0) {
      ::close(dfd);
      return Direct::NotApplicable;
    }
    std::memset(stage.get() + got, 0, head - static_cast<std::size_t>(got));
  }
  std::size_t fill = head;
  off_t at = start;
  bool first = true, ok = true;
  Direct failed = Direct::Failed;
  auto flushStage = [&](std::size_t bytes) {
    if (!ok || bytes == 0) return;
    errno = 0;
    ok = writeAll(dfd, stage.get(), bytes, at);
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
  ::close(dfd);
  if (!ok) {
    errno = saved;
    return failed;
  }
  return writeAll(fd, stage.get(), fill, at) ? Direct::Written : Direct::Failed;
}

// The framed record at byte `at` through `fd`, in pieces of at most kBlock
// bytes (one huge write was several times slower on the page cache).
bool writePlain(int fd, off_t at, const RecordOut& rec, std::uint32_t n) {
  bool ok = writeAll(fd, reinterpret_cast<const char*>(&n), 4, at);
  at += 4;
  for (const RecordOut::Piece& p : rec.pieces()) {
    const char* d = p.block >= 0 ? rec.block(p.block).data() : p.data;
    for (std::size_t k = 0; ok && k < p.size; k += RecordOut::kBlock) {
      const std::size_t m = std::min(RecordOut::kBlock, p.size - k);
      ok = writeAll(fd, d + k, m, at);
      at += static_cast<off_t>(m);
    }
  }
  return ok && writeAll(fd, reinterpret_cast<const char*>(&n), 4, at);
}

constexpr std::size_t kLongest = 0x7fffffffu;
constexpr const char* kTooLong = "record longer than 2 GiB";

// The new file of a replacement not finished yet, for an end that runs no
// destructor (a floating-point trap, a signal): its name, claimed before it
// is written, and the file made; once the process ends no other is made
// (the end comes on one thread while the others go on for a moment).
char unfinished[4096];
// kEnding: the process ends; kEnded: and the file claimed then is gone.
enum : int { kNone, kClaimed, kMade, kEnding, kEnded };
std::atomic<int> unfinishedState{kNone};

// A thread that would make or keep a new file as the process ends waits
// for the end.
[[noreturn]] void awaitEnd() {
  for (;;) ::pause();
}

std::string failedWrite() { return std::string("write failed: ") + std::strerror(errno ? errno : EIO); }

}  // namespace

void detail::removeUnfinishedFile() noexcept {
  const int was = unfinishedState.exchange(kEnding);
  if (was == kMade) ::unlink(unfinished);
  // A name claimed but not made yet (on another thread: the claimer holds
  // the end signals off): its maker removes what it made on seeing the end.
  if (was == kClaimed)
    while (unfinishedState.load() != kEnded) {
    }
}

namespace {
// Signal-safe: an unlink, then the signal again, delivered with its default
// action once the handler returns.
void onEndSignal(int sig) {
  detail::removeUnfinishedFile();
  ::raise(sig);
}
}  // namespace

void removeUnfinishedFileOnSignals() {
  static_assert(std::atomic<int>::is_always_lock_free);
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old {};
    // A signal the caller set to be ignored stays ignored (nohup).
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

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

std::int64_t framedLength(int unit, const RecordOut& rec) {
  if (rec.size() > kLongest) ioError(unit, kTooLong);
  return static_cast<std::int64_t>(rec.size()) + 8;
}

void writeRecord(int unit, const RecordOut& rec) {
  detail::Channel& c = detail::channelFor(unit, Form::Unformatted);
  if (c.console) ioError(unit, "unformatted record on the console");
  std::uint32_t n = static_cast<std::uint32_t>(framedLength(unit, rec) - 8);
  detail::beginWrite(c);
  // Where direct output does not apply, the stream has not moved.
  if (rec.size() >= kDirectFrom && !c.file.empty() && std::fflush(c.fp) == 0) {
    const long off = std::ftell(c.fp);
    const Direct d = off < 0 ? Direct::NotApplicable : writeDirect(::fileno(c.fp), c.file, off, rec, n);
    if (d == Direct::Failed) ioError(unit, std::string("write failed: ") + std::strerror(errno));
    if (d == Direct::Written) {
      // The stream then stands at the record's end.
      if (std::fseek(c.fp, off + 8 + static_cast<long>(n), SEEK_SET) != 0)
        ioError(unit, std::string("write failed: ") + std::strerror(errno));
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

PlacedRecords::PlacedRecords(int unit) : unit_(unit) { inPlace(); }

PlacedRecords::PlacedRecords(int unit, const std::string& file, OpenSpec spec) : unit_(unit), spec_(spec) {
  const detail::Channel* c = detail::findChannel(unit);
  target_ = c ? c->file : file;
  if ((c && c->console) || !makeBeside()) {
    if (!c) open(unit, file, spec);
    inPlace();
  }
}

void PlacedRecords::inPlace() {
  detail::Channel& c = detail::channelFor(unit_, Form::Unformatted);
  if (c.console) ioError(unit_, "unformatted record on the console");
  errno = 0;
  if (std::fflush(c.fp) != 0) ioError(unit_, failedWrite());
  fd_ = ::fcntl(::fileno(c.fp), F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) ioError(unit_, failedWrite());
  file_ = target_ = c.file;
}

bool PlacedRecords::makeBeside() {
  // Renaming over a link would replace the link, over a file of several
  // names part its names, and over a read-only file overwrite what the run
  // may not write.
  struct stat st;
  const bool present = ::lstat(target_.c_str(), &st) == 0;
  if (present ? !S_ISREG(st.st_mode) || st.st_nlink != 1 || ::access(target_.c_str(), W_OK) != 0
              : errno != ENOENT)
    return false;
  // The process id keeps two runs in one folder apart; a file of that name
  // already there is left alone.
  const std::string name = target_ + ".new-" + std::to_string(::getpid());
  if (name.size() >= sizeof unfinished) return false;
  // From the claim until the file is made and known, the end signals wait
  // on this thread: an end on another waits for it.
  sigset_t ends, before;
  sigemptyset(&ends);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ends, sig);
  pthread_sigmask(SIG_BLOCK, &ends, &before);
  int state = kNone;
  if (!unfinishedState.compare_exchange_strong(state, kClaimed)) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (state == kEnding || state == kEnded) awaitEnd();
    return false;  // another replacement under way
  }
  std::memcpy(unfinished, name.c_str(), name.size() + 1);
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const bool kept = fd >= 0 && (!present || ::fchmod(fd, st.st_mode & 07777) == 0);
  if (fd >= 0 && !kept) {
    ::close(fd);
    ::unlink(name.c_str());
  }
  state = kClaimed;
  if (!unfinishedState.compare_exchange_strong(state, kept ? kMade : kNone)) {
    // The end came meanwhile and saw the name claimed, not the file made.
    if (kept) ::unlink(name.c_str());
    unfinishedState.store(kEnded);
    awaitEnd();
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!kept) return false;
  fd_ = fd;
  file_ = name;
  return true;
}

PlacedRecords::~PlacedRecords() {
  if (fd_ >= 0) ::close(fd_);
  if (file_ != target_) {
    ::unlink(file_.c_str());
    int made = kMade;
    unfinishedState.compare_exchange_strong(made, kNone);
  }
}

std::int64_t PlacedRecords::framedLength(const RecordOut& rec) {
  if (rec.size() > kLongest) raise(kTooLong);
  return static_cast<std::int64_t>(rec.size()) + 8;
}

void PlacedRecords::raise(const std::string& what) {
  if (detail::findChannel(unit_)) ioError(unit_, what);
  fileError(target_, what);
}

bool PlacedRecords::fail(const char* what) {
  if (!failed_) {
    failed_ = what;
    failedErrno_ = errno ? errno : EIO;
  }
  return false;
}

bool PlacedRecords::write(std::int64_t at, const RecordOut& rec) {
  if (failed_) return false;
  const std::uint32_t n = static_cast<std::uint32_t>(rec.size());
  errno = 0;
  if (rec.size() >= kDirectFrom) {
    const Direct d = writeDirect(fd_, file_, static_cast<off_t>(at), rec, n);
    if (d == Direct::Written) return true;
    if (d == Direct::Failed) return fail("write failed");
  }
  return writePlain(fd_, static_cast<off_t>(at), rec, n) || fail("write failed");
}

bool PlacedRecords::markUnfinished(std::int64_t at) {
  if (failed_) return false;
  // No record is this long: a reader takes the frame for a damaged one.
  const std::uint32_t never = 0xffffffffu;
  errno = 0;
  return writeAll(fd_, reinterpret_cast<const char*>(&never), 4, static_cast<off_t>(at)) ||
         fail("write failed");
}

bool PlacedRecords::endAt(std::int64_t end) {
  if (failed_) return false;
  errno = 0;
  // A device (the file a link to one) has no end to set.
  if (::ftruncate(fd_, static_cast<off_t>(end)) != 0 && errno != EINVAL) return fail("cannot end the file");
  return true;
}

void PlacedRecords::finish(std::int64_t end) {
  if (failed_) raise(std::string(failed_) + ": " + std::strerror(failedErrno_));
  if (file_ != target_) {
    // The file system frees the blocks of the file replaced at its last
    // close (0.1 s for half a gigabyte): held here, it is closed aside.
    const int replaced = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    errno = 0;
    if (::rename(file_.c_str(), target_.c_str()) != 0) {
      const int why = errno ? errno : EIO;
      if (replaced >= 0) ::close(replaced);
      raise(std::string("cannot replace the file: ") + std::strerror(why));
    }
    int made = kMade;
    unfinishedState.compare_exchange_strong(made, kNone);
    file_ = target_;
    // The unit's stream is on the file replaced.
    close(unit_);
    open(unit_, target_, spec_);
    if (replaced >= 0) {
      try {
        std::thread([replaced] { ::close(replaced); }).detach();
      } catch (const std::system_error&) {
        ::close(replaced);
      }
    }
  }
  detail::Channel& c = detail::channelFor(unit_, Form::Unformatted);
  if (std::fseek(c.fp, static_cast<long>(end), SEEK_SET) != 0) ioError(unit_, failedWrite());
  c.last = detail::Channel::Op::None;
  c.atEnd = true;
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
