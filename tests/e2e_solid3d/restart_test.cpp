// Restarted runs against uninterrupted ones. A run that stops inside a stage
// (its data file ends after the stage's first increment card) leaves the
// restart file of that increment; a "START2" run on the whole data file must
// then go on exactly as the run that never stopped: the same listing, line
// for line, apart from the clock lines and the restart banner.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/listing_compare.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

// Unit cube pulled by 100 on z = 1 over quarter-symmetry planes: at load
// factor f every node moves by (-nu x, -nu y, z) * 100 f / E.
void expectUniaxial(const Mesh& mesh, const std::vector<Vec3>& u, double f) {
  const double E = 210000.0, nu = 0.3, s = 100.0 * f;
  ASSERT_EQ(u.size(), mesh.coord.size());
  const double tol = 2e-6 * s / E;  // half a unit of the sixth printed digit
  for (std::size_t i = 0; i < u.size(); ++i) {
    const Vec3& x = mesh.coord[i];
    EXPECT_NEAR(u[i][0], -nu * s / E * x[0], tol) << "node " << i + 1;
    EXPECT_NEAR(u[i][1], -nu * s / E * x[1], tol) << "node " << i + 1;
    EXPECT_NEAR(u[i][2], s / E * x[2], tol) << "node " << i + 1;
  }
}

// Result blocks of one increment start with the displacements.
int displacementBlocks(const std::string& results) {
  int n = 0;
  for (std::size_t at = results.find("Result \"DISPLACEMENTS\""); at != std::string::npos;
       at = results.find("Result \"DISPLACEMENTS\"", at + 1))
    ++n;
  return n;
}

// Records of an unformatted file (4-byte length before and after each).
std::vector<std::string> records(const std::string& file) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at + 4 <= file.size()) {
    std::int32_t len = 0;
    std::memcpy(&len, file.data() + at, 4);
    out.push_back(file.substr(at + 4, static_cast<std::size_t>(len)));
    at += 8 + static_cast<std::size_t>(len);
  }
  EXPECT_EQ(at, file.size());
  return out;
}

// The records of the analysis state, as the builds before the check sums
// wrote them: the file's last record, the check sums of the four before it
// (a mark, their count, 8 bytes each), left out. Altered and framed again,
// they make a file of such a build, which is read without the sums.
std::vector<std::string> stateRecords(const std::string& file) {
  std::vector<std::string> recs = records(file);
  EXPECT_EQ(recs.size(), 5u);
  if (recs.size() == 5u) {
    EXPECT_EQ(recs.back().size(), 8u + 8u * 4u);
    recs.pop_back();
  }
  return recs;
}

std::string framed(const std::vector<std::string>& recs) {
  std::string file;
  for (const std::string& r : recs) {
    std::string frame(4, '\0');
    const std::int32_t len = static_cast<std::int32_t>(r.size());
    std::memcpy(frame.data(), &len, 4);
    file += frame + r + frame;
  }
  return file;
}

std::string tail(const RunResult& r) {
  return r.out.substr(r.out.size() > 1500 ? r.out.size() - 1500 : 0) + r.err;
}

// Rows of a history-curve file: (time, value) after its three header lines
// and its starting row.
std::vector<std::pair<double, double>> curveRows(const std::string& text) {
  std::vector<std::pair<double, double>> rows;
  for (const std::string& l : ZelkRun::lines(text)) {
    if (l.empty() || l[0] == '#') continue;
    rows.emplace_back(field(l, 0, 20), field(l, 20, 20));
  }
  return rows;
}

