// Mass, damping and inertia forces of beam elements built in the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "beam/dynamics/dynamics_b3d.h"
#include "beam_driver/beam_model.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

class BeamDynamics : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir_{"beam-dyn"};

  // One element of unit length with an axial viscosity of 10 (C = 10 / L),
  // in a Newmark stage without Rayleigh terms.
  static void viscousAxialBar(double density, double beta, double gamma) {
    beamtest::Model model = beamtest::straightBeam(1, 1.0);
    beamtest::setDiagonalSection(model, 10, 1, 1, 1, 5, 5);
    for (int i = 0; i < 6; ++i) model.density[i][i] = density;
    beamtest::build(model);
    BASE4_B3D(1, 0, 0, 2);
    wb3->VB4(cb3->KVCVISC + 1) = 10.0;
    BASE4_B3D(1, 0, 0, 1);
    ControlVars& c = *ctl;
    c.IDINA = 1;
    c.ITIMS = 1;
    c.BETAN = beta;
    c.GAMMN = gamma;
    c.DTIME = 0.1;
    c.RAYLM = c.RAYLK = 0.0;
  }
};

// Sum of the mass block between rotations d1 and d2 over the node pairs.
double blockSum(const BeamElemMat& M, int nnode, int d1, int d2) {
  double s = 0.0;
  for (int a = 0; a < nnode; ++a)
    for (int b = 0; b < nnode; ++b) s += M(6 * a + d1, 6 * b + d2);
  return s;
}

// The section density holds the rotary inertia about the local axes: an
// element along +Y (local x = +Y, y = -X, z = +Z) has its polar inertia
// about global Y. An axial member of the same section gets no rotary
// inertia, and leaves the beam's own untouched.
TEST_F(BeamDynamics, RotaryInertiaFollowsTheElementAxes) {
  const double L = 2.0, m = 3.0, J = 0.5, Iy = 0.2, Iz = 0.1;
  beamtest::Model model = beamtest::straightBeam(2, 2 * L, 2, {0, 1, 0});
  beamtest::setDiagonalSection(model, 1, 1, 1, 1, 1, 1);
  const double dens[6] = {m, m, m, J, Iy, Iz};
  for (int i = 0; i < 6; ++i) model.density[i][i] = dens[i];
  model.elems[0].ntype = 2;  // an axial member first
  beamtest::build(model);
  ctl->IMASS = 1;
  BeamElement el;
  BeamElemMat M;
  fetchBeamElement(1, el);
  MASMATB3D(el, M);
  for (int d = 4; d <= 6; ++d) EXPECT_EQ(blockSum(M, 2, d, d), 0.0);
  EXPECT_NEAR(blockSum(M, 2, 1, 1), m * L, 1e-12);
  fetchBeamElement(2, el);
  MASMATB3D(el, M);
  EXPECT_NEAR(blockSum(M, 2, 5, 5), J * L, 1e-12);   // about global Y: torsion
  EXPECT_NEAR(blockSum(M, 2, 4, 4), Iy * L, 1e-12);  // about global X: local y
  EXPECT_NEAR(blockSum(M, 2, 6, 6), Iz * L, 1e-12);  // about global Z: local z
  EXPECT_NEAR(blockSum(M, 2, 2, 2), m * L, 1e-12);
}

// With both Rayleigh factors 0 the section's own viscosity still damps: the
// iteration forces add C v as the effective stiffness adds c1 C.
TEST_F(BeamDynamics, SectionViscosityDampsWithoutRayleighTerms) {
  viscousAxialBar(1.0, 0.25, 0.5);  // viscosity equal to the axial stiffness
  mdl.TDISP(7, 2) = 0.3;            // axial velocity of node 2
  BASE5O_B3D(1);
  for (int k = 1; k <= 12; ++k) elm->ELOAD(k, 1) = 0.0;
  BASE5I_B3D(1);
  EQFOR1_B3D();
  BASE5O_B3D(1);
  // C = 10 / L on the axial pair: forces -3 and +3 at the two nodes.
  EXPECT_NEAR(elm->ELOAD(1, 1), -3.0, 1e-12);
  EXPECT_NEAR(elm->ELOAD(7, 1), 3.0, 1e-12);
}

