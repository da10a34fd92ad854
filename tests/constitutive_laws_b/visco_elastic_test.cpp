// Visco-elastic laws against the closed forms of the standard solid
// (relaxation and creep) and of the Kelvin-Voigt solid (creep and its
// dissipated energy), at steps small and large against the time constant.
#include <cmath>
#include <string>
#include <vector>

#include "constitutive/laws/laws.h"
#include "law_point.h"

using namespace zelk;
using namespace zelk::lawtest;

namespace {

struct Visco : LawPoint {
  double D[36];
  void SetUp() override {
    LawPoint::SetUp();
    isotropicD(200.0, 0.25, D);
  }
  // One step of the standard solid from the stored stress sg0 at strain e0
  // to strain e1 over dt.
  std::vector<double> solidStep(const std::vector<double>& sg0, const std::vector<double>& e0,
                                const std::vector<double>& e1, double dt, double rho, double tau) {
    cmod->DTIME = dt;
    std::vector<double> sgold = sg0, strat = e1, stran(6), out(6);
    for (int i = 0; i < 6; ++i) stran[i] = e1[i] - e0[i];
    double flag = 0.0;
    VISCOE(sgold.data(), strat.data(), stran.data(), D, rho, tau, flag, out.data());
    EXPECT_EQ(flag, 1.0);
    return out;
  }
  std::vector<double> elastic(const std::vector<double>& e, double f = 1.0) {
    std::vector<double> s(6, 0.0);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) s[i] += f * D[i + 6 * j] * e[j];
    return s;
  }
};

const double kSteps[] = {0.1, 1.0, 4.0};  // dt / tau

// A strain applied at once and held: sigma(t) = D eps (1 + rho e^(-t/tau))/(1 + rho).
TEST_F(Visco, StandardSolidRelaxesAlongTheExponential) {
  const double tau = 2.0;
  const std::vector<double> zero(6, 0.0), eps = {1e-3, -4e-4, 6e-4, 2e-4, -3e-4, 5e-4};
  for (double rho : {1.0, 3.0})
    for (double r : kSteps) {
      std::vector<double> sg = solidStep(zero, zero, eps, 0.0, rho, tau);  // instantaneous response
      const std::vector<double> inst = elastic(eps);
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(sg[i], inst[i], 1e-12);
      const double dt = r * tau;
      for (int k = 1; k * dt <= 12 * tau; ++k) {
        sg = solidStep(sg, eps, eps, dt, rho, tau);
        const std::vector<double> want = elastic(eps, (1 + rho * std::exp(-k * dt / tau)) / (1 + rho));
        for (int i = 0; i < 6; ++i)
          EXPECT_NEAR(sg[i], want[i], 1e-10 * std::fabs(inst[0]))
              << "rho " << rho << " dt/tau " << r << " k " << k;
      }
    }
}

TEST_F(Visco, StandardSolidRefusesARelaxationTimeThatIsNotPositive) {
  const std::vector<double> e(6, 1e-3);
  for (double tau : {0.0, -1.0}) {
    const std::string report = expectStop([&] { solidStep(e, e, e, 0.1, 1.0, tau); });
    EXPECT_NE(report.find(" >>> VISCOE: RELAXATION TIME OF THE MATERIAL NOT POSITIVE"), std::string::npos)
        << report;
    EXPECT_NE(report.find("0.1000E+01"), std::string::npos) << report;  // the material number
  }
}

// A hydrostatic stress s0 applied at once and held: the strain creeps as
// eps(t) = s0/k ((1 + rho) - rho e^(-t/((1+rho) tau))). Each step finds the
// strain that keeps the stress (the law is affine in the strain).
TEST_F(Visco, StandardSolidCreepsToTheLongTermCompliance) {
  const double tau = 1.5, rho = 1.0, s0 = 3.0;
  const std::vector<double> hyd = {1, 1, 0, 1, 0, 0};
  const double k = elastic(hyd)[0];  // stress per unit hydrostatic strain
  auto scaled = [&](double e) {
    std::vector<double> v(6);
    for (int i = 0; i < 6; ++i) v[i] = e * hyd[i];
    return v;
  };
  for (double r : kSteps) {
    const double dt = r * tau;
    double e = s0 / k;
    std::vector<double> sg = solidStep(scaled(0), scaled(0), scaled(e), 0.0, rho, tau);
    EXPECT_NEAR(sg[0], s0, 1e-12);
    double worst = 0.0;
    for (int n = 1; n * dt <= 60 * tau; ++n) {
      const double a = solidStep(sg, scaled(e), scaled(e), dt, rho, tau)[0];
      const double b = solidStep(sg, scaled(e), scaled(e + 1e-3), dt, rho, tau)[0];
      const double e1 = e + 1e-3 * (s0 - a) / (b - a);
      sg = solidStep(sg, scaled(e), scaled(e1), dt, rho, tau);
      e = e1;
      EXPECT_NEAR(sg[0], s0, 1e-9);
      const double exact = s0 / k * ((1 + rho) - rho * std::exp(-n * dt / ((1 + rho) * tau)));
      worst = std::max(worst, std::fabs(e - exact) / (rho * s0 / k));
    }
    // The trapezoidal strain term is second order: a fine step follows the
    // curve to a few parts in a thousand of the creep strain.
    if (r < 0.5) {
      EXPECT_LT(worst, 3e-3);
    }
    EXPECT_NEAR(e, (1 + rho) * s0 / k, 1e-9 * s0 / k) << "dt/tau " << r;
  }
}

