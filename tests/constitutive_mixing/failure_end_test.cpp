// A composite layer that cannot converge ends the whole run: the unit cube
// in tension of the examples, made of one "SP" or "NT" layer whose matrix
// carries nothing (null law) while the initial-stiffness iteration creeps.
#include <gtest/gtest.h>

#include <string>

#include "e2e/run_zelk.h"

namespace {

void replaceOnce(std::string& s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
}

// The example's material card with number, law and Young's modulus changed.
std::string card(std::string c, int number, int law, const std::string& E) {
  replaceOnce(c, "ELASTIC\n1\n0 0 0 1 1 1",
              "MAT" + std::to_string(number) + "\n" + std::to_string(number) + "\n0 0 " +
                  std::to_string(law) + " 1 1 1");
  for (std::size_t at; (at = c.find("210000.0")) != std::string::npos;) c.replace(at, 8, E);
  for (std::size_t at; (at = c.find("80769.23076923077")) != std::string::npos;)
    c.replace(at, 17, E + "/2.6");
  return c;
}

}  // namespace

TEST(MixingFailureEnd, NonConvergingLayerEndsTheRunWithItsMessage) {
  struct Case {
    const char* layer;
    int nullMaterial;
    const char* message;
  };
  const Case cases[] = {
      {"SP 1.0 0.0 0.0 0.0\n1 0.5 2 0.5 0 0 0 0 0 0", 1, "NO CONVERGENCE REACHED IN SP RoM"},
      {"NT 1.0 0.0 0.0 0.0\n1 0.2 2 0.5 3 0.3 1.0 15.0 1.0", 3, "NO CONVERGENCE REACHED IN NT RoM"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    std::string d = zelk::testsupport::readFile(std::string(ZELK_SOURCE_DIR) + "/examples/cube_tension.dts");
    replaceOnce(d, "27 8 1 1 1 1 10", "27 8 1 1 3 1 10");
    replaceOnce(d, "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0", std::string("1 1\n") + k.layer);
    const std::size_t a = d.find("ELASTIC\n"), b = d.find("END_MATERIALS");
    const std::string c = d.substr(a, b - a);
    std::string cards;
    for (int m = 1; m <= 3; ++m)
      cards += m == k.nullMaterial ? card(c, m, 15, "1.0E9") : card(c, m, 0, "1000.0");
    d.replace(a, b - a, cards);
    // Initial stiffness throughout (stiffness-update code 1).
    replaceOnce(d, "1 1.0 1.0 1e-08 10 0 3 0 0 2 ", "1 1.0 1.0 1e-08 10 0 3 0 0 1 ");
    zelk::e2e::ZelkRun run;
    run.write("layer.dts", d);
    const auto r = run.run("layer.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_LT(r.status, 128) << "a signal, not a run end";
    const std::string all = r.out + r.err + run.read("layer.mec.sal");
    EXPECT_NE(all.find(k.message), std::string::npos) << r.err << r.out;
  }
}
