#include "runtime/records.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/channels.h"
#include "support/scratch_dir.h"

namespace rt = zelk::rt;
using zelk::testsupport::readFile;
using zelk::testsupport::ScratchDir;
using zelk::testsupport::writeFile;

namespace {

TEST(Records, FramingAndRoundTrip) {
  ScratchDir dir;
  rt::open(7, "restart.bin", {.form = rt::Form::Unformatted});
  std::vector<double> u{1.5, -2.0};
  rt::writeRecord(7, rt::RecordOut().put(std::int32_t{3}).put(std::span<const double>(u)));
  rt::writeRecord(7, rt::RecordOut().put("AB"));
  rt::close(7);
  const std::string bytes = readFile("restart.bin");
  ASSERT_EQ(bytes.size(), 4 + 20 + 4 + 4 + 2 + 4u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x14\0\0\0\x03\0\0\0", 8));  // length 20, then int 3
  EXPECT_EQ(bytes.substr(24, 4), std::string("\x14\0\0\0", 4));

  rt::open(7, "restart.bin", {.form = rt::Form::Unformatted});
  rt::RecordIn rec;
  ASSERT_EQ(rt::readRecord(7, rec), rt::ReadStatus::Ok);
  std::int32_t n = 0;
  double first = 0;
  ASSERT_EQ(rec.get(n), rt::ReadStatus::Ok);
  ASSERT_EQ(rec.get(first), rt::ReadStatus::Ok);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(first, 1.5);
  EXPECT_EQ(rec.remaining(), 8u);
  // reading fewer items than the record holds skips the rest
  ASSERT_EQ(rt::readRecord(7, rec), rt::ReadStatus::Ok);
  std::string t;
  EXPECT_EQ(rec.get(t, 3), rt::ReadStatus::Error);  // more than the record holds
  ASSERT_EQ(rec.get(t, 2), rt::ReadStatus::Ok);
  EXPECT_EQ(t, "AB");
  EXPECT_EQ(rt::readRecord(7, rec), rt::ReadStatus::End);
}

// A record larger than the writer's blocks, with its block boundaries
// falling inside values, reads back whole and framed by its true length:
// its values copied into the record, or written from where they stand (a
// long run, and a short one that is copied all the same) between copied
// values.
TEST(Records, RecordOfManyBlocksRoundTrips) {
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "copied");
    ScratchDir dir;
    std::vector<double> u(3 * rt::RecordOut::kBlock / 8 + 7);
    for (std::size_t i = 0; i < u.size(); ++i) u[i] = 0.5 * static_cast<double>(i) - 3.0;
    const std::vector<std::int32_t> few = {4, -4, 8};
    rt::RecordOut out;
    out.put(std::int32_t{-5});
    if (inPlace)
      out.putInPlace(std::span<const double>(u)).putInPlace(std::span<const std::int32_t>(few));
    else
      out.put(std::span<const double>(u)).put(std::span<const std::int32_t>(few));
    out.put(std::int32_t{11}).put("END");
    const std::size_t len = 4 + 8 * u.size() + 12 + 4 + 3;
    ASSERT_EQ(out.size(), len);
    // Values in place are read when the record is written.
    const double first = u[0];
    if (inPlace) u[0] = 99.0;
    rt::open(7, "big.bin", {.form = rt::Form::Unformatted});
    rt::writeRecord(7, out);
    rt::rewind(7);
    rt::RecordIn rec;
    ASSERT_EQ(rt::readRecord(7, rec), rt::ReadStatus::Ok);
    ASSERT_EQ(rec.remaining(), len);
    std::int32_t a = 0, b = 0;
    std::vector<double> v(u.size());
    std::vector<std::int32_t> w(few.size());
    std::string t;
    ASSERT_EQ(rec.get(a), rt::ReadStatus::Ok);
    ASSERT_EQ(rec.get(std::span<double>(v)), rt::ReadStatus::Ok);
    ASSERT_EQ(rec.get(std::span<std::int32_t>(w)), rt::ReadStatus::Ok);
    ASSERT_EQ(rec.get(b), rt::ReadStatus::Ok);
    ASSERT_EQ(rec.get(t, 3), rt::ReadStatus::Ok);
    EXPECT_EQ(a, -5);
    EXPECT_EQ(v[0], inPlace ? 99.0 : first);
    v[0] = u[0];
    EXPECT_EQ(v, u);
    EXPECT_EQ(w, few);
    EXPECT_EQ(b, 11);
    EXPECT_EQ(t, "END");
    EXPECT_EQ(rt::readRecord(7, rec), rt::ReadStatus::End);
    rt::close(7);
    EXPECT_EQ(readFile("big.bin").size(), len + 8);
  }
}

