// Beam and shell examples with one value made wrong, as a user's slip would
// make it: each run must end with a message naming the record and value, a
// failure status, never a signal or a floating-point trap (status 3), and
// the listing closed with the error block.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/data_edits.h"
#include "e2e/run_zelk.h"
#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

struct Edit {
  const char* what;
  const char* example;  // in examples/, without extension
  int line;             // 1-based line of the data file (or of the section file)
  int field;            // 1-based blank-separated field of that line
  const char* value;
  bool inSection;  // the edit is in the .sec file
  const char* says;
};

void expectEachRefused(const std::vector<Edit>& edits) {
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    ZelkRun run;
    const std::string dts = std::string(e.example) + ".dts", sec = std::string(e.example) + ".sec";
    std::string data = ZelkRun::slurp(examples / dts);
    if (!e.inSection) data = edited(data, e.line, e.field, e.value);
    run.write(dts, data);
    if (std::filesystem::exists(examples / sec)) {
      std::string section = ZelkRun::slurp(examples / sec);
      if (e.inSection) section = edited(section, e.line, e.field, e.value);
      run.write(sec, section);
    }
    run.cpuLimit = 60;
    const RunResult r = run.run(dts);
    EXPECT_TRUE(r.status == 1 || r.status == 2) << "status " << r.status << ": " << r.err;
    EXPECT_NE(r.err.find(e.says), std::string::npos) << r.err;
    // The listing ends on the error block, whichever reader refused.
    EXPECT_NE(run.read(std::string(e.example) + ".mec.sal").find("AN ERROR HAS BEEN DETECTED"),
              std::string::npos)
        << "no error block";
  }
}

TEST(StructuresBadInput, BeamValuesWithNoModelEndWithAMessage) {
  // beam_cantilever.dts: line 2 the flags, line 31 E nu ..., line 33 the
  // orthotropic constants (nu21 E2 nu13 nu31 E3 ...).
  expectEachRefused({
      {"rotation code 11", "beam_cantilever", 2, 2, "11", false, "LARGE 11"},
      {"rotation code -1", "beam_frame", 2, 2, "-1", false, "LARGE -1"},
      {"Poisson ratio -1", "beam_cantilever", 31, 2, "-1", false, "POISSON RATIO -1"},
      {"Poisson ratio 0.5", "beam_cantilever", 31, 2, "0.5", false, "POISSON RATIO 0.5"},
      {"Young's modulus 0", "beam_cantilever", 31, 1, "0", false,
       "MATERIAL 1 HAS A ZERO OR NEGATIVE YOUNG MODULUS (SLOT 1 0, SLOT 37 210000000000)"},
      {"E3 zero with G13 to derive", "beam_cantilever", 33, 9, "0", false,
       "GXZ FROM A ZERO OR NEGATIVE MODULUS 0"},
      {"nu21 -5", "beam_cantilever", 33, 5, "-5", false, "POISSON RATIOS -5 AND 0.3"},
      // Values past any quantity overflowed mid-run (a coordinate squared,
      // a load through the residual norm).
      {"coordinate 1e300", "beam_cantilever", 17, 2, "1e300", false, "the value 1e300 is beyond"},
      {"nodal load -1e300", "beam_cantilever", 46, 3, "-1e300", false, "the value -1e300 is beyond"},
      {"section vertex 1e300", "beam_cantilever", 5, 2, "1e300", true, "the value 1e300 is beyond"},
      // Line 41 "CURV,    0": a word for the count dropped every curve.
      {"curve count a word", "beam_cantilever", 41, 2, "abc", false, "HOLDS \"abc\" IN COLUMNS 6 TO 10"},
  });
}

