// Shared helpers of the plasticity and damage routines: the material and
// point in hand, and the single-precision literals the formulas use.
#pragma once

#include <cmath>
#include <string_view>

#include "constitutive/interface/constmod.h"
#include "constitutive/laws/characteristic_length.h"

namespace zelk::plast {

inline double prop(int slot) { return cmod.MATPROPS(slot, cmod.NUMAT); }
inline double& iv(int slot) { return cmod.INTVAR(slot); }
// Element kind of the point in hand (copy of ELVAR(3)).
inline int kind() { return cmod.NTYPEL; }
inline bool solidKind() { return kind() == 6 || kind() == 8; }

inline constexpr double PI = 3.141592653589793;
inline constexpr double SQ3 = 1.7320508075688772;
inline constexpr double TWO_THIRDS_F = 0.6666666865348816;  // 2/3 held in single precision
inline constexpr double ONE_MILLI_F = 0.0010000000474974513;
inline constexpr double MICRO_F = 9.999999974752427e-7;  // 1e-6 held in single precision

// Softening length limit: a specific energy G (per unit area) dissipated by
// linear softening from SIGM0 needs L < 2 E G / SIGM0^2; beyond it the
// softening branch would turn into snap-back. Stops the run with MSG.
void checkLengthLimit(double L, double G, std::string_view MSG);

// Tensile and compressive parts of the three principal stresses P: sums of
// the absolute values, the tensile and the compressive parts, and the
// fractions. A zero stress is neither: both curves weigh half.
struct Fractions {
  double SUMSA = 0, SUMSB = 0, SUMSC = 0, RTENS = 0.5, RCOMP = 0.5;
};
inline Fractions fractions(const double* P) {
  Fractions f;
  for (int i = 0; i < 3; ++i) {
    const double a = std::fabs(P[i]);
    f.SUMSA += a;
    f.SUMSB += (P[i] + a) / 2.0;
    f.SUMSC += (a - P[i]) / 2.0;
  }
  if (f.SUMSA != 0.0) {
    f.RTENS = f.SUMSB / f.SUMSA;
    f.RCOMP = f.SUMSC / f.SUMSA;
  }
  return f;
}

}  // namespace zelk::plast
