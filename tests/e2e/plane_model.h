// Plane ("MEC2D") data files for runs of the zelk executable, and the
// numbers of its results listing.
//
//   plane::Mesh mesh(8);                                   // 8-node quadrilaterals
//   mesh.addBlock(4, 4, [](double s, double t) { ... });   // mapped block, merged nodes
//   plane::Model m{mesh};                                  // one elastic material
//   m.fix(...); m.addSide(...);                            // loads and restraints
//   run.write("a.dts", m.text());
//   auto d = plane::block(run.read("a.mec.sal"), "X-DESP.");
//
// Elements list their nodes anticlockwise, corners and mid-sides in turn
// (corner, mid-side, corner, ...), as the element library numbers them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/plane_data.h"

namespace zelk::e2e::plane {

struct Pt {
  double x = 0, y = 0;
};

// A mesh of one element kind: 3 or 6-node triangles, 4 or 8-node
// quadrilaterals. Coincident nodes of neighbouring blocks are merged.
struct Mesh {
  explicit Mesh(int nnode, bool straight = false) : nnode(nnode), straight(straight) {}
  int nnode;
  bool straight;          // mid-side nodes halfway between the corners rather than on the map
  std::vector<Pt> nodes;  // node n at nodes[n - 1]
  std::vector<std::vector<int>> elements;  // node numbers in element order

  int corners() const { return nnode == 3 || nnode == 6 ? 3 : 4; }
  bool quadratic() const { return nnode == 6 || nnode == 8; }
  const Pt& at(int n) const { return nodes[static_cast<std::size_t>(n) - 1]; }

  // The node at p, made when there is none.
  int node(Pt p) {
    if (const int n = find(p)) return n;
    nodes.push_back(p);
    return index_[key(p)] = static_cast<int>(nodes.size());
  }
  // The node at p, 0 when there is none.
  int find(Pt p) const {
    const auto it = index_.find(key(p));
    return it == index_.end() ? 0 : it->second;
  }

