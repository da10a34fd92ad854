// Large rotations of beams built in the tables, against closed forms of
// the elastica.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "beam/driver/residual_b3d.h"
#include "beam_driver/beam_model.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

using beamtest::disp;

class BeamLarge : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir_{"beam-large"};
};

constexpr double kPi = 3.141592653589793;
constexpr double EA = 1.0e8, EI = 2.0e4, GA = 1.0e8;

beamtest::Model cantilever(int nel, double L, int large) {
  beamtest::Model m = beamtest::straightBeam(nel, L);
  beamtest::setDiagonalSection(m, EA, EI, EI, EI, GA, GA);
  m.fixed.push_back({1, {1, 1, 1, 1, 1, 1}});
  m.large = large;
  m.toler = 1e-4;  // percent: round-off of the rotation updates stays below
  return m;
}

// An end moment M bends the cantilever into an arc of radius EI / M: the tip
// at (R sin(ML/EI), 0, -R (1 - cos(ML/EI))). M = 2 pi EI / L rolls it into a
// full circle, the tip back at the clamp. A static run needs no time step.
TEST_F(BeamLarge, EndMomentRollsTheCantileverIntoACircle) {
  const int nel = 20, tip = nel + 1, steps = 8;
  const double L = 2.0, M = 2 * kPi * EI / L;
  beamtest::Model m = cantilever(nel, L, 1);
  m.loads.push_back({tip, 5, M});
  beamtest::build(m);
  ctl->DTIME = 0.0;
  for (int i = 1; i <= steps; ++i) {
    beamtest::increment(i, 1.0 / steps);
    const double Mi = M * i / steps, R = EI / Mi, th = Mi * L / EI;
    // Chords of the elements cut the arc: the tip error is O((L/n)^2 / R).
    const double tol = 2e-3 * L;
    EXPECT_NEAR(L + disp(tip, 1), R * std::sin(th), tol) << "step " << i;
    EXPECT_NEAR(disp(tip, 3), -R * (1 - std::cos(th)), tol) << "step " << i;
    EXPECT_NEAR(disp(tip, 2), 0.0, 1e-9);
  }
  // Closed circle: the stored rotation vector of 2 pi is the null vector.
  EXPECT_NEAR(disp(tip, 5), 0.0, 1e-6);
}

// Tip force on a cantilever with P L^2 / EI = 1 (the elastica of Bisshopp
// and Drucker, as tabulated by Mattiasson): w/L = 0.30174, u/L = 0.05643,
// tip rotation 0.46135.
TEST_F(BeamLarge, TipForceElastica) {
  const int nel = 40, tip = nel + 1;
  const double L = 1.5, P = EI / (L * L);
  beamtest::Model m = cantilever(nel, L, 1);
  m.loads.push_back({tip, 3, P});
  beamtest::build(m);
  ctl->DTIME = 0.0;
  for (int i = 1; i <= 5; ++i) beamtest::increment(i, 0.2);
  EXPECT_NEAR(disp(tip, 3) / L, 0.30174, 5e-4);
  EXPECT_NEAR(-disp(tip, 1) / L, 0.05643, 5e-4);
  EXPECT_NEAR(-disp(tip, 5), 0.46135, 1e-3);
}

// A loose node (no element, no DOFs) amid the beam's nodes, renumbered for
// a narrow band: every node keeps its own DOF count, and the large-rotation
// update finds each node's DOFs through its record.
TEST_F(BeamLarge, LooseNodeKeepsTheNumberingWhole) {
  double w[2], r[2];
  for (int loose = 0; loose <= 1; ++loose) {
    beamtest::Model m = cantilever(8, 1.0, 1);
    int tip = 9;
    if (loose) {
      m.xyz.insert(m.xyz.begin() + 4, Vec3{5, 5, 5});  // input node 5
      for (beamtest::Elem& e : m.elems)
        for (int& n : e.nodes)
          if (n >= 5) ++n;
      tip = 10;
    }
    m.renumber = 1;
    m.loads.push_back({tip, 3, 0.5 * EI});
    beamtest::build(m);
    ctl->DTIME = 0.0;
    for (int i = 1; i <= 2; ++i) beamtest::increment(i, 0.5);
    w[loose] = disp(tip, 3);
    r[loose] = disp(tip, 5);
  }
  EXPECT_GT(w[0], 0.1);
  EXPECT_NEAR(w[1], w[0], 1e-12);
  EXPECT_NEAR(r[1], r[0], 1e-12);
}

