// Temperatures in the shell program, as docs/shell.md ("Temperatures" and the
// steel plate pulled past yield) states them: no temperature ever heats a
// shell, so expansion coefficients, a reference temperature and temperature
// tables on a card change nothing, and a phase that gives a temperature is
// refused. The page's own data file, run with the one change each case names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/page_files.h"
#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

const std::string kThermalSlots = "0 0 0 0 0 0 1.2e-5 1.2e-5 1.2e-5 20\n0\n0\n0\n";

// The plate of the page with its card's slots 61 to 67 as `slots` gives them
// (record 11, then records 12 to 14).
std::string plate(const std::string& slots = kThermalSlots) {
  return replaced(pageDataFile("shell.md", "yielded.dts"), kThermalSlots, slots);
}

// The GiD result file of `data`, a run that must end well.
std::string resultOf(const std::string& data) {
  ZelkRun z;
  z.write("plate.dts", data);
  const RunResult r = z.run("plate.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  return z.read("plate.post.res");
}

// The plate's result file does not depend on its thermal slots: the same
// digits without them, with other ones, and with temperature tables on top
// (the shell reads no table points: a table taken at a temperature would
// give the strength 0).
TEST(ShellTemperature, ThermalSlotsOfTheCardChangeNothing) {
  const std::string given = resultOf(plate());
  const std::string none = "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n";
  for (const std::string& slots :
       std::vector<std::string>{none, "0 0 0 0 0 0 1.2e-5 1.2e-5 1.2e-5 20\n2\n2\n2\n",
                                "0 0 0 0 0 0 2.0e-5 1.0e-5 3.0e-5 -40\n0\n0\n0\n"}) {
    SCOPED_TRACE(slots);
    EXPECT_TRUE(resultOf(plate(slots)) == given) << "the result files differ";
  }
}

// Pulled by u = 1e-4 at x = 1, within the elastic range of a yield stress
// of 50 that the thermal stress of cooling from 20 to 0 would pass (E alpha
// 20 / (1 - nu) = 72, biaxial): a plate free across has the uniaxial answer
// (Nxx = E eps t, v = -nu eps at y = 1), one held across at every node has
// no strain across (Nxx = E eps t / (1 - nu^2), Nyy = nu Nxx).
TEST(ShellTemperature, PlateWithinYieldHasTheElasticAnswer) {
  constexpr double E = 210000.0, nu = 0.3, t = 0.1, eps = 1e-4;
  std::string free = replaced(plate(), "210000 0.3 0 0 0 0 250 ", "210000 0.3 0 0 0 0 50 ");
  free = replaced(free, "2 101111 0.002 ", "2 101111 1e-4 ");
  free = replaced(free, "3 101111 0.002 ", "3 101111 1e-4 ");
  std::string held = replaced(free, "2 101111 ", "2 111111 ");
  held = replaced(held, "3 101111 ", "3 111111 ");
  held = replaced(held, "4 101111 ", "4 111111 ");
  struct Case {
    const std::string& data;
    double nxx, nyy, v;
  };
  for (const Case& c : {Case{free, E * eps * t, 0.0, -nu * eps},
                        Case{held, E * eps * t / (1.0 - nu * nu), nu * E * eps * t / (1.0 - nu * nu), 0.0}}) {
    const std::string res = resultOf(c.data);
    const GidValues n = gidResult(res, "Element_Results//Gen_Stresses//Membrane", 4);
    const GidValues u = gidResult(res, "Displ//Displacements", 4);
    ASSERT_EQ(n.size(), 2u);  // the six digits of the GiD text file
    for (const auto& [e, s] : n) {
      EXPECT_NEAR(s[0], c.nxx, 5e-6 * c.nxx) << "element " << e;
      EXPECT_NEAR(s[1], c.nyy, 5e-6 * c.nxx) << "element " << e;
      EXPECT_NEAR(s[2], 0.0, 5e-6 * c.nxx) << "element " << e;
    }
    for (int node : {3, 4}) EXPECT_NEAR(u.at(node)[1], c.v, 5e-6 * eps) << "node " << node;
  }
}

// The control line's last value: 0 is no temperature, anything else ends
// the run before the analysis, naming the phase and the value.
TEST(ShellTemperature, PhaseThatGivesATemperatureIsRefused) {
  const std::string line = "1 4 0 0 0 0 0 0 0 0 0 0.0\n";
  for (const char* T : {"120", "-273.15", "20"}) {
    SCOPED_TRACE(T);
    ZelkRun z;
    z.write("plate.dts", replaced(plate(), line, "1 4 0 0 0 0 0 0 0 0 0 " + std::string(T) + "\n"));
    const RunResult r = z.run("plate.dts");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the load control line of load phase 1 gives the temperature " + std::string(T) +
                         ": the shell program takes no temperature (give 0)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(z.path("plate.post.res")));
  }
}

}  // namespace
}  // namespace zelk::e2e
