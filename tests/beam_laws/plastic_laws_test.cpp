// The implicit return mapping (law 8) against the closed-form radial return
// of von Mises plasticity with linear hardening, and its consistent tangent
// against central differences.
#include <vector>

#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

constexpr double E = 1000.0, NU = 0.25, S0 = 10.0, H = 100.0;
constexpr double G = E / (2.0 * (1.0 + NU));

struct PlasticLaw : LawFixture {
  Mat6 D = isotropic(E, NU);
  void SetUp() override {
    LawFixture::SetUp();
    codes(2, 2, 8, 2, 3, 0);
    P(1) = E;
    P(2) = NU;
    P(7) = S0;
    // single power-law curve S0 + C (a x)^Q with Q = 1: linear hardening H
    P(8) = 1.0;
    P(9) = 1.0;
    P(10) = 1.0;
    P(20) = P(26) = 1.0;
    P(11) = H;
    P(12) = 1.0;
  }
};

// Accepted state of one point: the record's state words and plastic strain.
struct State {
  std::array<double, 12> EBASE{};
  Vec6 STRAP{};
};

State fresh() {
  State s;
  s.EBASE[3] = S0;
  s.EBASE[8] = 1.0;
  s.EBASE[10] = 1.0;
  return s;
}

// One call of law 8 from the accepted state `s` at total strain `eps`.
struct Result {
  Vec6 stress{};
  double slotv[36] = {};
  double tanflg = 0.0;
  State next;
};

