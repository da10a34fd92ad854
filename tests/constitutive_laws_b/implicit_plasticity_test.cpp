// Elasto-plastic laws 8, 9 and 10 with von Mises, linear isotropic and
// kinematic hardening: uniaxial stress paths with loading, unloading and
// reverse loading against the exact one-dimensional solution (which a
// radial return reproduces at any step size), and tangents against a
// central difference of the stress update; exponential softening to its tail
// and shear steps past yield against the one-dimensional return map.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/laws/laws.h"
#include "constitutive/laws/plastic_return.h"
#include "constitutive/plasticity/plasticity.h"
#include "law_point.h"

using namespace zelk;
using namespace zelk::lawtest;

namespace {

constexpr double E = 1000.0, NU = 0.25, S0 = 2.0;

using Law = void (*)(double*, double*, double*, double&, double&, double*, double*, double*, double*, double&,
                     double&, double*, double*, double&);
struct LawCase {
  const char* name;
  Law law;
};
const LawCase kLaws[] = {{"8", ECUAD}, {"9", ECUAE}, {"10", ECUAF}};

// Lubliner-Oller value of R 10, alpha 0.12, gamma 3 from the principal
// stresses of s (xx yy xy zz xz yz).
double lublinerOller(const double* s) {
  double A[9] = {s[0], s[2], s[4], s[2], s[1], s[5], s[4], s[5], s[3]}, w[3];
  if (SYMEIG3(A, w) != 0) return NAN;
  const double a = 0.12, beta = (1 - a) * 10 - 1 - a, p = (w[0] + w[1] + w[2]) / 3;
  const double j2 = ((w[0] - p) * (w[0] - p) + (w[1] - p) * (w[1] - p) + (w[2] - p) * (w[2] - p)) / 2;
  return (3 * a * p + std::sqrt(3 * j2) + (w[2] > 0 ? beta : 3.0) * w[2]) / (1 - a);
}

// Exact uniaxial response: |s - H ep| = s0 + h k, elastic modulus E.
struct Uniaxial {
  double h, H, s = 0, ep = 0, k = 0;
  void strainTo(double eps) {
    const double trial = E * (eps - ep), xi = trial - H * ep, f = std::fabs(xi) - (S0 + h * k);
    if (f <= 0) {
      s = trial;
      return;
    }
    const double dl = f / (E + h + H), sg = xi > 0 ? 1.0 : -1.0;
    ep += sg * dl;
    k += dl;
    s = trial - E * sg * dl;
  }
};

struct Plastic : LawPoint {
  double D[36], I6[36] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double strap[6] = {}, tangent[36] = {}, damnum = 0, disinc = 0;
  double detf = 1.0, dvolu = 1.0;
  void SetUp() override {
    LawPoint::SetUp();
    isotropicD(E, NU, D);
    for (int i = 0; i < 6; ++i) {
      I6[i + 6 * i] = 1.0;
      strap[i] = 0.0;
    }
    damnum = disinc = 0.0;
    cmod->FLXCRIT(1) = cmod->POTSCH(1) = 2;  // von Mises, associated
    cmod->HARTYP(1) = 3;                     // equivalent plastic strain
    cmod->TYPEFLUX(1) = 2;
    cmod->NMATX_M(1) = 2;
    cmod->KRESL = 2;
    cmod->TOLER = 1.0;
    prop(1) = E;
    prop(2) = NU;
    prop(7) = S0;
    prop(8) = 1;  // power law with exponent 1: s0 + h k
    prop(9) = 1;
    prop(10) = 1;
    prop(20) = 1;
    prop(12) = 1;  // imposed modulus
    cmod->INTVAR(11) = 1.0;
  }
  // Another elastic card and yield stress, at the run tolerance of the
  // pages' cubes.
  void card(double e, double nu, double s0) {
    isotropicD(e, nu, D);
    prop(1) = e;
    prop(2) = nu;
    prop(7) = s0;
    cmod->TOLER = 1e-10;
  }
  void hardening(double h, double H) {
    prop(11) = h;
    prop(32) = H;
  }
  // Mohr-Coulomb of 30 degrees and ratio R, associated, with a linear
  // curve of slope h (its exponent is slot 10 over the ratio).
  void mohrCoulomb(double e, double nu, double fc, double R, double h) {
    card(e, nu, fc);
    cmod->FLXCRIT(1) = cmod->POTSCH(1) = 3;
    cmod->INTVAR(2) = cmod->INTVAR(3) = 3.141592653589793 / 6;
    cmod->INTVAR(4) = fc;
    prop(20) = prop(26) = R;
    prop(10) = R;
    prop(11) = h;
  }
  // The law at total strain eps from the carried state; returns the stress.
  std::vector<double> at(Law law, const double* eps) {
    double trial[6] = {}, sg[6];
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) trial[i] += D[i + 6 * j] * (eps[j] - strap[j]);
    for (int i = 0; i < 6; ++i) sg[i] = trial[i];
    law(trial, strap, F, detf, dvolu, D, I6, I6, I6, damnum, disinc, sg, tangent, cmod->INTVAR(9));
    return std::vector<double>(sg, sg + 6);
  }
};

