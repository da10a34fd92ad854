// The laws a shell layer may not use stop the run at the first layer that
// meets them, each with its reason: the large-strain laws, the multiscale
// law and the dynamic visco-elastic law.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

TEST(ShellLayerLaws, LawsOutsideTheShellStopTheRunSayingWhy) {
  struct Case {
    int law;
    const char* why;
  };
  for (const Case& c :
       {Case{16, "Requiere grandes def 3D"}, Case{17, "Requiere grandes def 3D"},
        Case{22, "Requiere grandes def 3D"}, Case{23, "Requiere grandes def 3D"},
        Case{20, "MULTISCALE POINT WITHOUT A MICRO RECORD"}, Case{7, "not for Static Cases"}}) {
    ShellModel m;
    m.materials = {ShellMaterial::isotropic(1000.0, 0.25)};
    m.composites = {{ShellLayer{0.1, {{1, 1.0}}}}};
    auto id = m.grid(1, 1, [](double s, double r) { return std::array<double, 3>{s, r, 0.0}; });
    ShellPhase p;
    p.fix = {{id[0][0], "111111", {}},
             {id[0][1], "101111", {}},
             {id[1][0], "001111", {}},
             {id[1][1], "001111", {}}};
    p.point[id[1][0]] = {0.5, 0, 0, 0, 0, 0};
    p.point[id[1][1]] = {0.5, 0, 0, 0, 0, 0};
    m.phases = {p};
    std::string text = m.text();
    const std::size_t at = text.find("\n2 2 0 1 1 1\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 13, "\n2 2 " + std::to_string(c.law) + " 1 1 1\n");
    ZelkRun run;
    run.write("law.dts", text);
    const RunResult r = run.run("law.dts");
    EXPECT_NE(r.status, 0) << c.law;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.law << ": " << r.err;
  }
}

}  // namespace
}  // namespace zelk::e2e
