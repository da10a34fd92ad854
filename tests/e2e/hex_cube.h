// The data file of a unit cube of n x n x n eight-node hexahedra: elastic
// steel (E = 210000, nu = 0.3), the bottom face held, a pull of 1 on the top
// face, one increment on the sparse direct solver (code 6).
#pragma once

#include <string>

namespace zelk::e2e {

// Builds the text section by section in reading order, every count and number derived from n, so
// the loops below must write exactly the rows the header announces; n is at least 1, since
// coordinates divide by it.
inline std::string hexCube(int n) {
  const int m = n + 1;
  // Numbers from 1 with i fastest and k slowest, so a node's upper neighbour is m * m further on:
  // for n = 2, node(1, 1, 1) is 14 and node(1, 1, 0) is 5.
  auto node = [m](int i, int j, int k) { return 1 + i + m * (j + m * k); };
  std::string s = "DOD3A\n1 0 0 0 0\nSTART1\nTITLE: cube of hexahedra\n" + std::to_string(m * m * m) + " " +
                  std::to_string(n * n * n) + " 1 1 1 1 1 0 6 0 0 1 0 0 0\n";
  int e = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // The lower face, counter-clockwise seen from above; the upper face repeats this order.
        const int c[4] = {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k)};
        s += std::to_string(++e) + " 1 0 1.0 6 1 8 2 1";
        for (int a : c) s += " " + std::to_string(a);
        for (int a : c) s += " " + std::to_string(a + m * m);
        s += " 0 0 0\n";
      }
  s += "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  char xyz[96];
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        std::snprintf(xyz, sizeof xyz, "%d %.8g %.8g %.8g\n", node(i, j, k), double(i) / n, double(j) / n,
                      double(k) / n);
        s += xyz;
      }
  // E / (2 (1 + nu)), about 80769.23, printed with 17 digits so that it reads back as the same
  // double.
  const double G = 210000.0 / 2.6;
  char shear[160];
  std::snprintf(shear, sizeof shear, "0.3 210000.0 0.3 0.3 210000.0 0.3 0.3 %.17g %.17g %.17g\n", G, G, G);
  s += "STEEL\n1\n0 0 0 1 1 1\n210000.0 0.3 0.0 0.0 0.0 0.0 1.0E30\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0 0 0\n"
       "0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n";
  s += shear;
  s += "0 0 0\n0 0 0 0 0 0\n1 1 1 1 1 1\n0 0\n0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\n";
  s += "END_MATERIALS\nCURV,    0\n1\nPULL ON THE TOP FACE\n1 1\n0 1 0 0 1 0 0 0 0 0 0.0\n" +
       std::to_string(n * n) + "\n";
  // Elements were numbered layer by layer, so the top layer starts at n * n * (n - 1) + 1:
  // elements 5 to 8 for n = 2.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      s += std::to_string(n * n * (n - 1) + 1 + i + n * j) + "\n" + std::to_string(node(i, j, n)) + " " +
           std::to_string(node(i + 1, j, n)) + " " + std::to_string(node(i + 1, j + 1, n)) + " " +
           std::to_string(node(i, j + 1, n)) + "\n-1.0\n";
  s += "END OF LOADS\n" + std::to_string(m * m) + " 0\n";
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) s += std::to_string(node(i, j, 0)) + " 111 0 0 0\n";
  s += "0\n0\n1 1.0 1.0 1.0E-8 5 0 1 0 0 2 0 0.0 0 0 0 1 1 0 0";
  // The string above ends without a newline, so these zeros extend its last line.
  for (int k = 0; k < 16; ++k) s += " 0";
  return s + "\n";
}

}  // namespace zelk::e2e
