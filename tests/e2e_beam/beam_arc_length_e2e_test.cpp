// Arc-length type 1 (the square of the increment's length, linearised
// about the increment so far) on beams: a column below buckling, whose path
// is linear, and a shallow pin-jointed truss through both limit points,
// against their closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

using namespace beam;

constexpr double kE = 2.1e11, kNu = 0.3, kB = 0.1, kH = 0.2, kEA = kE * kB * kH;

// The accumulated load factor and the displacements of every increment.
struct Increment {
  double factor;
  std::vector<std::vector<double>> u;  // [node - 1][dof - 1]
};

std::vector<Increment> increments(const std::string& listing) {
  std::vector<Increment> v;
  const std::string key = "RESULTADOS EN LA SALIDA =";
  std::size_t at = 0;
  for (auto& b : allDisplacements(listing)) {
    at = listing.find(key, at);
    if (at == std::string::npos) break;
    at += key.size();
    v.push_back({std::stod(listing.substr(at)), b});
  }
  return v;
}

// Length of the step between two displacement tables, over every DOF.
double stepLength(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
  double s = 0.0;
  for (std::size_t n = 0; n < b.size(); ++n)
    for (std::size_t d = 0; d < b[n].size(); ++d) {
      const double x = b[n][d] - (a.empty() ? 0.0 : a[n][d]);
      s += x * x;
    }
  return std::sqrt(s);
}

std::string arcCard(int repeat, double factor, double length) {
  return std::to_string(repeat) + " " + num(factor) + " 0.0 1e-6 40 0 1 0 0 2 1 " + num(length) + " 0 0 0\n";
}

