// Static beam analyses run from data files, against beam theory.
#include <gtest/gtest.h>

#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

using namespace beam;

constexpr double E = 2.1e11, nu = 0.3, G = E / (2 * (1 + nu)), rho = 7850;

// Cantilevers under a tip force, slender (Euler-Bernoulli) and stocky
// (Timoshenko): P L^3 / (3 E I) (1 - 1 / (4 n^2)) + P L / (k G A), the
// bracket being the exact error of n one-point elements and k the shear
// factor the section pre-processing reports.
TEST(BeamRuns, CantileverTipDeflection) {
  const double b = 0.1, h = 0.2, A = b * h, I = b * h * h * h / 12, P = 1000;
  for (double L : {20.0, 0.5}) {
    ZelkRun run;
    Beam m;
    m.nel = 10;
    m.L = L;
    m.materials = materialCard(1, E, nu, rho);
    run.write("cant.dts", m.model() + "1\n" +
                              nodalLoads("TIP FORCE", 1, {{m.nodes(), "0 0 " + num(P) + " 0 0 0"}}) +
                              fixity({{1, "111111"}}) + increments(1, 1.0));
    run.write("cant.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 8)));
    const RunResult r = run.run("cant.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const double k = shearFactorZ(run.read("cant.mec.sec"));
    ASSERT_NEAR(k, 5.0 / 6.0, 0.01);
    const auto d = lastDisplacements(run.read("cant.mec.sal"));
    ASSERT_EQ(d.size(), 11u);
    const double n = m.nel;
    const double bending = P * L * L * L / (3 * E * I) * (1 - 1 / (4 * n * n)), shear = P * L / (k * G * A);
    EXPECT_NEAR(d[10][2], bending + shear, 1e-5 * (bending + shear)) << "L = " << L;
    EXPECT_NEAR(d[10][4], -P * L * L / (2 * E * I), 1e-5 * P * L * L / (2 * E * I));
    // The slender one is Euler-Bernoulli's, the stocky one is not.
    EXPECT_TRUE(L > 10 ? shear < 1e-4 * bending : shear > 0.05 * bending);
  }
}

}  // namespace
}  // namespace zelk::e2e
