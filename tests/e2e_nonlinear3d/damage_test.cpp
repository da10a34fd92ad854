// A unit cube of the damage law 4 pulled past its peak under prescribed
// displacement: von Mises threshold ft = 3, E = 30000, nu = 0, linear
// softening regularised by the fracture energy Gf = 0.01 over the element
// length 1. Closed form of uniaxial strain eps: sigma = E eps up to
// e0 = ft / E, then ft (ef - eps) / (ef - e0) down to zero at
// ef = 2 Gf / (ft L); the energy dissipated by complete softening is Gf
// times the crack area (1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

constexpr double kE = 30000, kFt = 3, kGf = 0.01, kE0 = kFt / kE, kEf = 2 * kGf / kFt;

struct DamageRun {
  std::vector<std::vector<GaussStress>> stress;
  double dissipated = 0;  // last line of the global dissipation
};

DamageRun runDamage(const std::string& file) {
  ZelkRun run;
  run.copy("e2e_nonlinear3d/" + file, "c.dts");
  const RunResult r = run.run("c.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("c.mec.sal");
  DamageRun d{stressTables(listing), 0};
  const std::string key = " -medida energetica-:";
  for (const std::string& l : ZelkRun::lines(listing))
    if (l.find("GLOBAL -medida energetica-:") != std::string::npos && l.find("DANO") == std::string::npos)
      d.dissipated = std::atof(l.substr(l.find(key) + key.size()).c_str());
  return d;
}

TEST(Nonlinear3dDamage, SofteningPathAndDissipatedEnergy) {
  const DamageRun coarse = runDamage("damage_bar_60.dts"), fine = runDamage("damage_bar_120.dts");
  ASSERT_EQ(coarse.stress.size(), 60u);
  for (std::size_t i = 0; i < coarse.stress.size(); ++i) {
    const double eps = 0.012 * (i + 1) / 60.0;
    const double want = eps <= kE0 ? kE * eps : std::max(0.0, kFt * (kEf - eps) / (kEf - kE0));
    for (const GaussStress& g : coarse.stress[i])  // print rounding, and the residual stiffness past ef
      EXPECT_NEAR(g.s[3], want, 1e-4) << "strain " << eps << " point " << g.point;
  }
  // The dissipation is summed increment by increment: its excess over Gf
  // is of the first order in the step and halves with it, and the
  // extrapolation to a zero step gives Gf.
  const double exCoarse = coarse.dissipated - kGf, exFine = fine.dissipated - kGf;
  EXPECT_GT(exFine, 0.0);
  EXPECT_NEAR(exCoarse / exFine, 2.0, 0.1);
  EXPECT_NEAR(2 * fine.dissipated - coarse.dissipated, kGf, 0.01 * kGf);
}

}  // namespace
}  // namespace zelk::e2e