// Two stages of three increments (load factor 0.2, 0.5, 1.0, then 1.2, 1.5,
// 2.0). The run stops in stage 1 or 2 after the stage's first increment and
// is resumed at the stage's second increment. Families:
//   2, 6     the banded and the sparse solver, which must find their
//            equation system again;
//   large    large displacements, whose first stiffness after the restart
//            reads the Gauss points' iteration records;
//   coupled  a header coupling code of 2, which the stage reader replaces by
//            1, and a history curve of the top corner's z displacement.
TEST(Solid3dRestart, RunResumedInsideAStageEndsAsTheUninterruptedRun) {
  const double factors[] = {0.2, 0.5, 1.0, 1.2, 1.5, 2.0};
  struct Family {
    const char* name;
    bool smallStrain, curve;
  };
  for (const Family& fam : {Family{"2", true, false}, Family{"6", true, false}, Family{"large", false, false},
                            Family{"coupled", true, true}}) {
    const std::string prefix = std::string("e2e_solid3d/restart_") + fam.name + "_";
    ZelkRun whole;
    whole.copy(prefix + "full.dts", "c.dts");
    RunResult r = whole.run("c.dts");
    ASSERT_EQ(r.status, 0) << fam.name << "\n" << tail(r);
    const std::string wholeListing = whole.read("c.mec.sal");
    const auto wholeTables = displacementTables(wholeListing);
    ASSERT_EQ(wholeTables.size(), 6u) << fam.name;
    if (fam.smallStrain) {
      const Mesh mesh = readMesh(whole.read("c.dts"));
      for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(std::string(fam.name) + ", load factor " + std::to_string(factors[k]));
        expectUniaxial(mesh, wholeTables[k], factors[k]);
      }
      const auto stresses = lastStressTable(wholeListing);
      ASSERT_FALSE(stresses.empty());
      for (const GaussStress& g : stresses) EXPECT_NEAR(g.s[3], 200.0, 1e-3) << "element " << g.element;
    }
    if (fam.curve) {
      // One row per increment: time k, the corner's 100 f / E (8 digits).
      const auto rows = curveRows(whole.read("c.AA"));
      ASSERT_EQ(rows.size(), 7u);
      for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(rows[k].first, k);
        EXPECT_NEAR(rows[k].second, 100.0 * factors[k - 1] / 210000.0, 1e-11);
      }
    }

    // How the first run ends: its data file ends after the first card of
    // stage 1 or 2, or (with the curve) increment 2 of stage 1 does not
    // converge and the run stops with an error, its listing written on past
    // the save (the increment's card, iterations and error block).
    struct Stop {
      const char* file;
      bool fails;
    };
    std::vector<Stop> stops = {{"cut1", false}, {"cut2", false}};
    if (fam.curve) stops.push_back({"fail", true});
    for (const Stop& stop : stops) {
      SCOPED_TRACE(std::string(fam.name) + ", " + stop.file);
      ZelkRun run;
      run.copy(prefix + stop.file + ".dts", "c.dts");
      r = run.run("c.dts");
      if (stop.fails) {
        ASSERT_NE(r.status, 0) << tail(r);
      } else {
        ASSERT_EQ(r.status, 0) << tail(r);
      }
      ASSERT_TRUE(run.exists("fort.7"));

      run.copy(prefix + "resume.dts", "c.dts");
      r = run.run("c.dts");
      ASSERT_EQ(r.status, 0) << tail(r);
      const std::string listing = run.read("c.mec.sal");
      EXPECT_NE(listing.find("####---> RESTART   Nro.:"), std::string::npos);
      const auto a = comparable(listing), b = comparable(wholeListing);
      EXPECT_TRUE(a == b) << firstDifference(a, b);
      if (fam.curve) {
        EXPECT_EQ(run.read("c.AA"), whole.read("c.AA"));
      }
      EXPECT_EQ(run.read("c.post.res"), whole.read("c.post.res"));
      EXPECT_EQ(run.read("c.post.msh"), whole.read("c.post.msh"));
    }
  }
}

// A resumed run that stops inside the save of its first increment (its
// history curve cannot be written) leaves the restart file it resumed from
// byte for byte and nothing beside it: resumed again from it, the run ends
// as the uninterrupted one.
TEST(Solid3dRestart, RunStoppedInsideASaveKeepsTheFileItResumedFrom) {
  ZelkRun whole;
  whole.copy("e2e_solid3d/restart_coupled_full.dts", "c.dts");
  ASSERT_EQ(whole.run("c.dts").status, 0);
  ZelkRun run;
  run.copy("e2e_solid3d/restart_coupled_cut1.dts", "c.dts");
  ASSERT_EQ(run.run("c.dts").status, 0);
  const std::string saved = run.read("fort.7"), curve = run.read("c.AA");
  const std::vector<std::string> files = run.files();

  run.copy("e2e_solid3d/restart_coupled_resume.dts", "c.dts");
  std::filesystem::remove(run.path("c.AA"));
  std::filesystem::create_symlink("/dev/full", run.path("c.AA"));
  RunResult r = run.run("c.dts");
  EXPECT_EQ(r.err, "zelk: error on file c.AA: write failed: No space left on device\n");
  EXPECT_TRUE(run.read("fort.7") == saved);
  EXPECT_EQ(run.files(), files);

  std::filesystem::remove(run.path("c.AA"));
  run.write("c.AA", curve);
  r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << tail(r);
  const auto a = comparable(run.read("c.mec.sal")), b = comparable(whole.read("c.mec.sal"));
  EXPECT_TRUE(a == b) << firstDifference(a, b);
  EXPECT_EQ(run.read("c.AA"), whole.read("c.AA"));
}

