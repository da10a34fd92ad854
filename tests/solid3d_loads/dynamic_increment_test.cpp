// Resampling of a record onto the time steps, the per-step factors of a
// load history, and the increment card's repeat count.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/loads/loads.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

struct ResampleCase {
  const char* name;
  std::vector<double> t, x;
  double dtime;
  int tableLength, steps;
  std::vector<double> expected;  // steps + 1 values
};

TEST(Resampling, LinearOntoTimeSteps) {
  const std::vector<ResampleCase> cases = {
      // Halving the record's interval: points and midpoints of a triangle pulse.
      {"finer", {0, 0.1, 0.2}, {0, 1, 0}, 0.05, 5, 4, {0, 0.5, 1, 0.5, 0}},
      // Same step as the record: its own values.
      {"same", {0, 1, 2, 3}, {2, 4, 8, 16}, 1.0, 4, 3, {2, 4, 8, 16}},
      // A step longer than the record's interval passes several points: at
      // t = 0.5 the value lies on 0.3..1.0 (3 + 0.2 / 0.7), not on an
      // interval left behind.
      {"coarser", {0, 0.1, 0.2, 0.3, 1.0}, {0, 1, 2, 3, 4}, 0.25, 3, 2, {0, 2.5, 3 + 0.2 / 0.7}},
      // Beyond the last record time the rest stays 0.
      {"past the end", {0, 1}, {1, 3}, 0.5, 5, 4, {1, 2, 3, 0, 0}},
      // Table rows of 1 give the first step its value at its end, the later
      // steps nothing (a stage with an accelerogram refuses such rows).
      {"length one", {0, 1}, {5, 7}, 0.5, 1, 3, {5, 6, 0, 0}},
      // Four record points per step: the value at each step time.
      {"four per step",
       {0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2},
       {0, 1, 4, 9, 16, 25, 36, 49, 64},
       1.0,
       2,
       2,
       {0, 16, 64}},
  };
  for (const ResampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    mdl.reset();
    ctl->reset();
    mdl.TC.allocate(5000);
    std::vector<double> x(5000, 0.0), f(5000, 0.0);
    for (std::size_t i = 0; i < c.t.size(); ++i) mdl.TC(i + 1) = c.t[i], x[i] = c.x[i];
    ctl->DTIME = c.dtime;
    ctl->NTABL = c.tableLength;
    ctl->NSTEP = c.steps;
    int np = static_cast<int>(c.t.size());
    INTERP_V3D(np, x.data(), f.data());
    EXPECT_EQ(np, c.steps + 1);
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NEAR(x[i], c.expected[i], 1e-12) << "step " << i;
  }
  mdl.reset();
  ctl->reset();
}

// Runs in a fresh directory with the given data file on channel 1.
struct DataFileDir : ::testing::Test {
  testsupport::ScratchDir dir{"zelk-loads"};
  void SetUp() override {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    db3d.reset();
  }
  void TearDown() override {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    db3d.reset();
  }
  void data(const std::string& text) {
    std::ofstream("case.dts") << text;
    rt::open(1, "case.dts");
    rt::open(2, "case.mec.sal");
  }
};

TEST_F(DataFileDir, RepeatCountGovernsThatManyIncrements) {
  // Card 1: 3 increments of 0.5; card 2: 0 (every later increment) of 0.25.
  // 16 internal-variable switches follow the 4 GiD switches.
  std::string tail = " 2 0 0.0 0 0 0  0 0 0 0 ";
  for (int i = 0; i < 16; ++i) tail += " 0";
  tail += "\n";
  data("3 0.5 1.0 0.001 10  0 0 0 0" + tail + "0 0.25 1.0 0.001 10  0 0 0 0" + tail);
  ctl->LREC2 = 16;
  ctl->ICOUPF = 1;
  ctl->ISTAGE = 1;
  const std::vector<double> factor = {0.5, 1.0, 1.5, 1.75, 2.0, 2.25};
  for (int inc = 1; inc <= 6; ++inc) {
    ctl->IINCS = inc;
    ASSERT_EQ(INCREMV3D(), 0) << "increment " << inc;
    EXPECT_DOUBLE_EQ(ctl->FACTA, factor[inc - 1]) << "increment " << inc;
    EXPECT_DOUBLE_EQ(ctl->TREAL, inc * 1.0);
  }
  // The second card governs on; the file's end is never reached.
  ctl->IINCS = 7;
  EXPECT_EQ(INCREMV3D(), 0);
}

