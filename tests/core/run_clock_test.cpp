#include "core/run/run_clock.h"

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace zelk::test {
namespace {

class Clock : public CoreTest {};

TEST_F(Clock, FirstReadingIsZeroAndLaterOnesGrow) {
  double t0 = -1, t1 = -1;
  TIMUSE(t0);
  EXPECT_EQ(t0, 0.0);
  TIMUSE(t1);
  EXPECT_GE(t1, 0.0);
}

TEST_F(Clock, CputimAddsIntervalsToBothSums) {
  CPUTIM(1.0, 3.5);
  CPUTIM(4.0, 4.25);
  EXPECT_EQ(ctl->TTOTAL, 2.75);
  EXPECT_EQ(ctl->TSUM2, 2.75);
}

TEST_F(Clock, FirstProgressLineShowsZeros) {
  MAKINA("Write_time__CMD");
  EXPECT_EQ(console(), " CPU: 0: 0: 0  STAGE: 0  STEP:   0  ITER:   0  RATIO: 0.00E+00 REMAX: 0.00E+00");
}

TEST_F(Clock, ProgressLineFieldsAndOverprint) {
  // A start time in the future makes the elapsed time known: 100 h 2 min 3 s
  // before now is shown as a negative time would be, so use a past start.
  ctl->TSTART = -(100 * 3600.0 + 2 * 60 + 3.5);
  ctl->ISTAGE = 3;
  ctl->IINCS = 12;
  ctl->IITER = 7;
  ctl->RATIO = 1.234e-3;
  ctl->REMAX = 9.999e98;
  MAKINA("Write_time__CMD");
  MAKINA("Write_time__CMD");
  const std::string line = " CPU:**: 2: 3  STAGE: 3  STEP:  12  ITER:   7  RATIO: 0.12E-02 REMAX: 0.10+100";
  EXPECT_EQ(console(), line + "\r" + line);
}

TEST_F(Clock, MultiscaleRunWritesASecondRecordOverTheFirst) {
  ctl->IMICRO = 1;
  ctl->ISTAGE = 1;
  ctl->IINCS = 2;
  ctl->IITER = 3;
  ctl->IELEM_MICRO = 4512;
  ctl->IGAUS_MICRO = 8;
  ctl->ITER_MICRO = 15;
  MAKINA("Write_time__CMD");
  const std::string out = console();
  const std::size_t cr = out.rfind('\r');
  ASSERT_NE(cr, std::string::npos);
  EXPECT_EQ(out.substr(cr + 1),
            " STAGE: 1 STEP:   2 ITER:  3 Elem:  4512 Gauss: 8 Itermicro: 15" + std::string(16, ' '));
}

TEST_F(Clock, TimeStampInTheListing) {
  rt::open(2, "run.mec.sal");
  ctl->LURES = 2;
  MAKINA("Write_time_file");
  MAKINA("Write_time_nope");  // any other text writes nothing
  rt::flush(2);
  EXPECT_EQ(readFile("run.mec.sal"), " -->>> TIEMPO   0.0000000E+00               HORA:   0: 0: 0\n");
  EXPECT_EQ(console(), "");
}

}  // namespace
}  // namespace zelk::test
