// Time integration of dynamic stages: the effective stiffness of the scheme
// and the inertia and damping forces of the Newmark predictor and of every
// iterate, formed element by element.
#include <algorithm>
#include <cstdlib>

#include "core/analysis/displacement_update.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "core/run/runend.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/dynamics3d.h"
#include "solid3d/iteration/element_side.h"
#include "solid3d/iteration/iteration.h"

namespace zelk {

namespace {

[[noreturn]] void stopWith(const char* text) {
  ctl->STOP_TEXT = rt::fpad(text, 64);
  RUNEND_V3D(0.0, 0.0, ctl->STOP_TEXT);
}

// The scheme's factors divide by the time step and, for Newmark, by beta.
void requireScheme() {
  if (ctl->DTIME == 0.0) stopWith(" >>>> REVISAR INCREMENTO DE TIEMPO DTIME=0.0 ");
  if (ctl->ITIMS == 1 && ctl->BETAN == 0.0) stopWith(" >>>> REVISAR PARAMETRO BETA DE NEWMARK BETA=0.0 ");
}

// Solid types whose Newmark loads carry the inertia of the effective stiffness.
bool inertial() { return ctl->NTYPE <= 6 || ctl->NTYPE == 8; }

bool damped() { return ctl->RAYLM != 0.0 || ctl->RAYLK != 0.0; }

void scaleByLargest(rt::Array<double>& a, int n) {
  if (n < 1) return;
  double big = a(1, 1);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) big = std::max(big, a(i, j));
  const double f = big * 1.0000000031710769e-29;  // 1e-29 in single precision
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) *= f;
}

// Element loop of both load routines: matrices without the Newmark terms,
// negligible mass and damping for inactive elements, nodal motion in EDISP;
// `rows` then updates ELOAD column 1 of the element.
template <class F>
void newmarkLoads(F rows) {
  ctl->KGPNT = 0;
  ctl->KGPNTC = 0;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    ctl->IELEM = ie;
    BASE5O_V3D(ie);
    double t1 = 0.0, t2 = 0.0;
    TIMUSE(t1);
    RIGIV3D(ie, 2);
    // The element's own record: the condensation of a hybrid element leaves
    // its pressure term in the work copy of ELOAD only.
    BASE5O_V3D(ie);
    scaleInactiveDynamics3D(ie);
    TIMUSE(t2);
    CPUTIM(t1, t2);
    const int nd = ctl->NDOFN;
    for (int i = 1; i <= ctl->NNODE; ++i) {
      BASE6O_V3D(std::abs(elm->LNODS(i)));
      const int d = ctl->LASTEQ - ctl->NDOFNP;
      for (int j = 1; j <= nd; ++j)
        for (int k = 1; k <= 3; ++k) elm->EDISP((i - 1) * nd + j, k) = mdl.TDISP(d + j, k);
    }
    rows(ctl->NEVAB);
    BASE5I_V3D(ie);
  }
  ctl->IELEM = ctl->NELEM + 1;
}

}  // namespace

void scaleInactiveDynamics3D(int ie) {
  if (mdl.ACTIV(mdl.VARELEM(VE_NFASE, ie)) == 1) return;
  scaleByLargest(elm->EDAMP, ctl->NEVAB);
  scaleByLargest(elm->EMASA, ctl->NEVAB);
}

void EQSTIF_V3D() {
  requireScheme();
  addEffectiveTerms(ctl->ITIMS == 1);
}

void EQSTIF1_V3D() { addEffectiveTermsPerElementNumber(); }

void EQFOR0_V3D() {
  requireScheme();
  const double dt = ctl->DTIME, beta = ctl->BETAN, gamma = ctl->GAMMN;
  const bool newmark = ctl->ITIMS == 1;
  const double a3 = newmark ? 1.0 / (beta * dt) : 0.0, a4 = newmark ? 1.0 / (2.0 * beta) - 1.0 : 0.0;
  const double c1 = newmark ? 1.0 - gamma / beta : 0.0,
               c2 = newmark ? dt * (1.0 - gamma / (2.0 * beta)) : 0.0;
  newmarkLoads([&](int n) {
    const bool full = inertial(), damp = damped();
    for (int i = 1; i <= n; ++i) {
      double s = elm->TLOAD(i) - elm->ELOAD(i, 2);
      if (newmark) {
        for (int j = 1; j <= n; ++j) {
          const double v = elm->EDISP(j, 2), a = elm->EDISP(j, 3);
          if (full) {
            double t = elm->EMASA(i, j) * (a3 * v + a4 * a);
            if (damp) t -= elm->EDAMP(i, j) * (c1 * v + c2 * a);
            s += t;
          } else {
            s += elm->EDAMP(i, j) * (c1 * v + c2 * a);
          }
        }
      }
      elm->ELOAD(i, 1) = s;
    }
  });
}

void EQFOR1_V3D() {
  const bool newmark = ctl->ITIMS == 1;
  newmarkLoads([&](int n) {
    const bool mass = newmark && inertial(), damp = !mass || damped();
    for (int i = 1; i <= n; ++i) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j) {
        if (mass) s += elm->EMASA(i, j) * elm->EDISP(j, 3);
        if (damp) s += elm->EDAMP(i, j) * elm->EDISP(j, 2);
      }
      elm->ELOAD(i, 1) += s;
    }
  });
}

}  // namespace zelk
