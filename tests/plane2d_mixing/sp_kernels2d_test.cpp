// Serial/parallel layer kernels: for linear components the predicted split
// already balances the serial stresses, passes the compatibility test, and
// its stresses are those of the composed layer stiffness.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "constitutive/mixing/managers.h"
#include "core/run/control.h"
#include "plane2d/mixing/mixing2d.h"

namespace zelk {
namespace {

using Mat = std::array<double, 16>;
using Vec = std::array<double, 4>;

Mat isotropic(double E, double nu) {
  const double l = E * nu / ((1 + nu) * (1 - 2 * nu)), g = E / (2 * (1 + nu));
  Mat d{};
  for (int i : {0, 1, 3})
    for (int j : {0, 1, 3}) d[i + 4 * j] = l + (i == j ? 2 * g : 0.0);
  d[2 + 4 * 2] = g;
  return d;
}

Vec times(const Mat& C, const Vec& e) {
  Vec s{};
  MVPROD(C.data(), e.data(), 4, s.data());
  return s;
}

class SerialParallelKernels : public ::testing::Test {
 protected:
  void SetUp() override { ctl->MSTRE = 4; }
  void TearDown() override { ctl->MSTRE = 0; }
};

TEST_F(SerialParallelKernels, LinearComponentsAreBalancedByThePrediction) {
  // Matrix E = 3, nu = 0.35 and fibre E = 70, nu = 0.2, transversely coupled;
  // the tangents are taken in fibre axes, the converged strains in global axes.
  const Mat Cm = isotropic(3.0, 0.35), Cf = isotropic(70.0, 0.2);
  const double km = 0.4, kf = 0.6;
  // Fibre strain from the layer strain (fibre axes): equal along the fibre,
  // the fraction-weighted rest across.
  auto fibre = [&](const Vec& layer, const Vec& em) {
    Vec ef{};
    ef[0] = em[0];
    for (int i = 1; i < 4; ++i) ef[i] = (layer[i] - km * em[i]) / kf;
    return ef;
  };
  struct Case {
    double deg;
    Vec before, layer;  // converged and new layer strain, fibre axes
  };
  const std::vector<Case> cases = {
      {0.0, {0, 0, 0, 0}, {1e-3, -2e-3, 4e-3, 5e-4}},
      {35.0, {1e-4, 2e-4, -1e-4, 3e-4}, {-2e-3, 1e-3, -3e-3, 0.0}},
      {-70.0, {0, 1e-3, 0, 0}, {5e-4, 5e-4, 0.0, -1e-3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deg);
    const double t = c.deg * M_PI / 180;
    const double Q[9] = {std::cos(t), std::sin(t), 0, -std::sin(t), std::cos(t), 0, 0, 0, 1};
    // A balanced converged state: predicted from zero, kept in global axes.
    Vec z1{}, z2{}, m0{}, f0{};
    STRAPRED_SP2D(c.before.data(), z1.data(), z2.data(), m0.data(), Cm.data(), Cf.data(), km, kf, Q);
    f0 = fibre(c.before, m0);
    ROTV_SP(m0.data(), Q, 4, 2, 1);
    ROTV_SP(f0.data(), Q, 4, 2, 1);
    const Vec m0in = m0, f0in = f0;
    Vec em{};
    STRAPRED_SP2D(c.layer.data(), m0.data(), f0.data(), em.data(), Cm.data(), Cf.data(), km, kf, Q);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(m0[i], m0in[i], 1e-18);
      EXPECT_NEAR(f0[i], f0in[i], 1e-18);
    }
    const Vec ef = fibre(c.layer, em);
    const Vec sm = times(Cm, em), sf = times(Cf, ef);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(sm[i], sf[i], 1e-13) << "serial " << i;
    // The composed layer stiffness gives the same stresses.
    Mat C{};
    CCOMP_SP(km, Cm.data(), kf, Cf.data(), 4, C.data());
    const Vec s = times(C, c.layer);
    EXPECT_NEAR(s[0], km * sm[0] + kf * sf[0], 1e-13);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(s[i], sm[i], 1e-13);
    // And the compatibility test passes with the stresses in global axes.
    Vec gm = sm, gf = sf, diff{};
    ROTV_SP(gm.data(), Q, 4, 2, 2);
    ROTV_SP(gf.data(), Q, 4, 2, 2);
    int conv = 0;
    double res = 0, tol = 0;
    CONVER_SP2D(conv, c.layer.data(), Cm.data(), gm.data(), Cf.data(), gf.data(), diff.data(), Q, res, tol);
    EXPECT_EQ(conv, 1);
    EXPECT_LT(res, 1e-12);
  }
}

TEST_F(SerialParallelKernels, CompatibilityToleranceFollowsTheSerialStresses) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const Mat Cm = isotropic(3.0, 0.0), Cf = isotropic(70.0, 0.0);
  struct Case {
    Vec strain, m, f;
    int conv;
    double res, tol;
  };
  const double p7 = static_cast<double>(1e-7f);
  const std::vector<Case> cases = {
      {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 100.05, 0, 0}, 1, 0.05, 0.1},
      {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 100.2, 0, 0}, 0, 0.2, 0.1},
      // Along the fibre the stresses may differ freely.
      {{0, 0, 0, 0}, {5, 100, 0, 0}, {900, 100, 0, 0}, 1, 0.0, 0.1},
      // No serial stress in the matrix: the reference is the smaller of
      // 3 * 0.01 and 70 * 0.01 from the tangents.
      {{0, 0.01, 0, 0}, {0, 0, 0, 0}, {0, 0.5, 0, 0}, 0, 0.5, 1e-3 * 0.03},
      // Serial stresses tiny against the parallel ones: floor 1e-7 P.
      {{0, 0, 0, 0}, {1e6, 1e-3, 0, 0}, {2e5, 1e-3, 0, 0}, 1, 0.0, 1e-3 * p7 * 1e6},
  };
  for (const Case& c : cases) {
    int conv = -1;
    double res = -1, tol = -1;
    Vec diff{};
    CONVER_SP2D(conv, c.strain.data(), Cm.data(), c.m.data(), Cf.data(), c.f.data(), diff.data(), I, res,
                tol);
    EXPECT_EQ(conv, c.conv);
    EXPECT_NEAR(res, c.res, 1e-12);
    EXPECT_NEAR(tol, c.tol, 1e-12 * c.tol);
    EXPECT_DOUBLE_EQ(diff[0], c.m[0] - c.f[0]);
  }
}

}  // namespace
}  // namespace zelk
