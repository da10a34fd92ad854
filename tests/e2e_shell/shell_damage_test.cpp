// A damaging shell layer softens over the characteristic length its
// elements' records give, as a bar of the 3D and plane programs does
// (e2e/damage_bars.h): a band of that width dissipates Gf per unit area.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "e2e/damage_bars.h"
#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

// Law 4 with the von Mises criterion, E 30000, nu 0, ft 3, Gf 0.003; slot 51
// picks the curve (1 linear, 2 exponential).
std::string damageCard(double softening) {
  return "CONCRETE\n1\n2 2 4 1 1 1\n"
         "30000 0 0 0 0 0 3 0 0 0 0 0 0\n"
         "0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0\n"
         "3 1 " +
         ShellModel::num(softening) +
         " 0 0 0.003\n"
         "0 0 0\n"
         "0 30000 0 0 30000 0 0 15000 15000 15000\n"
         "0 0 0\n"
         "0 0 0 0 0 0 1 1 1 1 1 1\n"
         "0 0\n"
         "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n";
}

// A strip 1 x 0.5 x 0.1 (four triangles) pulled along x, its sides free, to
// 0.9 of the linear curve's end strain 2 Gf / (h ft): the stress is uniform,
// so every element follows the softening curve of a band of width h.
TEST(ShellDamage, LayersSoftenOverTheElementsCharacteristicLength) {
  const double t = 0.1;
  for (double softening : {1.0, 2.0})
    for (int n : {1, 2}) {
      bars::Bar b;
      b.elements = n;  // the band width h = 1 / n, given as FRACL
      b.softening = softening;
      b.Gf = 0.003;
      const double h = b.h(), u = 0.9 * 2.0 * b.Gf / (h * b.ft), u0 = b.ft / b.E;
      SCOPED_TRACE((softening == 1.0 ? "linear, h " : "exponential, h ") + std::to_string(h));
      ShellModel m;
      m.fracl = h;
      m.materials = {ShellMaterial::isotropic(b.E, 0.0)};
      m.composites = {{ShellLayer{t, {{1, 1.0}}}}};
      const auto id = m.grid(2, 1, [](double s, double r) { return std::array<double, 3>{s, 0.5 * r, 0.0}; });
      ShellPhase p;
      for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 1; ++j) {
          ShellFixity f{id[i][j], i == 0 && j == 0 ? "111111" : i == 1 ? "001111" : "101111", {}};
          if (i == 2) f.value[0] = u;
          p.fix.push_back(f);
        }
      const int steps = 40;
      p.lines = {{1, 0.5 * u0 / u, 1e-6, 50},
                 {10, 0.1 * u0 / u, 1e-6, 50},
                 {steps, (1.0 - 1.5 * u0 / u) / steps, 1e-6, 50}};
      m.phases = {p};
      ZelkRun run;
      run.cpuLimit = 60;
      run.write("band.dts", withMaterialCard(m.text(), damageCard(softening)));
      const RunResult r = run.run("band.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string res = run.read("band.post.res");
      int checked = 0;
      for (int step = 1; step <= 11 + steps; ++step) {
        const double f = step == 1    ? 0.5 * u0 / u
                         : step <= 11 ? (0.5 + 0.1 * (step - 1)) * u0 / u
                                      : 1.5 * u0 / u + (step - 11) * (1.0 - 1.5 * u0 / u) / steps;
        const double eps = f * u;
        const double want = t * (softening == 1.0 ? bars::bandStressLinear(b, eps, b.ft, b.Gf)
                                                  : bars::bandStress(b, eps, b.ft, b.Gf));
        for (const auto& [e, v] : gidResult(res, "Element_Results//Gen_Stresses//Membrane", step)) {
          // Converged to 1e-6: the stress to a few parts in a million of ft.
          EXPECT_NEAR(v[0], want, 2e-5 * t * b.ft) << "element " << e << ", increment " << step;
          ++checked;
        }
      }
      EXPECT_EQ(checked, 4 * (11 + steps));
    }
}

}  // namespace
}  // namespace zelk::e2e
