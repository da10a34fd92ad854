// Beam data files and section files for the end-to-end runs, and readers
// of the listing's results.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk::e2e::beam {

inline std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

// One isotropic material card (E, nu, density).
inline std::string materialCard(int m, double E, double nu, double rho) {
  std::string s = "'MAT " + std::to_string(m) + "'\n" + std::to_string(m) + "\n2 2 0 1 1 1\n";
  s += num(E) + " " + num(nu) + " 0 " + num(rho) + " 0 0 250 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  s += "0 0 0 0 0 0\n";
  s += "0 0 0 1 " + num(nu) + " " + num(E) + " " + num(nu) + " " + num(nu) + " " + num(E) + " " + num(nu) +
       " " + num(nu) + " 0 0 0\n";
  s += "0 0 0 0 0 0 0 0 0 1 1 1 1 1 1\n0 0\n0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n";
  return s;
}

struct Patch {
  double y0, y1, z0, z1;
  int material;
};

// Rectangle [y0, y1] x [z0, z1] of one material, in ny x nz patches.
inline std::vector<Patch> rectangle(double y0, double y1, double z0, double z1, int ny, int nz, int mat = 1) {
  std::vector<Patch> p;
  for (int i = 0; i < ny; ++i)
    for (int k = 0; k < nz; ++k)
      p.push_back({y0 + (y1 - y0) * i / ny, y0 + (y1 - y0) * (i + 1) / ny, z0 + (z1 - z0) * k / nz,
                   z0 + (z1 - z0) * (k + 1) / nz, mat});
  return p;
}

// Section file of one section of rectangular patches.
inline std::string sectionFile(const std::vector<Patch>& p) {
  std::ostringstream o;
  o << std::string(30, 'x') << "SECTION\n1 " << p.size() << " " << 4 * p.size() << " 0 0\n";
  o << "1 " << p.size() << " " << 4 * p.size() << "\n";
  for (std::size_t j = 0; j < p.size(); ++j) {
    const double y[4] = {p[j].y0, p[j].y1, p[j].y1, p[j].y0}, z[4] = {p[j].z0, p[j].z0, p[j].z1, p[j].z1};
    for (int c = 0; c < 4; ++c) o << 4 * j + c + 1 << " " << num(y[c]) << " " << num(z[c]) << "\n";
  }
  for (std::size_t j = 0; j < p.size(); ++j)
    o << j + 1 << " " << 4 * j + 1 << " " << 4 * j + 2 << " " << 4 * j + 3 << " " << 4 * j + 4 << " "
      << p[j].material << "\n";
  return o.str();
}

// A straight beam of nel 2-node elements along X (or along the unit
// vector `axis`), one axis point each.
struct Beam {
  int nel = 10;
  double L = 1.0;
  std::array<double, 3> axis{1.0, 0.0, 0.0};
  int large = 0, solver = 5, ncomposites = 1, nincm = 1000;
  std::string materials;               // the material cards
  std::string composites = "1 1 1\n";  // composite records
  std::string title = "Beam";
  std::string curves = "CURV,    0\n";  // the curve block
  int nodes() const { return nel + 1; }
  std::string model() const {
    std::string s = "RUVUV3O\n1 " + std::to_string(large) + " 0\nSTART1\nTITLE: " + title + "\n";
    s += std::to_string(nodes()) + " " + std::to_string(nel) + " " + std::to_string(ncomposites) + " " +
         std::to_string(ncomposites) + " " + std::to_string(nincm) + " 0 " + std::to_string(solver) +
         " 0 0\n";
    for (int e = 1; e <= nel; ++e)
      s += std::to_string(e) + " 1 0 0.0 1 2 1 1 " + std::to_string(e) + " " + std::to_string(e + 1) + "\n";
    s += composites;
    for (int n = 1; n <= nodes(); ++n) {
      const double t = L * (n - 1) / nel;
      s +=
          std::to_string(n) + " " + num(t * axis[0]) + " " + num(t * axis[1]) + " " + num(t * axis[2]) + "\n";
    }
    return s + materials + "END_MATERIALS\n" + curves;
  }
};

