#include "core/run/material_constants.h"

#include <cmath>

#include "core/run/model_arrays.h"

namespace zelk {

void deriveCardConstants(int m) {
  constexpr double kPi = 3.141592653589793;
  mdl.PROPS(m, 5) = mdl.PROPS(m, 5) * kPi / 180.0;
  mdl.PROPS(m, 6) = mdl.PROPS(m, 6) * kPi / 180.0;
  if (mdl.NCRIT(m) == 4) {
    const double s = std::sin(mdl.PROPS(m, 6));
    mdl.PROPS(m, 20) = std::abs((s + 3.0) / (3.0 * s - 3.0));
  }
  if (mdl.NCRIP(m) == 4) {
    const double s = std::sin(mdl.PROPS(m, 5));
    mdl.PROPS(m, 26) = std::abs((s + 3.0) / (3.0 * s - 3.0));
  }
  if (mdl.NCRIP(m) == 6) mdl.PROPS(m, 2) = mdl.PROPS(m, 38) = mdl.PROPS(m, 41) = 0.0;
  if (mdl.PROPS(m, 20) != 0.0 && mdl.NHARD(m) == 1) {
    mdl.PROPS(m, 10) *= mdl.PROPS(m, 20);
    mdl.PROPS(m, 11) *= mdl.PROPS(m, 20);
  }
}

}  // namespace zelk
