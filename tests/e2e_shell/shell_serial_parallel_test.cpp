// The serial-parallel flags of a shell layer in the order its page gives
// (xx, yy, zz, xy, xz, yz), on the elastic tensors and through the
// constitutive library alike: the page's square in homogeneous shear.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "e2e/page_files.h"
#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

// The soft material (G 500) made von Mises perfectly plastic, yield stress
// 20: it yields in shear at tau = 20 / sqrt(3), gamma = 0.0231. Sheared to
// 0.1 in ten increments, the serial shear holds both materials at that
// stress; the parallel shear adds the stiff material's 1500 gamma, each
// weighted by its half.
TEST(ShellSerialParallelFlags, TheFourthFlagIsTheMembraneShearOnBothPaths) {
  const double t = 0.1, tauY = 20.0 / std::sqrt(3.0);
  struct Case {
    const char* flags;
    bool plastic;
    double Nxy;
  };
  for (const Case& c : {Case{"1 1 0 1 1 1", false, t * 1000 * 0.01}, Case{"1 1 1 0 1 1", true, t * tauY},
                        Case{"1 1 0 1 1 1", true, t * (0.5 * tauY + 0.5 * 1500 * 0.1)}}) {
    SCOPED_TRACE(std::string(c.flags) + (c.plastic ? ", plastic" : ", elastic"));
    std::string d = replaced(pageDataFile("shell.md", "spshear.dts"), "1 0.5 2 0.5 1 1 1 0 1 1",
                             std::string("1 0.5 2 0.5 ") + c.flags);
    if (c.plastic) {
      d = replaced(d,
                   "SOFT\n1\n2 2 0 1 1 1\n1000 0.0 0.0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                   "0 0 0 0 0 0\n0 0 0\n",
                   "SOFT\n1\n2 2 8 2 3 2\n1000 0 0 0 0 0 20 1 1 1 0 1 0\n1 1 1 0 1 0 1 0 0 0 0 0 1 0 0 0\n"
                   "0 0 0 0 0 0\n0 0 1\n");
      d = replaced(d, "1 1 0 0 0 0 0 0 0 0 0 0.0", "1 10 0 0 0 0 0 0 0 0 0 0.0");
      for (int n = 1; n <= 4; ++n) {
        const std::string u = n >= 3 ? "0.01" : "0";
        d = replaced(d, std::to_string(n) + " 111111 " + u + " 0 0 0 0 -0.005",
                     std::to_string(n) + " 111111 " + (n >= 3 ? "0.1" : "0") + " 0 0 0 0 -0.05");
      }
      d = replaced(d, "\n1 1.0 1.0 1e-6 10 ", "\n10 0.1 1.0 1e-6 30 ");
    }
    ZelkRun run;
    run.write("sp.dts", d);
    const RunResult r = run.run("sp.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const GidValues N =
        gidResult(run.read("sp.post.res"), "Element_Results//Gen_Stresses//Membrane", c.plastic ? 10 : 1);
    ASSERT_EQ(N.size(), 2u);
    // The mixing rule brings the serial stresses together to its own
    // tolerance: 2e-5 of the yield stress here.
    for (const auto& [e, v] : N) EXPECT_NEAR(v[2] / c.Nxy, 1.0, 1e-4) << "element " << e;
  }
}

}  // namespace
}  // namespace zelk::e2e
