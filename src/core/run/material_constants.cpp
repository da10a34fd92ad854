#include "core/run/material_constants.h"

#include <cmath>

#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "runtime/text.h"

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

// Slot 20, the ratio of the compressive to the tensile strength, divides
// the tension part of the work hardening (NHARD 1 and 2) and the exponent of
// the strain hardening curve 1 (NHARD 3): a negative or vanishing ratio has no
// tensile strength, and the hardening overflows. The softening of curve 1
// with the automatic slope (slot 12 = 0) and curve 2 divide by the fracture
// energy of slot 13.
HardeningFault hardeningFault(int m) {
  const int law = mdl.NTINT(m), nhard = mdl.NHARD(m);
  if (!elastoPlasticLaw(law)) return {};
  const double r = mdl.PROPS(m, 20), curve = mdl.PROPS(m, 8);
  const bool divides = nhard == 1 || nhard == 2 || (nhard == 3 && curve == 1.0);
  if (r < 0.0 || (r > 0.0 && r < kSmallestFraction) || (r == 0.0 && divides))
    return {20, "slot 20, the ratio of the compressive to the tensile strength, is " + rt::gtext(r, 6) +
                    (divides ? " (1e-50 or more expected: the hardening divides by it)"
                             : " (0, or 1e-50 or more, expected)")};
  // The work hardening dissipates the fracture energies of tension (slot 13)
  // and compression (slot 19) and divides by them; at 0 its curves have no
  // strength.
  // A compression curve fitted to points (slot 14 = 6) takes slot 19 from
  // slot 13.
  if (nhard == 1)
    for (int k : {13, 19})
      if (!(k == 19 && mdl.PROPS(m, 14) == 6.0) && !(mdl.PROPS(m, k) >= kSmallestFraction))
        return {k, "slot " + std::to_string(k) + ", the fracture energy in " +
                       (k == 13 ? "tension" : "compression") + ", is " + rt::gtext(mdl.PROPS(m, k), 6) +
                       " (1e-50 or more expected: the work hardening, NHARD 1, divides by it)"};
  const double g = mdl.PROPS(m, 13);
  if (nhard == 3 && ((curve == 1.0 && mdl.PROPS(m, 12) == 0.0) || curve == 2.0) && !(g >= kSmallestFraction))
    return {13, "slot 13, the fracture energy, is " + rt::gtext(g, 6) + " (1e-50 or more expected: the " +
                    (curve == 1.0 ? "automatic slope of the hardening curve 1 (slot 12 = 0)"
                                  : "softening curve 2") +
                    " divides by it)"};
  return {};
}

}  // namespace zelk
