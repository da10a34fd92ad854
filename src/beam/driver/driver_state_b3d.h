// Run values the beam driver keeps beside the input's: damage indices and
// the sums of the energy balance.
#pragma once

namespace zelk {

struct DriverB3D {
  double DAMGLO = 0.0;  // global damage index, energy measure
  double DAMFOR = 0.0;  // global damage index, force measure
  double DISGLO = 0.0;  // global dissipation
  int NCURCALL = 0;     // calls of the history-curve writer
  // energy balance: powers of the last converged increment and run sums
  double PDEF = 0.0, PKIN = 0.0, PEXT = 0.0, PDIS = 0.0, EINT = 0.0, EDIS = 0.0;
  void reset() { *this = DriverB3D{}; }
};
inline DriverB3D db3;

}  // namespace zelk
