// A periodic micro cell of nx x ny x nz hexahedra (8 or 20 nodes) or of
// tetrahedra, written as a "micro_01.dts" file with its corner order and its
// six periodicity lists, and the program state a micro problem reads
// (materials, tolerances).
#pragma once

#include <zlib.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "constitutive/interface/constmod.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/multiscale/multiscale.h"

namespace zelk::mstest {

struct Cell {
  int nx = 2, ny = 2, nz = 2;
  double lx = 1.0, ly = 1.0, lz = 1.0;
  double ox = 0.0, oy = 0.0, oz = 0.0;                                           // smallest corner
  std::function<int(int, int, int)> material = [](int, int, int) { return 1; };  // by element i, j, k
  int ngaus = 8;
  int nnode = 8;       // 8 or 20 (serendipity hexahedra)
  bool tetra = false;  // each cube split into 6 four-node tetrahedra along its main diagonal

  // Nodes sit on a grid of half steps: corners at even indices, mid-edge
  // nodes of 20-node elements where exactly one index is odd.
  bool used(int I, int J, int K) const {
    const int odd = (I & 1) + (J & 1) + (K & 1);
    return odd == 0 || (nnode == 20 && odd == 1);
  }
  int gid(int I, int J, int K) const {
    int n = 0;
    for (int k = 0; k <= 2 * nz; ++k)
      for (int j = 0; j <= 2 * ny; ++j)
        for (int i = 0; i <= 2 * nx; ++i) {
          if (!used(i, j, k)) continue;
          ++n;
          if (i == I && j == J && k == K) return n;
        }
    return 0;
  }
  int id(int i, int j, int k) const { return gid(2 * i, 2 * j, 2 * k); }
  double x(int i) const { return ox + lx * i / nx; }
  double y(int j) const { return oy + ly * j / ny; }
  double z(int k) const { return oz + lz * k / nz; }