// A restart file ends its last record, after its five arrays, with the
// Gauss points' stored tangents, the increment card in force and what the
// iteration carries across increments (largest force level, last arc-length
// increment). A file without the last of them, as the builds before wrote
// it, is refused: the run it resumed could go another way.
TEST(Solid3dRestart, FileOfAnOlderBuildIsRefused) {
  ZelkRun run;
  run.copy("e2e_solid3d/restart_6_cut1.dts", "c.dts");
  ASSERT_EQ(run.run("c.dts").status, 0);
  const std::vector<std::string> saved = stateRecords(run.read("fort.7"));
  ASSERT_EQ(saved.size(), 4u);
  // Each array: its two extents, then that many reals.
  std::size_t arrays = 0;
  for (int a = 0; a < 5; ++a) {
    std::int32_t n1 = 0, n2 = 0;
    std::memcpy(&n1, saved[3].data() + arrays, 4);
    std::memcpy(&n2, saved[3].data() + arrays + 4, 4);
    arrays += 8 + 8 * static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2);
  }
  // The iteration state of a run without arc length: the force level, the
  // increment number and an empty increment (16 bytes); then the items a
  // file of an older build may lack: an empty table of join displacements
  // (its two extents, 8 bytes) and the stage temperature (8 bytes).
  const std::size_t state = 16 + 8 + 8;
  ASSERT_GT(saved[3].size(), arrays + state) << "nothing after the arrays";
  struct Cut {
    const char* what;
    std::size_t keep;
  };
  for (const Cut& c :
       {Cut{"without tangents", arrays}, Cut{"without the iteration state", saved[3].size() - state}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> recs = saved;
    recs[3].resize(c.keep);
    run.write("fort.7", framed(recs));
    run.copy("e2e_solid3d/restart_6_resume.dts", "c.dts");
    const RunResult r = run.run("c.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE((r.out + r.err + run.read("c.mec.sal")).find("RESTART FILE DOES NOT MATCH THE MODEL"),
              std::string::npos)
        << tail(r);
  }
}

