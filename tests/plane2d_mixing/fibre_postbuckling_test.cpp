// A wavy fibre on its matrix foundation: the solved constants meet the end
// conditions of the half-wave, and a buckled fibre keeps its elastic
// matrix with only the stiffness along the fibre reduced.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/control.h"
#include "core/model_arrays.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/fibre_foundation.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"

namespace zelk {
namespace {

class FibrePostBuckling : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPlaneState(), law2d.reset(), CUBEF_VAR.reset();
    ctl.MSTRE = 4;
    // Layer 1 of composite 1: matrix E = 3, nu = 0.35; fibre E = 70; radius 0.004.
    ctl.IMATC = 1, law2d.ILAYR = 1;
    mdl.PROPS.allocate(2, 100);
    mdl.PROPS(1, 1) = 3.0, mdl.PROPS(1, 2) = 0.35, mdl.PROPS(2, 1) = 70.0, mdl.PROPS(2, 2) = 0.2;
    mdl.LCPRO.allocate(1, 1, 4);
    mdl.LCPRO(1, 1, 1) = 1, mdl.LCPRO(1, 1, 2) = 2;
    m2d.FIBUCK.allocate(1, 1, 6);
    m2d.FIBUCK(1, 1, 1) = 0.004;
    rt::setConsole(&console, nullptr);
  }
  void TearDown() override {
    rt::flushAll();
    rt::setConsole(nullptr, nullptr);
    rt::close(72, true);
    resetPlaneState(), law2d.reset(), CUBEF_VAR.reset();
  }
  std::ostringstream console;
};

TEST_F(FibrePostBuckling, ConstantsMeetTheEndConditionsOfTheHalfWave) {
  // At the arc end: no moment, no displacement across the chord, and the
  // end force along the chord (axial and shear projected) equals the load.
  struct Case {
    double A, W, strain;
  };
  for (const Case& c : std::vector<Case>{{0.01, 0.4, -1e-3}, {0.002, 0.3, -5e-3}, {0.03, 1.0, -2e-4}}) {
    SCOPED_TRACE(c.A);
    double K = 0, D = 0, work[3] = {}, pair[2] = {};
    const double strain[4] = {c.strain, 0, 0, 0};
    CUBEF(0.004, c.A, c.W, 3.0, 0.35, 70.0, K, work, strain, pair, D);
    const CubefVar& v = CUBEF_VAR;
    const double th = v.THETAL, P = -70.0 * c.strain * M_PI * 0.004 * 0.004;
    EXPECT_NEAR(std::sin(th), c.W / 4 / v.R, 1e-14);
    const double scaleM = v.EF * v.XI / (v.R * v.R) * (std::abs(v.C0) + std::abs(v.C1) + std::abs(v.C2));
    EXPECT_NEAR(MOME(th), 0.0, 1e-9 * scaleM);
    EXPECT_NEAR(VDIS(th), 0.0, 1e-9 * (std::abs(v.C0) + std::abs(v.C1) + std::abs(v.C2)));
    EXPECT_NEAR(AXI(th) * std::cos(th) + SHE(th) * std::sin(th), P, 1e-9 * std::abs(P));
    // Compression with a stiffening matrix: positive stiffness either way.
    EXPECT_GT(K, 0.0);
  }
}

TEST_F(FibrePostBuckling, BuckledFibreLosesStiffnessOnlyAlongTheFibre) {
  // Isotropic fibre (plane strain): its matrix is the same in every axes
  // about z, so the buckled tangent must be it with (1,1) alone reduced.
  const double Ef = 70.0, nu = 0.2, r = 0.004, Af = M_PI * r * r, I = 0.25 * M_PI * r * r * r * r, Em = 3.0;
  const double lam = M_PI * std::pow(Ef * I / Em, 0.25), Pcr = -2 * std::sqrt(Em * Ef * I);
  const double L = Ef * nu / ((1 + nu) * (1 - 2 * nu)), G = Ef / (2 * (1 + nu));
  double C[16] = {}, CI[16] = {};
  for (int i : {0, 1, 3})
    for (int j : {0, 1, 3}) C[i + 4 * j] = L + (i == j ? 2 * G : 0.0);
  C[10] = G;
  const double t = 20 * M_PI / 180,
               Q[9] = {std::cos(t), std::sin(t), 0, -std::sin(t), std::cos(t), 0, 0, 0, 1};
  double work16[16];
  INVERT_V2D(4, C, CI, work16);
  // Fibre-axis stress 1.5 times past the critical one, and the elastic
  // strain (global axes) that carries it.
  double lst[4] = {1.5 * Pcr / Af, -0.2, 0.1, -0.3}, sg[4], strat[4], stran[4] = {};
  std::copy(lst, lst + 4, sg);
  ROTV_SP(sg, Q, 4, 2, 2);
  MVPROD(CI, sg, 4, strat);
  const double before[4] = {lst[0], lst[1], lst[2], lst[3]};
  double CT[16] = {}, A = 0, W = 0, rho = 0, work[3] = {};
  HASBUCKLED(Pcr, lam, lst, strat, stran, Q, C, CI, 0.0, Af, Ef, Em, CT, A, W, rho, 0.0, work);
  EXPECT_LT(rho, 0.0);
  EXPECT_GT(rho, -1.0);
  EXPECT_GT(A, 0.0);
  EXPECT_GT(W, 0.0);
  EXPECT_NEAR(lst[0], (1 + rho) * before[0], 1e-12 * std::abs(before[0]));
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(lst[i], before[i], 1e-12);
  EXPECT_NEAR(CT[0], (1 + rho) * C[0], 1e-10);
  for (int k = 1; k < 16; ++k) EXPECT_NEAR(CT[k], C[k], 1e-10) << k;
}

}  // namespace
}  // namespace zelk