// A section whose bending axes are not the local ones (an angle) bends
// sideways under a vertical tip force. Under a small load both paths must
// agree, sideways deflection included.
TEST_F(BeamLarge, CoupledSectionBendsAlikeOnBothPaths) {
  double uy[2], uz[2];
  for (int large = 0; large <= 1; ++large) {
    beamtest::Model m = cantilever(20, 1.0, large);
    m.D[1][2] = m.D[2][1] = 0.6 * EI;
    m.loads.push_back({21, 3, 1.0e-3 * EI});
    beamtest::build(m);
    ctl->DTIME = 0.0;
    beamtest::increment(1, 1.0);
    uy[large] = disp(21, 2);
    uz[large] = disp(21, 3);
  }
  ASSERT_GT(std::fabs(uy[0]), 0.1 * std::fabs(uz[0]));
  EXPECT_NEAR(uy[1], uy[0], 1e-3 * std::fabs(uy[0]));
  EXPECT_NEAR(uz[1], uz[0], 1e-3 * std::fabs(uz[0]));
}

// Two bars pinned to the ground at (-a, 0, 0) and (a, 0, 0) and to each
// other at (0, 0, h), their bending ends released: a pin-jointed truss.
// Under a vertical load P at the apex the bars turn as the apex sinks by
// w, each carrying N = EA (l / L0 - 1) along its chord of length
// l = sqrt(a^2 + (h - w)^2), and P = 2 EA (1 - l / L0) (h - w) / l.
beamtest::Model pinnedTwoBars(double a, double h) {
  beamtest::Model m;
  m.xyz = {{-a, 0, 0}, {0, 0, h}, {a, 0, 0}};
  m.elems = {beamtest::Elem{{1, 2}, 1, 1, 1, 1}, beamtest::Elem{{2, 3}, 1, 1, 1, 1}};
  beamtest::setDiagonalSection(m, EA, EI, EI, EI, GA, GA);
  // The nodes' own rotations touch no released bending end: held.
  m.fixed = {{1, {1, 1, 1, 1, 1, 1}}, {2, {0, 1, 0, 1, 1, 1}}, {3, {1, 1, 1, 1, 1, 1}}};
  m.released = {{1, 5}, {2, 5}, {3, 5}};
  m.releasedElems = {1, 2};
  m.large = 1;
  m.toler = 1e-6;
  return m;
}

TEST_F(BeamLarge, PinnedBarsTurnAsATruss) {
  const double a = 1.0, h = 1.0, w = 0.3, L0 = std::hypot(a, h), l = std::hypot(a, h - w);
  const double N = EA * (l / L0 - 1), P = -2 * N * (h - w) / l;
  beamtest::Model m = pinnedTwoBars(a, h);
  m.loads.push_back({2, 3, -P});
  beamtest::build(m);
  ctl->DTIME = 0.0;
  const int steps = 6;
  for (int i = 1; i <= steps; ++i) beamtest::increment(i, 1.0 / steps);
  // The bars turn by a tenth of a radian and more.
  ASSERT_GT(std::atan2(h, a) - std::atan2(h - w, a), 0.17);
  EXPECT_NEAR(disp(2, 3), -w, 1e-6 * h);
  EXPECT_NEAR(disp(2, 1), 0.0, 1e-9 * h);
  // The feet take the bars' forces along their chords, no moment.
  EXPECT_NEAR(mdl.TREACM(1, 1), -N * a / l, 1e-6 * std::fabs(N));
  EXPECT_NEAR(mdl.TREACM(1, 3), P / 2, 1e-6 * P);
  EXPECT_NEAR(mdl.TREACM(3, 1), N * a / l, 1e-6 * std::fabs(N));
  EXPECT_NEAR(mdl.TREACM(1, 5), 0.0, 1e-6 * std::fabs(N) * a);
}

