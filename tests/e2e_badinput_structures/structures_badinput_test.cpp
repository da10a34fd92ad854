// Beam and shell examples with one value made wrong, as a user's slip would
// make it: each run must end with a message naming the record and value, a
// failure status, never a signal or a floating-point trap (status 3), and
// the listing closed with the error block.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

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

std::string edited(const std::string& text, int line, int field, const std::string& value) {
  std::vector<std::string> lines = ZelkRun::lines(text);
  std::istringstream in(lines.at(static_cast<std::size_t>(line - 1)));
  std::vector<std::string> f;
  for (std::string t; in >> t;) f.push_back(t);
  f.at(static_cast<std::size_t>(field - 1)) = value;
  std::string s;
  for (std::size_t i = 0; i < f.size(); ++i) s += (i ? " " : "") + f[i];
  lines[static_cast<std::size_t>(line - 1)] = s;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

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
    EXPECT_NE(run.read(std::string(e.example) + ".mec.sal").find("AN ERROR HAS BEEN DETECTED"), std::string::npos)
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
      {"E3 zero with G13 to derive", "beam_cantilever", 33, 9, "0", false, "GXZ FROM A ZERO OR NEGATIVE MODULUS 0"},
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
  EXPECT_EQ(r.err,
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
      {"element length 3e9", "shell_plate_pressure", 6, 4, "3e9", false, "the length 3e+09 of element record 1"},
      {"output code 3e9", "shell_plate_pressure", 1929, 6, "3e9", false, "value 6 is 3e+09"},
      // The iteration history is sized from the limit: out of memory.
      {"iteration limit 999999999", "shell_plate_pressure", 1929, 5, "999999999", false,
       "the iteration limit 1e+09 is above 1000000"},
  });
}

TEST(StructuresBadInput, ShellZeroStressMappingRatioLeavesAnElasticRunAsItWas) {
  // Line 819 holds the six stress-mapping ratios (fields 7..12): a zero one
  // maps nothing, and an elastic run never reads the mapping, so its results
  // are those of the unedited plate.
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  const std::string good = ZelkRun::slurp(examples / "shell_plate_pressure.dts");
  std::string results[2];
  for (int k = 0; k < 2; ++k) {
    ZelkRun run;
    run.write("plate.dts", k == 0 ? good : edited(good, 819, 8, "0"));
    const RunResult r = run.run("plate.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    results[k] = run.read("plate.post.res");
  }
  EXPECT_FALSE(results[0].empty());
  EXPECT_EQ(results[1], results[0]);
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
