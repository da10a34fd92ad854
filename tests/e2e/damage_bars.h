// Bars of a damage law under displacement control, in the 3D and the plane
// program, against the closed form of regularised exponential softening.
//
// The bar is 1 long with a unit section, cut into `elements` elements along
// its axis; element 1 (at the held end) is the softening band, of the damage
// material with FRACL its length h, the others are elastic of the same
// modulus. In the band, with eps its strain,
//     sigma = ft exp(A (1 - E eps / ft)),   1/A = Gf E / (h ft^2) - 1/2,
// and the energy dissipated by complete softening is Gf per unit area.
#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/plane_model.h"

namespace zelk::e2e::bars {

struct Bar {
  int elements = 1;
  int criterion = 2;  // NCRIT
  int potential = 2;  // NCRIP: 7 would hide the normal stresses from the law
  int law = 4;        // NTINT
  double E = 30000, ft = 3, Gf = 0.1;
  double ratio = 1.0;      // slot 31
  double softening = 2.0;  // slot 51: 1 linear, 2 exponential
  double modulus = 0.0;    // slot 52, the softening modulus taken when slot 53 is not 0
  int given = 0;           // slot 53
  double u = 0.25;         // end displacement (negative: compression)
  int increments = 200;
  // Law 5 of the 3D program: the threshold curves (slots 8 to 19).
  double curve = 2.0;
  // Law 11: the relaxation time (slot 50) and the increments' DTIME of the
  // plane program (the 3D cards give 1).
  double relax = 0.0, dtime = 0.0;
  // Increment cards (count, load-factor increment) in place of the pull of
  // steps() below: unloading and reloading paths.
  std::vector<std::pair<int, double>> path;
  // The increment cards' tolerance (0: 1e-8 in 3D, 1e-6 in the plane
  // program) and iteration limit.
  double toler = 0.0;
  int iterations = 200;
  // The flow, hardening and tangent codes (NFLUG NHARD NMATX) and the
  // plane program's element type (3 plane stress, 4 plane strain).
  std::string codes = "1 1 1";
  int planeType = 3;
  double h() const { return 1.0 / elements; }
};

// Closed form of the band at strain eps (tension, exponential softening).
inline double bandStress(const Bar& b, double eps, double ft, double Gf) {
  const double e0 = ft / b.E;
  if (eps <= e0) return b.E * eps;
  const double A = 1.0 / (Gf * b.E / (b.h() * ft * ft) - 0.5);
  return ft * std::exp(A * (1.0 - eps / e0));
}

// Energy dissipated per unit area once the band reaches strain eps: the
// work done on it less the elastic energy it still holds.
inline double dissipatedAt(const Bar& b, double eps, double ft, double Gf) {
  const double e0 = ft / b.E;
  if (eps <= e0) return 0.0;
  const double A = 1.0 / (Gf * b.E / (b.h() * ft * ft) - 0.5);
  const double s = bandStress(b, eps, ft, Gf);
  const double work = ft * e0 / 2 + ft * e0 / A * (1.0 - s / ft);
  return b.h() * (work - s * eps / 2);
}

// The increment cards (count, load-factor increment): half the peak
// displacement, ten steps of a tenth of it (the fifth ends on the peak),
// then `increments` equal steps to u.
inline std::vector<std::pair<int, double>> steps(const Bar& b) {
  if (!b.path.empty()) return b.path;
  const double u0 = b.ft / b.E / std::abs(b.u);
  return {{1, u0 / 2}, {10, u0 / 10}, {b.increments, (1.0 - 1.5 * u0) / b.increments}};
}

inline int totalIncrements(const Bar& b) {
  int n = 0;
  for (const auto& s : steps(b)) n += s.first;
  return n;
}

// The same for linear softening, from ft at eps = ft / E to 0 at
// ef = 2 Gf / (h ft).
inline double bandStressLinear(const Bar& b, double eps, double ft, double Gf) {
  const double e0 = ft / b.E, ef = 2 * Gf / (b.h() * ft);
  return eps <= e0 ? b.E * eps : std::max(0.0, ft * (ef - eps) / (ef - e0));
}
inline double dissipatedLinearAt(const Bar& b, double eps, double ft, double Gf) {
  const double e0 = ft / b.E, s = bandStressLinear(b, eps, ft, Gf);
  return eps <= e0 ? 0.0 : b.h() * (ft * e0 / 2 + (ft + s) * (eps - e0) / 2 - s * eps / 2);
}
// A band that has reached the strain epsMax unloads and reloads along its
// secant to the origin, back to the curve at epsMax.
inline double bandStressLinearSecant(const Bar& b, double eps, double epsMax, double ft, double Gf) {
  const double e0 = ft / b.E;
  return epsMax <= e0 ? b.E * eps : bandStressLinear(b, epsMax, ft, Gf) * eps / epsMax;
}

// Law 5 with the threshold r = ft exp(-a kappa) of the 3D curve type 2,
// kappa the energy dissipated per unit volume over Gf / h: in a bar
// g dkappa = (r deps - eps dr) / 2, g = Gf / h, so dkappa / deps =
// r / (2 g - a r eps); integrated (fourth-order Runge-Kutta) from the peak to
// eps. The stress is r.
inline double law5ExponentialStress(const Bar& b, double eps, double ft, double Gf, double a = 20) {
  const double e0 = ft / b.E, g = Gf / b.h();
  if (eps <= e0) return b.E * eps;
  const auto rate = [&](double e, double k) {
    const double r = ft * std::exp(-a * k);
    return r / (2 * g - a * r * e);
  };
  const int n = 20000;
  const double de = (eps - e0) / n;
  double k = 0, e = e0;
  for (int i = 0; i < n; ++i, e += de) {
    const double k1 = rate(e, k), k2 = rate(e + de / 2, k + de / 2 * k1),
                 k3 = rate(e + de / 2, k + de / 2 * k2), k4 = rate(e + de, k + de * k3);
    k += de / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
  }
  return ft * std::exp(-a * k);
}

namespace detail {

inline std::string num(double v) { return plane::num(v); }

inline std::string zeros(int n) {
  std::string z;
  for (int i = 0; i < n; ++i) z += " 0";
  return z;
}

// The damage values: slots 30, 31, 51 to 54 (and in 3D 93 to 100, zero).
inline std::string damageGroup(const Bar& b, int count) {
  return num(b.ft) + ' ' + num(b.ratio) + ' ' + num(b.softening) + ' ' + num(b.modulus) + ' ' +
         std::to_string(b.given) + ' ' + num(b.Gf) + zeros(count - 6);
}

}  // namespace detail

// The 3D data file: hexahedra of 8 nodes and 2 x 2 x 2 points along z.
inline std::string solid(const Bar& b) {
  using detail::num;
  const int n = b.elements, npoin = 4 * (n + 1);
  std::ostringstream s;
  s << "DOD3A\n1 0 0 0 0\nSTART1\nTITLE: Damage bar\n";
  // The elastic material is there only when an element takes it.
  const int nmats = n > 1 ? 2 : 1;
  s << npoin << ' ' << n << ' ' << nmats << " 1 " << nmats << " 1 " << totalIncrements(b)
    << " 0 6 0 2 1 0 0 0\n";
  for (int e = 1; e <= n; ++e) {
    s << e << ' ' << (e == 1 ? 1 : 2) << " 0 " << (e == 1 ? num(b.h()) : "0.0") << " 6 1 8 2 1";
    for (int k : {0, 1}) {
      const int base = 4 * (e - 1 + k);
      s << ' ' << base + 1 << ' ' << base + 2 << ' ' << base + 3 << ' ' << base + 4;
    }
    s << " 0.0 0.0 0.0\n";
  }
  s << "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  if (nmats == 2) s << "2 1\nP 1.0 0.0 0.0 0.0\n1 2 1.0\n";
  const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j < 4; ++j)
      s << 4 * k + j + 1 << ' ' << xy[j][0] << ' ' << xy[j][1] << ' ' << num(k * b.h()) << '\n';
  const std::string E = num(b.E), G = num(b.E / 2);
  const std::string ortho = "0.0 " + E + " 0.0 0.0 " + E + " 0.0 0.0 " + G + " " + G + " " + G + "\n";
  const std::string rest = "0.0 0.0 0.0\n" + ortho +
                           "0.0 0.0 0.0\n0.0 0.0 0.0 0.0 0.0 0.0\n1.0 1.0 1.0 1.0 1.0 1.0\n0.0 " +
                           num(b.relax) +
                           "\n"
                           "0.0 0.0 0.0 0.0\n0.0 0.0\n0.0 0.0 0.0 0.0\n0\n0\n0\n";
  const std::string curve = num(b.curve) + " 0.0 0.0 0.0 0.0 " + num(b.Gf) + "\n";
  s << "DAMAGE\n1\n"
    << b.criterion << ' ' << b.potential << ' ' << b.law << ' ' << b.codes << "\n"
    << E << " 0.0 0.0 0.0 0.0 0.0 " << num(b.ft) << '\n'
    << curve << curve << "1.0 0.0 0.0\n0.0 0.0 0.0\n1.0 0.0 0.0 0.0\n"
    << detail::damageGroup(b, 14) << '\n'
    << rest;
  if (nmats == 2)
    s << "ELASTIC\n2\n0 0 0 1 1 1\n"
      << E << " 0.0 0.0 0.0 0.0 0.0 0.0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0 0 0\n0 0 0 0\n"
      << "0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      << rest;
  s << "END_MATERIALS\nCURV,    0\n1\nPULL\n1 1\n0 " << totalIncrements(b) << " 0 0 0 0 0 0 0 0 0.0\n";
  // Symmetry planes x = 0, y = 0 and z = 0; the end z = 1 moved by u.
  std::ostringstream fix;
  int nfix = 0;
  const char* lateral[4] = {"11", "01", "00", "10"};
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j < 4; ++j) {
      const bool axial = k == 0 || k == n;
      if (j == 2 && !axial) continue;
      ++nfix;
      fix << 4 * k + j + 1 << ' ' << lateral[j] << (axial ? "1" : "0") << " 0.0 0.0 "
          << (k == n ? num(b.u) : "0.0") << '\n';
    }
  s << "END OF LOADS\n" << nfix << " 0\n" << fix.str() << "0\n0\n";
  for (const auto& [count, factor] : steps(b))
    s << count << ' ' << num(factor) << " 1.0 " << num(b.toler > 0 ? b.toler : 1e-8) << ' ' << b.iterations
      << " 0 3 0 0 2 0 0.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// The plane data file: plane-stress quadrilaterals of 4 nodes and 2 x 2
