// Characteristic length of the current element for the softening laws.
#include "constitutive/laws/characteristic_length.h"

#include <cmath>

#include "constitutive/interface/constmod.h"

namespace zelk {

namespace {
// Points of a solid element's rule (nodes ELVAR(5), points per direction
// ELVAR(6)); other element kinds count their point alone.
int pointsOfElement() {
  const ConstMod& c = cmod;
  if (!c.ELVAR.allocated() || (c.ELVAR(3) != 6 && c.ELVAR(3) != 8)) return 1;
  const int nnode = c.ELVAR(5), ngaus = c.ELVAR(6);
  if (nnode == 10 || (nnode == 4 && ngaus == 2)) return 4;
  return ngaus > 0 ? ngaus * ngaus * ngaus : 1;
}
}  // namespace

double elementLength(double DVOLA, double DVOLB) {
  if (cmod.FRACL != 0.0) return cmod.FRACL;
  return std::cbrt(DVOLA * DVOLB * pointsOfElement());
}

}  // namespace zelk
