// The examples with one value or line changed as a mutation campaign changed
// them (a number made 1e300, 1e-300, 0 or -1, a letter for a number, a file
// cut at a line): each run ends as its case says, never on a floating-point
// trap (status 3), an out-of-memory status (4), or status 0 with nothing
// computed or a failure accepted; and the listing shows the values it echoes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/data_edits.h"
#include "e2e/ground_motion.h"
#include "e2e/listing_fields.h"
#include "e2e/page_files.h"
#include "e2e/plane_model.h"
#include "e2e/run_zelk.h"
#include "e2e_beam/beam_data.h"
#include "e2e_solid3d/column_model.h"
#include "runtime/format.h"

namespace zelk::e2e {
namespace {

namespace fs = std::filesystem;

std::string example(const std::string& name) {
  return ZelkRun::slurp(fs::path(ZELK_SOURCE_DIR) / "examples" / name);
}

// The file's first n lines.
std::string firstLines(const std::string& text, std::size_t n) {
  Lines l = ZelkRun::lines(text);
  l.resize(n);
  return join(l);
}

// Line `line` (1-based) replaced by `by`.
std::string lineReplaced(const std::string& text, std::size_t line, const std::string& by) {
  Lines l = ZelkRun::lines(text);
  l.at(line - 1) = by;
  return join(l);
}

// A complete example of a page of docs/, by its file name.
std::string pageExample(const std::string& page, const std::string& name) {
  const std::string text = ZelkRun::slurp(fs::path(ZELK_SOURCE_DIR) / "docs" / page);
  const std::string open = "```dts " + name + "\n";
  const std::size_t from = text.find(open);
  EXPECT_NE(from, std::string::npos) << name;
  const std::size_t start = from + open.size();
  return text.substr(start, text.find("```", start) - start);
}

struct Mutant {
  const char* what;
  const char* example;  // in examples/
  std::function<std::string(const std::string&)> edit;
  int status;
  const char* says;  // on standard error
};

void expectEach(const std::vector<Mutant>& mutants) {
  for (const Mutant& m : mutants) {
    SCOPED_TRACE(m.what);
    ZelkRun run;
    const std::string name = m.example;
    const std::string base = name.substr(0, name.rfind('.'));
    run.write("m.dts", m.edit(example(name)));
    if (fs::exists(fs::path(ZELK_SOURCE_DIR) / "examples" / (base + ".sec")))
      run.write("m.sec", example(base + ".sec"));
    run.cpuLimit = 120;
    const RunResult r = run.run("m.dts");
    EXPECT_EQ(r.status, m.status) << r.err;
    EXPECT_NE(r.err.find(m.says), std::string::npos) << r.err;
  }
}

// 1. Values whose products or quotients left the double range, and codes that
// shifted, trapped naming no record: each is refused as it is read.
TEST(Mutations, ValuesOutOfTheirRangeAreRefusedWithTheirRecord) {
  // cube_tension.dts: line 15 the layer, 16 its data line (count, material,
  // participation), 46 the six codes, 55 the orthotropy group (slot 43
  // eighth). strip_footing_von_mises.dts line 447 the codes of a law 8
  // card. shell_plate_pressure.dts line 519 the layer (kind, thickness),
  // 520 its materials (count, material, fraction).
  expectEach({
      {"3D material count 1e300", "cube_tension.dts", [](auto t) { return edited(t, 16, 1, "1e300"); }, 2,
       "line 16: an integer was expected, found 1e+300 as the material count of layer 1 of composite 1"},
      {"3D material number 1e300", "cube_tension.dts", [](auto t) { return edited(t, 16, 2, "1e300"); }, 2,
       "line 16: an integer was expected, found 1e+300 as the material number of layer 1"},
      {"3D participation 1e-300", "cube_tension.dts", [](auto t) { return edited(t, 16, 3, "1e-300"); }, 2,
       "line 16: the participation 1e-300 of layer 1 of composite 1 is not a fraction"},
      {"3D layer fraction 1e-300", "cube_tension.dts", [](auto t) { return edited(t, 15, 2, "1e-300"); }, 2,
       "line 15: the volume fraction 1e-300 of layer 1 of composite 1 is not a fraction of 1e-50 to 1"},
      {"3D layer fraction 1e300", "cube_tension.dts", [](auto t) { return edited(t, 15, 2, "1e300"); }, 2,
       "line 15: the volume fraction 1e+300 of layer 1"},
      {"3D letter among the codes", "cube_tension.dts", [](auto t) { return edited(t, 46, 2, "x"); }, 2,
       "line 46: the model codes line of material 1 holds the word \"x\" (six integer codes expected)"},
      {"3D five codes", "cube_tension.dts", [](auto t) { return lineReplaced(t, 46, "0 0 0 1 1"); }, 2,
       "line 46: the model codes line of material 1 holds 5 numbers"},
      {"3D shear modulus 1e300", "cube_tension.dts", [](auto t) { return edited(t, 55, 8, "1e300"); }, 2,
       "line 55: material 1 (ELASTIC), slot 43: the value 1e+300 is beyond +-1e50"},
      {"3D layer angle 1e300", "cube_tension.dts", [](auto t) { return edited(t, 15, 5, "1e300"); }, 2,
       "line 15: an angle of layer 1 of composite 1: the value 1e+300 is beyond +-1e50"},
      {"3D ratio NUxz -2", "cube_tension.dts", [](auto t) { return edited(t, 55, 3, "-2"); }, 1,
       "the Poisson's ratios of slots 2, 36, 38, 39, 41 and 42 give 1 - their products = -2.82, no "
       "stiffness"},
      {"3D stress-mapping ratio 1e-300", "cube_tension.dts",
       [](auto t) { return edited(t, 58, 4, "1e-300"); }, 1,
       "slot 48: the stress-mapping ratio 1e-300 is below 1e-50"},
      // plastic_bar_unloading.dts line 35 the codes of a law 8 card.
      {"3D potential code -1", "plastic_bar_unloading.dts", [](auto t) { return edited(t, 35, 2, "-1"); }, 1,
       "line 35: material 1 (STEEL): the plastic potential NCRIP code -1 of law 8 is outside 1 to 7"},
      {"3D criterion code 0", "plastic_bar_unloading.dts", [](auto t) { return edited(t, 35, 1, "0"); }, 1,
       "the yield criterion NCRIT code 0 of law 8 is outside 1 to 5"},
      // plate_hole_plane_stress.dts line 836 slots 1-29, 839 slots 36-50.
      {"plane Poisson's ratio -1 in plane stress", "plate_hole_plane_stress.dts",
       [](auto t) { return edited(t, 836, 2, "-1"); }, 1, "POISSON RATIO OUTSIDE (-1, 1) IN PLANE STRESS"},
      {"plane stress-mapping ratio 1e300", "plate_hole_plane_stress.dts",
       [](auto t) { return edited(t, 839, 10, "1e300"); }, 2,
       "line 839: material 1, slot 45: the value 1e+300 is beyond +-1e50"},
      {"plane thickness -1", "plate_hole_plane_stress.dts", [](auto t) { return edited(t, 836, 3, "-1"); }, 1,
       "NEGATIVE THICKNESS, MATERIAL 1 (MAT): slot 3 = -1"},
      {"3D coordinate 1e300", "cube_tension.dts", [](auto t) { return edited(t, 20, 2, "1e300"); }, 2,
       "line 20: the value 1e300 is beyond +-1e50 in coordinate record 4"},
      {"plane potential code 0", "strip_footing_von_mises.dts", [](auto t) { return edited(t, 447, 2, "0"); },
       1, "line 447: MATERIAL 1 (MAT): the plastic potential code NCRIP 0 of law 8 is outside 1 to 7"},
      {"plane potential code 8", "strip_footing_von_mises.dts", [](auto t) { return edited(t, 447, 2, "8"); },
       1, "the plastic potential code NCRIP 8 of law 8 is outside 1 to 7"},
      {"shell volume fraction 1e-300", "shell_plate_pressure.dts",
       [](auto t) { return edited(t, 520, 3, "1e-300"); }, 2,
       "line 520: the volume fraction 1e-300 of material 1 of layer 1 of composite 1 is below 1e-50"},
      {"shell thickness 1e-300", "shell_plate_pressure.dts",
       [](auto t) { return edited(t, 519, 2, "1e-300"); }, 2,
       "the layers of composite 1 have a total thickness of 1e-300 (1e-50 or more expected)"},
  });
}

// 2. The count of a side file sized a table: 1e300 ran out of memory.
TEST(Mutations, HyperelasticCountOfTheMaterialFileIsBounded) {
  for (const char* count : {"1e300", "2", "1.5"}) {
    SCOPED_TRACE(count);
    ZelkRun run;
    run.write("cook.dts", example("cook_membrane_hybrid.dts"));
    run.write("cook.mat", lineReplaced(example("cook_membrane_hybrid.mat"), 1, count));
    const RunResult r = run.run("cook.dts");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("error on file cook.mat, line 1: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string(count) == "2" ? "more than the NMATS = 1 materials"
                                                   : "an integer was expected, found"),
              std::string::npos)
        << r.err;
  }
}

// 3. Runs that computed nothing and ended with status 0.
TEST(Mutations, ARunThatWouldComputeNothingIsRefused) {
  // cube_tension.dts: line 68 the stage count, 108 the increment card.
  // plate_hole_plane_stress.dts: 846 the load-case count, 940 the card.
  // beam_cantilever.dts: 42 the load-case count. shell_plate_pressure.dts:
  // 832 the phase count.
  expectEach({
      {"3D file ending before the first card", "cube_tension.dts", [](auto t) { return firstLines(t, 107); },
       2, "end of file where increment card 1 of stage 1 was expected"},
      {"3D last card cut short", "cube_tension.dts",
       [](auto t) { return lineReplaced(firstLines(t, 108), 108, "1 1.0"); }, 2,
       "line 108: end of file in increment card of stage 1, increment 1"},
      {"plane file ending before the first card", "plate_hole_plane_stress.dts",
       [](auto t) { return firstLines(t, 939); }, 2,
       "end of file where increment card 1 of load case 1 was expected"},
      {"plane no load case", "plate_hole_plane_stress.dts", [](auto t) { return edited(t, 846, 1, "0"); }, 2,
       "line 846: the number of load cases is 0 (at least 1 expected)"},
      {"beam -1 load cases", "beam_cantilever.dts", [](auto t) { return edited(t, 42, 1, "-1"); }, 2,
       "line 42: the number of load cases is -1 (at least 1 expected)"},
      // cube_tension.dts line 71, plate_hole_plane_stress.dts 849 and
      // beam_cantilever.dts 44 the load control records (second value the
      // increment count).
      {"3D stage of no increment", "cube_tension.dts", [](auto t) { return edited(t, 71, 2, "0"); }, 2,
       "line 71: the load control record of stage 1 gives 0 increments (at least 1 expected)"},
      {"plane load case of no increment", "plate_hole_plane_stress.dts",
       [](auto t) { return edited(t, 849, 2, "0"); }, 2,
       "line 849: the loads header of load case 1 gives 0 increments (at least 1 expected)"},
      {"beam load case of no increment", "beam_cantilever.dts", [](auto t) { return edited(t, 44, 2, "-1"); },
       2, "line 44: the header record of the loads block of load case 1 gives -1 increments"},
      {"shell -1 load phases", "shell_plate_pressure.dts", [](auto t) { return edited(t, 832, 1, "-1"); }, 2,
       "line 832: the number of load phases is -1 (at least 1 expected)"},
  });
}

// A resume whose data file holds no card past those its first run read has
// nothing left to do: it ends at once with status 0, as the restart page says.
TEST(Mutations, AResumeWithNothingLeftStillEndsNormally) {
  ZelkRun run;
  const std::string data = example("cube_tension.dts");
  run.write("cube.dts", data);
  ASSERT_EQ(run.run("cube.dts").status, 0);
  run.write("cube.dts", edited(data, 3, 1, "START2"));
  const RunResult r = run.run("cube.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("NOTHING LEFT TO RUN"), std::string::npos) << r.out;
}

// 4. A phase, stage or load case of no element; and an increment accepted at
// its iteration limit with a residual that never fell.
TEST(Mutations, AStageOfNoElementIsRefused) {
  // cube_tension.dts line 70 the loaded stages; plate_hole_plane_stress.dts
  // line 848 the loaded phases; shell_plate_pressure.dts line 834 the stage.
  expectEach({
      {"3D stage 0 loaded", "cube_tension.dts", [](auto t) { return edited(t, 70, 2, "0"); }, 2,
       "line 70: the loaded-stages record of stage 1 names no stage that holds an element"},
      {"plane phase 0 loaded", "plate_hole_plane_stress.dts", [](auto t) { return edited(t, 848, 2, "0"); },
       2, "line 848: the loaded phases of load case 1 name no phase that holds an element"},
      {"shell stage 0", "shell_plate_pressure.dts", [](auto t) { return edited(t, 834, 1, "0"); }, 2,
       "line 834: the stage record of load phase 1 gives stage 0, before the stage of every element"},
  });
}

TEST(Mutations, ShellIncrementWhoseResidualDidNotFallFails) {
  // The membrane of the page in two stages: element 2 joins in stage 2,
  // the phase (stage 1) pulls node 4, which only element 2 holds, and
  // nodes 2 and 3 are held. Nothing carries the load: the residual stays at
  // 100 % of it through the iteration limit.
  std::string data = pageExample("shell.md", "membrane.dts");
  data = edited(data, 5, 6, "2");  // NFASE
  data = edited(data, 7, 6, "2");  // element 2's stage
  data = lineReplaced(data, 42, "0.0 0.0 0.0 0.0 0.0 0.0");
  data = lineReplaced(data, 44, "0.0 0.0 0.0 0.0 0.0 0.0");
  data = lineReplaced(data, 46, "0.0 0.5 0.0 0.0 0.0 0.0");
  data = edited(data, 51, 2, "111111");
  ZelkRun run;
  run.write("m.dts", data);
  const RunResult r = run.run("m.dts");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(
      r.err.find("increment 1 of load phase 1 reached its iteration limit 10 with the residual at 100 % "
                 "of the load"),
      std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("ACCEPTED"), std::string::npos) << r.out;
  EXPECT_NE(run.read("m.mec.sal").find("AN ERROR HAS BEEN DETECTED"), std::string::npos);
}

// 5. Values too wide for their fields printed as asterisks with status 0.
TEST(Mutations, TheListingShowsEveryValueItEchoes) {
  struct Case {
    const char* what;
    std::string data;
    const char* shows;  // a line of the listing
  };
  // relax3d.dts gives the yield stress 1e30; the strip's fixity record of
  // node 12 holds prescribed values.
  std::string strip = pageExample("shell.md", "strip.dts");
  const Lines l = ZelkRun::lines(strip);
  std::size_t fixity = 0;
  while (fixity < l.size() && l[fixity] != "12 111111 0 0 0 0 0 0") ++fixity;
  strip = lineReplaced(strip, fixity + 1, "12 111111 0 0 0 0 -0.001 0");
  const std::vector<Case> cases = {
      {"3D yield stress of 1e30", pageExample("solids.md", "relax3d.dts"),
       "      YIELD STRESS (COMPRESION).....................:    0.100000E+31"},
      {"shell prescribed value", strip,
       "      12         111111      .00000    .00000    .00000    .00000     -0.100000E-02 .00000    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write("m.dts", c.data);
    const RunResult r = run.run("m.dts");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("m.mec.sal");
    EXPECT_NE(listing.find(c.shows), std::string::npos);
    for (const std::string& line : ZelkRun::lines(listing)) EXPECT_FALSE(overflowedField(line)) << line;
  }
}

// The listing's writer: a value too wide for its field takes the exponent
// form in the same field, after a blank; one that fits keeps its layout.
TEST(Mutations, AValueTooWideForItsFieldTakesTheExponentForm) {
  EXPECT_EQ(rt::fmtF(1e7, 14, 6), "**************");  // the Fortran run-time's form, the writer's default
  rt::setExponentWhereTooWide(true);
  EXPECT_EQ(rt::fmtF(1e7, 14, 6), "  0.100000E+08");
  EXPECT_EQ(rt::fmtF(9999999.0, 14, 6), "9999999.000000");
  EXPECT_EQ(rt::fmtF(-1.2345e7, 10, 3), " -.123E+08");
  EXPECT_EQ(rt::fmtE(0.001, 10, 6), " 0.100E-02");
  EXPECT_EQ(rt::fmtG(2.5, 10, 6), " 0.250E+01");
  EXPECT_EQ(rt::fmtF(1e7, 6, 2), "******");  // too narrow for an exponent
  rt::setExponentWhereTooWide(false);
}

// 6. The shell's value checks end as the other programs' do: status 1, the
// error block, and the line of the record.
TEST(Mutations, ShellValueChecksNameTheirLine) {
  // shell_plate_pressure.dts: 813 slots 1-13, 819 the ratio record.
  expectEach({
      {"E1 zero", "shell_plate_pressure.dts", [](auto t) { return edited(t, 813, 1, "0"); }, 1,
       "AN ERROR HAS BEEN DETECTED: file m.dts, line 813: material 1: Young's moduli E1 0 and E2 10920 must "
       "both "
       "be positive"},
      {"stress-mapping value 0", "shell_plate_pressure.dts", [](auto t) { return edited(t, 819, 8, "0"); }, 1,
       "line 819: material 1: ZERO STRESS-MAPPING VALUE IN MATERIAL PROPERTY SLOT 46"},
  });
}

// 7. The graph lines left out: a line of several words is not a graph line.
TEST(Mutations, GraphLinesLeftOutAreToldByTheirWords) {
  // The phase count, a one-word title, the stage, then the load control
  // line: the first line of several words is the fourth.
  std::string data = example("shell_plate_pressure.dts");
  Lines l = ZelkRun::lines(data);
  l.erase(l.begin() + 825, l.begin() + 831);  // G1 to G6, lines 826 to 831
  ZelkRun run;
  run.write("m.dts", join(l));
  const RunResult r = run.run("m.dts");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(
      r.err.find("line 829: graph line 4 of the graphs-to-plot block after END_MATERIALS holds 12 words"),
      std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// Plastic and elastic data the laws divide by, and codes with no yield
// function or flow direction: each trapped, ran elastic with status 0 or
// failed inside the return; each is refused as the card is read, naming
// the material, the slot and the value.
TEST(Mutations, PlasticCardsTheLawsCannotComputeWithAreRefused) {
  // plastic_bar_unloading.dts (law 8, von Mises, NHARD 3 curve 1): line 35
  // the codes, 36 group 1 (slot 7 seventh), 39 group 4 (slot 20 first), 44
  // the orthotropy (Eyy second, Ezz fifth, Gxy eighth, Gxz ninth).
  const std::string bar = example("plastic_bar_unloading.dts");
  // plastic.dts of the plane page: line 21 the number of material 1, 22 its
  // codes, 23 its slots 1 to 29; line 34 the slots of material 2.
  const std::string plane = pageExample("plane.md", "plastic.dts");
  Lines doubled = ZelkRun::lines(plane);
  doubled.insert(doubled.begin() + 20, doubled[20]);
  // bar.dts of the 3D page: line 40 group 8, before the orthotropy.
  Lines shifted = ZelkRun::lines(pageExample("solids.md", "bar.dts"));
  shifted.insert(shifted.begin() + 39, shifted[39]);
  // triaxial.dts of the 3D page: line 38 group 6 of the Mohr-Coulomb card
  // (slot 26, the potential's ratio, first).
  const std::string triaxial = pageExample("solids.md", "triaxial.dts");
  struct Case {
    const char* what;
    std::string data;
    const char* says;
  };
  const std::vector<Case> cases = {
      // A potential of ratio 0 gives no flow here: the return says so, as the page has it.
      {"3D Mohr-Coulomb potential ratio 0", edited(triaxial, 38, 1, "0"),
       "DETENIDO EN -ECUAD- NO FLOW REACHES THE SURFACE"},
      {"3D Mohr-Coulomb potential ratio 1e-300", edited(triaxial, 38, 1, "1e-300"),
       "DETENIDO EN -ECUAD- NO FLOW REACHES THE SURFACE"},
      {"3D von Mises yield stress 0", edited(bar, 36, 7, "0"),
       "material 1 (STEEL): slot 7, the yield stress, is 0, and the plastic law 8 divides by it"},
      {"3D Tresca yield stress 0", edited(lineReplaced(bar, 35, "1 1 8 2 3 2"), 36, 7, "0"),
       "slot 7, the yield stress, is 0, and the plastic law 8 divides by it"},
      {"3D Eyy 0 and Gxy to derive", edited(edited(bar, 44, 2, "0"), 44, 8, "0"),
       "material 1 (STEEL): slot 37 (Eyy), the Young's modulus, is 0, and the shear modulus Gxy of slot 43, "
       "left 0, is derived from it"},
      {"3D Ezz 0 and Gxz to derive", edited(edited(bar, 44, 5, "0"), 44, 9, "0"),
       "slot 40 (Ezz), the Young's modulus, is 0, and the shear modulus Gxz of slot 68"},
      {"3D page: a doubled line shifts the orthotropy", join(shifted),
       "slot 37 (Eyy), the Young's modulus, is 0"},
      {"3D potential code 8 of law 8", edited(bar, 35, 2, "8"),
       "line 35: material 1 (STEEL): the plastic potential NCRIP code 8 of law 8 is outside 1 to 7 (8 is a "
       "damage criterion, with no flow direction)"},
      {"3D criterion code 6 of law 8", lineReplaced(bar, 35, "6 6 8 2 3 2"),
       "the yield criterion NCRIT code 6 of law 8 is outside 1 to 5 (6 to 8 are damage criteria"},
      {"3D strength ratio -1e-300", edited(bar, 39, 1, "-1e-300"),
       "material 1 (STEEL): slot 20, the ratio of the compressive to the tensile strength, is -1e-300 (1e-50 "
       "or more expected: the hardening divides by it)"},
      {"3D strength ratio 0 under curve 1", edited(bar, 39, 1, "0"),
       "slot 20, the ratio of the compressive to the tensile strength, is 0"},
      {"3D strength ratio 0 under NHARD 2", edited(lineReplaced(bar, 35, "2 2 8 2 2 2"), 39, 1, "0"),
       ">>>> HARDENING DATA OUT OF RANGE, MATERIAL STEEL: material 1 (STEEL): slot 20"},
      {"3D work hardening without fracture energy", lineReplaced(bar, 35, "2 2 2 2 1 2"),
       "slot 13, the fracture energy in tension, is 0 (1e-50 or more expected: the work hardening, NHARD 1"},
      {"plane doubled material number: law 2 of work hardening", join(doubled),
       "MATERIAL 1 (PERFECT): slot 13, the fracture energy in tension, is 0"},
      {"plane criterion code 7 of law 8", lineReplaced(plane, 22, "7 2 8 1 3 1"),
       "line 22: MATERIAL 1 (PERFECT): the yield criterion code NCRIT 7 of law 8 is outside 1 to 5"},
      {"plane strength ratio 0 under curve 1", edited(plane, 23, 20, "0"),
       "MATERIAL 1 (PERFECT): slot 20, the ratio of the compressive to the tensile strength, is 0"},
      {"plane automatic slope without fracture energy", edited(plane, 34, 12, "0"),
       "MATERIAL 2 (HARDENING): slot 13, the fracture energy, is 0 (1e-50 or more expected: the automatic "
       "slope of the hardening curve 1 (slot 12 = 0) divides by it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write("m.dts", c.data);
    const RunResult r = run.run("m.dts");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Law 3 flows along the yield gradient: its potential code is not used.
  ZelkRun run;
  run.write("m.dts", lineReplaced(bar, 35, "2 8 3 2 3 2"));
  EXPECT_EQ(run.run("m.dts").status, 0);
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// The last value of a curve file: its last line's second number.
double lastCurveValue(const std::string& curve) {
  double x = 0.0, y = 0.0;
  for (const std::string& l : ZelkRun::lines(curve))
    if (!l.empty() && l[0] != '#') std::istringstream(l) >> x >> y;
  return y;
}

// A negative node number on an element record names the same node. The
// sign must not reach the answer: the run gives the results of the file
// without it (with the frontal solver, which marks each node's last
// element itself), and a FORCE curve finds the node in its element.
TEST(StructuralMutations, ANodeSignOnAnElementRecordChangesNoResult) {
  struct Case {
    const char* what;
    const char* example;
    std::function<std::string(const std::string&, const std::string&)> edit;  // with the sign "" or "-"
    double force;  // the curve's last value, in magnitude; 0: not checked
  };
  // cube_tension.dts: element 5 (line 10, node 23 in field 16, whose last
  // element is 8) under the uniform stress zz = 100: its share of node 23
  // is 100 x 0.25 / 4 = 6.25 in z.
  const std::string cubeCurve = "CURV,    1\nFORCE\nX-IINCS\n\nY-FORCE\n5 23 3\n";
  // plate_hole_plane_stress.dts: line 5 the sizes (solver code ninth),
  // element 1 on line 6 (node 3 in field 12, also in element 2).
  const std::string plateCurve = "CURV,    1\nFORCE\nX-IINCS\n\nY-FORCE\n1 1 3\n";
  // beam_cantilever.dts: line 5 the sizes (solver code seventh, 5 banded
  // LDLT), element 1 on line 6 (node 2 in field 10, also in element 2),
  // element 10 on line 15 (node 11 in field 10): the tip load 1000 that
  // element 10 carries.
  const std::string beamCurve =
      "CURV,    1\nTIP LOAD\nX-IINCS     0    0    0    0    0\nY-FORCE    10    3   11    0    0\n";
  const std::vector<Case> cases = {
      {"3D", "cube_tension.dts",
       [&](const std::string& t, const std::string& s) {
         return replaced(edited(t, 10, 16, s + "23"), "CURV,    0\n", cubeCurve);
       },
       6.25},
      {"plane, frontal solver", "plate_hole_plane_stress.dts",
       [&](const std::string& t, const std::string& s) {
         return replaced(edited(edited(t, 5, 9, "1"), 6, 12, s + "3"), "CURV,    0\n", plateCurve);
       },
       0.0},
      {"beam, frontal solver", "beam_cantilever.dts",
       [&](const std::string& t, const std::string& s) {
         return replaced(edited(edited(edited(t, 5, 7, "1"), 6, 10, s + "2"), 15, 10, s + "11"),
                         "CURV,    0\n", beamCurve);
       },
       1000.0},
      {"beam, banded solver", "beam_cantilever.dts",
       [&](const std::string& t, const std::string& s) {
         return replaced(edited(edited(t, 6, 10, s + "2"), 15, 10, s + "11"), "CURV,    0\n", beamCurve);
       },
       1000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.example, base = name.substr(0, name.rfind('.'));
    std::string results[2], curves[2];
    for (int sign = 0; sign < 2; ++sign) {
      ZelkRun run;
      run.write("m.dts", c.edit(example(name), sign ? "-" : ""));
      if (fs::exists(fs::path(ZELK_SOURCE_DIR) / "examples" / (base + ".sec")))
        run.write("m.sec", example(base + ".sec"));
      const RunResult r = run.run("m.dts");
      EXPECT_EQ(r.status, 0) << r.err;
      results[sign] = run.read("m.post.res");
      curves[sign] = run.read("m.AA");
    }
    EXPECT_TRUE(results[0] == results[1]) << "the GiD results differ";
    EXPECT_EQ(curves[0], curves[1]);
    if (c.force > 0.0) {
      EXPECT_NEAR(std::abs(lastCurveValue(curves[1])), c.force, 1e-6 * c.force) << curves[1];
    }
  }
}

// A density below 0 turns a weight or an inertia round: the hanging bar
// rose and a dynamic run grew without bound, with status 0. Each run that
// weighs an element or forms its mass refuses it, naming the material and
// the slot.
TEST(StructuralMutations, ANegativeDensityIsRefusedWhereTheRunUsesIt) {
  namespace g = ground;
  const std::string din = g::dynamicRecord(g::kSteps) + g::accelerogram(1, 0, [](double) { return 2.0; });
  // The 3D cube of the ground-motion runs: base held, top free along x.
  std::ostringstream cube;
  cube << cubeModel("ground motion", g::kSteps + 10, 1000.0, -20.0)
       << "GROUND MOTION\n1 1\n0 1 0 0 0 1 1 0 0 0 0.0\nEND OF LOADS\n8 0\n";
  for (int n = 1; n <= 8; ++n) cube << n << (n <= 4 ? " 111" : " 11") << " 0.0 0.0 0.0\n";
  cube << "0\n0\n" << card(g::kDt, 1);
  // One plane-stress square, base held, under gravity or on moving ground.
  auto square = [](bool dynamic) {
    plane::Mesh mesh(4);
    mesh.addBlock(1, 1, [](double s, double t) { return plane::Pt{s, t}; });
    plane::Model m{mesh};
    m.E = 1000.0, m.nu = 0.0, m.rho = -20.0;
    m.gravity = !dynamic, m.gravityValue = 10.0;
    m.dynamic = dynamic, m.dtime = g::kDt, m.increments = dynamic ? g::kSteps : 1;
    for (int n = 1; n <= 4; ++n) m.fix(n, m.mesh.at(n).y == 0.0 ? 11 : 1);
    return m.text();
  };
  // One beam bar on moving ground (the beam ground-motion runs').
  const std::string bar =
      "RUVUV3O\n1 0 0\nSTART1\nTITLE: Bar on moving ground\n2 1 1 1 1000 0 5 0 0\n"
      "1 1 0 0.0 1 2 1 1 1 2\n1 1 1\n1 0 0 0\n2 1 0 0\n" +
      beam::materialCard(1, 50000.0, 0.0, -2000.0) + "END_MATERIALS\nCURV,    0\n1\nGROUND MOTION\n0 " +
      std::to_string(g::kSteps) + " 0 0 0 1 1\nEND\n" + beam::fixity({{1, "111111"}, {2, "011111"}}) +
      std::to_string(g::kSteps) + " 1.0 " + beam::num(g::kDt) + " 1e-6 30 0 1 0 0 2 0 0 0 0 0\n";
  const std::string barSection = beam::sectionFile(beam::rectangle(-0.05, 0.05, -0.05, 0.05, 2, 2));
  // The cantilever example (line 31 its slots 1-29, density fourth; line 44
  // the loads header, gravity fourth) under its weight.
  std::string cantilever = edited(edited(example("beam_cantilever.dts"), 31, 4, "-7850"), 44, 4, "1");
  cantilever =
      replaced(cantilever, "0.0 0.0 1000.0 0.0 0.0 0.0\n", "0.0 0.0 1000.0 0.0 0.0 0.0\n0 0 0 9.81\n");
  // The shell membrane of its page (line 18 slots 1-13; line 40 the load
  // control line, gravity fourth) under its weight.
  std::string membrane = edited(edited(pageExample("shell.md", "membrane.dts"), 18, 4, "-1"), 40, 4, "1");
  membrane = replaced(membrane, "0.0 0.0 0.0 0.0 0.0 0.0\nEND\n",
                      "0.0 0.0 0.0 0.0 0.0 0.0\n0 0 -1 9.81\n1 1\nEND\n");
  struct Case {
    const char* what;
    std::string data, din, sec;
    const char* says;
  };
  const std::vector<Case> cases = {
      // bar.dts of the 3D page: line 33 its slots 1 to 7.
      {"3D gravity", edited(pageExample("solids.md", "bar.dts"), 33, 4, "-1"), "", "",
       "material 1 (ELASTIC): slot 4, the density, is -1 (0 or more expected) for the weight of element 1 of "
       "stage 1"},
      {"3D mass", cube.str(), din, "",
       "slot 4, the density, is -20 (0 or more expected) for the mass of element 1"},
      {"plane gravity", square(false), "", "",
       "material 1: slot 4, the density, is -20 (0 or more expected) for the weight of element 1 of load "
       "case 1"},
      {"plane mass", square(true), din, "",
       "slot 4, the density, is -20 (0 or more expected) for the mass of element 1"},
      {"beam gravity", cantilever, "", example("beam_cantilever.sec"),
       "material 1: slot 4, the density, is -7850 (0 or more expected) for the weight of element 1 of load "
       "case 1 (cross section 1)"},
      {"beam mass", bar, din, barSection,
       "slot 4, the density, is -2000 (0 or more expected) for the mass of element 1 (cross section 1)"},
      {"shell gravity", membrane, "", "",
       "material 1: slot 4, the density, is -1 (0 or more expected) for the weight of element 1 of load "
       "phase 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write("m.dts", c.data);
    if (!c.din.empty()) run.write("m.din", c.din);
    if (!c.sec.empty()) run.write("m.sec", c.sec);
    const RunResult r = run.run("m.dts");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// Records whose meaning a mutation changed: each ends with the status the
// pages give and a line that names the record.
TEST(StructuralMutations, RecordsOfNoMeaningAreRefusedNamingThem) {
  // plate_hole_plane_stress.dts line 940 the increment card (iteration
  // limit fifth); cube_tension.dts line 87 the first fixity record.
  expectEach({
      {"plane iteration limit 0", "plate_hole_plane_stress.dts",
       [](auto t) { return edited(t, 940, 5, "0"); }, 2,
       "error on file m.dts, line 940: increment card of load case 1: the iteration limit 0 allows no "
       "iteration "
       "(at least 1 expected)"},
      {"plane iteration limit -1", "plate_hole_plane_stress.dts",
       [](auto t) { return edited(t, 940, 5, "-1"); }, 2,
       "line 940: increment card of load case 1: the iteration limit -1 allows no iteration"},
      {"3D restrained node outside the model", "cube_tension.dts",
       [](auto t) { return edited(t, 87, 1, "30"); }, 1,
       "error 23, 1 restrained or free-code nodes outside 1..NPOIN = 27, the first node 30 of fixity record "
       "1 of stage 1 (file m.dts, line 87)"},
      // Line 86 the fixity count record (free-code count second), line 105
      // the last fixity record.
      {"3D free-code node outside the model", "cube_tension.dts",
       [](auto t) {
         Lines l = ZelkRun::lines(edited(t, 86, 2, "1"));
         l.insert(l.begin() + 105, "40 111");
         return join(l);
       },
       1, "the first node 40 of free-code record 1 of stage 1 (file m.dts, line 106)"},
  });
  // The page's one hexahedron with a ninth node that no element holds.
  std::string cube = pageExample("solids.md", "cube.dts");
  cube = replaced(replaced(cube, "8 1 1 1 1 1 1 0 6", "9 1 1 1 1 1 1 0 6"), "8 1.0 1.0 1.0\n",
                  "8 1.0 1.0 1.0\n9 2.0 2.0 2.0\n");
  ZelkRun run;
  run.write("m.dts", cube);
  RunResult r = run.run("m.dts");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(
      r.err.find("element record 1: NELEM times the node count of this card, 1 x 8 = 8, is below NPOIN = 9"),
      std::string::npos)
      << r.err;
  // A 20-node and an 8-node hexahedron, 28 nodes, each of its own: every
  // node belongs to an element, and the second card is refused by the same
  // test.
  std::string mixed =
      replaced(pageExample("solids.md", "cube.dts"), "8 1 1 1 1 1 1 0 6", "28 2 1 1 1 1 1 0 6");
  std::string cards = "1 1 0 1.0 6 1 20 3 1", coords;
  for (int n = 1; n <= 20; ++n) cards += " " + std::to_string(n);
  cards += " 0.0 0.0 0.0\n2 1 0 1.0 6 1 8 2 1";
  for (int n = 21; n <= 28; ++n) cards += " " + std::to_string(n);
  cards += " 0.0 0.0 0.0\n";
  mixed = replaced(mixed, "1 1 0 1.0 6 1 8 2 1  1 2 4 3 5 6 8 7  0.0 0.0 0.0\n", cards);
  for (int n = 1; n <= 28; ++n) coords += std::to_string(n) + " " + std::to_string(n) + ".0 0.0 0.0\n";
  mixed = replaced(mixed,
                   mixed.substr(mixed.find("\n1 0.0 0.0 0.0\n") + 1,
                                mixed.find("ELASTIC") - mixed.find("\n1 0.0 0.0 0.0\n") - 1),
                   coords);
  ZelkRun two;
  two.write("m.dts", mixed);
  r = two.run("m.dts");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(
                "element record 2: NELEM times the node count of this card, 2 x 8 = 16, is below NPOIN = 28"),
            std::string::npos)
      << r.err;
  // The node outside the model in the listing too.
  ZelkRun fixity;
  fixity.write("m.dts", edited(example("cube_tension.dts"), 87, 1, "30"));
  EXPECT_EQ(fixity.run("m.dts").status, 1);
  EXPECT_NE(fixity.read("m.mec.sal")
                .find(" --> THE FIRST: node 30 of fixity record 1 of stage 1 (file m.dts, line 87)"),
            std::string::npos);
}

// A file of hyperelastic constants cut short is a file that does not read:
// status 2, its name and the line.
TEST(StructuralMutations, AHyperelasticFileCutShortNamesItsLine) {
  const std::string mat = example("cook_membrane_hybrid.mat");  // count, "material type", constants
  const struct {
    const char* what;
    std::string file;
    const char* says;
  } cases[] = {
      {"cut after the type line", firstLines(mat, 2),
       "error on file cook.mat, line 2: end of file where the constants line of hyperelastic material 1 was "
       "expected"},
      {"cut after the count", firstLines(mat, 1),
       "error on file cook.mat, line 1: end of file where the material-number and model-type line of "
       "hyperelastic material 1 was expected"},
      {"constants line cut in two", lineReplaced(mat, 3, "416666.666667"),
       "error on file cook.mat, line 3: the constants line of hyperelastic material 1 holds 1 of the 2 "
       "numbers it "
       "needs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write("cook.dts", example("cook_membrane_hybrid.dts"));
    run.write("cook.mat", c.file);
    const RunResult r = run.run("cook.dts");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// A restart file cut anywhere ends before its last record, as the page
// pairs the message with a cut file, and stays as it was.
TEST(StructuralMutations, ARestartFileCutInItsMiddleEndsBeforeItsLastRecord) {
  const std::string data = example("cube_tension.dts");
  for (double kept : {0.05, 0.5, 0.99}) {
    SCOPED_TRACE(kept);
    ZelkRun run;
    run.write("cube.dts", data);
    ASSERT_EQ(run.run("cube.dts").status, 0);
    const std::string whole = run.read("fort.7");
    const std::string cut =
        whole.substr(0, static_cast<std::size_t>(kept * static_cast<double>(whole.size())));
    run.write("fort.7", cut);
    run.write("cube.dts", edited(data, 3, 1, "START2"));
    const RunResult r = run.run("cube.dts");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("RESTART FILE ENDS BEFORE ITS LAST RECORD"), std::string::npos) << r.err;
    EXPECT_TRUE(run.read("fort.7") == cut) << "the cut file is kept as it was";
  }
}

// The shell program reads NINCM and does not use it: a phase of three
// increments under NINCM 1 runs all three. The membrane of the page pulled
// three times by 10 per unit width moves its corner by 3 x 10 / E = 0.03.
TEST(StructuralMutations, TheShellRunsEveryIncrementWhateverNincmHolds) {
  // membrane.dts: line 5 the sizes (NINCM seventh, 1), line 40 the load
  // control line (increments second), line 55 the increment line.
  std::string data = pageExample("shell.md", "membrane.dts");
  ASSERT_EQ(ZelkRun::lines(data)[4].substr(0, 14), "4 2 1 1 1 1 1 ");
  data = edited(edited(data, 40, 2, "3"), 55, 1, "3");
  ZelkRun run;
  run.write("m.dts", data);
  const RunResult r = run.run("m.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string res = run.read("m.post.res");
  const std::string head = "Result \"Displ//Displacements\"";
  std::size_t last = res.rfind(head), blocks = 0;
  for (std::size_t at = res.find(head); at != std::string::npos; at = res.find(head, at + 1)) ++blocks;
  EXPECT_EQ(blocks, 3u);
  ASSERT_NE(last, std::string::npos);
  std::istringstream in(res.substr(res.find("\n3 ", res.find("Values", last)) + 1));
  int node = 0;
  double dx = 0.0;
  in >> node >> dx;
  EXPECT_NEAR(dx, 0.03, 0.03 * 1e-5);
}

// The curve block of the beam page: its integers right-aligned in the
// fields of five columns from column 9 that its table gives, and run in the
// cantilever example: the tip deflection of ten one-point elements, P L^3 /
// (3 E I) + P L / (k G A) - P L^3 / (12 E I n^2) = 1.91486E-4, and the
// clamp's reaction to the tip load 1000.
TEST(StructuralMutations, TheBeamPagesCurveBlockIsInItsColumns) {
  const std::string page = ZelkRun::slurp(fs::path(ZELK_SOURCE_DIR) / "docs" / "beam.md");
  const std::size_t from = page.find("```\nCURV,    2\n") + 4;
  const std::string block = page.substr(from, page.find("```", from) - from);
  int axes = 0;
  for (const std::string& l : ZelkRun::lines(block)) {
    if (l.size() < 2 || (l[0] != 'X' && l[0] != 'Y') || l[1] != '-') continue;
    ++axes;
    ASSERT_EQ(l.size(), 33u) << l;
    for (std::size_t f = 8; f < 33; f += 5)
      EXPECT_TRUE(std::regex_match(l.substr(f, 5), std::regex(" *-?[0-9]+")))
          << l << ": columns " << f + 1 << " to " << f + 5;
  }
  EXPECT_EQ(axes, 4);
  ZelkRun run;
  run.write("m.dts", replaced(example("beam_cantilever.dts"), "CURV,    0\n", block));
  run.write("m.sec", example("beam_cantilever.sec"));
  const RunResult r = run.run("m.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NEAR(lastCurveValue(run.read("m.AA")), 1.91486e-4, 1.91486e-4 * 1e-4);
  EXPECT_NEAR(std::abs(lastCurveValue(run.read("m.AB"))), 1000.0, 1e-6);
}

}  // namespace
}  // namespace zelk::e2e
