// End-to-end runs of the program frame on header-only data files.
#include <gtest/gtest.h>

#include "e2e/run_zelk.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

using Lines = std::vector<std::string>;

// Makes `s` exactly `n` characters long: a shorter text gets blanks on the right, a longer one is
// cut. The expected listings are compared character by character, so these trailing blanks count.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// One rule of the error block: five blanks and 34 pairs of star and blank, 73 characters, the last
// of them a blank that the comparison needs.
std::string stars() {
  std::string s(5, ' ');
  for (int i = 0; i < 34; ++i) s += "* ";
  return s;
}

// Sizes of a header, in the order of the 3D and plane size lines.
struct Sizes {
  // The defaults are a set of sizes from which a test changes only what it is about, so that the
  // error it then sees comes from that change. Some cases lean on the values here: three
  // composites are too many because `nelem` is 2.
  int npoin = 8, nelem = 2, nmatc = 1, mlayr = 1, nmats = 1, nfase = 1, nincm = 10;
  int solver = 2, irenu = 1, ifreq = 0, ielmf = 0;
};

std::string header(const std::string& type, const Sizes& s, const std::string& restart = "START1",
                   const std::string& title = "TITLE: Header check") {
  // `nincm` is followed by a fixed 0, and `irenu` by a fixed 0 1 0. The values are told apart by
  // their place alone, so a new size must go in at the position where the program reads it.
  return pad(type, 10) + "\n0 0 0 0 0\n" + restart + "\n" + title + "\n" + std::to_string(s.npoin) + " " +
         std::to_string(s.nelem) + " " + std::to_string(s.nmatc) + " " + std::to_string(s.mlayr) + " " +
         std::to_string(s.nmats) + " " + std::to_string(s.nfase) + " " + std::to_string(s.nincm) + " 0 " +
         std::to_string(s.solver) + " " + std::to_string(s.irenu) + " 0 1 0 " + std::to_string(s.ifreq) +
         " " + std::to_string(s.ielmf) + "\n";
}

// The listing banner, with the large-letter drawing (lines 4 to 10) checked
// for its frame only and replaced by a mark.
const Lines& listingBanner() {
  // Built on the first call and then shared, hence the const reference. The seven marks stand at
  // indices 3 to 9, which is why callers mask a listing with `maskDrawing(l, 3, 7, 52)` before
  // they compare it.
  static const Lines b = [] {
    const std::string m(13, ' ');
    Lines l = {"", "", m + std::string(54, '-')};
    for (int i = 0; i < 7; ++i) l.push_back("<drawing>");
    l.push_back(m + std::string(54, '-'));
    for (const char* t : {
             "!                                                    ! ",
             "!Programa de ELEMENTOS FINITOS para resolver:        ! ",
             "!    * Problemas con no linealidad geometrica y      ! ",
             "!      constitutiva.                                 ! ",
             "!    * Problemas de fractura y localizacion de       ! ",
             "!      deformaciones inelasticas.                    ! ",
             "!    * Problemas de materiales compuestos mediante   ! ",
             "!      la teoria de mezclas.                         ! ",
             "!    * Problemas de anisotropia general mediante la  ! ",
             "!      teoria se mapeo de espacios.                  ! ",
             "!    * Resuelve problemas de: Tension plana.         ! ",
             "!                             Deformacion plana.     ! ",
             "!                             Axil Simetria.         ! ",
             "!                             Barras de Timoshenko,  ! ",
             "!                             Barras articuladas.    ! ",
             "!    * Utiliza Elementos   :  Planos  3,4,6,8 y 9 N, ! ",
             "!                             de Timosh. 2 y 3 N,    ! ",
             "!                             articul.   2 y 3 N.    ! ",
         })
      l.push_back(m + t);
    // The closing rule has 53 dashes and a blank where the two rules above have 54 dashes. The
    // text rows also end in a blank after their "!".
    l.push_back(m + std::string(53, '-') + " ");
    l.push_back("");
    l.push_back("");
    return l;
  }();
  return b;
}

