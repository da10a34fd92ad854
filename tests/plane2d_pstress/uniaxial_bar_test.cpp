// A von Mises bar with linear isotropic hardening (E 2e5, nu 0 or 0.3, yield
// 250, slope 2e4), one square element whose end is moved along the bar:
// loaded past yield in one increment, unloaded, and yielded again in
// compression. Each elasto-plastic law is run as plane stress and as an
// axisymmetric bar and checked, at every increment, against the exact
// uniaxial path: the axial stress, a free lateral stress, the equivalent
// plastic strain and the three normal plastic strains of isochoric flow
// (lateral and thickness, or radial and hoop, each minus half the axial
// one). With the algorithmic tangent the equilibrium iterations converge
// quadratically; the continuum tangent of plane stress at the linear rate of
// a hand calculation. Law 3 has Prager's kinematic hardening in place of the
// isotropic one, with the same slope.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

constexpr double E = 2.0e5, S0 = 250.0, H = 2.0e4, U = 0.004;
// Load factors of the increments (incremental): end strains 1e-3 (elastic),
// 4e-3 (stress 300), 2e-3 (unloaded, stress -100), -1e-3 (yields back).
const std::vector<double> kFactors = {0.25, 0.75, -0.5, -0.75};

enum Kind { kPlaneStress = 3, kPlaneStrain = 4, kAxisymmetric = 5 };

// Simple shear of the square: engineering shear strains 1.2e-3 (elastic),
// 6e-3, 3e-3 (unloaded) and -1.8e-3 (yields back) for a yield strain of
// 250 / (sqrt 3 G) = 1.443e-3.
constexpr double GAMMA = 0.006;
const std::vector<double> kShearFactors = {0.2, 0.8, -0.5, -0.8};

