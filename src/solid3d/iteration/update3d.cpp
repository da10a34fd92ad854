// Displacement update of every iteration (with the velocities and
// accelerations of dynamic stages), and the reaction mode that accumulates
// the reactions and moves them into the element loads.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/control.h"
#include "core/model_arrays.h"
#include "core/runend.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/iteration.h"

namespace zelk {

namespace {

// A correction that is not a number would poison every later state and the
// listing: the iteration has failed.
void requireFinite(const rt::Array<double>& v, int n) {
  const double* p = v.data();
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(p[i])) {
      ctl.STOP_TEXT = rt::fpad("  >>>> DESPLAZAMIENTO NO FINITO (INCREMENTO, ITERACION)", 64);
      RUNEND_V3D(ctl.IINCS, ctl.IITER, ctl.STOP_TEXT);
    }
}

void updateDisplacements() {
  const int n = ctl.NEQNS;
  requireFinite(mdl.ASDIS, n);
  for (int i = 1; i <= n; ++i) {
    mdl.DDISP(i, 1) += mdl.ASDIS(i);
    mdl.TDISP(i, 1) += mdl.ASDIS(i);
  }
  if (ctl.IDINA != 1) return;
  const double dt = ctl.DTIME;
  if (ctl.ITIMS == 1) {
    const double a0 = ctl.AZERO, a1 = ctl.AONE, beta = ctl.BETAN, gamma = ctl.GAMMN;
    if (ctl.IITER == 1) {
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
  } else if (ctl.IITER == 1) {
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

bool restrained(int g) { return g >= 1 && g <= ctl.NEQNS && mdl.IFFIX(g, 1) > 0; }

// Rows of the reaction tables follow the fixity records (NOFIXM), the order
// in which the listing, the curves and the next stage read them; a record
// whose node has no restrained DOF keeps a zero row.
void accumulateReactions() {
  rt::Array<double>& table = ctl.NTYPE < 20 ? mdl.TREACM : mdl.TREACT;
  if (!table.allocated() || !mdl.NOFIXM.allocated()) return;
  const int rows =
      std::min<int>({ctl.NFIXN, static_cast<int>(mdl.NOFIXM.size()), static_cast<int>(table.extent(1))});
  const int cols = std::min<int>(ctl.NDOFN, static_cast<int>(table.extent(2)));
  for (int q = 1; q <= rows; ++q) {
    const int p = mdl.NOFIXM(q);
    if (p < 1 || p > ctl.NPOIN) continue;
    BASE6O_V3D(mdl.LPNTN(p));
    const int first = ctl.LASTEQ - ctl.NDOFNP;
    bool any = false;
    for (int m = 1; m <= ctl.NDOFN; ++m) any = any || restrained(first + m);
    if (!any) continue;
    for (int m = 1; m <= cols; ++m) {
      const int g = first + m;
      if (g >= 1 && g <= ctl.NEQNS) table(q, m) += mdl.FIXED(g);
    }
  }
}

// TLOAD at the restrained DOFs of listed nodes becomes the element's force
// there, so the next reaction pass finds only the change.
void reactionsIntoLoads() {
  std::vector<char> listed(static_cast<std::size_t>(ctl.NPOIN) + 1, 0);
  const int nlist =
      mdl.NOFIXM.allocated() ? std::min<int>(ctl.NFIXN, static_cast<int>(mdl.NOFIXM.size())) : 0;
  for (int q = 1; q <= nlist; ++q) {
    const int p = mdl.NOFIXM(q);
    if (p >= 1 && p <= ctl.NPOIN) listed[mdl.LPNTN(p)] = 1;
  }
  std::vector<double> w(static_cast<std::size_t>(ctl.MEVAB) + 1, 0.0);
  for (int ie = 1; ie <= ctl.NELEM; ++ie) {
    BASE5O_V3D(ie);
    for (int i = 1; i <= ctl.MEVAB; ++i) w[i] = mdl.ELOAD(i, 1) - mdl.TLOAD(i);
    bool changed = false;
    const int nn = mdl.VARELEM(5, ie);
    for (int j = 1; j <= nn; ++j) {
      const int n = std::abs(mdl.LNODS(j));
      if (n < 1 || n > ctl.NPOIN || !listed[n]) continue;
      BASE6O_V3D(n);
      for (int m = 1; m <= ctl.NDOFN; ++m) {
        if (!restrained(ctl.LASTEQ - ctl.NDOFNP + m)) continue;
        const int l = (j - 1) * ctl.NDOFN + m;
        mdl.TLOAD(l) += w[l];
        changed = true;
      }
    }
    if (changed) BASE5I_V3D(ie);
  }
}

// Thermal reactions at free DOFs go to the first element that holds the DOF.
void thermalReactions() {
  const int neq = ctl.NEQNS;
  std::vector<int> owner(static_cast<std::size_t>(neq) + 1, 0), place(static_cast<std::size_t>(neq) + 1, 0);
  for (int ie = 1; ie <= ctl.NELEM; ++ie) {
    BASE5O_V3D(ie);
    for (int j = 1; j <= ctl.NNODE; ++j) {
      const int n = std::abs(mdl.LNODS(j));
      if (n < 1 || n > ctl.NPOIN) continue;
      BASE6O_V3D(n);
      for (int m = 1; m <= ctl.NDOFN; ++m) {
        const int g = ctl.LASTEQ - ctl.NDOFNP + m;
        if (g < 1 || g > neq || mdl.IFFIX(g, 1) != 0 || owner[g] != 0) continue;
        owner[g] = ie;
        place[g] = (j - 1) * ctl.NDOFN + m;
      }
    }
  }
  std::vector<std::vector<int>> byElement(static_cast<std::size_t>(ctl.NELEM) + 1);
  for (int g = 1; g <= neq; ++g)
    if (owner[g] != 0) byElement[owner[g]].push_back(g);
  for (int ie = 1; ie <= ctl.NELEM; ++ie) {
    if (byElement[ie].empty()) continue;
    BASE5O_V3D(ie);
    for (int g : byElement[ie]) mdl.TLOAD(place[g]) += mdl.FIXED(g);
    BASE5I_V3D(ie);
  }
}

}  // namespace

void UPDAT_V3D(int MODE) {
  if (MODE == 1) {
    updateDisplacements();
    return;
  }
  accumulateReactions();
  reactionsIntoLoads();
  if (ctl.NFIXT > 0 && ctl.NTYPE > 11) thermalReactions();
}

}  // namespace zelk