// Replaces framed drawing lines (13 blanks, "!", `inner` characters, "!")
// from `first` on by a mark, failing the test when the frame is wrong.
Lines maskDrawing(Lines l, std::size_t first, std::size_t count, std::size_t inner) {
  // The second condition keeps a listing that is too short from being read past its end; the
  // missing lines then show up when the caller compares the whole listing.
  for (std::size_t i = first; i < first + count && i < l.size(); ++i) {
    const std::string& s = l[i];
    // With `inner` 52 a line must have 13 + 52 + 2 = 67 characters. These checks do not end the
    // test, and the mark is set in any case, so a bad frame is reported here and not a second time
    // by the caller's comparison.
    EXPECT_EQ(s.size(), 13 + inner + 2) << "line " << i << ": " << s;
    EXPECT_EQ(s.substr(0, 14), std::string(13, ' ') + "!") << "line " << i;
    EXPECT_EQ(s.back(), '!') << "line " << i;
    l[i] = "<drawing>";
  }
  return l;
}

// The header echo of a 3D header with the sizes given, LU solver with renumbering.
Lines headerEcho(const std::string& type, const std::string& title, const Sizes& s, const Lines& solverLine) {
  // `title` is what follows "TITLE:" in the data file, its leading blank included: "TITLE: Header
  // check" is echoed as " Header check" padded to 64.
  Lines l = {"",
             "",
             "     PROBLEM TYPE TO SOLVE : " + pad(type, 10),
             "     ---------------------",
             "",
             "",
             "     PROBLEM TITLE : " + pad(title, 64),
             "     -------------",
             "",
             "",
             "",
             "     GENERAL INFORMATION : ",
             "     -------------------",
             "",
             "      PATH DEPENDENT SOLUTION",
             "      INFINTESIMAL STRAIN"};
  // The solver lines come between the fixed heading and the sizes. They are a list, so a caller
  // can expect any number of them.
  l.insert(l.end(), solverLine.begin(), solverLine.end());
  // Right-justifies the number in seven columns: 10 becomes five blanks and "10". The number may
  // have at most seven characters, sign included, since `7 - n.size()` is unsigned and would wrap
  // round to a huge count.
  auto size = [](const char* label, int v, const char* name) {
    std::string n = std::to_string(v);
    return std::string("      ") + label + ".....:  " + std::string(7 - n.size(), ' ') + n + " " + name;
  };
  l.push_back("");
  l.push_back("");
  l.push_back(size("NUMBER OF NODAL POINTS...................", s.npoin, "(NPOIN)"));
  l.push_back(size("NUMBER OF ELEMENTS.......................", s.nelem, "(NELEM)"));
  l.push_back(size("NUMBER OF COMPOSITES MATERIALS...........", s.nmatc, "(NMATC)"));
  l.push_back(size("NUMBER OF MATERIALS......................", s.nmats, "(NMATS)"));
  l.push_back(size("NUMBER OF CONSTRUCTION STEPS.............", s.nfase, "(NFASE)"));
  l.push_back(size("NUMBER OF LOAD INCREMENTS................", s.nincm, "(NINCM)"));
  l.push_back("");
  l.push_back("");
  return l;
}

// The eight lines that end a listing after a failed check; a test that compares only the end of a
// listing relies on this count. `text` is cut at 64 characters, and `values` comes already
// formatted, as two numbers of 15 columns each.
Lines errorBlock(const std::string& text, const std::string& values) {
  return {"",
          "",
          stars(),
          "",
          "                         AN ERROR HAS BEEN DETECTED :",
          "",
          " -->      " + pad(text, 64),
          "          " + values};
}

