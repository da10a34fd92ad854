// Yield values of the plane criteria at their closed-form strengths, and the
// gradient of every criterion against a central difference of its value.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "law_point.h"
#include "plane2d/laws/laws2d.h"

namespace zelk::test2d {
namespace {

// Checks the yield criteria 1 to 5, their stress gradients and the return matrix at one material
// point. Stresses are ordered xx, yy, xy, zz, with compression negative. Both helpers store the
// criterion in the shared model arrays and run PLINVA_V2D; gradient() then hands the invariants
// and fgrad on to PLYIEL_V2D. Model properties therefore have to be set after setup() and before
// either helper is called. The last test uses neither helper and multiplies CALCQ_V2D's result
// back to the identity.
class YieldFunctions2D : public LawPoint {
 protected:
  // Yield value of criterion `crit` (friction angle phi) at stress s.
  double yield(int crit, double phi, const Vec& s, double* smax = nullptr) {
    mdl.NCRIT(1) = crit;
    double p, j2, j3, q, sm = 0.0, th, dfs, dfp, F = 0.0, dev[4];
    const Vec back{};
    PLINVA_V2D(s.data(), phi, p, j2, j3, dev, q, sm, th, dfs, dfp, F, 0.0, back.data(), fgrad);
    if (smax) *smax = sm;
    return F;
  }
  Vec gradient(int crit, double phi, const Vec& s) {
    mdl.NCRIT(1) = crit;
    double p, j2, j3, q, sm = 0.0, th, dfs, dfp, F = 0.0, dev[4], L = 0.0;
    const Vec back{};
    // The invariants are recomputed here rather than taken from an earlier yield() call, because
    // PLYIEL_V2D must get j2, dev, q, sm, th and fgrad belonging to this same stress.
    PLINVA_V2D(s.data(), phi, p, j2, j3, dev, q, sm, th, dfs, dfp, F, 0.0, back.data(), fgrad);
    const double props[4] = {mdl.PROPS(1, 20), mdl.PROPS(1, 23), mdl.PROPS(1, 24), mdl.PROPS(1, 25)};
    Vec a{};
    PLYIEL_V2D(a.data(), phi, crit, props, j2, dev, q, sm, th, L, fgrad);
    return a;
  }
};

constexpr double kPhi = 0.5;  // friction angle, radians
constexpr double kR = 8.0, kAlpha = 0.12, kGamma = 3.0;

// Every criterion is scaled so that uniaxial compression S yields exactly S; the other expected
// values follow from that. Equal biaxial compression with alpha 0.12 gives 0.76 / 0.88 = 0.864 S,
// and Drucker-Prager tension at phi = 0.5 gives 2.228 S.
TEST_F(YieldFunctions2D, ClosedFormStrengths) {
  const double S = 25e6, s = std::sin(kPhi);
  const double t = std::tan(std::numbers::pi / 4 + kPhi / 2);
  struct Case {
    std::string what;
    int crit, ntype;
    Vec stress;
    double F;
  };
  std::vector<Case> cases;
  for (int ntype : {3, 4})
    for (int crit = 1; crit <= 5; ++crit)
      cases.push_back({"uniaxial compression", crit, ntype, {-S, 0, 0, 0}, S});
  for (int ntype : {3, 4}) {
    cases.push_back({"uniaxial tension Tresca", 1, ntype, {S, 0, 0, 0}, S});
    cases.push_back({"uniaxial tension von Mises", 2, ntype, {0, S, 0, 0}, S});
    cases.push_back({"uniaxial tension Mohr-Coulomb", 3, ntype, {S, 0, 0, 0}, kR * S});
    cases.push_back({"uniaxial tension Drucker-Prager", 4, ntype, {S, 0, 0, 0}, S * (3 + s) / (3 * (1 - s))});
    cases.push_back({"uniaxial tension Lubliner-Oller", 5, ntype, {S, 0, 0, 0}, kR * S});
    cases.push_back({"pure shear Tresca", 1, ntype, {0, 0, S, 0}, 2 * S});
    cases.push_back({"pure shear von Mises", 2, ntype, {0, 0, S, 0}, std::sqrt(3.0) * S});
    cases.push_back({"equal biaxial compression Lubliner-Oller",
                     5,
                     ntype,
                     {-S, -S, 0, 0},
                     S * (1 - 2 * kAlpha) / (1 - kAlpha)});
  }
  // Plane strain: the out-of-plane stress enters every invariant.
  cases.push_back(
      {"biaxial xz compression Lubliner-Oller", 5, 4, {-S, 0, 0, -S}, S * (1 - 2 * kAlpha) / (1 - kAlpha)});
  cases.push_back({"uniaxial zz compression Mohr-Coulomb", 3, 4, {0, 0, 0, -S}, S});
  cases.push_back({"plane-strain shear von Mises", 2, 4, {S, -S, 0, 0}, std::sqrt(3.0) * S});
  // Classical Mohr-Coulomb (R = t^2): shear strength f_c (1 - sin phi) / 2.
  cases.push_back({"pure shear classical Mohr-Coulomb", 3, 4, {0, 0, S * (1 - s) / 2, 0}, S});
  for (const Case& c : cases) {
    // GoogleTest runs SetUp once per test, not per case, so it is repeated here before each
    // setup().
    SetUp();
    setup(0, c.ntype, 1e9, 0.2);
    // The label selects R, so its text must match the case above exactly. With kR = 8 that shear
    // state would give 9 * 0.260 S = 2.34 S instead of S.
    mdl.PROPS(1, 20) = c.what == "pure shear classical Mohr-Coulomb" ? t * t : kR;
    mdl.PROPS(1, 23) = kAlpha, mdl.PROPS(1, 24) = kGamma;
    double smax = 0.0;
    EXPECT_NEAR(yield(c.crit, kPhi, c.stress, &smax), c.F, 1e-9 * c.F) << c.what << " ntype " << c.ntype;
    if (c.what == "uniaxial tension Lubliner-Oller") {
      EXPECT_NEAR(smax, S, 1e-9 * S);
    }
  }
}

TEST_F(YieldFunctions2D, GradientIsTheDerivativeOfTheYieldValue) {
  // Smooth states (|Lode angle| < 29 degrees) with the largest principal
  // stress positive, and negative (triaxial compression) for Lubliner-Oller.
  setup(0, 4, 1e9, 0.2);
  mdl.PROPS(1, 20) = kR, mdl.PROPS(1, 23) = kAlpha, mdl.PROPS(1, 24) = kGamma, mdl.PROPS(1, 25) = 0.5;
  // The largest principal stresses are about 3.33, -19.41 and -0.85. Small magnitudes suit the
  // fixed step of 1e-6: near 25e6 neighbouring doubles lie 3.7e-9 apart, which would spoil the
  // difference.
  const std::vector<Vec> states{{3.0, -1.0, 1.2, 0.5}, {-30.0, -20.0, 2.5, -24.0}, {-1.0, -4.0, 0.7, -2.2}};
  for (int crit = 1; crit <= 5; ++crit)
    for (const Vec& s : states) {
      double smax = 0.0;
      yield(crit, kPhi, s, &smax);
      const Vec a = gradient(crit, kPhi, s);
      for (int i = 0; i < 4; ++i) {
        const double h = 1e-6;
        Vec sp = s, sm = s;
        sp[i] += h, sm[i] -= h;
        // The single stored shear is perturbed, so a[2] must count both xy and yx: for von Mises
        // it is 3 tau / q, not half of that.
        const double fd = (yield(crit, kPhi, sp) - yield(crit, kPhi, sm)) / (2 * h);
        EXPECT_NEAR(a[i], fd, 1e-6 * (1 + std::abs(fd)))
            << "criterion " << crit << " state " << s[0] << " smax " << smax << " component " << i + 1;
      }
    }
}

TEST_F(YieldFunctions2D, VonMisesGradientAndKinematicScaling) {
  setup(0, 4, 1e9, 0.2);
  // Here q = 2 and the deviator is (4/3, -2/3, 0, -2/3); 1.5 dev / q gives the expected vector.
  Vec a = gradient(2, 0.0, {2.0, 0, 0, 0});
  const Vec expect{1.0, -0.5, 0.0, -0.5};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], expect[i], 1e-12);
  // The kinematic law normalises every gradient to length sqrt(3/2).
  mdl.NTINT(1) = 3;
  for (int crit = 1; crit <= 5; ++crit) {
    a = gradient(crit, kPhi, {3.0, -1.0, 1.2, 0.5});
    double L = 0.0;
    for (double x : a) L += x * x;
    // Shear enters this sum once. Without the scaling, von Mises would give 1.89 in this state
    // because its shear term is doubled, so the check does depend on the law set above.
    EXPECT_NEAR(L, 1.5, 1e-6) << crit;
  }
}

