// Readers of a plane listing's increments, for the one-element tests of
// plastic returns.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace zelk::planetest {

// The stresses (the four listed components) of every Gauss point at the end
// of each increment: the last table of its section (one is printed per
// iteration).
inline std::vector<std::vector<std::vector<double>>> stressTables(const std::string& listing) {
  std::vector<std::vector<std::vector<double>>> out;
  const std::string mark = "NUMERO DE INCREMENTO";
  for (std::size_t at = listing.find(mark); at != std::string::npos;) {
    const std::size_t next = listing.find(mark, at + 1);
    const std::string part = listing.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::vector<std::vector<double>> table;
    const std::size_t heading = part.rfind("-STRESS");
    if (heading != std::string::npos) {
      std::istringstream in(part.substr(heading));
      std::string line;
      std::getline(in, line);
      while (std::getline(in, line)) {
        if (line.find("ELEMENT NO.") != std::string::npos) continue;
        std::istringstream ls(line);
        double point, a, b, s1, s2, s3, s4;
        if (!(ls >> point >> a >> b >> s1 >> s2 >> s3 >> s4)) break;
        table.push_back({s1, s2, s3, s4});
      }
    }
    out.push_back(table);
    at = next;
  }
  return out;
}

// The equilibrium iterations of each increment (a displacement block is
// printed per iteration).
inline std::vector<int> iterations(const std::string& listing) {
  std::vector<int> out;
  const std::string mark = "NUMERO DE INCREMENTO", block = "RESULTADOS EN LA SALIDA";
  for (std::size_t at = listing.find(mark); at != std::string::npos;) {
    const std::size_t next = listing.find(mark, at + 1);
    int n = 0;
    for (std::size_t b = listing.find(block, at); b != std::string::npos && b < next;
         b = listing.find(block, b + 1))
      ++n;
    out.push_back(n);
    at = next;
  }
  return out;
}

}  // namespace zelk::planetest
