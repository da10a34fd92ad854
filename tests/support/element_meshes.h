// Meshes of eight-node and twenty-node hexahedra and ten-node tetrahedra
// on boxes, as element node lists (1-based nodes), for the node ordering's
// tests and benchmark.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zelk::testsupport {

struct Mesh {
  std::string name;
  int npoin = 0;
  std::vector<long> start{0};
  std::vector<int> nodes;
  void add(const std::vector<int>& element) {
    nodes.insert(nodes.end(), element.begin(), element.end());
    start.push_back(static_cast<long>(nodes.size()));
  }
};

// Eight-node hexahedra of an n^3 cube.
inline Mesh hex8(int n) {
  Mesh m;
  m.name = "hex8 " + std::to_string(n) + "^3";
  const int p = n + 1;
  m.npoin = p * p * p;
  auto id = [p](int i, int j, int k) { return 1 + i + p * (j + p * k); };
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        std::vector<int> e;
        for (int c = 0; c < 8; ++c) e.push_back(id(i + (c & 1), j + ((c >> 1) & 1), k + (c >> 2)));
        m.add(e);
      }
  return m;
}

// Twenty-node hexahedra of an nx x ny x nz brick: the corners and the
// edges' midpoints of a lattice of half cells.
inline Mesh hex20(int nx, int ny, int nz) {
  Mesh m;
  m.name = "hex20 " + std::to_string(nx) + "x" + std::to_string(ny) + "x" + std::to_string(nz);
  std::map<long, int> number;
  const long X = 2 * nx + 1, Y = 2 * ny + 1;
  auto id = [&](int i, int j, int k) {
    auto [it, fresh] = number.emplace(i + X * (j + Y * k), m.npoin + 1);
    if (fresh) ++m.npoin;
    return it->second;
  };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        std::vector<int> e;
        for (int c = 0; c < 27; ++c) {
          const int a = c % 3, b = (c / 3) % 3, d = c / 9;
          if ((a == 1) + (b == 1) + (d == 1) <= 1) e.push_back(id(2 * i + a, 2 * j + b, 2 * k + d));
        }
        m.add(e);
      }
  return m;
}

// Ten-node tetrahedra, six to each cell of an n^3 cube (around its main
// diagonal), with the nodes of a lattice of half cells.
inline Mesh tet10(int n) {
  Mesh m;
  m.name = "tet10 " + std::to_string(n) + "^3";
  const int p = 2 * n + 1;
  m.npoin = p * p * p;
  auto id = [p](int i, int j, int k) { return 1 + i + p * (j + p * k); };
  const int paths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        for (const auto& path : paths) {
          int v[4][3] = {{2 * i, 2 * j, 2 * k}};
          for (int s = 0; s < 3; ++s) {
            std::copy(v[s], v[s] + 3, v[s + 1]);
            v[s + 1][path[s]] += 2;
          }
          std::vector<int> e;
          for (auto& c : v) e.push_back(id(c[0], c[1], c[2]));
          for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
              e.push_back(id((v[a][0] + v[b][0]) / 2, (v[a][1] + v[b][1]) / 2, (v[a][2] + v[b][2]) / 2));
          m.add(e);
        }
  return m;
}

}  // namespace zelk::testsupport
