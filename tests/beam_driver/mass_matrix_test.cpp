// The beam element mass of either option against the exact integrals of
// the shape-function products: consistent L/6 [2 1; 1 2] (2 nodes) and
// L/30 [4 2 -1; 2 16 2; -1 2 4] (3 nodes, the middle one second), lumped
// the integrals of the shape functions on the diagonal (L/2, L/2 and
// L/6, 2L/3, L/6), for the mass and the rotary inertia alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beam/dynamics/dynamics_b3d.h"
#include "beam_driver/beam_model.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

TEST(BeamMassMatrix, ExactIntegralsOfTheShapeFunctionsForEitherOption) {
  const testsupport::ScratchDir dir("beam-mass");
  const double L = 2.0, dens[6] = {3.0, 3.0, 3.0, 0.5, 0.2, 0.1};
  struct Case {
    int nnode, imass;
    std::vector<std::vector<double>> c;  // node-pair factor of L
  };
  const Case cases[] = {
      {2, 1, {{2 / 6.0, 1 / 6.0}, {1 / 6.0, 2 / 6.0}}},
      {2, 2, {{0.5, 0}, {0, 0.5}}},
      {3,
       1,
       {{4 / 30.0, 2 / 30.0, -1 / 30.0}, {2 / 30.0, 16 / 30.0, 2 / 30.0}, {-1 / 30.0, 2 / 30.0, 4 / 30.0}}},
      {3, 0, {{1 / 6.0, 0, 0}, {0, 4 / 6.0, 0}, {0, 0, 1 / 6.0}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.nnode) + " nodes, option " + std::to_string(t.imass));
    beamtest::Model model = beamtest::straightBeam(1, L, t.nnode);
    beamtest::setDiagonalSection(model, 1, 1, 1, 1, 1, 1);
    for (int i = 0; i < 6; ++i) model.density[i][i] = dens[i];
    beamtest::build(model);
    ctl->IMASS = t.imass;
    BeamElement el;
    BeamElemMat M;
    fetchBeamElement(1, el);
    MASMATB3D(el, M);
    for (int I = 0; I < t.nnode; ++I)
      for (int J = 0; J < t.nnode; ++J)
        for (int p = 1; p <= 6; ++p)
          for (int q = 1; q <= 6; ++q)
            EXPECT_NEAR(M(6 * I + p, 6 * J + q), p == q ? t.c[I][J] * L * dens[p - 1] : 0.0, 1e-12)
                << "nodes " << I + 1 << ", " << J + 1 << ", DOFs " << p << ", " << q;
  }
}

// An axial member of type 30 weighs its stiffness point 1 whatever its
// length: its mass is the section's, half at each node when lumped, and it
// has no rotary inertia.
TEST(BeamMassMatrix, TypeThirtyKeepsItsMeasureAndHasNoRotaryInertia) {
  const testsupport::ScratchDir dir("beam-mass30");
  for (int imass : {1, 2}) {
    SCOPED_TRACE(imass);
    beamtest::Model model = beamtest::straightBeam(1, 5.0);
    beamtest::setDiagonalSection(model, 1, 1, 1, 1, 1, 1);
    for (int i = 0; i < 6; ++i) model.density[i][i] = i < 3 ? 4.0 : 1.0;
    model.elems[0].ntype = 30;
    beamtest::build(model);
    ctl->IMASS = imass;
    BeamElement el;
    BeamElemMat M;
    fetchBeamElement(1, el);
    MASMATB3D(el, M);
    EXPECT_NEAR(M(1, 1) + M(1, 7) + M(7, 1) + M(7, 7), 4.0, 1e-12);
    EXPECT_NEAR(M(1, 1), imass == 1 ? 4.0 / 3.0 : 2.0, 1e-12);
    for (int d = 4; d <= 6; ++d) EXPECT_EQ(M(d, d), 0.0);
  }
}

}  // namespace
}  // namespace zelk
