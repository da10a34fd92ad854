// The shell program steps by the load factor alone: an increment line that
// asks for arc length is run under load control, and the run says so.
#include <gtest/gtest.h>

#include <string>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

// The plate's second increment line with arc-length type `type`, length
// 0.05, node 5 and DOF 3 (columns 11 to 14); the data file's line of it.
std::string plate(int type, int& lineNo) {
  ShellModel m = simplySupportedPlate(2);
  m.phases[0].lines = {{1, 0.4, 1e-6, 10}, {1, 0.6, 1e-6, 10}};
  std::string d = m.text();
  const std::size_t at = d.rfind("\n1 0.6 1.0 ") + 1;
  lineNo = 1 + static_cast<int>(std::count(d.begin(), d.begin() + static_cast<long>(at), '\n'));
  std::size_t c = at;
  for (int k = 0; k < 10; ++k) c = d.find(' ', c) + 1;  // past column 10
  d.replace(c, 7, std::to_string(type) + " 0.05 5 3");
  return d;
}

TEST(ShellArcLength, LineAskingForArcLengthRunsUnderLoadControlWithANotice) {
  int lineNo = 0;
  ZelkRun plain, asked;
  plain.write("p.dts", plate(0, lineNo));
  asked.write("p.dts", plate(3, lineNo));
  const RunResult r0 = plain.run("p.dts"), r3 = asked.run("p.dts");
  ASSERT_EQ(r0.status, 0) << r0.err;
  ASSERT_EQ(r3.status, 0) << r3.err;
  const std::string note = "NOTICE: increment line 2 of load phase 1 (line " + std::to_string(lineNo) +
                           " of p.dts) gives arc-length type 3, but the shell program runs load control only";
  EXPECT_NE(r3.err.find("zelk: " + note), std::string::npos) << r3.err;
  EXPECT_NE(asked.read("p.mec.sal").find(" " + note), std::string::npos);
  EXPECT_EQ(r0.err.find("NOTICE"), std::string::npos) << r0.err;
  EXPECT_EQ(plain.read("p.mec.sal").find("NOTICE"), std::string::npos);
  // The fields change nothing else.
  EXPECT_EQ(asked.read("p.post.res"), plain.read("p.post.res"));
}

}  // namespace
}  // namespace zelk::e2e
