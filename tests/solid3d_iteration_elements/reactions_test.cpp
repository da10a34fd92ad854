// Reactions of the current iterate at the restrained degrees of freedom.
#include <gtest/gtest.h>

#include <cmath>

#include "iteration_fixture.h"

namespace zelk::itertest {
namespace {

using Reactions = IterationModel;

// A 2 x 2 x 2 block under a homogeneous diagonal stress, its x = 0 face held
// in x: the reactions there add up to minus the face's resultant, and no
// free DOF carries any.
TEST_F(Reactions, HeldFaceCarriesTheResultant) {
  for (int nnode : {8, 10}) {
    SCOPED_TRACE(nnode);
    resetAll();
    Material mat;
    build(latticeMesh(nnode, 2, 0.07, 2, true), mat);
    const double G[9] = {1e-3, 0, 0, 0, -4e-4, 0, 0, 0, 2e-4};
    linearField(G, {0, 0, 0});
    for (int n = 1; n <= ctl->NPOIN; ++n)
      if (mdl.COORD(1, n) == 0.0) mdl.IFFIX(3 * (n - 1) + 1, 1) = 1;
    RESIDU_V3D();
    REACT_V3D();
    const double sxx = hooke(mat.E, mat.nu, {G[0], G[4], 0, G[8], 0, 0})[0];
    double sum = 0.0;
    for (int q = 1; q <= ctl->NEQNS; ++q) {
      if (mdl.IFFIX(q, 1) > 0)
        sum += mdl.FIXED(q);
      else
        EXPECT_EQ(mdl.FIXED(q), 0.0) << q;
    }
    EXPECT_NEAR(sum, -4.0 * sxx, 1e-6 * std::fabs(sxx));
  }
}

}  // namespace
}  // namespace zelk::itertest