// The control data of an increment in the listing, field by field, with the
// point pairs of an arc-length type 6 card read from the pair file.
TEST_F(DataFileDir, IncrementEchoWithItsPointPairs) {
  std::string card = "1 0.5 2.0 0.001 10  0 3 0 0  2 6 0.25 2 3 1  0 0 0 0";
  for (int i = 0; i < 16; ++i) card += " 0";
  data(card + "\n");
  std::ofstream("case.arc") << "4 7\n11 2\n";
  ctl->FILES[6] = rt::fpad("case.arc", 64);
  ctl->LREC2 = 16;
  ctl->ICOUPF = 1;
  ctl->ISTAGE = 1;
  ctl->IINCS = 1;
  ASSERT_EQ(INCREMV3D(), 0);
  rt::flushAll();
  std::vector<std::string> l;
  {
    std::ifstream in("case.mec.sal");
    for (std::string s; std::getline(in, s);) l.push_back(s);
  }
  const std::string two = "  ";
  const std::vector<std::string> expected = {
      std::string(80, '='),
      "  NUMERO DE CARGA    1  TIEMPO REAL CALCULO   2.00  NUMERO DE INCREMENTO    1",
      "  FACTOR DE CARGA       =   0.50000" + two,
      "  TOLERANCIA            =   0.00100" + two + "  MAX. Nr. ITERACIONES  =   10",
      "",
      "  COD. SALIDA INICIAL   =    0" + two + "  COD. DE SALIDA FINAL  =    3",
      "",
      "  ALGORITMO DE SOLUCION =    2" + two + "  TIPO DE ARC-LENGTH    =    6",
      "",
      "  LONGITUD DE ARCO      =  0.250000E+00" + two + "  NODO y GRAD. DE LIB   =   2,    3",
      "",
      "  POST-PROC EN FEMVIEW  =    1" + two + "  LARGE =    0   " + " ISIME =    0" + two + " IDINA =    0",
      "0  PARES DE PUNTOS ARC-LENGTH",
      "     4     7",
      "    11     2",
  };
  // The time-stamp line comes first.
  ASSERT_EQ(l.size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(l[i + 1], expected[i]) << "line " << i + 2;
}

TEST_F(DataFileDir, EndOfDataWhereACardIsDueEndsTheStage) {
  data("");
  ctl->LREC2 = 16;
  ctl->ICOUPF = 1;
  ctl->IINCS = 1;
  EXPECT_EQ(INCREMV3D(), 1);
}

TEST_F(DataFileDir, NonNumericCardFieldStopsNamingTheRecord) {
  data("2 0.5 abc 0.001 10 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  ctl->LREC2 = 16;
  ctl->ICOUPF = 1;
  ctl->IINCS = 1;
  ctl->ISTAGE = 2;
  try {
    INCREMV3D();
    FAIL() << "no stop";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.message.find("increment card of stage 2"), std::string::npos) << s.message;
    EXPECT_NE(s.message.find("abc"), std::string::npos) << s.message;
  }
}

TEST_F(DataFileDir, CyclicDecompositionFindsFlatStretches) {
  struct Case {
    const char* name;
    std::vector<double> history;
    int segments;
    std::vector<int> cycles;
    std::vector<double> level;  // maximum = minimum of each segment
  };
  const std::vector<Case> cases = {
      {"one level", {0, 2, 2, 2, 2}, 1, {2}, {2}},
      {"two levels", {0, 2, 2, 2, 5, 5, 5}, 2, {1, 1}, {2, 5}},
      {"below the threshold", {0, 5e-5, 5e-5, 5e-5}, 1, {0}, {0}},
  };
  data("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto* a : {&mdl.ICMAX, &mdl.ICMIN, &mdl.LPERIOD, &mdl.RCARGA}) a->allocate(5000);
    mdl.NC.allocate(5000);
    int nseg = 1, npeak = 0;
    const std::size_t n = c.history.size();
    for (std::size_t i = 2; i <= n; ++i) {
      const double cur = c.history[i - 1] - c.history[i - 2];
      const double prev = i > 2 ? c.history[i - 2] - c.history[i - 3] : c.history[0];
      LOADPRCSM(cur, prev, c.history[i - 2], nseg, i == n ? 1.0 : 0.0, static_cast<int>(i), npeak, 0.01);
    }
    ASSERT_EQ(nseg, c.segments);
    for (int k = 1; k <= nseg; ++k) {
      EXPECT_EQ(mdl.NC(k), c.cycles[k - 1]);
      EXPECT_DOUBLE_EQ(mdl.ICMAX(k), c.level[k - 1]);
      EXPECT_DOUBLE_EQ(mdl.ICMIN(k), c.level[k - 1]);
    }
  }
}

}  // namespace
}  // namespace zelk
