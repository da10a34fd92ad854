// The tangent law 8 hands back after a plane-stress return against a central
// difference of the stress update it performs: von Mises points just past
// the surface, past it by a margin that takes several Newton passes, from a
// virgin and from an already flowing state, perfectly plastic and
// hardening, with the flow vectors following the iterate (the closest
// point) or kept at the trial stress.
#include <algorithm>
#include <cmath>
#include <string>

#include "../plane2d_laws/law_point.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk::test2d {
namespace {

class PlaneStressReturnTangent : public LawPoint {
 protected:
  double E = 200e3, nu = 0.3, s0 = 250.0;
  void material(double H, int nflug, int nmatx) {
    SetUp();
    setup(8, 3, E, nu);
    vonMisesTable(s0, H, nflug);
    mdl.NMATX(1) = nmatx;
    ctl->TOLER = 1e-8, ctl->KRESL = 2, ctl->NSOLV = 2;  // banded LU
  }
  // Plane-stress von Mises value of the elastic stress of strain e.
  double trialVonMises(const Vec& e) const {
    double s[3] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s[i] += D[i + 4 * j] * e[j];
    return std::sqrt(s[0] * s[0] - s[0] * s[1] + s[1] * s[1] + 3 * s[2] * s[2]);
  }
  Vec scaled(const Vec& dir, double f) const {
    const double k = f * s0 / trialVonMises(dir);
    return {k * dir[0], k * dir[1], k * dir[2], 0.0};
  }
  // Largest gap between the law's tangent at eps and the central difference
  // of its stress update, over the in-plane entries, relative to E.
  double worstGap(const Vec& eps) {
    step(eps);
    const Mat T = tangent;
    double worst = 0.0;
    for (int j = 0; j < 3; ++j) {
      const double h = 1e-7 * s0 / E;
      Vec ep = eps, em = eps;
      ep[j] += h, em[j] -= h;
      const Vec sp = step(ep), sm = step(em);
      for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(T[i + 4 * j] - (sp[i] - sm[i]) / (2 * h)));
    }
    return worst / E;
  }
};

TEST_F(PlaneStressReturnTangent, AlgorithmicTangentIsTheDerivativeOfTheReturn) {
  // Strain directions: tension with shear, biaxial with shear, nearly
  // uniaxial compression (the thickness flow is largest there).
  const Vec dirs[] = {{0.6, -0.2, 0.9, 0.0}, {1.0, 0.7, -0.5, 0.0}, {-1.0, 0.25, 0.1, 0.0}};
  for (int nflug : {2, 1})
    for (double H : {0.0, 5e3})
      for (const Vec& dir : dirs)
        // Trial von Mises values: 1.001 (on the surface), 1.3 (one or two
        // Newton passes), 2.5 (several).
        for (double f : {1.001, 1.3, 2.5}) {
          for (bool flowing : {false, true}) {
            material(H, nflug, 2);
            Vec eps = scaled(dir, f);
            if (flowing) {
              // Converge a plastic step first, then go on in another direction.
              step(scaled(dir, 1.5));
              commit();
              const Vec more = scaled(dirs[(&dir - dirs + 1) % 3], 0.3 * f);
              for (int i = 0; i < 3; ++i) eps[i] = strain[i] + more[i];
            }
            const std::string at = "flow " + std::to_string(nflug) + " H " + std::to_string(H) + " dir " +
                                   std::to_string(&dir - dirs) + " f " + std::to_string(f) +
                                   (flowing ? " flowing" : " virgin");
            step(eps);
            if (!flowing) {
              ASSERT_EQ(word(9), 0.0) << at << ": the step must be plastic";
            }
            // The difference step is 1e-7 of the yield strain: its error is
            // far below 1e-6 E, a wrong tangent term far above.
            EXPECT_LT(worstGap(eps), 1e-6) << at;
            // A solver that reads one triangle (banded Cholesky) keeps the
            // symmetric closest-point matrix.
            ctl->NSOLV = 4;
            step(eps);
            for (int i = 0; i < 3; ++i)
              for (int j = 0; j < i; ++j)
                EXPECT_NEAR(tangent[i + 4 * j], tangent[j + 4 * i], 1e-9 * E) << at << " Cholesky";
          }
        }
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

TEST_F(PlaneStressReturnTangent, ConstantFlowHasNoReturnFarOutAndSaysWhatToGive) {
  // A uniaxial trial 6 times the yield stress: along D g of the trial the
  // von Mises value falls to 0.18 of the trial's at best (nu 0.3), so the
  // flow kept at the trial finds no return and the run ends, with a listing
  // line naming the switch that reaches the surface; the flow vectors of the
  // iterate return the same trial onto it.
  const Vec eps{6.0 * s0 / E, -nu * 6.0 * s0 / E, 0.0, 0.0};
  for (int nflug : {1, 2}) {
    testsupport::ScratchDir dir("cflow2d");
    material(0.0, nflug, 2);
    ctl->TOLER = 1e-4;
    const std::string hint = "(NFLUG 1) HAS NO RETURN THIS FAR OUT: GIVE THE MATERIAL NFLUG 2";
    try {
      const Vec s = step(eps);
      EXPECT_EQ(nflug, 2) << "flow kept at the trial returned";
      EXPECT_NEAR(std::sqrt(s[0] * s[0] - s[0] * s[1] + s[1] * s[1] + 3 * s[2] * s[2]), s0, 1e-6 * s0);
    } catch (const rt::RunStop&) {
      EXPECT_EQ(nflug, 1) << "the iterate's flow did not return";
      EXPECT_NE(ctl->STOP_TEXT.find("DETENIDO EN -ECUAD-"), std::string::npos) << ctl->STOP_TEXT;
      EXPECT_NE(testsupport::readFile("fort.2").find(hint), std::string::npos);
    }
  }
}

TEST_F(PlaneStressReturnTangent, ConstantFlowReturnsWhereverItsLineMeetsTheSurface) {
  // Uniaxial trials up to just inside the distance where the line along D g
  // of the trial stops meeting the surface (5.6 times the yield stress): the
  // stress lands on the surface, on that line.
  for (double f : {2.0, 4.0, 5.0, 5.5}) {
    SCOPED_TRACE("trial " + std::to_string(f) + " times the yield stress");
    material(0.0, 1, 2);
    const Vec eps{f * s0 / E, -nu * f * s0 / E, 0.0, 0.0};
    const Vec s = step(eps);
    EXPECT_NEAR(std::sqrt(s[0] * s[0] - s[0] * s[1] + s[1] * s[1] + 3 * s[2] * s[2]), s0, 1e-6 * s0);
    // Trial (f s0, 0), g of the trial (1, -1/2) / |.|: D g is along
    // (1 - nu/2, nu - 1/2), so the stress keeps that ratio of its changes.
    EXPECT_NEAR((s[1] - 0.0) * (1.0 - nu / 2.0) - (s[0] - f * s0) * (nu - 0.5), 0.0, 1e-6 * s0);
  }
}

}  // namespace
}  // namespace zelk::test2d
