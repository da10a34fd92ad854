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

// Three-node beams with two axis points: with the middle node in the
// middle the cantilever's tip deflection is exact; with it off the middle
// the mapping is not affine and the error falls as 1/n^2.
TEST_F(BeamStatic, ThreeNodeCantileverConverges) {
  for (double shift : {0.0, 0.15}) {
    double err[2];
    for (int pass = 0; pass < 2; ++pass) {
      const int nel = 2 << pass;
      const double L = 2.0, P = 1000.0, kGA = 5.0 / 6 * G * A;
      beamtest::Model m = beamtest::straightBeam(nel, L, 3);
      for (int e = 0; e < nel; ++e) m.xyz[2 * e + 1][0] += shift * L / nel;  // middle nodes along the axis
      beamtest::setDiagonalSection(m, E * A, E * Iy, E * Iz, G * J, kGA, kGA);
      m.fixed.push_back({1, {1, 1, 1, 1, 1, 1}});
      m.loads.push_back({2 * nel + 1, 3, P});
      beamtest::build(m);
      beamtest::increment(1, 1.0);
      const double w = P * L * L * L / (3 * E * Iy) + P * L / kGA;
      err[pass] = disp(2 * nel + 1, 3) - w;
      if (shift == 0.0) {
        EXPECT_NEAR(err[pass], 0.0, 1e-9 * w);
      }
    }
    if (shift != 0.0) {
      EXPECT_NEAR(err[0] / err[1], 4.0, 0.2);
    }
  }
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// A beam clamped at both ends with a hinge at mid-span, loaded there: the
// halves are cantilevers carrying P/2 each, P L^3 / (48 E I) + P L / (4 k G A).
// The released end is condensed out of its element, not held at zero (a
// sliding clamp would give the clamped-clamped P L^3 / (192 E I)); the
// large-rotation path, under a load this small, gives the same.
TEST_F(BeamStatic, InternalHingeFreesTheReleasedRotation) {
  for (int large = 0; large <= 1; ++large) {
    const int nel = 40, mid = nel / 2 + 1;
    const double L = 3.0, P = 2000.0, kGA = 5.0 / 6 * G * A;
    beamtest::Model m = beamtest::straightBeam(nel, L);
    beamtest::setDiagonalSection(m, E * A, E * Iy, E * Iz, G * J, kGA, kGA);
    m.large = large;
    if (large) m.toler = 1e-4;  // percent: round-off of the rotation updates stays below
    m.fixed.push_back({1, {1, 1, 1, 1, 1, 1}});
    m.fixed.push_back({nel + 1, {1, 1, 1, 1, 1, 1}});
    m.loads.push_back({mid, 3, P});
    // The element left of the middle node lets its end turn about Y.
    m.elems[mid - 2].release = 1;
    m.releasedElems.push_back(mid - 1);
    m.released.push_back({mid, 5});
    beamtest::build(m);
    ctl->DTIME = 0.0;
    beamtest::increment(1, 1.0);
    const double w = P * L * L * L / (48 * E * Iy) + P * L / (4 * kGA);
    const double fe = 2 * (P / 2) * std::pow(L / 2, 3) / (12 * (nel / 2) * (nel / 2) * E * Iy);
    EXPECT_NEAR(disp(mid, 3), w, fe + 1e-6 * w) << "large " << large;
    // Each clamp takes half the load and the moment P L / 4.
    EXPECT_NEAR(mdl.TREACM(1, 3), -P / 2, 1e-6 * P) << "large " << large;
    EXPECT_NEAR(mdl.TREACM(2, 3), -P / 2, 1e-6 * P) << "large " << large;
    EXPECT_NEAR(std::fabs(mdl.TREACM(1, 5)), P * L / 4, 1e-6 * P * L) << "large " << large;
  }
}

// Two members meet at a clamped node: member A leaves it through a hinge
// (its first element releases the rotation about Y there) and is propped
// at its far end, member B is a cantilever. B's load is held by the clamp's
// moment alone: A, simply supported, sags under its own load only, as
// though B were not loaded.
TEST_F(BeamStatic, ClampMomentStaysOutOfAHingedMember) {
  const int n = 10;
  const double L = 2.0, PA = 1000.0, PB = 3000.0, kGA = 5.0 / 6 * G * A;
  for (int large = 0; large <= 1; ++large) {
    double sag[2], clamp[2];
    for (int loadB = 0; loadB <= 1; ++loadB) {
      beamtest::Model m;
      m.xyz.push_back({0, 0, 0});
      for (int i = 1; i <= n; ++i) m.xyz.push_back({L * i / n, 0, 0});   // A: nodes 2 .. n + 1
      for (int i = 1; i <= n; ++i) m.xyz.push_back({-L * i / n, 0, 0});  // B: nodes n + 2 .. 2n + 1
      for (int i = 1; i <= n; ++i) m.elems.push_back(beamtest::Elem{{i == 1 ? 1 : i, i + 1}});
      for (int i = 1; i <= n; ++i) m.elems.push_back(beamtest::Elem{{i == 1 ? 1 : n + i, n + i + 1}});
      beamtest::setDiagonalSection(m, E * A, E * Iy, E * Iz, G * J, kGA, kGA);
      m.large = large;
      if (large) m.toler = 1e-4;
      m.fixed = {{1, {1, 1, 1, 1, 1, 1}}, {n + 1, {1, 1, 1, 1, 0, 0}}};
      m.elems[0].release = 1;
      m.releasedElems = {1};
      m.released = {{1, 5}};
      m.loads.push_back({n / 2 + 1, 3, PA});
      m.loads.push_back({2 * n + 1, 3, loadB * PB});
      beamtest::build(m);
      ctl->DTIME = 0.0;
      beamtest::increment(1, 1.0);
      sag[loadB] = disp(n / 2 + 1, 3);
      clamp[loadB] = mdl.TREACM(1, 5);
    }
    const double w = PA * L * L * L / (48 * E * Iy) + PA * L / (4 * kGA);
    EXPECT_NEAR(sag[0], w, 0.02 * w) << "large " << large;
    EXPECT_NEAR(sag[1], sag[0], 1e-6 * w) << "large " << large;
    // The clamp's moment is B's alone.
    EXPECT_NEAR(clamp[0], 0.0, 1e-6 * PB * L) << "large " << large;
    EXPECT_NEAR(std::fabs(clamp[1]), PB * L, 1e-6 * PB * L) << "large " << large;
  }
}

// Simply supported beam under a uniform load q (nodal shares q Le / 2):
// mid-span 5 q L^4 / (384 E I) + q L^2 / (8 k G A), approached as 1/n^2 by
// the one-point elements. The supports are given right end first: the
// reaction table keeps the order of the fixity block.
TEST_F(BeamStatic, SimplySupportedUniformLoadAndReactionOrder) {
  const double L = 4.0, q = 5000.0, kGA = 5.0 / 6 * G * A;
  const double w = -(5 * q * std::pow(L, 4) / (384 * E * Iy) + q * L * L / (8 * kGA));
  double err[2];
  for (int pass = 0; pass < 2; ++pass) {
    const int nel = 20 * (pass + 1);
    const double Le = L / nel;
    beamtest::Model m = beamtest::straightBeam(nel, L);
    beamtest::setDiagonalSection(m, E * A, E * Iy, E * Iz, G * J, kGA, kGA);
    m.fixed.push_back({nel + 1, {0, 1, 1, 1, 0, 0}});
    m.fixed.push_back({1, {1, 1, 1, 1, 0, 0}});
    for (int n = 1; n <= nel + 1; ++n)
      m.loads.push_back({n, 3, -q * Le * ((n == 1 || n == nel + 1) ? 0.5 : 1.0)});
    // A horizontal pull at the roller end, taken by the pinned end alone.
    m.loads.push_back({nel + 1, 1, 300.0});
    beamtest::build(m);
    beamtest::increment(1, 1.0);
    err[pass] = disp(nel / 2 + 1, 3) - w;
    EXPECT_LT(std::fabs(err[pass]), q * std::pow(L, 4) / (24 * E * Iy * nel * nel)) << nel << " elements";
    // Row 1 is the roller (node nel + 1), row 2 the pin (node 1).
    EXPECT_NEAR(mdl.TREACM(1, 3), q * L / 2, 1e-6 * q * L);
    EXPECT_NEAR(mdl.TREACM(2, 3), q * L / 2, 1e-6 * q * L);
    EXPECT_NEAR(mdl.TREACM(1, 1), 0.0, 1e-6);
    EXPECT_NEAR(mdl.TREACM(2, 1), -300.0, 1e-6);
  }
  EXPECT_NEAR(err[0] / err[1], 4.0, 0.2);
}

}  // namespace
}  // namespace zelk
