// Runs stopped anywhere inside a stage whose increment cards serve several
// increments each, resumed with "START2": the resumed run takes the cards up
// where the stopped one left them and ends as the run that never stopped,
// every increment once in the listing, the history curve and the GiD file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/page_files.h"
#include "e2e/run_zelk.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/listing_compare.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

std::string repeatCard(int repeat, const std::string& factor) {
  std::string s = std::to_string(repeat) + " " + factor + " 1.0 1e-10 10 0 1 0 0 2 0 0.0 0 0 0 1 0 0 0";
  for (int i = 0; i < 16; ++i) s += " 0";
  return s + "\n";
}

// The unit cube (E = 1000, Poisson's ratio 0) pulled by f on each top node
// in one stage of six increments served by three cards: 3 x 0.1, 1 x 0.2,
// 2 x 0.05. Text GiD files; a curve of the top corner's z displacement.
struct CardsModel {
  int nincm = 9;              // one digit, as the stops' limits: the resume changes no byte count
  std::string card2 = "0.2";  // a typo here stops the run where card 2 is read
  bool endAfterCard1 = false;
  const char* restart = "START1";

  std::string text() const {
    std::string d = cubeModel("Cards of several increments", nincm, 1000.0, 0.0);
    d.replace(d.find(" 0 2 0 0 1 0 0 0\n"), 17, " 0 2 0 2 1 0 0 0\n");  // IECHO 2
    d.replace(d.find("START1"), 6, restart);
    d.replace(d.find("CURV,    0\n"), 11, "CURV,    1\nTOP UZ\nX-IINCS\nY-DISPL\n7 3 1\n");
    d += "STAGE 1\n1 1\n0 6 1 0 0 0 0 0 0 0 0.0\n" + topLoads(2.5) + "END OF LOADS\n4 0\n";
    for (int n = 1; n <= 4; ++n) d += std::to_string(n) + " 111 0.0 0.0 0.0\n";
    d += "0\n0\n" + repeatCard(3, "0.1");
    if (!endAfterCard1) d += repeatCard(1, card2) + repeatCard(2, "0.05");
    return d;
  }
};

// The size line's increment limit is the one line the runs may differ in.
std::vector<std::string> comparableRun(const std::string& listing) {
  std::vector<std::string> l = comparable(listing);
  for (std::string& s : l)
    if (s.find("(NINCM)") != std::string::npos) s = "<NINCM>";
  return l;
}

// A resumed run's listing against the uninterrupted run's.
void expectListing(const std::string& resumed, const std::string& whole) {
  const auto a = comparableRun(resumed), b = comparableRun(whole);
  EXPECT_TRUE(a == b) << firstDifference(a, b);
}

TEST(Solid3dResume, RunStoppedInsideACardOfSeveralIncrementsEndsAsTheUninterruptedRun) {
  ZelkRun whole;
  whole.write("c.dts", CardsModel{}.text());
  RunResult r = whole.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = whole.read("c.mec.sal");
  // Closed form: the top moves by 4 f lambda / E at load factor lambda.
  const double lambda[] = {0.1, 0.2, 0.3, 0.5, 0.55, 0.6};
  const auto tables = displacementTables(listing);
  ASSERT_EQ(tables.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(tables[k][6][2], 4 * 2.5 * lambda[k] / 1000.0, 1e-9) << k + 1;

  struct Stop {
    const char* what;
    CardsModel first;
    bool fails;
    const char* says;  // on standard error
  };
  CardsModel typo, limit2, limit5, cut;
  typo.card2 = "0.2x";
  limit2.nincm = 2;  // stops at increment 3, inside card 1
  limit5.nincm = 5;  // stops at increment 6, inside card 3
  cut.endAfterCard1 = true;
  const Stop stops[] = {
      {"typo in card 2", typo, true, "\"0.2x\" in increment card of stage 1, increment 4"},
      {"increment limit inside card 1", limit2, true,
       "Numero de incrementos supera el m\xC3\xA1ximo permitido"},
      {"increment limit inside card 3", limit5, true,
       "Numero de incrementos supera el m\xC3\xA1ximo permitido"},
      {"data file ending after card 1", cut, false, ""},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.what);
    ZelkRun run;
    run.write("c.dts", s.first.text());
    r = run.run("c.dts");
    EXPECT_EQ(r.status != 0, s.fails) << r.err;
    EXPECT_NE(r.err.find(s.says), std::string::npos) << r.err;
    CardsModel resume;
    resume.restart = "START2";
    run.write("c.dts", resume.text());
    r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    expectListing(run.read("c.mec.sal"), listing);
    EXPECT_EQ(run.read("c.AA"), whole.read("c.AA"));
    EXPECT_EQ(run.read("c.post.res"), whole.read("c.post.res"));
  }
}

