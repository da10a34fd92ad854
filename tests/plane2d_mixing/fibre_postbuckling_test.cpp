// A wavy fibre on its matrix foundation: the solved constants meet the end
// conditions of the half-wave, and a buckled fibre keeps its elastic
// matrix with only the stiffness along the fibre reduced.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/fibre_foundation.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

class FibrePostBuckling : public ::testing::Test {
 protected:
  // Channel 72 is a file of the working directory: each test has its own.
  testsupport::ScratchDir dir_{"fibrepost"};
  void SetUp() override {
    resetPlaneState(), law2d.reset(), CUBEF_VAR.reset();
    ctl->MSTRE = 4;
    // Layer 1 of composite 1: matrix E = 3, nu = 0.35; fibre E = 70; radius 0.004.
    ctl->IMATC = 1, law2d.ILAYR = 1;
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

  // Records of the layer's matrix (slot 1) and fibre (slot 2) at one point:
  // rows 2/5 matrix converged/current, 3/6 fibre converged/current.
  void records() {
    ctl->IELEM = 1;
    mdl.LOCMA.allocate(1, 1, 4);
    mdl.LOCMA(1, 1, 1) = 1, mdl.LOCMA(1, 1, 2) = 2;
    mdl.PARTV.allocate(1, 1, 2);
    mdl.PARTV(1, 1, 1) = 0.4, mdl.PARTV(1, 1, 2) = 0.6;
    c2d.MAXCOM = 2, c2d.NVB2 = 33;
    db2d.POS_12.allocate(1, 3, 3, 6);
    for (int r = 1; r <= 6; ++r) db2d.POS_12(1, 1, 1, r) = r;
    db2d.VB2_V2D.allocate(33);
    db2d.BAS2_V2D.allocate(6, 33);
  }
  std::string channel72() {
    rt::flushAll();
    std::ifstream in("fort.72");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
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

TEST_F(FibrePostBuckling, StraightFibreBucklesAtTheCriticalForceOfABeamOnAFoundation) {
  records();
  const double Ef = 70.0, Em = 3.0, r = 0.004, Af = M_PI * r * r, I = 0.25 * M_PI * r * r * r * r;
  const double dm = 0.1;  // the foundation is the damaged matrix
  const double Pcr = -2 * std::sqrt((1 - dm) * Em * Ef * I);
  double C[16] = {}, CI[16] = {};
  for (int k = 0; k < 4; ++k) C[5 * k] = k == 2 ? 35.0 : Ef, CI[5 * k] = 1.0 / C[5 * k];
  const double Q[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  struct Case {
    double factor;
    bool buckles;
  };
  for (const Case& c : std::vector<Case>{{-0.5, false}, {0.999999, false}, {1.0, true}, {1.3, true}}) {
    SCOPED_TRACE(c.factor);
    db2d.BAS2_V2D.fill(0.0);
    m2d.FIBUCK(1, 1, 4) = m2d.FIBUCK(1, 1, 5) = 0.0;
    double s1 = c.factor * Pcr / Af;
    // At the critical force itself the product must be exact: equality buckles.
    for (int k = 0; c.factor == 1.0 && Af * s1 != Pcr && k < 8; ++k)
      s1 = std::nextafter(s1, Af * s1 < Pcr ? 0.0 : -1.0);
    if (c.factor == 1.0) {
      ASSERT_EQ(Af * s1, Pcr);
    }
    double stres[4] = {s1, 0.2, -0.1, 0.05}, strat[4], stran[4] = {};
    // Elastic strain plus a further shortening, so that the strain past the
    // onset of buckling is not zero.
    for (int k = 0; k < 4; ++k) strat[k] = CI[5 * k] * stres[k];
    strat[0] -= 1e-4;
    double CT[16] = {}, A = 0, W = 0, rho = 0;
    BUCK_STRAI(C, CI, Q, strat, stran, stres, dm, CT, r, A, W, rho, 0.0, 1, 1);
    if (!c.buckles) {
      EXPECT_EQ(stres[0], s1);
      EXPECT_EQ(A, 0.0);
      EXPECT_EQ(rho, 0.0);
      EXPECT_EQ(CT[0], 0.0);
      EXPECT_EQ(db2d.BAS2_V2D(4, 15), 0.0);
      continue;
    }
    ASSERT_LT(rho, 0.0);
    EXPECT_NEAR(stres[0], (1 + rho) * s1, 1e-12 * std::abs(s1));
    // Fibre's converged record (row 4 = slot 2, state 1) holds A, W, rho.
    EXPECT_EQ(db2d.BAS2_V2D(3, 13), A);
    EXPECT_EQ(db2d.BAS2_V2D(3, 14), W);
    EXPECT_EQ(db2d.BAS2_V2D(3, 15), rho);
    // Affected matrix fraction: band 2 r V / (1 - V) against twice the rise.
    const double band = 2 * r * 0.4 / 0.6;
    EXPECT_NEAR(m2d.FIBUCK(1, 1, 4), std::min(1.0, 2 * A / band), 1e-14);
    // Matrix current record (row 5 = slot 1, state 2): arc length of the
    // half-wave, a circular arc of rise A over the chord W / 2.
    const double h = W / 4, R = (A * A + h * h) / (2 * A);
    EXPECT_NEAR(db2d.BAS2_V2D(5, 17), 2 * R * std::asin(h / R), 1e-14);
  }
  rt::flushAll();
  std::ifstream in("fort.72");
  std::string l1, l2;
  std::getline(in, l1), std::getline(in, l2);
  EXPECT_EQ(l1, "  Straight fibres have buckled         ");
  EXPECT_EQ(l2, "    IINCS:   0  IITER:   0  IELEM:   1");
}

TEST_F(FibrePostBuckling, CurvedFibreDeepensUnderCompressionAndStraightensInTension) {
  records();
  const double Ef = 70.0, r = 0.004, df = 0.2;
  m2d.FIBUCK(1, 1, 6) = Ef;
  double C[16] = {}, CI[16] = {};
  for (int k = 0; k < 4; ++k) C[5 * k] = k == 2 ? 35.0 : Ef, CI[5 * k] = 1.0 / C[5 * k];
  const double Q[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  struct Case {
    double strain, A0, rho0;
    const char* message;  // expected on channel 72, or null
    double inc = 1.0;     // increment as a share of the strain
  };
  const std::vector<Case> cases = {
      {-1e-5, 0.01, 0.0, nullptr},                                // curved, compressed
      {-1e-5, 0.01, -0.3, nullptr},                               // buckled, compressed
      {0.0, 0.01, 0.2, "Curved fibres are now straight fibres"},  // curved, strain 0
      {2e-4, 0.0, 0.0, nullptr},                                  // straight, tension
      {-1e-5, 0.01, 0.0, nullptr, 0.0},                           // no increment
  };
  double rhoLinear = 0.0;  // reduction of the first case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strain);
    SCOPED_TRACE(c.rho0);
    rt::close(72, true);
    db2d.BAS2_V2D.fill(7.0);
    const double W0 = 0.4, s1 = Ef * c.strain;
    double strat[4] = {c.strain, 0, 0, 0}, stran[4] = {c.inc * c.strain, 0, 0, 0},
           stres[4] = {s1, 0.3, 0.1, 0};
    double CT[16];
    for (int k = 0; k < 16; ++k) CT[k] = 5.0 + k;
    double A = c.A0, W = c.A0 == 0.0 ? 0.0 : W0, rho = c.rho0;
    FIBRE_BUCKLING(C, CI, Q, strat, stran, stres, 0.0, CT, r, A, W, rho, df, 1, 1);
    const std::string msg = channel72();
    if (c.message)
      EXPECT_NE(msg.find(c.message), std::string::npos);
    else
      EXPECT_EQ(msg, "");
    if (c.strain >= 0.0 && c.A0 != 0.0) {
      for (int e : {13, 14, 15}) EXPECT_EQ(db2d.BAS2_V2D(3, e), 0.0);
      for (int e : {13, 14, 17}) EXPECT_EQ(db2d.BAS2_V2D(5, e), 0.0);
      continue;
    }
    if (c.strain >= 0.0) {  // straight fibre in tension: untouched
      EXPECT_EQ(stres[0], s1);
      EXPECT_EQ(db2d.BAS2_V2D(3, 15), 7.0);
      continue;
    }
    const double red = std::abs(rho);
    if (c.inc == 0.0) {
      // The arc problem is linear: the same reduction, and the shape stays.
      EXPECT_NEAR(red, rhoLinear, 1e-12);
      EXPECT_EQ(A, c.A0);
      EXPECT_EQ(W, W0);
    } else {
      // Compression deepens and shortens the waves and softens the fibre.
      EXPECT_GT(A, c.A0);
      EXPECT_LT(W, W0);
      if (c.rho0 == 0.0) rhoLinear = red;
    }
    EXPECT_GT(red, 0.0);
    EXPECT_LT(red, 1.0);
    EXPECT_EQ(rho < 0.0, c.rho0 < 0.0);  // the buckled mark is kept
    EXPECT_NEAR(stres[0], (1 - red) * s1, 1e-14);
    EXPECT_DOUBLE_EQ(stres[1], 0.3);
    EXPECT_NEAR(CT[0], (1 - df) * Ef * (1 - red), 1e-12);
    for (int k = 1; k < 16; ++k) EXPECT_EQ(CT[k], 5.0 + k);
    EXPECT_EQ(db2d.BAS2_V2D(3, 13), A);
    EXPECT_EQ(db2d.BAS2_V2D(3, 14), W);
    EXPECT_EQ(db2d.BAS2_V2D(3, 15), rho);
    EXPECT_EQ(db2d.BAS2_V2D(5, 17), 7.0);  // no new half-wave length
  }
}

TEST_F(FibrePostBuckling, CurvedFibreBucklesPastTheForceOfItsWeakestMode) {
  // Critical force of a wavy fibre, worked from the mode formula: the
  // smallest |P(n)| over n = 2, 3, ... for the arc of rise A over W / 2.
  records();
  const double Ef = 70.0, Em = 3.0, r = 0.004, Af = M_PI * r * r, I = M_PI / 4 * r * r * r * r;
  const double A0 = 0.01, W0 = 0.4;
  const double R = (A0 * A0 + W0 * W0 / 16) / (2 * A0), th = std::asin(W0 / (4 * R));
  const double q = th * th / (M_PI * M_PI), a0 = Em * R * R, a1 = Ef * I / (R * R);
  double Pmin = 0.0;
  for (int n = 2; n < 200; ++n) {
    const double t = 1 - n * n / q, p = -(a0 + a1 * t * t) * q / ((a1 / a0 + 1) * n * n);
    if (n == 2 || std::abs(p) < std::abs(Pmin)) Pmin = p;
  }
  double C[16] = {}, CI[16] = {};
  for (int k = 0; k < 4; ++k) C[5 * k] = k == 2 ? 35.0 : Ef, CI[5 * k] = 1.0 / C[5 * k];
  const double Q[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  m2d.FIBUCK(1, 1, 2) = A0, m2d.FIBUCK(1, 1, 3) = W0;
  for (double factor : {0.999, 1.5}) {
    SCOPED_TRACE(factor);
    rt::close(72, true);
    const double s1 = factor * Pmin / Af;
    double stress[4] = {s1, 0.1, 0, 0}, strat[4] = {s1 / Ef - 1e-4, 0, 0, 0}, stran[4] = {-1e-4, 0, 0, 0};
    double CT[16];
    std::copy(C, C + 16, CT);
    double A = A0, W = W0, rho = 0.1, L = -1.0, work[3] = {};
    CRV_BUCKLING(strat, stran, stress, 0.0, C, CI, CT, Q, A, W, rho, 0.0, work, L);
    if (factor < 1.0) {
      EXPECT_EQ(A, A0);
      EXPECT_EQ(stress[0], s1);
      EXPECT_EQ(L, -1.0);
      EXPECT_EQ(channel72(), "");
      continue;
    }
    // Buckled into a more strongly curved shape.
    EXPECT_GT(A / W, A0 / W0);
    EXPECT_LT(rho, 0.0);
    EXPECT_NE(channel72().find("Curved fibres have buckled"), std::string::npos);
    EXPECT_EQ(m2d.FIBUCK(1, 1, 2), 0.0);
    EXPECT_EQ(m2d.FIBUCK(1, 1, 3), 0.0);
    const double h = W / 4, Rn = (A * A + h * h) / (2 * A);
    EXPECT_NEAR(L, 2 * Rn * std::asin(h / Rn), 1e-14);
  }
}

// The variant no path calls: a curved fibre judged by the straight fibre's
// force -2 sqrt(Em Ef I) (the undamaged fibre's modulus) buckles from a
// straight shape with the straight half-wavelength pi (Ef I / Em)^(1/4),
// the shape HASBUCKLED gives it, and its initial waviness is cleared.
TEST_F(FibrePostBuckling, CurvedFibreJudgedAsAStraightOne) {
  records();
  const double Ef = 70.0, Em = 3.0, r = 0.004, Af = M_PI * r * r, I = M_PI / 4 * r * r * r * r;
  const double Pcr = -2 * std::sqrt(Em * Ef * I), lambda = M_PI * std::pow(Ef * I / Em, 0.25);
  double C[16] = {}, CI[16] = {};
  for (int k = 0; k < 4; ++k) C[5 * k] = k == 2 ? 35.0 : Ef, CI[5 * k] = 1.0 / C[5 * k];
  const double Q[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (double factor : {0.999, 1.5}) {
    SCOPED_TRACE(factor);
    m2d.FIBUCK(1, 1, 2) = 0.01, m2d.FIBUCK(1, 1, 3) = 0.4;
    const double s1 = factor * Pcr / Af;
    double stress[4] = {s1, 0.1, 0, 0}, strat[4] = {s1 / Ef - 1e-4, 0, 0, 0}, stran[4] = {-1e-4, 0, 0, 0};
    double CT[16];
    std::copy(C, C + 16, CT);
    double A = 0.01, W = 0.4, rho = 0.1, L = -1.0, work[3] = {};
    // A damaged fibre still counts as undamaged here.
    CRV_BUCKLING_NO(strat, stran, stress, 0.0, C, CI, CT, Q, A, W, rho, 0.5, work, L);
    if (factor < 1.0) {
      EXPECT_EQ(A, 0.01);
      EXPECT_EQ(W, 0.4);
      EXPECT_EQ(stress[0], s1);
      EXPECT_EQ(m2d.FIBUCK(1, 1, 2), 0.01);
      continue;
    }
    double stress2[4] = {s1, 0.1, 0, 0}, CT2[16], A2 = 0.0, W2 = 0.0, rho2 = 0.1, work2[3] = {};
    std::copy(C, C + 16, CT2);
    HASBUCKLED(Pcr, lambda, stress2, strat, stran, Q, C, CI, 0.0, Af, Ef, Em, CT2, A2, W2, rho2, 0.5, work2);
    EXPECT_GT(A, 0.0);
    EXPECT_EQ(A, A2);
    EXPECT_EQ(W, W2);
    EXPECT_EQ(rho, rho2);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(stress[k], stress2[k]);
    EXPECT_EQ(m2d.FIBUCK(1, 1, 2), 0.0);
    EXPECT_EQ(m2d.FIBUCK(1, 1, 3), 0.0);
    EXPECT_EQ(L, -1.0);
  }
}

}  // namespace
}  // namespace zelk
