// Broken 3D data files: every one ends the run with a message that says what
// is wrong, a non-zero exit status (never a signal), and a listing that
// still holds what was written before the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/data_edits.h"
#include "e2e/run_zelk.h"

namespace zelk::e2e {
namespace {

struct Case {
  const char* name;
  std::function<std::string(Lines)> make;
  const char* says;  // in the console output, standard error or listing
};

TEST(Solid3dBadInput, EveryBrokenFileEndsWithAMessageAndAFailureStatus) {
  const Lines good =
      ZelkRun::lines(ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/cube_tension.dts"));
  const auto element1 = startsWith("1 1 0 1.0 6 1 8 2 1 ");
  const auto coord2 = startsWith("2 0.5 0.0 0.0");
  const std::vector<Case> cases = {
      // A file that ends inside a block: the reader names the file and line.
      {"end in the element block", truncateAt(startsWith("4 1 0 1.0")), "end of file"},
      {"end before the composite block", truncateAt(equals("1 1")), "end of file"},
      {"end in the coordinates", truncateAt(startsWith("14 0.5 0.5 0.5")), "end of file"},
      {"end in the material card", truncateAt(startsWith("1.0 1.0 1.0 1.0 1.0 1.0")), "end of file"},
      {"end before the curve block", truncateAt(startsWith("CURV,")), "c.dts, line"},
      {"end before the last stage", truncateAt(startsWith("CURV,"), 1), "end of file"},
      {"end in the loads block", truncateAt(equals("5")), "end of file"},
      {"end in a face pressure", truncateAt(equals("-100.0")), "end of file"},
      {"end in the fixity block", truncateAt(startsWith("3 011")), "end of file"},
      {"end before the thermal counts", truncateAt(startsWith("25 100"), 1), "end of file"},
      // A letter where a number must stand.
      {"letter in a coordinate", replaceIn(coord2, "0.5", "abc"), "abc"},
      {"letter in an element card", replaceIn(startsWith("2 1 0 1.0"), "2 1 0", "2 x 0"), "\"x\""},
      {"letter in a material value", replaceIn(startsWith("210000.0 0.3"), "210000.0", "2l0000.0"),
       "2l0000.0"},
      {"letter in the load control", replaceIn(startsWith("0 1 0 0 1 0"), "0 1 0", "0 one 0"), "one"},
      {"letter in an increment card", replaceIn(startsWith("1 1.0 1.0"), "1 1.0", "1 abc"), "abc"},
      // Numbers out of range.
      {"element node above NPOIN", replaceIn(element1, " 13 0.0", " 99 0.0"), "AN ERROR HAS BEEN DETECTED"},
      {"coordinate of node above NPOIN", replaceIn(coord2, "2 0.5", "99 0.5"), "AN ERROR HAS BEEN DETECTED"},
      {"restrained node above NPOIN", replaceIn(startsWith("1 111"), "1 111", "99 111"), "CHECK3"},
      // A fixity code is a digit 0 or 1 a DOF: these had been read by place
      // value as other restraints.
      {"fixity code of four digits", replaceIn(startsWith("2 011"), "2 011", "2 0011"),
       "node 2: the code \"0011\" is not 3 digits of 0 and 1"},
      {"fixity code with a 2", replaceIn(startsWith("2 011"), "2 011", "2 021"),
       "node 2: the code \"021\" is not 3 digits of 0 and 1"},
      {"loaded face of element above NELEM", replaceIn(equals("5"), "5", "99"), "outside"},
      // NINCM 1 and a stage of two increments: said when the count is read
      // (the run stops at the second, its first kept for a restart).
      {"END_MATERIALS left out", dropLine(equals("END_MATERIALS")),
       "No se encuentra: CURV: the line read as the end of the material block (line 66) holds \"CURV\" where "
       "END_MATERIALS was expected: the line END_MATERIALS after the last material card is missing"},
      {"increment count above NINCM",
       [](Lines l) {
         l[find(l, startsWith("27 8 1 1 1 1 10 "))].replace(13, 2, "1");
         return replaceIn(startsWith("0 1 0 0 1 0"), "0 1 0", "0 2 0")(l);
       },
       "zelk: the load control record of stage 1 asks for 2 increments, above the limit NINCM = 1 of the "
       "header: "
       "the run will stop before increment 2"},
      // Bad elements: a collapsed edge keeps the Jacobian positive at the
      // Gauss points, so it must be refused when the card is read.
      {"element with a repeated node", replaceIn(element1, "1 2 5 4 10 11 14 13", "1 2 5 4 10 11 14 14"),
       "NODO REPETIDO"},
      {"element turned inside out", replaceIn(element1, "1 2 5 4 10 11 14 13", "10 11 14 13 1 2 5 4"),
       "AREA CERO O NEGATIVA"},
      {"flat element",  // the upper corners of element 1 moved down onto its base
       [](Lines l) {
         for (const char* n : {"10 0.0 0.0 ", "11 0.5 0.0 ", "13 0.0 0.5 ", "14 0.5 0.5 "})
           l[find(l, startsWith(n))] = std::string(n) + "0.0";
         return join(l);
       },
       "AREA CERO O NEGATIVA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("c.dts", c.make(good));
    const RunResult r = run.run("c.dts");
    EXPECT_GT(r.status, 0);
    EXPECT_LT(r.status, 128) << "ended by a signal";
    const std::string listing = run.read("c.mec.sal");
    EXPECT_NE((r.out + r.err + listing).find(c.says), std::string::npos)
        << r.err << r.out.substr(r.out.size() > 800 ? r.out.size() - 800 : 0);
    // What was written before the fault is still there, in whole lines.
    EXPECT_NE(listing.find("     PROBLEM TYPE TO SOLVE : DOD3A"), std::string::npos);
    EXPECT_NE(listing.find(":       27 (NPOIN)"), std::string::npos);
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.back(), '\n');
    // A record that does not read ends the listing as any other fault does.
    EXPECT_NE(listing.find("AN ERROR HAS BEEN DETECTED :"), std::string::npos) << "no error block";
  }
}

// The size line and the block counts: every count is a number inside its
// limits before anything is sized from it; the console line says which
// value is wrong and why.
TEST(Solid3dBadInput, CountsAreCheckedBeforeAnythingIsSized) {
  const Lines good =
      ZelkRun::lines(ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/cube_tension.dts"));
  const auto sizes = startsWith("27 8 1 1 1 1 10 0 6");
  const auto with = [&](const std::string& from, const std::string& to) {
    return replaceIn(sizes, from, to)(good);
  };
  const struct {
    const char* name;
    std::string data;
    const char* says;  // the whole standard-error line holds it
  } cases[] = {
      {"word among the sizes", with("27 8 1", "27 eight 1"),
       "c.dts, line 5: the problem sizes are numbers: \"eight\" is not"},
      {"count past the integers", with("27 8", "99999999999 8"),
       "c.dts, line 5: the problem size \"99999999999\" is outside the integer range"},
      {"NPOIN whose last node index overflows", with("27 8", "2147483647 8"),
       "NPOIN = 2147483647 ABOVE ITS LIMIT 536870911"},
      {"NMATS of two thousand million", with("27 8 1 1 1", "27 8 1 1 2000000000"),
       "NMATS = 2000000000 ABOVE ITS LIMIT 21474836"},
      {"MLAYR of two thousand million", with("27 8 1 1 1", "27 8 1 2000000000 1"),
       "MLAYR = 2000000000 ABOVE ITS LIMIT 21474836"},
      {"restrained-node count of two thousand million",
       replaceIn(equals("19 0"), "19 0", "2000000000 0")(good), "NUMERO DE RESTRICCIONES > NPOIN*MDOFN"},
      {"free-code count of two thousand million", replaceIn(equals("19 0"), "19 0", "19 2000000000")(good),
       "free-code count 2000000000 above NPOIN*MDOFN = 81 in the fixity count record of stage 1"},
      {"prescribed-temperature count of two thousand million",
       [&] {
         Lines l = good;
         l[find(l, startsWith("25 100")) + 1] = "2000000000";
         return join(l);
       }(),
       "prescribed-temperature count 2000000000 of stage 1: the 3D program takes no node temperatures"},
      {"NFASE of two thousand million", with("27 8 1 1 1 1", "27 8 1 1 1 2000000000"),
       "NFASE = 2000000000 ABOVE ITS LIMIT 21474836"},
      {"no construction stage, reason whole", with("27 8 1 1 1 1", "27 8 1 1 1 0"),
       "NUMBER OF CONSTRUCTION STEP < 1 *** DIAGNOSTICO DE CHKCON, NUMERO DE FASES (NFASE) = 0 ON THE SIZE "
       "RECORD, AT LEAST 1 EXPECTED (see c.mec.sal)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("c.dts", c.data);
    const RunResult r = run.run("c.dts");
    EXPECT_GT(r.status, 0);
    EXPECT_LT(r.status, 128) << "ended by a signal";
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(run.exists("c.mec.sal"));
  }
}

// Text where text stands: a long number on the size line is read whole, and
// a title is never taken for numbers.
TEST(Solid3dBadInput, LongNumbersAndNumberLikeTitleWordsAreReadAsWritten) {
  const Lines good =
      ZelkRun::lines(ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/cube_tension.dts"));
  std::string data = replaceIn(startsWith("27 8 1"), "27 8", "2.70000000000000000000000E+01 8")(good);
  data.replace(data.find("TITLE: Unit cube in tension"), 27, "cantilever of 20-node hexahedra");
  ZelkRun run;
  run.write("c.dts", data);
  const RunResult r = run.run("c.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Some error"), std::string::npos);
  const std::string listing = run.read("c.mec.sal");
  EXPECT_NE(listing.find("     PROBLEM TITLE : cantilever of 20-node hexahedra "), std::string::npos);
  EXPECT_NE(listing.find(":       27 (NPOIN)"), std::string::npos);
}

// The console line of a refused model says what the listing says: the
// routine, the diagnosis and the element, node, material or count at fault.
TEST(Solid3dBadInput, ConsoleLineCarriesTheReasonOfTheListing) {
  const Lines good =
      ZelkRun::lines(ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/cube_tension.dts"));
  const auto card = startsWith("210000.0 0.3 0.0");
  // The last three lines of the material card are the point counts of the
  // temperature tables of Young's modulus, Poisson's ratio and yield stress.
  const auto youngTable = [](const std::string& rows) {
    return [rows](Lines l) {
      l[find(l, equals("END_MATERIALS")) - 3] = rows;
      return join(l);
    };
  };
  const struct {
    const char* name;
    std::function<std::string(Lines)> make;
    const char* says;
  } cases[] = {
      {"element node above NPOIN", replaceIn(startsWith("1 1 0 1.0 6 1 8 2 1 "), " 13 0.0", " 99 0.0"),
       ">>>> DETENIDO EN LA RUTINA INPUV3D: *** TARJETA DE ELEMENTO: NUMERO DE NODO MAYOR QUE NPOIN (values "
       "1 and "
       "99)"},
      {"coordinate of node above NPOIN", replaceIn(startsWith("2 0.5 0.0 0.0"), "2 0.5", "99 0.5"),
       "INPUV3D: *** COORDENADAS: NUMERO DE NODO FUERA DE 1..NPOIN (values 2 and 99)"},
      // Node 4 would keep the origin and the cube would answer wrongly.
      {"node given twice, node 4 never", replaceIn(equals("4 0.0 0.5 0.0"), "4 0.0", "7 0.0"),
       "INPUV3D: *** COORDENADAS: NUMERO DE NODO DADO DOS VECES: coordinate record 7 gives node 7 again "
       "(coordinate record 4 gave it first)"},
      {"restrained node above NPOIN", replaceIn(startsWith("1 111"), "1 111", "99 111"),
       ">>>> DETENIDO EN LA RUTINA CHECK3: error 23, 1 restrained or free-code nodes outside 1..NPOIN"},
      {"restrained node twice", replaceIn(startsWith("2 011"), "2 011", "1 011"),
       ">>>> DETENIDO EN LA RUTINA CHECK3: error 25, 1 nodes restrained twice"},
      {"composite outside 1..NMATC", replaceIn(equals("1 1"), "1 1", "5 1"),
       "Numero de Compuesto fuera de 1..NMATC, Compuesto nro, 0 5"},
      {"Poisson's ratio 0.5", replaceIn(card, "210000.0 0.3", "210000.0 0.5"),
       ">>>> POISSON RATIO OUTSIDE (-1, 0.5), MATERIAL"},
      {"negative Young's modulus", replaceIn(card, "210000.0 0.3", "-210000.0 0.3"),
       ">>>> NEGATIVE YOUNG MODULUS, MATERIAL"},
      // Had run to the first solve and stopped there on a mechanism.
      {"zero Young's modulus", replaceIn(card, "210000.0 0.3", "0.0 0.3"),
       ">>>> ZERO YOUNG MODULUS, MATERIAL ELASTIC: material 1 (ELASTIC): slot 1 (Exx), the Young's modulus, "
       "is 0"},
      // Slot 1 changed, the orthotropy group's Eyy left as it was.
      {"modulus changed in slot 1 only", replaceIn(card, "210000.0 0.3", "1000.0 0.3"),
       "Poisson Nuyx greater than 0.5: material 1 (ELASTIC): NUxy (slot 2) 0.3 x Eyy (slot 37) 210000 / Exx "
       "(slot 1) 1000 = 63: the moduli of slots 1 and 37 disagree with the ratio"},
      {"Young's modulus table of one point", youngTable("1\n20.0 210000.0"),
       ">>>> TEMPERATURE TABLE NEEDS 2 TO 20 POINTS, MATERIAL"},
      {"Poisson table of one point",
       [](Lines l) {
         l[find(l, equals("END_MATERIALS")) - 2] = "1\n20.0 0.3";
         return join(l);
       },
       ">>>> TEMPERATURE TABLE NEEDS 2 TO 20 POINTS, MATERIAL"},
      {"table whose temperatures do not increase", youngTable("2\n20.0 210000.0\n20.0 200000.0"),
       ">>>> TEMPERATURES OF A TABLE DO NOT INCREASE, MATERIAL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("c.dts", c.make(good));
    const RunResult r = run.run("c.dts");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(run.read("c.mec.sal").find("AN ERROR HAS BEEN DETECTED :"), std::string::npos);
  }
}

// A file that cannot take its bytes (a full disk, a folder in the way)
// fails the run with one line naming it, whichever output it is.
// A plastic return that finds no stress on the yield surface (the bar of the
// example softening five times faster than its elastic stiffness) says on
// the console what stopped, where, and why it may have.
TEST(Solid3dBadInput, PlasticReturnThatDoesNotConvergeSaysWhereAndWhy) {
  std::string data =
      ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / "plastic_bar_unloading.dts");
  for (std::size_t at; (at = data.find("18181.81818181818")) != std::string::npos;)
    data.replace(at, 17, "-1000000.0");
  ZelkRun run;
  run.cpuLimit = 60;
  run.write("bar.dts", data);
  const RunResult r = run.run("bar.dts");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(
      r.err.find("DETENIDO EN -ECUAD-   0.1000E+01  0.1000E+01: the plastic return of element 1, "
                 "integration point 1 found no stress on the yield surface: the load is likely above the "
                 "structure's limit load (a collapse), or the increment too large for the return"),
      std::string::npos)
      << r.err;
  EXPECT_NE(run.read("ErrMsg.dat").find("DETENIDO EN -ECUAD-"), std::string::npos);
}

TEST(Solid3dBadInput, OutputThatCannotBeWrittenFailsTheRunNamingTheFile) {
  const std::string data = ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/cube_tension.dts");
  const struct {
    const char* file;
    bool folder;  // a folder of that name; else a link to /dev/full
    const char* says;
  } cases[] = {
      {"c.mec.sal", false, "zelk: error on file c.mec.sal: write failed: No space left on device"},
      {"c.mem", false, "zelk: error on file c.mem: write failed: No space left on device"},
      {"c.post.msh", false, "zelk: error on file c.post.msh: write failed"},
      {"c.post.res", false, "zelk: error on file c.post.res: write failed"},
      {"fort.7", false, "zelk: error on file fort.7: write failed: No space left on device"},
      {"c.post.msh", true, "zelk: cannot open file c.post.msh for the GiD results"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    run.write("c.dts", data);
    if (c.folder)
      std::filesystem::create_directory(run.path(c.file));
    else
      std::filesystem::create_symlink("/dev/full", run.path(c.file));
    const RunResult r = run.run("c.dts");
    EXPECT_GT(r.status, 0);
    EXPECT_LT(r.status, 128) << "ended by a signal";
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// Every file is named after the data file's own name: a "." in a folder
// name is not a base, and a path of any length works.
TEST(Solid3dBadInput, FilesAreNamedAfterTheDataFilesOwnName) {
  // A model with one history curve, whose file is the base and ".AA".
  const std::string data =
      ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/restart_coupled_full.dts");
  const struct {
    std::string dts, base;
  } cases[] = {
      {"./cube.dts", "cube"},
      {"v1.2/cube.dts", "v1.2/cube"},
      {"plate.b.dts", "plate"},  // GiD files up to the first ".", the listing up to the last
      {"run.v2/a_long_folder_name/another_long_folder_name/c.dts",
       "run.v2/a_long_folder_name/another_long_folder_name/c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dts);
    ZelkRun run;
    run.write(c.dts, data);
    const RunResult r = run.run(c.dts);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string listingBase = c.dts.substr(0, c.dts.rfind('.'));
    for (const std::string& f : {listingBase + ".mec.sal", listingBase + ".mem", c.base + ".post.msh",
                                 c.base + ".post.res", c.base + ".AA"})
      EXPECT_TRUE(run.exists(f)) << f;
    EXPECT_NE(run.read(listingBase + ".mec.sal").find("(NPOIN)"), std::string::npos);
    // In the working directory only the restart file and the data file's folder.
    if (c.dts.find('/') != std::string::npos && c.dts[0] != '.') {
      EXPECT_EQ(run.files(), (std::vector<std::string>{"fort.7", c.dts.substr(0, c.dts.find('/'))}));
    }
  }
}

}  // namespace
}  // namespace zelk::e2e