// Stages of the column (E 1000, density 20: stiffness 1000 and, lumped,
// a top mass of 10), each dynamic (true: steps of 0.01 read from its own
// block of the dynamic data file) or static; `stages` of them in the data
// file, which asks for as many.
struct StagesModel {
  std::vector<bool> dynamic;
  std::size_t stages;
  const char* restart = "START1";

  std::string text() const {
    std::string d = cubeModel("Stages of a column", 99, 1000.0, 20.0);
    d.replace(d.find("START1"), 6, restart);
    d.replace(d.find("CURV,    0\n1\n"), 13, "CURV,    0\n" + std::to_string(stages) + "\n");
    for (std::size_t k = 0; k < stages; ++k) {
      d += "STAGE " + std::to_string(k + 1) + "\n1 1\n0 " + (dynamic[k] ? std::to_string(steps(k)) : "1") +
           " 1 0 0 " + (dynamic[k] ? "1 1" : "0 0") + " 0 0 0 0.0\n" + topLoads(2.5) + "END OF LOADS\n8 0\n";
      for (int n = 1; n <= 4; ++n) d += std::to_string(n) + " 111 0.0 0.0 0.0\n";
      for (int n = 5; n <= 8; ++n) d += std::to_string(n) + " 110 0.0 0.0 0.0\n";
      d += "0\n0\n" + card(dynamic[k] ? 0.01 : 1.0, 1);
    }
    return d;
  }
  // Stage k's block: 3 + 2k steps, each row the factor 1 + k.
  static int steps(std::size_t k) { return 3 + 2 * static_cast<int>(k); }
  std::string din() const {
    std::string d;
    for (std::size_t k = 0; k < dynamic.size(); ++k) {
      if (!dynamic[k]) continue;
      const int n = steps(k);
      d += "0 0.01 " + std::to_string(n) + " " + std::to_string(n) +
           " 2 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
      for (int i = 0; i < n; ++i) d += std::to_string(1 + k) + ".0 0.0\n";
    }
    return d;
  }
};