// The console of a resumed run says where it takes the analysis up: inside
// a stage, at the start of the next one, or nowhere when the data file runs
// no stage past the saved one (a resume of a whole run).
TEST(Solid3dRestart, ResumedRunSaysWhatItFindsToDo) {
  struct Case {
    const char* first;  // the run that leaves the restart file
    const char* line;
  };
  const Case cases[] = {
      {"cut1", " RESTART: SAVED AFTER INCREMENT 1 OF 3 OF STAGE 1; GOING ON FROM STAGE 1, INCREMENT 2\n"},
      {"end1", " RESTART: SAVED AFTER INCREMENT 3 OF 3 OF STAGE 1; GOING ON FROM STAGE 2, INCREMENT 1\n"},
      {"full",
       " RESTART: SAVED AFTER INCREMENT 3 OF 3 OF STAGE 2, AND THE DATA FILE RUNS 2 STAGES: NOTHING LEFT TO "
       "RUN "
       "(GIVE MORE STAGES TO GO ON)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    ZelkRun run;
    run.copy(std::string("e2e_solid3d/restart_2_") + c.first + ".dts", "c.dts");
    ASSERT_EQ(run.run("c.dts").status, 0);
    run.copy("e2e_solid3d/restart_2_resume.dts", "c.dts");
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << tail(r);
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
  }
}

// A restart file with altered bytes is named damaged before anything is
// taken from it, where a value too large or not a number stopped the
// resumed run on a floating-point trap. A file of this build carries the
// check sums of its records; one of an earlier build (without them) has its
// extents held to what its records hold and its reals to finite values.
TEST(Solid3dRestart, AlteredFileStopsAsDamaged) {
  ZelkRun run;
  run.copy("e2e_solid3d/restart_6_cut1.dts", "c.dts");
  ASSERT_EQ(run.run("c.dts").status, 0);
  const std::string saved = run.read("fort.7");
  const std::vector<std::string> state = stateRecords(saved);
  ASSERT_EQ(state.size(), 4u);
  // Record 2: eleven counters, then the first database, its two extents
  // ahead of its reals; a real halfway through it.
  std::int32_t n1 = 0, n2 = 0;
  std::memcpy(&n1, state[1].data() + 44, 4);
  std::memcpy(&n2, state[1].data() + 48, 4);
  ASSERT_GT(static_cast<long>(n1) * n2, 10);
  const std::size_t real = 52 + 8 * (static_cast<std::size_t>(n1) * n2 / 2);
  auto withReal = [&](std::vector<std::string> recs, double v) {
    std::memcpy(recs[1].data() + real, &v, 8);
    return recs;
  };
  const double huge = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
  // The offset of that real in the file: the frames of record 1 and 2.
  const std::size_t inFile = 8 + state[0].size() + 4 + real;
  auto alteredFile = [&](double v) {
    std::string f = saved;
    std::memcpy(f.data() + inFile, &v, 8);
    return f;
  };
  std::vector<std::string> bigExtent = state;
  const std::int32_t big = 1 << 30;
  std::memcpy(bigExtent[1].data() + 48, &big, 4);
  std::string sumAltered = saved;
  sumAltered[sumAltered.size() - 8] ^= 0x10;  // in the last check sum
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"a real made huge", alteredFile(huge)},
      {"a real made not a number", alteredFile(nan)},
      {"a check sum altered", sumAltered},
      {"earlier build, a real made not a number", framed(withReal(state, nan))},
      {"earlier build, an extent beyond its record", framed(bigExtent)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run.write("fort.7", c.file);
    run.copy("e2e_solid3d/restart_6_resume.dts", "c.dts");
    const RunResult r = run.run("c.dts");
    EXPECT_EQ(r.status, 1) << tail(r);
    EXPECT_EQ(r.err.find("floating-point"), std::string::npos) << r.err;
    EXPECT_NE((r.out + r.err + run.read("c.mec.sal")).find("RESTART FILE IS DAMAGED"), std::string::npos)
        << tail(r);
    EXPECT_TRUE(run.read("fort.7") == c.file) << "the damaged file is kept as it was";
  }
  // The file as saved, and as an earlier build wrote it, still resume.
  for (const std::string& f : {saved, framed(state)}) {
    run.write("fort.7", f);
    run.copy("e2e_solid3d/restart_6_resume.dts", "c.dts");
    const RunResult r = run.run("c.dts");
    EXPECT_EQ(r.status, 0) << tail(r);
  }
}

// A banded run resumed inside a stage from a file that holds no matrix (its
// band stored empty) sets the band up again as the stage's first increment
// does, and goes on as the run that never stopped.
TEST(Solid3dRestart, BandedRunResumedWithoutItsMatrixSetsTheBandUpAgain) {
  ZelkRun whole;
  whole.copy("e2e_solid3d/restart_2_full.dts", "c.dts");
  ASSERT_EQ(whole.run("c.dts").status, 0);
  ZelkRun run;
  run.copy("e2e_solid3d/restart_2_cut1.dts", "c.dts");
  ASSERT_EQ(run.run("c.dts").status, 0);
  std::vector<std::string> recs = stateRecords(run.read("fort.7"));
  ASSERT_EQ(recs.size(), 4u);
  // Eleven counters, eight real arrays (two extents and the values each),
  // then the band: 81 equations of the 2x2x2 cube.
  std::string& r = recs[1];
  std::size_t at = 11 * 4;
  std::int32_t n1 = 0, n2 = 0;
  for (int a = 0; a <= 8; ++a) {
    ASSERT_LE(at + 8, r.size());
    std::memcpy(&n1, r.data() + at, 4);
    std::memcpy(&n2, r.data() + at + 4, 4);
    if (a < 8) at += 8 + 8 * static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2);
  }
  ASSERT_EQ(n1, 81);
  ASSERT_GT(n2, 1);
  r.replace(at, 8 + 8 * static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2), std::string(8, '\0'));
  run.write("fort.7", framed(recs));
  run.copy("e2e_solid3d/restart_2_resume.dts", "c.dts");
  const RunResult res = run.run("c.dts");
  ASSERT_EQ(res.status, 0) << tail(res);
  // The listing tells the band's set-up after the restart banner, and
  // then prints what the uninterrupted run prints.
  const std::string listing = run.read("c.mec.sal");
  const std::size_t banner = listing.find("####---> RESTART   Nro.:");
  ASSERT_NE(banner, std::string::npos);
  EXPECT_NE(listing.find("SOLVER INFORMATION", banner), std::string::npos);
  const auto tables = displacementTables(listing);
  ASSERT_EQ(tables.size(), 6u);
  EXPECT_TRUE(tables == displacementTables(whole.read("c.mec.sal")));
  expectUniaxial(readMesh(whole.read("c.dts")), tables.back(), 2.0);
}