// One call of law 8 (or of law 10, its twin with difference quotients).
Result runLaw8(const Mat6& D, const State& s, const Vec6& eps, int law = 8) {
  Result r;
  r.next = s;
  mdl.NTINT(1) = law;
  Vec6 ee{};
  for (int i = 0; i < 6; ++i) ee[i] = eps[i] - s.STRAP[i];
  Vec6 sigma = times(D, ee), sgtot = sigma, deepp{};
  double F0[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Mat6 I = identity();
  for (int k = 0; k < 36; ++k) r.slotv[k] = -1.0;  // a tangent left unwritten shows
  if (law == 9) {
    ECUAE_B3D(sigma.data(), r.next.STRAP.data(), r.next.EBASE.data(), r.tanflg, D.data(), sgtot.data(), 1.0,
              r.slotv, deepp.data(), I.data(), I.data(), I.data(), eps.data(), F0);
    r.stress = sgtot;
    return r;
  }
  auto lawFn = law == 8 ? ECUAD_B3D : ECUAF_B3D;
  lawFn(sigma.data(), r.next.STRAP.data(), r.next.EBASE.data(), r.tanflg, D.data(), sgtot.data(), 1.0,
        r.slotv, deepp.data(), I.data(), I.data(), I.data(), eps.data(), F0);
  r.stress = sgtot;
  return r;
}

// Closed form: radial return of von Mises with linear isotropic hardening.
struct Radial {
  Vec6 STRAP{};
  double kappa = 0.0;
  Vec6 step(const Mat6& D, const Vec6& eps) {
    Vec6 ee{};
    for (int i = 0; i < 6; ++i) ee[i] = eps[i] - STRAP[i];
    Vec6 s = times(D, ee);
    const double p = (s[0] + s[1] + s[3]) / 3.0;
    Vec6 dev = s;
    for (int i : {0, 1, 3}) dev[i] -= p;
    const double J2 = 0.5 * (dev[0] * dev[0] + dev[1] * dev[1] + dev[3] * dev[3]) + dev[2] * dev[2] +
                      dev[4] * dev[4] + dev[5] * dev[5];
    const double q = std::sqrt(3.0 * J2), sy = S0 + H * kappa;
    if (q <= sy) return s;
    const double dk = (q - sy) / (3.0 * G + H);
    kappa += dk;
    for (int i = 0; i < 6; ++i) {
      const double n = 1.5 * dev[i] / q * (i == 2 || i == 4 || i == 5 ? 2.0 : 1.0);
      STRAP[i] += dk * n;
      s[i] = (i == 0 || i == 1 || i == 3 ? p : 0.0) + dev[i] * (1.0 - 3.0 * G * dk / q);
    }
    return s;
  }
};

// Loading, unloading and reverse loading along two strain directions.
TEST_F(PlasticLaw, UniaxialAndShearPathsFollowTheRadialReturn) {
  const std::vector<double> amplitude = {0.005, 0.01, 0.02, 0.03, 0.04, 0.03, 0.0, -0.02, -0.04, -0.05, 0.0};
  const std::vector<Vec6> directions = {{1, 0, 0, 0, 0, 0}, {1, 0, 0.6, 0, -0.8, 0.3}};
  // law 9 corrects explicitly: from the trial state of von Mises its first
  // correction is the radial return
  for (int law : {8, 10, 9})
    for (const Vec6& dir : directions) {
      State s = fresh();
      Radial ref;
      int plastic = 0, elastic = 0;
      for (double a : amplitude) {
        Vec6 eps{};
        for (int i = 0; i < 6; ++i) eps[i] = a * dir[i];
        const Result r = runLaw8(D, s, eps, law);
        const Vec6 want = ref.step(D, eps);
        for (int i = 0; i < 6; ++i)
          EXPECT_NEAR(r.stress[i], want[i], 2e-6 * S0) << "amplitude " << a << " entry " << i;
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(r.next.STRAP[i], ref.STRAP[i], 1e-9);
        // the threshold follows the equivalent plastic strain
        EXPECT_NEAR(r.next.EBASE[3], S0 + H * ref.kappa, 1e-6 * S0);
        (r.tanflg == 0.0 ? plastic : elastic)++;
        s = r.next;
      }
      EXPECT_GT(plastic, 3);
      EXPECT_GT(elastic, 1);  // the unloading steps
    }
}

// Law 1 keeps the second and fourth stress entries at zero: with no Poisson
// effect its xx response is that of a bar, sigma = sy + H ep with the plastic
// strain increment (sigma_trial - sy) / (E + H).
TEST_F(PlasticLaw, LawOneFollowsTheBarUnderUniaxialStress) {
  const Mat6 Dbar = isotropic(E, 0.0);
  mdl.NTINT(1) = 1;
  State s = fresh();
  double ep = 0.0, kappa = 0.0;
  for (double a : {0.005, 0.02, 0.04, 0.02, -0.01, -0.04, 0.0}) {
    const Vec6 eps = {a, 0, 0, 0, 0, 0};
    Vec6 ee{};
    for (int i = 0; i < 6; ++i) ee[i] = eps[i] - s.STRAP[i];
    Vec6 sigma = times(Dbar, ee), desig{}, sgtot = sigma, deepp{};
    double tanflg = 0.0, slotv[36] = {};
    ECUAA_B3D(sigma.data(), desig.data(), eps.data(), s.STRAP.data(), s.EBASE.data(), tanflg, Dbar.data(),
              sgtot.data(), 1.0, slotv, deepp.data(), I.data(), I.data(), I.data(), F0);
    double trial = E * (a - ep), want = trial;
    const double sy = S0 + H * kappa;
    if (std::fabs(trial) > sy) {
      const double dk = (std::fabs(trial) - sy) / (E + H);
      kappa += dk;
      ep += trial > 0 ? dk : -dk;
      want = (trial > 0 ? 1.0 : -1.0) * (S0 + H * kappa);
    }
    // converged within the band TOLER 1e-4 of the threshold
    EXPECT_NEAR(sgtot[0], want, 1e-5 * S0) << "at " << a;
    EXPECT_NEAR(s.STRAP[0], ep, 1e-8) << "at " << a;
    EXPECT_EQ(sgtot[1], 0.0);
    EXPECT_EQ(sgtot[3], 0.0);
  }
}

// Law 2 integrates forward in sub-increments: along a radial path (first
// yield, continued loading, unloading, reloading from inside the surface)
// its explicit steps are exact for linear hardening.
TEST_F(PlasticLaw, LawTwoSubIncrementsFollowTheRadialReturnOnARadialPath) {
  mdl.NTINT(1) = 2;
  State s = fresh();
  Radial ref;
  Vec6 stress{};
  double seqpr = 0.0;
  for (double a : {0.01, 0.02, 0.03, 0.02, 0.035, 0.05}) {
    const Vec6 eps = {a, 0, 0, 0, 0, 0};
    Vec6 ee{};
    for (int i = 0; i < 6; ++i) ee[i] = eps[i] - s.STRAP[i];
    Vec6 sigma = times(D, ee), desig{}, sgtot{}, deepp{};
    for (int i = 0; i < 6; ++i) desig[i] = sigma[i] - stress[i];
    double tanflg = 0.0, slotv[36] = {};
    ECUAB_B3D(sigma.data(), desig.data(), eps.data(), s.STRAP.data(), stress.data(), s.EBASE.data(), tanflg,
              D.data(), sgtot.data(), 1.0, slotv, seqpr, deepp.data(), I.data(), I.data(), I.data(), F0);
    const Vec6 want = ref.step(D, eps);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(sgtot[i], want[i], 1e-9 * S0) << "at " << a << " entry " << i;
    EXPECT_NEAR(s.STRAP[0], ref.STRAP[0], 1e-12) << "at " << a;
    stress = sgtot;
  }
}

TEST_F(PlasticLaw, ElasticStepKeepsTrialStressAndRecordTangent) {
  const Result r = runLaw8(D, fresh(), {0.005, 0, 0, 0, 0, 0});
  EXPECT_EQ(r.tanflg, 1.0);
  const Vec6 want = times(D, {0.005, 0, 0, 0, 0, 0});
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r.stress[i], want[i]);
  EXPECT_EQ(r.slotv[0], -1.0);  // the record's tangent is the one the dispatcher put there
  EXPECT_DOUBLE_EQ(lb3.DISIP, 0.0);
}