// A run of the first stages, resumed with the last added (the procedure of
// the common page), ends as the run of all of them: the new dynamic stage
// reads its own block of the dynamic data file, also after a static stage.
TEST(Solid3dResume, ResumeIntoANewDynamicStageReadsItsOwnBlock) {
  for (const std::vector<bool>& kinds :
       {std::vector<bool>{true, true}, std::vector<bool>{true, false, true}}) {
    SCOPED_TRACE(kinds.size() == 2 ? "two dynamic stages" : "a static stage between");
    StagesModel all{kinds, kinds.size()};
    ZelkRun whole;
    whole.write("s.dts", all.text());
    whole.write("s.din", all.din());
    RunResult r = whole.run("s.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = whole.read("s.mec.sal");
    int steps = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) steps += kinds[k] ? StagesModel::steps(k) : 1;
    ASSERT_EQ(displacementTables(listing).size(), static_cast<std::size_t>(steps));

    ZelkRun run;
    run.write("s.dts", StagesModel{kinds, kinds.size() - 1}.text());
    run.write("s.din", all.din());
    r = run.run("s.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    all.restart = "START2";
    run.write("s.dts", all.text());
    r = run.run("s.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    expectListing(run.read("s.mec.sal"), listing);
  }
}

// A run of the cyclic load programme (two cycles of sixteen steps between
// the load factors 1 and 0.2) stopped inside its second cycle by the
// increment limit resumes the programme where it stood: the same load
// factors, the same results and the same end, after step 32. A step takes
// a sixteenth of the time step (1 here): the curve's time counts cycles.
TEST(Solid3dResume, RunStoppedInsideACyclicProgrammeGoesOnWithTheProgramme) {
  const double f = 2.5;
  ZelkRun whole;
  whole.write("c.dts", cyclicColumn(40, "START1", f, 1.0, true));
  whole.write("c.din", cyclicColumnDynamics(1.0));
  RunResult r = whole.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = whole.read("c.mec.sal");
  ASSERT_EQ(displacementTables(listing).size(), 32u);
  const std::vector<std::string> rows = ZelkRun::lines(whole.read("c.AA"));
  ASSERT_GE(rows.size(), 32u);
  for (int k = 1; k <= 32; ++k)
    EXPECT_NEAR(field(rows[rows.size() - 33 + k], 0, 20), 0.0625 * k, 1e-12) << "step " << k;

  ZelkRun run;
  run.write("c.dts", cyclicColumn(20, "START1", f, 1.0, true));
  run.write("c.din", cyclicColumnDynamics(1.0));
  r = run.run("c.dts");
  ASSERT_NE(r.status, 0);
  ASSERT_NE(r.err.find("Numero de incrementos supera"), std::string::npos) << r.err;
  run.write("c.dts", cyclicColumn(40, "START2", f, 1.0, true));
  r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.out.find(" RESTART: SAVED AFTER INCREMENT 20 OF 40 OF STAGE 1; GOING ON FROM STAGE 1, INCREMENT 21"),
      std::string::npos)
      << r.out;
  const std::string resumed = run.read("c.mec.sal");
  const std::vector<double> factors = totalFactors(resumed);
  ASSERT_EQ(factors.size(), 64u);
  // Step 21 is phase 5 of cycle 2: 0.5 of the range below the maximum.
  EXPECT_NEAR(factors[40], 1.0 - 0.5 * 0.8, 1e-6);
  EXPECT_NEAR(factors[62], 1.0 - 0.05 * 0.8, 1e-6);
  // Up to the end of the programme; the computing times follow.
  const std::string end = "\n  >>>> SE HA LLEGADO AL FINAL DE LA CARGA\n";
  ASSERT_NE(resumed.find(end), std::string::npos);
  ASSERT_NE(listing.find(end), std::string::npos);
  const auto a = comparableRun(resumed.substr(0, resumed.find(end))),
             b = comparableRun(listing.substr(0, listing.find(end)));
  EXPECT_TRUE(a == b) << firstDifference(a, b);
  EXPECT_EQ(run.read("c.AA"), whole.read("c.AA"));
}

// A programme of two segments stopped at the last step of the first, at the
// first step of the second, or inside it, resumes into the uninterrupted
// run: the segment change is part of the saved state.
TEST(Solid3dResume, RunStoppedAtASegmentChangeGoesOnWithTheNewSegment) {
  const double f = 2.5;
  const std::string segments = "2\n1 1.0 -0.6 1.0\n2 1.0 0.2 1.0\n";
  ZelkRun whole;
  whole.write("c.dts", cyclicColumn(60, "START1", f, 1.0, true));
  whole.write("c.din", cyclicColumnDynamics(1.0, segments, 60));
  ASSERT_EQ(whole.run("c.dts").status, 0);
  const std::string listing = whole.read("c.mec.sal");
  ASSERT_EQ(displacementTables(listing).size(), 48u);
  const std::string end = "\n  >>>> SE HA LLEGADO AL FINAL DE LA CARGA\n";
  ASSERT_NE(listing.find(end), std::string::npos);
  for (int stop : {16, 17, 20}) {
    SCOPED_TRACE(stop);
    ZelkRun run;
    run.write("c.dts", cyclicColumn(stop, "START1", f, 1.0, true));
    run.write("c.din", cyclicColumnDynamics(1.0, segments, 60));
    ASSERT_NE(run.run("c.dts").status, 0);
    run.write("c.dts", cyclicColumn(60, "START2", f, 1.0, true));
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string resumed = run.read("c.mec.sal");
    ASSERT_NE(resumed.find(end), std::string::npos);
    const auto a = comparableRun(resumed.substr(0, resumed.find(end))),
               b = comparableRun(listing.substr(0, listing.find(end)));
    EXPECT_TRUE(a == b) << firstDifference(a, b);
    EXPECT_EQ(run.read("c.AA"), whole.read("c.AA"));
  }
}

// The restart file holds byte places of the data file: a stage count grown
// from 9 to 10 moves every record after it a byte on, and the resume, read
// on from the saved place, meets the last stage's title where its
// loaded-stages record is due. The message names that line and says the
// place moved; a count written " 9" has the room to grow.
TEST(Solid3dResume, StageCountGivenWithMoreDigitsNamesTheLineAndThePlaceThatMoved) {
  const std::string cube = pageDataFile("solids.md", "cube.dts");
  const std::string head =
      replaced(cube.substr(0, cube.find("CURV,    0\n1\n") + 11), "8 1 1 1 1 1 1 0 6", "8 1 1 1 1 10 1 0 6");
  const std::string stage = cube.substr(cube.find("CURV,    0\n1\n") + 13);
  auto data = [&](const char* restart, const std::string& count, int stages) {
    std::string d = replaced(head, "START1", restart) + count + "\n";
    for (int s = 0; s < stages; ++s) d += stage;
    return d;
  };
  const std::string resumed = data("START2", "10", 10);
  // The last stage's title, one line on from where the moved place falls.
  const std::size_t title = resumed.rfind("PULL ON THE TOP FACE");
  const long line = 1 + static_cast<long>(std::count(resumed.begin(), resumed.begin() + title, '\n'));
  for (const char* nine : {"9", " 9"}) {
    SCOPED_TRACE(std::string("the first run's count \"") + nine + "\"");
    ZelkRun run;
    run.write("cube.dts", data("START1", nine, 9));
    ASSERT_EQ(run.run("cube.dts").status, 0);
    run.write("cube.dts", resumed);
    const RunResult r = run.run("cube.dts");
    if (*nine == ' ') {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.out.find("GOING ON FROM STAGE 10, INCREMENT 1"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cube.dts, line " + std::to_string(line) +
                         ": an integer was expected, found \"PULL\" in loaded-stages record of stage 10"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the restart file fort.7 holds byte places of the data file, and that place no "
                         "longer starts a line, so an edit before it moved the records"),
              std::string::npos)
        << r.err;
  }
}
}  // namespace
}  // namespace zelk::e2e
