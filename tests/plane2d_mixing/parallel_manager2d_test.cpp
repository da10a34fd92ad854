// The parallel mixing manager at one Gauss point: two elastic components of
// a plane-stress composite under a given strain; the point's stress, record
// and tangent are the fraction-weighted sums of the closed-form component
// results, and each component keeps its own stress.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "plane2d/driver/driver2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/component2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

class ParallelManager2D : public Plane2D {
 protected:
  // Two isotropic components of the composite 1 of the two-quad model, with
  // unit mapping ratios; material 1 von Mises with linear hardening H when
  // `plastic`, its tangent asked for by perturbation.
  void mixture(bool plastic, double H = 2.0e4) {
    resetAll();
    begin(twoQuadModel(), {6, 2, 2, 2, 1});
    ASSERT_EQ(read(), 0) << message();
    for (int m = 1; m <= 2; ++m) {
      for (int k : {1, 37, 40}) mdl.PROPS(m, k) = E[m - 1];
      for (int k : {2, 36, 38, 39, 41, 42}) mdl.PROPS(m, k) = nu;
      mdl.PROPS(m, 43) = 0.0;
      for (int k = 45; k <= 48; ++k) mdl.PROPS(m, k) = 1.0;
    }
    if (plastic) {
      mdl.NTINT(1) = 1, mdl.NCRIT(1) = mdl.NCRIP(1) = 2, mdl.NFLUG(1) = 2, mdl.NHARD(1) = 3, mdl.NMATX(1) = 3;
      mdl.PROPS(1, 7) = s0, mdl.PROPS(1, 8) = 5, mdl.PROPS(1, 9) = 2;
      mdl.XEPS.allocate(2, 10), mdl.YSIG.allocate(2, 10);
      mdl.XEPS(1, 1) = 0.0, mdl.XEPS(1, 2) = 10.0, mdl.YSIG(1, 1) = s0, mdl.YSIG(1, 2) = s0 + 10.0 * H;
    }
    ASSERT_EQ(ctl->NTYPE, 3);
    CALCIN_V2D();
    ASSERT_EQ(runEnds([] { ZERO_V2D(); }), 0);
    ctl->IELEM = 1, ctl->IMATC = 1, law2d.ILAYR = 1, ctl->NCOMP = mdl.NUCOM(1), ctl->TOLER = 1e-3;
    BASE4_V2D(1, 0, 2);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) DINV[i + 4 * j] = db2d.VB4(c2d.KVDMANXI + 4 * i + j + 1);
  }
  // The point's stress for the total strain eps from the converged state.
  std::array<double, 4> point(const double* eps) {
    std::array<double, 4> STRSG{};
    double STRAP[4] = {}, STRAT[4], STRAN[4], VST[4] = {}, VSN[4] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) STRAT[i] = STRAN[i] = eps[i];
    double s14 = 0.0, s13 = 0.0;
    MODUCO_V2D(1, STRSG.data(), STRAP, STRAT, STRAN, s14, s13, DINV, 1.0, VST, VSN, F, 0.0, 0.0, 1, 1);
    return STRSG;
  }
  std::vector<double> record(int slot, int base) {
    if (base == 1) {
      BASE1_V2D(1, 1, 1, slot, 2, 2);
      return {db2d.VB1_V2D.data(), db2d.VB1_V2D.data() + c2d.NVB1};
    }
    BASE2_V2D(1, 1, 1, slot, 2, 2);
    return {db2d.VB2_V2D.data(), db2d.VB2_V2D.data() + c2d.NVB2};
  }
  const double E[2] = {2.0e5, 1.0e5}, nu = 0.3, s0 = 250.0;
  double DINV[16];
};

