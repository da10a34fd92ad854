#include "core/elements/lumped_mass.h"

namespace zelk {

void keepLumpedMassPositive(rt::Array<double>& EMASA, int nnode, int ndofn, const double* diag) {
  double mass = 0.0, dsum = 0.0;
  for (int a = 0; a < nnode; ++a) {
    const int r = a * ndofn + 1;
    mass += EMASA(r, r);
    dsum += diag[a];
  }
  // A sum that is zero in exact arithmetic (the 6-node triangle's corners)
  // comes out as round-off of either sign: it counts as not positive.
  const double small = 1e-10 * mass;
  bool positive = true;
  for (int a = 0; a < nnode; ++a) positive = positive && EMASA(a * ndofn + 1, a * ndofn + 1) > small;
  if (positive || !(dsum > 0.0)) return;
  const double f = mass / dsum;
  for (int a = 0; a < nnode; ++a)
    for (int l = 1; l <= ndofn; ++l) {
      const int r = a * ndofn + l;
      EMASA(r, r) = f * diag[a];
    }
}

}  // namespace zelk
