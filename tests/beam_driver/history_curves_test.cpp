// The per-component pass over the history curves after every curve record:
// it writes nothing and leaves what the value routine leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "beam/laws/laws_b3d.h"
#include "beam_driver/beam_model.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

TEST(BeamHistoryCurves, ComponentPassWritesNothingAndEndsOnTheLastComponent) {
  struct Case {
    const char* what;
    std::vector<int> nucom;  // component count of each composite
    const char* yaxis;       // descriptor of the Y axis
    int k4;                  // its component index
    int icomp;               // component index left behind
    int ielem;               // element loaded last: that of the last axis evaluated
  };
  const Case cases[] = {
      {"every component of both composites", {1, 2}, "Y IINCS", 0, 2, 2},
      {"a composite without a count is passed over", {3, -1}, "Y IINCS", 0, 3, 2},
      {"a section keyword sets its own component", {1, 2}, "Y STRES", 1, 1, 1},
  };
  for (const Case& k : cases) {
    testsupport::ScratchDir dir{"beam-outcupc"};
    beamtest::Model m = beamtest::straightBeam(2, 1.0);
    beamtest::setDiagonalSection(m, 1, 1, 1, 1, 1, 1);
    beamtest::build(m);
    ControlVars& c = *ctl;
    c.NMATC = static_cast<int>(k.nucom.size());
    mdl.NUCOM.allocate(c.NMATC);
    for (int i = 1; i <= c.NMATC; ++i) mdl.NUCOM(i) = k.nucom[i - 1];
    c.NCURV = 1;
    mdl.CURVA.allocate(2, 3);
    mdl.CURVA.fill(std::string(64, ' '));
    mdl.CURVA(1, 2) = rt::fpad("X FORCE", 64);  // entry 1 of element 2's load vector
    mdl.CURVA(1, 3) = rt::fpad(k.yaxis, 64);
    mdl.KDATS.allocate(1, 10);
    mdl.KDATS.fill(0);
    mdl.KDATS(1, 1) = 2;
    mdl.KDATS(1, 2) = 1;
    const int y[5] = {1, 1, 1, k.k4, 1};  // element, axis point, word, component, patch
    for (int i = 0; i < 5; ++i) mdl.KDATS(1, 6 + i) = y[i];
    c.FILES[21] = rt::fpad("pass.mec.sal", 64);
    c.NBASE = 4;
    c.IELEM = 1;
    const int calls = db3.NCURCALL;
    const auto files = [] {
      std::set<std::string> names;
      for (const auto& f : std::filesystem::directory_iterator(".")) names.insert(f.path().filename());
      return names;
    };
    const std::set<std::string> before = files();
    OUTCUPC_B3D();
    EXPECT_EQ(files(), before) << k.what;
    EXPECT_EQ(db3.NCURCALL, calls) << k.what;
    EXPECT_EQ(lb3.ICOMP, k.icomp) << k.what;
    EXPECT_EQ(c.IELEM, k.ielem) << k.what;
  }
}

}  // namespace
}  // namespace zelk