// The consistent tangent is the derivative of the returned stress, also in
// the xz and yz shear entries.
// (Law 10 differentiates the potential by forward differences of relative
// step 2e-4: its tangent carries an error of that order.)
TEST_F(PlasticLaw, ConsistentTangentMatchesCentralDifferences) {
  for (const auto& [law, tol] : std::vector<std::pair<int, double>>{{8, 2e-4}, {10, 2e-3}}) {
    State s = fresh();
    s = runLaw8(D, s, {0.02, 0, 0.01, 0, -0.015, 0.005}, law).next;
    const Vec6 eps = {0.03, -0.002, 0.012, 0.001, -0.02, 0.008};
    const Result r = runLaw8(D, s, eps, law);
    ASSERT_EQ(r.tanflg, 0.0);
    const double h = 1e-7;
    for (int j = 0; j < 6; ++j) {
      Vec6 a = eps, b = eps;
      a[j] += h;
      b[j] -= h;
      const Vec6 sa = runLaw8(D, s, a, law).stress, sb = runLaw8(D, s, b, law).stress;
      for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(slot(r.slotv, i, j), (sa[i] - sb[i]) / (2 * h), tol * E)
            << "law " << law << " entry " << i << "," << j;
    }
  }
}

TEST_F(PlasticLaw, DissipationIsThePlasticWorkOfTheStep) {
  State s = fresh();
  const Vec6 eps = {0.04, 0, 0, 0, 0, 0};
  const Result r = runLaw8(D, s, eps);
  double w = 0.0;
  for (int i = 0; i < 6; ++i) w += r.stress[i] * (r.next.STRAP[i] - s.STRAP[i]);
  EXPECT_GT(w, 0.0);
  EXPECT_NEAR(lb3.DISIP, w, 1e-12 * w);
  // plastic work of von Mises: the equivalent stress times the equivalent plastic strain
  EXPECT_NEAR(w, r.next.EBASE[3] * (r.next.EBASE[0] - s.EBASE[0]), 1e-6 * w);
}

// Second derivatives of sqrt(3 J2) against differences of its gradient.
TEST_F(PlasticLaw, PotentialHessianMatchesDifferencesOfTheGradient) {
  const Vec6 sig = {12, -3, 4, 5, -6, 2};
  auto grad = [](const Vec6& s, double& f) {
    Vec6 g{}, dev{};
    double p, j2 = 0, j3, sq, smax = 0, th, dc, dp, an = 0;
    PLINVA_B3D(s.data(), 0.0, 0.0, p, j2, j3, dev.data(), sq, smax, th, dc, dp, f, 0.0, g.data(), nullptr);
    PLYIEL_B3D(g.data(), 0.0, 2, 1.0, 0.0, 0.0, 0.0, j2, dev.data(), sq, smax, th, an, nullptr);
    return g;
  };
  double f = 0.0;
  const Vec6 g = grad(sig, f);
  double DER[36];
  for (double& x : DER) x = 7.0;  // the routine must set every entry it is asked for
  PLY2DERI_B3D(f, g.data(), DER);
  const double h = 1e-6;
  for (int j = 0; j < 6; ++j) {
    Vec6 a = sig, b = sig;
    a[j] += h;
    b[j] -= h;
    double fa, fb;
    const Vec6 ga = grad(a, fa), gb = grad(b, fb);
    for (int i = 0; i < 6; ++i) {
      // the gradient carries doubled shears, the stress tensor shears: the
      // Hessian of the potential in those variables
      const double fd = (ga[i] - gb[i]) / (2 * h);
      EXPECT_NEAR(DER[i + 6 * j], fd, 1e-6) << i << "," << j;
    }
  }
}

TEST_F(PlasticLaw, PassLimitStopsTheRunWithTheTrace) {
  mdl.NOUTP(4) = 1;
  // softening steeper than the shear stiffness: no stress on the surface
  P(11) = -1500.0;
  std::string msg;
  try {
    runLaw8(D, fresh(), {0.04, 0, 0, 0, 0, 0});
    ADD_FAILURE() << "the run did not stop";
  } catch (const rt::RunStop& s) {
    msg = s.message;
  }
  EXPECT_NE(msg.find("element 3"), std::string::npos) << msg;
  const std::string listing = testsupport::readFile("fort.2");
  EXPECT_NE(listing.find("## NO HAY CONVERGENCIA - INTEGRA. ECUA. CONSTITUTIVA"), std::string::npos);
  EXPECT_NE(listing.find(" NKONT= 59"), std::string::npos) << listing;
  EXPECT_NE(listing.find("DETENIDO EN -ECUAD-"), std::string::npos);
}

}  // namespace
}  // namespace zelk::testlaws