Lines concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Follows one early stop through everything it leaves behind: exit status, standard error, the
// whole listing, the set of files and the console. Zero nodes is enough to trigger it.
TEST(Frame, HeaderOnlyRunStoppedBySizeCheckWritesBannersEchoAndErrorBlock) {
  ZelkRun run;
  Sizes s;
  s.npoin = 0;
  run.write("cube.dts", header("DOD3A", s));
  const RunResult r = run.run("cube.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("NUMERO DE PUNTOS MENOR O IGUAL 0"), std::string::npos) << r.err;

  const Lines listing = maskDrawing(run.readLines("cube.mec.sal"), 3, 7, 52);
  const Lines expect =
      concat({listingBanner(), headerEcho("DOD3A", " Header check", s, {"      LU SOLVER - RENUMBER"}),
              errorBlock("*** DIAGNOSTICO DE CHKCON, NUMERO DE PUNTOS MENOR O IGUAL 0",
                         "     0.0000E+00     0.0000E+00")});
  // The whole listing is compared, so this also shows that nothing is written after the error
  // block.
  EXPECT_EQ(listing, expect);
  EXPECT_EQ(run.read("cube.mec.sal").back(), '\n');
  // Nothing is allocated before the size check: the memory log is empty.
  EXPECT_TRUE(run.exists("cube.mem"));
  EXPECT_EQ(run.read("cube.mem"), "");
  // The exact list, not just the presence of some names: a file opened before the size check would
  // fail here.
  EXPECT_EQ(run.files(), (Lines{"cube.dts", "cube.mec.sal", "cube.mem"}));

  // Console: ten empty lines, the banner, and the first progress line written
  // over the empty line that follows it.
  const std::string m(13, ' ');
  Lines console = ZelkRun::lines(r.out);
  // Keeps the fixed indices below in range. The exact length is settled by the last comparison,
  // which expects 34 lines after the ten empty ones.
  ASSERT_GE(console.size(), 43u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(console[i], "") << i;
  console = maskDrawing(console, 11, 7, 54);
  console = maskDrawing(console, 25, 2, 54);  // version and date
  Lines banner = {m + std::string(56, '-')};
  for (int i = 0; i < 7; ++i) banner.push_back("<drawing>");
  // An empty string in this table, and in the next one, stands for a full rule of 56 dashes.
  for (const char* t : {"!                                                      !", "",
                        "!                                                      !",
                        "!             NONLINEAR ANALYSIS PROGRAM               !",
                        "!                                                      !",
                        "!             FOR SOLIDS AND STRUCTURES                !",
                        "!                                                      !"})
    banner.push_back(*t ? m + t : m + std::string(56, '-'));
  banner.push_back("<drawing>");
  banner.push_back("<drawing>");
  for (const char* t : {"!                                                      !",
                        "!                                                      !",
                        "!   CAPABILITIES:                                      !",
                        "!                                                      !",
                        "! - STATIC AND DYNAMIC LOADING                         !",
                        "! - MATERIAL AND GEOMETRICAL NOLINEARITIES             !",
                        "!   - SIMPLE AND COMPOSITE MATERIALS                   !",
                        "! - THERMO MECHANICAL COUPLED PROBLEMS                 !",
                        "!   - SIMPLE AND COMPOSITE MATERIALS                   !", "",
                        "!                                                      !",
                        "!         PLEASE WAIT WHILE THE PROGRAM WORKS          !",
                        "!                                                      !"})
    banner.push_back(*t ? m + t : m + std::string(56, '-'));
  banner.push_back(m + std::string(56, '-') + " ");
  banner.push_back("");
  // Standard output is a file here: the progress line starts a line of its own.
  banner.push_back("");
  // Compared literally, so the time and all counters must still print as zero when the run stops.
  banner.push_back(" CPU: 0: 0: 0  STAGE: 0  STEP:   0  ITER:   0  RATIO: 0.00E+00 REMAX: 0.00E+00");
  EXPECT_EQ(Lines(console.begin() + 10, console.end()), banner);
}

// Each case spoils one size of a good header and expects the matching block at the end of the
// listing. The problem type varies as well, which changes the echo above, so only the last eight
// lines are compared.
TEST(Frame, EverySizeCheckStopsWithItsBlock) {
  struct Case {
    std::string type;
    Sizes sizes;
    std::string text, values;
  };
  // Applies `f` to a fresh set of default sizes, so a case states only the one size it changes.
  auto with = [](auto f) {
    Sizes s;
    f(s);
    return s;
  };
  // Where the two values are not both zero, they are the size found and its minimum: `nelem` = -2
  // gives -0.2000E+01 and 0.1000E+01. The text of the `nfase` case is written as the listing shows
  // it, already cut at 64 characters.
  const Case cases[] = {
      {"DOD3A", with([](Sizes& s) { s.npoin = -3; }),
       "*** DIAGNOSTICO DE CHKCON, NUMERO DE PUNTOS MENOR O IGUAL 0", "     0.0000E+00     0.0000E+00"},
      {"DOD3A", with([](Sizes& s) { s.nincm = 0; }),
       "*** DIAGNOSTICO DE CHKCON, NUMERO DE INCREMENTOS DE CARGA < 1", "     0.0000E+00     0.0000E+00"},
      {"DOD3A", with([](Sizes& s) { s.nelem = -2; }),
       "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE ELEMENTOS SUPERADO", "    -0.2000E+01     0.1000E+01"},
      {"VURI3Z", with([](Sizes& s) { s.nmatc = 0; }),
       "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MAT.COMP.NO SUPERADO", "     0.0000E+00     0.1000E+01"},
      {"MEC2D", with([](Sizes& s) { s.nmats = -1; }),
       "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MATERIALES < 1", "    -0.1000E+01     0.1000E+01"},
      {"SHELL", with([](Sizes& s) { s.nmatc = 3; }),
       "*** DIAGNOSTICO DE CHKCON, NUMERO DE MAT. COMP.< 0 O > NELEM", "     0.0000E+00     0.0000E+00"},
      {"ACOP2D", with([](Sizes& s) { s.nfase = 3; }),
       "NUMBER OF CONSTRUCTION STEP < 1 *** DIAGNOSTICO DE CHKCON, NUMER", "     0.0000E+00     0.0000E+00"},
  };
  for (const Case& c : cases) {
    // A new run for each case, because a second run on the same name appends to the listing.
    ZelkRun run;
    run.write("h.dts", header(c.type, c.sizes));
    const RunResult r = run.run("h.dts");
    EXPECT_EQ(r.status, 1) << c.text;
    const Lines l = run.readLines("h.mec.sal");
    // Must come before the next line, which steps back eight lines from the end.
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(Lines(l.end() - 8, l.end()), errorBlock(c.text, c.values)) << c.type;
    EXPECT_FALSE(run.exists("fort.31")) << "no time summary after a size check";
  }
}

TEST(Frame, UnknownProblemTypeStopsAfterTheTitle) {
  ZelkRun run;
  run.write("x.dts", "PLATE3D\nSTART1\nTITLE: Unknown\n8 1 1\n");
  const RunResult r = run.run("x.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(
      r.err,
      "zelk: unknown problem type \"PLATE3D\" on line 1 of x.dts: columns 1 to 10 must hold DOD3A, VURI3Z, "
      "MEC2D, ACOP2D, VIGAS2D, RUVUV3O, SUBPROG or SHELL\n");
  const std::string tail = " --> UNKNOWN PROBLEM TYPE..........S:INPU1.F\n\n";
  // Guards the subtraction below, which is unsigned and would wrap for an output shorter than
  // `tail`.
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  const Lines l = maskDrawing(run.readLines("x.mec.sal"), 3, 7, 52);
  EXPECT_EQ(l, concat({listingBanner(),
                       {"", "", "     PROBLEM TYPE TO SOLVE : PLATE3D   ", "     ---------------------", "",
                        "", "     PROBLEM TITLE : " + pad(" Unknown", 64), "     -------------", ""}}));
}

// A type line that only looks right: the console says what it holds.
TEST(Frame, TypeLineThatIsNotPlainTextIsShownOnStandardError) {
  // The byte-order mark is a literal of its own because a hex escape takes in every hex digit that
  // follows, and the D of DOD3A is one. The text with a zero byte is given its length, 6, as it
  // would otherwise end at that byte and be empty.
  const struct {
    std::string first;
    const char* says;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "DOD3A",
       "\"\\xEF\\xBB\\xBFDOD3A\" on line 1 of x.dts"},
      {"\tDOD3A", "\"\\x09DOD3A\""},
      {std::string("\x00\x01\x02ZLK", 6), "\"\\x00\\x01\\x02ZLK\""},
  };
  for (const auto& c : cases) {
    ZelkRun run;
    run.write("x.dts", c.first + "\n1 0 0 0 0\nSTART1\nTITLE: t\n8 1 1\n");
    const RunResult r = run.run("x.dts");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line";
  }
  // The first case once more, for the extra hint that the message gives about a byte-order mark.
  ZelkRun run;
  run.write("x.dts",
            "\xEF\xBB\xBF"
            "DOD3A\n1 0 0 0 0\nSTART1\nTITLE: t\n8 1 1\n");
  EXPECT_NE(run.run("x.dts").err.find("(the file starts with a UTF-8 byte-order mark)"), std::string::npos);
}

// The name is cut after its last dot, so plate.b.dts gives the base "plate.b." and from it
// plate.b.mec.sal, plate.b.mem and plate.b.elm.
TEST(Frame, TwoDotPathNamesEveryFileAfterItsLastDot) {
  struct Case {
    std::string restart;
    bool opened;  // frequency summary and element file
  } cases[] = {{"START1", true}, {"START1B", true}, {"START2", false}};
  for (const Case& c : cases) {
    ZelkRun run;
    Sizes s;
    // Both flags are 0 by default; they ask for the two optional files that `opened` is about.
    s.ifreq = 1;
    s.ielmf = 1;
    run.write("plate.b.dts", header("MEC2D", s, c.restart));
    const RunResult r = run.run("plate.b.dts");
    EXPECT_NE(r.status, 0) << "a header alone is not a whole analysis";
    EXPECT_TRUE(run.exists("plate.b.mec.sal"));
    EXPECT_TRUE(run.exists("plate.b.mem"));
    // Compared with `opened` and not just expected to be true, so START2 must leave both files
    // out, while START1B must act like START1.
    EXPECT_EQ(run.exists("plate.b.elm"), c.opened) << c.restart;
    EXPECT_EQ(run.exists("frecuencias.dts"), c.opened) << c.restart;
    if (c.opened) {
      EXPECT_EQ(run.read("frecuencias.dts"), " plate.b.\n");
    }
    EXPECT_NE(run.read("plate.b.mec.sal").find("PROBLEM TYPE TO SOLVE : MEC2D"), std::string::npos);
  }
}

// A restart word that is neither would start afresh over the restart file of
// the run it meant to go on with: refused, naming its line, fort.7 untouched.
TEST(Frame, RestartWordOtherThanStart1OrStart2IsRefusedAndTheRestartFileKept) {
  // The words show that case counts, that the digit is needed, and that a word merely containing
  // START is not enough.
  for (const char* word : {"start2", "START", "RESTART"}) {
    ZelkRun run;
    run.write("fort.7", "a save of an earlier run");
    run.write("c.dts", header("DOD3A", Sizes{}, word));
    const RunResult r = run.run("c.dts");
    EXPECT_EQ(r.status, 2) << word;
    EXPECT_NE(r.err.find(std::string("c.dts, line 3: the restart line holds \"") + word + "\""),
              std::string::npos)
        << r.err;
    // Compares the content, since a file emptied or written anew would still exist.
    EXPECT_EQ(run.read("fort.7"), "a save of an earlier run");
  }
}

TEST(Frame, DataFileIsAlwaysBasePlusDts) {
  ZelkRun run;
  Sizes s;
  // Zero increments give case.dts an error of its own. Finding it in the listing proves that
  // case.dts was read although the path named case.inp, which exists too.
  s.nincm = 0;
  run.write("case.dts", header("DOD3A", s));
  run.write("case.inp", "not a data file\n");
  const RunResult r = run.run("case.inp");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(run.read("case.mec.sal").find("NUMERO DE INCREMENTOS DE CARGA < 1"), std::string::npos);
}

TEST(Frame, SecondRunAppendsToListingAndMemoryLog) {
  ZelkRun run;
  Sizes s;
  s.nmats = 0;
  run.write("twice.dts", header("VURI3Z", s));
  run.run("twice.dts");
  const std::string first = run.read("twice.mec.sal");
  // Stops here if the first listing lacks the error; with an empty listing the comparison below
  // could hold without anything having been appended.
  ASSERT_NE(first.find("MINIMO NUMERO DE MATERIALES"), std::string::npos);
  run.run("twice.dts");
  EXPECT_EQ(run.read("twice.mec.sal"), first + first);
  EXPECT_EQ(run.read("twice.mem"), "");
}

// Only the file name is searched for a dot, so the one in the directory v1.2 does not help. For
// v1/plate.b.txt the part after the last dot is replaced, and the message gives both the derived
// name and the path as set.
TEST(Frame, PathThatNamesNoFileSetStopsBeforeAnyFileIsMade) {
  struct Case {
    std::optional<std::string> for005;
    const char* says;
  } cases[] = {
      {std::nullopt, "FOR005 is not set"},
      {"", "FOR005 is not set"},
      {"nodot", "FOR005=nodot has no \".\""},
      {"v1.2/nodot", "FOR005=v1.2/nodot has no \".\""},
      {"missing.dts", "the data file missing.dts does not exist"},
      {"v1/plate.b.txt", "the data file v1/plate.b.dts does not exist (FOR005=v1/plate.b.txt"},
  };
  for (const Case& c : cases) {
    ZelkRun run;
    const RunResult r = run.run(c.for005);
    EXPECT_EQ(r.status, 1) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line";
    EXPECT_EQ(r.err.rfind("zelk: ", 0), 0u) << r.err;
    // The checks on the path must come before the listing and the memory log are opened, or those
    // would be found here.
    EXPECT_TRUE(run.files().empty()) << c.says;
  }
}

TEST(Frame, MissingOrShortDataFileEndsWithAnInputErrorNamingTheFile) {
  struct Case {
    const char* data;  // nullptr: no data file at all
    const char* line;  // what the message names
  } cases[] = {{"DOD3A\n0 0 0 0 0\n", "line 2"}, {"DOD3A\n0 x 0 0 0\n", "line 2"}};
  for (const Case& c : cases) {
    ZelkRun run;
    run.write("missing.dts", c.data);
    const RunResult r = run.run("missing.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("missing.dts"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    // The listing written so far is intact: it ends with a whole line.
    const std::string listing = run.read("missing.mec.sal");
    // `back()` is undefined on an empty string, so an empty listing has to end the test first.
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.back(), '\n');
  }
}

TEST(Frame, BundledExampleShowsBannersAndHeaderEcho) {
  ZelkRun run;
  std::filesystem::copy_file(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / "header.dts",
                             run.path("header.dts"));
  run.run("header.dts");
  Sizes s;
  // Of the sizes echoed, the example differs from the defaults only in having one element.
  s.nelem = 1;
  const Lines expect = concat(
      {listingBanner(), headerEcho("DOD3A", " Header-only example", s, {"      LU SOLVER - RENUMBER"})});
  Lines l = maskDrawing(run.readLines("header.mec.sal"), 3, 7, 52);
  // Without this check `resize` would fill a short listing with empty lines. Cutting it to the
  // expected length leaves out whatever the run writes after the header echo.
  ASSERT_GE(l.size(), expect.size());
  l.resize(expect.size());
  EXPECT_EQ(l, expect);
}

}  // namespace
}  // namespace zelk::e2e
