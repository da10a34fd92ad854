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
  const Case cases[] = {{1, false, "ZERO PIVOT"}, {2, true, "NULL PIVOT"}, {4, true, "PIVOT NULO"},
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
