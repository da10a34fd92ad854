/*
 * Drives the unit-numbered record files through connection, positioning, console and form rules,
 * comparing what reaches the disk or the console byte by byte. The functions are free functions,
 * so the unit number alone ties an open to the reads, writes and closes that follow it. Tests that
 * compare a written file close its unit first, because records may still be buffered until then.
 */
#include "runtime/channels.h"

#include <gtest/gtest.h>

#include <sstream>

#include "runtime/format.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace rt = zelk::rt;
using zelk::testsupport::readFile;
using zelk::testsupport::ScratchDir;
using zelk::testsupport::writeFile;

namespace {

TEST(Channels, UnitUsedBeforeOpenWritesFortN) {
  ScratchDir dir;
  rt::write(38, "(I3)", {7});
  rt::writeRecord(10001, "big unit");
  rt::closeAll();
  EXPECT_EQ(readFile("fort.38"), "  7\n");
  EXPECT_EQ(readFile("fort.10001"), "big unit\n");
}

TEST(Channels, OpenStatusesAndPositions) {
  ScratchDir dir;
  writeFile("log.txt", "old line\n");
  // Append starts past the old record; at the default position, as the next case shows, the write
  // would drop it.
  rt::open(3, "log.txt", {.position = rt::Position::Append});
  rt::writeRecord(3, "new line");
  rt::close(3);
  EXPECT_EQ(readFile("log.txt"), "old line\nnew line\n");

  // as-is at the start: the first write makes its record the last one
  rt::open(3, "log.txt");
  rt::writeRecord(3, "first");
  rt::close(3);
  EXPECT_EQ(readFile("log.txt"), "first\n");

  // Replace empties an existing file even when no record is written.
  rt::open(3, "log.txt", {.status = rt::Status::Replace});
  rt::close(3);
  EXPECT_EQ(readFile("log.txt"), "");

  // The last argument, false, turns a failed open into a false return; without it the same open
  // throws RunStop.
  EXPECT_FALSE(rt::open(4, "missing.txt", {.status = rt::Status::Old}, false));
  EXPECT_FALSE(rt::isOpen(4));
  EXPECT_THROW(rt::open(4, "missing.txt", {.status = rt::Status::Old}), rt::RunStop);
  EXPECT_THROW(rt::open(4, "no/such/dir/x.txt"), rt::RunStop);

  // unknown creates a missing file empty; reading it finds the end at once
  rt::open(1, "data.dts");
  std::string line;
  EXPECT_FALSE(rt::readRecord(1, line));
  EXPECT_TRUE(rt::exists("data.dts"));
}

TEST(Channels, ReopeningTheSameFileKeepsThePosition) {
  ScratchDir dir;
  writeFile("in.txt", "a\nb\nc\n");
  rt::open(16, "in.txt");
  std::string line;
  ASSERT_TRUE(rt::readRecord(16, line));
  rt::open(16, "./in.txt", {.position = rt::Position::Append});
  ASSERT_TRUE(rt::readRecord(16, line));
  EXPECT_EQ(line, "b");
  EXPECT_EQ(rt::lineNumber(16), 2);
  // another file on the same unit replaces the connection
  writeFile("other.txt", "z\n");
  rt::open(16, "other.txt");
  ASSERT_TRUE(rt::readRecord(16, line));
  EXPECT_EQ(line, "z");
  rt::close(16);
  rt::close(16);  // unconnected: passed over
  rt::close(99);
  EXPECT_EQ(readFile("in.txt"), "a\nb\nc\n");
}

TEST(Channels, BytesAreKeptAsTheyStand) {
  ScratchDir dir;
  rt::open(2, "out.txt");
  // N is no hex digit, so the escape ends at D3 and one byte is written for it. Trailing blanks
  // are part of the record.
  rt::writeRecord(2, "DISIPACI\xD3N  ");
  rt::writeRecord(2, "");
  rt::close(2);
  EXPECT_EQ(readFile("out.txt"), "DISIPACI\xD3N  \n\n");
  writeFile("crlf.txt", "1 2\r\n3\n");
  rt::open(1, "crlf.txt");
  std::string line;
  ASSERT_TRUE(rt::readRecord(1, line));
  EXPECT_EQ(line, "1 2");
}

TEST(Channels, TellCountsBufferedOutputAndSeekEndfileTruncate) {
  ScratchDir dir;
  rt::open(2, "listing.txt");
  rt::writeRecord(2, "12345");
  // Five characters and the line end make 6, the start of the second record.
  std::int32_t mark = rt::tell(2);
  EXPECT_EQ(mark, 6);  // nothing flushed yet
  rt::writeRecord(2, "second");
  rt::writeRecord(2, "third");
  ASSERT_TRUE(rt::seek(2, mark));
  // Cuts the file at byte 6, so "second" and "third" are gone before "after" is written.
  rt::endfile(2);
  rt::writeRecord(2, "after");
  rt::close(2);
  EXPECT_EQ(readFile("listing.txt"), "12345\nafter\n");
}

TEST(Channels, RewindAndBackspaceOnFormattedFiles) {
  ScratchDir dir;
  rt::open(8, "aux.txt");
  for (const char* r : {"one", "two", "three"}) rt::writeRecord(8, r);
  rt::rewind(8);
  std::string line;
  ASSERT_TRUE(rt::readRecord(8, line));
  ASSERT_TRUE(rt::readRecord(8, line));
  // Two reads leave the position after "two"; one step back makes the third read return it again.
  rt::backspace(8);
  ASSERT_TRUE(rt::readRecord(8, line));
  EXPECT_EQ(line, "two");
  // writing after a read ends the file after the new record
  rt::writeRecord(8, "new");
  rt::rewind(8);
  std::string all;
  while (rt::readRecord(8, line)) all += line + "|";
  EXPECT_EQ(all, "one|two|new|");
}

// On a terminal a '+' record goes back over the line; in a pipe every
// record keeps a line of its own.
TEST(Channels, ConsoleOverprintAndUnitSix) {
  // A '+' turns the line end before it into a return, so that end depends on the next record. The
  // '+' itself is shown as a blank, while a leading '0' is kept as text.
  const struct {
    bool terminal;
    const char* shown;
  } cases[] = {{true, " banner\r CPU: 1\r CPU: 2\n frame\n0 kept\n"},
               {false, " banner\n CPU: 1\n CPU: 2\n frame\n0 kept\n"}};
  for (const auto& c : cases) {
    ScratchDir dir;
    std::ostringstream out;
    rt::setConsole(&out, nullptr, c.terminal);
    // The name "con" connects the unit to the console instead of a file; unit 6 goes there without
    // being opened.
    rt::open(0, "con");
    rt::writeRecord(0, " banner");
    rt::writeRecord(0, "+ CPU: 1");
    rt::writeRecord(0, "+ CPU: 2");
    rt::writeRecord(6, " frame");
    rt::writeRecord(0, "0 kept");
    rt::closeAll();
    EXPECT_EQ(out.str(), c.shown) << c.terminal;
    EXPECT_FALSE(rt::exists("fort.0"));
    EXPECT_FALSE(rt::exists("fort.6"));
    EXPECT_FALSE(rt::exists("con"));
    // Lets go of the stream before this pass of the loop destroys it.
    rt::setConsole(nullptr, nullptr);
  }
}

TEST(Channels, ConsoleInput) {
  ScratchDir dir;
  std::istringstream in("3 4.5\n");
  std::ostringstream out;
  rt::setConsole(&out, &in);
  std::string line;
  // Unit 5 reads the console input without an open.
  ASSERT_TRUE(rt::readRecord(5, line));
  EXPECT_EQ(line, "3 4.5");
  EXPECT_FALSE(rt::readRecord(5, line));
  rt::setConsole(nullptr, nullptr);
}

TEST(Channels, FormMismatchStops) {
  ScratchDir dir;
  rt::open(7, "restart.bin", {.form = rt::Form::Unformatted});
  EXPECT_THROW(rt::writeRecord(7, "text"), rt::RunStop);
}

}  // namespace
