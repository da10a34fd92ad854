// A one-hexahedron model for whole runs: the unit cube of one linear elastic
// material, loads on its top nodes and the increment card.
#pragma once

#include <sstream>
#include <string>

namespace zelk::e2e {

// Unit cube, one 8-node hexahedron with 2 x 2 x 2 points, one material of
// Young's modulus E, Poisson's ratio 0 and density rho: linear elastic, or
// with a yield stress s0 > 0 perfectly plastic von Mises (law 8).
inline std::string cubeModel(const char* title, int nincm, double E, double rho, double s0 = 0.0) {
  std::ostringstream s;
  s << "DOD3A\n1 0 0 0 0\nSTART1\nTITLE: " << title << "\n";
  s << "8 1 1 1 1 1 " << nincm << " 0 2 0 0 1 0 0 0\n";
  s << "1 1 0 1.0 6 1 8 2 1 1 2 3 4 5 6 7 8 0.0 0.0 0.0\n";
  s << "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int i = 0; i < 8; ++i) s << i + 1 << " " << xyz[i][0] << " " << xyz[i][1] << " " << xyz[i][2] << "\n";
  if (s0 > 0.0)
    s << "STEEL\n1\n2 2 8 2 3 2\n"
      << E << " 0.0 0.0 " << rho << " 0.0 0.0 " << s0 << "\n"
      << "1.0 1.0 1.0 0.0 1.0 0.0\n1.0 1.0 1.0 0.0 1.0 0.0\n1.0 0.0 0.0\n0 0 0\n1.0 0.0 0.0 0.0\n";
  else
    s << "ELASTIC\n1\n0 0 0 1 1 1\n"
      << E << " 0.0 0.0 " << rho << " 0.0 0.0 1.0E30\n"
      << "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0 0 0\n0 0 0 0\n";
  s << "0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n"
    << "0.0 " << E << " 0.0 0.0 " << E << " 0.0 0.0 " << E / 2 << " " << E / 2 << " " << E / 2 << "\n"
    << "0 0 0\n0 0 0 0 0 0\n1.0 1.0 1.0 1.0 1.0 1.0\n0 0\n0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\n"
    << "END_MATERIALS\nCURV,    0\n1\n";
  return s.str();
}

// Force f in z on each top node (5..8); the list ends with node 8.
inline std::string topLoads(double f) {
  std::ostringstream s;
  for (int n = 5; n <= 8; ++n) s << n << "\n0.0 0.0 " << f << "\n";
  return s.str();
}

inline std::string card(double dtime, int noutp2) {
  std::ostringstream s;
  s << "1 1.0 " << dtime << " 1e-10 10 0 " << noutp2 << " 0 0 2 0 0.0 0 0 0 0 0 0 0";
  for (int i = 0; i < 16; ++i) s << " 0";
  s << "\n";
  return s.str();
}

// The cube as a column of one degree of freedom in a dynamic stage: bottom
// held, the top nodes held in x and y, a force f in z on each top node.
inline std::string columnModel(const char* title, int nincm, double E, double rho, double f, double dt,
                               double s0 = 0.0) {
  std::ostringstream d;
  d << cubeModel(title, nincm, E, rho, s0) << "DYNAMIC STAGE\n1 1\n0 1 1 0 0 1 1 0 0 0 0.0\n"
    << topLoads(f) << "END OF LOADS\n8 0\n";
  for (int n = 1; n <= 4; ++n) d << n << " 111 0.0 0.0 0.0\n";
  for (int n = 5; n <= 8; ++n) d << n << " 110 0.0 0.0 0.0\n";
  d << "0\n0\n" << card(dt, 1);
  return d.str();
}

// Its dynamic data: Newmark's average acceleration, consistent (imass 1) or
// lumped (0) mass, mass-proportional damping alpha, the load standing from
// the first step on.
inline std::string columnDynamics(double dt, int steps, int imass, double alpha) {
  std::ostringstream din;
  din << "0 " << dt << " " << steps << " " << steps << " " << imass << " " << alpha
      << " 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 1\n";
  for (int i = 0; i < steps; ++i) din << "1.0 0.0\n";
  return din.str();
}

// The column carrying the cyclic load programme of a dynamic stage (header
// cyclic-load flag 1), f on each top node; its dynamic file is
// cyclicColumnDynamics (of the same time step): by default 40 steps, lumped mass, no damping, one segment of
// two cycles between 1 and 0.2. The card's time step is dt; with `curve`
// the top corner's z displacement is written against the time.
inline std::string cyclicColumn(int nincm, const char* restart, double f, double dt = 0.1,
                                bool curve = false) {
  std::string d = cubeModel("Cyclic column", nincm, 1000.0, 0.0);
  d.replace(d.find(" 0 2 0 0 1 0 0 0\n"), 17, " 0 2 0 0 1 1 0 0\n");
  d.replace(d.find("START1"), 6, restart);
  if (curve) d.replace(d.find("CURV,    0\n"), 11, "CURV,    1\nTOP UZ\nX-IINCS\nY-DISPL\n7 3 1\n");
  d += "CYCLIC STAGE\n1 1\n0 1 1 0 0 1 1 0 0 0 0.0\n" + topLoads(f) + "END OF LOADS\n8 0\n";
  for (int n = 1; n <= 8; ++n) d += std::to_string(n) + (n <= 4 ? " 111" : " 110") + " 0.0 0.0 0.0\n";
  return d + "0\n0\n" + card(dt, 1);
}

inline std::string cyclicColumnDynamics(double dt = 0.1, const std::string& segments = "1\n2 1.0 0.2 1.0\n",
                                        int steps = 40) {
  std::ostringstream din;
  din << "0 " << dt << " 1 " << steps << " 0 0 0 0.25 0.5 1 0.0 0.0 0.0 0.0 1\n" << segments;
  return din.str();
}

}  // namespace zelk::e2e
