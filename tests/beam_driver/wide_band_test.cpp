// A beam model whose band is wider than any fixed width: a row of parallel
// cantilevers numbered level by level, so that every element spans a whole
// row of nodes. The band is sized from the model and every tip deflects as
// the one cantilever of beam theory does, on the small- and large-rotation
// paths, with the unsymmetric and symmetric banded solvers and the sparse one.
#include <gtest/gtest.h>

#include "beam_driver/beam_model.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

using beamtest::disp;

constexpr double E = 2.1e11, G = 8.0e10, b = 0.1, h = 0.2;
constexpr double A = b * h, Iy = b * h * h * h / 12, Iz = h * b * b * b / 12, J = 0.229 * h * b * b * b;

TEST(BeamWideBand, RowOfCantileversEachDeflectsAsOne) {
  struct Case {
    int solver, large;
  };
  const int rows = 100, nel = 8;  // half band 6 (rows + 1) = 606 equations
  const double L = 2.0, P = 1000.0, kGA = 5.0 / 6 * G * A;
  for (const Case& c : {Case{2, 0}, Case{2, 1}, Case{4, 0}, Case{6, 1}}) {
    testsupport::ScratchDir dir{"beam-wide-band"};
    beamtest::Model m;
    for (int k = 0; k <= nel; ++k)
      for (int r = 0; r < rows; ++r) m.xyz.push_back({L * k / nel, 1.0 * r, 0.0});
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < nel; ++k) m.elems.push_back({{k * rows + r + 1, (k + 1) * rows + r + 1}});
    beamtest::setDiagonalSection(m, E * A, E * Iy, E * Iz, G * J, kGA, kGA);
    for (int r = 1; r <= rows; ++r) {
      m.fixed.push_back({r, {1, 1, 1, 1, 1, 1}});
      m.loads.push_back({nel * rows + r, 3, P * (1.0 + r % 3)});
    }
    m.solver = c.solver;
    m.large = c.large;
    beamtest::build(m);
    beamtest::increment(1, 1.0);
    ASSERT_EQ(ctl->NBAND, 6 * (rows + 1));
    // Stored by columns: 2 NBAND rows a column for the LU, NBAND for the Cholesky.
    if (c.solver != 6) {
      EXPECT_EQ(mdl.STIFFG.extent(1), c.solver == 2 ? 2 * ctl->NBAND : ctl->NBAND);
    } else {
      EXPECT_FALSE(mdl.STIFFG.allocated());  // the sparse path needs no band
    }
    // Linear beams of one point err by P L^3 / (12 E I n^2); the large-rotation
    // path adds the geometric stiffening of a tip rotation of 1e-3.
    for (int r = 1; r <= rows; ++r) {
      const double p = P * (1.0 + r % 3);
      const double w = p * L * L * L / (3 * E * Iy) + p * L / kGA;
      const double tol = p * L * L * L / (12 * E * Iy * nel * nel) + (c.large ? 1e-5 : 1e-9) * w;
      ASSERT_NEAR(disp(nel * rows + r, 3), w, tol)
          << "solver " << c.solver << ", large " << c.large << ", row " << r;
    }
  }
}

}  // namespace
}  // namespace zelk
