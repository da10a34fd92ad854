// The shell run loop and its text outputs: refused settings, the Matlab
// control file and its per-increment files, the GiD result blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

ShellModel smallPlate(int n = 2) {
  ShellModel m;
  m.materials = {ShellMaterial::isotropic(10920.0, 0.3)};
  m.composites = {{ShellLayer{0.1, {{1, 1.0}}}}};
  auto id = m.grid(n, n, [](double s, double t) { return std::array<double, 3>{s, t, 0.0}; });
  ShellPhase p;
  for (int e = 1; e <= static_cast<int>(m.tris.size()); ++e) p.faces.push_back({e, {0.0, 0.0, -1.0}});
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      if (i == 0 || i == n || j == 0 || j == n)
        p.fix.push_back({id[i][j],
                         (i == 0 && j == 0)   ? "111000"
                         : (i == n && j == 0) ? "011000"
                                              : "001000",
                         {}});
  m.phases = {p};
  return m;
}

TEST(ShellDriverInput, MalformedMatlabControlFileEndsTheRunNamingIt) {
  struct Case {
    const char* control;
    const char* says;
  } cases[] = {
      {"ResultsOverElementThickness\n1\n99\nFinish_Matlab_Results\n", "element number 99 outside 1..8"},
      {"SumOfNodalReactions\n1\n1 1 0 0 0 0 0\n10\nFinish_Matlab_Results\n", "node number 10 outside 1..9"},
      {"Iteration_History\n", "\"Finish_Matlab_Results\" expected before the end of the file"},
      {"ResultsOverElementThickness\n1\n1\nResultsOverElementThickness\n", "given twice"},
      {"SumOfNodalReactions\nmany\n", "number of node sets expected"},
  };
  for (const Case& c : cases) {
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("p.dts", smallPlate().text());
    run.write("p_Matlab_Results.txt", c.control);
    const RunResult r = run.run("p.dts");
    EXPECT_EQ(r.status, 1) << c.control;
    EXPECT_NE(r.err.find("Matlab control file p_Matlab_Results.txt: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.control << ": " << r.err;
  }
}

}  // namespace
}  // namespace zelk::e2e