TEST_F(YieldFunctions2D, ReturnMatrixInvertsTheCorrection) {
  for (int ntype : {3, 4}) {
    SetUp();
    setup(0, ntype, 1e3, 0.3);
    Mat H{}, Q{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) H[i + 4 * j] = (i == j ? 2.0 : 0.0) + 0.1 * (i + j);
    // With stiffness near 1e3, lam D H is of order one, so Q differs clearly from the identity.
    const double lam = 1e-3;
    CALCQ_V2D(H.data(), D.data(), lam, Q.data());
    // (I + lam D H) Q = I over the components in use.
    const int n = ctl->NSTRE;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double r = 0.0;
        for (int k = 0; k < 4; ++k) {
          double a = i == k ? 1.0 : 0.0;
          // Components from n on keep a plain identity row, so r reduces to Q's own entry there,
          // and Q must hold ones on the diagonal and zeros elsewhere in those rows.
          if (i < n && k < n)
            for (int l = 0; l < n; ++l) a += lam * D[i + 4 * l] * H[l + 4 * k];
          r += a * Q[k + 4 * j];
        }
        EXPECT_NEAR(r, i == j ? 1.0 : 0.0, 1e-12) << ntype << " " << i << j;
      }
  }
}

}  // namespace
}  // namespace zelk::test2d
