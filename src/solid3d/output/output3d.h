// Result output of the 3D program: the results listing, energy balance and
// damage lines, history curves, the GiD result step, and the principal
// values and large-strain measures they print.
//
// Vectors are in the order xx, yy, xy, zz, xz, yz (strains with engineering
// shears); arrays are plain pointers to at least 6 values (D: 4).
#pragma once

#include <string>
#include <string_view>

namespace zelk {

// Run totals of the output and the damage totals that the acceptance of an
// increment keeps. One instance, `out3d`.
struct Output3DState {
  // Energy balance (MENERG_V3D).
  double POTDEF = 0.0;  // strain power
  double POTCIN = 0.0;  // kinetic power
  double POTDIS = 0.0;  // dissipated power (previous value enters the trapezoidal rule)
  double POTINT = 0.0;  // introduced power (likewise)
  double ENEINT = 0.0;  // introduced energy
  double ENEDIS = 0.0;  // dissipated energy
  // Set by the acceptance of an increment; printed by DAMAGE_V3D.
  double DAMGLOB = 0.0;  // global damage index
  double DISGLOB = 0.0;  // global dissipation
  // Increment-table switch of the stage's dynamic data: 0 when the
  // per-increment tables (FLEC) drive the stage. Set by the load-stage input.
  int ITABSW = 1;
  // Gauss-point set name of the last GiD result step (12 characters).
  std::string GAUSNAM = std::string(12, ' ');

  void reset() { *this = Output3DState{}; }
};

inline Output3DState out3d;

// ---- principal values and large-strain measures ----
// D(1..3) principal values, D(4) in-plane angle; 3D formula for NTYPE 6, 8.
void PRINSI_V3D(const double* S, double* D);
void PSTRE3_V3D(const double* S, double* D);
void PSTRE2_V3D(double SXX, double SYY, double SXY, double& S1, double& S2, double& ANGLE);
// Stored second Piola-Kirchhoff stress of point IGAUS of the current element
// to MODE 1 Cauchy, 2 Kirchhoff, other first Piola-Kirchhoff (lower triangle).
void CAUCHY_V3D(double* STRSG, int IELEM, int IGAUS, int MODE);
// Stored Green-Lagrange strain to the Almansi strain.
void ALMANS_V3D(double* STRAT, int IELEM, int IGAUS);

// ---- listing, energy and damage lines ----
void OUTPUT_V3D(int ITASK);
void MENERG_V3D();
void DAMAGE_V3D();

// ---- history curves ----
void OUTCU_V3D();
void BUSCUR_V3D(double& VALUE, double& XVAL, double& YVAL, int ICURV, int IAXIS);
// Base name + "." + two letters: curves 1..25 "AA".."AY", 26.. "BA"...
std::string curveFileName(std::string_view base, int icurv);

// ---- GiD result step ----
void POSPRO_V3D();
void GID_POST_DISP();
void GID_POST_PRES(std::string_view GAUSNAM);
void GID_POST_STRESS(int IBASE, std::string_view GAUSNAM);
void GID_POST_STRAIN(int IBASE, std::string_view GAUSNAM);
void GID_POST_PLAST(int IBASE, std::string_view GAUSNAM);
void GID_POST_INTV(int IBASE, std::string_view GAUSNAM, std::string_view INT, int index);
// "01".."99", "**" from 100: composite and layer numbers of result names.
std::string twoDigits(int n);

}  // namespace zelk