// points along x, of unit thickness and width. Law 5 of the plane program
// takes its strength from slot 7 and its threshold curves from slots 8 to
// 19 (the exponent Q of slots 10 and 16 set to 1: thresholds falling
// linearly with the normalised dissipation), its fracture energies from
// slots 13 and 19.
inline std::string plane(const Bar& b) {
  using detail::num;
  using detail::zeros;
  const int n = b.elements, npoin = 2 * (n + 1), nmats = n > 1 ? 2 : 1;
  std::ostringstream s;
  s << "MEC2D\n1 0 0 0 0\nSTART1\nDAMAGE BAR\n"
    << npoin << ' ' << n << ' ' << nmats << " 1 " << nmats << " 1 " << totalIncrements(b)
    << " 0 6 1 0 1 0 0 0\n";
  for (int e = 1; e <= n; ++e)
    s << e << ' ' << (e == 1 ? 1 : 2) << " 0 " << (e == 1 ? num(b.h()) : "0.0") << ' ' << b.planeType
      << " 1 4 2 1 " << 2 * e - 1 << ' ' << 2 * e + 1 << ' ' << 2 * e + 2 << ' ' << 2 * e << '\n';
  s << "1 P 1\n1 1.0\n";
  if (nmats == 2) s << "2 P 1\n2 1.0\n";
  for (int k = 0; k <= n; ++k)
    s << 2 * k + 1 << ' ' << num(k * b.h()) << " 0\n" << 2 * k + 2 << ' ' << num(k * b.h()) << " 1\n";
  const std::string E = num(b.E);
  const std::string tail = "0 0 0\n0 " + E + " 0 0 " + E + " 0 0 0 0 1 1 1 1 0 " + num(b.relax) +
                           "\n0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n";
  const std::string curve = num(b.curve) + " 0 1 0 0 " + num(b.Gf);
  s << "DAMAGE\n1\n"
    << b.criterion << ' ' << b.potential << ' ' << b.law << ' ' << b.codes << "\n"
    << E << " 0 1 0 0 0 " << num(b.ft) << ' ' << curve << ' ' << curve << " 1 0 0 0 0 0 0 0 0 0\n"
    << detail::damageGroup(b, 6) << '\n'
    << tail;
  if (nmats == 2)
    s << "ELASTIC\n2\n0 0 0 1 1 1\n" << E << " 0 1 0 0 0 0" << zeros(22) << "\n0 0 0 0 0 0\n" << tail;
  s << "END_MATERIALS\nCURV,    0\n1\n";
  s << "LOAD CASE\n1 1\n1 " << totalIncrements(b) << " 0 0 0 0 0 0 0 0\nHEAT\n";
  // x held on x = 0 (and y at its lower node), the end x = 1 moved by u.
  s << "4 0\n1 11 0 0\n2 10 0 0\n"
    << 2 * n + 1 << " 10 " << num(b.u) << " 0\n"
    << 2 * n + 2 << " 10 " << num(b.u) << " 0\n0\n0\n";
  for (const auto& [count, factor] : steps(b))
    s << count << ' ' << num(factor) << ' ' << num(b.dtime) << ' ' << num(b.toler > 0 ? b.toler : 1e-6) << ' '
      << b.iterations << " 0 3 0 0 2 0 0.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

}  // namespace zelk::e2e::bars
