// Shell data files for the end-to-end tests: a mesh of triangles built on a
// grid of nodes, one composite per element, elastic materials, one or more
// phases with nodal, edge, face and gravity loads and fixities; and a
// reader of the GiD text results.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::e2e {

struct ShellLayer {
  double thickness = 0.0;
  std::vector<std::pair<int, double>> materials;  // material, volume fraction
  double angle = 0.0;                             // degrees, about the normal
};

struct ShellMaterial {
  std::string name = "STEEL";
  double E1 = 0.0, E2 = 0.0, E3 = 0.0, nu12 = 0.0, nu13 = 0.0, nu23 = 0.0, G12 = 0.0, G13 = 0.0, G23 = 0.0;
  double density = 0.0;
  static ShellMaterial isotropic(double E, double nu, double rho = 0.0) {
    ShellMaterial m;
    m.E1 = m.E2 = m.E3 = E;
    m.nu12 = m.nu13 = m.nu23 = nu;
    m.density = rho;
    return m;
  }
};

struct ShellFixity {
  int node = 0;
  std::string code;  // six 0/1 digits: u v w rx ry rz
  std::array<double, 6> value{};
};

struct ShellPhase {
  std::string title = "LOADS";
  int stage = 1;
  std::map<int, std::array<double, 6>> point;  // nodal loads
  bool gravity = false;
  std::array<double, 4> g{0.0, 0.0, -1.0, 1.0};
  std::vector<std::pair<std::array<int, 2>, std::array<double, 6>>> edges;
  std::vector<std::pair<int, std::array<double, 3>>> faces;  // global axes, full area
  std::vector<ShellFixity> fix;
  // Increment lines: count, load factor, tolerance, iteration limit.
  std::vector<std::array<double, 4>> lines{{1, 1.0, 1e-6, 10}};
  int ipost = 1;              // displacements and reactions
  int stresses = 1;           // generalized stresses
  int strains = 1;            // generalized strains
  int plastic = 0;            // layer plastic strains
  int layers = 0;             // NOUTP(3): layer stresses and strains with the generalized ones
  std::vector<int> internal;  // internal variables written (1..17)
};

struct ShellModel {
  int large = 0;
  double fracl = 0.0;  // the elements' characteristic length
  int iecho = 2;       // ASCII GiD files
  std::vector<std::array<double, 3>> nodes;
  std::vector<std::array<int, 3>> tris;
  std::vector<std::vector<ShellLayer>> composites{{}};
  std::vector<ShellMaterial> materials;
  std::vector<ShellPhase> phases;