// Loads block with nodal loads (node, six values) and an increment count.
inline std::string nodalLoads(const std::string& title, int increments,
                              const std::vector<std::pair<int, std::string>>& loads, int dynamic = 0) {
  std::string s = title + "\n0 " + std::to_string(increments) + " 1 0 0 " + std::to_string(dynamic) + " 1\n";
  for (const auto& [n, v] : loads) s += std::to_string(n) + "\n" + v + "\n";
  return s + "END\n";
}

// Fixity block: (node, code) records, no releases, no thermal part.
inline std::string fixity(const std::vector<std::pair<int, std::string>>& fixed) {
  std::string s = std::to_string(fixed.size()) + " 0\n";
  for (const auto& [n, code] : fixed) s += std::to_string(n) + " " + code + " 0 0 0 0 0 0\n";
  return s + "0\n0\n";
}

// Increment card: repeat count, load factor, time step, tolerance (%),
// iterations, listing codes 0 3 0 0, Newton-Raphson, no arc length.
inline std::string increments(int repeat, double factor, double dt = 1.0, double tol = 1e-4) {
  return std::to_string(repeat) + " " + num(factor) + " " + num(dt) + " " + num(tol) +
         " 30 0 3 0 0 2 0 0 0 0 0\n";
}

// Dynamic data file: no accelerogram, time step dt, one load-factor row
// (the whole load at the first step), `steps` steps, the whole density
// matrix, Rayleigh factor on stiffness `raylk`, Newmark 1/4 and 1/2.
inline std::string dynamicData(double dt, int steps, double raylk = 0.0) {
  return "0 " + num(dt) + " 1 " + std::to_string(steps) + " 1 0 " + num(raylk) +
         " 0.25 0.5 0 0 0 0 0 0\n1 0 1\n";
}

// The rows (number, values) under the last heading line that starts with
// `heading` in a listing, up to the first line that is not such a row.
inline std::vector<std::pair<int, std::vector<double>>> lastBlock(const std::string& listing,
                                                                  const std::string& heading) {
  std::vector<std::pair<int, std::vector<double>>> rows;
  const std::size_t at = listing.rfind(heading);
  if (at == std::string::npos) return rows;
  std::istringstream in(listing.substr(listing.find('\n', at) + 1));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    int number;
    if (!(l >> number)) {
      if (rows.empty()) continue;
      break;
    }
    std::vector<double> v;
    double x;
    while (l >> x) v.push_back(x);
    rows.push_back({number, v});
  }
  return rows;
}

// The DOF values of every node from the last DISPLACEMENTS block (column
// 1 displacements) of a listing: rows[n - 1][d - 1].
inline std::vector<std::vector<double>> lastDisplacements(const std::string& listing) {
  std::vector<std::vector<double>> rows;
  for (auto& r : lastBlock(listing, "NODO    X-DESP.")) rows.push_back(r.second);
  return rows;
}

// A cantilever of nel elements along X, clamped at node 1, of material 1.
inline Beam cantilever(int nel, double L, double E, double nu, double rho, int large = 0, int solver = 5) {
  Beam m;
  m.nel = nel;
  m.L = L;
  m.large = large;
  m.solver = solver;
  m.materials = materialCard(1, E, nu, rho);
  return m;
}

// Every DISPLACEMENTS block of the listing, each as lastDisplacements gives it.
inline std::vector<std::vector<std::vector<double>>> allDisplacements(const std::string& listing) {
  std::vector<std::vector<std::vector<double>>> all;
  std::size_t at = 0;
  while ((at = listing.find("NODO    X-DESP.", at)) != std::string::npos) {
    const std::size_t next = listing.find("NODO    X-DESP.", at + 1);
    all.push_back(lastDisplacements(listing.substr(0, next == std::string::npos ? listing.size() : next)));
    at += 1;
  }
  return all;
}

// The shear factors along Y and Z of section 1, from the section report.
inline std::pair<double, double> shearFactors(const std::string& report) {
  const std::size_t at = report.find("AREA MECANICA");
  const std::size_t row = report.find("\n", report.find("=====", at));
  std::istringstream in(report.substr(row + 1));
  int s;
  double fy = 0, fz = 0;
  in >> s >> fy >> fz;
  return {fy, fz};
}

// The shear factor along Z of section 1, from the section report.
inline double shearFactorZ(const std::string& report) { return shearFactors(report).second; }

}  // namespace zelk::e2e::beam
