// A half-wave of a misaligned fibre as a circular arc on an elastic
// foundation: radial deflection w = C0 + C1 cosh(a phi) cos(b phi)
// + C2 sinh(a phi) sin(b phi), phi measured from the middle of the arc.
#pragma once

namespace zelk {

struct CubefVar {
  double r = 0.0, THETAL = 0.0, s = 0.0;  // fibre radius, half-angle, matrix Poisson ratio
  double K = 0.0, EF = 0.0, XI = 0.0;     // foundation modulus, fibre modulus, pi r^4 / 4
  double R = 0.0;                         // arc radius
  double ALPHA = 0.0, BETA = 0.0;
  double C0 = 0.0, C1 = 0.0, C2 = 0.0, C1P = 0.0;

  void reset() { *this = CubefVar{}; }
};

inline CubefVar CUBEF_VAR;

double WDIS(double PHI);
double HDIS(double PHI);
double VDIS(double PHI);
// Antiderivative of the integrand named by K's digits (0 for other codes).
double INTEG(int K, double T);
double MOME(double PHI);
double AXI(double PHI);
double SHE(double PHI);

}  // namespace zelk