TEST_F(Visco, StandardSolidWithoutTimeOrRelaxationIsElastic) {
  const std::vector<double> e0 = {1e-3, 0, 2e-4, 0, 0, 1e-4}, e1 = {1.5e-3, 3e-4, 0, -2e-4, 1e-4, 1e-4};
  const std::vector<double> s0 = elastic(e0), s1 = elastic(e1);
  // dt = 0: an instantaneous increment; rho = 0: nothing to relax.
  for (auto [dt, rho] : {std::pair{0.0, 2.0}, std::pair{3.0, 0.0}}) {
    const std::vector<double> s = solidStep(s0, e0, e1, dt, rho, 1.0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s[i], s1[i], 1e-12) << dt;
  }
}

// Kelvin-Voigt under a held stress s0: eps(t) = s0/k (1 - e^(-t/eta)) along
// the hydrostatic direction. The stress is s0 at every time, and the energy
// dissipated over [0, T] is V eta v.D.v (eta/2) (1 - e^(-2T/eta)), v the
// initial rate and V the current volume of the point.
TEST_F(Visco, KelvinVoigtCreepAndItsDissipation) {
  const double eta = 0.8, s0 = 5.0, dvolu = 2.0, detf = 1.5;
  prop(50) = eta;
  const std::vector<double> hyd = {1, 1, 0, 1, 0, 0};
  const double k = elastic(hyd)[0];
  const std::vector<double> Dv = elastic(hyd);
  double vDv = 0.0;
  for (int i = 0; i < 6; ++i) vDv += hyd[i] * Dv[i];
  vDv *= (s0 / (k * eta)) * (s0 / (k * eta));
  for (double r : {0.1, 1.0, 4.0}) {
    const double dt = r * eta;
    cmod->DTIME = dt;
    double disinc = 0.0, prevRate = s0 / (k * eta);
    const double T = 6 * eta;
    for (int n = 1; n * dt <= T + 1e-12; ++n) {
      const double t = n * dt, e = s0 / k * (1 - std::exp(-t / eta)),
                   rate = s0 / (k * eta) * std::exp(-t / eta);
      double strat[6], vstrat[6], vstran[6], s[6], flag = 0.0, dv = dvolu, df = detf;
      for (int i = 0; i < 6; ++i) {
        strat[i] = e * hyd[i];
        vstrat[i] = rate * hyd[i];
        vstran[i] = (rate - prevRate) * hyd[i];
      }
      VISCOK(strat, vstrat, vstran, D, dv, df, s, disinc, flag);
      EXPECT_EQ(flag, 1.0);
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(s[i], s0 * hyd[i], 1e-9);
      prevRate = rate;
    }
    const int steps = static_cast<int>(std::floor(T / dt + 1e-9));
    const double V = dvolu * detf, q = std::exp(-2 * dt / eta);
    const double exact = V * eta * vDv * eta / 2 * (1 - std::pow(q, steps));
    // The trapezoidal rule on the power V eta v.D.v e^(-2t/eta), summed as a
    // geometric series; its relative error is about (2 dt/eta)^2/12.
    const double rule = V * eta * vDv * dt / 2 * (1 + q) * (1 - std::pow(q, steps)) / (1 - q);
    EXPECT_NEAR(disinc, rule, 1e-12 * rule) << "dt/eta " << r;
    if (r < 0.5) {
      const double err = (2 * r) * (2 * r) / 12;
      EXPECT_NEAR(disinc / exact - 1.0, err, 0.1 * err);
    }
  }
}

TEST_F(Visco, KelvinVoigtAtConstantRateDissipatesTheViscousPower) {
  const double eta = 0.3;
  prop(50) = eta;
  cmod->DTIME = 0.25;
  double strat[6] = {1e-3, 0, 2e-4, 0, 0, 0}, vstrat[6] = {1e-2, -2e-3, 4e-3, 1e-3, 0, 5e-3}, vstran[6] = {};
  double s[6], disinc = 1.0, flag = 0.0, dv = 2.0, df = 1.25;
  VISCOK(strat, vstrat, vstran, D, dv, df, s, disinc, flag);
  double sum[6] = {};
  for (int i = 0; i < 6; ++i) sum[i] = strat[i] + eta * vstrat[i];
  const std::vector<double> want = elastic(std::vector<double>(sum, sum + 6));
  const std::vector<double> Dv = elastic(std::vector<double>(vstrat, vstrat + 6));
  double vDv = 0.0;
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(s[i], want[i], 1e-12);
    vDv += vstrat[i] * Dv[i];
  }
  EXPECT_NEAR(disinc - 1.0, 0.25 * 2.0 * 1.25 * eta * vDv, 1e-14);
}

}  // namespace
