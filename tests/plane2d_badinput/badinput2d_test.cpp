// Broken plane data files: every one ends the run with a message that says
// what is wrong (file and line, or the record, table and value at fault), a
// non-zero exit status, never a signal, within a bounded processor time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/data_edits.h"
#include "e2e/run_zelk.h"

namespace zelk::e2e {
namespace {

using Pick = std::function<bool(const std::string&)>;

struct Case {
  const char* name;
  std::function<std::string(Lines)> make;
  const char* says;  // on standard error
};

TEST(Plane2dBadInput, EveryBrokenFileEndsWithAMessageAndAFailureStatus) {
  const Lines good =
      ZelkRun::lines(ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/plane2d_badinput/patch.dts"));
  const Pick sizes = startsWith("9 4 1 1 1 1 10"), element4 = startsWith("4 1 0 0.0 3 1 4 2 1"),
             card = startsWith("2 0.5 0.0 0.1"), card0 = startsWith("200000.");
  // The same file solved by the frontal solver, whose front analysis checks
  // every node; with plane-strain (4) or axisymmetric (5) elements; with an
  // elasto-plastic material (law 8, yield stress y on the card and its curve).
  auto frontal = [](std::function<std::string(Lines)> edit) {
    return [edit](Lines l) {
      return edit(ZelkRun::lines(replaceIn(equals("9 4 1 1 1 1 10 0 2 1 0 1 0 0 0"), "10 0 2", "10 0 1")(l)));
    };
  };
  auto planeStrain = [](std::function<std::string(Lines)> edit, int type) {
    return [edit, type](Lines l) {
      for (std::string& line : l)
        if (const auto p = line.find(" 0.0 3 1 4 2 1"); p != std::string::npos)
          line.replace(p, 6, " 0.0 " + std::to_string(type));
      return edit(l);
    };
  };
  auto plastic = [](const std::string& y) {
    return [y](Lines l) {
      l[find(l, equals("2 2 0 1 1 1"))] = "2 2 8 1 3 1";
      std::string& c = l[find(l, startsWith("200000."))];
      c.replace(c.find("250. 4.0 0"), 10, y + " 5 2");
      l.insert(l.begin() + static_cast<long>(find(l, equals("END_MATERIALS"))), {"0 " + y, "10 " + y});
      return join(l);
    };
  };
  const std::vector<Case> cases = {
      // A file that ends inside a block: the reader names the file, the line
      // and the record.
      {"end before the sizes", truncateAt(sizes), "c.dts, line 4: end of file"},
      {"end in the element block", truncateAt(startsWith("3 1 0 0.0")), "end of file in element record 3"},
      {"end in the composite block", truncateAt(equals("1 1.0")),
       "end of file in component record of composite 1"},
      {"end in the coordinates", truncateAt(startsWith("6 2.0")), "end of file in coordinate record 6"},
      {"end in the material card", truncateAt(startsWith("200000.")), "c.dts, line 23: end of file"},
      {"end before END_MATERIALS", truncateAt(equals("END_MATERIALS")), "c.dts, line 31: end of file"},
      {"end in a curve", truncateAt(equals("9 1 1")), "c.dts, line 35: end of file"},
      {"end before the last-case record", truncateAt(equals("Y-IINCS"), 1),
       "end of file in last load case record"},
      {"end before the load case title", truncateAt(equals("LOAD CASE")),
       "end of file: title of load case 1"},
      {"end in the loads header", truncateAt(startsWith("1 2 1 0")),
       "end of file in loads header of load case 1"},
      {"end in the point loads", truncateAt(equals("10.0 0.0")),
       "end of file in loads of node 6 of load case 1"},
      {"end in the restrained nodes", truncateAt(startsWith("4 10 0.0")),
       "end of file in restrained node 2 of load case 1"},
      {"increment card cut short", replaceIn(card, " 10 0 3 0 0 2 0 0.0 0 0 5", ""),
       "end of file in increment card of load case 1"},
      {"empty file", [](Lines) { return std::string(); }, "the problem type (first line of the data file)"},
      // A letter where a number must stand.
      {"letter among the sizes", replaceIn(sizes, "9 4", "9 four"),
       "line 5: expected an integer, found 'four'"},
      {"letter in an element card", replaceIn(startsWith("2 1 0 0.0"), "2 1 0", "2 x 0"),
       "found \"x\" in element record 2"},
      {"letter in a coordinate", replaceIn(startsWith("5 1.2"), "1.2", "abc"),
       "found \"abc\" in coordinate record 5"},
      {"letter in a material value", replaceIn(startsWith("200000."), "200000.", "2OOOOO."),
       "line 24: expected a real number, found '2OOOOO.'"},
      {"letter in a point load", replaceIn(equals("10.0 0.0"), "10.0", "ten"),
       "found \"ten\" in loads of node 6 of load case 1"},
      {"letter in a restrained node", replaceIn(startsWith("4 10 0.0"), "4 10", "4 ab"),
       "found \"ab\" in restrained node 2 of load case 1"},
      {"letter in the increment card", replaceIn(card, "0.5", "half"),
       "found \"half\" in increment card of load case 1"},
      {"unknown problem type", replaceIn(equals("MEC2D"), "MEC2D", "MEC3D"),
       "unknown problem type \"MEC3D\""},
      // Counts out of bounds, before anything is sized from them.
      {"negative NPOIN", replaceIn(sizes, "9 4", "-9 4"), "NUMERO DE PUNTOS MENOR O IGUAL 0"},
      {"huge NPOIN", replaceIn(sizes, "9 4", "2000000000 4"), "NPOIN = 2000000000 ABOVE ITS LIMIT"},
      {"negative NELEM", replaceIn(sizes, "9 4", "9 -4"), "MINIMO NUMERO DE ELEMENTOS SUPERADO"},
      {"huge NELEM", replaceIn(sizes, "9 4", "9 2000000000"), "NELEM = 2000000000 ABOVE ITS LIMIT"},
      {"huge NMATC", replaceIn(sizes, "9 4 1", "9 4 2000000000"), "NUMERO DE MAT. COMP.< 0 O > NELEM"},
      {"huge MLAYR", replaceIn(sizes, "9 4 1 1", "9 4 1 2000000000"), "MLAYR = 2000000000 ABOVE ITS LIMIT"},
      {"huge NMATS", replaceIn(sizes, "9 4 1 1 1", "9 4 1 1 2000000000"),
       "NMATS = 2000000000 ABOVE ITS LIMIT"},
      {"huge node count of an element", replaceIn(element4, "3 1 4", "3 1 2000000000"),
       "found \"P\" in element record 4"},
      {"huge restrained-node count", replaceIn(equals("3 0"), "3 0", "2000000000 0"), "INPU2"},
      {"negative restrained-node count", replaceIn(equals("3 0"), "3 0", "-3 0"),
       "CHECK3: error 21, 1 restrained-node count outside the model (first: NFIXN = -3, outside 1 to NPOIN = "
       "9)"},
      {"huge component count", replaceIn(equals("1 P 1"), "P 1", "P 2000000000"), "TABLE LCPRO INDEX 3 = 2"},
      {"huge point-pair count", replaceIn(card, "2 0 0.0 0 0 5", "2 5 1.0 2000000000 1 5"),
       "TABLE NPM INDEX 1 = 2000000000 OUTSIDE 1..500"},
      // Numbers that point outside the model: the checks of the model name the
      // element, the place in its node list and the node, beside the count the
      // listing gives.
      {"element node above NPOIN", replaceIn(element4, "5 6 9 8", "5 6 99 8"),
       "CHECK2: error 16, 1 element node numbers above NPOIN (first: element 4, position 3: node 99 of a "
       "model of NPOIN = 9 nodes)"},
      {"element node 0", replaceIn(element4, "5 6 9 8", "5 0 9 8"),
       "error 15, 1 element node numbers that are 0 (first: element 4, position 2: node 0)"},
      {"node named twice in an element (frontal solver)", frontal(replaceIn(element4, "5 6 9 8", "5 6 5 8")),
       "error 17, 1 nodes named twice in one element (first: element 4, position 3: node 5 named twice)"},
      {"node of no element (frontal solver)", frontal(replaceIn(element4, "5 6 9 8", "5 6 5 8")),
       "error 18, 1 nodes that belong to no element (first: node 9 belongs to no element)"},
      {"node restrained twice", replaceIn(startsWith("4 10 0.0"), "4 10", "1 10"),
       "CHECK3: error 25, 1 nodes restrained twice (first: restrained node records 1 and 2: node 1)"},
      {"element number above NELEM", replaceIn(element4, "4 1 0", "44 1 0"), "TABLE VBAS5 INDEX 2 = 44"},
      {"unknown element type", replaceIn(element4, "0.0 3 1 4", "0.0 9 1 4"),
       "CHECK1: *** DIAGNOSTICO DE CHECK1, ERROR EN EL TIPO DE ELEMENTO: element record 4: element type 9 is "
       "not one of 1 to 6"},
      {"Gauss rule out of range", replaceIn(element4, "3 1 4 2 1", "3 1 4 7 1"),
       "CHECK1: *** DIAG. DE CHECK1, MAXIMO CUADRATURA SUPERADA: element record 4: 7 Gauss points a "
       "direction, at most 3"},
      {"integration rule out of range", replaceIn(element4, "3 1 4 2 1", "3 1 4 2 9"),
       "element record 4: integration rule 9 is not one of 1 to 5"},
      {"composite above NMATC", replaceIn(element4, "4 1 0", "4 7 0"),
       "CHECK2: *** NUMERO DE MATERIAL 0 O MAYOR A NMATC: element 4 names composite material 7, outside 1 "
       "to NMATC = 1"},
      // Material constants no law computes with.
      {"zero Young's modulus", replaceIn(card0, "200000. 0.3", "0.0 0.3"),
       "MATERIAL 1 (STEEL) HAS A ZERO OR NEGATIVE YOUNG MODULUS (SLOT 1 0, SLOT 37 200000)"},
      {"Poisson ratio 0.5 in plane strain", planeStrain(replaceIn(card0, "200000. 0.3", "200000. 0.5"), 4),
       "POISSON RATIO OUTSIDE (-1, 0.5) IN PLANE STRAIN OR AXISYMMETRY, MATERIAL 1 (STEEL): nu = 0.5"},
      {"Poisson ratio 0.5 in axisymmetry", planeStrain(replaceIn(card0, "200000. 0.3", "200000. 0.5"), 5),
       "POISSON RATIO OUTSIDE (-1, 0.5) IN PLANE STRAIN OR AXISYMMETRY, MATERIAL 1 (STEEL): nu = 0.5"},
      {"zero yield stress, plane stress", plastic("0"),
       "YIELD STRESS ZERO OR NEGATIVE, MATERIAL 1 (STEEL): yield stress = 0, law 8"},
      {"negative yield stress, plane strain", planeStrain(plastic("-5"), 4),
       "YIELD STRESS ZERO OR NEGATIVE, MATERIAL 1 (STEEL): yield stress = -5, law 8"},
      {"component material above NMATS", replaceIn(equals("1 1.0"), "1 1.0", "3 1.0"),
       "COMPONENT MATERIAL OUTSIDE 1..NMATS IN composite 1"},
      {"component material negative", replaceIn(equals("1 1.0"), "1 1.0", "-1 1.0"),
       "COMPONENT MATERIAL OUTSIDE 1..NMATS IN composite 1"},
      {"composite card above NMATC", replaceIn(equals("1 P 1"), "1 P", "5 P"), "TABLE TYCOM INDEX 1 = 5"},
      {"material card above NMATS",
       [](Lines l) {
         l[find(l, equals("STEEL")) + 1] = "4";
         return join(l);
       },
       "TABLE PROPS INDEX 1 = 4 OUTSIDE 1..1"},
      {"coordinate of node above NPOIN", replaceIn(startsWith("6 2.0"), "6 2.0", "66 2.0"),
       "TABLE COORD INDEX 1 = 66 OUTSIDE 1..9"},
      // The coordinate table has a row past NPOIN; node 4 would keep the
      // origin, as with a node given twice.
      {"coordinate of node NPOIN + 1", replaceIn(equals("4 0.0 1.1"), "4 0.0", "10 0.0"),
       "TABLE COORD INDEX 1 = 10 OUTSIDE 1..9"},
      {"node given twice, node 4 never", replaceIn(equals("4 0.0 1.1"), "4 0.0", "7 0.0"),
       ">>>> COORDINATE RECORD GIVES A NODE AGAIN (RECORD, NODE): coordinate record 7 gives node 7 again "
       "(coordinate record 4 gave it first)"},
      {"point load on node above NPOIN", replaceIn(equals("6"), "6", "66"), "TABLE LPNTN INDEX 1 = 66"},
      // A fixity code is a digit 0 or 1 a DOF: these had been read by place
      // value as other restraints.
      {"fixity code of three digits", replaceIn(startsWith("4 10 0.0"), "4 10", "4 010"),
       "node 4: the code \"010\" is not 2 digits of 0 and 1"},
      {"fixity code with a 2", replaceIn(startsWith("4 10 0.0"), "4 10", "4 12"),
       "node 4: the code \"12\" is not 2 digits of 0 and 1"},
      {"restraint on node above NPOIN", replaceIn(startsWith("4 10 0.0"), "4 10", "44 10"),
       "TABLE LPNTN INDEX 1 = 44"},
      {"curve of node above NPOIN", replaceIn(equals("9 1 1"), "9 1 1", "99 1 1"),
       "CURVE 1: NODE OUTSIDE 1..9"},
      {"curve of a DOF the node lacks", replaceIn(equals("9 1 1"), "9 1 1", "9 7 1"),
       "CURVE 1: DOF OF THE NODE OUTSIDE 1..2"},
      {"curve count beyond the curves given", replaceIn(equals("CURV,    1"), "1", "3"), "c.dts, line"},
      // NINCM 1 and a load case of two increments: said when the count is read
      // (the run stops at the second, its first kept for a restart).
      {"increment count above NINCM",
       [&sizes](Lines l) {
         l[find(l, sizes)].replace(12, 2, "1");
         return join(l);
       },
       "zelk: the loads header of load case 1 asks for 2 increments, above the limit NINCM = 1 of the "
       "header: "
       "the run will stop before increment 2"},
      // Slips a user can mend once told what was expected where.
      {"END_MATERIALS left out", dropLine(equals("END_MATERIALS")),
       "No encuentro: CURV: the line read as the end of the material block (line 32) holds \"CURV\" where "
       "END_MATERIALS was expected"},
      {"point-load list not ending with node NPOIN", replaceIn(equals("9"), "9", "8"),
       "found \"NO\" in loaded node of load case 1 (the point-load list ends with the record of node NPOIN = "
       "9)"},
      {"solution algorithm out of range", replaceIn(card, "0 3 0 0 2 0", "0 3 0 0 9 0"),
       "ALGORITMO DE SOLUCION KRESL FUERA DE 1 A 4"},
      {"arc-length point outside the model", replaceIn(card, "2 0 0.0 0 0 5", "2 4 1.0 999 1 5"),
       "ARC_LENGTH: NODO O GRADO DE LIBERTAD INEXISTENTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("c.dts", c.make(good));
    const RunResult r = run.run("c.dts");
    EXPECT_GT(r.status, 0);
    EXPECT_LT(r.status, 128) << "ended by a signal";
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Past the header, a record that does not read ends the listing as any
    // other fault does (a header that does not read stops on the console).
    const std::string name = c.name;
    if (name != "end before the sizes" && name != "empty file" && name != "letter among the sizes" &&
        name != "unknown problem type") {
      EXPECT_NE(run.read("c.mec.sal").find("AN ERROR HAS BEEN DETECTED :"), std::string::npos)
          << "no error block";
    }
  }
}

// The patch without its one vertical support slides freely: every solver
// finds the mechanism and the run ends with a failed status and a reason on
// standard error; the banded and sparse solvers end it through the plane
// run end (its summary closes the listing), the frontal solver at once.
TEST(Plane2dBadInput, AMechanismEndsTheRunThroughTheSolversFailure) {
  const Lines good =
      ZelkRun::lines(ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/plane2d_badinput/patch.dts"));
  struct Solver {
    const char* code;
    bool runEnd;
  } solvers[] = {{"1", false}, {"2", true}, {"4", true}, {"5", true}, {"6", true}};
  for (const Solver& v : solvers) {
    SCOPED_TRACE(std::string("solver ") + v.code);
    Lines l = ZelkRun::lines(replaceIn(equals("1 11 0.0 0.0"), "1 11", "1 10")(good));
    l = ZelkRun::lines(
        replaceIn(equals("9 4 1 1 1 1 10 0 2 1 0 1 0 0 0"), "10 0 2", std::string("10 0 ") + v.code)(l));
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("m.dts", join(l));
    const RunResult r = run.run("m.dts");
    EXPECT_GT(r.status, 0);
    EXPECT_LT(r.status, 128) << "ended by a signal";
    EXPECT_NE(r.err.find("PIVOT"), std::string::npos) << r.err;
    EXPECT_EQ(run.read("m.mec.sal").find("END OF ANALYSIS") != std::string::npos, v.runEnd);
  }
}

}  // namespace
}  // namespace zelk::e2e
