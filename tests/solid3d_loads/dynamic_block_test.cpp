// A dynamic stage's block of the dynamic data file: the record, the per-step
// factor increments of a load-history table, the output flags, the tables
// cleared for a later stage, and cyclic segments read from the file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "solid3d/loads/loads_internal.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

class DynamicBlock : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"zelk-din"};
  void SetUp() override {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    ctl->FILES[5] = "case.din";
    ctl->IDINA = 1;
    rt::open(2, "case.mec.sal");
  }
  void TearDown() override {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
  }
  void din(const std::string& text) { std::ofstream("case.din") << text; }
  static rt::RunStop readStage(int stage) {
    ctl->ISTAGE = stage;
    try {
      readDynamicBlock();
    } catch (const rt::RunStop& s) {
      return s;
    }
    return rt::RunStop(-1, "");
  }
};

// The table holds total factors; each step gets the difference to the row
// before. With output interval 4 and 10 steps, steps 1, 4 and 8 are flagged.
// Stage 2 reads the next block and keeps nothing of stage 1's table.
TEST_F(DynamicBlock, LoadHistoryGivesStepIncrementsAndFlags) {
  din("0 0.01 3 10 1 0.1 0.2 0.25 0.5 0 0.0 2.5 0.0 0.0 4\n0.5 0.0\n1.5 2.0\n1.0 3.0\n"
      "0 0.02 1 3 1 0.0 0.0 0.25 0.5 0 0.0 1.0 0.0 0.0 0\n2.0 0.0 1\n");
  ASSERT_EQ(readStage(1).status, -1);
  EXPECT_EQ(ctl->ILASTI, 10);
  EXPECT_EQ(ctl->DTIME, 0.01);
  EXPECT_EQ(ctl->RAYLM, 0.1);
  EXPECT_EQ(ctl->RAYLK, 0.2);
  EXPECT_EQ(ctl->CYCLE, 2.5);
  const std::vector<double> dm = {0.5, 1.0, -0.5, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<double> dt = {0.0, 2.0, 1.0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(mdl.FACTDM(i), dm[i - 1]) << "step " << i;
    EXPECT_EQ(mdl.FACTDT(i), dt[i - 1]) << "step " << i;
    EXPECT_EQ(mdl.FLEC(i, 3), (i == 1 || i == 4 || i == 8) ? 1.0 : 0.0) << "step " << i;
  }

  ASSERT_EQ(readStage(2).status, -1);
  EXPECT_EQ(ctl->ILASTI, 3);
  EXPECT_EQ(ctl->DTIME, 0.02);
  EXPECT_EQ(ctl->CYCLE, 3.5);
  // One row of three columns: its own flag, nothing left of stage 1.
  const double m2[3] = {2.0, 0.0, 0.0};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(mdl.FACTDM(i), m2[i - 1]) << "step " << i;
    EXPECT_EQ(mdl.FLEC(i, 1), m2[i - 1]) << "step " << i;
    EXPECT_EQ(mdl.FLEC(i, 3), i == 1 ? 1.0 : 0.0) << "step " << i;
  }
}

TEST_F(DynamicBlock, CyclicSegmentsReadFromTheFile) {
  ctl->ICYCL = 1;
  ctl->ILASTI = 4;
  din("0 0.01 0 6 1 0.0 0.0 0.25 0.5 1 0.0 0.0 0.01 10.0 1\n2\n3 1.0 -1.0 10\n5 2.0 -2.0 20\n");
  ASSERT_EQ(readStage(1).status, -1);
  ASSERT_EQ(ctl->NSEGM, 2);
  const int nc[2] = {3, 5};
  const double mx[2] = {1.0, 2.0}, mn[2] = {-1.0, -2.0}, per[2] = {10, 20};
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(mdl.NC(k), nc[k - 1]);
    EXPECT_EQ(mdl.ICMAX(k), mx[k - 1]);
    EXPECT_EQ(mdl.ICMIN(k), mn[k - 1]);
    EXPECT_EQ(mdl.LPERIOD(k), per[k - 1]);
  }
  EXPECT_EQ(ctl->ILASTI, 6);
  // The fatigue norm holds every step, not only the load record's increments.
  EXPECT_GE(static_cast<long>(mdl.NORMA_FAT.size()), 6);
}

TEST_F(DynamicBlock, ShortOrOversizedBlocksStopNamingTheRecord) {
  struct Case {
    const char* name;
    int icycl;
    std::string text;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"segment list cut short", 1, "0 0.01 0 6 1 0.0 0.0 0.25 0.5 1 0.0 0.0 0.01 10.0 1\n2\n3 1.0 -1.0 10\n",
       "end of file in segment records of stage 1"},
      {"no segment", 1, "0 0.01 0 6 1 0.0 0.0 0.25 0.5 1 0.0 0.0 0.01 10.0 1\n0\n", "segment count 0"},
      {"table beyond the rows", 0, "0 0.01 5001 10 1 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n",
       "table length 5001"},
      {"steps beyond the rows", 0, "0 0.01 1 5000 1 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n1.0 0.0\n",
       "step count 5000"},
      {"table cut short", 0, "0 0.01 3 3 1 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 0\n1.0 0.0 1\n2.0 0.0\n",
       "end of file in load-history table of stage 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::close(16);
    mdl.reset();
    ctl->ICYCL = c.icycl;
    din(c.text);
    const rt::RunStop s = readStage(1);
    EXPECT_GT(s.status, 0);
    EXPECT_NE(s.message.find(c.says), std::string::npos) << s.message;
    EXPECT_NE(s.message.find("case.din"), std::string::npos) << s.message;
  }
}

}  // namespace
}  // namespace zelk