  // n1 x n2 cells of the map (s, t) in [0, 1]^2; s along the first side of
  // each element. Quadratic elements take their mid-side nodes from the map,
  // so curved boundaries are followed exactly at those nodes.
  void addBlock(int n1, int n2, const std::function<Pt(double, double)>& map) {
    const int q = quadratic() ? 2 : 1;
    auto p = [&](int i, int j) { return map(double(i) / (q * n1), double(j) / (q * n2)); };
    auto mid = [](Pt a, Pt b) { return Pt{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    auto g = [&](int i, int j) {
      if (!straight || q == 1 || (i % 2 == 0 && j % 2 == 0)) return node(p(i, j));
      if (i % 2 == 0) return node(mid(p(i, j - 1), p(i, j + 1)));
      if (j % 2 == 0) return node(mid(p(i - 1, j), p(i + 1, j)));
      return node(mid(p(i - 1, j - 1), p(i + 1, j + 1)));  // diagonal of a cell split in two
    };
    for (int b = 0; b < n2; ++b)
      for (int a = 0; a < n1; ++a) {
        const int i = q * a, j = q * b;
        switch (nnode) {
          case 4:
            elements.push_back({g(i, j), g(i + 1, j), g(i + 1, j + 1), g(i, j + 1)});
            break;
          case 8:
            elements.push_back({g(i, j), g(i + 1, j), g(i + 2, j), g(i + 2, j + 1), g(i + 2, j + 2),
                                g(i + 1, j + 2), g(i, j + 2), g(i, j + 1)});
            break;
          case 3:
            elements.push_back({g(i, j), g(i + 1, j), g(i + 1, j + 1)});
            elements.push_back({g(i, j), g(i + 1, j + 1), g(i, j + 1)});
            break;
          default:  // 6
            elements.push_back(
                {g(i, j), g(i + 1, j), g(i + 2, j), g(i + 2, j + 1), g(i + 2, j + 2), g(i + 1, j + 1)});
            elements.push_back(
                {g(i, j), g(i + 1, j + 1), g(i + 2, j + 2), g(i + 1, j + 2), g(i, j + 2), g(i, j + 1)});
        }
      }
  }

  // The nodes of side k (0-based) of element e (1-based), in element order.
  std::vector<int> side(int e, int k) const {
    const auto& el = elements[static_cast<std::size_t>(e) - 1];
    const int c = corners(), q = quadratic() ? 2 : 1;
    std::vector<int> s;
    for (int i = 0; i <= q; ++i) s.push_back(el[static_cast<std::size_t>((q * k + i) % (q * c))]);
    return s;
  }

  // Sides whose nodes all satisfy `on`: (element, nodes in element order).
  std::vector<std::pair<int, std::vector<int>>> sides(const std::function<bool(Pt)>& on) const {
    std::vector<std::pair<int, std::vector<int>>> out;
    for (int e = 1; e <= static_cast<int>(elements.size()); ++e)
      for (int k = 0; k < corners(); ++k) {
        const auto s = side(e, k);
        bool all = true;
        for (int n : s) all = all && on(at(n));
        if (all) out.emplace_back(e, s);
      }
    return out;
  }

  std::vector<int> nodesWhere(const std::function<bool(Pt)>& on) const {
    std::vector<int> out;
    for (int n = 1; n <= static_cast<int>(nodes.size()); ++n)
      if (on(at(n))) out.push_back(n);
    return out;
  }

 private:
  static std::pair<long long, long long> key(Pt p) {
    return {std::llround(p.x * 1e8), std::llround(p.y * 1e8)};
  }
  std::map<std::pair<long long, long long>, int> index_;
};

// True when p lies on the straight line through a and b.
inline bool onLine(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::abs(dx * (p.y - a.y) - dy * (p.x - a.x)) <= 1e-9 * (dx * dx + dy * dy);
}

inline std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// An isotropic material card: elastic (law 0), or with a yield stress
// s0 > 0 perfectly plastic von Mises (implicit law, flat point curve).
// angle turns the material axes from x, in degrees.
inline std::string materialCard(int m, double E, double nu, double thick, double rho, double angle = 0.0,
                                double s0 = 0.0) {
  const bool plastic = s0 > 0.0;
  std::ostringstream s;
  s << "STEEL\n" << m << (plastic ? "\n2 2 8 1 3 1\n" : "\n2 2 0 1 1 1\n");
  s << num(E) << ' ' << num(nu) << ' ' << num(thick) << ' ' << num(rho) << " 30. 30. "
    << (plastic ? num(s0) + " 5 2" : std::string("250. 4.0 0"))
    << " 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n";
  s << "100. 0.0 0 0 0 0\n0 0 0\n";
  s << num(nu) << ' ' << num(E) << ' ' << num(nu) << ' ' << num(nu) << ' ' << num(E) << ' ' << num(nu) << ' '
    << num(nu) << " 0 " << num(angle) << " 1 1 1 1 0 0\n";
  s << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n";
  if (plastic) s << "0 " << num(s0) << "\n10 " << num(s0) << '\n';
  return s.str();
}

// Element type codes of the plane program.
enum Type { kPlaneStress = 3, kPlaneStrain = 4, kAxisymmetric = 5 };

// One elastic material, one load case, one increment of load factor 1.
struct Model {
  explicit Model(Mesh m, int type = kPlaneStress) : mesh(std::move(m)), ntype(type) {}
  Mesh mesh;
  int ntype;
  double E = 1.0, nu = 0.3, thick = 1.0, rho = 0.0;
  double yield = 0.0;  // > 0: perfectly plastic von Mises
  int increments = 1;  // of equal load factor, summing to 1
  // A dynamic case (Newmark, mass and damping) of `increments` time steps
  // of dtime; the time data come from <base>.din.
  bool dynamic = false;
  double dtime = 0.0;
  int solver = 6;  // sparse direct
  struct Fix {
    int node, code;
    double ux, uy;
  };
  struct Side {
    int element;
    std::vector<int> nodes;
    std::vector<std::pair<double, double>> load;  // per side node: normal (pressure), tangential
  };
  std::map<int, Fix> fixities;             // by node
  std::vector<std::pair<int, Pt>> points;  // node, force
  std::vector<Side> loadedSides;
  bool gravity = false;
  double gravityAngle = 0.0, gravityValue = 0.0;
  std::vector<std::pair<int, double>> heatPoints;  // thermal point loads: node, amount

  // Code 11 both directions, 10 x only, 1 y only; values prescribed.
  void fix(int node, int code, double ux = 0.0, double uy = 0.0) { fixities[node] = {node, code, ux, uy}; }
  void load(int node, double fx, double fy) { points.push_back({node, {fx, fy}}); }
  // Uniform normal pressure p and tangential load q on every side of `on`.
  void loadSides(const std::function<bool(Pt)>& on, double p, double q) {
    for (auto& [e, nodes] : mesh.sides(on))
      loadedSides.push_back({e, nodes, std::vector<std::pair<double, double>>(nodes.size(), {p, q})});
  }

  int gauss = 0;  // Gauss points per direction of the element cards; 0 the full rule
  // Gauss count and rule of the element card: full rules, interior points
  // for triangles.
  int ngaus() const { return gauss > 0 ? gauss : mesh.nnode == 3 ? 1 : mesh.nnode == 4 ? 2 : 3; }
  int ninte() const { return mesh.corners() == 3 ? 4 : 1; }
  int gaussPoints() const { return mesh.corners() == 3 ? ngaus() : ngaus() * ngaus(); }

  std::string text() const {
    const int npoin = static_cast<int>(mesh.nodes.size()), nelem = static_cast<int>(mesh.elements.size());
    std::ostringstream s;
    // Flags: states committed at each converged increment, small strains.
    // NPOIN NELEM NMATC MLAYR NMATS NFASE NINCM IMICRO solver IRENU IECHO ICOUP ICYCL IFREQ IELMF
    s << "MEC2D\n1 0 0 0 0\nSTART1\nVERIFICATION\n"
      << npoin << ' ' << nelem << " 1 1 1 1 " << std::max(10, increments) << " 0 " << solver
      << " 1 0 1 0 0 0\n";
    for (int e = 1; e <= nelem; ++e) {
      s << e << " 1 0 0.0 " << ntype << " 1 " << mesh.nnode << ' ' << ngaus() << ' ' << ninte() << ' ';
      for (int n : mesh.elements[static_cast<std::size_t>(e) - 1]) s << ' ' << n;
      s << '\n';
    }
    s << "1 P 1\n1 1.0\n";
    for (int n = 1; n <= npoin; ++n) s << n << ' ' << num(mesh.at(n).x) << ' ' << num(mesh.at(n).y) << '\n';
    s << materialCard(1, E, nu, thick, rho, 0.0, yield) << "END_MATERIALS\nCURV,    0\n1\n";
    s << "LOAD CASE\n1 1\n1 " << increments << ' ' << !points.empty() << ' ' << gravity << ' '
      << !loadedSides.empty() << ' ' << dynamic << ' ' << dynamic << ' ' << !heatPoints.empty() << " 0 0\n";
    if (!points.empty()) {
      // The list ends at the mesh's last node: its loads come last, summed.
      Pt last;
      for (const auto& [n, f] : points)
        if (n == npoin)
          last.x += f.x, last.y += f.y;
        else
          s << n << '\n' << num(f.x) << ' ' << num(f.y) << '\n';
      s << npoin << '\n' << num(last.x) << ' ' << num(last.y) << '\n';
    }
    if (gravity) s << num(gravityAngle) << ' ' << num(gravityValue) << "\n1 1\n";
    if (!loadedSides.empty()) {
      s << loadedSides.size() << '\n';
      for (const Side& d : loadedSides) {
        s << d.element << '\n';
        for (int n : d.nodes) s << n << ' ';
        s << '\n';
        for (const auto& [p, q] : d.load) s << num(p) << ' ' << num(q) << ' ';
        s << '\n';
      }
    }
    s << "HEAT\n";
    if (!heatPoints.empty()) {
      for (const auto& [n, q] : heatPoints) s << n << '\n' << num(q) << '\n';
      s << npoin << "\n0\n";
    }
    s << fixities.size() << " 0\n";
    for (const auto& [n, f] : fixities)
      s << n << ' ' << f.code << ' ' << num(f.ux) << ' ' << num(f.uy) << '\n';
    s << "0\n0\n";
    s << increments << ' ' << num(1.0 / increments) << ' ' << num(dtime)
      << " 0.001 30 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    return s.str();
  }
};

// Shape functions of the element kinds at (S, T): S runs from the first node
// to the second, T across; triangles in area coordinates.
inline std::vector<double> shape(int nnode, double S, double T) {
  switch (nnode) {
    case 3:
      return {1 - S - T, S, T};
    case 6: {
      const double L = 1 - S - T;
      return {L * (2 * L - 1), 4 * S * L, S * (2 * S - 1), 4 * S * T, T * (2 * T - 1), 4 * T * L};
    }
    case 4:
      return {(1 - S) * (1 - T) / 4, (1 + S) * (1 - T) / 4, (1 + S) * (1 + T) / 4, (1 - S) * (1 + T) / 4};
    default: {
      const double a[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, b[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
      std::vector<double> N(8);
      for (int k = 0; k < 8; ++k)
        N[k] = a[k] == 0   ? (1 - S * S) * (1 + b[k] * T) / 2
               : b[k] == 0 ? (1 + a[k] * S) * (1 - T * T) / 2
                           : (1 + a[k] * S) * (1 + b[k] * T) * (a[k] * S + b[k] * T - 1) / 4;
      return N;
    }
  }
}

// Gauss-Legendre abscissae of the quadrilateral rules.
inline std::vector<double> gaussAbscissae(int n) {
  if (n == 1) return {0.0};
  if (n == 2) return {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
  return {-std::sqrt(0.6), 0.0, std::sqrt(0.6)};
}

// Natural coordinates (S, T) of the Gauss points of a Model's elements in
// listing order: first direction outer, second inner.
inline std::vector<Pt> gaussNatural(const Model& m) {
  if (m.mesh.nnode == 3) return {{1.0 / 3, 1.0 / 3}};
  if (m.mesh.nnode == 6) return {{1.0 / 6, 1.0 / 6}, {2.0 / 3, 1.0 / 6}, {1.0 / 6, 2.0 / 3}};
  std::vector<Pt> out;
  const auto g = gaussAbscissae(m.ngaus());
  for (double S : g)
    for (double T : g) out.push_back({S, T});
  return out;
}

// Position of the point (S, T) of element e.
inline Pt position(const Mesh& mesh, int e, Pt natural) {
  const auto N = shape(mesh.nnode, natural.x, natural.y);
  const auto& el = mesh.elements[static_cast<std::size_t>(e) - 1];
  Pt p;
  for (std::size_t k = 0; k < N.size(); ++k) p.x += N[k] * mesh.at(el[k]).x, p.y += N[k] * mesh.at(el[k]).y;
  return p;
}

// Rows of at least three numbers of the last block that follows `heading`.
inline std::vector<std::vector<double>> block(const std::string& listing, const std::string& heading) {
  return lastBlock(listing, heading, 3);
}

}  // namespace zelk::e2e::plane
