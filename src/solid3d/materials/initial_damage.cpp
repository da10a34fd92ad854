// Initial damage thresholds from the initial damage of the elements, by
// inverting the softening law of each damage material.
#include <cmath>
#include <string>

#include "constitutive/elastic/tensor_utils.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/materials/materials.h"

namespace zelk {
namespace {

// INIDAM_V3D relies on this not returning, since its branch for an unknown curve leaves r0 unset.
[[noreturn]] void stopDamage(const char* text, double v1, double v2) {
  ctl->STOP_TEXT = rt::fpad(text, 64);
  ENDSERROR(ctl->STOP_TEXT, v1, v2);
}

// Tests one dimension only and is false for an unallocated array, so it has to run before the
// element is read.
template <class T>
bool inside(const rt::Array<T>& a, int dim, long i) {
  return a.allocated() && i >= a.lbound(dim) && i <= a.ubound(dim);
}

}  // namespace

// Solves w * exp(w) = X for X above 0 by driving the residual ln X - ln w - w towards zero: a
// starting guess, then two correction steps. For X = 1 the guess is 2.3333 / 4.1667 = 0.56,
// against a root of 0.5671.
double LAMBERTW(double X) {
  const double L = std::log(X);
  double w0, z0;
  if (X - 6.460000038146973 <= 0.0) {
    w0 = X * (1.3333333730697632 * X + 1.0) / ((0.8333333134651184 * X + 2.3333332538604736) * X + 1.0);
    z0 = L - std::log(w0) - w0;
  } else {
    w0 = L;
    // With w0 = L the residual L - ln(w0) - w0 reduces to -ln(L).
    z0 = 0.0 - std::log(L);
  }
  const double e = 1.0 + w0;
  const double p = 2.0 * e * (e + 0.6666666865348816 * z0) - z0;
  const double w1 = w0 * (1.0 + z0 * p / (e * (p - z0)));
  const double z1 = L - std::log(w1) - w1;
  const double e1 = 1.0 + w1;
  const double t = 0.6666666865348816 * z1 + e1;
  return w1 * (1.0 + z1 * t / (e1 * t - 0.5 * z1));
}

// Handles the law 4 components in the layers of material IMATC: nonzero damage in row 6 of the
// point's BAS2_V3D record gives the threshold stored in row 8. Where the damage is zero, row 8
// keeps its value.
void INIDAM_V3D(double VOLUM, int IGAUS, int IELEM) {
  const int ic = ctl->IMATC;
  if (!inside(mdl.NULAY, 1, ic) || mdl.NULAY(ic) < 1) return;
  for (int l = 1; l <= mdl.NULAY(ic); ++l) {
    const int ncomp = inside(mdl.NUCOMF, 2, l) ? mdl.NUCOMF(ic, l) : 0;
    for (int k = 1; k <= ncomp; ++k) {
      const int rec = db3d.POINT_12(mdl.LOCMA(ic, l, k) + 1, IGAUS, IELEM);
      const int m = mdl.LCPRO(ic, l, k);
      if (m < 1 || m > ctl->NMATS || rec < 1 || rec > db3d.BAS2_V3D.extent(2)) continue;
      if (mdl.NTINT(m) == 5) stopDamage(">>>> INITIAL DAMAGE NOT IMPLEMENTED FOR THIS CONST. EQ.", 5.0, 0.0);
      if (mdl.NTINT(m) != 4) continue;
      double d0 = db3d.BAS2_V3D(6, rec);
      if (d0 == 0.0) continue;
      const double f = mdl.PROPS(m, 30), E = mdl.PROPS(m, 1), n = mdl.PROPS(m, 31);
      const double sw = mdl.PROPS(m, 53);
      const bool given = std::trunc(sw) == 1.0;
      const double frac = inside(mdl.FRACLONG, 1, IELEM) ? mdl.FRACLONG(IELEM) : 0.0;
      // Without a nonzero FRACLONG entry the length is the edge of a cube of the scaled volume: 8
      // gives 2.
      const double len = frac != 0.0 ? frac : std::cbrt(ctl->DETF * VOLUM);
      const double g = mdl.PROPS(m, 54) / len;
      const double limit = (E + E) * n * n * g / (f * f);
      if (len >= limit) stopDamage("  >>>> CHARACTERISTIC LENGTH OF THE ELEMENT BEYOND LIMIT", len, limit);
      const double curve = mdl.PROPS(m, 51);
      double r0;
      if (curve == 1.0) {
        // Inverts d = (1 - f/r) / (1 + A): f = 10, A = -0.2 and d0 = 0.5 give r0 = 10 / (1 - 0.4)
        // = 16.67.
        const double A =
            given ? mdl.PROPS(m, 52) / (E - mdl.PROPS(m, 52)) : (0.0 - f * f) / ((E + E) * n * n * g);
        r0 = f / (1.0 - d0 * (A + 1.0));
      } else if (curve == 2.0) {
        // Full damage would make the division by 1 - d0 below a division by zero.
        if (d0 == 1.0) d0 = 0.9999999999999999;
        const double H = E * n * n * g / (f * f);
        const double B = H - 0.5;
        const double A = 1.0 / B;
        // Inverts d = 1 - (f/r) * exp(A * (1 - r/f)): with w = A * r / f it becomes w * exp(w) =
        // x, hence r = w * f * B.
        const double x = A * std::exp(A) / (1.0 - d0);
        r0 = LAMBERTW(x) * (f * B);
      } else {
        stopDamage(">>>> INCORRECT DAMAGE CURVE IN PROPS 51.", 0.0, 0.0);
      }
      db3d.BAS2_V3D(8, rec) = r0;
    }
  }
}

}  // namespace zelk
