/*
 * Sums the squared force norms of a dynamic step in one pass, and turns an internal and a carried
 * norm into a damage ratio.
 */
#include "core/analysis/balance_reference.h"

#include <algorithm>
#include <cmath>

namespace zelk {

DynamicBalance dynamicBalance(const double* TOFOR, const double* STFOR, const double* INFOR, int neq,
                              double largestLoad, double tolerance, const int* counted) {
  double t2 = 0.0, i2 = 0.0, m2 = 0.0, c2 = 0.0;
  for (int g = 0; g < neq; ++g) {
    const double motion = STFOR[g] - INFOR[g], carried = TOFOR[g] - motion;
    t2 += TOFOR[g] * TOFOR[g];
    i2 += INFOR[g] * INFOR[g];
    m2 += motion * motion;
    // The mask narrows this sum alone; the norms behind the reference take every equation.
    if (!counted || counted[g]) c2 += carried * carried;
  }
  DynamicBalance b;
  b.reference = std::max({std::sqrt(t2), std::sqrt(i2), std::sqrt(m2), largestLoad});
  b.carried = std::sqrt(c2);
  b.resolution = tolerance / 100.0 * b.reference;
  return b;
}

double forceDamage(double internal, double carried, double resolution) {
  // Even at zero resolution the strict test keeps a zero divisor out; internal 80 against carried
  // 100 gives 0.2.
  return carried > resolution ? 1.0 - internal / carried : 0.0;
}

}  // namespace zelk