// A beam clamped at both ends with a hinge in the middle sags by a twentieth
// of its length, and sideways. At that state the tangent of the element
// released at the hinge (its released end condensed out) is the derivative
// of its internal forces (the released end balanced anew): central
// differences of the forces over every DOF of the element, the node's own
// rotations at the hinge among them (the element does not see those it
// releases). One, two and three rotations released.
TEST_F(BeamLarge, ReleasedElementTangentIsTheDerivativeOfItsForces) {
  const int nel = 8, mid = nel / 2 + 1, e = mid - 1;
  const double L = 2.0;
  const std::vector<std::vector<int>> releases = {{5}, {5, 6}, {4, 5, 6}};
  for (const std::vector<int>& dofs : releases) {
    SCOPED_TRACE("released " + std::to_string(dofs.size()));
    beamtest::Model m = cantilever(nel, L, 1);
    m.fixed.push_back({nel + 1, {1, 1, 1, 1, 1, 1}});
    m.elems[e - 1].release = 1;
    m.releasedElems = {e};
    for (int d : dofs) m.released.push_back({mid, d});
    m.loads.push_back({mid, 3, 1.5e4});
    m.loads.push_back({mid, 2, 3.0e3});  // and sideways: every block of the tangent
    m.toler = 1e-8;
    beamtest::build(m);
    ctl->DTIME = 0.0;
    for (int i = 1; i <= 3; ++i) beamtest::increment(i, 1.0 / 3);
    ASSERT_GT(disp(mid, 3), 0.04 * L / 2);
    BeamElement el;
    fetchBeamElement(e, el);
    ASSERT_TRUE(el.anyReleased);

    const auto locglob = mb3.LOCGLOB;
    const auto curvat = mb3.CURVAT;
    const auto base1 = pt3.BASE1, base2 = pt3.BASE2, base3 = pt3.BASE3;
    const auto base5 = tb3.BASE5;
    const auto tdisp = mdl.TDISP;
    auto restore = [&] {
      mb3.LOCGLOB = locglob;
      mb3.CURVAT = curvat;
      pt3.BASE1 = base1;
      pt3.BASE2 = base2;
      pt3.BASE3 = base3;
      tb3.BASE5 = base5;
      mdl.TDISP = tdisp;
      mdl.ASDIS.fill(0.0);
    };
    restore();
    RIGIB3D(e, 1);
    BeamElemMat K;
    double big = 0.0;
    for (int j = 1; j <= el.nevab; ++j)
      for (int i = 1; i <= el.nevab; ++i) {
        K(i, j) = elm->ESTIF(i, j);
        big = std::fmax(big, std::fabs(K(i, j)));
      }
    auto forces = [&](int g, double d, double* f) {
      restore();
      mdl.ASDIS(g) = d;
      if ((g - 1) % 6 < 3) mdl.TDISP(g, 1) += d;  // a translation moves the node
      beamElementResidual(e);
      BASE5O_B3D(e);
      for (int k = 1; k <= el.nevab; ++k) f[k - 1] = elm->ELOAD(k, 1);
    };
    for (int j = 1; j <= el.nevab; ++j) {
      const int g = el.dof(j);
      ASSERT_GT(g, 0);
      const double d = j % 6 >= 1 && j % 6 <= 3 ? 1e-7 * L : 1e-7;
      double fp[kBeamMaxDofs], fm[kBeamMaxDofs];
      forces(g, d, fp);
      forces(g, -d, fm);
      for (int i = 1; i <= el.nevab; ++i) {
        const double fd = (fp[i - 1] - fm[i - 1]) / (2 * d);
        EXPECT_NEAR(fd, K(i, j), 1e-6 * big + 1e-5 * std::fabs(K(i, j))) << "row " << i << " column " << j;
      }
    }
    restore();
  }
}

}  // namespace
}  // namespace zelk
