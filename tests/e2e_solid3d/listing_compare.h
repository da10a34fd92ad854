// Listings of a resumed run against the run that never stopped.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk::e2e {

// The listing without what differs between any two runs (the clock lines)
// and without the restart banner (a line of "=" and the banner itself).
inline std::vector<std::string> comparable(const std::string& listing) {
  std::vector<std::string> in = ZelkRun::lines(listing), out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (i + 1 < in.size() && in[i + 1].rfind("####---> RESTART   Nro.:", 0) == 0) {
      ++i;
      continue;
    }
    const bool clock =
        in[i].find("-->>> TIEMPO") != std::string::npos && in[i].find("HORA:") != std::string::npos;
    out.push_back(clock ? "<clock>" : in[i]);
  }
  return out;
}

// First difference of two listings, for the failure message.
inline std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "line " + std::to_string(i + 1) + ":\n  " + a[i] + "\n  " + b[i];
  return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

}  // namespace zelk::e2e
