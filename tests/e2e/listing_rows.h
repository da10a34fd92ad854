// Rows of numbers the plane listing prints under a heading.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace zelk::e2e {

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

}  // namespace zelk::e2e