TEST_F(ParallelManager2D, PointIsTheFractionWeightedSumOfItsComponents) {
  mixture(false);
  ASSERT_EQ(ctl->NCOMP, 2);

  const double eps[4] = {1.0e-3, -2.0e-4, 5.0e-4, 0.0};
  double STRSG[4] = {}, STRAP[4] = {}, STRAT[4], STRAN[4], VST[4] = {}, VSN[4] = {}, F[9] = {};
  for (int i = 0; i < 4; ++i) STRAT[i] = STRAN[i] = eps[i];
  double s14 = -1.0, s13 = -1.0;
  MODUCO_V2D(1, STRSG, STRAP, STRAT, STRAN, s14, s13, DINV, 1.0, VST, VSN, F, 0.0, 0.0, 1, 1);

  // Plane-stress isotropic stiffness of modulus e.
  auto sigma = [&](double e, int i) {
    const double c = e / (1.0 - nu * nu);
    const double s[3] = {c * (eps[0] + nu * eps[1]), c * (nu * eps[0] + eps[1]), c * (1 - nu) / 2 * eps[2]};
    return s[i];
  };
  const double f[2] = {mdl.PARTV(1, 1, 1), mdl.PARTV(1, 1, 2)};
  ASSERT_DOUBLE_EQ(f[0] + f[1], 1.0);
  const double Emix = f[0] * E[0] + f[1] * E[1];
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(STRSG[i], sigma(Emix, i), 1e-9 * Emix) << i;
  EXPECT_EQ(STRSG[3], 0.0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(STRAP[i], 0.0, 1e-15) << i;
  EXPECT_EQ(s13, 0.0);
  EXPECT_EQ(s14, 0.0);

  // Point record: both components elastic, tangent the weighted sum.
  BASE2_V2D(1, 1, 1, 0, 2, 2);
  EXPECT_EQ(db2d.VB2_V2D(9), 1.0);
  const double cmix = Emix / (1.0 - nu * nu);
  const double D[3][3] = {{cmix, nu * cmix, 0}, {nu * cmix, cmix, 0}, {0, 0, cmix * (1 - nu) / 2}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(db2d.VB2_V2D(17 + 3 * i + j + 1), D[i][j], 1e-9 * cmix) << i << j;

  // Each component's own current record holds its own stress; the
  // converged ones are untouched.
  for (int k = 1; k <= 2; ++k) {
    BASE1_V2D(1, 1, 1, mdl.LOCMA(1, 1, k), 2, 2);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRSG + i + 1), sigma(E[k - 1], i), 1e-9 * E[0]);
    EXPECT_DOUBLE_EQ(db2d.VB1_V2D(c2d.KSTRAT + 1), eps[0]);
    BASE1_V2D(1, 1, 1, mdl.LOCMA(1, 1, k), 1, 2);
    EXPECT_EQ(db2d.VB1_V2D(c2d.KSTRSG + 1), 0.0);
  }
}

TEST_F(ParallelManager2D, NumericalTangentIsTheDerivativeOfThePointStress) {
  // Past yield in one step from the unstrained state: the point record's
  // tangent must be the derivative of the recomposed stress, and forming it
  // must leave the point and component states of the real step.
  const double eps[4] = {3.0e-3, -1.0e-3, 1.5e-3, 0.0};
  std::vector<double> states[2][3];
  std::array<double, 4> stress[2];
  std::array<double, 3> sums[2];  // dissipation and damage sums of the pass
  for (int kresl : {1, 2}) {
    SCOPED_TRACE(kresl);
    mixture(true);
    ctl->KRESL = kresl;
    ctl->DISINC = ctl->DAMNUM = ctl->DAMDEN = 0.0;
    stress[kresl - 1] = point(eps);
    sums[kresl - 1] = {ctl->DISINC, ctl->DAMNUM, ctl->DAMDEN};
    for (int k = 1; k <= 2; ++k) states[kresl - 1][k - 1] = record(mdl.LOCMA(1, 1, k), 1);
    states[kresl - 1][2] = record(mdl.LOCMA(1, 1, 1), 2);
    BASE2_V2D(1, 1, 1, 0, 2, 2);
    ASSERT_EQ(db2d.VB2_V2D(9), 0.0) << "the plastic component must make the point inelastic";
    double T[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) T[i][j] = db2d.VB2_V2D(17 + 3 * i + j + 1);
    // Central difference of the point stress; the forward step of the
    // numerical tangent errs by about E times its relative size 1e-5.
    double worst = 0.0;
    for (int j = 0; j < 3; ++j) {
      const double h = 1.0e-7;
      double ep[4], em[4];
      std::copy(eps, eps + 4, ep), std::copy(eps, eps + 4, em);
      ep[j] += h, em[j] -= h;
      const auto sp = point(ep), sm = point(em);
      for (int i = 0; i < 3; ++i) worst = std::max(worst, std::fabs(T[i][j] - (sp[i] - sm[i]) / (2 * h)));
    }
    // With the initial stiffness no tangent is formed: the law's own stands.
    if (kresl == 2) {
      EXPECT_LT(worst, 1e-4 * E[0]);
    } else {
      EXPECT_GT(worst, 1e-2 * E[0]);
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stress[0][i], stress[1][i]) << i;
  // The perturbed evaluations are no part of the pass: its dissipation and
  // damage sums hold the real step alone.
  EXPECT_GT(sums[0][0], 0.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sums[0][i], sums[1][i]) << i;
  for (int k = 0; k < 2; ++k) EXPECT_EQ(states[0][k], states[1][k]) << "component " << k + 1;
  // Only the tangent words of the plastic component's record differ.
  for (int w = 1; w <= c2d.NVB2; ++w)
    if (w < 18 || w > 26) {
      EXPECT_EQ(states[0][2][w - 1], states[1][2][w - 1]) << "word " << w;
    }
}

TEST_F(ParallelManager2D, PerturbationTangentOfAnElasticComponentIsItsElasticMatrix) {
  // Whatever the step each strain component takes (its own 1e-5 share, a
  // zero one the share of the smallest, a tiny one the floor, a strain of
  // zeros the fixed fallback) and whatever its sign, a linear component's
  // difference quotient is its elastic matrix; plane stress completes row
  // and column 4 from it. Strain, stress and records come back as given.
  const std::vector<std::array<double, 4>> strains = {
      {1.0e-3, -2.0e-3, 5.0e-4, 0.0}, {1.0e-3, 1.0e-12, -3.0e-4, 0.0}, {0.0, 0.0, 0.0, 0.0}};
  for (const auto& eps : strains) {
    SCOPED_TRACE(eps[1]);
    mixture(false);
    point(eps.data());
    const int slot = mdl.LOCMA(1, 1, 2);
    const std::vector<double> vb1 = record(slot, 1), vb2 = record(slot, 2);
    double strain[4], stress[4], STRAN[4] = {}, VST[4] = {}, C[16] = {};
    for (int i = 0; i < 4; ++i) strain[i] = eps[i], stress[i] = vb1[c2d.KSTRSG + i];
    const double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    law2d.KCOMP = 2;
    perturbationTangent2D(C, strain, STRAN, stress, 2, 1, {1.0, VST, VST, F, 0.0, 0.0}, 1, 1);
    BASE4_V2D(1, slot, 2);
    double D[16] = {};
    COMPON_V2D(&db2d.VB4(c2d.KVDMANX + 1), D, c2d.NFULP, 1, 1);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(C[i + 4 * j], D[i + 4 * j], 1e-6 * E[1]) << i << j;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(strain[i], eps[i]);
      EXPECT_EQ(stress[i], vb1[c2d.KSTRSG + i]);
    }
    EXPECT_EQ(record(slot, 1), vb1);
    const std::vector<double> after = record(slot, 2);
    for (int w = 1; w <= c2d.NVB2; ++w) {
      if (w >= 18 && w <= 26) {
        const int i = (w - 18) / 3, j = (w - 18) % 3;
        EXPECT_NEAR(after[w - 1], D[i + 4 * j], 1e-6 * E[1]) << "word " << w;
      } else {
        EXPECT_EQ(after[w - 1], vb2[w - 1]) << "word " << w;
      }
    }
    // The serial/parallel managers' entry forms the same quotient from the
    // records handed to it and writes it into their tangent words.
    std::vector<double> aux2 = vb2;
    double C2[16] = {};
    ctl->IELEM = 1;
    GETCT_SP2D(C2, strain, STRAN, stress, 2, vb1, aux2, {1.0, VST, VST, F, 0.0, 0.0}, 1, 1);
    const int ns = ctl->NSTRE;
    for (int i = 0; i < ns; ++i)
      for (int j = 0; j < ns; ++j) {
        EXPECT_NEAR(C2[i + 4 * j], D[i + 4 * j], 1e-6 * E[1]) << "serial/parallel " << i << j;
        EXPECT_NEAR(aux2[17 + i * ns + j], D[i + 4 * j], 1e-6 * E[1]) << "serial/parallel word";
      }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(strain[i], eps[i]);
  }
}

