// Values of the nonlinear 3D listings read by more than one test: the load
// factor of every increment and the global dissipation.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk::e2e {

// The total load factor of every increment, from the line that closes its
// result tables (the one after the energy lines overflows its field from
// 10000 on).
inline std::vector<double> loadFactors(const std::string& listing) {
  std::vector<double> factor;
  const std::string key = "FACTOR DE CARGA TOTAL ACUMULADO =";
  const auto lines = ZelkRun::lines(listing);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].find(key) != std::string::npos && lines[i + 1].rfind("=====", 0) == 0)
      factor.push_back(std::atof(lines[i].substr(lines[i].find(key) + key.size()).c_str()));
  return factor;
}

// The last line of the global dissipation.
inline double dissipated(const std::string& listing) {
  double d = 0;
  const std::string key = " -medida energetica-:";
  for (const std::string& l : ZelkRun::lines(listing))
    if (l.find("GLOBAL -medida energetica-:") != std::string::npos && l.find("DANO") == std::string::npos)
      d = std::atof(l.substr(l.find(key) + key.size()).c_str());
  return d;
}

}  // namespace zelk::e2e