// NINCM 1 (line 5, fifth value) and a load case of two increments (line 44,
// second value): said when the count is read, before the first increment is
// computed, and the run stops at the second as it did.
TEST(StructuresBadInput, BeamIncrementCountAboveNincmIsSaidWhenRead) {
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  ZelkRun run;
  run.write("beam_cantilever.dts",
            edited(edited(ZelkRun::slurp(examples / "beam_cantilever.dts"), 5, 5, "1"), 44, 2, "2"));
  run.write("beam_cantilever.sec", ZelkRun::slurp(examples / "beam_cantilever.sec"));
  const RunResult r = run.run("beam_cantilever.dts");
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> err = ZelkRun::lines(r.err);
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_EQ(
      err[0],
      "zelk: the header record of the loads block of load case 1 asks for 2 increments, above the limit "
      "NINCM = 1 of the header: the run will stop before increment 2 (raise NINCM to run them all)");
  EXPECT_NE(err[1].find("load case 1 asks for increment 2 but the header allows 1"), std::string::npos)
      << err[1];
}

// Slips a user can mend once told what was expected where: each had named
// only the record that did not read.
TEST(StructuresBadInput, MessagesSayWhatWasExpectedWhere) {
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  const auto without = [](std::string text, const std::vector<std::string>& gone) {
    std::string out;
    for (const std::string& l : ZelkRun::lines(text))
      if (std::find(gone.begin(), gone.end(), l) == gone.end()) out += l + "\n";
    return out;
  };
  const std::string beam = ZelkRun::slurp(examples / "beam_cantilever.dts"),
                    shell = ZelkRun::slurp(examples / "shell_plate_pressure.dts");
  const struct {
    const char* what;
    std::string data;
    bool beam;
    const char* says;
  } cases[] = {
      {"beam: END_MATERIALS left out", without(beam, {"END_MATERIALS"}), true,
       "the line read as the end of the material block (line 40) holds \"CURV\" where END_MATERIALS was "
       "expected"},
      // Line 45 the loaded node 11 = NPOIN.
      {"beam: point-load list not ending with node NPOIN", edited(beam, 45, 1, "10"), true,
       "found \"END\" in nodal load node record of load case 1 (the point-load list ends with the record of "
       "node NPOIN = 11)"},
      // Line 829 the load control line of phase 1, read as a graph line.
      {"shell: the six graph lines left out", without(shell, {"G1", "G2", "G3", "G4", "G5", "G6"}), false,
       "line 829: graph line 4 of the graphs-to-plot block after END_MATERIALS holds 12 words"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write("m.dts", c.data);
    if (c.beam) run.write("m.sec", ZelkRun::slurp(examples / "beam_cantilever.sec"));
    const RunResult r = run.run("m.dts");
    EXPECT_TRUE(r.status == 1 || r.status == 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(run.read("m.mec.sal").find("AN ERROR HAS BEEN DETECTED"), std::string::npos);
  }
}

TEST(StructuresBadInput, CurveAxisRecordThatDoesNotReadIsReportedOnce) {
  // One curve whose X axis record (A8,5I5) holds a word where a number goes.
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  ZelkRun run;
  std::vector<std::string> lines = ZelkRun::lines(ZelkRun::slurp(examples / "beam_cantilever.dts"));
  lines.at(40) = "CURV,    1";
  lines.insert(lines.begin() + 41, {"TIP CURVE", "  DISPLA  abc    3", "  FORCE     1    3"});
  std::string data;
  for (const std::string& l : lines) data += l + "\n";
  run.write("beam_cantilever.dts", data);
  run.write("beam_cantilever.sec", ZelkRun::slurp(examples / "beam_cantilever.sec"));
  const RunResult r = run.run("beam_cantilever.dts");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(
      r.err,
      "zelk: error reading file beam_cantilever.dts, line 43: expected an integer, found '  abc' (X axis of "
      "curve 1)\n");
  EXPECT_NE(run.read("beam_cantilever.mec.sal").find("AN ERROR HAS BEEN DETECTED"), std::string::npos);
}

TEST(StructuresBadInput, ZeroAreaPatchOfTheSectionFileIsRefused) {
  // All four corners of patch 1 on vertex 1: no area, no centroid.
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  ZelkRun run;
  run.write("beam_cantilever.dts", ZelkRun::slurp(examples / "beam_cantilever.dts"));
  std::string sec = ZelkRun::slurp(examples / "beam_cantilever.sec");
  for (int f = 3; f <= 5; ++f) sec = edited(sec, 132, f, "1");
  run.write("beam_cantilever.sec", sec);
  const RunResult r = run.run("beam_cantilever.dts");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("section 1, patch 1: the four corners enclose no area"), std::string::npos) << r.err;
  EXPECT_NE(run.read("beam_cantilever.mec.sal").find("AN ERROR HAS BEEN DETECTED"), std::string::npos);
}

TEST(StructuresBadInput, ShellValuesWithNoModelEndWithAMessage) {
  // shell_plate_pressure.dts: line 813 E nu ..., line 817 nu21 E2 ...
  expectEachRefused({
      {"Poisson ratio -1", "shell_plate_pressure", 813, 2, "-1", false, "Poisson's ratio -1 outside"},
      {"Poisson ratio 1", "shell_plate_pressure", 813, 2, "1", false, "Poisson's ratio 1 outside"},
      {"E1 zero", "shell_plate_pressure", 813, 1, "0", false, "E1 0 and E2 10920 must both be positive"},
      {"E2 zero", "shell_plate_pressure", 817, 2, "0", false, "E1 10920 and E2 0 must both be positive"},
      {"nu21 -5", "shell_plate_pressure", 817, 1, "-5", false, "derived from nu21 -5 and nu12 0.3"},
      {"coordinate 1e300", "shell_plate_pressure", 522, 2, "1e300", false, "the value 1e300 is beyond"},
      // Line 519 the layer (kind, thickness, three angles), line 6 an
      // element card (its fourth value the length), line 1929 the increment
      // line (its fifth value on counts and codes).
      {"layer thickness 1e300", "shell_plate_pressure", 519, 2, "1e300", false, "holds 1e+300, beyond"},
      {"layer angle -1e300", "shell_plate_pressure", 519, 3, "-1e300", false, "holds -1e+300, beyond"},
      {"element length 3e9", "shell_plate_pressure", 6, 4, "3e9", false,
       "the length 3e+09 of element record 1"},
      {"output code 3e9", "shell_plate_pressure", 1929, 6, "3e9", false, "value 6 is 3e+09"},
      // The iteration history is sized from the limit: out of memory.
      {"iteration limit 999999999", "shell_plate_pressure", 1929, 5, "999999999", false,
       "the iteration limit 1e+09 is above 1000000"},
  });
}

// A fixity code is one digit, 0 or 1, a DOF: a seventh digit or a 2 had
// been read by place value as another restraint, and the run went on.
TEST(StructuresBadInput, FixityCodeOtherThanSixDigitsOfZeroAndOneIsRefused) {
  // shell_plate_pressure.dts line 1864 the fixity record of node 2;
  // beam_cantilever.dts line 49 that of node 1.
  expectEachRefused({
      {"shell code of seven digits", "shell_plate_pressure", 1864, 2, "0011111", false,
       "node 2: the code \"0011111\" is not 6 digits of 0 and 1"},
      {"shell code with a 2", "shell_plate_pressure", 1864, 2, "002111", false,
       "node 2: the code \"002111\" is not 6 digits of 0 and 1"},
      {"beam code of seven digits", "beam_cantilever", 49, 2, "1111111", false,
       "node 1: the code \"1111111\" is not 6 digits of 0 and 1"},
      {"beam code with a 2", "beam_cantilever", 49, 2, "111211", false,
       "node 1: the code \"111211\" is not 6 digits of 0 and 1"},
  });
}

// Records that read but would give a model other than the one meant: each
// had run to a wrong answer with exit status 0.
TEST(StructuresBadInput, ShellRecordsThatWouldGiveAnotherModelAreRefused) {
  // Line 6 element 1 (its sixth value the stage), 812 the model codes of
  // material 1 (the third the law), 526 the record of node 6, 1929 the
  // increment line (the fifth value the iteration limit).
  expectEachRefused({
      {"element of stage 7 of 1", "shell_plate_pressure", 6, 6, "7", false,
       "the construction stage of element record 1 is 7, outside 1..1"},
      {"element of stage 0", "shell_plate_pressure", 6, 6, "0", false,
       "the construction stage of element record 1 is 0, outside 1..1"},
      {"law code 99", "shell_plate_pressure", 812, 3, "99", false,
       "the model codes of material 1: law code 99 names no constitutive law (0..23)"},
      {"law code -1", "shell_plate_pressure", 812, 3, "-1", false,
       "the model codes of material 1: law code -1 names no constitutive law (0..23)"},
      {"node 5 twice, node 6 never", "shell_plate_pressure", 526, 1, "5", false,
       "node record 6 gives node 5 again (node record 5 gave it first)"},
      {"iteration limit 0", "shell_plate_pressure", 1929, 5, "0", false,
       "increment line 1 of load phase 1: the iteration limit 0 allows no iteration"},
  });
}

TEST(StructuresBadInput, BeamRecordsThatWouldGiveAnotherModelAreRefused) {
  // Section file line 6 the record of vertex 3, line 3 that of section 1
  // (its second value the patch count: without patches the run had gone on
  // to a singular system naming neither section nor file); data file line 6
  // element 1 (its tenth value its second node), line 19 the coordinates of
  // node 3.
  expectEachRefused({
      {"section without patches", "beam_cantilever", 3, 2, "0", true,
       "SECTION FILE: section 1 (line 3 of beam_cantilever.sec) has no patches"},
      {"vertex 2 twice, vertex 3 never", "beam_cantilever", 6, 1, "2", true,
       "SECTION FILE: section 1: vertex record 3 gives vertex 2 again (vertex record 2 gave it first)"},
      {"node 2 twice, node 3 never", "beam_cantilever", 19, 1, "2", false,
       "coordinate record 3 gives node 2 again (coordinate record 2 gave it first)"},
      {"element naming node 99 of 11", "beam_cantilever", 6, 10, "99", false,
       "error 16 x 1 (first: element 1, position 2: node 99 of 11)"},
  });
}

TEST(StructuresBadInput, PatchCornerWithoutAVertexRecordIsRefused) {
  // Room for 130 vertices, 128 given: patch 1 names vertex 130.
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  ZelkRun run;
  run.write("beam_cantilever.dts", ZelkRun::slurp(examples / "beam_cantilever.dts"));
  run.write("beam_cantilever.sec",
            edited(edited(ZelkRun::slurp(examples / "beam_cantilever.sec"), 2, 3, "130"), 132, 4, "130"));
  const RunResult r = run.run("beam_cantilever.dts");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("section 1, patch 1: vertex 130 has no vertex record in the section"),
            std::string::npos)
      << r.err;
}