TEST(Records, RewindBackspaceEndfileAndWritingInTheMiddle) {
  ScratchDir dir;
  rt::open(15, "trace.bin", {.form = rt::Form::Unformatted});
  for (std::int32_t k = 1; k <= 4; ++k) rt::writeRecord(15, rt::RecordOut().put(k));
  rt::rewind(15);
  rt::RecordIn rec;
  std::int32_t v = 0;
  ASSERT_EQ(rt::readRecord(15, rec), rt::ReadStatus::Ok);
  ASSERT_EQ(rt::readRecord(15, rec), rt::ReadStatus::Ok);
  rt::backspace(15);
  ASSERT_EQ(rt::readRecord(15, rec), rt::ReadStatus::Ok);
  rec.get(v);
  EXPECT_EQ(v, 2);
  // a write after record 2 makes the new record the file's last
  rt::writeRecord(15, rt::RecordOut().put(std::int32_t{9}));
  rt::rewind(15);
  std::vector<std::int32_t> seen;
  while (rt::readRecord(15, rec) == rt::ReadStatus::Ok && rec.get(v) == rt::ReadStatus::Ok) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 9}));
  rt::rewind(15);
  ASSERT_EQ(rt::readRecord(15, rec), rt::ReadStatus::Ok);
  rt::endfile(15);
  rt::rewind(15);
  ASSERT_EQ(rt::readRecord(15, rec), rt::ReadStatus::Ok);
  EXPECT_EQ(rt::readRecord(15, rec), rt::ReadStatus::End);
}

TEST(Records, DamagedFramesAreErrorsNotEnd) {
  ScratchDir dir;
  const std::string one("\x04\0\0\0\x01\0\0\0\x04\0\0\0", 12);
  for (const std::string& bytes : {one + std::string("\x04\0", 2),                              // cut length
                                   one + std::string("\x08\0\0\0\x01\0\0\0", 8),                // cut payload
                                   one + std::string("\x04\0\0\0\x01\0\0\0\x05\0\0\0", 12)}) {  // bad tail
    writeFile("bad.bin", bytes);
    rt::open(14, "bad.bin", {.form = rt::Form::Unformatted});
    rt::RecordIn rec;
    EXPECT_EQ(rt::readRecord(14, rec), rt::ReadStatus::Ok);
    EXPECT_EQ(rt::readRecord(14, rec), rt::ReadStatus::Error);
    rt::close(14);
  }
  // a unit used before open takes the unformatted form of its first use
  rt::writeRecord(14, rt::RecordOut().put(2.5));
  rt::close(14);
  EXPECT_EQ(readFile("fort.14").size(), 16u);
}

// A record large enough to be written past the page cache, starting inside
// a disk block after a short record and followed by another, leaves the
// file byte for byte as the stream writes it; written again from the start
// of the file, it is the file's last record. Alike on a disk file system
// and on one in memory.
TEST(Records, LargeRecordIsWrittenByteForByte) {
  std::vector<double> big((std::size_t(64) << 20) / 8 + 12345);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<double>(i) * 0.25 - 7.0;
  const std::string body(reinterpret_cast<const char*>(big.data()), big.size() * 8);
  auto framed = [](const std::string& b) {
    const std::uint32_t n = static_cast<std::uint32_t>(b.size());
    const std::string len(reinterpret_cast<const char*>(&n), 4);
    return len + b + len;
  };
  const std::string small = "thirteen byte";
  ScratchDir dir;
  for (const std::string& name :
       {std::string("big.bin"), "/dev/shm/zelk-records-" + std::to_string(::getpid()) + ".bin"}) {
    SCOPED_TRACE(name);
    rt::open(7, name, {.form = rt::Form::Unformatted});
    rt::writeRecord(7, rt::RecordOut().put(small));
    rt::writeRecord(7, rt::RecordOut().putInPlace(std::span<const double>(big)));
    rt::writeRecord(7, rt::RecordOut().put(std::int32_t{5}));
    rt::close(7);
    std::string bytes = readFile(name);
    const std::int32_t five = 5;
    EXPECT_TRUE(bytes ==
                framed(small) + framed(body) + framed(std::string(reinterpret_cast<const char*>(&five), 4)));

    rt::open(7, name, {.form = rt::Form::Unformatted});
    rt::writeRecord(7, rt::RecordOut().putInPlace(std::span<const double>(big)));
    rt::close(7);
    bytes = readFile(name);
    EXPECT_TRUE(bytes == framed(body)) << bytes.size();
    std::remove(name.c_str());
  }
}

