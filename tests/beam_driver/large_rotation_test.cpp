// Large rotations of beams built in the tables, against closed forms of
// the elastica.
#include <gtest/gtest.h>

#include <cmath>

#include "beam_driver/beam_model.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

using beamtest::disp;

class BeamLarge : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir_{"beam-large"};
};

constexpr double kPi = 3.141592653589793;
constexpr double EA = 1.0e8, EI = 2.0e4, GA = 1.0e8;

beamtest::Model cantilever(int nel, double L, int large) {
  beamtest::Model m = beamtest::straightBeam(nel, L);
  beamtest::setDiagonalSection(m, EA, EI, EI, EI, GA, GA);
  m.fixed.push_back({1, {1, 1, 1, 1, 1, 1}});
  m.large = large;
  m.toler = 1e-4;  // percent: round-off of the rotation updates stays below
  return m;
}

// An end moment M bends the cantilever into an arc of radius EI / M: the tip
// at (R sin(ML/EI), 0, -R (1 - cos(ML/EI))). M = 2 pi EI / L rolls it into a
// full circle, the tip back at the clamp. A static run needs no time step.
TEST_F(BeamLarge, EndMomentRollsTheCantileverIntoACircle) {
  const int nel = 20, tip = nel + 1, steps = 8;
  const double L = 2.0, M = 2 * kPi * EI / L;
  beamtest::Model m = cantilever(nel, L, 1);
  m.loads.push_back({tip, 5, M});
  beamtest::build(m);
  ctl->DTIME = 0.0;
  for (int i = 1; i <= steps; ++i) {
    beamtest::increment(i, 1.0 / steps);
    const double Mi = M * i / steps, R = EI / Mi, th = Mi * L / EI;
    // Chords of the elements cut the arc: the tip error is O((L/n)^2 / R).
    const double tol = 2e-3 * L;
    EXPECT_NEAR(L + disp(tip, 1), R * std::sin(th), tol) << "step " << i;
    EXPECT_NEAR(disp(tip, 3), -R * (1 - std::cos(th)), tol) << "step " << i;
    EXPECT_NEAR(disp(tip, 2), 0.0, 1e-9);
  }
  // Closed circle: the stored rotation vector of 2 pi is the null vector.
  EXPECT_NEAR(disp(tip, 5), 0.0, 1e-6);
}

// Tip force on a cantilever with P L^2 / EI = 1 (the elastica of Bisshopp
// and Drucker, as tabulated by Mattiasson): w/L = 0.30174, u/L = 0.05643,
// tip rotation 0.46135.
TEST_F(BeamLarge, TipForceElastica) {
  const int nel = 40, tip = nel + 1;
  const double L = 1.5, P = EI / (L * L);
  beamtest::Model m = cantilever(nel, L, 1);
  m.loads.push_back({tip, 3, P});
  beamtest::build(m);
  ctl->DTIME = 0.0;
  for (int i = 1; i <= 5; ++i) beamtest::increment(i, 0.2);
  EXPECT_NEAR(disp(tip, 3) / L, 0.30174, 5e-4);
  EXPECT_NEAR(-disp(tip, 1) / L, 0.05643, 5e-4);
  EXPECT_NEAR(-disp(tip, 5), 0.46135, 1e-3);
}

// A loose node (no element, no DOFs) amid the beam's nodes, renumbered for
// a narrow band: every node keeps its own DOF count, and the large-rotation
// update finds each node's DOFs through its record.
TEST_F(BeamLarge, LooseNodeKeepsTheNumberingWhole) {
  double w[2], r[2];
  for (int loose = 0; loose <= 1; ++loose) {
    beamtest::Model m = cantilever(8, 1.0, 1);
    int tip = 9;
    if (loose) {
      m.xyz.insert(m.xyz.begin() + 4, Vec3{5, 5, 5});  // input node 5
      for (beamtest::Elem& e : m.elems)
        for (int& n : e.nodes)
          if (n >= 5) ++n;
      tip = 10;
    }
    m.renumber = 1;
    m.loads.push_back({tip, 3, 0.5 * EI});
    beamtest::build(m);
    ctl->DTIME = 0.0;
    for (int i = 1; i <= 2; ++i) beamtest::increment(i, 0.5);
    w[loose] = disp(tip, 3);
    r[loose] = disp(tip, 5);
  }
  EXPECT_GT(w[0], 0.1);
  EXPECT_NEAR(w[1], w[0], 1e-12);
  EXPECT_NEAR(r[1], r[0], 1e-12);
}

// A section whose bending axes are not the local ones (an angle) bends
// sideways under a vertical tip force. Under a small load both paths must
// agree, sideways deflection included.
TEST_F(BeamLarge, CoupledSectionBendsAlikeOnBothPaths) {
  double uy[2], uz[2];
  for (int large = 0; large <= 1; ++large) {
    beamtest::Model m = cantilever(20, 1.0, large);
    m.D[1][2] = m.D[2][1] = 0.6 * EI;
    m.loads.push_back({21, 3, 1.0e-3 * EI});
    beamtest::build(m);
    ctl->DTIME = 0.0;
    beamtest::increment(1, 1.0);
    uy[large] = disp(21, 2);
    uz[large] = disp(21, 3);
  }
  ASSERT_GT(std::fabs(uy[0]), 0.1 * std::fabs(uz[0]));
  EXPECT_NEAR(uy[1], uy[0], 1e-3 * std::fabs(uy[0]));
  EXPECT_NEAR(uz[1], uz[0], 1e-3 * std::fabs(uz[0]));
}

}  // namespace
}  // namespace zelk
