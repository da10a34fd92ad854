// The plane restart file: a saved state comes back whole in a new run of the
// same data file, which goes on where the saved run stood; a file that
// cannot be read whole ends the run.
#include <filesystem>
#include <string>
#include <vector>

#include "core/free_read.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/loads/loads2d.h"
#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

std::string card(int repeat, double factor) {
  return std::to_string(repeat) + " " + std::to_string(factor) +
         " 0.0 0.1 10 0 0 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

const std::string kCase =
    "LOAD CASE\n1 1\n1 4 1 0 0 0 0 0 0 0\n5\n10.0 -20.0\n6\n0 0\nNO HEAT\n"
    "2 0\n1 11 0.0 0.0\n4 11 0.0 0.0\n0\n0\n";

struct Restart2D : Plane2D {
  std::string data = twoQuadModel() + "1\n" + kCase + card(3, 0.5) + card(1, 0.25);

  // What the driver does before the load cases: model, tables, last case.
  void prepare(const char* restart) {
    begin(data, {6, 2, 2, 2, 1}, "MEC2D", restart);
    ASSERT_EQ(read(), 0) << message();
    ALLOCAUNO_V2D();
    FreeRead rd(1, "last load case record");
    ctl->ILAST = rd.integer();
  }
  // Starts a new run of the same data file from the restart file.
  int restore(std::string* msg = nullptr) {
    rt::resetChannels();
    resetPlaneState();
    prepare("START2");
    return runEnds(
        [] {
          int task = 0;
          SAVE_START_V2D(task);
        },
        msg);
  }
  // The first increment of the case, then a save as the driver makes it.
  void firstIncrementSaved() {
    prepare("START1");
    ZERO_V2D();
    ctl->ISTAGE = 1;
    LOADPS_V2D();
    INPU3_V2D(loadCaseTitle2D());
    ctl->IINCS = 1;
    TERMEC_V2D(1);
    ASSERT_EQ(INCREM_V2D(), 0);
    mdl.TDISP(3, 1) = 0.125;
    mdl.TREACM(2, 2) = -7.0;
    m2d.FIBUCK(2, 1, 4) = 0.5;  // fibre-buckling data changed by the analysis
    // Fixed-size tables of which only leading rows are in use.
    mdl.NPM(2, 1) = 3;
    mdl.NPM(2, 2) = 5;
    mdl.FLEC(3, 2) = 0.75;
    db2d.VB1_V2D.fill(2.5);
    BASE1_V2D(2, 1, 2, 1, 1, 1);
    TERMEC_V2D(2);
    int counter = 1;
    SAVE_START_V2D(counter);
    EXPECT_EQ(counter, 0);
  }
};

TEST_F(Restart2D, ResumedRunGoesOnWithTheStateAndCardOfTheSave) {
  firstIncrementSaved();
  std::string msg;
  ASSERT_EQ(restore(&msg), 0) << msg;
  EXPECT_EQ(ctl->ISTAG1, 1);
  EXPECT_EQ(ctl->INCR1, 2);
  EXPECT_EQ(ctl->ILASTI, 4);
  EXPECT_DOUBLE_EQ(mdl.TDISPM(3, 1), 0.125);
  EXPECT_DOUBLE_EQ(mdl.TREACM(2, 2), -7.0);
  EXPECT_DOUBLE_EQ(m2d.FIBUCK(2, 1, 4), 0.5);
  ASSERT_EQ(mdl.NPM.extent(1), 500);
  EXPECT_EQ(mdl.NPM(2, 1), 3);
  EXPECT_EQ(mdl.NPM(2, 2), 5);
  EXPECT_EQ(mdl.NPM(3, 1), 0);
  ASSERT_EQ(mdl.FLEC.extent(1), 5000);
  EXPECT_DOUBLE_EQ(mdl.FLEC(3, 2), 0.75);
  BASE1_V2D(2, 1, 2, 1, 1, 0);
  EXPECT_DOUBLE_EQ(db2d.VB1_V2D(1), 2.5);
  EXPECT_EQ(ctl->NFIXN, 2);
  EXPECT_EQ(mdl.NOFIXM(2), 4);
  EXPECT_EQ(ctl->IPASS, 1);  // the elastic matrices are formed again
  EXPECT_NE(listing().find("####---> RESTART   Nro.:"), std::string::npos);

  // The card in force (repeat count 3) serves increments 2 and 3; the next
  // card is read at increment 4, and the data file ends after it.
  std::vector<double> factors;
  for (ctl->IINCS = ctl->INCR1; ctl->IINCS <= ctl->ILASTI + 1; ++ctl->IINCS) {
    TERMEC_V2D(1);
    if (INCREM_V2D() == 1) break;
    factors.push_back(ctl->DFACT);
    TERMEC_V2D(2);
  }
  EXPECT_EQ(factors, (std::vector<double>{0.5, 0.5, 0.25}));
  EXPECT_DOUBLE_EQ(ctl->FACTA, 0.5 + 1.25);
}

TEST_F(Restart2D, DynamicCaseIsOverAfterItsSteps) {
  firstIncrementSaved();
  // Saved again at step 3 of a dynamic case of 10 steps whose header count is 2.
  rt::resetChannels();
  ctl->IDINA = 0;
  ctl->IINCS = 3;
  c2d.NINCC = 2;
  ctl->ILASTI = 10;
  rt::open(1, "model.dts", {rt::Status::Old});
  rt::open(2, "listing.sal", {rt::Status::Unknown});
  int counter = 1;
  SAVE_START_V2D(counter);
  std::string msg;
  ASSERT_EQ(restore(&msg), 0) << msg;
  EXPECT_EQ(ctl->ISTAG1, 1);
  EXPECT_EQ(ctl->INCR1, 4);
  // At the last step the next case begins.
  rt::resetChannels();
  ctl->IINCS = 10;
  rt::open(1, "model.dts", {rt::Status::Old});
  rt::open(2, "listing.sal", {rt::Status::Unknown});
  SAVE_START_V2D(counter = 1);
  ASSERT_EQ(restore(&msg), 0) << msg;
  EXPECT_EQ(ctl->ISTAG1, 2);
  EXPECT_EQ(ctl->INCR1, 1);
}

TEST_F(Restart2D, FileThatCannotBeReadWholeEndsTheRun) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* expect;
  };
  const std::vector<Case> cases = {
      {"missing", [] { std::filesystem::remove("fort.7"); }, "RESTART FILE NOT FOUND"},
      {"empty", [] { testsupport::writeFile("fort.7", ""); }, "RESTART FILE ENDS BEFORE ITS LAST RECORD"},
      {"cut short",
       [] {
         const std::string bytes = readFile("fort.7");
         testsupport::writeFile("fort.7", bytes.substr(0, bytes.size() / 2));
       },
       "RESTART FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::resetChannels();
    resetPlaneState();
    firstIncrementSaved();
    rt::resetChannels();
    c.spoil();
    std::string msg;
    EXPECT_NE(restore(&msg), 0);
    EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
  }
}

}  // namespace
}  // namespace zelk::test2d

