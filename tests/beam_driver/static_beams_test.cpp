// Static beams built in the tables and run through the beam driver's
// iterations, against closed forms of beam theory.
#include <gtest/gtest.h>

#include "beam_driver/beam_model.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

using beamtest::disp;

class BeamStatic : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir_{"beam-static"};
};

constexpr double E = 2.1e11, G = 8.0e10, b = 0.1, h = 0.2;
constexpr double A = b * h, Iy = b * h * h * h / 12, Iz = h * b * b * b / 12, J = 0.229 * h * b * b * b;

// Cantilever along X under a tip force: Timoshenko deflection
// P L^3 / (3 E I) + P L / (k G A), in both bending planes, with linear
// elements of one point (the error of n elements is P L^3 / (12 E I n^2)).
TEST_F(BeamStatic, CantileverTipForceInBothPlanes) {
  struct Case {
    int nel;
    double L, kGA;
  };
  for (const Case& cs : {Case{40, 2.0, 5.0 / 6 * G * A}, Case{40, 0.5, 5.0 / 6 * G * A}}) {
    beamtest::Model m = beamtest::straightBeam(cs.nel, cs.L);
    beamtest::setDiagonalSection(m, E * A, E * Iy, E * Iz, G * J, cs.kGA, cs.kGA);
    m.fixed.push_back({1, {1, 1, 1, 1, 1, 1}});
    const int tip = cs.nel + 1;
    const double P = 1000.0;
    m.loads.push_back({tip, 3, P});
    m.loads.push_back({tip, 2, P});
    beamtest::build(m);
    beamtest::increment(1, 1.0);
    const double fe = P * cs.L * cs.L * cs.L / (12 * cs.nel * cs.nel);
    const double wz = P * cs.L * cs.L * cs.L / (3 * E * Iy) + P * cs.L / cs.kGA;
    const double wy = P * cs.L * cs.L * cs.L / (3 * E * Iz) + P * cs.L / cs.kGA;
    EXPECT_NEAR(disp(tip, 3), wz, fe / (E * Iy) + 1e-9 * wz) << "L " << cs.L;
    EXPECT_NEAR(disp(tip, 2), wy, fe / (E * Iz) + 1e-9 * wy) << "L " << cs.L;
    // Rotations: about Y minus, about Z plus, P L^2 / (2 E I).
    EXPECT_NEAR(disp(tip, 5), -P * cs.L * cs.L / (2 * E * Iy), 1e-6 * P * cs.L * cs.L / (E * Iy));
    EXPECT_NEAR(disp(tip, 6), P * cs.L * cs.L / (2 * E * Iz), 1e-6 * P * cs.L * cs.L / (E * Iz));
    // The support takes the load: force -P and the moments P L.
    EXPECT_NEAR(mdl.TREACM(1, 3), -P, 1e-6 * P);
    EXPECT_NEAR(mdl.TREACM(1, 5), P * cs.L, 1e-6 * P * cs.L);
  }
}

}  // namespace
}  // namespace zelk
