// Tresca and Mohr-Coulomb material points in plane strain:
// - the yield value equals the closed form of the principal stresses at
//   every Lode angle, up to the corners (no jump near them);
// - the explicit correction whose gradient is kept from the trial stress
//   returns to the surface when it crosses a corner of the hexagon;
// - a point held at a corner (uniaxial strain) stays there, on the surface,
//   and further uniaxial strain changes only the mean stress: both the
//   return and the tangent give the bulk modulus;
// - a return from beyond an edge lands on both faces of the hardened
//   surface, with the consistent tangent of laws 8 and 10.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "plane2d/laws/laws2d.h"
#include "plane2d_laws/law_point.h"

namespace zelk::test2d {
namespace {

constexpr double kPi = std::numbers::pi;

// Stress (xx, yy, xy, zz) with in-plane principal values a, b on axes
// turned by beta, and zz = c.
Vec planeState(double a, double b, double c, double beta) {
  const double m = (a + b) / 2, r = (a - b) / 2;
  return {m + r * std::cos(2 * beta), m - r * std::cos(2 * beta), r * std::sin(2 * beta), c};
}

class SoilPoint : public LawPoint {
 protected:
  double E = 1e5, nu = 0.3, s0 = 200.0;

  double yield(int crit, double phi, const Vec& s) {
    mdl.NCRIT(1) = crit;
    double p, j2, j3, q, sm = 0.0, th, dfs, dfp, F = 0.0, dev[4];
    const Vec back{};
    PLINVA_V2D(s.data(), phi, p, j2, j3, dev, q, sm, th, dfs, dfp, F, 0.0, back.data(), fgrad);
    return F;
  }
  // Perfectly plastic point of law `law`, criterion `crit` (yield and
  // potential), flow-update switch nflug, friction angle phi (radians);
  // Mohr-Coulomb takes the classical strength ratio tan^2(pi/4 + phi/2).
  void material(int law, int crit, int nflug, double phi) {
    SetUp();
    setup(law, 4, E, nu);
    mdl.NCRIT(1) = mdl.NCRIP(1) = crit, mdl.NFLUG(1) = nflug, mdl.NHARD(1) = 3;
    mdl.PROPS(1, 7) = s0, mdl.PROPS(1, 8) = 5, mdl.PROPS(1, 9) = 2;
    const double t = std::tan(kPi / 4 + phi / 2);
    mdl.PROPS(1, 20) = mdl.PROPS(1, 26) = t * t;
    mdl.XEPS.allocate(1, 100), mdl.YSIG.allocate(1, 100);
    mdl.XEPS(1, 1) = 0.0, mdl.XEPS(1, 2) = 10.0, mdl.YSIG(1, 1) = mdl.YSIG(1, 2) = s0;
    convergedWord(2) = convergedWord(3) = phi;
    convergedWord(4) = s0, convergedWord(11) = 1.0, convergedWord(12) = s0;
    ctl->TOLER = 1e-3, ctl->KRESL = 2;
  }
};

// Tresca: s1 - s3. Mohr-Coulomb scaled to the compressive strength:
// ((s1 - s3) + (s1 + s3) sin phi) / (1 - sin phi).
double closedForm(int crit, double phi, const Vec& s) {
  const double m = (s[0] + s[1]) / 2, r = std::hypot((s[0] - s[1]) / 2, s[2]);
  const double hi = std::max(m + r, s[3]), lo = std::min(m - r, s[3]);
  if (crit == 1) return hi - lo;
  const double sp = std::sin(phi);
  return ((hi - lo) + (hi + lo) * sp) / (1 - sp);
}

TEST_F(SoilPoint, YieldValueIsTheClosedFormAtEveryLodeAngle) {
  // The intermediate principal stress swept from the least to the largest
  // one, out of plane and in plane: near either end the Lode angle nears a
  // corner (sin 3 theta beyond 0.95 from w < 0.03 or w > 0.97).
  setup(0, 4, E, nu);
  const double phi = 0.35, t = std::tan(kPi / 4 + phi / 2);
  mdl.PROPS(1, 20) = t * t;
  for (int crit : {1, 3})
    for (double w :
         {0.0, 0.001, 0.005, 0.01, 0.02, 0.05, 0.2, 0.5, 0.8, 0.95, 0.98, 0.99, 0.995, 0.999, 1.0}) {
      const double s1 = 40.0, s3 = -160.0, s2 = s3 + w * (s1 - s3);
      for (const Vec& s :
           {planeState(s1, s3, s2, 0.4), planeState(s2, s3, s1, -0.7), planeState(s1, s2, s3, 1.1)}) {
        const double F = closedForm(crit, phi, s);
        EXPECT_NEAR(yield(crit, phi, s), F, 1e-9 * F) << "criterion " << crit << " w " << w;
      }
    }
}

TEST_F(SoilPoint, FrozenGradientCorrectionReturnsPastACorner) {
  // Plane strain; the trial stress has sigma_zz between the in-plane
  // principal stresses, and the in-plane return along its frozen gradient
  // brings the two in-plane stresses together, past the corner where
  // sigma_zz becomes the largest. The correction must land on the
  // surface, not run away.
  const double ey = s0 / E, a = 165.0 * kPi / 180.0;
  const Vec eps{3 * ey * std::cos(a), 0.9 * ey * std::sin(a), 3 * ey * std::sin(a), 0};
  for (int law : {1, 9})
    for (int nflug : {1, 2}) {
      material(law, 1, nflug, 0.0);
      const Vec s = step(eps);
      EXPECT_NEAR(closedForm(1, 0.0, s), s0, 2e-4 * s0) << "law " << law << " flow update " << nflug;
    }
}

TEST_F(SoilPoint, CornerStateUnderUniaxialStrainGrowsByTheBulkModulus) {
  // eps = (e, 0, 0, 0): sigma_yy = sigma_zz by symmetry, so the state sits
  // on an edge of the Tresca prism (Lode angle 30 degrees) with
  // sigma_xx - sigma_yy = s0; both faces flow, the deviator is fixed and
  // d sigma = K d eps (1, 1, 0, 1).
  const double ey = s0 / E, K = E / (3 * (1 - 2 * nu));
  for (int law : {1, 9, 8, 10}) {
    material(law, 1, 2, 0.0);
    step({2 * ey, 0, 0, 0});
    commit();
    const double e = 2.5 * ey, h = 1e-4 * ey;
    const Vec s = step({e, 0, 0, 0});
    const Mat T = tangent;
    EXPECT_NEAR(s[0] - s[1], s0, 1e-4 * s0) << "law " << law;
    EXPECT_NEAR(s[3], s[1], 1e-6 * s0) << "law " << law;
    EXPECT_NEAR(s[0] + s[1] + s[3], 3 * K * e, 1e-4 * s0) << "law " << law;
    const Vec sp = step({e + h, 0, 0, 0}), sm = step({e - h, 0, 0, 0});
    for (int i : {0, 1, 3}) {
      EXPECT_NEAR((sp[i] - sm[i]) / (2 * h), K, 1e-4 * E) << "law " << law << " row " << i + 1;
      EXPECT_NEAR(T[i], K, 1e-4 * E) << "law " << law << " row " << i + 1;
    }
  }
}

TEST_F(SoilPoint, EdgeReturnLandsOnTheHardenedSurfaceWithItsTangent) {
  // Plane strain: a shear step onto a face, then a step whose trial stress
  // has sigma_zz beyond an in-plane principal stress: the return lands where
  // the two meet, on the surface that the hardening curve (slope 2000 per
  // unit kappa) has raised; laws 8 and 10 give the consistent tangent
  // there, the central difference of the update.
  const double ey = s0 / E, h = 1e-7 * ey;
  const Vec e1{1.2 * ey, -1.2 * ey, 0, 0}, e2{0.3 * ey, -3.0 * ey, 0.3 * ey, 0};
  for (int law : {1, 9, 8, 10}) {
    material(law, 1, 1, 0.0);
    mdl.NMATX(1) = 2;
    mdl.YSIG(1, 2) = s0 + 10.0 * 2000.0;
    step(e1);
    commit();
    const Vec s = step(e2);
    const Mat T = tangent;
    const double m = (s[0] + s[1]) / 2, r = std::hypot((s[0] - s[1]) / 2, s[2]);
    const std::string what = "law " + std::to_string(law);
    EXPECT_NEAR(std::min(std::abs(s[3] - (m + r)), std::abs(s[3] - (m - r))), 0.0, 1e-6 * s0) << what;
    EXPECT_GT(word(4), s0 * (1 + 1e-3)) << what;
    EXPECT_NEAR(closedForm(1, 0.0, s), word(4), 1e-6 * s0) << what;
    if (law == 1 || law == 9) continue;
    for (int j = 0; j < 3; ++j) {
      Vec ep = e2, em = e2;
      ep[j] += h, em[j] -= h;
      const Vec sp = step(ep), sm = step(em);
      for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(T[i + 4 * j], (sp[i] - sm[i]) / (2 * h), 1e-5 * E)
            << what << " row " << i << " column " << j;
    }
  }
}

}  // namespace
}  // namespace zelk::test2d