// Unit square; the bar runs along x (plane stress) or along the axis y
// (axisymmetric, x the radius). Its far end moves by U per unit load factor.
// In shear every node is held and the upper side moves along x by GAMMA per
// unit load factor (a shear stress needs tractions on all four sides).
std::string barModel(int law, int nmatx, Kind kind, double tolerance, double nu, bool shear = false) {
  const std::vector<double>& factors = shear ? kShearFactors : kFactors;
  const bool kinematic = law == 3;
  std::ostringstream s;
  s << "MEC2D\n1 0 0 0 0\nSTART1\nBAR\n4 1 1 1 1 1 10 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 1.0 " << kind << " 1 4 2 1  1 2 3 4\n1 P 1\n1 1.0\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n";
  s << "MAT1\n1\n2 2 " << law << " 2 3 " << nmatx << '\n';
  s << E << ' ' << nu << " 1.0 7.8 0 0 " << S0 << " 5 2 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n";
  s << "100. 0.0 0 0 0 0\n"
    << (kinematic ? H : 0.0) << " 0 0\n"
    << nu << ' ' << E << ' ' << nu << ' ' << nu << ' ' << E << ' ' << nu << ' ' << nu << ' '
    << E / (2 * (1 + nu)) << " 0 1 1 1 1 0 0\n";
  s << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n0 " << S0 << "\n10 " << S0 + (kinematic ? 0.0 : 10 * H) << '\n';
  s << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 " << factors.size() << " 0 0 0 0 0 0 0 0\nNO HEAT\n";
  if (shear)
    s << "4 0\n1 11 0.0 0.0\n2 11 0.0 0.0\n3 11 " << GAMMA << " 0.0\n4 11 " << GAMMA << " 0.0\n0\n0\n";
  else if (kind == kPlaneStress)
    s << "4 0\n1 11 0.0 0.0\n2 10 " << U << " 0.0\n3 10 " << U << " 0.0\n4 10 0.0 0.0\n0\n0\n";
  else
    s << "4 0\n1 11 0.0 0.0\n2 1 0.0 0.0\n3 1 0.0 " << U << "\n4 11 0.0 " << U << "\n0\n0\n";
  for (double f : factors)
    s << "1 " << f << " 0.0 " << tolerance
      << " 30 3 3 0 1 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// Exact uniaxial state after each increment: stress, plastic strain and
// equivalent plastic strain, by the closed-form 1D return (isotropic
// hardening of the threshold, or a back stress H ep).
struct Exact {
  double stress, plastic, kappa;
};
std::vector<Exact> exactPath(bool kinematic) {
  std::vector<Exact> out;
  double eps = 0.0, ep = 0.0, kappa = 0.0;
  for (double f : kFactors) {
    eps += U * f;
    double s = E * (eps - ep);
    const double back = kinematic ? H * ep : 0.0;
    const double excess = std::abs(s - back) - (S0 + (kinematic ? 0.0 : H * kappa));
    if (excess > 0.0) {
      const double dk = excess / (E + H), sign = s - back > 0.0 ? 1.0 : -1.0;
      kappa += dk, ep += sign * dk, s -= sign * E * dk;
    }
    out.push_back({s, ep, kappa});
  }
  return out;
}

// What a converged increment of the listing shows at the first Gauss point.
struct Increment {
  std::vector<double> stress, plastic;  // xx, yy, xy, zz (then the principal values, angle, last column)
  std::vector<double> ratios;           // residual ratio (percent) of each iteration
};

std::vector<double> firstRow(const std::string& text, std::size_t heading) {
  std::istringstream in(text.substr(heading));
  std::string line;
  std::getline(in, line);
  std::vector<double> v;
  while (std::getline(in, line)) {
    if (line.find("ELEMENT NO.") != std::string::npos) continue;
    std::istringstream ls(line);
    double x;
    for (int k = 0; k < 3; ++k) ls >> x;  // point, marks
    while (ls >> x) v.push_back(x);
    break;
  }
  return v;
}

// The listing and the iteration trace (channel 8) of a run.
std::vector<Increment> increments(const std::string& listing, const std::string& trace) {
  std::vector<Increment> out;
  const std::string mark = "NUMERO DE INCREMENTO";
  for (std::size_t at = listing.find(mark); at != std::string::npos;) {
    const std::size_t next = listing.find(mark, at + 1);
    const std::string part = listing.substr(at, next == std::string::npos ? std::string::npos : next - at);
    Increment inc;
    inc.stress = firstRow(part, part.rfind("-STRESS"));
    inc.plastic = firstRow(part, part.rfind("-STRAIP"));
    out.push_back(inc);
    at = next;
  }
  // Each increment's iterations start again from 1.
  int k = -1;
  const std::string label = "RELAC. DE NORM. RESIDUAL=";
  for (std::size_t r = trace.find("IITER.="); r != std::string::npos; r = trace.find("IITER.=", r + 1)) {
    if (std::stoi(trace.substr(r + 7)) == 1) ++k;
    if (k < 0 || k >= static_cast<int>(out.size())) break;
    out[static_cast<std::size_t>(k)].ratios.push_back(
        std::stod(trace.substr(trace.find(label, r) + label.size())));
  }
  return out;
}

TEST(PlaneStressPlasticBar, EveryLawFollowsTheExactUniaxialPath) {
  struct Case {
    int law, nmatx;
    Kind kind;
    bool quadratic;   // the law's algorithmic tangent
    double nu = 0.0;  // the uniaxial path does not depend on it
  };
  const std::vector<Case> cases = {
      {1, 1, kPlaneStress, false},      {2, 1, kPlaneStress, false},     {9, 1, kPlaneStress, false},
      {8, 1, kPlaneStress, false},      {8, 2, kPlaneStress, true},      {10, 1, kPlaneStress, false},
      {10, 2, kPlaneStress, true},      {3, 1, kPlaneStress, true},      {1, 1, kAxisymmetric, false},
      {2, 1, kAxisymmetric, false},     {9, 1, kAxisymmetric, false},    {8, 2, kAxisymmetric, true},
      {10, 2, kAxisymmetric, true},     {3, 1, kAxisymmetric, true},     {1, 1, kPlaneStress, false, 0.3},
      {2, 1, kPlaneStress, false, 0.3}, {8, 2, kPlaneStress, true, 0.3}, {14, 1, kPlaneStress, false},
  };
  // Hand value of the linear rate of the continuum tangent in the first
  // plastic increment of the plane-stress bar (from stress 200 to 300, so
  // the multiplier is 2.5e-3): only the lateral strain is free, and the
  // error falls by 1 - K_alg / K_cont per iteration, with the lateral
  // stiffnesses of the continuum tangent (a = (1, -1/2)) and of the
  // algorithmic one (R = (D^-1 + dlambda d2f)^-1, d2f_yy = 3 / (4 f)).
  const double Kc = E - 0.25 * E * E / (H + 1.25 * E), Ryy = 1.0 / (1.0 / E + 2.5e-3 * 0.75 / 300.0);
  const double linearRate = 1.0 - (Ryy - 0.25 * Ryy * Ryy / (H + E + 0.25 * Ryy)) / Kc;
  for (const Case& c : cases) {
    const auto exact = exactPath(c.law == 3);
    SCOPED_TRACE("law " + std::to_string(c.law) + " tangent " + std::to_string(c.nmatx) +
                 (c.kind == kPlaneStress ? " plane stress" : " axisymmetric") + " nu " +
                 std::to_string(c.nu));
    // The continuum tangent of a plane-stress return converges linearly.
    const double tolerance = c.quadratic || c.kind == kAxisymmetric ? 1e-9 : 1e-5;
    ZelkRun run;
    run.write("bar.dts", barModel(c.law, c.nmatx, c.kind, tolerance, c.nu));
    const RunResult r = run.run("bar.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto inc =
        increments(run.read("bar.mec.sal"), run.read(c.kind == kPlaneStress ? "fort.8" : "fort.26"));
    ASSERT_EQ(inc.size(), exact.size());
    // Components of the listing: axial, lateral (free), thickness or hoop.
    const int axial = c.kind == kPlaneStress ? 0 : 1, lateral = 1 - axial, third = 3;
    for (std::size_t k = 0; k < exact.size(); ++k) {
      SCOPED_TRACE("increment " + std::to_string(k + 1));
      const Increment& n = inc[k];
      ASSERT_GE(n.stress.size(), 8u);
      ASSERT_GE(n.plastic.size(), 4u);
      // Listing precision is 6 digits.
      EXPECT_NEAR(n.stress[axial], exact[k].stress, 2e-6 * 350.0);
      EXPECT_NEAR(n.stress[lateral], 0.0, 1e-6 * 350.0);
      EXPECT_NEAR(n.stress[third], 0.0, 1e-6 * 350.0);
      EXPECT_NEAR(n.stress.back(), exact[k].kappa, 2e-6 * 5e-3);
      const double ep = exact[k].plastic, tol = 2e-6 * 2.5e-3;
      EXPECT_NEAR(n.plastic[axial], ep, tol);
      EXPECT_NEAR(n.plastic[lateral], -ep / 2, tol);
      EXPECT_NEAR(n.plastic[third], -ep / 2, tol);
      // With the algorithmic tangent (or an axisymmetric bar, whose returned
      // state stays uniaxial, so that the continuum tangent is exact along
      // the path) in a few iterations, each ratio of the order of the square
      // of the one before while above round-off; with the continuum tangent
      // of plane stress at the rate of the hand value.
      ASSERT_FALSE(n.ratios.empty());
      if (!c.quadratic && c.kind == kAxisymmetric) {
        EXPECT_LE(n.ratios.size(), 3u);
      }
      if (!c.quadratic && c.kind == kPlaneStress && c.nu == 0.0 && k == 1) {
        ASSERT_GE(n.ratios.size(), 8u);
        for (std::size_t i = n.ratios.size() - 4; i < n.ratios.size(); ++i)
          if (c.law == 2) {
            // Sub-stepping is not the backward-Euler map: linear, not at that rate.
            EXPECT_LT(n.ratios[i] / n.ratios[i - 1], 0.6) << "iteration " << i + 1;
          } else {
            EXPECT_NEAR(n.ratios[i] / n.ratios[i - 1], linearRate, 0.005) << "iteration " << i + 1;
          }
      }
      if (c.quadratic) {
        EXPECT_LE(n.ratios.size(), 5u);
        for (std::size_t i = 1; i < n.ratios.size(); ++i) {
          if (n.ratios[i] > 1e-9) {
            EXPECT_LT(n.ratios[i], 0.05 * n.ratios[i - 1] * n.ratios[i - 1]);
          }
        }
      }
    }
  }
}

TEST(PlaneStressPlasticBar, SimpleShearFollowsTheExactShearPath) {
  // sqrt 3 |tau| = 250 + H kappa with kappa growing by the plastic shear
  // strain over sqrt 3; no normal stress or normal plastic strain arises, in
  // plane stress as in plane strain.
  const double G = E / 2, s3 = std::sqrt(3.0);
  // Law 3: the back stress (2/3) H times the tensor plastic strain, H gp / 3
  // in shear, in place of the isotropic hardening.
  struct State {
    double tau, gp, kappa;
  };
  auto exactPath = [&](bool kinematic) {
    std::vector<State> out;
    double g = 0.0, gp = 0.0, kappa = 0.0;
    for (double f : kShearFactors) {
      g += GAMMA * f;
      double tau = G * (g - gp);
      const double back = kinematic ? H * gp / 3 : 0.0;
      const double excess = s3 * std::abs(tau - back) - (S0 + (kinematic ? 0.0 : H * kappa));
      if (excess > 0.0) {
        const double dg = excess / (s3 * G + H / s3), sign = tau - back > 0.0 ? 1.0 : -1.0;
        gp += sign * dg, kappa += dg / s3, tau -= sign * G * dg;
      }
      out.push_back({tau, gp, kappa});
    }
    return out;
  };
  struct Case {
    int law, nmatx;
    Kind kind;
  };
  for (const Case& c : std::vector<Case>{{1, 1, kPlaneStress},
                                         {2, 1, kPlaneStress},
                                         {8, 2, kPlaneStress},
                                         {9, 1, kPlaneStress},
                                         {10, 2, kPlaneStress},
                                         {1, 1, kPlaneStrain},
                                         {2, 1, kPlaneStrain},
                                         {8, 2, kPlaneStrain},
                                         {9, 1, kPlaneStrain},
                                         {10, 2, kPlaneStrain},
                                         {3, 1, kPlaneStress},
                                         {3, 1, kPlaneStrain}}) {
    const auto exact = exactPath(c.law == 3);
    SCOPED_TRACE("law " + std::to_string(c.law) +
                 (c.kind == kPlaneStress ? " plane stress" : " plane strain"));
    ZelkRun run;
    run.write("shear.dts", barModel(c.law, c.nmatx, c.kind, 1e-9, 0.0, true));
    const RunResult r = run.run("shear.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto inc = increments(run.read("shear.mec.sal"), run.read("fort.8"));
    ASSERT_EQ(inc.size(), exact.size());
    for (std::size_t k = 0; k < exact.size(); ++k) {
      SCOPED_TRACE("increment " + std::to_string(k + 1));
      const Increment& n = inc[k];
      ASSERT_GE(n.stress.size(), 8u);
      ASSERT_GE(n.plastic.size(), 4u);
      EXPECT_NEAR(n.stress[2], exact[k].tau, 5e-6 * 200.0);  // 6 digits
      for (int i : {0, 1, 3}) EXPECT_NEAR(n.stress[i], 0.0, 1e-6 * 200.0) << i;
      EXPECT_NEAR(n.stress.back(), exact[k].kappa, 2e-6 * 5e-3);
      EXPECT_NEAR(n.plastic[2], exact[k].gp, 2e-6 * 5e-3);
      for (int i : {0, 1, 3}) EXPECT_NEAR(n.plastic[i], 0.0, 1e-9) << i;
      // The shear return is radial: the law's tangent is exact along it.
      EXPECT_LE(n.ratios.size(), 3u);
    }
  }
}

}  // namespace
}  // namespace zelk
