// Characteristic length of the current element for the softening laws.
#include "constitutive/laws/characteristic_length.h"

#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"

namespace zelk {

namespace {
// Points of a solid element's rule (nodes ELVAR(5), points per direction
// ELVAR(6)); other element kinds count their point alone.
int pointsOfElement() {
  const ConstMod& c = *cmod;
  if (!c.ELVAR.allocated() || (c.ELVAR(3) != 6 && c.ELVAR(3) != 8)) return 1;
  const int nnode = c.ELVAR(5), ngaus = c.ELVAR(6);
  if (nnode == 10 || (nnode == 4 && ngaus == 2)) return 4;
  return ngaus > 0 ? ngaus * ngaus * ngaus : 1;
}
}  // namespace

double elementLength(double DVOLA, double DVOLB) {
  const ConstMod& c = *cmod;
  double L;
  if (c.NTYPEL == 1 || c.NTYPEL == 2)
    L = DVOLB;
  else if (c.FRACL != 0.0)
    L = c.FRACL;
  else if (c.ELVOL > 0.0 && (c.NTYPEL == 6 || c.NTYPEL == 8))
    L = std::cbrt(c.ELVOL);  // the reference length: it does not follow the stretch
  else
    L = std::cbrt(DVOLA * DVOLB * pointsOfElement());
  // A zero length would make every specific energy infinite.
  if (!(L > 0.0)) ENDSERROR("  >>>> CHARACTERISTIC LENGTH OF THE ELEMENT IS NOT POSITIVE", L, 0.0);
  return L;
}

}  // namespace zelk
