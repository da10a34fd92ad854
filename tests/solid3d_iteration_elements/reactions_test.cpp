// Reactions of the current iterate at the restrained degrees of freedom,
// at the convection nodes and as thermal loads of heat-conduction models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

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

// Heat-conduction models: the element types from 20 on, the element loads
// given by hand (ELOAD 1, TLOAD 0.25 at every DOF of every element).
class ThermalReactions : public IterationModel {
 protected:
  void SetUp() override {
    IterationModel::SetUp();
    build(latticeMesh(8, 2, 0.0, 2, true));
    for (int e = 1; e <= ctl->NELEM; ++e) {
      mdl.VARELEM(3, e) = 20;
      BASE5O_V3D(e);
      for (int l = 1; l <= ctl->NEVAB; ++l) {
        elm->ELOAD(l, 1) = 1.0;
        elm->TLOAD(l) = 0.25;
      }
      BASE5I_V3D(e);
    }
  }
  // Elements holding each node, and the first of them.
  void holders(std::vector<int>& count, std::vector<int>& first) {
    count.assign(ctl->NPOIN + 1, 0);
    first.assign(ctl->NPOIN + 1, 0);
    for (int e = 1; e <= ctl->NELEM; ++e) {
      BASE5O_V3D(e);
      for (int j = 1; j <= ctl->NNODE; ++j) {
        const int n = std::abs(elm->LNODS(j));
        if (count[n]++ == 0) first[n] = e;
      }
    }
  }
  int equation(int n, int m) {
    BASE6O_V3D(n);
    return ctl->LASTEQ - ctl->NDOFNP + m;
  }
};

// A convection node gets, at its free DOFs, ELOAD - TLOAD once from every
// element holding it, though it is listed in two entries; the other free
// DOFs get nothing and the element node lists come back as they were.
TEST_F(ThermalReactions, ConvectionNodeCountsEachElementOnce) {
  std::vector<int> count, first;
  holders(count, first);
  int centre = 0, edge = 0, corner = 0;
  for (int n = 1; n <= ctl->NPOIN; ++n) {
    if (count[n] == 8) centre = n;
    if (count[n] == 2 && edge == 0) edge = n;
    if (count[n] == 1 && corner == 0) corner = n;
  }
  ASSERT_TRUE(centre && edge && corner);
  ctl->NCONVE = 2;
  mdl.ICONVE.allocate(2, 9);
  mdl.ICONVE(1, 1) = first[centre];
  mdl.ICONVE(1, 2) = centre;
  mdl.ICONVE(1, 3) = edge;
  mdl.ICONVE(2, 1) = first[centre];
  mdl.ICONVE(2, 2) = corner;
  mdl.ICONVE(2, 3) = centre;
  const int held = equation(edge, 2);
  mdl.IFFIX(held, 1) = 1;  // a restrained DOF sums as ever
  REACT_V3D();
  for (int n = 1; n <= ctl->NPOIN; ++n)
    for (int m = 1; m <= 3; ++m) {
      const int q = equation(n, m);
      const bool listed = n == centre || n == edge || n == corner;
      const double want = (q == held || listed) ? 0.75 * count[n] : 0.0;
      EXPECT_NEAR(mdl.FIXED(q), want, 1e-12) << "node " << n << " dof " << m;
    }
  for (int e = 1; e <= ctl->NELEM; ++e) {
    BASE5O_V3D(e);
    for (int j = 1; j <= ctl->NNODE; ++j) EXPECT_GT(elm->LNODS(j), 0) << e;
  }
}

// A thermal reaction at a free DOF joins the total load of the first
// element holding that DOF, and of no other; restrained DOFs are left out.
TEST_F(ThermalReactions, ThermalReactionGoesToTheFirstElementHoldingTheDof) {
  std::vector<int> count, first;
  holders(count, first);
  for (int q = 1; q <= ctl->NEQNS; ++q) mdl.FIXED(q) = 10.0 + q;
  const int held = equation(1, 1);
  mdl.IFFIX(held, 1) = 1;
  ctl->NFIXT = 1;
  BASE5O_V3D(1);
  UPDAT_V3D(2);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    BASE5O_V3D(e);
    for (int j = 1; j <= ctl->NNODE; ++j) {
      const int n = elm->LNODS(j);
      for (int m = 1; m <= 3; ++m) {
        const int q = equation(n, m);
        const double want = 0.25 + (first[n] == e && q != held ? 10.0 + q : 0.0);
        EXPECT_DOUBLE_EQ(elm->TLOAD((j - 1) * 3 + m), want) << "element " << e << " node " << n;
      }
    }
  }
}

}  // namespace
}  // namespace zelk::itertest
