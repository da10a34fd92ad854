#include "core/run/memory.h"

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "runtime/stop.h"

namespace zelk::test {
namespace {

class MemoryLog : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    rt::open(3, "run.mem");
  }
  // The flush comes first because the file is read by name while channel 3 still holds it open;
  // buffered lines would otherwise be missing. The channel stays open, so a test can log more and
  // call this again.
  std::vector<std::string> log() {
    rt::flush(3);
    return lines(readFile("run.mem"));
  }
};

const std::string kHeader = "$ Operation                    Variable          Loc. memory    Tot. memory";

TEST_F(MemoryLog, FirstCallWritesHeaderThenNumberedLine) {
  rt::Array<double> a;
  AMEMRP1(a, 1024, "COORD", "Aloka");
  const auto l = log();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], kHeader);
  //             call no.    name (26, right-aligned)             local         total
  EXPECT_EQ(l[1], "          1                       COORD          8.00 kbytes     8.00 kbytes");
  // The total's field starts at offset 62 and is 14 wide, so it ends exactly at column 76; the
  // substr calls in later tests rely on this layout.
  EXPECT_EQ(l[1].size(), 76u);
  ASSERT_TRUE(a.allocated());
  EXPECT_EQ(a.size(), 1024u);
  // Indexing starts at 1, so 1024 is the last element, and new storage must read as zero.
  EXPECT_EQ(a(1024), 0.0);
}

// Local value and unit of one count logged from an empty total.
TEST_F(MemoryLog, UnitsAndValues) {
  struct Case {
    std::int64_t bytes;
    const char* local;  // columns 47-60
  } cases[] = {
      {8192, "   8.00 kbytes"},  // 1024 reals
      {1024, "   1.00 kbytes"},  // 128 reals
      {1016, "1016.00  bytes"},  // 127 reals
      {0, "   0.00  bytes"},    {1048576, "   1.00 Mbytes"}, {1610612736, "   1.50 Gbytes"},
  };
  for (const Case& c : cases) {
    // The log keeps growing from case to case while the totals restart, hence the use of the last
    // line.
    memst.reset();
    MEMCTR(c.bytes, "A");
    const std::string line = log().back();
    EXPECT_EQ(line.substr(46, 14), c.local) << c.bytes;
    EXPECT_EQ(line.substr(62, 14), c.local) << c.bytes;  // the total is this count alone
  }
  rt::Array<double> a;
  memst.reset();
  // The same limit through a real allocation: 127 reals of 8 bytes are 1016 bytes, still below the
  // 1024 at which kbytes begin.
  AMEMRP1(a, 127, "A", "t");
  EXPECT_EQ(log().back().substr(46, 14), "1016.00  bytes");
}

TEST_F(MemoryLog, ReleaseLogsNegativeSizeAndRestoresTotal) {
  rt::Array<int> keep;
  AMEMIP2(keep, 3, 1048576 / 4, "KEEP", "o");  // 3 MiB held
  rt::Array<double> a;
  AMEMRP1(a, 1024, "A", "o");
  DMEMRP1(a, "A", "o");
  rt::Array<double> small;
  AMEMRP1(small, 12, "S", "o");  // 96 bytes beside 3 MiB: units chosen independently
  const auto l = log();
  ASSERT_EQ(l.size(), 5u);
  // The unit of a release follows its magnitude: -8192 bytes show as -8.00 kbytes. The total drops
  // back to the 3145728 bytes of KEEP.
  EXPECT_EQ(l[3].substr(46), "  -8.00 kbytes     3.00 Mbytes");
  EXPECT_FALSE(a.allocated());
  EXPECT_EQ(l[4].substr(46), "  96.00  bytes     3.00 Mbytes");
  // The 96 bytes vanish in the rounding of 3.00 Mbytes, so the exact total is checked here.
  EXPECT_EQ(memst.total, 3 * 1048576 + 96);
  // A release counts as a call too: three allocations and one release.
  EXPECT_EQ(memst.calls, 4);
}