  int node(double x, double y, double z) {
    nodes.push_back({x, y, z});
    return static_cast<int>(nodes.size());
  }
  // A structured grid (nx x ny cells, two triangles each) mapped by f(s, t)
  // with s, t in [0, 1]; returns the node numbers by (i, j).
  std::vector<std::vector<int>> grid(int nx, int ny,
                                     const std::function<std::array<double, 3>(double, double)>& f) {
    std::vector<std::vector<int>> id(nx + 1, std::vector<int>(ny + 1));
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        const auto p = f(double(i) / nx, double(j) / ny);
        id[i][j] = node(p[0], p[1], p[2]);
      }
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int a = id[i][j], b = id[i + 1][j], c = id[i + 1][j + 1], d = id[i][j + 1];
        // Alternate diagonals so that the mesh has no preferred direction.
        if ((i + j) % 2 == 0) {
          tris.push_back({a, b, c});
          tris.push_back({a, c, d});
        } else {
          tris.push_back({a, b, d});
          tris.push_back({b, c, d});
        }
      }
    return id;
  }

  static std::string num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.12g", v);
    return b;
  }

  std::string text(const std::string& title = "shell test") const {
    std::ostringstream o;
    int mlayr = 1;
    for (const auto& c : composites) mlayr = std::max<int>(mlayr, static_cast<int>(c.size()));
    int nfase = 1;
    for (const auto& p : phases) nfase = std::max(nfase, p.stage);
    o << "SHELL\n0 " << large << " 0 0 0\nSTART1\nTITLE: " << title << "\n";
    o << nodes.size() << ' ' << tris.size() << ' ' << composites.size() << ' ' << mlayr << ' '
      << materials.size() << ' ' << nfase << " 1 0 6 0 " << iecho << " 0 0 0 0\n";
    for (std::size_t e = 0; e < tris.size(); ++e)
      o << e + 1 << " 1 0 " << num(fracl) << " 1 1 3 1 1 " << tris[e][0] << ' ' << tris[e][1] << ' '
        << tris[e][2] << " 0.0 0.0 0.0\n";
    for (std::size_t c = 0; c < composites.size(); ++c) {
      o << c + 1 << ' ' << composites[c].size() << '\n';
      for (const ShellLayer& l : composites[c]) {
        o << "P " << num(l.thickness) << ' ' << num(l.angle) << " 0 0\n" << l.materials.size();
        for (auto [m, f] : l.materials) o << ' ' << m << ' ' << num(f);
        o << '\n';
      }
    }
    for (std::size_t n = 0; n < nodes.size(); ++n)
      o << n + 1 << ' ' << num(nodes[n][0]) << ' ' << num(nodes[n][1]) << ' ' << num(nodes[n][2]) << '\n';
    for (std::size_t m = 0; m < materials.size(); ++m) {
      const ShellMaterial& M = materials[m];
      // The program's convention: slot 2 times Ex equals slot 36 times Ey
      // (the coupling term of the plane-stress tensor), likewise 38 and 39
      // with Ez, 41 and 42 for y-z. nu12 is the major ratio -e2/e1 under s1.
      const double s2 = M.nu12 * M.E2 / M.E1, s38 = M.nu13 * M.E3 / M.E1, s41 = M.nu23 * M.E3 / M.E2;
      o << M.name << '\n' << m + 1 << "\n2 2 0 1 1 1\n";
      o << num(M.E1) << ' ' << num(s2) << " 0.0 " << num(M.density) << " 0 0 0 0 0 0 0 0 0\n";
      o << "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n";
      o << num(M.nu12) << ' ' << num(M.E2) << ' ' << num(s38) << ' ' << num(M.nu13) << ' ' << num(M.E3) << ' '
        << num(s41) << ' ' << num(M.nu23) << ' ' << num(M.G12) << ' ' << num(M.G13) << ' ' << num(M.G23)
        << '\n';
      o << "0 0 0\n0 0 0 0 0 0 1 1 1 1 1 1\n0 0\n0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n";
    }
    o << "END_MATERIALS\nG1\nG2\nG3\nG4\nG5\nG6\n" << phases.size() << '\n';
    for (const ShellPhase& p : phases) {
      int nincr = 0;
      for (const auto& l : p.lines) nincr += static_cast<int>(l[0]);
      o << p.title << '\n' << p.stage << '\n';
      o << "1 " << nincr << ' ' << (p.point.empty() ? 0 : 1) << ' ' << (p.gravity ? 1 : 0) << ' '
        << (p.edges.empty() ? 0 : 1) << ' ' << (p.faces.empty() ? 0 : 1) << " 0 0 0 0 0 0.0\n";
      if (!p.point.empty()) {
        std::map<int, std::array<double, 6>> pts = p.point;
        pts.try_emplace(static_cast<int>(nodes.size()), std::array<double, 6>{});
        for (const auto& [n, f] : pts) {
          o << n << '\n';
          for (double v : f) o << num(v) << ' ';
          o << '\n';
        }
      }
      if (p.gravity)
        o << num(p.g[0]) << ' ' << num(p.g[1]) << ' ' << num(p.g[2]) << ' ' << num(p.g[3]) << "\n0 0\n";
      if (!p.edges.empty()) {
        o << p.edges.size() << '\n';
        for (const auto& [ab, q] : p.edges) {
          o << ab[0] << ' ' << ab[1] << '\n';
          for (double v : q) o << num(v) << ' ';
          o << '\n';
        }
      }
      if (!p.faces.empty()) {
        o << p.faces.size() << '\n';
        for (const auto& [e, q] : p.faces)
          o << e << " 0 0\n" << num(q[0]) << ' ' << num(q[1]) << ' ' << num(q[2]) << '\n';
      }
      o << "END\n" << p.fix.size() << " 0\n";
      for (const ShellFixity& f : p.fix) {
        o << f.node << ' ' << f.code;
        for (double v : f.value) o << ' ' << num(v);
        o << '\n';
      }
      o << "0.0\n0.0\n";
      for (const auto& l : p.lines) {
        o << num(l[0]) << ' ' << num(l[1]) << " 1.0 " << num(l[2]) << ' ' << num(l[3]) << " 0 0 " << p.layers
          << " 0 0 0 0 0 0 0 " << p.ipost << ' ' << p.stresses << ' ' << p.strains << ' ' << p.plastic;
        for (int k = 1; k <= 17; ++k)
          o << (std::find(p.internal.begin(), p.internal.end(), k) != p.internal.end() ? " 1" : " 0");
        o << '\n';
      }
    }
    return o.str();
  }
};

