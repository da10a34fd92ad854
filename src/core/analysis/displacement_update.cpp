// Displacement update of an equilibrium iteration, shared by the 3D and
// plane programs: the correction ASDIS is added to the increment and the
// total, and in a dynamic stage (IDINA 1) the velocities and accelerations
// follow by Newmark or by the first-order rate rule.
#include "core/analysis/displacement_update.h"

#include <cmath>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/text.h"

namespace zelk {

// A correction that is not a number would poison every later state and the
// listing: the iteration has failed.
namespace {

void requireFinite(const rt::Array<double>& v, int n) {
  const double* p = v.data();
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(p[i])) {
      ctl->STOP_TEXT = rt::fpad("  >>>> DESPLAZAMIENTO NO FINITO (INCREMENTO, ITERACION)", 64);
      RUNEND_V3D(ctl->IINCS, ctl->IITER, ctl->STOP_TEXT);
    }
}
}  // namespace

void updateDisplacements(bool newmark) {
  const int n = ctl->NEQNS;
  requireFinite(mdl.ASDIS, n);
  for (int i = 1; i <= n; ++i) {
    mdl.DDISP(i, 1) += mdl.ASDIS(i);
    mdl.TDISP(i, 1) += mdl.ASDIS(i);
  }
  if (ctl->IDINA != 1) return;
  const double dt = ctl->DTIME;
  if (newmark) {
    const double a0 = ctl->AZERO, a1 = ctl->AONE, beta = ctl->BETAN, gamma = ctl->GAMMN;
    if (ctl->IITER == 1) {
      // Newmark relations of the whole increment: at the first iteration
      // ASDIS is the displacement increment so far.
      const double ca = 0.5 / beta - 1.0, cv = 1.0 - gamma / beta, cva = (1.0 - 0.5 * gamma / beta) * dt;
      for (int i = 1; i <= n; ++i) {
        const double v = mdl.TDISP(i, 2), a = mdl.TDISP(i, 3), du = mdl.ASDIS(i);
        mdl.TDISP(i, 3) = a0 * (du - dt * v) - ca * a;
        mdl.TDISP(i, 2) = a1 * du + cv * v + cva * a;
        mdl.DDISP(i, 2) = mdl.TDISP(i, 2) - v;
        mdl.DDISP(i, 3) = mdl.TDISP(i, 3) - a;
      }
    } else {
      for (int i = 1; i <= n; ++i) {
        mdl.DDISP(i, 3) = a0 * mdl.ASDIS(i);
        mdl.DDISP(i, 2) = a1 * mdl.ASDIS(i);
        mdl.TDISP(i, 3) += mdl.DDISP(i, 3);
        mdl.TDISP(i, 2) += mdl.DDISP(i, 2);
      }
    }
  } else if (ctl->IITER == 1) {
    for (int i = 1; i <= n; ++i) {
      mdl.DDISP(i, 2) = 0.0;
      mdl.TDISP(i, 2) = mdl.ASDIS(i) / dt;
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      mdl.DDISP(i, 2) = mdl.ASDIS(i) / dt;
      mdl.TDISP(i, 2) += mdl.DDISP(i, 2);
    }
  }
}

void addEffectiveTerms(bool newmark) {
  const double dt = ctl->DTIME;
  if (ctl->BETAN != 0.0) {
    ctl->AZERO = 1.0 / (ctl->BETAN * dt * dt);
    ctl->AONE = ctl->AZERO * ctl->GAMMN * dt;
  }
  ctl->DTINV = 1.0 / dt;
  const int n = ctl->NEVAB;
  if (newmark) {
    const double a0 = ctl->AZERO, a1 = ctl->AONE;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) elm->ESTIF(i, j) += a0 * elm->EMASA(i, j) + a1 * elm->EDAMP(i, j);
  } else {
    const double r = ctl->DTINV;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) elm->ESTIF(i, j) += r * elm->EDAMP(i, j);
  }
}

void addEffectiveTermsPerElementNumber() {
  const double dt = ctl->DTIME;
  ctl->AZERO = 1.0 / (ctl->BETAN * dt * dt);
  ctl->AONE = ctl->AZERO * ctl->GAMMN * dt;
  const int n = ctl->NEVAB;
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        elm->ESTIF(i, j) += ctl->AZERO * elm->EMASA(i, j) + ctl->AONE * elm->EDAMP(i, j);
}

}  // namespace zelk