  std::string file() const {
    std::ostringstream o;
    o.precision(17);
    int npoin = 0;
    for (int k = 0; k <= 2 * nz; ++k)
      for (int j = 0; j <= 2 * ny; ++j)
        for (int i = 0; i <= 2 * nx; ++i) npoin += used(i, j, k);
    const int perCube = tetra ? 6 : 1;
    o << "MICRO01 periodic cell\n nodes elements\n" << npoin << " " << perCube * nx * ny * nz << "\n";
    o << "ELEMENTS\n e mat nnode ngaus nodes\n";
    // Corners and mid-edge pairs of a hexahedron in the element's node order.
    const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int edge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                             {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
    int e = 0;
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          if (!tetra) {
            o << ++e << " " << material(i, j, k) << " " << nnode << " " << ngaus;
            for (int a = 0; a < 8; ++a) {
              if (a == 4) o << "\n";
              o << " " << id(i + corner[a][0], j + corner[a][1], k + corner[a][2]);
            }
            if (nnode == 20) {
              o << "\n";
              for (const auto& g : edge) {
                const int* p = corner[g[0]];
                const int* q = corner[g[1]];
                o << " " << gid(2 * i + p[0] + q[0], 2 * j + p[1] + q[1], 2 * k + p[2] + q[2]);
              }
            }
            o << "\n";
            continue;
          }
          // The same split in every cube keeps opposite faces alike.
          const int perm[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
          for (const auto& p : perm) {
            int v[4][3] = {{i, j, k}};
            for (int s = 0; s < 3; ++s) {
              for (int c = 0; c < 3; ++c) v[s + 1][c] = v[s][c];
              v[s + 1][p[s]] += 1;
            }
            // Odd permutations are left-handed: two nodes swap.
            const bool odd = (p[0] == 0 && p[1] == 2) || (p[0] == 1 && p[1] == 0) || (p[0] == 2 && p[1] == 1);
            if (odd) std::swap(v[2], v[3]);
            o << ++e << " " << material(i, j, k) << " 4 1";
            for (const auto& n : v) o << " " << id(n[0], n[1], n[2]);
            o << "\n";
          }
        }
    o << "COORDINATES\n n x y z\n";
    for (int k = 0; k <= 2 * nz; ++k)
      for (int j = 0; j <= 2 * ny; ++j)
        for (int i = 0; i <= 2 * nx; ++i)
          if (used(i, j, k))
            o << gid(i, j, k) << " " << ox + lx * i / (2 * nx) << " " << oy + ly * j / (2 * ny) << " "
              << oz + lz * k / (2 * nz) << "\n";
    o << "CORNERS\n\n";
    o << id(0, 0, 0) << " " << id(nx, 0, 0) << " " << id(nx, ny, 0) << " " << id(0, ny, 0) << " "
      << id(0, 0, nz) << " " << id(nx, 0, nz) << " " << id(nx, ny, nz) << " " << id(0, ny, nz) << "\n";
    auto list = [&o](const char* head, const std::vector<std::vector<int>>& lines, bool first) {
      o << (first ? "\nEDGES\n" : "") << head << "\n" << lines.size() << "\nmaster slaves\n";
      for (const auto& l : lines) {
        for (int v : l) o << v << " ";
        o << "\n";
      }
    };
    const int X = 2 * nx, Y = 2 * ny, Z = 2 * nz;
    std::vector<std::vector<int>> A, B, C, D, E, F;
    for (int i = 1; i < X; ++i)
      if (used(i, 0, 0)) A.push_back({gid(i, 0, 0), gid(i, Y, 0), gid(i, Y, Z), gid(i, 0, Z)});
    for (int j = 1; j < Y; ++j)
      if (used(0, j, 0)) B.push_back({gid(0, j, 0), gid(X, j, 0), gid(X, j, Z), gid(0, j, Z)});
    for (int k = 1; k < Z; ++k)
      if (used(0, 0, k)) C.push_back({gid(0, 0, k), gid(X, 0, k), gid(X, Y, k), gid(0, Y, k)});
    for (int i = 1; i < X; ++i)
      for (int j = 1; j < Y; ++j)
        if (used(i, j, 0)) D.push_back({gid(i, j, 0), gid(i, j, Z)});
    for (int j = 1; j < Y; ++j)
      for (int k = 1; k < Z; ++k)
        if (used(0, j, k)) E.push_back({gid(0, j, k), gid(X, j, k)});
    for (int i = 1; i < X; ++i)
      for (int k = 1; k < Z; ++k)
        if (used(i, 0, k)) F.push_back({gid(i, 0, k), gid(i, Y, k)});
    list("list A", A, true);
    o << "\n";
    list("list B", B, false);
    o << "\n";
    list("list C", C, false);
    o << "\n";
    list("list D", D, false);
    o << "\n";
    list("list E", E, false);
    o << "\n";
    list("list F", F, false);
    return o.str();
  }
};

// The uncompressed bytes of a gzip file ("" when it cannot be read).
inline std::string gunzip(const std::string& file) {
  gzFile z = gzopen(file.c_str(), "rb");
  std::string out;
  if (!z) return out;
  char buf[4096];
  int n;
  while ((n = gzread(z, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  gzclose(z);
  return out;
}

// Isotropic elastic matrix (xx, yy, xy, zz, xz, yz; engineering shears),
// column-major.
inline void isotropic(double E, double nu, double* D) {
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  for (int i = 0; i < 36; ++i) D[i] = 0.0;
  for (int i : {0, 1, 3})
    for (int j : {0, 1, 3}) D[i + 6 * j] = lam + (i == j ? 2 * mu : 0.0);
  for (int i : {2, 4, 5}) D[i + 6 * i] = mu;
}

struct Material {
  double E = 1000.0, nu = 0.25;
  int law = 0;
  double ft = 0.0, Gf = 0.0;  // damage law: threshold and fracture energy
};

// Everything a micro problem reads besides the cell: the materials' elastic
// records and law tables, the increment card's tolerance and pass limit.
inline void setUpProgram(const std::vector<Material>& mats, int nelemMacro = 1) {
  ctl->reset();
  cmod->reset();
  db3d.reset();
  hom.reset();
  mdl.reset();
  ctl->NELEM = nelemMacro;
  ctl->NMATS = static_cast<int>(mats.size());
  ctl->TOLER = 1e-8;
  ctl->MITER = 20;
  ctl->FILES[1] = rt::fpad("cell.test.dts", 64);
  db3d.BAS4_V3D.allocate(213, ctl->NMATS);
  cmod->INTSCH.allocate(ctl->NMATS);
  cmod->MATPROPS.allocate(100, ctl->NMATS);
  for (int m = 1; m <= ctl->NMATS; ++m) {
    const Material& a = mats[m - 1];
    double D[36];
    isotropic(a.E, a.nu, D);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) db3d.BAS4_V3D(58 + 6 * i + j, m) = D[i + 6 * j];
    cmod->INTSCH(m) = a.law;
    cmod->MATPROPS(1, m) = a.E;
    cmod->MATPROPS(30, m) = a.ft;
    cmod->MATPROPS(54, m) = a.Gf;
  }
}

}  // namespace zelk::mstest
