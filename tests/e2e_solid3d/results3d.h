// Reading a 3D data file's mesh and the results listing and GiD result file of its run.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk::e2e {

using Vec3 = std::array<double, 3>;

// Node coordinates and element node lists of a data file written one card
// per line (as the files of tests/data/e2e_solid3d are).
struct Mesh {
  std::vector<Vec3> coord;                 // node i at coord[i - 1]
  std::vector<std::vector<int>> elements;  // element e at elements[e - 1]
};

inline Mesh readMesh(const std::string& text) {
  const auto lines = ZelkRun::lines(text);
  std::istringstream size(lines.at(4));
  int npoin = 0, nelem = 0;
  size >> npoin >> nelem;
  Mesh m;
  std::size_t at = 5;
  for (int e = 0; e < nelem; ++e, ++at) {
    std::istringstream in(lines.at(at));
    int n, mat, rel, ntype, nfase, nnode, ngaus, ninte;
    double fracl;
    in >> n >> mat >> rel >> fracl >> ntype >> nfase >> nnode >> ngaus >> ninte;
    std::vector<int> nodes(nnode);
    for (int& v : nodes) in >> v;
    m.elements.push_back(nodes);
  }
  at += 3;  // one composite of one layer
  m.coord.resize(npoin);
  for (int i = 0; i < npoin; ++i, ++at) {
    std::istringstream in(lines.at(at));
    int p;
    Vec3 x;
    in >> p >> x[0] >> x[1] >> x[2];
    m.coord.at(p - 1) = x;
  }
  return m;
}

// Reads the real in columns [from, from + width) of a line.
inline double field(const std::string& line, std::size_t from, std::size_t width) {
  return std::strtod(line.substr(from, width).c_str(), nullptr);
}

// Every table of three values per node under the heading line `heading`,
// node i at [i - 1].
inline std::vector<std::vector<Vec3>> nodeTables(const std::string& listing, const std::string& heading) {
  std::vector<std::vector<Vec3>> tables;
  const auto lines = ZelkRun::lines(listing);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != heading) continue;
    std::vector<Vec3> t;
    for (i += 2; i < lines.size() && lines[i].size() >= 8 + 3 * 14 && lines[i][0] == ' '; ++i) {
      if (std::atoi(lines[i].substr(0, 8).c_str()) != static_cast<int>(t.size()) + 1) break;
      t.push_back({field(lines[i], 8, 14), field(lines[i], 22, 14), field(lines[i], 36, 14)});
    }
    tables.push_back(t);
  }
  return tables;
}

// The total load factor lines of a listing, in order.
inline std::vector<double> totalFactors(const std::string& listing) {
  std::vector<double> f;
  for (const std::string& l : ZelkRun::lines(listing))
    if (l.rfind("          FACTOR DE CARGA TOTAL ACUMULADO =", 0) == 0)
      f.push_back(std::atof(l.substr(43).c_str()));
  return f;
}

// Every displacement table of a listing, in order: one per printed
// increment, node i at [i - 1].
inline std::vector<std::vector<Vec3>> displacementTables(const std::string& listing) {
  return nodeTables(listing, "  DISPLACEMENTS");
}

// One Gauss point of the last stress table of a listing.
struct GaussStress {
  int element = 0, point = 0;
  std::array<double, 6> s{};  // xx, yy, xy, zz, xz, yz
  std::array<double, 3> principal{};
};

// Every stress table of a listing, in order: one per printed increment.
inline std::vector<std::vector<GaussStress>> stressTables(const std::string& listing) {
  const auto lines = ZelkRun::lines(listing);
  std::vector<std::vector<GaussStress>> tables;
  for (std::size_t start = 0; start < lines.size(); ++start) {
    if (lines[start].rfind(" G.P.     XX-STRESS", 0) != 0) continue;
    std::vector<GaussStress> out;
    int element = 0;
    for (std::size_t i = start + 1; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.rfind("---> ELEMENT NO. =", 0) == 0) {
        element = std::atoi(l.substr(18).c_str());
        continue;
      }
      if (l.size() < 8 + 10 * 14 || l[2] != ' ') break;
      GaussStress g;
      g.element = element;
      g.point = std::atoi(l.substr(0, 2).c_str());
      for (int k = 0; k < 6; ++k) g.s[k] = field(l, 8 + 14 * k, 14);
      for (int k = 0; k < 3; ++k) g.principal[k] = field(l, 8 + 14 * (6 + k), 14);
      out.push_back(g);
    }
    tables.push_back(out);
  }
  return tables;
}

inline std::vector<GaussStress> lastStressTable(const std::string& listing) {
  auto tables = stressTables(listing);
  return tables.empty() ? std::vector<GaussStress>{} : tables.back();
}

// The GiD result file as GiD reads it: text as it stands, a binary file
// decompressed through all its gzip members. A member cut short fails.
inline std::string gidResults(const ZelkRun& run, bool binary, const std::string& name = "c.post.res") {
  if (!binary) return run.read(name);
  gzFile z = gzopen(run.path(name).c_str(), "rb");
  if (!z) {
    ADD_FAILURE() << "no " << name;
    return {};
  }
  std::string out;
  char buf[8192];
  int n;
  while ((n = gzread(z, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(n, 0) << name << " does not decompress to its end";
  EXPECT_EQ(gzclose(z), Z_OK) << name << " ends inside a gzip member";
  return out;
}

}  // namespace zelk::e2e
