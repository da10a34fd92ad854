// Solver code 3 in a 3D file: the 3D program solves with the sparse direct
// solver and reads no GMRES line after the size line, as the header page
// says; a line put there is taken for the first element card.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

// The data file with its size line's solver code (item 9) replaced, and a
// line after the size line when one is given.
std::string withSolver(const std::string& text, const char* code, const char* after = nullptr) {
  std::vector<std::string> lines = ZelkRun::lines(text);
  std::string& size = lines.at(4);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 4) {
      // "27 8 1 1 1 2 10 0 6 ...": the ninth number is the solver code.
      std::size_t at = 0;
      for (int k = 0; k < 8; ++k) at = size.find(' ', at) + 1;
      const std::size_t end = size.find(' ', at);
      out += size.substr(0, at) + code + size.substr(end) + "\n";
      if (after) out += std::string(after) + "\n";
      continue;
    }
    out += lines[i] + "\n";
  }
  return out;
}

TEST(Solid3dSolverCode, CodeThreeSolvesWithTheSparseSolverAndReadsNoGmresLine) {
  const std::string data =
      ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_solid3d/restart_6_full.dts");
  ZelkRun sparse, three, line;
  sparse.write("c.dts", data);
  ASSERT_EQ(sparse.run("c.dts").status, 0);
  three.write("c.dts", withSolver(data, "3"));
  const RunResult r = three.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = three.read("c.mec.sal");
  EXPECT_EQ(listing.find("GMRES SOLVER PARAMETERS"), std::string::npos);
  const auto a = displacementTables(listing), b = displacementTables(sparse.read("c.mec.sal"));
  ASSERT_EQ(a.size(), 6u);
  EXPECT_TRUE(a == b);
  line.write("c.dts", withSolver(data, "3", "40 2000 1e-12 0"));
  const RunResult l = line.run("c.dts");
  EXPECT_NE(l.status, 0);
  // The stop names the element card, whatever the reader's wording.
  std::string err = l.err;
  for (char& ch : err) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_NE(err.find("ELEMENT"), std::string::npos) << l.err;
}

}  // namespace
}  // namespace zelk::e2e