// Values of one result block of a GiD ASCII result file at one step:
// id -> components.
// Simply supported square plate (side 1, D = 1 with t 0.1, E 10920,
// nu 0.3) of n x n cells under uniform pressure 1, in one increment.
inline ShellModel simplySupportedPlate(int n) {
  ShellModel m;
  m.materials = {ShellMaterial::isotropic(10920.0, 0.3)};
  m.composites = {{ShellLayer{0.1, {{1, 1.0}}}}};
  auto id = m.grid(n, n, [](double s, double t) { return std::array<double, 3>{s, t, 0.0}; });
  ShellPhase p;
  for (int e = 1; e <= static_cast<int>(m.tris.size()); ++e) p.faces.push_back({e, {0.0, 0.0, -1.0}});
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      if (i != 0 && i != n && j != 0 && j != n) continue;
      std::string code = "001000";
      if (i == 0 && j == 0) code = "111000";
      if (i == n && j == 0) code = "011000";
      p.fix.push_back({id[i][j], code, {}});
    }
  m.phases = {p};
  return m;
}

// A von Mises card without hardening (law 8, associated flow), E 200000,
// yield stress 200, nu = 0, in the shell reader's record layout.
inline std::string shellVonMisesCard() {
  return "STEEL\n1\n2 2 8 2 3 2\n"
         "200000 0 0 0 0 0 200 1 1 1 0 1 0\n"
         "1 1 1 0 1 0 1 0 0 0 0 0 1 0 0 0\n"
         "0 0 0 0 0 0\n"
         "0 0 1\n"
         "0 200000 0 0 200000 0 0 100000 100000 100000\n"
         "0 0 0\n"
         "0 0 0 0 0 0 1 1 1 1 1 1\n"
         "0 0\n"
         "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n";
}

// The data file of m with its one material card replaced by `card`.
inline std::string withMaterialCard(const std::string& text, const std::string& card) {
  const std::size_t a = text.find("STEEL\n"), b = text.find("END_MATERIALS");
  if (a == std::string::npos || b == std::string::npos) return text;
  return text.substr(0, a) + card + text.substr(b);
}

using GidValues = std::map<int, std::vector<double>>;

inline GidValues gidResult(const std::string& res, const std::string& name, double step) {
  std::istringstream in(res);
  std::string line;
  GidValues v;
  bool inBlock = false, inValues = false;
  const std::string head = "Result \"" + name + "\" \"STEP\" ";
  while (std::getline(in, line)) {
    if (!inBlock) {
      if (line.rfind(head, 0) == 0 && std::fabs(std::stod(line.substr(head.size())) - step) < 1e-9) {
        inBlock = true;
        v.clear();
      }
      continue;
    }
    if (line == "Values") {
      inValues = true;
      continue;
    }
    if (line == "End Values") {
      if (inValues) return v;
      continue;
    }
    if (!inValues) continue;
    std::istringstream ls(line);
    int id = 0;
    ls >> id;
    double x;
    while (ls >> x) v[id].push_back(x);
  }
  return v;
}

}  // namespace zelk::e2e