// The same rectangle with its patches' corners listed clockwise is the same
// section: the tip of the cantilever deflects as beam theory says, not
// against its load.
TEST(StructuresBadInput, PatchListedClockwiseIsTheSameSection) {
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  // Ten one-point Timoshenko beams: P L^3 / 3EI + P L / kGA - P L^3 / (12 EI n^2),
  // EI = E b h^3 / 12, k = 5/6 of the rectangle.
  const double P = 1000.0, L = 2.0, E = 2.1e11, G = E / 2.6, b = 0.1, h = 0.2, n = 10.0;
  const double EI = E * b * h * h * h / 12.0;
  const double tip =
      P * L * L * L / (3.0 * EI) + P * L / (5.0 / 6.0 * G * b * h) - P * L * L * L / (12.0 * EI * n * n);
  const std::string sec = ZelkRun::slurp(examples / "beam_cantilever.sec");
  std::string clockwise = sec;
  for (int line = 132; line <= 163; ++line) {  // patch j: j, corners 1..4, material
    const std::vector<std::string> l = ZelkRun::lines(clockwise);
    std::istringstream in(l.at(static_cast<std::size_t>(line - 1)));
    std::string f[6];
    for (std::string& x : f) in >> x;
    clockwise = edited(edited(clockwise, line, 3, f[4]), line, 5, f[2]);
  }
  ASSERT_NE(clockwise, sec);
  for (const std::string* s : std::vector<const std::string*>{&sec, &clockwise}) {
    SCOPED_TRACE(s == &sec ? "counter-clockwise" : "clockwise");
    ZelkRun run;
    run.write("beam_cantilever.dts", ZelkRun::slurp(examples / "beam_cantilever.dts"));
    run.write("beam_cantilever.sec", *s);
    const RunResult r = run.run("beam_cantilever.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = beam::lastDisplacements(run.read("beam_cantilever.mec.sal"));
    ASSERT_EQ(d.size(), 11u);
    // Six digits in the listing; the section's own shear factor.
    EXPECT_NEAR(d[10][2], tip, 1e-5 * tip);
  }
}

// A singular system names its equation, the node and the node's DOF on
// standard error and in the listing.
TEST(StructuresBadInput, SingularSystemNamesTheNodeAndItsDof) {
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  {
    // The clamp holds no twist (fixity 111011): the beam turns freely about x.
    ZelkRun run;
    run.write("beam_cantilever.dts",
              edited(ZelkRun::slurp(examples / "beam_cantilever.dts"), 49, 2, "111011"));
    run.write("beam_cantilever.sec", ZelkRun::slurp(examples / "beam_cantilever.sec"));
    const RunResult r = run.run("beam_cantilever.dts");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("NULL PIVOT AT EQUATION "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(", DOF 4 OF THE NODE"), std::string::npos) << r.err;
    EXPECT_NE(run.read("beam_cantilever.mec.sal").find(", DOF 4 OF THE NODE"), std::string::npos);
  }
  {
    // Only w held on the edges: the plate slides and turns in its plane.
    std::string data = ZelkRun::slurp(examples / "shell_plate_pressure.dts");
    for (const char* code : {" 111000 ", " 011000 "})
      for (std::size_t at; (at = data.find(code)) != std::string::npos;) data.replace(at, 8, " 001000 ");
    ZelkRun run;
    run.write("plate.dts", data);
    const RunResult r = run.run("plate.dts");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("NULL PIVOT AT EQUATION "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" OF THE NODE"), std::string::npos) << r.err;
    EXPECT_NE(run.read("plate.mec.sal").find(" OF THE NODE"), std::string::npos);
  }
}