// A cantilever column of 4 along X under an end thrust of P: below the
// Euler load it only shortens, u(x) = -lambda P x / EA, so that every step
// of length L raises the load factor by L / |u1|, |u1| the length of the
// displacements under the unit factor. Ten steps of 0.05 of the Euler load
// pi^2 EI / (4 l^2), from a card factor ten times off, with small and with
// large rotations.
TEST(BeamArcLength, ColumnBelowBucklingStepsByTheArcLength) {
  const int nel = 10;
  const double l = 4.0, P = 1.0e4, I = kH * kB * kB * kB / 12, Pcr = M_PI * M_PI * kE * I / (4 * l * l);
  double u1 = 0.0;
  for (int n = 1; n <= nel; ++n) u1 += std::pow(P * l * n / nel / kEA, 2);
  u1 = std::sqrt(u1);
  const double dLambda = 0.05 * Pcr / P, L = dLambda * u1;
  for (int large : {0, 1}) {
    SCOPED_TRACE("LARGE " + std::to_string(large));
    ZelkRun run;
    const Beam m = cantilever(nel, l, kE, kNu, 0.0, large, large ? 2 : 5);
    run.write("col.dts", m.model() + "1\n" + nodalLoads("THRUST", 10, {{m.nodes(), num(-P) + " 0 0 0 0 0"}}) +
                             fixity({{1, "111111"}}) + arcCard(10, 10 * dLambda, L));
    run.write("col.sec", sectionFile(rectangle(-kB / 2, kB / 2, -kH / 2, kH / 2, 2, 4)));
    const RunResult r = run.run("col.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto incs = increments(run.read("col.mec.sal"));
    ASSERT_EQ(incs.size(), 10u);
    std::vector<std::vector<double>> before;
    for (std::size_t i = 0; i < incs.size(); ++i) {
      SCOPED_TRACE("increment " + std::to_string(i + 1));
      // The listing's six digits are far below the 1 % of the linearisation.
      EXPECT_NEAR(stepLength(before, incs[i].u), L, 0.01 * L);
      EXPECT_NEAR(incs[i].factor, (i + 1) * dLambda, 0.01 * (i + 1) * dLambda);
      EXPECT_NEAR(incs[i].u[nel][0], -incs[i].factor * P * l / kEA, 1e-5 * P * l / kEA * incs[i].factor);
      before = incs[i].u;
    }
  }
}

// Two bars pinned to the ground at (-1, 0, 0) and (1, 0, 0) and to each
// other at (0, 0, h), shallow (h = 0.2), every bending end released, a
// load of lambda P down on the apex, with large rotations. Sunk by w, each
// bar is the chord l = sqrt(1 + s^2), s = h - w, of L0 = sqrt(1 + h^2), and
// lambda P = 2 EA s (1 / l - 1 / L0); the limit points lie at l^3 = L0.
// The apex moves along z alone, so each step sinks it by the arc length:
// down through the upper limit point, the flat position and the lower one
// to the mirror of the start.
TEST(BeamArcLength, ShallowTrussSnapsThroughBothLimitPoints) {
  const double h = 0.2, L0 = std::hypot(1.0, h), P = 1.0e7, L = 0.02;
  auto closed = [&](double w) {
    const double s = h - w;
    return 2 * kEA * s * (1 / std::hypot(1.0, s) - 1 / L0) / P;
  };
  const double lLim = std::cbrt(L0), sLim = std::sqrt(lLim * lLim - 1), top = closed(h - sLim);
  const int steps = 20;  // to w = 2 h, the mirror of the start
  std::string d = "RUVUV3O\n1 1 0\nSTART1\nTITLE: Shallow truss\n3 2 1 1 100 0 2 0 0\n";
  d += "1 1 1 0.0 1 2 1 1 1 2\n2 1 1 0.0 1 2 1 1 2 3\n1 1 1\n1 -1 0 0\n2 0 0 " + num(h) + "\n3 1 0 0\n";
  d += materialCard(1, kE, kNu, 0.0) + "END_MATERIALS\nCURV,    0\n1\n";
  d += nodalLoads("APEX LOAD", steps, {{2, "0 0 " + num(-P) + " 0 0 0"}, {3, "0 0 0 0 0 0"}});
  d += "3 4\n1 111111 0 0 0 0 0 0\n2 010111 0 0 0 0 0 0\n3 111111 0 0 0 0 0 0\n";
  d += "1 000010 1\n2 000010 1\n2 000010 2\n3 000010 2\n0\n0\n";
  d += arcCard(steps, 0.5 * top, L);
  ZelkRun run;
  run.write("truss.dts", d);
  run.write("truss.sec", sectionFile(rectangle(-kB / 2, kB / 2, -kH / 2, kH / 2, 2, 4)));
  const RunResult r = run.run("truss.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto incs = increments(run.read("truss.mec.sal"));
  ASSERT_EQ(incs.size(), static_cast<std::size_t>(steps));
  double hi = -1e30, lo = 1e30;
  std::vector<std::vector<double>> before;
  for (std::size_t i = 0; i < incs.size(); ++i) {
    const double w = -incs[i].u[1][2];
    SCOPED_TRACE("increment " + std::to_string(i + 1) + ", w = " + num(w));
    EXPECT_NEAR(stepLength(before, incs[i].u), L, 0.01 * L);
    EXPECT_NEAR(w, (i + 1) * L, 0.01 * (i + 1) * L);
    // On the closed form to the listing's digits and the iteration's
    // tolerance, both below 1e-4 of the limit load.
    EXPECT_NEAR(incs[i].factor, closed(w), 1e-4 * top);
    hi = std::max(hi, incs[i].factor), lo = std::min(lo, incs[i].factor);
    before = incs[i].u;
  }
  // Steps of 0.02 sample the limit loads within 1 %.
  EXPECT_LE(hi, top * (1 + 1e-6));
  EXPECT_GT(hi, 0.99 * top);
  EXPECT_GE(lo, -top * (1 + 1e-6));
  EXPECT_LT(lo, -0.99 * top);
}

}  // namespace
}  // namespace zelk::e2e
