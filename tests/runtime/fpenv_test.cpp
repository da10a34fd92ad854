/*
 * Checks how a run ends on a floating-point trap or a stop, then the text and clock helpers. The
 * trap tests count on traps being on and denormals being flushed when they begin, and a test that
 * changes either must put it back for those after it. Each trapping statement runs in the child
 * process of EXPECT_EXIT, so the test program itself lives on.
 */
#include "runtime/fpenv.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>

#include "runtime/channels.h"
#include "runtime/clock.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "support/scratch_dir.h"

namespace rt = zelk::rt;
using zelk::testsupport::readFile;
using zelk::testsupport::ScratchDir;

namespace {

// Volatile makes the operations below happen at run time; a compiler could otherwise fold or drop
// them and nothing would trap.
volatile double zero = 0.0;
volatile double huge = 1e300;

TEST(FpEnvironment, TrapsEndTheRunWithStatusThree) {
  // The pattern is matched against the child's error output, and the status must be 3 as well.
  EXPECT_EXIT(
      {
        volatile double x = 1.0 / zero;
        (void)x;
      },
      ::testing::ExitedWithCode(3), "floating-point exception: division by zero");
  EXPECT_EXIT(
      {
        volatile double x = huge * huge;
        (void)x;
      },
      ::testing::ExitedWithCode(3), "overflow");
  EXPECT_EXIT(
      {
        volatile double x = zero / zero;
        (void)x;
      },
      ::testing::ExitedWithCode(3), "invalid operation");
}

TEST(FpEnvironment, TrapKeepsWhatWasWritten) {
  ScratchDir dir;
  EXPECT_EXIT(
      {
        rt::open(2, "listing.txt");
        rt::writeRecord(2, "before the trap");
        volatile double x = 1.0 / zero;
        (void)x;
      },
      ::testing::ExitedWithCode(3), "division by zero");
  // The child wrote the file without closing it, so the record is here only if the trap's exit
  // flushed it.
  EXPECT_EQ(readFile("listing.txt"), "before the trap\n");
}

TEST(FpEnvironment, GuardTurnsTrapsOffAndBack) {
  {
    rt::FpTrapsOff off;
    volatile double x = zero / zero;
    EXPECT_TRUE(std::isnan(x));
  }
  EXPECT_EXIT(
      {
        volatile double x = 1.0 / zero;
        (void)x;
      },
      ::testing::ExitedWithCode(3), "division by zero");
  // denormals are flushed to zero
  volatile double tiny = 1e-300;
  // The product, 1e-320, is below the smallest normal double (about 2.2e-308) but could be held as
  // a denormal, so an exact zero proves the flushing.
  EXPECT_EQ(tiny * 1e-20, 0.0);
}

// A thread of an element loop computes with the settings of the thread that
// started the loop (here flush-to-zero), and gets its own back after.
TEST(FpEnvironment, AdoptedSettingsHoldForTheirScopeOnly) {
  const rt::FpSettings caller = rt::FpSettings::current();
  volatile double tiny = 1e-300;
  {
    rt::FpTrapsOff off;
    // Clears the flush-to-zero and denormals-are-zero bits, making this thread differ from
    // `caller`.
    _mm_setcsr(_mm_getcsr() & ~0x8040u);  // this thread's own: gradual underflow
    EXPECT_GT(tiny * 1e-20, 0.0);
    {
      const rt::AdoptFpSettings adopted(caller);
      EXPECT_EQ(tiny * 1e-20, 0.0);
    }
    EXPECT_GT(tiny * 1e-20, 0.0);
    // Undoes the direct register change with the value taken at the start, so the last check finds
    // flushing on.
    _mm_setcsr(caller.csr);
  }
  EXPECT_EQ(tiny * 1e-20, 0.0);
}

TEST(Stop, FlushesClosesAndCarriesTheStatus) {
  ScratchDir dir;
  rt::open(2, "out.txt");
  rt::writeRecord(2, "last words");
  try {
    rt::stop(4, "zelk: stopped");
  } catch (const rt::RunStop& s) {
    EXPECT_EQ(s.status, 4);
    EXPECT_EQ(s.message, "zelk: stopped");
  }
  // No close was called here: stop itself closed the unit before the exception arrived.
  EXPECT_FALSE(rt::isOpen(2));
  EXPECT_EQ(readFile("out.txt"), "last words\n");
}

TEST(Text, FixedLengthSemantics) {
  EXPECT_EQ(rt::fpad("abc", 5), "abc  ");
  EXPECT_EQ(rt::fpad("abcdef", 4), "abcd");
  EXPECT_EQ(rt::rtrim("ab c  "), "ab c");
  EXPECT_EQ(rt::rtrim("   "), "");
  EXPECT_TRUE(rt::feq("SOLID", "SOLID     "));
  EXPECT_FALSE(rt::feq("SOLID", " SOLID"));
  // Positions count from 1, which leaves 0 to mean not found.
  EXPECT_EQ(rt::findLast("plate.v1.dts", '.'), 9u);
  EXPECT_EQ(rt::findFirst("plate", '.'), 0u);
  EXPECT_EQ(rt::upper("Shell3"), "SHELL3");
  EXPECT_EQ(rt::f32(0.1), static_cast<double>(0.1f));
  for (const char* bad : {"", "+", ".", "1e", "1.5x", "--1", "e5", "1e400", "nan", "inf"}) {
    EXPECT_FALSE(rt::parseNumber(bad).has_value()) << bad;
  }
  // A sign after the digits starts an exponent without a letter: 1.5 times 10 to the 3.
  EXPECT_EQ(rt::parseNumber("1.5+3"), 1500.0);
  EXPECT_EQ(rt::parseNumber("-2D-1"), -0.2);
  // Too small becomes zero, while the too large 1e400 above is refused.
  EXPECT_EQ(rt::parseNumber("1e-400"), 0.0);
  EXPECT_EQ(rt::getenvFixed("ZELK_SURELY_UNSET_VARIABLE", 3), "   ");
}

TEST(Clock, WallSecondsAdvance) {
  double a = rt::wallSeconds();
  int h = -1, m = -1, s = -1;
  rt::timeOfDay(h, m, s);
  EXPECT_GE(rt::wallSeconds(), a);
  // A second of 60 allows for a leap second.
  EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s <= 60);
}

}  // namespace