// Runs resumed where the iteration needs what earlier increments left: a
// softening cube (damage law 4) under the spherical arc length, saved after
// its first increment, which passes the peak; the path goes on in the
// direction of the last increment (the other root turns back to a
// compressive load). And a plastic bar (yield 200) pulled to 250 in its
// first increment, saved, unloaded to 200 and then to zero load: the
// unloaded state is measured against the largest force the run has carried
// (at the save), and ends stress free with the plastic elongation 4 x 50 / h.
// Each resumed run prints what the uninterrupted run prints.
TEST(Solid3dRestart, IterationStateCarriesOverTheRestart) {
  struct Case {
    const char* file;
    const char* lastCard;  // the cut run's data file ends with this card
    bool unloaded;
  };
  for (const Case& c : {Case{"damage_bar_arc3_60.dts", "1 0.5 1.0 1e-08 30 0 3 0 0 2 3 0.0004", false},
                        Case{"unload_to_zero_restart.dts", "1 1.25 1.0 1e-08 20", true}}) {
    SCOPED_TRACE(c.file);
    ZelkRun whole;
    whole.copy(std::string("e2e_nonlinear3d/") + c.file, "c.dts");
    RunResult r = whole.run("c.dts");
    ASSERT_EQ(r.status, 0) << tail(r);
    const std::string data = whole.read("c.dts");
    const std::string wholeListing = whole.read("c.mec.sal");
    if (c.unloaded) {
      const double E = 200000, h = 25000 * E / (E - 25000);
      const auto stress = stressTables(wholeListing);
      ASSERT_EQ(stress.size(), 3u);
      for (const GaussStress& g : stress.back()) EXPECT_NEAR(g.s[3], 0.0, 1e-6) << "point " << g.point;
      const auto u = displacementTables(wholeListing);
      for (int node = 17; node <= 20; ++node) EXPECT_NEAR(u.back()[node - 1][2], 4 * 50 / h, 1e-8);
    }

    std::string cut = data;
    const std::size_t at = cut.find(c.lastCard);
    ASSERT_NE(at, std::string::npos);
    cut.resize(cut.find('\n', at) + 1);
    std::string resume = data;
    resume.replace(resume.find("START1"), 6, "START2");
    ZelkRun run;
    run.write("c.dts", cut);
    r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << tail(r);
    ASSERT_TRUE(run.exists("fort.7"));
    run.write("c.dts", resume);
    r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << tail(r);
    const auto a = comparable(run.read("c.mec.sal")), b = comparable(wholeListing);
    EXPECT_TRUE(a == b) << firstDifference(a, b);
  }
}

