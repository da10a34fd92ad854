// Finite strains in the plane laws: the point receives the Green-Lagrange
// strain and returns the second Piola-Kirchhoff stress. An elastic law is
// then St Venant-Kirchhoff (S = D E at any stretch), and a von Mises law
// yields on the Kirchhoff stress F S F^T in both formulations (push-forward
// and metric), whatever rigid rotation comes with the stretch.
#include <cmath>

#include "law_point.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"

namespace zelk::test2d {
namespace {

using F3 = std::array<double, 9>;  // column-major 3 x 3

// R(theta) diag(a, b, 1).
F3 stretchRotation(double a, double b, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  return {c * a, s * a, 0.0, -s * b, c * b, 0.0, 0.0, 0.0, 1.0};
}

// Green-Lagrange strain (xx, yy, 2 xy, zz) of F.
Vec greenLagrange(const F3& F) {
  auto C = [&](int i, int j) {
    double s = 0.0;
    for (int k = 0; k < 3; ++k) s += F[k + 3 * i] * F[k + 3 * j];
    return s;
  };
  return {(C(0, 0) - 1.0) / 2.0, (C(1, 1) - 1.0) / 2.0, C(0, 1), (C(2, 2) - 1.0) / 2.0};
}

// Von Mises value of the Kirchhoff stress F S F^T.
double kirchhoffMises(const F3& F, const Vec& S) {
  const double Sm[9] = {S[0], S[2], 0.0, S[2], S[1], 0.0, 0.0, 0.0, S[3]};
  double t[9] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) t[i + 3 * j] += F[i + 3 * k] * Sm[k + 3 * l] * F[j + 3 * l];
  const double p = (t[0] + t[4] + t[8]) / 3.0;
  const double d0 = t[0] - p, d1 = t[4] - p, d2 = t[8] - p;
  return std::sqrt(1.5 * (d0 * d0 + d1 * d1 + d2 * d2) + 3.0 * t[3] * t[3]);
}

class FiniteStrainLaws2D : public LawPoint {
 protected:
  // The dispatcher pushes the predictor matrix forward in place, as the
  // caller refills it at every point: keep the material one here.
  Vec stepAt(const F3& F) {
    std::copy(F.begin(), F.end(), fgrad);
    const Mat keep = Dman;
    const Vec s = step(greenLagrange(F));
    Dman = keep;
    return s;
  }
  void formulation(int klar1, int klar2) { ctl->LARGE = 1, ctl->KLAR1 = klar1, ctl->KLAR2 = klar2; }
};

TEST_F(FiniteStrainLaws2D, ElasticLawIsStVenantKirchhoffAtFiftyPercent) {
  const double E = 200e3, nu = 0.3, l = E * nu / ((1 + nu) * (1 - 2 * nu)), g = E / (2 * (1 + nu));
  const double c = E / (1 - nu * nu);
  // Stretch 1.5 along x with the lateral stretch b: E11 = 0.625, E22 = (b^2 - 1)/2.
  struct Case {
    int ntype;
    double b;
  };
  for (const Case k : {Case{4, 1.0}, Case{3, 0.9}})
    for (double theta : {0.0, 0.5})
      for (int klar2 : {1, 2, 3}) {
        SetUp();
        setup(0, k.ntype, E, nu);
        formulation(2, klar2);
        const Vec s = stepAt(stretchRotation(1.5, k.b, theta));
        const double e1 = 0.625, e2 = (k.b * k.b - 1.0) / 2.0;
        Vec want{};
        if (k.ntype == 4)
          want = {(l + 2 * g) * e1 + l * e2, l * e1 + (l + 2 * g) * e2, 0.0, l * (e1 + e2)};
        else
          want = {c * (e1 + nu * e2), c * (nu * e1 + e2), 0.0, 0.0};
        for (int i = 0; i < 4; ++i)
          EXPECT_NEAR(s[i], want[i], 1e-9 * E)
              << k.ntype << " theta " << theta << " KLAR2 " << klar2 << " " << i;
        // The tangent of a finite-strain step is not taken as it stands.
        EXPECT_EQ(word(9), 0.0);
        // The material tangent of St Venant-Kirchhoff is D in the reference.
        EXPECT_NEAR(tangent[0], D[0], 1e-9 * E);
        EXPECT_NEAR(tangent[5], D[5], 1e-9 * E);
      }
}

TEST_F(FiniteStrainLaws2D, UndamagedStepOfADamageLawIsStVenantKirchhoff) {
  // Law 4 far below its threshold at a stretch of 1.5: the stress is D E and
  // the tangent the material D, pulled back from the current configuration.
  const double E = 200e3, nu = 0.3, l = E * nu / ((1 + nu) * (1 - 2 * nu)), g = E / (2 * (1 + nu));
  for (double theta : {0.0, 0.5}) {
    SetUp();
    setup(4, 4, E, nu);
    mdl.NCRIT(1) = 5;
    mdl.PROPS(1, 30) = 1e7, mdl.PROPS(1, 31) = 1.0, mdl.PROPS(1, 54) = 1e9;
    m2d.VAREL.allocate(7);
    m2d.VAREL(1) = 1.0;
    convergedWord(8) = 1e7, convergedWord(11) = 1.0, ctl->KRESL = 2;
    formulation(2, 2);
    const Vec s = stepAt(stretchRotation(1.5, 1.0, theta));
    EXPECT_NEAR(s[0], (l + 2 * g) * 0.625, 1e-9 * E) << theta;
    EXPECT_NEAR(s[3], l * 0.625, 1e-9 * E) << theta;
    for (int k : {0, 1, 5, 10, 15}) EXPECT_NEAR(tangent[k], D[k], 1e-9 * E) << theta << " entry " << k;
  }
}

TEST_F(FiniteStrainLaws2D, RigidRotationLeavesNoStress) {
  for (int law : {0, 1}) {
    SetUp();
    setup(law, 4, 200e3, 0.3);
    mdl.NCRIT(1) = mdl.NCRIP(1) = 2, mdl.NFLUG(1) = 2, mdl.NHARD(1) = 3, mdl.PROPS(1, 7) = 250.0;
    convergedWord(4) = 250.0, convergedWord(11) = 1.0, ctl->TOLER = 1e-3, ctl->KRESL = 2;
    formulation(2, 2);
    const Vec s = stepAt(stretchRotation(1.0, 1.0, 1.2));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s[i], 0.0, 1e-9) << law;
  }
}