// The element masses are kept for the run, formed again when a load case
// takes the other mass option: a unit axial acceleration of node 2 of a bar
// of mass 4 meets 4/3 and 2/3 (consistent), then 2 and 0 (lumped).
TEST_F(BeamDynamics, KeptMassesFollowTheMassOption) {
  viscousAxialBar(4.0, 0.25, 0.5);
  mdl.TDISP(7, 3) = 1.0;
  const double want[2][2] = {{2.0 / 3.0, 4.0 / 3.0}, {0.0, 2.0}};
  for (int imass : {1, 2, 1}) {
    SCOPED_TRACE(imass);
    ctl->IMASS = imass;
    for (int round = 0; round < 2; ++round) {  // the second from the table
      BASE5O_B3D(1);
      for (int k = 1; k <= 12; ++k) elm->ELOAD(k, 1) = 0.0;
      BASE5I_B3D(1);
      EQFOR1_B3D();
      BASE5O_B3D(1);
      EXPECT_NEAR(elm->ELOAD(1, 1), want[imass - 1][0], 1e-12);
      EXPECT_NEAR(elm->ELOAD(7, 1), want[imass - 1][1], 1e-12);
    }
  }
}

// The first iteration of a Newmark step carries the damping of the
// predicted state: C (v (gamma/beta - 1) + dt a (gamma/(2 beta) - 1)), so
// that a linear step converges in one iteration.
TEST_F(BeamDynamics, FirstIterationLoadCarriesTheNewmarkDampingPredictor) {
  viscousAxialBar(0.0, 0.3, 0.55);  // no mass: the damping terms alone
  const ControlVars& c = *ctl;
  const double v = 0.3, a = 2.0;
  mdl.TDISP(7, 2) = v;  // axial velocity and acceleration of node 2
  mdl.TDISP(7, 3) = a;
  BASE5O_B3D(1);
  for (int k = 1; k <= 12; ++k) elm->ELOAD(k, 1) = elm->ELOAD(k, 2) = elm->TLOAD(k) = 0.0;
  BASE5I_B3D(1);
  EQFOR0_B3D();
  BASE5O_B3D(1);
  const double g = c.GAMMN, b = c.BETAN;
  const double f = 10.0 * (v * (g / b - 1.0) + c.DTIME * a * (g / (2.0 * b) - 1.0));
  EXPECT_NEAR(elm->ELOAD(7, 1), f, 1e-12);
  EXPECT_NEAR(elm->ELOAD(1, 1), -f, 1e-12);
}

// A hinged beam set swinging by a small step load: the large-rotation path,
// its released end balanced on the element, follows the small-rotation
// path step by step (the swing is a thousandth of the span).
TEST_F(BeamDynamics, HingedBeamSwingsAlikeOnBothPaths) {
  const int nel = 8, mid = nel / 2 + 1, steps = 20;
  const double L = 2.0, EI = 2.0e4, P = 20.0;
  std::vector<double> sway[2];
  for (int large = 0; large <= 1; ++large) {
    beamtest::Model m = beamtest::straightBeam(nel, L);
    beamtest::setDiagonalSection(m, 1e8, EI, EI, EI, 1e8, 1e8);
    for (int i = 0; i < 6; ++i) m.density[i][i] = i < 3 ? 10.0 : 0.01;
    m.large = large;
    m.toler = 1e-5;
    m.fixed = {{1, {1, 1, 1, 1, 1, 1}}, {nel + 1, {1, 1, 1, 1, 1, 1}}};
    m.elems[mid - 2].release = 1;
    m.releasedElems = {mid - 1};
    m.released = {{mid, 5}};
    m.loads.push_back({mid, 3, P});
    beamtest::build(m);
    ControlVars& c = *ctl;
    c.IDINA = 1;
    c.ITIMS = 1;
    c.BETAN = 0.25;
    c.GAMMN = 0.5;
    c.DTIME = 2e-3;
    c.RAYLM = c.RAYLK = 0.0;
    for (int i = 1; i <= steps; ++i) {
      beamtest::increment(i, i == 1 ? 1.0 : 0.0);
      sway[large].push_back(beamtest::disp(mid, 3));
    }
  }
  const double wst = P * L * L * L / (48 * EI);
  double peak = 0.0;
  for (int i = 0; i < steps; ++i) {
    peak = std::fmax(peak, sway[0][i]);
    EXPECT_NEAR(sway[1][i], sway[0][i], 1e-3 * wst) << "step " << i + 1;
  }
  EXPECT_GT(peak, 0.5 * wst);  // the beam swings within the steps run
}

// Newmark's beta must be positive: a dynamic stage with beta 0 ends the run.
TEST_F(BeamDynamics, NewmarkBetaMustBePositive) {
  ctl->ITIMS = 1;
  ctl->DTIME = 0.1;
  ctl->BETAN = 0.0;
  EXPECT_THROW(newmarkConstantsB3D(), rt::RunStop);
  ctl->ITIMS = 2;  // the first-order scheme has no beta
  newmarkConstantsB3D();
  EXPECT_DOUBLE_EQ(ctl->DTINV, 10.0);
}

}  // namespace
}  // namespace zelk