TEST_F(ParallelManager2D, FreeThermalExpansionOfARotatedOrthotropicComponentIsStressFree) {
  // Material 1 expands by (a1, a2, a3) along its own axes, turned 90 degrees
  // from x: in the element axes it expands by a2 along x and a1 along y,
  // whatever its share of the composite. A point strain equal to that
  // expansion leaves the component without stress.
  mixture(false);
  const double a1 = 1.0e-5, a2 = 3.0e-5, a3 = 2.0e-5, T0 = 20.0;
  mdl.PROPS(1, 44) = 90.0;
  mdl.PROPS(1, 61) = a1, mdl.PROPS(1, 62) = a2, mdl.PROPS(1, 63) = a3, mdl.PROPS(1, 64) = T0;
  mdl.PROPS(2, 64) = T0;
  CALCIN_V2D();
  ctl->IMATC = 1, ctl->ICOUP = 2;
  // Nodal temperatures 100 + 50 x: 125 at the centre of element 1.
  for (int n = 1; n <= 6; ++n) mdl.TDISPT(n, 1) = 100.0 + 50.0 * mdl.COORD(n, 1);
  BASE5O_V2D(1);
  SFR2D(0.0, 0.0);
  double T = 0.0;
  GAUSSPVAR_V3D(T);
  EXPECT_NEAR(T, 125.0, 1e-12);
  ASSERT_LT(mdl.PARTV(1, 1, 1), 1.0);
  const double dT = T - T0;
  const double eps[4] = {a2 * dT, a1 * dT, 0.0, a3 * dT};
  ctl->IMAT = 1;
  double R[9], EPS[6];
  CALRMA_V2D(90.0, R);
  DEFOAL_V3D(R, EPS);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(EPS[i], eps[i], 1e-12 * a2 * dT) << i;
  point(eps);
  BASE1_V2D(1, 1, 1, mdl.LOCMA(1, 1, 1), 2, 2);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRSG + i), 0.0, 1e-9 * E[0] * a2 * dT) << i;
  // The other component has no expansion: it carries the elastic stress.
  BASE1_V2D(1, 1, 1, mdl.LOCMA(1, 1, 2), 2, 2);
  const double c = E[1] / (1.0 - nu * nu);
  EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRSG + 1), c * (eps[0] + nu * eps[1]), 1e-9 * c * a2 * dT);
}

}  // namespace
}  // namespace zelk::test2d