#include "plane2d/ver2d.h"

namespace zelk::test2d {
namespace {

// A run resumed inside a case whose next increment lies beyond NINCM stops:
// the card of that increment would otherwise be read as the next case's loads.
TEST_F(Restart2D, IncrementBeyondTheLimitStopsTheDriver) {
  firstIncrementSaved();
  rt::resetChannels();
  resetPlaneState();
  begin(data, {6, 2, 2, 2, 1}, "MEC2D", "START2");
  RunRecords R;
  for (auto [slot, v] :
       std::initializer_list<std::pair<int, int>>{{1, 1}, {3, 1}, {4, 1}, {7, 2}, {8, 8}, {14, 5}})
    R.RUNCON(slot) = v;
  R.HEAD[1] = rt::fpad("MEC2D", 64);
  R.HEAD[2] = rt::fpad("START2", 64);
  for (auto [slot, v] : std::initializer_list<std::pair<int, int>>{
           {6, 6}, {7, 2}, {8, 2}, {9, 2}, {10, 1}, {12, 2}, {13, 1}, {15, 1}, {25, 8}, {26, 1}})
    R.CTRL(slot) = v;
  R.FILES[21] = rt::fpad("model.mec.sal", 64);
  std::string msg;
  EXPECT_NE(runEnds([&] { VER2D(R); }, &msg), 0);
  EXPECT_NE(msg.find("Numero de incrementos supera"), std::string::npos) << msg;
}

}  // namespace
}  // namespace zelk::test2d