// Records written at their offsets, the last ones first and from another
// thread, over a longer file of other bytes: until the first is written the
// file's first frame reads as damaged; then the file is byte for byte what
// sequential writes make, a large record past the page cache included, and
// the unit stands at its end. Alike on a disk file system and in memory.
TEST(Records, PlacedRecordsMakeTheFileSequentialWritesMake) {
  std::vector<double> big((std::size_t(64) << 20) / 8 + 4321);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<double>(i) * 0.5 + 1.0;
  const std::string first = "first record, written last";
  std::vector<rt::RecordOut> recs(3);
  recs[0].put(first);
  recs[1].put(std::int32_t{-3}).putInPlace(std::span<const double>(big));
  recs[2].put(2.75);
  ScratchDir dir;
  for (const std::string& name :
       {std::string("placed.bin"), "/dev/shm/zelk-placed-" + std::to_string(::getpid()) + ".bin"}) {
    SCOPED_TRACE(name);
    rt::open(7, name, {.form = rt::Form::Unformatted});
    for (const rt::RecordOut& r : recs) rt::writeRecord(7, r);
    rt::close(7);
    const std::string sequential = readFile(name);
    writeFile(name, std::string(sequential.size() + 5000, 'x'));

    rt::open(7, name, {.form = rt::Form::Unformatted});
    std::int64_t at[4] = {0};
    for (int k = 0; k < 3; ++k) at[k + 1] = at[k] + rt::framedLength(7, recs[k]);
    {
      rt::PlacedRecords file(7);
      std::thread writer([&] {
        ASSERT_TRUE(file.markUnfinished(0));
        ASSERT_TRUE(file.write(at[2], recs[2]));
        ASSERT_TRUE(file.write(at[1], recs[1]));
        ASSERT_TRUE(file.endAt(at[3]));
      });
      writer.join();
      {
        rt::open(8, name, {.form = rt::Form::Unformatted});
        rt::RecordIn rec;
        EXPECT_EQ(rt::readRecord(8, rec), rt::ReadStatus::Error);
        rt::close(8);
      }
      ASSERT_TRUE(file.write(0, recs[0]));
      file.finish(at[3]);
    }
    rt::writeRecord(7, rt::RecordOut().put(std::int32_t{4}));
    rt::close(7);
    const std::int32_t four = 4;
    const std::string len(reinterpret_cast<const char*>(&four), 4);
    EXPECT_TRUE(readFile(name) == sequential + len + len + len) << readFile(name).size();
    std::remove(name.c_str());
  }
}