// The GiD results of a resumed run are those of the run that never stopped:
// byte for byte for the text pair (echo code 2), as decompressed content for
// the one binary file (echo code 1). Stops: after the first increment of
// stage 1 (nothing written past the save), after its second (the results
// of increment 2 follow the save of increment 1 and must be cut off), and
// after the whole of stage 1 (resumed at stage 2).
TEST(Solid3dRestart, GidResultsOfAResumedRunAreThoseOfTheUninterruptedRun) {
  struct Case {
    const char* family;
    bool binary;
    const char* stop;
    int blocksAtStop;  // increments with results when the first run ends
  };
  const Case cases[] = {{"2", false, "mid1", 2},
                        {"2", false, "end1", 3},
                        {"binary", true, "cut1", 1},
                        {"binary", true, "mid1", 2},
                        {"binary", true, "end1", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + ", " + c.stop);
    const std::string prefix = std::string("e2e_solid3d/restart_") + c.family + "_";
    ZelkRun whole;
    whole.copy(prefix + "full.dts", "c.dts");
    RunResult r = whole.run("c.dts");
    ASSERT_EQ(r.status, 0) << tail(r);
    const std::string wholeResults = gidResults(whole, c.binary);
    ASSERT_EQ(displacementBlocks(wholeResults), 6);

    ZelkRun run;
    run.copy(prefix + c.stop + ".dts", "c.dts");
    r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << tail(r);
    ASSERT_EQ(displacementBlocks(gidResults(run, c.binary)), c.blocksAtStop);
    run.copy(prefix + "resume.dts", "c.dts");
    r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << tail(r);
    EXPECT_TRUE(gidResults(run, c.binary) == wholeResults);
    EXPECT_EQ(run.exists("c.post.msh"), !c.binary);
    if (!c.binary) {
      EXPECT_EQ(run.read("c.post.res"), wholeResults);
      EXPECT_EQ(run.read("c.post.msh"), whole.read("c.post.msh"));
    }
  }
}

// A restart file written before record 1 carried the GiD result file's
// length still restores; the resumed results then go to the end of the
// file, which after a stop right at a save is where they belong.
TEST(Solid3dRestart, FileWithoutGidLengthAppendsTheResults) {
  ZelkRun whole;
  whole.copy("e2e_solid3d/restart_2_full.dts", "c.dts");
  ASSERT_EQ(whole.run("c.dts").status, 0);

  ZelkRun run;
  run.copy("e2e_solid3d/restart_2_cut1.dts", "c.dts");
  ASSERT_EQ(run.run("c.dts").status, 0);
  std::vector<std::string> recs = stateRecords(run.read("fort.7"));
  ASSERT_EQ(recs.size(), 4u);
  // Post mode (4 bytes) and length (8), the lengths of channels 24 and 34 (8).
  recs[0].resize(recs[0].size() - 20);
  run.write("fort.7", framed(recs));

  run.copy("e2e_solid3d/restart_2_resume.dts", "c.dts");
  const RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << tail(r);
  EXPECT_EQ(run.read("c.post.res"), whole.read("c.post.res"));
  const auto a = comparable(run.read("c.mec.sal")), b = comparable(whole.read("c.mec.sal"));
  EXPECT_TRUE(a == b) << firstDifference(a, b);
}

// GiD files gone before the restart: the resumed run writes them anew with
// the mesh and the Gauss-point set, followed by the results of the resumed
// increments (all but the first), and says so in the listing. The mesh of a
// renumbered model ("shuffled": nodes numbered in a scattered order) holds
// input numbers, as the first run's did.
TEST(Solid3dRestart, MissingGidFilesAreWrittenAnewForTheResumedIncrements) {
  for (const auto& [family, binary] : {std::pair{"2", false}, {"binary", true}, {"shuffled", false}}) {
    SCOPED_TRACE(family);
    const std::string prefix = std::string("e2e_solid3d/restart_") + family + "_";
    ZelkRun whole;
    whole.copy(prefix + "full.dts", "c.dts");
    ASSERT_EQ(whole.run("c.dts").status, 0);
    std::string expected = gidResults(whole, binary);
    // Without the first increment's blocks (in binary, from the length
    // ahead of the first header's text).
    const std::string head = "Result \"DISPLACEMENTS\"";
    const std::size_t back = binary ? 4 : 0;
    const std::size_t first = expected.find(head) - back;
    const std::size_t second = expected.find(head, first + back + 1) - back;
    expected.erase(first, second - first);

    ZelkRun run;
    run.copy(prefix + "cut1.dts", "c.dts");
    ASSERT_EQ(run.run("c.dts").status, 0);
    std::filesystem::remove(run.path("c.post.res"));
    std::filesystem::remove(run.path("c.post.msh"));
    run.copy(prefix + "resume.dts", "c.dts");
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << tail(r);
    EXPECT_TRUE(gidResults(run, binary) == expected);
    if (!binary) {
      EXPECT_EQ(run.read("c.post.msh"), whole.read("c.post.msh"));
    }
    EXPECT_NE(run.read("c.mec.sal").find(" *** GiD RESULT FILE NOT FOUND AT RESTART"), std::string::npos);
  }
}

