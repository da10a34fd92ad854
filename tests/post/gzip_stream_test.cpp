// The gzip stream of the compressed GiD files, read back by zlib's own
// inflate member by member.
#include "post/gzip_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

using zelk::gid::GzipStream;

// A stream written to memory.
class MemoryFile {
 public:
  MemoryFile() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryFile() {
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* file() { return file_; }
  std::string bytes() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

struct Member {
  std::size_t end;  // offset in the file just past its trailer; npos for a member not ended
  std::string bytes;
};

// The members of a gzip file as zlib's inflate reads them (it checks each
// trailer's CRC and length). False when a member is damaged or, unless
// `openEnd`, cut short; with it, a last member flushed but not ended gives
// what it holds so far.
bool inflateMembers(const std::string& gz, std::vector<Member>& members, bool openEnd = false) {
  members.clear();
  std::size_t at = 0;
  std::vector<char> buf(1 << 16);
  while (at < gz.size()) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data() + at));
    z.avail_in = static_cast<uInt>(gz.size() - at);
    std::string out;
    int rc;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf.data());
      z.avail_out = static_cast<uInt>(buf.size());
      rc = inflate(&z, Z_SYNC_FLUSH);
      out.append(buf.data(), buf.size() - z.avail_out);
    } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    at += z.total_in;
    inflateEnd(&z);
    if (rc == Z_STREAM_END) {
      members.push_back({at, std::move(out)});
    } else if (openEnd && (rc == Z_OK || rc == Z_BUF_ERROR) && at == gz.size()) {
      members.push_back({std::string::npos, std::move(out)});
    } else {
      return false;
    }
  }
  return true;
}

std::string joined(const std::vector<Member>& members) {
  std::string s;
  for (const Member& m : members) s += m.bytes;
  return s;
}

// Bytes that deflate as results do: text lines and runs of floats.
std::string resultLikeBytes(std::size_t n) {
  std::string s;
  s.reserve(n + 64);
  unsigned long x = 12345;
  char line[64];
  while (s.size() < n) {
    x = x * 6364136223846793005UL + 1442695040888963407UL;
    if ((x >> 60) < 4) {
      const int k =
          std::snprintf(line, sizeof line, "%lu %g\n", x >> 44, static_cast<double>(x >> 40) * 1e-5);
      s.append(line, static_cast<std::size_t>(k));
    } else {
      const float f = static_cast<float>(x >> 52) * 0.125f;
      s.append(reinterpret_cast<const char*>(&f), sizeof f);
    }
  }
  s.resize(n);
  return s;
}

// What a writer does to the stream at a byte of its input.
enum Op { EndMember, SyncFlush };
struct Mark {
  std::size_t at;
  Op op;
};

struct Written {
  std::string file;
  std::vector<std::size_t> memberEnds;  // file length after each end asked for
  std::vector<std::string> flushed;     // the file after each sync flush
};

// Writes `data` in writes of 1 to `largestWrite` bytes, doing the marks at
// their bytes, and ends the last member.
Written compress(const std::string& data, const std::vector<Mark>& marks, int threads,
                 std::size_t largestWrite) {
  MemoryFile mem;
  Written w;
  GzipStream gz(mem.file(), threads);
  std::size_t at = 0;
  unsigned long x = 99;
  auto writeTo = [&](std::size_t stop) {
    while (at < stop) {
      x = x * 6364136223846793005UL + 1;
      const std::size_t chunk = std::min<std::size_t>(stop - at, 1 + (x >> 33) % largestWrite);
      EXPECT_TRUE(gz.write(data.data() + at, chunk));
      at += chunk;
    }
  };
  for (const Mark& m : marks) {
    writeTo(m.at);
    if (m.op == EndMember) {
      EXPECT_TRUE(gz.endMember());
      w.memberEnds.push_back(mem.bytes().size());
    } else {
      EXPECT_TRUE(gz.syncFlush());
      w.flushed.push_back(mem.bytes());
    }
  }
  writeTo(data.size());
  EXPECT_TRUE(gz.endMember());
  w.memberEnds.push_back(mem.bytes().size());
  w.file = mem.bytes();
  return w;
}

constexpr std::size_t kB = GzipStream::kBlock;
constexpr std::size_t kBatch = GzipStream::kBatchBlocks * kB;

