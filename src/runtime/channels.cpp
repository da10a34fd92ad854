/*
 * Keeps the process's numbered channels in one table and reads, writes and positions through it. A
 * unit enters the table by open or by its first transfer through channelFor, is looked up by
 * findChannel, and leaves by close or closeAll. A file transfer goes through beginRead or
 * beginWrite, which switch the stdio stream's direction, and a write ends in endWrite, which cuts
 * the file after the record. Console units have no stdio stream: they share the table's two
 * streams and its open-line flag, and the positioning calls pass them over.
 */
#include "runtime/channels.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>
#include <unordered_map>

#include "runtime/channel_table.h"
#include "runtime/parallel_guard.h"
#include "runtime/stop.h"

namespace zelk::rt {
namespace detail {
namespace {

// 262144 bytes for each connected file, handed to setvbuf.
constexpr std::size_t kBufferSize = 1 << 18;

// Channels are held by pointer, so a rehash of the map leaves a Channel& valid. The cached pointer
// is not owned: whatever adds or removes a unit has to reset it.
struct Table {
  std::unordered_map<int, std::unique_ptr<Channel>> units;
  Channel* last = nullptr;  // most output goes to one unit in a row
  std::ostream* out = &std::cout;
  std::istream* in = &std::cin;
  bool lineOpen = false;  // the console's last record still lacks its line end
  // A '+' record goes back over the line on a terminal; in a pipe or a file
  // it starts a line of its own, so that a log keeps every progress line.
  bool overprint = ::isatty(STDOUT_FILENO) != 0;
  std::string failure;  // first write that failed in flushAll or closeAll
};

// Nothing here takes a lock, so the guard comes first on each access, before the table is touched.
Table& table() {
  refuseInParallelLoop();
  static Table t;
  return t;
}

bool isConsoleUnit(int unit) { return unit == 0 || unit == 5 || unit == 6; }

// Equal names match even when no such file exists. Otherwise device and inode decide, so "a.dat"
// and "./a.dat" are one file; if either cannot be looked up they count as different.
bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Buffered bytes reach the file only at a flush or the close: a full disk
// shows there, and the reason is returned ("" when all went out).
std::string release(Channel& c) {
  std::string why;
  if (c.fp) {
    errno = 0;
    // Read before fclose, which ends the stream: an earlier failed write leaves this flag set even
    // if the close itself succeeds. EIO stands in when errno gives no reason.
    const bool bad = std::ferror(c.fp) != 0;
    const int rc = std::fclose(c.fp);
    c.fp = nullptr;
    if (rc != 0 || bad) why = "file " + c.file + ": write failed: " + std::strerror(errno ? errno : EIO);
  }
  if (c.console) {
    finishConsoleLine();
    table().out->flush();
  }
  return why;
}

// Callers make sure the unit is not in the table: an entry replaced here would be destroyed
// without fclose, since Channel does not close its stream.
Channel& insert(int unit, std::unique_ptr<Channel> c) {
  Table& t = table();
  Channel& ref = *c;
  t.units[unit] = std::move(c);
  t.last = nullptr;
  return ref;
}

// Opens the stream; null with errno set on failure.
std::FILE* openStream(const std::string& file, Status status) {
  bool present = exists(file);
  if (status == Status::Old && !present) {
    errno = ENOENT;
    return nullptr;
  }
  // "w+b" empties or creates the file, so an Unknown unit whose file is missing gets a new one;
  // "r+b" below keeps the contents. After a failure errno is still fopen's, for the caller's
  // message.
  if (status == Status::Replace || !present) return std::fopen(file.c_str(), "w+b");
  std::FILE* fp = std::fopen(file.c_str(), "r+b");
  if (!fp && (errno == EACCES || errno == EROFS)) fp = std::fopen(file.c_str(), "rb");  // read-only data
  return fp;
}

void seekOrFail(Channel& c, long offset, int whence) {
  if (std::fseek(c.fp, offset, whence) != 0)
    ioError(c.unit, std::string("cannot position: ") + std::strerror(errno));
}

}  // namespace

// A miss leaves the cached channel alone, so asking for an unconnected unit does not slow the next
// write to the usual one.
Channel* findChannel(int unit) {
  Table& t = table();
  if (t.last && t.last->unit == unit) return t.last;
  auto it = t.units.find(unit);
  if (it == t.units.end()) return nullptr;
  t.last = it->second.get();
  return t.last;
}

Channel& channelFor(int unit, Form form) {
  Channel* c = findChannel(unit);
  if (!c) {
    auto ch = std::make_unique<Channel>();
    ch->unit = unit;
    if (isConsoleUnit(unit)) {
      ch->console = true;
      ch->file = "console";
    } else {
      ch->file = "fort." + std::to_string(unit);
      ch->fp = openStream(ch->file, Status::Unknown);
      if (!ch->fp) {
        std::string why = std::strerror(errno);
        stop(2, "zelk: cannot open file " + ch->file + " for unit " + std::to_string(unit) + ": " + why);
      }
      // setvbuf has to come before the first transfer on the stream, and the buffer must outlive
      // it; release closes the stream while the Channel still exists. atEnd stays false here, so
      // writing "abc" first to an existing 300-byte fort.9 leaves a file of 4 bytes.
      ch->buffer.reset(new char[kBufferSize]);
      std::setvbuf(ch->fp, ch->buffer.get(), _IOFBF, kBufferSize);
    }
    c = &insert(unit, std::move(ch));
  }
  // Only a default connection gets here with its form open; open() fixes it beforehand. The
  // console accepts either form.
  if (!c->formKnown) {
    c->form = form;
    c->formKnown = true;
  } else if (c->form != form && !c->console) {
    ioError(unit, form == Form::Formatted ? "formatted transfer on an unformatted file"
                                          : "unformatted transfer on a formatted file");
  }
  return *c;
}

// C requires a positioning call between a read and a following write on an update stream; the seek
// by 0 bytes is that call and leaves the place unchanged.
void beginWrite(Channel& c) {
  if (c.last == Channel::Op::Read) std::fseek(c.fp, 0, SEEK_CUR);
  c.last = Channel::Op::Write;
}

void endWrite(Channel& c) {
  if (c.atEnd) return;
  // A sequential write makes its record the last of the file.
  errno = 0;
  // The flush comes first so that the record is in the file before it is cut at the stream's
  // position. Once atEnd is set, further writes skip both steps and stay buffered, until rewind,
  // backspace or seek clears it.
  if (std::fflush(c.fp) != 0) ioError(c.unit, std::string("write failed: ") + std::strerror(errno));
  long pos = std::ftell(c.fp);
  // ftruncate gives EINVAL for something that is not a regular file, such as a device, which has
  // no end to set.
  if (pos >= 0 && ::ftruncate(::fileno(c.fp), pos) != 0 && errno != EINVAL) {
    ioError(c.unit, std::string("cannot end the file: ") + std::strerror(errno));
  }
  c.atEnd = true;
}

// The opposite switch: C wants a flush or a positioning call before reading what follows a write.
void beginRead(Channel& c) {
  if (c.last == Channel::Op::Write) std::fflush(c.fp);
  c.last = Channel::Op::Read;
}

void finishConsoleLine() {
  Table& t = table();
  if (t.lineOpen) {
    t.out->put('\n');
    t.lineOpen = false;
  }
}

// Each '\n' separates two records, so "a\nb" is two and an empty string is one empty record. On
// the console the line end is put out before the next record, not after its own; a file gets it at
// once.
void writeText(int unit, std::string_view records) {
  Channel& c = channelFor(unit, Form::Formatted);
  if (c.console) {
    Table& t = table();
    std::size_t start = 0;
    while (true) {
      std::size_t end = records.find('\n', start);
      std::string_view rec =
          records.substr(start, end == std::string_view::npos ? records.npos : end - start);
      // Only unit 0 treats '+' as control. With "40%" open on a terminal, "+50%" sends '\r' and
      // then "50%"; in a log the '\r' becomes '\n'.
      if (unit == 0 && !rec.empty() && rec[0] == '+') {
        // Overprint: back to the start of the current line.
        if (t.lineOpen) t.out->put(t.overprint ? '\r' : '\n');
        rec.remove_prefix(1);
      } else if (t.lineOpen) {
        t.out->put('\n');
      }
      t.out->write(rec.data(), static_cast<std::streamsize>(rec.size()));
      t.lineOpen = true;
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    // The open line has no line end that would push it out, so it is flushed here to be seen.
    t.out->flush();
    return;
  }
  beginWrite(c);
  if (std::fwrite(records.data(), 1, records.size(), c.fp) != records.size() ||
      std::fputc('\n', c.fp) == EOF) {
    ioError(unit, std::string("write failed: ") + std::strerror(errno));
  }
  endWrite(c);
}

std::string describe(int unit) {
  Channel* c = findChannel(unit);
  if (c && !c->file.empty()) return "file " + c->file;
  return "unit " + std::to_string(unit);
}

}  // namespace detail

using detail::Channel;
using detail::findChannel;
using detail::sameFile;
using detail::Table;
using detail::table;

bool exists(const std::string& file) {
  struct stat st;
  return ::stat(file.c_str(), &st) == 0;
}

bool open(int unit, const std::string& file, OpenSpec spec, bool mustSucceed) {
  if (Channel* c = findChannel(unit)) {
    // A unit already on this file returns before spec is looked at, so even Replace does not empty
    // it. Otherwise the old connection is closed first, and stays closed if the new file cannot be
    // opened.
    bool con = file == "con" || file == "CON";
    if (c->console ? con : sameFile(c->file, file)) return true;
    close(unit);
  }
  auto ch = std::make_unique<Channel>();
  ch->unit = unit;
  ch->file = file;
  ch->form = spec.form;
  ch->formKnown = true;
  if (file == "con" || file == "CON") {
    // The console device of the old systems: standard output here.
    ch->console = true;
    ch->file = "console";
    detail::insert(unit, std::move(ch));
    return true;
  }
  ch->fp = detail::openStream(file, spec.status);
  if (!ch->fp) {
    std::string why = std::strerror(errno);
    if (mustSucceed)
      stop(2, "zelk: cannot open file " + file + " on unit " + std::to_string(unit) + ": " + why);
    return false;
  }
  ch->buffer.reset(new char[detail::kBufferSize]);
  std::setvbuf(ch->fp, ch->buffer.get(), _IOFBF, detail::kBufferSize);
  if (spec.position == Position::Append) {
    std::fseek(ch->fp, 0, SEEK_END);
    // atEnd also holds for an empty file, where there is nothing to cut. A 120-byte file opened
    // AsIs goes back to byte 0 with atEnd false, so its first write drops the old contents after
    // the record.
    ch->atEnd = true;
  } else if (std::fseek(ch->fp, 0, SEEK_END) == 0 && std::ftell(ch->fp) == 0) {
    ch->atEnd = true;
  }
  if (!ch->atEnd) std::fseek(ch->fp, 0, SEEK_SET);
  detail::insert(unit, std::move(ch));
  return true;
}

void close(int unit, bool deleteFile) {
  Table& t = table();
  auto it = t.units.find(unit);
  if (it == t.units.end()) return;
  // The failure text is taken before the erase destroys the channel, and reported last, when the
  // table no longer holds the unit.
  const std::string why = detail::release(*it->second);
  if (deleteFile && !it->second->console) std::remove(it->second->file.c_str());
  t.units.erase(it);
  t.last = nullptr;
  if (!why.empty()) stop(2, "zelk: error on " + why);
}

bool isOpen(int unit) { return findChannel(unit) != nullptr; }

std::string fileName(int unit) {
  Channel* c = findChannel(unit);
  return c ? c->file : std::string();
}

void rewind(int unit) {
  Channel* c = findChannel(unit);
  if (!c || c->console) return;
  std::fflush(c->fp);
  detail::seekOrFail(*c, 0, SEEK_SET);
  c->last = Channel::Op::None;
  c->line = 0;
  // The next write replaces the first record and has to cut off the rest.
  c->atEnd = false;
}

namespace {

// Start of the line that ends just before `pos` (pos is a line start).
long previousLineStart(std::FILE* fp, long pos) {
  if (pos <= 0) return 0;
  int fd = ::fileno(fp);
  long scan = pos - 1;  // the line end of the previous record
  char buf[4096];
  // Searches backwards in blocks of up to 4096 bytes. For "ab\ncd\n" and pos 6, scan is 5, bytes 0
  // to 4 are read, the '\n' at 2 is found and 3 is returned. pread leaves the stream's place alone
  // but sees only flushed bytes, hence the flush in backspace.
  while (scan > 0) {
    long from = scan >= static_cast<long>(sizeof buf) ? scan - static_cast<long>(sizeof buf) : 0;
    ssize_t n = ::pread(fd, buf, static_cast<std::size_t>(scan - from), from);
    if (n <= 0) return 0;
    for (long k = n - 1; k >= 0; --k) {
      if (buf[k] == '\n') return from + k + 1;
    }
    scan = from;
  }
  return 0;
}

}  // namespace

void backspace(int unit) {
  Channel* c = findChannel(unit);
  if (!c || c->console) return;
  std::fflush(c->fp);
  long pos = std::ftell(c->fp);
  if (pos <= 0) return;
  long target = 0;
  if (c->form == Form::Unformatted) {
    unsigned char len[4];
    // An unformatted record carries its length, low byte first, in 4 bytes before and after the
    // data. At position 28 a trailing length of 20 gives 28 - 8 - 20 = 0, the start of the record.
    if (::pread(::fileno(c->fp), len, 4, pos - 4) != 4) ioError(unit, "cannot step back one record");
    std::uint32_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (static_cast<std::uint32_t>(len[3]) << 24);
    target = pos - 8 - static_cast<long>(n);
    if (target < 0) ioError(unit, "damaged record frame while stepping back");
  } else {
    target = previousLineStart(c->fp, pos);
    if (c->line > 0) --c->line;
  }
  detail::seekOrFail(*c, target, SEEK_SET);
  c->last = Channel::Op::None;
  c->atEnd = false;
}

void endfile(int unit) {
  Channel* c = findChannel(unit);
  if (!c || c->console) return;  // nothing to end: no stray fort.N file
  // Cleared so that endWrite does not return early but flushes and cuts at the current position.
  c->atEnd = false;
  detail::beginWrite(*c);
  detail::endWrite(*c);
  c->last = Channel::Op::None;
}

std::int32_t tell(int unit) {
  Channel* c = findChannel(unit);
  if (!c || c->console) return -1;
  long pos = std::ftell(c->fp);
  // An offset above 2147483647 does not fit the result and is reported as unknown.
  if (pos < 0 || pos > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(pos);
}

bool seek(int unit, std::int32_t offset) {
  Channel* c = findChannel(unit);
  if (!c || c->console || offset < 0) return false;
  std::fflush(c->fp);
  // A file being read names its records by line: the lines before the new
  // place are counted, so that a message names the line it reads there.
  const bool counted = c->form == Form::Formatted && c->line > 0;
  long lines = 0;
  if (counted) {
    if (std::fseek(c->fp, 0, SEEK_SET) != 0) return false;
    char buf[65536];
    for (long left = offset; left > 0;) {
      const std::size_t n =
          std::fread(buf, 1, static_cast<std::size_t>(std::min<long>(left, sizeof buf)), c->fp);
      if (n == 0) break;
      lines += std::count(buf, buf + n, '\n');
      left -= static_cast<long>(n);
    }
  }
  if (std::fseek(c->fp, offset, SEEK_SET) != 0) return false;
  if (counted) c->line = lines;
  c->last = Channel::Op::None;
  c->atEnd = false;
  return true;
}

// A note for an unconnected unit is dropped, so it has to be set after the open.
void setErrorNote(int unit, const std::string& note) {
  if (Channel* c = findChannel(unit)) c->errorNote = note;
}

std::string errorNote(int unit) {
  Channel* c = findChannel(unit);
  return c ? c->errorNote : std::string();
}

void flush(int unit) {
  Channel* c = findChannel(unit);
  if (!c) return;
  errno = 0;
  if (c->fp && std::fflush(c->fp) != 0) ioError(unit, std::string("write failed: ") + std::strerror(errno));
  if (c->console) table().out->flush();
}

// A failing unit does not keep the others from being flushed; the first reason stays until
// resetChannels.
void flushAll() {
  Table& t = table();
  for (auto& [unit, c] : t.units) {
    errno = 0;
    if (c->fp && std::fflush(c->fp) != 0 && t.failure.empty())
      t.failure = "file " + c->file + ": write failed: " + std::strerror(errno);
  }
  t.out->flush();
}

std::string writeFailure() { return table().failure; }

void closeAll() {
  Table& t = table();
  // Streams are closed before the map is cleared, because destroying a Channel does not close its
  // file.
  for (auto& [unit, c] : t.units)
    if (std::string why = detail::release(*c); !why.empty() && t.failure.empty()) t.failure = why;
  t.units.clear();
  t.last = nullptr;
  detail::finishConsoleLine();
  t.out->flush();
}

void writeRecord(int unit, std::string_view text) { detail::writeText(unit, text); }

bool readRecord(int unit, std::string& line) {
  Channel& c = detail::channelFor(unit, Form::Formatted);
  line.clear();
  if (c.console) {
    Table& t = table();
    // Ends and shows a pending prompt before waiting for input.
    detail::finishConsoleLine();
    t.out->flush();
    if (!std::getline(*t.in, line)) return false;
  } else {
    detail::beginRead(c);
    // getline grows this buffer as needed and it is kept for later reads on whatever unit; the
    // record is copied out.
    static char* buf = nullptr;
    static std::size_t cap = 0;
    ssize_t n = ::getline(&buf, &cap, c.fp);
    // An empty line still has its '\n', so n is 1 and the record is "". A last line without a line
    // end is returned as a record too.
    if (n <= 0) return false;
    if (buf[n - 1] == '\n') --n;
    line.assign(buf, static_cast<std::size_t>(n));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();  // data files written on other systems
  ++c.line;
  return true;
}

long lineNumber(int unit) {
  Channel* c = findChannel(unit);
  return c ? c->line : 0;
}

void setConsole(std::ostream* out, std::istream* in, bool terminal) {
  Table& t = table();
  // The open line belongs to the old stream and is ended there before the switch. The new streams
  // are not owned and must live until the next setConsole.
  detail::finishConsoleLine();
  t.out->flush();
  t.out = out ? out : &std::cout;
  t.in = in ? in : &std::cin;
  t.overprint = out ? terminal : ::isatty(STDOUT_FILENO) != 0;
}

void resetChannels() {
  // Closing can record a failure, so the text is cleared afterwards; the last console line still
  // goes to the redirected stream.
  closeAll();
  table().failure.clear();
  setConsole(nullptr, nullptr);
}

}  // namespace zelk::rt