TEST_F(FiniteStrainLaws2D, PlasticLawsYieldOnTheKirchhoffStress) {
  // Perfectly plastic von Mises, plane strain, stretched to 1.5 in steps:
  // every plastic state has sqrt(3 J2(F S F^T)) at the yield stress, and
  // the state of a rotated stretch is the state of the stretch itself.
  const double E = 200e3, nu = 0.3, s0 = 250.0;
  struct Case {
    int law, klar1, klar2;
  };
  const Case cases[] = {{1, 2, 2}, {9, 2, 2}, {8, 2, 2}, {10, 1, 2}, {1, 2, 3}, {8, 1, 3}};
  for (const Case& c : cases) {
    Vec reference{};
    for (double theta : {0.0, 0.7}) {
      SetUp();
      setup(c.law, 4, E, nu);
      mdl.NCRIT(1) = mdl.NCRIP(1) = 2, mdl.NFLUG(1) = 2, mdl.NHARD(1) = 3;
      mdl.PROPS(1, 7) = s0, mdl.PROPS(1, 8) = 5, mdl.PROPS(1, 9) = 2;
      mdl.XEPS.allocate(1, 100), mdl.YSIG.allocate(1, 100);
      mdl.XEPS(1, 1) = 0.0, mdl.XEPS(1, 2) = 10.0, mdl.YSIG(1, 1) = s0, mdl.YSIG(1, 2) = s0;
      convergedWord(4) = s0, convergedWord(11) = 1.0, convergedWord(12) = s0;
      ctl->TOLER = 1e-4, ctl->KRESL = 2;
      formulation(c.klar1, c.klar2);
      Vec s{};
      F3 F{};
      for (int k = 1; k <= 100; ++k) {
        F = stretchRotation(1.0 + 0.005 * k, 1.0, theta);
        s = stepAt(F);
        commit();
        EXPECT_LT(kirchhoffMises(F, s), s0 * (1 + 1e-6)) << c.law << " " << c.klar2 << " step " << k;
      }
      EXPECT_NEAR(kirchhoffMises(F, s), s0, 1e-6 * s0) << c.law << " KLAR2 " << c.klar2 << " theta " << theta;
      // The second Piola-Kirchhoff stress is far from the surface.
      EXPECT_GT(std::abs(kirchhoffMises(stretchRotation(1, 1, 0), s) - s0), 10.0 * s0) << c.law;
      // Rotated and plain stretch agree to the return tolerance, which the
      // pressure of order 300 s0 carries over the steps.
      if (theta == 0.0)
        reference = s;
      else
        for (int i = 0; i < 4; ++i)
          EXPECT_NEAR(s[i], reference[i], 1e-6 * (s0 + std::abs(reference[1]))) << c.law << " " << i;
    }
  }
}

}  // namespace
}  // namespace zelk::test2d