// Several batches of blocks, members ended anywhere (after one byte, on a
// block's end, twice at one point), sync flushes inside a member that spans
// batches, writes from single bytes to more than a batch at a time: zlib
// inflates every member to the bytes written into it, each ends where the
// file stood when its end was asked, and the file is the same on every
// count of threads.
TEST(GzipStream, MembersInflateToTheirBytesEndWhereAskedAndDoNotDependOnThreads) {
  const std::string data = resultLikeBytes(2 * kBatch + 5 * kB + 4321);
  const std::size_t a = 777777, b = a + 3 * kB, c = b + 100, d = c + kBatch + 5 * kB + 17;
  const std::vector<Mark> marks = {{1, EndMember}, {a, EndMember}, {a, EndMember}, {b, EndMember},
                                   {c, SyncFlush}, {c, SyncFlush}, {d, SyncFlush}, {d + kB / 2, EndMember}};
  // The members: the bytes between ends; a second end at one point makes none.
  const std::vector<std::size_t> cuts = {0, 1, a, b, d + kB / 2, data.size()};
  struct Case {
    int threads;
    std::size_t largestWrite;
  };
  const Case cases[] = {{1, 70000}, {4, 3}, {16, 3 * kBatch}, {3, 70000}};
  std::string first;
  for (const Case& k : cases) {
    SCOPED_TRACE("threads " + std::to_string(k.threads) + ", writes up to " + std::to_string(k.largestWrite));
    const Written w = compress(data, marks, k.threads, k.largestWrite);
    std::vector<Member> members;
    ASSERT_TRUE(inflateMembers(w.file, members));
    ASSERT_EQ(members.size(), cuts.size() - 1);
    for (std::size_t m = 0; m < members.size(); ++m) {
      EXPECT_TRUE(members[m].bytes == data.substr(cuts[m], cuts[m + 1] - cuts[m])) << "member " << m;
      // zlib's header at level 1: no name, mtime 0, XFL 4 (fastest), OS 3 (Unix).
      const std::size_t start = m == 0 ? 0 : members[m - 1].end;
      EXPECT_EQ(w.file.substr(start, 10), std::string("\x1f\x8b\x08\0\0\0\0\0\x04\x03", 10))
          << "member " << m;
    }
    std::vector<std::size_t> ends;
    for (const Member& m : members) ends.push_back(m.end);
    std::vector<std::size_t> asked = w.memberEnds;
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    EXPECT_EQ(ends, asked);
    const std::size_t flushedAt[] = {c, c, d};
    ASSERT_EQ(w.flushed.size(), 3u);
    for (std::size_t f = 0; f < 3; ++f) {
      ASSERT_TRUE(inflateMembers(w.flushed[f], members, true)) << "flush " << f;
      EXPECT_TRUE(joined(members) == data.substr(0, flushedAt[f])) << "flush " << f;
    }
    if (first.empty()) first = w.file;
    EXPECT_TRUE(w.file == first) << "the bytes differ from those on one thread";
  }
}

// A member within one block is one deflate call, as zlib's gzip-file
// interface makes it: the same bytes, header and trailer included; a file
// opened and closed holds one empty member, and an end with nothing since
// the last writes nothing.
TEST(GzipStream, WithinOneBlockTheFileIsWhatZlibsGzipInterfaceWrites) {
  zelk::testsupport::TempDir dir("zelk-gzip");
  const std::string data = resultLikeBytes(kB - 1000);
  struct Case {
    const char* name;
    std::vector<std::size_t> ends;  // member ends asked for before the close
  };
  const Case cases[] = {{"nothing", {}},
                        {"one byte", {}},
                        {"a block less 1000 bytes", {}},
                        {"three members, one end repeated", {3, 5000, 5000}}};
  std::size_t length[] = {0, 1, data.size(), data.size()};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].name);
    const std::string zfile = (dir.path() / "z.gz").string();
    gzFile z = gzopen(zfile.c_str(), "wb1");
    ASSERT_NE(z, nullptr);
    MemoryFile mem;
    GzipStream gz(mem.file(), 2);
    std::size_t at = 0;
    for (std::size_t e : cases[k].ends) {
      gzwrite(z, data.data() + at, static_cast<unsigned>(e - at));
      gzflush(z, Z_FINISH);
      gz.write(data.data() + at, e - at);
      gz.endMember();
      at = e;
    }
    gzwrite(z, data.data() + at, static_cast<unsigned>(length[k] - at));
    ASSERT_EQ(gzclose(z), Z_OK);
    gz.write(data.data() + at, length[k] - at);
    gz.endMember();
    EXPECT_TRUE(mem.bytes() == zelk::testsupport::readFile(zfile));
  }
}

// A file that takes no bytes: every call after the first refused write
// says so.
TEST(GzipStream, AFailedWriteIsReportedByEveryCallAfter) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  {
    GzipStream gz(full, 4);
    const std::string data = resultLikeBytes(kB);
    EXPECT_TRUE(gz.write(data.data(), data.size()));  // waits for more
    EXPECT_FALSE(gz.syncFlush());
    EXPECT_FALSE(gz.write(data.data(), data.size()));
    EXPECT_FALSE(gz.endMember());
  }
  std::fclose(full);
}

}  // namespace