// A dynamic stage resumed from the save of its first step: the increment
// card is read only at that step, so what the resumed steps need (solution
// algorithm, tolerance, iteration limit, output codes, time step) comes from
// the restart file. A damped column, mass and stiffness damping factors
// different so that a swap would show; the first run stops at its fifth
// step (increment limit 4), past the save.
TEST(Solid3dRestart, DynamicStageResumedInsideItEndsAsTheUninterruptedRun) {
  const int steps = 12;
  const double dt = 0.05;
  const auto data = [&](int nincm, const char* restart) {
    std::string d = cubeModel("Damped column", nincm, 1000.0, 3.0);
    d.replace(d.find("START1"), 6, restart);
    d += "DYNAMIC STAGE\n1 1\n0 1 1 0 0 1 1 0 0 0 0.0\n" + topLoads(2.5) + "END OF LOADS\n8 0\n";
    for (int n = 1; n <= 8; ++n) d += std::to_string(n) + (n <= 4 ? " 111" : " 110") + " 0.0 0.0 0.0\n";
    return d + "0\n0\n" + card(dt, 1);
  };
  std::string din = "0 " + std::to_string(dt) + " " + std::to_string(steps) + " " + std::to_string(steps) +
                    " 1 0.5 0.002 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
  for (int i = 0; i < steps; ++i) din += "1.0 0.0\n";
  // The size line's increment limit is the one line the two runs differ in.
  const auto comparableRun = [](const std::string& listing) {
    std::vector<std::string> l = comparable(listing);
    for (std::string& s : l)
      if (s.find("(NINCM)") != std::string::npos) s = "<NINCM>";
    return l;
  };

  ZelkRun whole;
  whole.write("c.dts", data(20, "START1"));
  whole.write("c.din", din);
  RunResult r = whole.run("c.dts");
  ASSERT_EQ(r.status, 0) << tail(r);
  const std::string wholeListing = whole.read("c.mec.sal");
  ASSERT_EQ(displacementTables(wholeListing).size(), static_cast<std::size_t>(steps));

  ZelkRun run;
  run.write("c.dts", data(4, "START1"));
  run.write("c.din", din);
  r = run.run("c.dts");
  ASSERT_NE(r.status, 0);
  ASSERT_NE(r.err.find("Numero de incrementos supera"), std::string::npos) << r.err;
  run.write("c.dts", data(20, "START2"));
  r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << tail(r);
  const auto a = comparableRun(run.read("c.mec.sal")), b = comparableRun(wholeListing);
  EXPECT_TRUE(a == b) << firstDifference(a, b);
}

// A listing cut short or deleted before the restart: the resumed output
// follows what is left, never a run of NUL bytes up to the saved position.
TEST(Solid3dRestart, ListingShorterThanAtTheSaveIsNotPadded) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "cut");
    ZelkRun run;
    run.copy("e2e_solid3d/restart_2_cut1.dts", "c.dts");
    ASSERT_EQ(run.run("c.dts").status, 0);
    const std::string kept = deleted ? std::string() : run.read("c.mec.sal").substr(0, 200);
    run.write("c.mec.sal", kept);
    run.copy("e2e_solid3d/restart_2_resume.dts", "c.dts");
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << tail(r);
    const std::string listing = run.read("c.mec.sal");
    EXPECT_EQ(listing.find('\0'), std::string::npos);
    EXPECT_EQ(listing.substr(0, kept.size()), kept);
    EXPECT_NE(
        listing.find(
            " *** LISTING SHORTER THAN AT THE RESTART SAVE, RESUMED OUTPUT ADDED AT ITS END: c.mec.sal"),
        std::string::npos);
    EXPECT_NE(listing.find("####---> RESTART   Nro.:"), std::string::npos);
  }
}

}  // namespace
}  // namespace zelk::e2e
