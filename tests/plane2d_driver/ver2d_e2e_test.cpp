// The plane program as a user runs it: the model is read and echoed, and
// bad models end the run with their diagnostic and a non-zero exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

std::string planeHeader(const char* restart = "START1") {
  // NPOIN NELEM NMATC MLAYR NMATS NFASE NINCM . solver IRENU . . . . .
  return std::string("MEC2D\n0 0 0 0 0\n") + restart +
         "\nTWO QUADRILATERALS\n6 2 2 1 2 1 10 0 2 1 0 1 0 0 0\n";
}

TEST(Plane2DRun, ModelIsReadEchoedAndMeshedBeforeTheMissingLoadCaseStopsIt) {
  ZelkRun run;
  run.write("quad.dts", planeHeader() + twoQuadModel() + "1\n");
  const RunResult r = run.run("quad.dts");
  const std::string l = run.read("quad.mec.sal");
  EXPECT_NE(l.find("MESH DATA"), std::string::npos);
  EXPECT_NE(l.find("MATERIAL NUMBER:    2"), std::string::npos);
  EXPECT_NE(run.read("quad.post.msh").find("        2        2        3        6        5        2"),
            std::string::npos);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("title of load case 1"), std::string::npos) << r.err;
}

TEST(Plane2DRun, BadModelsEndWithTheirMessageAndNonZeroExit) {
  struct Case {
    const char* from;
    const char* to;
    const char* listing;  // in the listing ("" none)
    const char* console;  // on standard error
  };
  const std::vector<Case> cases = {
      {"1 1 0 0.0 3 1 4 2 1", "1 1 0 0.0 9 1 4 2 1", "ERROR EN EL TIPO DE ELEMENTO",
       "DETENIDO EN LA RUTINA CHECK1"},
      {"1 1 0 0.0 3 1 4 2 1", "1 1 0 0.0 3 1 4 2 x", "", "quad.dts, line 6"},
      {"1 1 0 0.0 3 1 4 2 1", "1 3 0 0.0 3 1 4 2 1", "NUMERO DE MATERIAL 0 O MAYOR A NMATC",
       "DETENIDO EN LA RUTINA CHECK2"},
      {"CURV,    2", "CURVES   2", "No encuentro: CURV", "No encuentro: CURV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    ZelkRun run;
    std::string model = twoQuadModel();
    model.replace(model.find(c.from), std::string(c.from).size(), c.to);
    run.write("quad.dts", planeHeader() + model + "1\n");
    const RunResult r = run.run("quad.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.console), std::string::npos) << r.err;
    if (*c.listing) {
      EXPECT_NE(run.read("quad.mec.sal").find(c.listing), std::string::npos);
    }
  }
}

TEST(Plane2DRun, RestartOfAPlaneFrameIsRefused) {
  ZelkRun run;
  std::string h = planeHeader("START2");
  h.replace(0, 5, "ACOP2D");
  run.write("quad.dts", h + twoQuadModel() + "1\n");
  const RunResult r = run.run("quad.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(run.read("quad.mec.sal").find("*** DIAGNOSTICO DE VER2D, START2 NO APLICA"), std::string::npos);
}

// A restart with no restart file does not go on from a zero state.
TEST(Plane2DRun, RestartWithoutItsFileEndsTheRun) {
  ZelkRun run;
  run.write("quad.dts", planeHeader("START2") + twoQuadModel() + "1\n");
  const RunResult r = run.run("quad.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("START2: RESTART FILE NOT FOUND"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zelk::test2d
