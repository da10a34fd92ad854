// The energy block of a dynamic run's listing held against an independent
// Newmark integration of the oscillator the run models: a mass m on a spring
// of stiffness k, elastic or elastic-perfectly plastic of yield force fy,
// or elastic with a dashpot eta k in parallel (a Kelvin-Voigt law of
// viscosity time eta), with Rayleigh damping c = alpha m + beta k_t, k_t
// the spring's tangent (k while elastic, 0 while it yields), under the load
// m a(t) of a record a(t) (a ground acceleration, or a load history).
//
// Newmark's scheme solves m a + c v + f = m a(t) at every step, f the
// spring's force with its dashpot's; the powers at the step's velocity are
// the listing's: f v (deformation), m a v (kinetic), c v^2 (damping),
// m a(t) v (input), and the energies are their trapezoidal sums. The input
// energy then equals the kinetic energy m v^2 / 2, the spring's work (its
// elastic energy, the plastic work fy |du_p| and the dashpot's dissipation)
// and the damping energy, but for the trapezoidal rule's error on the
// powers: a few tenths of a percent at omega dt = 0.07.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::e2e::oscillator {

struct Spring {
  double m, k, fy;  // fy 0: elastic
  double alpha, beta;
  double eta = 0.0;  // with fy 0
};

struct State {
  double u, v, a, f;                        // displacement, velocity, acceleration, elastic force
  double pdef, pkin, pdis, pin, ein, edis;  // the listing's lines
  double work;                              // the spring's work: elastic, plastic and viscous
};

// The steps 1..steps of Newmark's scheme (beta 1/4, gamma 1/2) from rest.
inline std::vector<State> integrate(const Spring& s, const std::function<double(double)>& ground, int steps,
                                    double dt) {
  const double beta = 0.25, gamma = 0.5;
  const double a0 = 1 / (beta * dt * dt), a3 = 1 / (beta * dt), a4 = 1 / (2 * beta) - 1;
  std::vector<State> out;
  State x{};
  double plastic = 0.0, viscous = 0.0;
  for (int n = 1; n <= steps; ++n) {
    const double load = s.m * ground(n * dt);
    // The increment du of a step whose spring force is f0 + kt du.
    const auto solve = [&](double kt, double f0, double c) {
      const double aStar = -a3 * x.v - a4 * x.a, vStar = x.v + dt * ((1 - gamma) * x.a + gamma * aStar);
      return (load - f0 - s.m * aStar - c * vStar) / (s.m * a0 + c * gamma * dt * a0 + kt);
    };
    const double dashpot = s.eta * s.k;
    double c = s.alpha * s.m + s.beta * s.k;
    double du = solve(s.k, x.f, c + dashpot), f = x.f + s.k * du;
    if (s.fy > 0.0 && std::abs(f) > s.fy) {
      c = s.alpha * s.m;
      f = std::copysign(s.fy, f);
      du = solve(0.0, f, c);
      plastic += s.fy * std::abs(du - (f - x.f) / s.k);
    }
    State y{};
    y.u = x.u + du;
    y.a = a0 * du - a3 * x.v - a4 * x.a;
    y.v = x.v + dt * ((1 - gamma) * x.a + gamma * y.a);
    y.f = f;
    y.pdef = (f + dashpot * y.v) * y.v, y.pkin = s.m * y.a * y.v, y.pdis = c * y.v * y.v, y.pin = load * y.v;
    y.ein = x.ein + 0.5 * dt * (y.pin + x.pin);
    y.edis = x.edis + 0.5 * dt * (y.pdis + x.pdis);
    viscous += 0.5 * dt * dashpot * (y.v * y.v + x.v * x.v);
    y.work = f * f / (2 * s.k) + plastic + viscous;
    out.push_back(y);
    x = y;
  }
  return out;
}

// A half-sine pulse of amplitude a0 lasting t0, then rest.
inline std::function<double(double)> halfSine(double a0, double t0) {
  return [=](double t) { return t < t0 ? a0 * std::sin(std::numbers::pi * t / t0) : 0.0; };
}

// The seven values of every energy block of a listing, in order:
// deformation, kinetic, damping power, their sum, input power, input and
// damping energy.
struct Block {
  double pdef, pkin, pdis, sum, pin, ein, edis;
};
inline std::vector<Block> blocks(const std::string& listing) {
  std::vector<Block> out;
  const std::string first = " Pot. deformativa           :";
  for (std::size_t at = listing.find(first); at != std::string::npos; at = listing.find(first, at + 1)) {
    std::istringstream lines(listing.substr(at));
    double v[7];
    std::string line;
    for (double& x : v) {
      std::getline(lines, line);
      x = std::stod(line.substr(29));
    }
    out.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
  }
  return out;
}

// Each line against the reference at every step, to the six digits printed
// (and the equilibrium tolerance) of its largest value over the run; the
// sum of the powers against the input power, which equilibrium makes equal
// at every step; and the balance of the energies to the trapezoidal rule's
// error.
inline void expectLinesOf(const std::vector<Block>& b, const std::vector<State>& r, double m) {
  ASSERT_EQ(b.size(), r.size());
  struct Line {
    const char* name;
    double Block::*listed;
    double State::*reference;
  };
  const Line lines[] = {
      {"deformation power", &Block::pdef, &State::pdef}, {"kinetic power", &Block::pkin, &State::pkin},
      {"damping power", &Block::pdis, &State::pdis},     {"input power", &Block::pin, &State::pin},
      {"input energy", &Block::ein, &State::ein},        {"damping energy", &Block::edis, &State::edis},
  };
  double peakIn = 0.0, peakEnergy = 0.0;
  for (const State& x : r)
    peakIn = std::max(peakIn, std::abs(x.pin)), peakEnergy = std::max(peakEnergy, x.ein);
  for (const Line& l : lines) {
    double peak = 0.0;
    for (const State& x : r) peak = std::max(peak, std::abs(x.*l.reference));
    for (std::size_t n = 0; n < r.size(); ++n) {
      ASSERT_NEAR(b[n].*l.listed, r[n].*l.reference, 2e-5 * peak) << l.name << " at step " << n + 1;
    }
  }
  for (std::size_t n = 0; n < r.size(); ++n) {
    ASSERT_NEAR(b[n].sum, b[n].pin, 2e-5 * peakIn) << "sum of the powers at step " << n + 1;
    const double held = 0.5 * m * r[n].v * r[n].v + r[n].work + b[n].edis;
    ASSERT_NEAR(b[n].ein, held, 5e-3 * peakEnergy) << "energy balance at step " << n + 1;
  }
}

}  // namespace zelk::e2e::oscillator
