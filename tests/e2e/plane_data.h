// Cards of plane data files, and the rows of numbers the plane listing
// prints under a heading.
#pragma once

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::e2e {

// An isotropic elastic material card: modulus E, Poisson's ratio nu, the
// plane-stress thickness, and the cross-section (area, second moment of
// area) that bars read.
// `heat` is the card's record of properties 55 to 64: conductivities x and
// y, film coefficient, specific heat, two unused, expansion coefficients
// xx, yy, zz and the reference temperature.
inline std::string elasticCard(int m, double E, double nu, double thick, double area = 0.0,
                               double inertia = 0.0, const char* heat = "0 0 0 0 0 0 0 0 0 0") {
  char b[640];
  std::snprintf(b, sizeof b,
                "STEEL\n%d\n2 2 0 1 1 1\n"
                "%.17g %.17g %.17g 7.8 30. 30. 250. 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 0 0\n"
                "%.17g %.17g %.17g %.17g %.17g %.17g %.17g 0 0 1 1 1 1 0 0\n"
                "%s\n%.17g\n0\n%.17g\n",
                m, E, nu, thick, nu, E, nu, nu, E, nu, nu, heat, area, inertia);
  return b;
}

// The all-number rows of the last block that follows `heading`: element
// lines and blank lines are passed over; the first other line (or a row of
// fewer than minValues numbers) ends the block.
inline std::vector<std::vector<double>> lastBlock(const std::string& listing, const std::string& heading,
                                                  std::size_t minValues = 2) {
  std::vector<std::vector<double>> rows;
  const std::size_t at = listing.rfind(heading);
  if (at == std::string::npos) return rows;
  std::istringstream in(listing.substr(listing.find('\n', at) + 1));
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("ELEMENT NO.") != std::string::npos || line.find_first_not_of(' ') == std::string::npos)
      continue;
    std::istringstream ls(line);
    std::vector<double> v;
    double x;
    while (ls >> x) v.push_back(x);
    if (v.size() < minValues || !ls.eof()) break;
    rows.push_back(v);
  }
  return rows;
}

// Converged stress (xx, yy, xy, zz) of the first Gauss point of element 1 at
// every increment: the last stress block printed before the next increment.
inline std::vector<std::vector<double>> incrementStresses(const std::string& listing) {
  std::vector<std::vector<double>> out;
  std::istringstream in(listing);
  std::string line;
  bool started = false, wantRow = false;
  std::vector<double> last;
  while (std::getline(in, line)) {
    if (line.find("NUMERO DE INCREMENTO") != std::string::npos) {
      if (started) out.push_back(last);
      started = true;
    } else if (line.find("XX-STRESS") != std::string::npos) {
      wantRow = true;
    } else if (wantRow && line.find("ELEMENT NO.") == std::string::npos) {
      std::istringstream ls(line);
      double g, e, z, xx, yy, xy, zz;
      if (ls >> g >> e >> z >> xx >> yy >> xy >> zz) last = {xx, yy, xy, zz};
      wantRow = false;
    }
  }
  if (started) out.push_back(last);
  return out;
}

// Nodes of a data file's restraint records that prescribe a downward
// displacement: the nodes under a footing pushed into the ground.
inline std::set<int> settledNodes(const std::string& data) {
  std::set<int> under;
  std::istringstream in(data);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    int n = 0;
    std::string code;
    double ux = 0, uy = 0;
    if ((ls >> n >> code >> ux >> uy) && ls.eof() && code.size() == 2 && uy < 0) under.insert(n);
  }
  return under;
}

}  // namespace zelk::e2e