TEST_F(Plastic, UniaxialPathsFollowTheExactHardening) {
  const double ey = S0 / E;
  // Loading in uneven steps, unloading, reverse loading, reloading.
  const double path[] = {0.5, 1.5, 2.2, 4.0, 1.0, 0.0, -1.5, -3.0, -5.0, -2.0, 1.0, 3.0, 6.0};
  struct Hard {
    double h, H;
  };
  for (const Hard hd : {Hard{100, 0}, Hard{0, 150}})
    for (const LawCase& lc : kLaws) {
      SetUp();
      hardening(hd.h, hd.H);
      Uniaxial u{hd.h, hd.H};
      detf = 1.5;
      dvolu = 0.4;
      double work = 0.0, kappas = 0.0;
      for (double x : path) {
        const double ep0 = u.ep;
        u.strainTo(x * ey);
        work += u.s * (u.ep - ep0) * detf * dvolu;  // the step's plastic work at its end stress
        const double lat = -NU * u.s / E - 0.5 * u.ep;
        const double eps[6] = {x * ey, lat, 0, lat, 0, 0};
        const std::vector<double> s = at(lc.law, eps);
        const std::string where = std::string("law ") + lc.name + " h " + std::to_string(hd.h) + " H " +
                                  std::to_string(hd.H) + " at " + std::to_string(x);
        EXPECT_NEAR(s[0], u.s, 1e-8 * S0) << where;
        for (int i = 1; i < 6; ++i) EXPECT_NEAR(s[i], 0.0, 1e-8 * S0) << where;
        EXPECT_NEAR(strap[0], u.ep, 1e-10 * ey) << where;
        EXPECT_NEAR(strap[1], -0.5 * u.ep, 1e-10 * ey) << where;
        if (hd.H == 0) {
          EXPECT_NEAR(cmod->INTVAR(1), u.k, 1e-10 * ey) << where;
        }
        // Linear hardening: the first correction lands on the solution.
        EXPECT_LE(lastCorrectorPasses(), 1) << where;
        kappas += cmod->INTVAR(1) * detf * dvolu;
        EXPECT_NEAR(disinc, work, 1e-12) << where;
        EXPECT_NEAR(damnum, kappas, 1e-15) << where;
      }
    }
}

// Consistent tangents (laws 8 and 10) match the difference of the update at
// any step, under isotropic or kinematic hardening, and (law 10, perfectly
// plastic) with a Drucker-Prager potential on a Mohr-Coulomb surface. Not
// covered: combined hardening and hardening with other criteria, where the
// isotropic part grows with sigma.b/F of the unshifted stress, which the
// tangent does not follow; law 8 with potentials other than von Mises,
// whose analytic second derivatives are those of von Mises. The continuum
// tangents (law 9, and law 8 when the material asks for it) match at a step
// that has only just left the surface. Law 10 differentiates the potential
// by forward differences of relative step 2e-4: a part in 10^4.
TEST_F(Plastic, TangentsAreTheDifferenceOfTheStressUpdate) {
  struct Case {
    const char* name;
    Law law;
    int nmatx;
    double step;  // beyond the preload, in units of the yield strain
    double hiso, hkin, tol;
    bool mohr = false;  // Mohr-Coulomb surface, Drucker-Prager potential
  };
  const Case cases[] = {{"8", ECUAD, 2, 0.8, 100.0, 0.0, 1e-5},
                        {"8 kinematic", ECUAD, 2, 0.8, 0.0, 50.0, 1e-5},
                        {"10", ECUAF, 2, 0.8, 100.0, 0.0, 1e-4},
                        {"10 kinematic", ECUAF, 2, 0.8, 0.0, 50.0, 1e-4},
                        {"8 non-associated", ECUAD, 2, 0.8, 0.0, 0.0, 1e-5, true},
                        {"10 non-associated", ECUAF, 2, 0.8, 0.0, 0.0, 1e-4, true},
                        {"8 continuum", ECUAD, 1, 1e-6, 100.0, 50.0, 1e-5},
                        {"9", ECUAE, 2, 1e-6, 100.0, 0.0, 1e-5}};
  const double ey = S0 / E;
  const double dir[6] = {1.0, -0.3, 0.8, 0.2, -0.5, 0.4};
  for (const Case& cs : cases) {
    SetUp();
    hardening(cs.hiso, cs.hkin);
    if (cs.mohr) {
      cmod->FLXCRIT(1) = 3;
      cmod->POTSCH(1) = 4;
      prop(26) = prop(20);
      cmod->INTVAR(2) = 0.5;
      cmod->INTVAR(3) = 0.2;
    }
    cmod->NMATX_M(1) = cs.nmatx;
    cmod->TOLER = 1e-4;  // lets the smallest plastic step count as plastic
    double eps1[6], eps2[6];
    for (int i = 0; i < 6; ++i) eps1[i] = 2 * ey * dir[i];
    at(cs.law, eps1);
    const std::vector<double> iv(cmod->INTVAR.data(),
                                 cmod->INTVAR.data() + NINT + 36);  // back stress included
    const std::vector<double> sp(strap, strap + 6);
    auto restore = [&] {
      std::copy(iv.begin(), iv.end(), cmod->INTVAR.data());
      std::copy(sp.begin(), sp.end(), strap);
    };
    for (int i = 0; i < 6; ++i) eps2[i] = eps1[i] * (1 + cs.step / 2);
    at(cs.law, eps2);
    ASSERT_EQ(cmod->INTVAR(9), 0.0) << cs.name;
    double T[36];
    for (int i = 0; i < 36; ++i) T[i] = tangent[i];
    const double h = cs.step < 1e-3 ? 1e-3 * cs.step * ey : 1e-6 * ey;
    for (int j = 0; j < 6; ++j) {
      double ep[6], em[6];
      for (int i = 0; i < 6; ++i) ep[i] = em[i] = eps2[i];
      ep[j] += h;
      em[j] -= h;
      restore();
      const std::vector<double> sp1 = at(cs.law, ep);
      restore();
      const std::vector<double> sm1 = at(cs.law, em);
      for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(T[i * 6 + j], (sp1[i] - sm1[i]) / (2 * h), cs.tol * E)
            << "law " << cs.name << " " << i << "," << j;
    }
  }
}