// Records placed beside the unit's file: until finish() the file stays as
// it was and a PlacedRecords given up leaves nothing beside it; finished,
// the file is what sequential writes make, with its permissions, and the
// unit stands at its end. A link is written through in place and stays a
// link; a trap removes the new file.
TEST(Records, PlacedRecordsBesideTheFileReplaceItOnlyWhenFinished) {
  std::vector<rt::RecordOut> recs(2);
  recs[0].put(std::int32_t{17});
  recs[1].put(std::string(3000, 'r'));
  const std::int64_t end = rt::framedLength(7, recs[0]) + rt::framedLength(7, recs[1]);
  const rt::OpenSpec spec{rt::Status::Unknown, rt::Form::Unformatted, rt::Position::AsIs};
  const std::string old = "the save before";
  ScratchDir dir;
  rt::open(7, "sequential.bin", spec);
  for (const rt::RecordOut& r : recs) rt::writeRecord(7, r);
  rt::writeRecord(7, rt::RecordOut().put(std::int32_t{4}));
  rt::close(7);
  const std::string sequential = readFile("sequential.bin");
  namespace fs = std::filesystem;

  enum class Kind { Regular, Missing, Link };
  for (const Kind kind : {Kind::Regular, Kind::Missing, Kind::Link}) {
    SCOPED_TRACE(static_cast<int>(kind));
    fs::remove("r.bin");
    fs::remove("real.bin");
    if (kind == Kind::Regular) {
      writeFile("r.bin", old);
      fs::permissions("r.bin", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    if (kind == Kind::Link) {
      writeFile("real.bin", old);
      fs::create_symlink("real.bin", "r.bin");
    }
    const auto others = [] {
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename() != "sequential.bin") names.push_back(e.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
    };
    const std::vector<std::string> before = others();
    auto place = [&](rt::PlacedRecords& file) {
      std::thread writer([&] {
        ASSERT_TRUE(file.markUnfinished(0));
        ASSERT_TRUE(file.write(rt::framedLength(7, recs[0]), recs[1]));
        ASSERT_TRUE(file.endAt(end));
      });
      writer.join();
      ASSERT_TRUE(file.write(0, recs[0]));
    };
    if (kind != Kind::Link) {
      {
        rt::PlacedRecords file(7, "r.bin", spec);
        place(file);
      }
      EXPECT_EQ(readFile("r.bin"), kind == Kind::Regular ? old : "");
      EXPECT_EQ(fs::exists("r.bin"), kind == Kind::Regular);
      EXPECT_EQ(others(), before);
      EXPECT_FALSE(rt::isOpen(7));
      // No destructor runs at a trap.
      const auto trapped = [&] {
        rt::PlacedRecords file(7, "r.bin", spec);
        volatile double zero = 0.0, x = 1.0 / zero;
        (void)x;
      };
      EXPECT_EXIT(trapped(), ::testing::ExitedWithCode(3), "floating-point exception");
      EXPECT_EQ(others(), before);
      // Nor at a signal that ends the run, which still ends by it.
      for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const auto signalled = [&] {
          rt::removeUnfinishedFileOnSignals();
          rt::PlacedRecords file(7, "r.bin", spec);
          ::raise(sig);
        };
        EXPECT_EXIT(signalled(), ::testing::KilledBySignal(sig), "") << sig;
        EXPECT_EQ(others(), before) << sig;
      }
    }
    {
      rt::PlacedRecords file(7, "r.bin", spec);
      place(file);
      file.finish(end);
    }
    rt::writeRecord(7, rt::RecordOut().put(std::int32_t{4}));
    rt::close(7);
    EXPECT_TRUE(readFile("r.bin") == sequential);
    EXPECT_EQ(fs::is_symlink("r.bin"), kind == Kind::Link);
    if (kind == Kind::Regular) {
      EXPECT_EQ(fs::status("r.bin").permissions(),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    EXPECT_EQ(others().size(), kind == Kind::Link ? 2u : 1u);
  }
}

// A signal that ends the run while another thread makes and drops new files
// (saves one after another) leaves none: the end had removed the file
// under way and let that thread make the next before the process was gone.
TEST(Records, SignalWhileAnotherThreadReplacesTheFileLeavesNoNewFile) {
  ScratchDir dir;
  const rt::OpenSpec spec{rt::Status::Unknown, rt::Form::Unformatted, rt::Position::AsIs};
  int left = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rt::removeUnfinishedFileOnSignals();
      std::atomic<bool> going{false};
      std::thread saves([&] {
        for (;;) {
          rt::PlacedRecords file(7, "r.bin", spec);
          going = true;
        }
      });
      while (!going) {
      }
      ::usleep(static_cast<useconds_t>(trial % 50));
      ::raise(SIGTERM);
      saves.join();
      _exit(0);
    }
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(ws) && WTERMSIG(ws) == SIGTERM) << ws;
    left += std::filesystem::exists("r.bin.new-" + std::to_string(pid)) ? 1 : 0;
    std::filesystem::remove("r.bin.new-" + std::to_string(pid));
  }
  EXPECT_EQ(left, 0) << "of 200 runs";
}

// A large record on a unit that cannot seek (a pipe) goes through the
// stream whole.
TEST(Records, LargeRecordThroughAPipe) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  const std::vector<double> big((std::size_t(64) << 20) / 8 + 3, 0.5);
  std::size_t received = 0;
  std::thread reader([&] {
    std::FILE* f = std::fopen("pipe", "rb");
    std::vector<char> buf(1 << 20);
    for (std::size_t k; f && (k = std::fread(buf.data(), 1, buf.size(), f)) > 0;) received += k;
    if (f) std::fclose(f);
  });
  rt::open(7, "pipe", {.form = rt::Form::Unformatted});
  rt::writeRecord(7, rt::RecordOut().putInPlace(std::span<const double>(big)));
  rt::close(7);
  reader.join();
  EXPECT_EQ(received, big.size() * 8 + 8);
}

}  // namespace
