// Elasto-plastic laws (explicit and implicit) through the dispatcher: a von
// Mises point in pure shear with linear hardening against the closed form
// (loading and unloading), the tangents against a central difference of the
// stress update, and plane strain after yield keeping the out-of-plane
// strain at zero.
#include <cmath>
#include <string>
#include <vector>

#include "law_point.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk::test2d {
namespace {

class PlasticLaws2D : public LawPoint {
 protected:
  double E = 200e3, nu = 0.3, s0 = 250.0;
  // Von Mises, hardening scheme 3 with the table (0, s0), (10, s0 + 10 H).
  void material(int law, int ntype, double H) {
    SetUp();
    setup(law, ntype, E, nu);
    vonMisesTable(s0, H);
    ctl->TOLER = 1e-3, ctl->KRESL = 2;
  }
  double G() const { return E / (2 * (1 + nu)); }
  // Largest entry of the tangent at the strain eps less a central difference
  // (step h) of the stress update.
  double tangentError(const Vec& eps, double h) {
    step(eps);
    const Mat T = tangent;
    double worst = 0.0;
    for (int j = 0; j < ctl->NSTRE; ++j) {
      Vec ep = eps, em = eps;
      ep[j] += h, em[j] -= h;
      const Vec sp = step(ep), sm = step(em);
      for (int i = 0; i < ctl->NSTRE; ++i)
        worst = std::max(worst, std::abs(T[i + 4 * j] - (sp[i] - sm[i]) / (2 * h)));
    }
    return worst;
  }
};

TEST_F(PlasticLaws2D, PureShearLoadingAndUnloadingFollowTheClosedForm) {
  const double H = 20e3;
  for (int law : {1, 2, 8, 10, 14})
    for (int ntype : {3, 4}) {
      material(law, ntype, H);
      const double g = G(), gy = s0 / (std::sqrt(3.0) * g);
      // Monotonic: gp = (sqrt3 G gamma - s0) / (sqrt3 G + H / sqrt3) beyond yield.
      double gpMax = 0.0;
      std::vector<double> path{0.5, 1.2, 1.8, 2.4, 3.0, 2.5, 1.5};
      for (std::size_t k = 0; k < path.size(); ++k) {
        const double f = path[k];
        const bool loading = k == 0 || f > path[k - 1];
        const double gam = f * gy;
        const Vec s = step({0, 0, gam, 0});
        commit();
        const double gpLoad =
            std::max(0.0, (std::sqrt(3.0) * g * gam - s0) / (std::sqrt(3.0) * g + H / std::sqrt(3.0)));
        if (f >= 3.0 || gpLoad > gpMax) gpMax = std::max(gpMax, gpLoad);
        const double tau = g * (gam - gpMax);
        // Law 1 corrects to the point tolerance; law 2 sub-steps and scales.
        const double tol = law == 2 ? 1e-3 * s0 : 1e-6 * s0;
        EXPECT_NEAR(s[2], tau, tol) << "law " << law << " ntype " << ntype << " at " << f << " gamma_y";
        for (int i : {0, 1, 3}) EXPECT_NEAR(s[i], 0.0, tol) << law << " component " << i + 1;
        EXPECT_NEAR(plastic[2], gpMax, 1e-6 * gy) << law;
        EXPECT_EQ(word(9), loading && f > 1.0 ? 0.0 : 1.0) << law << " at " << f;
      }
    }
}

TEST_F(PlasticLaws2D, TangentIsTheDerivativeOfTheStressUpdate) {
  const double H = 20e3;
  for (int law : {1, 2, 8, 10}) {
    material(law, 4, H);
    const double g = G(), gy = s0 / (std::sqrt(3.0) * g);
    step({0, 0, 2.0 * gy, 0});
    commit();
    const double gam = 2.2 * gy, h = 1e-4 * gy;
    step({0, 0, gam, 0});
    const Mat T = tangent;
    const Vec sp = step({0, 0, gam + h, 0}), sm = step({0, 0, gam - h, 0});
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(T[i + 4 * 2], (sp[i] - sm[i]) / (2 * h), 1e-5 * g) << law << " row " << i;
    EXPECT_NEAR(T[10], g * H / (3 * g + H), 1e-6 * g) << law;
  }
}

TEST_F(PlasticLaws2D, PlaneStrainAfterYieldKeepsTheOutOfPlaneStrainZero) {
  // Uniaxial strain in plane strain, perfectly plastic: the stress must stay
  // the elastic response to the elastic strain in zz as well.
  for (int law : {1, 2, 8, 10}) {
    material(law, 4, 0.0);
    const double ey = s0 / E;
    for (int k = 1; k <= 8; ++k) {
      const Vec s = step({k * ey, 0, 0, 0});
      commit();
      double zz = 0.0;
      for (int j = 0; j < 4; ++j) zz += D[3 + 4 * j] * (strain[j] - plastic[j]);
      EXPECT_NEAR(s[3], zz, 2e-3 * s0) << "law " << law << " step " << k;
      if (k > 2) {
        EXPECT_GT(std::abs(plastic[3]), 0.1 * ey) << law;
      }
    }
  }
}

TEST_F(PlasticLaws2D, ReturnLandsOnTheSurfaceWithAnisotropicElasticity) {
  // Perfectly plastic von Mises with a stiffer xx direction: a large strain
  // step with a volumetric part gives a trial far outside, whose return must
  // end on the surface (a Newton step of the implicit laws can overshoot
  // inside it and must not be taken as converged there).
  const double ey = s0 / E;
  for (int law : {1, 8, 9, 10})
    for (double v : {0.0, 5.0, 10.0, 20.0, 40.0}) {
      // The numerical second derivatives of law 10 do not bring a trial
      // this far outside back within its 60 passes: the run ends instead.
      if (law == 10 && v > 10.0) continue;
      material(law, 4, 0.0);
      mdl.YSIG(1, 2) = s0;
      ctl->TOLER = 1e-4;
      for (int j = 0; j < 4; ++j) D[4 * j] *= 2.25, D[j] *= 2.25;
      D[10] *= 2.25;
      Dman = D;
      for (int k = 1; k <= 4; ++k) {
        const Vec s = step({(2 * k + v) * ey, v * ey, 0, 0});
        commit();
        const double p = (s[0] + s[1] + s[3]) / 3;
        const double vm = std::sqrt(1.5 * ((s[0] - p) * (s[0] - p) + (s[1] - p) * (s[1] - p) +
                                           (s[3] - p) * (s[3] - p) + 2 * s[2] * s[2]));
        EXPECT_NEAR(vm, s0, 1e-6 * s0) << "law " << law << " volumetric " << v << " step " << k;
      }
    }
}

TEST_F(PlasticLaws2D, ImplicitReturnThatDoesNotConvergeListsItsIterations) {
  // The anisotropic point of the test above, with a trial far outside: law 8
  // ends the run after 499 Newton iterations and law 10 after 59, and with
  // the fourth output code 1 the listing shows each iteration (counters from
  // 2) read back from the history channel.
  struct Case {
    int law;
    double v;
    std::string text;
    int iterations;
  };
  for (const Case& c :
       {Case{8, 1000.0, "DETENIDO EN -ECUAD-", 499}, Case{10, 1000.0, "DETENIDO EN -ECUAF-", 59}}) {
    testsupport::ScratchDir dir("impl2d");
    material(c.law, 4, 0.0);
    mdl.YSIG(1, 2) = s0;
    ctl->TOLER = 1e-4;
    for (int j = 0; j < 4; ++j) D[4 * j] *= 2.25, D[j] *= 2.25;
    D[10] *= 2.25;
    Dman = D;
    mdl.NOUTP.allocate(4);
    mdl.NOUTP(4) = 1;
    const double ey = s0 / E;
    try {
      step({(2 + c.v) * ey, c.v * ey, 0, 0});
      ADD_FAILURE() << "law " << c.law << " ran on";
    } catch (const rt::RunStop& s) {
      EXPECT_NE(ctl->STOP_TEXT.find(c.text), std::string::npos) << ctl->STOP_TEXT;
      // The console says what stopped, where, and the likely reasons.
      EXPECT_NE(s.message.find(c.text + ": the plastic return of element " + std::to_string(ctl->IELEM) +
                               ", integration point " + std::to_string(law2d.KGASP) +
                               " found no stress on the yield surface: the load is likely above the "
                               "structure's limit load"),
                std::string::npos)
          << s.message;
      const std::string listing = testsupport::readFile("fort.2");
      int lines = 0;
      for (std::size_t p = listing.find(" NKONT="); p != std::string::npos;
           p = listing.find(" NKONT=", p + 1))
        ++lines;
      EXPECT_EQ(lines, c.iterations) << c.law;
      EXPECT_NE(listing.find(" NKONT=  2  COECO="), std::string::npos) << c.law;
    }
  }
}

TEST_F(PlasticLaws2D, ImplicitAlgorithmicTangentIsTheDerivativeOfTheReturn) {
  // A plastic step of uniaxial strain, then perturbations of every strain
  // component: the return rotates the deviator, which the algorithmic tangent
  // follows and the continuum tangent does not.
  const double H = 5e3, ey = s0 / E;
  struct Case {
    int law, nmatx;
  };
  for (const Case& c : {Case{8, 0}, Case{8, 1}, Case{10, 0}}) {
    const int nmatx = c.nmatx;
    material(c.law, 4, H);
    mdl.NMATX(1) = nmatx;
    ctl->TOLER = 1e-8;
    step({2 * ey, 0, 0, 0});
    commit();
    const double worst = tangentError({6 * ey, 0, 0, 0}, 1e-5 * ey);
    if (nmatx == 0)
      EXPECT_LT(worst, 1e-3 * G()) << "algorithmic, law " << c.law;
    else
      EXPECT_GT(worst, 0.05 * G()) << "continuum";
  }
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

TEST_F(PlasticLaws2D, YieldStressFollowsTheTemperatureTable) {
  // Strength table (0, 250), (400, 150), (800, 100); perfectly plastic von
  // Mises in pure shear: the shear stress settles at Y(theta) / sqrt 3, with
  // the point temperature from the nodal temperatures of a coupled run.
  struct Case {
    double theta, Y;
  };
  for (int law : {1, 2, 8, 9})
    for (const Case c : {Case{0.0, 250.0}, Case{200.0, 200.0}, Case{600.0, 125.0}, Case{1000.0, 75.0}}) {
      material(law, 4, 0.0);
      mdl.PROPS(1, 66) = 1.0, mdl.PROPS(1, 67) = 3.0;
      mdl.XTEMPS.allocate(20, 1), mdl.YDATAS.allocate(20, 1);
      const double tx[] = {0.0, 400.0, 800.0}, ty[] = {250.0, 150.0, 100.0};
      for (int i = 1; i <= 3; ++i) mdl.XTEMPS(i, 1) = tx[i - 1], mdl.YDATAS(i, 1) = ty[i - 1];
      ctl->ICOUP = 2, ctl->NNODE = ctl->NNODM = 4;
      elm->SHAPEN.allocate(9), elm->DERIV.allocate(2, 9), elm->CARTD.allocate(2, 9),
          elm->ELCOD.allocate(2, 9);
      elm->LNODS.allocate(4), mdl.TDISPT.allocate(4, 3);
      for (int i = 1; i <= 4; ++i) elm->LNODS(i) = i, mdl.TDISPT(i, 1) = c.theta;
      const double gy = s0 / (std::sqrt(3.0) * G());
      Vec s{};
      for (double f : {0.5, 1.0, 2.0, 3.0}) {
        s = step({0, 0, f * gy, 0});
        commit();
      }
      const double tol = law == 2 ? 1e-3 : 1e-6;
      EXPECT_NEAR(s[2], c.Y / std::sqrt(3.0), tol * s0) << "law " << law << " at " << c.theta;
    }
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

TEST_F(PlasticLaws2D, NumericalSecondDerivativesAreThoseOfTheVonMisesFunction) {
  // Law 10's differences of the potential gradient against the analytic
  // Hessian of sqrt(3 J2) at the same stress, whatever the flow switch and
  // the iteration, after a call at another stress.
  struct Case {
    int ntype, nflug, iiter;
  };
  for (const Case c : {Case{4, 2, 1}, Case{4, 1, 2}, Case{3, 1, 2}, Case{3, 2, 3}}) {
    material(10, c.ntype, 5e3);
    mdl.NFLUG(1) = c.nflug, ctl->IITER = c.iiter;
    const double sigma[4] = {180.0, -40.0, 35.0, c.ntype == 3 ? 0.0 : 20.0}, other[4] = {-90, 60, -10, 0};
    double ebase[17] = {}, vf[4] = {}, vg[4] = {}, dev[4], p, j2, j3, sm = 0.0, th, dfs, dfp, F = 0.0;
    const double back[4] = {};
    ebase[10] = 1.0;
    MODAUX_R_V2D(sigma, ebase, vf, vg, dev, p, j2, j3, sm, th, dfs, dfp, F, 2, 0.0, back, 0.0, 0.0);
    double exact[16] = {}, num[16] = {}, scratch = 0.0;
    PLY2DERI_V2D(F, vg, exact);
    PLY2DENU_V2D(scratch, vg, num, other, ebase, 0.0, 0.0);
    PLY2DENU_V2D(scratch, vg, num, sigma, ebase, 0.0, 0.0);
    for (int i = 0; i < ctl->NSTRE; ++i)
      for (int j = 0; j < ctl->NSTRE; ++j)
        EXPECT_NEAR(num[i + 4 * j], exact[i + 4 * j], 1e-6 / F)
            << "ntype " << c.ntype << " nflug " << c.nflug << " (" << i + 1 << "," << j + 1 << ")";
  }
}

TEST_F(PlasticLaws2D, ImplicitTangentWithTheTrialsFlowIsTheDerivativeOfTheReturn) {
  // Flow of the trial stress (NFLUG 1) in a later iteration: the algorithmic
  // tangent of laws 8 and 10 against a central difference of the return at a
  // point pulled well past yield along x, in plane strain and (with a solver
  // of unsymmetric matrices) in plane stress.
  const double H = 5e3, ey = s0 / E;
  for (int law : {8, 10})
    for (int ntype : {3, 4}) {
      material(law, ntype, H);
      mdl.NFLUG(1) = 1, mdl.NMATX(1) = 2;
      ctl->TOLER = 1e-8, ctl->IITER = 2, ctl->NSOLV = 2;
      step({1.5 * ey, 0, 0, 0});
      commit();
      const double worst = tangentError({2.5 * ey, 0, 0, 0}, 1e-5 * ey);
      EXPECT_LT(worst, 1e-4 * G()) << "law " << law << " ntype " << ntype;
    }
}

}  // namespace
}  // namespace zelk::test2d
