// Run values the beam driver keeps beside the input's: damage indices and
// the sums of the energy balance.
#pragma once

#include <array>
#include <vector>

namespace zelk {

struct DriverB3D {
  double DAMGLO = 0.0;  // global damage index, energy measure
  double DAMFOR = 0.0;  // global damage index, force measure
  double DISGLO = 0.0;  // global dissipation
  int NCURCALL = 0;     // calls of the history-curve writer
  // energy balance: powers of the last converged increment and run sums
  double PDEF = 0.0, PKIN = 0.0, PEXT = 0.0, PDIS = 0.0, EINT = 0.0, EDIS = 0.0;
  // arc length: the displacement increment after the last correction, and
  // the increment it belongs to
  std::vector<double> ARCLAST;
  int ARCLASTINC = 0;
  void reset() { *this = DriverB3D{}; }
};
inline DriverB3D db3;

// Section points listed at the end of the section file, whose results go to
// their own GiD files (mesh on channel 50 + i, results on 75 + i).
struct SectionPointsB3D {
  int NSECP = 0;  // number of listed points
  std::vector<int> SECELE, SECGAU, SECMAT;
  std::vector<std::array<int, 12>> VARINT;
  std::vector<std::array<int, 6>> VARTEN;
  void reset() { *this = SectionPointsB3D{}; }
};
inline SectionPointsB3D spb3;

}  // namespace zelk
