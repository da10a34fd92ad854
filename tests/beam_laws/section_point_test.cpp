// Shape functions and point temperature, the transforms of stress and
// strain vectors, and the stress resultants of a section.
#include <vector>

#include "beam/model/beam_state.h"
#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

struct SectionPoint : LawFixture {
  void SetUp() override {
    LawFixture::SetUp();
    elm->reset();
    mb3.reset();
  }
  void TearDown() override {
    elm->reset();
    mb3.reset();
    LawFixture::TearDown();
  }
};

TEST_F(SectionPoint, PointTemperatureTakesTheFieldOfTheRun) {
  ctl->NNODE = ctl->NNODM = 3;
  elm->SHAPEN.allocate(3);
  elm->DERIV.allocate(3, 3);
  elm->CARTD.allocate(3, 3);
  elm->ELCOD.allocate(3, 3);
  elm->LNODS.allocate(3);
  for (int i = 1; i <= 3; ++i) elm->LNODS(i) = 4 - i;  // nodes 3, 2, 1
  mdl.TDISP.allocate(3, 3);
  mdl.TDISPT.allocate(3, 3);
  mdl.FIXEMT.allocate(3);
  for (int n = 1; n <= 3; ++n) {
    mdl.TDISP(n, 1) = 10.0 * n;
    mdl.TDISPT(n, 1) = 100.0 * n;
    mdl.FIXEMT(n) = n;
  }
  SFR2D_B3D(0.25, 0.5);  // T first, then S: N = (1 - S - T, S, T)
  EXPECT_DOUBLE_EQ(elm->SHAPEN(2), 0.5);
  struct Case {
    int icoup, ntype;
    double want;
  };
  // nodes 3, 2, 1 weighted 0.25, 0.5, 0.25
  for (const Case& c : std::vector<Case>{{2, 1, 200.0}, {1, 4, 2.0}, {1, 6, 20.0}, {1, 1, 20.0}}) {
    ctl->ICOUP = c.icoup;
    ctl->NTYPE = c.ntype;
    double t = 0.0;
    GAUSSPVAR_B3D(t);
    EXPECT_DOUBLE_EQ(t, c.want) << c.icoup << " " << c.ntype;
  }
}

// With F = diag(a, b, c) the four transforms scale each entry by the
// stretches of its two directions (or their inverses).
TEST_F(SectionPoint, TransformsOfStressAndStrainVectors) {
  const double a = 1.2, b = 0.9, c = 1.5;
  const double F[9] = {a, 0, 0, 0, b, 0, 0, 0, c};
  const Vec6 s = {1, 2, 3, 4, 5, 6};
  const Vec6 lam = {a * a, b * b, a * b, c * c, a * c, b * c};
  for (int task = 1; task <= 4; ++task) {
    Vec6 v = s;
    PFB_STR_B3D(v.data(), F, task);
    for (int i = 0; i < 6; ++i) {
      const double f = task == 1 || task == 4 ? lam[i] : 1.0 / lam[i];
      EXPECT_NEAR(v[i], f * s[i], 1e-12) << "task " << task << " entry " << i;
    }
  }
  // a general F: a pull-back undone by the push-forward
  const double G[9] = {1.1, 0.2, -0.1, 0.05, 0.95, 0.3, 0.0, -0.2, 1.3};
  for (const auto& [pull, push] : std::vector<std::pair<int, int>>{{2, 1}, {3, 4}}) {
    Vec6 v = s;
    PFB_STR_B3D(v.data(), G, pull);
    PFB_STR_B3D(v.data(), G, push);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], s[i], 1e-12) << pull << " " << i;
  }
}

// A rectangle b x h in two halves about its centre: a uniform stress gives
// the force; a stress of opposite signs on the halves gives the moment
// sigma A h / 4 about z; shear stresses give shear forces and torque.
TEST_F(SectionPoint, StressResultantsOfASection) {
  const double bw = 2.0, h = 4.0;
  lb3.ISECC = 1;
  mb3.NTRAP.allocate(1);
  mb3.NTRAP(1) = 2;
  mb3.AREA.allocate(1, 2);
  mb3.YCG.allocate(1, 2);
  mb3.ZCG.allocate(1, 2);
  mb3.CGY.allocate(1);
  mb3.CGZ.allocate(1);
  for (int i : {1, 2}) {
    mb3.AREA(1, i) = bw * h / 2;
    mb3.YCG(1, i) = (i == 1 ? -1.0 : 1.0) * h / 4;
  }
  lb3.V.allocate(4, 2);
  Vec6 r{};
  lb3.V(2, 1) = lb3.V(2, 2) = 3.0;
  TRANESF(r.data());
  EXPECT_DOUBLE_EQ(r[0], 3.0 * bw * h);
  EXPECT_DOUBLE_EQ(r[2], 0.0);
  lb3.V(2, 1) = -3.0;
  lb3.V(3, 1) = lb3.V(3, 2) = 1.5;  // shear along y
  lb3.V(4, 1) = -1.0;
  lb3.V(4, 2) = 1.0;  // shear along z, antisymmetric in y: a torque
  TRANESF(r.data());
  EXPECT_DOUBLE_EQ(r[0], 0.0);
  EXPECT_DOUBLE_EQ(r[2], 3.0 * (bw * h / 2) * (h / 2));
  EXPECT_DOUBLE_EQ(r[4], 1.5 * bw * h);
  EXPECT_DOUBLE_EQ(r[5], 0.0);
  EXPECT_DOUBLE_EQ(r[3], 2.0 * 1.0 * (h / 4) * (bw * h / 2));
  ctl->NTYPE = 30;  // forces without areas
  TRANESF(r.data());
  EXPECT_DOUBLE_EQ(r[0], 0.0);
  ctl->NTYPE = 50;
  TRANESF(r.data());
  for (double v : r) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace zelk::testlaws
