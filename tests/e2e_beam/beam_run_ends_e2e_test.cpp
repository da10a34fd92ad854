// Beam runs that cannot go on end through the run end with a message and a
// failed status, never as a normal end.
#include <gtest/gtest.h>

#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

using namespace beam;

TEST(BeamRuns, RunsThatCannotGoOnEndWithAMessage) {
  struct Case {
    const char* what;
    int nincm;           // increments allowed per load case
    int increments;      // increments of the load case
    std::string cards;   // increment cards
    const char* reason;  // on standard error
  };
  const Case cases[] = {
      {"more increments than the header allows", 2, 3, increments(3, 0.3), "the header allows 2"},
      {"an iteration limit of zero", 10, 1, "1 1.0 1.0 0.0001 0 0 3 0 0 2 0 0 0 0 0\n",
       "allows 0 iterations"},
      {"increment cards end early", 10, 3, increments(1, 0.3), "the data file ends at increment 2"},
      {"no convergence", 10, 1, "1 1.0 1.0 0.0 1 0 3 0 0 1 0 0 0 0 0\n", "did not converge in 1 iterations"},
  };
  for (const Case& c : cases) {
    ZelkRun run;
    const Beam m = cantilever(4, 1.0, 2.1e11, 0.3, 7850);
    std::string model = m.model();
    // The increment limit is the fifth number of the sizes line.
    const std::size_t sizes = model.find("1000 0 ");
    model.replace(sizes, 4, std::to_string(c.nincm));
    run.write("end.dts", model + "1\n" + nodalLoads("TIP", c.increments, {{5, "0 0 1000 0 0 0"}}) +
                             fixity({{1, "111111"}}) + c.cards);
    run.write("end.sec", sectionFile(rectangle(-0.05, 0.05, -0.1, 0.1, 2, 4)));
    const RunResult r = run.run("end.dts");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
    const std::string l = run.read("end.mec.sal");
    EXPECT_NE(l.find("AN ERROR HAS BEEN DETECTED"), std::string::npos) << c.what;
    EXPECT_NE(l.find("END OF ANALYSIS"), std::string::npos) << c.what;
  }
}

// Solver codes that cannot take a beam run's matrices are refused as the
// run starts, before any section, mesh file or increment, naming the codes
// that can: the GMRES (code 3) stalls on beam models, and large rotations
// have an unsymmetric tangent that the frontal, Cholesky and LDLT solvers
// (1, 4, 5) take only the lower half of.
TEST(BeamRuns, SolverCodesABeamRunCannotUseAreRefusedAtTheStart) {
  struct Case {
    int large, solver;
    const char* reason;  // on standard error
    const char* codes;   // the codes it names
  };
  const Case cases[] = {
      {0, 3, "solver code 3 on the size line: the element-by-element GMRES", "use 6 (sparse direct)"},
      {1, 3, "solver code 3 on the size line", "use 6 (sparse direct)"},
      {1, 1, "with solver code 1 on the size line", "use 6 (sparse direct), 2 (banded LU) or 10"},
      {1, 4, "with solver code 4 on the size line", "use 6 (sparse direct), 2 (banded LU) or 10"},
      {1, 5, "with solver code 5 on the size line", "use 6 (sparse direct), 2 (banded LU) or 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("large " + std::to_string(c.large) + ", solver " + std::to_string(c.solver));
    ZelkRun run;
    Beam m = cantilever(4, 1.0, 2.1e11, 0.3, 7850, c.large, c.solver);
    std::string model = m.model();
    if (c.solver == 3) {  // the GMRES line after the sizes
      const std::size_t sizes = model.find("\n", model.find("TITLE:"));
      model.insert(model.find("\n", sizes + 1) + 1, "30 200 1e-10 0\n");
    }
    run.write("s.dts", model + "1\n" + nodalLoads("TIP", 1, {{5, "0 0 1000 0 0 0"}}) +
                           fixity({{1, "111111"}}) + increments(1, 1.0));
    run.write("s.sec", sectionFile(rectangle(-0.05, 0.05, -0.1, 0.1, 2, 4)));
    const RunResult r = run.run("s.dts");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.codes), std::string::npos) << r.err;
    const std::string l = run.read("s.mec.sal");
    EXPECT_NE(l.find("AN ERROR HAS BEEN DETECTED"), std::string::npos);
    EXPECT_EQ(l.find("NODO    X-DESP."), std::string::npos);
    EXPECT_FALSE(run.exists("s.post.res"));
  }
}

// A cantilever held by a pin alone turns freely about it: every solver finds
// the mechanism (a pivot of nil) and the run ends with the failed status and
// a reason on standard error, never a normal end or a trap. The banded and
// sparse solvers end it through the beam run end (with its summary); the
// frontal solver and the Gauss elimination stop at once.
TEST(BeamRuns, AMechanismEndsTheRunThroughTheSolversFailure) {
  struct Case {
    int solver;
    bool runEnd;         // through the beam run end
    const char* reason;  // on standard error
  };
  const Case cases[] = {{1, false, "NULL PIVOT"}, {2, true, "NULL PIVOT"}, {4, true, "PIVOT NULO"},
                        {5, true, "NULL PIVOT"},  {6, true, "NULL PIVOT"}, {10, false, "INCORRECT PIVOT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("solver " + std::to_string(c.solver));
    ZelkRun run;
    Beam m = cantilever(4, 1.0, 2.1e11, 0.3, 7850);
    m.solver = c.solver;
    run.write("pin.dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{5, "0 0 1000 0 0 0"}}) +
                             fixity({{1, "111000"}}) + increments(1, 1.0));
    run.write("pin.sec", sectionFile(rectangle(-0.05, 0.05, -0.1, 0.1, 2, 4)));
    const RunResult r = run.run("pin.dts");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // The turn about the pin, at a node that depends on the elimination order.
    EXPECT_NE(r.err.find(", DOF 4 OF THE NODE"), std::string::npos) << r.err;
    const std::string l = run.read("pin.mec.sal");
    EXPECT_NE(l.find("AN ERROR HAS BEEN DETECTED"), std::string::npos);
    EXPECT_EQ(l.find("END OF ANALYSIS") != std::string::npos, c.runEnd);
  }
}

// Models the element code cannot compute end with a message naming the
// element, never with a trap or a normal end.
TEST(BeamRuns, ElementsThatCannotBeComputedEndWithAMessage) {
  struct Case {
    const char* what;
    std::string from, to;  // an edit of the model
    const char* reason;
  };
  const Case cases[] = {
      {"coincident nodes", "2 0.25 0 0\n", "2 0 0 0\n", "the local axes of beam element 1 cannot be formed"},
      {"a type without beam kinematics", "1 1 0 0.0 1 2 1 1 1 2\n", "1 1 0 0.0 10 2 1 1 1 2\n",
       "element type 10 is not a beam type"},
  };
  for (const Case& c : cases) {
    ZelkRun run;
    std::string model = cantilever(4, 1.0, 2.1e11, 0.3, 7850).model();
    const std::size_t at = model.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    model.replace(at, c.from.size(), c.to);
    run.write("bad.dts", model + "1\n" + nodalLoads("TIP", 1, {{5, "0 0 1000 0 0 0"}}) +
                             fixity({{1, "111111"}}) + increments(1, 1.0));
    run.write("bad.sec", sectionFile(rectangle(-0.05, 0.05, -0.1, 0.1, 2, 4)));
    const RunResult r = run.run("bad.dts");
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
  }
}

}  // namespace
}  // namespace zelk::e2e