TEST_F(MemoryLog, NamesAreRightAlignedOrCutTo26) {
  rt::Array<int> a, b;
  AMEMIP1(a, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "o");
  AMEMIP1(b, 1, "SHORT   ", "o");  // trailing blanks are not part of the name
  const auto l = log();
  EXPECT_EQ(l[1].substr(13, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // The name field is 26 wide from offset 13: 21 blanks and the 5 letters of SHORT.
  EXPECT_EQ(l[2].substr(13, 26), std::string(21, ' ') + "SHORT");
}

TEST_F(MemoryLog, RankAndExtentsOfEachFamily) {
  rt::Array<double> r;
  AMEMRP3(r, 2, 3, 4, "R", "o");
  EXPECT_EQ(r.rank(), 3);
  EXPECT_EQ(r.extent(3), 4);
  EXPECT_EQ(r.lbound(2), 1);
  rt::Array<int> i;
  AMEMIP4(i, 2, 2, 2, 2, "I", "o");
  EXPECT_EQ(i.size(), 16u);
  DMEMIP4(i, "I", "o");
  rt::Array<double> q;
  AMEMRP4(q, 2, 1, 3, 2, "Q", "o");  // 12 reals
  EXPECT_EQ(q.rank(), 4);
  EXPECT_EQ(q.extent(4), 2);
  DMEMRP4(q, "Q", "o");
  EXPECT_FALSE(q.allocated());
  const auto l = log();
  EXPECT_EQ(l[1].substr(46, 14), " 192.00  bytes");
  EXPECT_EQ(l[2].substr(46, 14), "  64.00  bytes");
  EXPECT_EQ(l[3].substr(46, 14), " -64.00  bytes");
  EXPECT_EQ(l[4].substr(46, 14), "  96.00  bytes");
  EXPECT_EQ(l[5].substr(46, 14), " -96.00  bytes");
  EXPECT_EQ(memst.total, 192);
}

TEST_F(MemoryLog, ReleasingWhatIsNotAllocatedWritesErrorLineOnly) {
  rt::Array<double> a;
  // The trailing blanks of both names must be gone from the message. A failed release neither ends
  // the run nor touches the counters.
  DMEMRP2(a, "STIFFG ", "Aloka2 ");
  const auto l = log();
  ASSERT_EQ(l.size(), 1u);  // no header: no accounting line yet
  EXPECT_EQ(l[0], "Aloka2: MEMORY FOR STIFFG CANNOT BE DEALLOCATED");
  EXPECT_EQ(memst.calls, 0);
  EXPECT_EQ(memst.total, 0);
}

TEST_F(MemoryLog, RefusedAllocationIsLoggedAndEndsTheRunNamingArrayAndCount) {
  // Past the address space, and inside it but past any machine's memory
  // (8 TiB): the lazy allocator would promise the second one.
  const struct {
    long n1, n2, n3;
    const char* says;
  } cases[] = {{1L << 30, 1L << 30, 1L << 30, "(1073741824 x 1073741824 x 1073741824 items"},
               {1L << 20, 1L << 10, 1L << 10, "(1048576 x 1024 x 1024 items, 8.19e+03 GB)"}};
  // The first case asks for 2^90 items, more than 64 bits can count. The second asks for 2^40
  // reals, 2^43 bytes, which is 8192 GB of 2^30 bytes and prints as 8.19e+03.
  for (const auto& c : cases) {
    rt::Array<double> a;
    try {
      AMEMRP3(a, c.n1, c.n2, c.n3, "HUGE", "Aloka");
      FAIL() << "the run should have stopped";
    } catch (const rt::RunStop& s) {
      EXPECT_NE(s.status, 0);
      EXPECT_NE(s.message.find("Aloka: MEMORY FOR HUGE CANNOT BE ALLOCATED " + std::string(c.says)),
                std::string::npos)
          << s.message;
    }
    EXPECT_FALSE(a.allocated());
    // The log line leaves out the extents that the stop message adds. It is read without a flush,
    // so it must already be on disk when the exception arrives.
    EXPECT_EQ(lines(readFile("run.mem")).at(0), "Aloka: MEMORY FOR HUGE CANNOT BE ALLOCATED");
    rt::closeAll();
    std::filesystem::remove("run.mem");
    rt::open(3, "run.mem");
  }
}

TEST_F(MemoryLog, NegativeSizeGivesEmptyArrayAndZeroCount) {
  rt::Array<int> a;
  // A negative extent counts as zero: the array is allocated but has no elements, and the record
  // shows 0 bytes instead of -20.
  AMEMIP1(a, -5, "NEG", "o");
  EXPECT_TRUE(a.allocated());
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(log()[1].substr(46, 14), "   0.00  bytes");
}

TEST_F(MemoryLog, RecordArraysReleaseTheirComponentsFirst) {
  rt::Array<GaussMacroRecord> g;
  AMEMGAUSSDATAP1(g, 3, "GaussMacro", "GaussMacro");
  EXPECT_FALSE(g(2).GAUSSMICRO.allocated());
  AMEMR1P1(g(2).GAUSSMICRO, 4, "GaussMacro(i)%GaussMicro", "PostProceso");
  // Allocated directly on the array, so it adds no record to the log. The release below must free
  // it along with the outer records, and its own line covers just those: 3 x 4 = 12 bytes.
  g(2).GAUSSMICRO(3).REDATA.allocate(10);
  DMEMGAUSSDATAP1(g, "GaussMacro", "GaussMacro");
  EXPECT_FALSE(g.allocated());
  const auto l = log();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[1].substr(46, 14), "  12.00  bytes");  // 4 bytes a record
  EXPECT_EQ(l[2].substr(46, 14), "  16.00  bytes");
  EXPECT_EQ(l[3].substr(46, 14), " -12.00  bytes");
  rt::Array<SingleArrayRecord> never;
  DMEMR1P1(never, "TANCOMP", "tensortangente");
  EXPECT_EQ(log().back(), "tensortangente: MEMORY FOR TANCOMP CANNOT BE DEALLOCATED");
}

// Shell records as the shell program declares them: fields zero by default.
struct ShellElement {
  double area = 0.0;
  int flag = 0;
  rt::Array<double> BFACT;
};
// The 300 bytes expected for three of these are 100 each, 4 for n and 96 for t. Sizeof would
// typically give 104, with padding before the doubles.
struct Layer {
  int n = 0;
  double t[12] = {};
};
struct WithList {
  rt::Array<int> ELEMS, ELEMENTS, ID_CMAT, EL_NLAY, ID_ELEM;
  rt::Array<double> J_RHS;
  int NLINES = 0;
};

TEST_F(MemoryLog, ShellRecordsAndCountOnlyEntries) {
  rt::Array<ShellElement> e;
  // With 0 as third argument each record gets a 6 x 3 BFACT and counts 148 + 72 bytes, 440 for
  // two. With 2, as for large below, BFACT stays unallocated and two records count 296.
  AMEMDATABASE5(e, 2, 0, "VBAS5sh", "DKTOPTAllocateDB_4_5");
  ASSERT_TRUE(e(2).BFACT.allocated());
  EXPECT_EQ(e(2).BFACT.extent(1), 6);
  EXPECT_EQ(e(2).BFACT.extent(2), 3);
  rt::Array<ShellElement> large;
  AMEMDATABASE5(large, 2, 2, "VBAS5sh", "o");
  EXPECT_FALSE(large(1).BFACT.allocated());
  rt::Array<Layer> z;
  AMEMAUXZ(z, 3, "CDmanx", "o");

  rt::Array<WithList> w(2);
  w(1).ELEMS.allocate(5);
  w(2).ELEMENTS.allocate(2);
  w(1).ID_CMAT.allocate(1);
  w(2).ID_ELEM.allocate(3);
  w(1).J_RHS.allocate(6);
  w(1).NLINES = 2;
  w(2).NLINES = 1;
  // The arrays inside w are allocated directly and leave the total alone, so from here on the
  // difference comes from the four count-only calls: 52 + 120 + 32 + 1184 = 1388 bytes.
  const std::int64_t before = memst.total;
  CMEMMEMBBENDING(w, 1, "TotElem_mb");    // 32 + 4*5
  CMEMLOADINGFASES(w, "J_FASE");          // 16 + 52*2
  CMEMTCMAT(w, "StrucMATC");              // 16 + 4*4
  CMEMBUNDARYCOND_INFO(w, 2, "BC_Data");  // 32 + 20*2*6 + 288*3 + 8*6
  const auto l = log();
  EXPECT_EQ(l[1].substr(46, 14), " 440.00  bytes");  // 148 + 72 a record
  EXPECT_EQ(l[2].substr(46, 14), " 296.00  bytes");
  EXPECT_EQ(l[3].substr(46, 14), " 300.00  bytes");
  EXPECT_EQ(memst.total - before, 52 + 120 + 32 + (32 + 240 + 864 + 48));
  EXPECT_EQ(l.back().substr(13, 26), std::string(19, ' ') + "BC_Data");
}

TEST_F(MemoryLog, OverflowingFieldsShowAsterisks) {
  // Written with two decimals, -5000.00 takes 8 characters, one more than the 7 columns of the
  // number.
  memst.total = -5000;  // a total below -999.99 bytes cannot be shown
  MEMCTR(0, "X");
  EXPECT_EQ(log()[1].substr(62, 7), "*******");
}

}  // namespace
}  // namespace zelk::test