// A side file that is not there is said so, by name, and not created.
TEST(StructuresBadInput, MissingSideFileOfABeamRunIsNamedAndNotCreated) {
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  const std::string data = ZelkRun::slurp(examples / "beam_cantilever.dts");
  const struct {
    const char* file;
    std::string data;  // line 44 the load control line, its sixth value the dynamic flag
    const char* says;
  } cases[] = {
      {"beam_cantilever.sec", data,
       "zelk: error on file beam_cantilever.sec: the section file does not exist"},
      {"beam_cantilever.din", edited(data, 44, 6, "1"),
       "zelk: error on file beam_cantilever.din: the dynamic data file does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    run.write("beam_cantilever.dts", c.data);
    if (std::string(c.file) != "beam_cantilever.sec")
      run.write("beam_cantilever.sec", ZelkRun::slurp(examples / "beam_cantilever.sec"));
    const RunResult r = run.run("beam_cantilever.dts");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(run.exists(c.file));
    EXPECT_NE(run.read("beam_cantilever.mec.sal").find("AN ERROR HAS BEEN DETECTED"), std::string::npos);
  }
}

// The section file and report of a data file deep in folders are named
// after the whole path.
TEST(StructuresBadInput, BeamSideFilesTakeTheWholePath) {
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  std::string dir;
  for (int k = 0; k < 5; ++k) dir += std::string(56, static_cast<char>('a' + k)) + "/";
  const std::string base = dir + "beam_cantilever";
  ASSERT_GT(base.size(), 290u);
  ZelkRun run;
  run.write(base + ".dts", ZelkRun::slurp(examples / "beam_cantilever.dts"));
  run.write(base + ".sec", ZelkRun::slurp(examples / "beam_cantilever.sec"));
  const RunResult r = run.run(base + ".dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(run.read(base + ".mec.sec").find("RECTANGLE 0.1 X 0.2"), std::string::npos);
  EXPECT_EQ(run.files(), (std::vector<std::string>{dir.substr(0, 56), "fort.8"}));
}

// A rerun that stops on its input leaves the section report of the run
// before it as it was.
TEST(StructuresBadInput, RerunThatStopsOnItsInputKeepsTheSectionReport) {
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  const std::string data = ZelkRun::slurp(examples / "beam_cantilever.dts");
  ZelkRun run;
  run.write("beam_cantilever.dts", data);
  run.write("beam_cantilever.sec", ZelkRun::slurp(examples / "beam_cantilever.sec"));
  ASSERT_EQ(run.run("beam_cantilever.dts").status, 0);
  const std::string report = run.read("beam_cantilever.mec.sec");
  ASSERT_NE(report.find("INFORME SECCIONES"), std::string::npos);
  // The data file ends inside the material card (line 31 its properties).
  const std::vector<std::string> lines = ZelkRun::lines(data);
  std::string cut;
  for (int k = 0; k < 30; ++k) cut += lines[static_cast<std::size_t>(k)] + "\n";
  run.write("beam_cantilever.dts", cut);
  const RunResult r = run.run("beam_cantilever.dts");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(run.read("beam_cantilever.mec.sec"), report);
  for (const std::string& f : run.files()) EXPECT_EQ(f.find(".new"), std::string::npos) << f;
  // A data file with no load case (line 42 the count) computes nothing: it
  // is refused, and the report of the run before stays.
  run.write("beam_cantilever.dts", edited(data, 42, 1, "0"));
  EXPECT_EQ(run.run("beam_cantilever.dts").status, 2);
  EXPECT_EQ(run.read("beam_cantilever.mec.sec"), report);
  for (const std::string& f : run.files()) EXPECT_EQ(f.find(".new"), std::string::npos) << f;
}

// A file that cannot take its bytes (a full disk) fails the run with one
// line naming it, whichever program and output it is.
TEST(StructuresBadInput, OutputThatCannotBeWrittenFailsTheRunNamingTheFile) {
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  const struct {
    const char* example;
    const char* file;
  } cases[] = {
      {"shell_plate_pressure", "shell_plate_pressure.mec.sal"},
      {"shell_plate_pressure", "shell_plate_pressure.mem"},
      {"shell_plate_pressure", "shell_plate_pressure.post.msh"},
      {"shell_plate_pressure", "shell_plate_pressure.post.res"},
      {"beam_cantilever", "beam_cantilever.mec.sal"},
      {"beam_cantilever", "beam_cantilever.post.msh"},
      {"beam_cantilever", "beam_cantilever.post.res"},
      {"beam_cantilever", "fort.8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    for (const char* ext : {".dts", ".sec"})
      if (std::filesystem::exists(examples / (std::string(c.example) + ext)))
        run.write(c.example + std::string(ext), ZelkRun::slurp(examples / (std::string(c.example) + ext)));
    std::filesystem::create_symlink("/dev/full", run.path(c.file));
    run.cpuLimit = 60;
    const RunResult r = run.run(std::string(c.example) + ".dts");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("zelk: error on file " + std::string(c.file) + ": write failed"), std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// A "." in a folder name is not the base of the shell's files.
TEST(StructuresBadInput, ShellFilesAreNamedAfterTheDataFilesOwnName) {
  const std::string data =
      ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / "shell_plate_pressure.dts");
  for (const std::string dts : {"v1.2/plate.dts", "./plate.dts"}) {
    SCOPED_TRACE(dts);
    ZelkRun run;
    run.write(dts, data);
    const RunResult r = run.run(dts);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string base = dts.substr(0, dts.rfind('.'));
    for (const std::string& f : {base + ".mec.sal", base + ".post.msh", base + ".post.res"})
      EXPECT_TRUE(run.exists(f)) << f;
  }
}

// A phase may name a stage past NFASE: every element is active in it, as in
// the last stage, and the layer strains read no stage record that is not
// there (the corotational path read past the table).
TEST(StructuresBadInput, ShellPhaseOfAStagePastNfaseRunsAsTheLastStage) {
  // Line 2 field 2 LARGE, line 5 field 6 NFASE, line 834 the phase's stage.
  std::string data =
      ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / "shell_plate_pressure.dts");
  data = edited(edited(data, 2, 2, "2"), 5, 6, "2");
  std::string results[2];
  for (int k = 0; k < 2; ++k) {
    ZelkRun run;
    run.write("plate.dts", edited(data, 834, 1, k == 0 ? "2" : "3"));
    const RunResult r = run.run("plate.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    results[k] = run.read("plate.post.res");
  }
  EXPECT_FALSE(results[0].empty());
  EXPECT_EQ(results[1], results[0]);
}

// Line 819 holds the six stress-mapping values (fields 7..12): the mapped
// stress is divided by them, and a law that maps ended on a trap. A zero is
// refused when read, whatever the law, as the 3D and plane programs do.
TEST(StructuresBadInput, ShellZeroStressMappingValueIsRefused) {
  expectEachRefused({
      {"xx value 0", "shell_plate_pressure", 819, 7, "0", false,
       "material 1: ZERO STRESS-MAPPING VALUE IN MATERIAL PROPERTY SLOT 45 of the ratio record"},
      {"yz value 0", "shell_plate_pressure", 819, 12, "0", false,
       "material 1: ZERO STRESS-MAPPING VALUE IN MATERIAL PROPERTY SLOT 71 of the ratio record"},
  });
}

// A plastic material maps its stress through the six ratios: a zero one
// (as ratios written in the order 45-48, 70, 71, 74-79 give, the record
// taking 74-79 first) ended the run on a division by zero.
TEST(StructuresBadInput, ShellZeroStressMappingRatioOfAPlasticMaterialIsRefused) {
  // Line 812 the codes (the third the law, the fifth the hardening), 813 slots 1-13 (7 the yield
  // stress, 8-12 a straight curve in tension), 814 slots 14-29 (14-18 in
  // compression, 20 the ratio of the strengths), 819 slots 74-79 then
  // 45-48, 70, 71.
  std::string data =
      ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / "shell_plate_pressure.dts");
  data = edited(edited(data, 812, 3, "8"), 812, 5, "3");
  for (int f : {8, 9, 10, 12}) data = edited(data, 813, f, "1");
  for (int f : {1, 2, 3, 5, 7}) data = edited(data, 814, f, "1");
  data = edited(data, 813, 7, "1e9");
  std::string swapped = data;
  for (int f = 1; f <= 12; ++f) swapped = edited(swapped, 819, f, f <= 6 ? "1" : "0");
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "ratios 1" : "ratios in the order 45-48, 70, 71, 74-79");
    ZelkRun run;
    run.write("plate.dts", k == 0 ? data : swapped);
    run.cpuLimit = 60;
    const RunResult r = run.run("plate.dts");
    if (k == 0) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("line 819: material 1: ZERO STRESS-MAPPING VALUE IN MATERIAL PROPERTY SLOT 45"),
              std::string::npos)
        << r.err;
  }
}

TEST(StructuresBadInput, BeamCurveCodeNoIntHoldsIsListedBlank) {
  // The tension curve type (line 31, field 8) of an elastic material is only
  // listed: 1e49 there gave an invalid conversion to int.
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  ZelkRun run;
  run.write("beam_cantilever.dts", edited(ZelkRun::slurp(examples / "beam_cantilever.dts"), 31, 8, "1e49"));
  run.write("beam_cantilever.sec", ZelkRun::slurp(examples / "beam_cantilever.sec"));
  const RunResult r = run.run("beam_cantilever.dts");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace zelk::e2e