// A softening steeper than the elastic stiffness leaves no multiplier that
// reaches the surface: the return gives up after 60 counts.
TEST_F(Plastic, ReturnThatCannotConvergeStopsTheRun) {
  const char* texts[] = {"ECUAD", "ECUAE", "ECUAF"};
  for (int k = 0; k < 3; ++k) {
    SetUp();
    hardening(-5000, 0);
    const double eps[6] = {3 * S0 / E, 0, 0, 0, 0, 0};
    const std::string report = expectStop([&] { at(kLaws[k].law, eps); });
    EXPECT_NE(report.find(std::string(" -->        >>>>  >>>>  DETENIDO EN -") + texts[k] + "- "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("0.1700E+02"), std::string::npos) << report;
  }
}

// The steel bar of the pages' unloading example softening five times
// faster than its elastic stiffness (Et = -1e6, h = E Et / (E - Et)),
// its trial stress along z from 1.45 to 2.25 times the yield stress: the
// threshold 200 + h dl reaches zero (dl = 0.0012) before the excess
// e - (3G + h) dl does (past e = 77), and the return stops as one that does
// not converge, whatever the trial's last bits. (Passes that took the
// multiplier below zero ran away until the stress passed the surface's
// axis, where the Newton matrix is singular: some trials stopped there on
// its inversion instead.)
TEST_F(Plastic, SofteningFasterThanTheElasticStiffnessStopsAsAReturnThatDoesNotConverge) {
  const double e = 200000, nu = 0.3, s0 = 200, et = -1.0e6;
  for (int k = 0; k < 200; ++k) {
    SetUp();
    card(e, nu, s0);
    cmod->TOLER = 1e-6;
    prop(11) = e * et / (e - et);
    const double s = s0 * (1.45 + 0.004 * k), eps[6] = {-nu * s / e, -nu * s / e, 0, s / e, 0, 0};
    const std::string report = expectStop([&] { at(ECUAD, eps); });
    EXPECT_NE(report.find("DETENIDO EN -ECUAD-"), std::string::npos) << "trial " << s << "\n" << report;
  }
}

// Hardening by a table whose slope drops from 400 to 10 at k = 1e-3: one
// uniaxial step across the kink. The exact end state solves
// E (eps - ep) = y(ep); the returns reach it within their tolerance, the
// implicit returns in one or two passes, the explicit one in two corrections.
TEST_F(Plastic, StepAcrossAKinkOfTheHardeningCurve) {
  auto y = [](double k) { return k < 1e-3 ? S0 + 400 * k : S0 + 0.4 + 10 * (k - 1e-3); };
  const double ey = S0 / E, eps = 5 * ey;
  double lo = 0, hi = eps;  // E (eps - ep) - y(ep) falls with ep
  for (int it = 0; it < 200; ++it) {
    const double mid = 0.5 * (lo + hi);
    (E * (eps - mid) > y(mid) ? lo : hi) = mid;
  }
  const double ep = 0.5 * (lo + hi), s = E * (eps - ep);
  ASSERT_GT(ep, 1e-3);
  struct Case {
    const char* name;
    Law law;
    int maxPasses;
  };
  for (const Case cs : {Case{"8", ECUAD, 2}, Case{"9", ECUAE, 3}, Case{"10", ECUAF, 3}}) {
    SetUp();
    cmod->TOLER = 1e-2;  // yield residual within 1e-6 of the threshold
    prop(8) = 5;
    prop(9) = 3;
    cmod->AXISX.allocate(1, 3);
    cmod->AXISY.allocate(1, 3);
    const double xs[3] = {0, 1e-3, 1}, ys[3] = {y(0), y(1e-3), y(1)};
    for (int i = 0; i < 3; ++i) {
      cmod->AXISX(1, i + 1) = xs[i];
      cmod->AXISY(1, i + 1) = ys[i];
    }
    const double lat = -NU * s / E - 0.5 * ep;
    const double strain[6] = {eps, lat, 0, lat, 0, 0};
    const std::vector<double> got = at(cs.law, strain);
    EXPECT_NEAR(got[0], s, 2e-6 * S0) << cs.name;
    EXPECT_NEAR(strap[0], ep, 2e-6 * ey) << cs.name;
    EXPECT_NEAR(cmod->INTVAR(1), ep, 2e-6 * ey) << cs.name;
    EXPECT_LE(lastCorrectorPasses(), cs.maxPasses) << cs.name;
  }
}

// Mohr-Coulomb surface with a Drucker-Prager potential: the Newton matrix is
// not symmetric, and the multiplier correction must use a^T Q^-1 to keep the
// passes few (Q^-1 a in its place needs 16). Law 8's analytic curvature of
// the potential takes the passes of law 10's numerical one (with von Mises's
// in its place law 8 took 4 and 5 at the loose tolerance, 14 and 18 at
// 1e-10). A plastic end stress lies on the surface; the second step unloads.
TEST_F(Plastic, NonAssociatedReturnsConvergeInFewPasses) {
  struct Case {
    const char* name;
    Law law;
    double tol;
    int maxPasses;
  };
  for (const Case cs : {Case{"8", ECUAD, 1.0, 3}, Case{"10", ECUAF, 1.0, 3}, Case{"8", ECUAD, 1e-10, 11},
                        Case{"10", ECUAF, 1e-10, 11}}) {
    SetUp();
    cmod->TOLER = cs.tol;
    hardening(100, 0);
    cmod->FLXCRIT(1) = 3;
    cmod->POTSCH(1) = 4;
    prop(26) = prop(20);    // slot 20 also sets the hardening exponent: strength ratio 1
    cmod->INTVAR(2) = 0.5;  // friction angle
    cmod->INTVAR(3) = 0.2;  // dilatancy angle
    const double dir[6] = {1.0, -0.3, 0.8, 0.2, -0.5, 0.4}, dir2[6] = {-0.2, 1.0, -0.5, 0.3, 0.9, -0.4};
    for (int step = 0; step < 3; ++step) {
      double eps[6];
      for (int i = 0; i < 6; ++i) eps[i] = 0.004 * dir[i] + 0.003 * step * dir2[i];
      const std::vector<double> sg = at(cs.law, eps);
      EXPECT_LE(lastCorrectorPasses(), cs.maxPasses) << cs.name << " step " << step;
      double q, vf[6] = {}, vg[6] = {};
      MODAUX_R(sg.data(), strap, F, 2, vf, vg, q);
      if (cmod->INTVAR(9) == 0.0)
        EXPECT_NEAR(q, cmod->INTVAR(4), 1e-4 * cmod->INTVAR(4)) << cs.name << " step " << step;
      else
        EXPECT_LT(q, cmod->INTVAR(4)) << cs.name << " step " << step;  // unloading
    }
  }
}

// Curve type 2, fracture energy 1 over a length of 1: the threshold
// s0 exp(-s0 k) falls to 2.5 and below with a slope (-s0 times it) far
// under E. Steps of 0.0005 to 0.03, and one step of 0.004 from yield. The
// 1-D answer solves s = s0 exp(-s0 (eps - s / E)).
TEST_F(Plastic, ExponentialSofteningFollowsTheCurveToItsTail) {
  const double E = 200000, nu = 0.3, s0 = 200;
  auto exact = [&](double eps) {
    if (eps <= s0 / E) return E * eps;
    double lo = 0, hi = s0;  // s - s0 exp(-s0 (eps - s / E)) grows with s
    for (int it = 0; it < 200; ++it) {
      const double mid = 0.5 * (lo + hi);
      (mid - s0 * std::exp(-s0 * (eps - mid / E)) < 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  };
  struct Case {
    const char* name;
    Law law;
    std::vector<double> path;
  };
  std::vector<double> fine;
  for (int k = 1; k <= 60; ++k) fine.push_back(0.0005 * k);
  const Case cases[] = {{"8 fine", ECUAD, fine},
                        {"10 fine", ECUAF, fine},
                        {"8 one step", ECUAD, {0.001, 0.005}},
                        {"10 one step", ECUAF, {0.001, 0.005}}};
  for (const Case& cs : cases) {
    SetUp();
    card(E, nu, s0);
    prop(8) = 2;
    prop(12) = 0;
    prop(13) = 1;
    cmod->FRACL = 1.0;
    for (double eps : cs.path) {
      const double s = exact(eps), ep = eps - s / E;
      const double lat = -nu * s / E - 0.5 * ep;
      const double strain[6] = {eps, lat, 0, lat, 0, 0};
      const std::vector<double> got = at(cs.law, strain);
      // The law's exponential is 2.718281 to a power: a part in 10^6 of
      // the exponent.
      EXPECT_NEAR(got[0], s, 1e-5 * s) << cs.name << " at " << eps;
      EXPECT_NEAR(got[1], 0.0, 1e-6 * s) << cs.name << " at " << eps;
    }
  }
}

// Simple shear of a von Mises point with linear hardening (tangent modulus
// 7000, H = E Et / (E - Et)) from elastic to past yield in one step: the
// radial return gives tau, and the implicit return takes it in one pass,
// whatever Poisson's ratio and shear component.
TEST_F(Plastic, ShearStepsMeetTheRadialReturn) {
  const double E = 70000, s0 = 100, H = E * 7000 / (E - 7000);
  for (double nu : {0.0, 0.3, 0.45})
    for (int idx : {2, 4, 5})
      for (double a : {0.0, 0.9})
        for (double b : {1.1, 1.5, 1.9, 3.0, 10.0}) {
          SetUp();
          card(E, nu, s0);
          cmod->TOLER = 1e-13;  // a stress residual within 1e-15 of the yield stress
          prop(11) = H;
          const double G = E / (2 * (1 + nu)), gy = s0 / std::sqrt(3.0) / G;
          double e1[6] = {}, e2[6] = {};
          e1[idx] = a * gy;
          e2[idx] = b * gy;
          at(ECUAD, e1);
          const std::vector<double> s = at(ECUAD, e2);
          const double dl = (std::sqrt(3.0) * G * e2[idx] - s0) / (3 * G + H);
          const double tau = (s0 + H * dl) / std::sqrt(3.0);
          const std::string where = "nu " + std::to_string(nu) + " component " + std::to_string(idx) +
                                    " from " + std::to_string(a) + " to " + std::to_string(b);
          EXPECT_NEAR(s[idx], tau, 1e-9 * tau) << where;
          for (int i = 0; i < 6; ++i)
            if (i != idx) {
              EXPECT_NEAR(s[i], 0.0, 1e-9 * tau) << where;
            }
          EXPECT_LE(lastCorrectorPasses(), 1) << where;
        }
}

// The same shear steps under the other criteria the law takes (associated,
// perfectly plastic; Mohr-Coulomb and Drucker-Prager of 30 degrees, Tresca,
// Lubliner-Oller of R 10, alpha 0.12, gamma 3), implicit returns of both
// kinds: the end stress lies on the surface. Lubliner-Oller's with nu = 0
// lands 5 degrees off the corner of its two largest principal stresses,
// where the law's own value takes the corner's angle: its surface is
// checked with the largest principal stress itself.
TEST_F(Plastic, ShearStepsOfEveryCriterionEndOnTheSurface) {
  const double E = 70000, s0 = 100, pi = 3.141592653589793;
  for (int crit : {1, 3, 4, 5})
    for (double nu : {0.0, 0.3})
      for (double b : {1.5, 3.0})
        for (const LawCase& lc : {kLaws[0], kLaws[2]}) {
          SetUp();
          card(E, nu, s0);
          cmod->FLXCRIT(1) = cmod->POTSCH(1) = crit;
          if (crit == 3 || crit == 4) {
            cmod->INTVAR(2) = cmod->INTVAR(3) = pi / 6;
            prop(20) = prop(26) = 3.0;
          }
          if (crit == 5) {
            prop(20) = prop(26) = 10.0;
            prop(23) = prop(27) = 0.12;
            prop(24) = prop(28) = 3.0;
          }
          cmod->INTVAR(4) = s0;
          const double G = E / (2 * (1 + nu)), gy = s0 / std::sqrt(3.0) / G;
          double e1[6] = {0, 0, 0.9 * gy * 0.2, 0, 0, 0}, e2[6] = {0, 0, b * gy, 0, 0, 0};
          const std::string where = std::string("law ") + lc.name + " criterion " + std::to_string(crit) +
                                    " nu " + std::to_string(nu) + " to " + std::to_string(b);
          std::vector<double> s;
          try {
            at(lc.law, e1);
            s = at(lc.law, e2);
          } catch (const rt::RunStop&) {
            ADD_FAILURE() << where << ": the return stopped";
            continue;
          }
          ASSERT_EQ(cmod->INTVAR(9), 0.0) << where;  // plastic
          double q, vf[6] = {}, vg[6] = {};
          MODAUX_R(s.data(), strap, F, 2, vf, vg, q);
          if (crit == 5) q = lublinerOller(s.data());
          EXPECT_NEAR(q, cmod->INTVAR(4), 1e-8 * s0) << where;
        }
}

}  // namespace

namespace {

// A Mohr-Coulomb surface of strength ratio 3 with the Mohr-Coulomb potential
// of ratio 0 (slot 26 left 0): the potential is -sigma_3, and with
// nu = 1/4 the elastic image of its gradient is tangent to the surface
// (f . D g = 2 G - 2 lambda = 0), so no plastic flow brings a triaxial
// trial stress back to the surface. The return ends the run with its own
// stop, naming the point, not a floating-point trap.
TEST_F(Plastic, FlowThatLeavesTheYieldFunctionUnchangedStopsTheRun) {
  const char* texts[] = {"ECUAD", "ECUAE", "ECUAF"};
  for (int k = 0; k < 3; ++k) {
    SetUp();
    const double e = 10000.0, nu = 0.25, pi = 3.141592653589793;
    isotropicD(e, nu, D);
    prop(1) = e;
    prop(2) = nu;
    prop(7) = 100.0;
    prop(8) = 1, prop(9) = 1, prop(10) = 1, prop(11) = 0, prop(12) = 1;
    prop(20) = 3.0;
    prop(26) = 0.0;
    cmod->FLXCRIT(1) = cmod->POTSCH(1) = 3;
    cmod->TYPEFLUX(1) = 1;
    cmod->NMATX_M(1) = 1;
    cmod->TOLER = 1.0;
    cmod->INTVAR(2) = cmod->INTVAR(3) = pi / 6;
    cmod->INTVAR(4) = 100.0;
    // Confinement 71.25, axial stress 315.625 (3 sigma_1 - sigma_3 = 101.875),
    // with the rounding of a hexahedron's Gauss point.
    double trial[6] = {-71.250000000000924, -71.250000000000924,     -3.7947076036992655e-15,
                       -315.62500000000068, -9.2157184661267877e-16, -3.2526065174565133e-15},
           sg[6];
    std::copy(trial, trial + 6, sg);
    const std::string report = expectStop([&] {
      kLaws[k].law(trial, strap, F, detf, dvolu, D, I6, I6, I6, damnum, disinc, sg, tangent, cmod->INTVAR(9));
    });
    EXPECT_NE(report.find(std::string("DETENIDO EN -") + texts[k] + "- "), std::string::npos) << report;
    EXPECT_NE(report.find("0.1700E+02     0.3000E+01"), std::string::npos) << report;
    // The implicit returns see the tangent flow at their first pass; the
    // explicit one never moves and gives up after its 60 corrections.
    EXPECT_EQ(report.find("NO FLOW REACHES THE SURFACE") != std::string::npos, k != 1) << report;
  }
}

}  // namespace

namespace {

// Lubliner-Oller (R 10, alpha 0.12, gamma 3, perfectly plastic) in simple
// shear with the normal stresses held at 0, the normal strains found by
// Newton on the law's own tangent: the stress turns to pure shear on the
// surface, tau = fc (1 - alpha) / (sqrt 3 + beta), and stays there. With
// nu = 0 the trials of the first plastic steps fall near the corner of the
// two largest principal stresses. The algorithmic tangent gives Newton its
// quadratic rate (3 iterations to 1e-9 fc, where the continuum one takes
// 5).
TEST_F(Plastic, LublinerOllerShearWithFreeNormalStressesHoldsItsPlateau) {
  const double E = 70000, fc = 100, alpha = 0.12, beta = (1 - alpha) * 10 - 1 - alpha;
  const double tau = fc * (1 - alpha) / (std::sqrt(3.0) + beta);
  for (int nmatx : {1, 2})
    for (double nu : {0.0, 0.3})
      for (const LawCase& lc : {kLaws[0], kLaws[2]}) {
        SetUp();
        card(E, nu, fc);
        cmod->FLXCRIT(1) = cmod->POTSCH(1) = 5;
        cmod->NMATX_M(1) = nmatx;
        prop(20) = prop(26) = 10.0;
        prop(23) = prop(27) = alpha;
        prop(24) = prop(28) = 3.0;
        cmod->INTVAR(4) = fc;
        const double G = E / (2 * (1 + nu));
        const std::string where =
            std::string("law ") + lc.name + " NMATX " + std::to_string(nmatx) + " nu " + std::to_string(nu);
        double eps[6] = {}, most = 0;
        for (int step = 1; step <= 12; ++step) {
          eps[2] = step * 0.25 * tau / G;  // yield at step 4
          const double keep[6] = {strap[0], strap[1], strap[2], strap[3], strap[4], strap[5]};
          const double k0 = cmod->INTVAR(1), k4 = cmod->INTVAR(4);
          std::vector<double> s;
          int it = 0;
          for (;; ++it) {
            std::copy(keep, keep + 6, strap);
            cmod->INTVAR(1) = k0, cmod->INTVAR(4) = k4;
            s = at(lc.law, eps);
            const int nrm[3] = {0, 1, 3};
            double worst = 0, A[9], r[3];
            for (int a = 0; a < 3; ++a) {
              r[a] = -s[nrm[a]];
              worst = std::max(worst, std::fabs(s[nrm[a]]));
              for (int b = 0; b < 3; ++b) A[a + 3 * b] = tangent[nrm[a] + 6 * nrm[b]];
            }
            if (worst <= 1e-9 * fc || it == 40) break;
            // Cramer's rule for the normal strains' correction.
            auto det = [](const double* M) {
              return M[0] * (M[4] * M[8] - M[7] * M[5]) - M[3] * (M[1] * M[8] - M[7] * M[2]) +
                     M[6] * (M[1] * M[5] - M[4] * M[2]);
            };
            const double d = det(A);
            for (int a = 0; a < 3; ++a) {
              double Ma[9];
              std::copy(A, A + 9, Ma);
              for (int b = 0; b < 3; ++b) Ma[b + 3 * a] = r[b];
              eps[nrm[a]] += det(Ma) / d;
            }
          }
          ASSERT_LT(it, 40) << where << " step " << step;
          most = std::max(most, double(it));
          const double want = std::min(step * 0.25, 1.0) * tau;
          EXPECT_NEAR(s[2], want, 1e-7 * fc) << where << " step " << step;
          for (int i : {4, 5}) EXPECT_NEAR(s[i], 0.0, 1e-9 * fc) << where;
        }
        if (nmatx == 2) {
          EXPECT_LE(most, 4) << where;
        }
      }
}

}  // namespace

namespace {

// A stress on the Lubliner-Oller surface 5 degrees off its corner (where a
// shear step of nu 0 lands), the trial 10 % past it: the largest principal
// stress 2.71 is the law's, not the corner's angle's -1.21 (which would value
// the trial at 79 and take the step as elastic). Every law returns it to the
// surface.
TEST_F(Plastic, LublinerOllerTrialPastTheSurfaceNearItsCornerIsPlastic) {
  const double E = 70000, s0 = 100,
               on[6] = {
                   -37.569792927840695, -37.569792927840695, 40.279541488147899, -5.3481006726885161, 0, 0};
  ASSERT_NEAR(lublinerOller(on), s0, 1e-9);
  for (const LawCase& lc : kLaws) {
    SetUp();
    card(E, 0.0, s0);
    cmod->FLXCRIT(1) = cmod->POTSCH(1) = 5;
    prop(20) = prop(26) = 10.0;
    prop(23) = prop(27) = 0.12;
    prop(24) = prop(28) = 3.0;
    cmod->INTVAR(4) = s0;
    double eps[6];
    for (int i = 0; i < 6; ++i) eps[i] = 1.1 * on[i] / (i == 2 || i > 3 ? E / 2 : E);
    const std::vector<double> s = at(lc.law, eps);
    EXPECT_EQ(cmod->INTVAR(9), 0.0) << lc.name;  // plastic
    EXPECT_NEAR(lublinerOller(s.data()), s0, 1e-8 * s0) << lc.name;
  }
}

}  // namespace

namespace {

// A Drucker-Prager point of 30 degrees, associated, whose yield stress grows
// as s0 + h kappa^w (w = slot 10 over the ratio slot 20: linear, or the power
// of the cone's own ratio, infinitely steep at yield), on principal-axis
// strain paths. The deviator keeps its direction, so the return is scalar in
// the multiplier dl (kappa grows by dl, sigma . b being F):
//   C2 q_tr + 3 C1 p_tr - dl (G C2^2 + 9 Kb C1^2) = s0 + h (kappa + dl)^w,
// q = q_tr - G C2 dl, p = p_tr - 3 Kb C1 dl; solved here by bisection.
TEST_F(Plastic, DruckerPragerHardeningPathsMeetTheirScalarReturn) {
  const double E = 70000, nu = 0.3, s0 = 100, h = 10000, pi = 3.141592653589793;
  const double s = 0.5, R = (3 + s) / (3 - 3 * s), C2 = (3 - s) * std::sqrt(3.0) / (3 - 3 * s),
               C1 = 2 * C2 * s / ((3 - s) * std::sqrt(3.0));
  const double G = E / (2 * (1 + nu)), Kb = E / (3 * (1 - 2 * nu)), ey = s0 / E;
  struct Path {
    const char* name;
    std::vector<std::vector<double>> steps;  // xx, yy, zz and the xy shear, in yield strains
  };
  const Path paths[] = {
      {"shear", {{0, 0, 0, 1.5}, {0, 0, 0, 3}, {0, 0, 0, 10}}},
      {"tension", {{0.6, -0.2, -0.2, 0}, {1.5, -0.6, -0.6, 0}}},
      {"compression", {{-1.5, 0.3, 0.3, 0}, {-4, 1, 1, 0}}},
      {"triaxial", {{-0.5, -0.5, -0.5, 0}, {-0.5, -0.5, -6, 0}}},
      {"reversal", {{0, 0, 0, 3}, {0, 0, 0, -3}}},
  };
  for (double w : {1.0, 1.0 / R})
    for (const Path& path : paths)
      for (const LawCase& lc : {kLaws[0], kLaws[2]}) {
        SetUp();
        card(E, nu, s0);
        cmod->FLXCRIT(1) = cmod->POTSCH(1) = 4;
        cmod->INTVAR(2) = cmod->INTVAR(3) = pi / 6;
        cmod->INTVAR(4) = s0;
        prop(20) = prop(26) = R;
        prop(10) = w * R;
        prop(11) = h;
        double ep[6] = {}, kappa = 0;
        for (std::size_t k = 0; k < path.steps.size(); ++k) {
          const std::vector<double>& st = path.steps[k];
          const double e[6] = {st[0] * ey, st[1] * ey, st[3] * ey, st[2] * ey, 0, 0};
          double tr[6], dev[6];
          const double ev = e[0] + e[1] + e[3] - ep[0] - ep[1] - ep[3];
          for (int i = 0; i < 6; ++i) {
            const bool normal = i == 0 || i == 1 || i == 3;
            tr[i] = normal ? (Kb - 2 * G / 3) * ev + 2 * G * (e[i] - ep[i]) : G * (e[i] - ep[i]);
          }
          const double p = (tr[0] + tr[1] + tr[3]) / 3;
          double J2 = 0;
          for (int i = 0; i < 6; ++i) {
            const bool normal = i == 0 || i == 1 || i == 3;
            dev[i] = tr[i] - (normal ? p : 0);
            J2 += (normal ? 0.5 : 1.0) * dev[i] * dev[i];
          }
          const double q = std::sqrt(J2), K = s0 + h * std::pow(kappa, w);
          double dl = 0;
          if (C2 * q + 3 * C1 * p > K) {
            double lo = 0, hi = q / (G * C2);
            for (int it = 0; it < 200; ++it) {
              const double x = 0.5 * (lo + hi);
              const double r = C2 * q + 3 * C1 * p - x * (G * C2 * C2 + 9 * Kb * C1 * C1) -
                               (s0 + h * std::pow(kappa + x, w));
              (r > 0 ? lo : hi) = x;
            }
            dl = 0.5 * (lo + hi);
          }
          const double shrink = 1 - G * C2 * dl / q, pn = p - 3 * Kb * C1 * dl;
          const std::string where = std::string("law ") + lc.name + " " + path.name + " w " +
                                    std::to_string(w) + " step " + std::to_string(k + 1);
          std::vector<double> sg;
          try {
            sg = at(lc.law, e);
          } catch (const rt::RunStop&) {
            ADD_FAILURE() << where << ": the return stopped";
            break;
          }
          for (int i = 0; i < 6; ++i) {
            const bool normal = i == 0 || i == 1 || i == 3;
            EXPECT_NEAR(sg[i], dev[i] * shrink + (normal ? pn : 0), 1e-7 * s0) << where << " component " << i;
            // b = C1 (1, 1, 1) + C2 dev / (2 q), engineering shears doubled
            ep[i] += dl * (normal ? C1 + C2 * dev[i] / (2 * q) : C2 * dev[i] / q);
          }
          kappa += dl;
        }
      }
}

}  // namespace

namespace {

// Principal-axis strain paths of a Mohr-Coulomb point (30 degrees, R = 3,
// associated) against the return of F = R s1 - s3 in principal stresses: one
// face, or the edge where the face's return would cross into the next
// sextant. The threshold grows by h times the multipliers' sum.
struct MohrCoulombPath {
  double R, K0, h, G, L;
  double ep[3] = {}, kappa = 0;
  // Stress of total principal strains e (axis order).
  std::vector<double> strainTo(const double* e) {
    double s[3];
    const double tr = (e[0] - ep[0]) + (e[1] - ep[1]) + (e[2] - ep[2]);
    for (int i = 0; i < 3; ++i) s[i] = L * tr + 2 * G * (e[i] - ep[i]);
    int o[3] = {0, 1, 2};
    std::sort(o, o + 3, [&](int a, int b) { return s[a] > s[b]; });
    const double K = K0 + h * kappa;
    auto dot = [&](const double* f) { return f[0] * s[o[0]] + f[1] * s[o[1]] + f[2] * s[o[2]]; };
    auto D = [&](const double* g, double* Dg) {
      for (int i = 0; i < 3; ++i) Dg[i] = L * (g[0] + g[1] + g[2]) + 2 * G * g[i];
    };
    const double fa[3] = {R, 0, -1};
    double Da[3], Db[3];
    D(fa, Da);
    auto fD = [](const double* f, const double* Dg) { return f[0] * Dg[0] + f[1] * Dg[1] + f[2] * Dg[2]; };
    double la = (dot(fa) - K) / (fD(fa, Da) + h), lb = 0;
    std::vector<double> out(s, s + 3);
    if (la <= 0) return out;
    double n[3];
    for (int i = 0; i < 3; ++i) n[i] = s[o[i]] - la * Da[i];
    double fb[3] = {R, 0, -1};
    const bool upper = n[1] > n[0], lower = n[2] > n[1];
    if (upper) fb[0] = 0, fb[1] = R;
    if (lower) fb[1] = -1, fb[2] = 0;
    if (upper || lower) {
      D(fb, Db);
      const double m00 = fD(fa, Da) + h, m01 = fD(fa, Db) + h, m10 = fD(fb, Da) + h, m11 = fD(fb, Db) + h;
      const double ra = dot(fa) - K, rb = dot(fb) - K, det = m00 * m11 - m01 * m10;
      la = (m11 * ra - m01 * rb) / det, lb = (m00 * rb - m10 * ra) / det;
    } else {
      for (double& x : Db) x = 0;
    }
    for (int i = 0; i < 3; ++i) {
      out[o[i]] = s[o[i]] - la * Da[i] - lb * Db[i];
      ep[o[i]] += la * fa[i] + lb * fb[i];
    }
    kappa += la + lb;
    return out;
  }
};

TEST_F(Plastic, MohrCoulombPrincipalPathsMeetTheFaceAndEdgeReturns) {
  const double E = 200000, nu = 0.3, fc = 200, R = 3, ey = fc / E;
  const double G = E / (2 * (1 + nu)), L = E * nu / ((1 + nu) * (1 - 2 * nu));
  struct Path {
    const char* name;
    std::vector<std::vector<double>> steps;  // principal strains in yield strains
  };
  const Path paths[] = {
      {"tension", {{0.5, -0.15, -0.15}, {1.5, -0.6, -0.6}}},
      {"compression", {{-0.8, 0.24, 0.24}, {-3, 0.9, 0.9}}},
      {"shear", {{2, 0, -2}}},
      {"near the edge", {{2, 1.6, -2}, {2, 1.2, -2}, {2, 1.9, -2.5}}},
      {"near the other edge", {{2, -1.7, -2}, {3, -2.3, -2.6}}},
      {"onto the other edge's degree", {{1.0286, -0.0638, -0.3013}}},
      {"triaxial", {{-0.4, -0.4, -0.4}, {-0.4, -0.4, -4}}},
      {"reversal", {{2, 1.6, -2}, {-2, -1.6, 2}}},
  };
  for (double h : {0.0, 20000.0})
    for (const Path& p : paths)
      for (const LawCase& lc : {kLaws[0], kLaws[2]}) {
        SetUp();
        mohrCoulomb(E, nu, fc, R, h);
        MohrCoulombPath mc{R, fc, h, G, L};
        for (std::size_t k = 0; k < p.steps.size(); ++k) {
          const std::string where = std::string("law ") + lc.name + " " + p.name + " h " + std::to_string(h) +
                                    " step " + std::to_string(k + 1);
          double e[3];
          for (int i = 0; i < 3; ++i) e[i] = p.steps[k][i] * ey;
          const std::vector<double> want = mc.strainTo(e);
          const double eps[6] = {e[0], e[1], 0, e[2], 0, 0};
          std::vector<double> st;
          try {
            st = at(lc.law, eps);
          } catch (const rt::RunStop&) {
            ADD_FAILURE() << where << ": the return stopped";
            break;
          }
          EXPECT_NEAR(st[0], want[0], 1e-7 * fc) << where;
          EXPECT_NEAR(st[1], want[1], 1e-7 * fc) << where;
          EXPECT_NEAR(st[3], want[2], 1e-7 * fc) << where;
        }
      }
}

// The tangent of a Mohr-Coulomb point is the derivative of its return on a
// face, beside an edge, on either edge and in the triaxial edge: a central
// difference of the stress from a virgin state, in turned axes so that the
// spin of the principal axes counts too.
TEST_F(Plastic, MohrCoulombTangentIsTheDerivativeOfItsReturn) {
  const double E = 200000, nu = 0.3, fc = 200, R = 3, ey = fc / E;
  struct Case {
    const char* name;
    double e[3];  // principal strains in yield strains
  };
  const Case cases[] = {{"face", {2, 0, -2}},
                        {"beside the edge", {2, 1.6, -2}},
                        {"edge", {2, 1.9, -2.5}},
                        {"other edge", {3, -2.3, -2.6}},
                        {"the other edge's degree", {1.0286, -0.0638, -0.3013}},
                        {"triaxial", {-0.4, -0.4, -4}}};
  // Principal axes turned by a rotation about (1, 2, 3).
  const double c = std::cos(0.7), sn = std::sin(0.7), n0 = 1 / std::sqrt(14.0);
  const double u[3] = {n0, 2 * n0, 3 * n0};
  double Q[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int k = 3 - i - j;
      const double cross = i == j ? 0 : ((j - i + 3) % 3 == 1 ? -1 : 1) * u[k];
      Q[i][j] = (i == j ? c : 0) + (1 - c) * u[i] * u[j] + sn * cross;
    }
  constexpr int row[6] = {0, 1, 0, 2, 0, 1}, col[6] = {0, 1, 1, 2, 2, 2};
  for (double h : {0.0, 20000.0})
    for (const LawCase& lc : {kLaws[0], kLaws[2]})
      for (const Case& cs : cases) {
        const std::string where = std::string("law ") + lc.name + " " + cs.name + " h " + std::to_string(h);
        auto fresh = [&] {
          SetUp();
          mohrCoulomb(E, nu, fc, R, h);
        };
        double eps[6];
        for (int k = 0; k < 6; ++k) {
          double v = 0;
          for (int i = 0; i < 3; ++i) v += Q[row[k]][i] * cs.e[i] * ey * Q[col[k]][i];
          eps[k] = row[k] == col[k] ? v : 2 * v;
        }
        fresh();
        at(lc.law, eps);
        double T[36];
        std::copy(tangent, tangent + 36, T);
        const double d = 1e-7 * ey;
        for (int j = 0; j < 6; ++j) {
          double ep[6], em[6];
          std::copy(eps, eps + 6, ep);
          std::copy(eps, eps + 6, em);
          ep[j] += d, em[j] -= d;
          fresh();
          const std::vector<double> sp = at(lc.law, ep);
          fresh();
          const std::vector<double> sm = at(lc.law, em);
          for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(T[i + 6 * j], (sp[i] - sm[i]) / (2 * d), 1e-4 * E) << where << " " << i << "," << j;
        }
      }
}

}  // namespace
