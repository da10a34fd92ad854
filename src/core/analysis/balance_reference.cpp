#include "core/analysis/balance_reference.h"

#include <algorithm>
#include <cmath>

namespace zelk {

BalanceNorms balanceNorms(const double* TOFOR, const double* STFOR, const double* INFOR, int neq) {
  double t2 = 0.0, i2 = 0.0, m2 = 0.0;
  for (int g = 0; g < neq; ++g) {
    const double motion = STFOR[g] - INFOR[g];
    t2 += TOFOR[g] * TOFOR[g];
    i2 += INFOR[g] * INFOR[g];
    m2 += motion * motion;
  }
  return {std::sqrt(t2), std::sqrt(i2), std::sqrt(m2)};
}

double carriedNorm(const double* TOFOR, const double* STFOR, const double* INFOR, int neq,
                   const int* counted) {
  double c2 = 0.0;
  for (int g = 0; g < neq; ++g) {
    if (counted && !counted[g]) continue;
    const double c = TOFOR[g] - (STFOR[g] - INFOR[g]);
    c2 += c * c;
  }
  return std::sqrt(c2);
}

double forceDamage(double internal, double carried, double resolution) {
  return carried > resolution ? 1.0 - internal / carried : 0.0;
}

double dynamicReference(const BalanceNorms& n, double largestLoad) {
  return std::max({n.load, n.internal, n.motion, largestLoad});
}

}  // namespace zelk
