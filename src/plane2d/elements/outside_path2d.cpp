// Plane routines that no analysis path calls: rotation matrices, node angles
// of a line, a cubic segment, a component's thermal strain and whole-mesh
// forms of the matrix step.
#include <cmath>

#include "core/control.h"
#include "core/displacement_update.h"
#include "core/model_arrays.h"
#include "core/run_clock.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"

namespace zelk {

void TRANSF_V2D(double THETA, double* TS, double* TE, double* TEI) {
  const double c = std::cos(THETA), s = std::sin(THETA);
  auto put = [](double* A, const double(&r)[9]) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) A[i + 4 * j] = r[3 * i + j];
  };
  put(TS, {c * c, s * s, -2 * c * s, s * s, c * c, 2 * c * s, c * s, -c * s, c * c - s * s});
  put(TE, {c * c, s * s, -c * s, s * s, c * c, c * s, 2 * c * s, -2 * c * s, c * c - s * s});
  put(TEI, {c * c, s * s, c * s, s * s, c * c, -c * s, -2 * c * s, 2 * c * s, c * c - s * s});
}

void ANGUINI_V2D() {
  const double pi = std::acos(-1.0);
  const int n = ctl->NNODE;
  for (int i = 1; i <= n; ++i) {
    const double s = n == 2 ? (i == 1 ? -1.0 : 1.0) : i - 2.0;
    double dn[3];
    if (n == 2) {
      dn[0] = -0.5;
      dn[1] = 0.5;
    } else {
      dn[0] = s - 0.5;
      dn[1] = -2 * s;
      dn[2] = s + 0.5;
    }
    double t1 = 0.0, t2 = 0.0;
    for (int j = 1; j <= n; ++j) {
      t1 += dn[j - 1] * elm->ELCOD(1, j);
      t2 += dn[j - 1] * elm->ELCOD(2, j);
    }
    const double len = std::sqrt(t1 * t1 + t2 * t2), co = t1 / len, si = t2 / len;
    const double a = std::atan2(std::abs(t2), std::abs(t1));
    double angle = 0.0;
    if (si >= 0 && co >= 0) angle = a;
    if (si > 0 && co < 0) angle = pi - a;
    if (si <= 0 && co <= 0) angle = pi + a;
    if (si < 0 && co >= 0) angle = 2 * pi - a;
    elm->ANGUI(i) = angle;
  }
}

double YVAL(double X, const double* COEF, int I, double X0) {
  const double d = X - X0;
  const double* c = COEF + 4 * (I - 1);
  return c[0] + c[1] * d + c[2] * d * d + c[3] * d * d * d;
}

void DEFOAL_V2D(const double* F, double* STRANT) {
  // The component's own expansion, not scaled by its share of the composite
  // (as DEFOAL_V3D, which the component set-up calls).
  const int m = ctl->IMAT;
  STRANT[0] = mdl.PROPS(m, 61);
  STRANT[1] = mdl.PROPS(m, 62);
  STRANT[3] = mdl.PROPS(m, 63);
  // Under small strains F holds the displacement gradient, not a mapping:
  // the two configurations coincide and nothing is pushed.
  if (ctl->LARGE != 0) PFB_STR_V2D(STRANT, F, 3);
  double T = 0.0;
  GAUSSPVAR_V2D(T);
  for (int k = 0; k < ctl->MSTRE; ++k) STRANT[k] *= T - mdl.PROPS(m, 64);
}

void MASMAT1_V2D() {
  law2d.KGASP = 0;
  for (int e = 1; e <= ctl->NELEM; ++e) MASMAT_V2D(e);
}

void RIGI1_V2D() {
  law2d.KGASP = 0;
  for (int e = 1; e <= ctl->NELEM; ++e) {
    double t1 = 0.0, t2 = 0.0;
    TIMUSE(t1);
    RIGI_V2D(e, 1);
    TIMUSE(t2);
    CPUTIM(t1, t2);
    BASE5I_V2D(e);
  }
}

void DAMPM1_V2D() {
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) DAMPM_V2D();
}

void EQSTIF1_V2D() { addEffectiveTermsPerElementNumber(); }

void CALMAT1_V2D() {
  if (ctl->IREAS != 1) return;
  RIGI1_V2D();
  if (ctl->IDINA == 0) return;
  if (ctl->ISTAGE == 1 && ctl->IINCS == 1 && ctl->IITER == 1) DAMPM1_V2D();
  if (ctl->IDINA == 1) EQSTIF1_V2D();
}

}  // namespace zelk
