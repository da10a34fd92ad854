// Displacement update of every iteration (with the velocities and
// accelerations of dynamic stages), and the reaction mode that accumulates
// the reactions and moves them into the element loads.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/analysis/displacement_update.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/fpenv.h"
#include "runtime/team_ranges.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/iteration.h"

namespace zelk {

namespace {

bool restrained(int g) { return g >= 1 && g <= ctl->NEQNS && mdl.IFFIX(g, 1) > 0; }

// Rows of the reaction tables follow the fixity records (NOFIXM), the order
// in which the listing, the curves and the next stage read them; a record
// whose node has no restrained DOF keeps a zero row.
void accumulateReactions() {
  rt::Array<double>& table = ctl->NTYPE < 20 ? mdl.TREACM : mdl.TREACT;
  if (!table.allocated() || !mdl.NOFIXM.allocated()) return;
  const int rows =
      std::min<int>({ctl->NFIXN, static_cast<int>(mdl.NOFIXM.size()), static_cast<int>(table.extent(1))});
  const int cols = std::min<int>(ctl->NDOFN, static_cast<int>(table.extent(2)));
  for (int q = 1; q <= rows; ++q) {
    const int p = mdl.NOFIXM(q);
    if (p < 1 || p > ctl->NPOIN) continue;
    BASE6O_V3D(mdl.LPNTN(p));
    const int first = ctl->LASTEQ - ctl->NDOFNP;
    bool any = false;
    for (int m = 1; m <= ctl->NDOFN; ++m) any = any || restrained(first + m);
    if (!any) continue;
    for (int m = 1; m <= cols; ++m) {
      const int g = first + m;
      if (g >= 1 && g <= ctl->NEQNS) table(q, m) += mdl.FIXED(g);
    }
  }
}

// TLOAD at the restrained DOFs of listed nodes becomes the element's force
// there, so the next reaction pass finds only the change.
void reactionsIntoLoads() {
  std::vector<char> listed(static_cast<std::size_t>(ctl->NPOIN) + 1, 0);
  const int nlist =
      mdl.NOFIXM.allocated() ? std::min<int>(ctl->NFIXN, static_cast<int>(mdl.NOFIXM.size())) : 0;
  for (int q = 1; q <= nlist; ++q) {
    const int p = mdl.NOFIXM(q);
    if (p >= 1 && p <= ctl->NPOIN) listed[mdl.LPNTN(p)] = 1;
  }
  std::vector<double> w(static_cast<std::size_t>(ctl->MEVAB) + 1, 0.0);
  const ElementLoadRecords3D records = elementLoadRecords3D();
  if (ctl->NELEM >= 1 && records.kept) {
    // The loads straight from the records (taking each element in hand
    // copied its whole record), each element on the team changing only its
    // own; the last element and node are left in hand as before.
    const int nelem = ctl->NELEM, npoin = ctl->NPOIN, mevab = ctl->MEVAB, pos = ctl->NPOS6[pos6::LASTEQ],
              neq = ctl->NEQNS;
    std::vector<int> ndofn(static_cast<std::size_t>(nelem) + 1);
    int nd = ctl->NDOFN;
    for (int ie = 1; ie <= nelem; ++ie)
      ndofn[static_cast<std::size_t>(ie)] = nd = elementDofs3D(mdl.VARELEM(VE_NTYPE, ie), nd);
    auto node = [&](const ElementLoads3D& v, int j) {
      const int n = std::abs(elementNode3D(v.nodes[j - 1]));
      return n < 1 || n > npoin || !listed[static_cast<std::size_t>(n)] ? 0 : n;
    };
    const rt::FpSettings fp = rt::FpSettings::current();
    rt::forRangesOnTeam(nelem, 2048, [&](long e0, long e1) {
      const rt::AdoptFpSettings adopt(fp);
      std::vector<double> d(static_cast<std::size_t>(mevab) + 1, 0.0);
      for (long e = e0; e < e1; ++e) {
        const int ie = static_cast<int>(e) + 1;
        const ElementLoads3D v = records(ie);
        const int m1 = ndofn[static_cast<std::size_t>(ie)];
        for (int i = 1; i <= mevab; ++i) d[static_cast<std::size_t>(i)] = v.ELOAD[i - 1] - v.TLOAD[i - 1];
        for (int j = 1; j <= mdl.VARELEM(VE_NNODE, ie); ++j) {
          const int n = node(v, j);
          if (n == 0) continue;
          const int q0 = static_cast<int>(db3d.VBAS6(pos + 1, n)) - static_cast<int>(db3d.VBAS6(1, n));
          for (int m = 1; m <= m1; ++m) {
            if (q0 + m < 1 || q0 + m > neq || mdl.IFFIX(q0 + m, 1) <= 0) continue;
            const int l = (j - 1) * m1 + m;
            v.TLOAD[l - 1] += d[static_cast<std::size_t>(l)];
          }
        }
      }
    });
    int last = 0;
    for (int ie = nelem; ie >= 1 && last == 0; --ie)
      for (int j = mdl.VARELEM(VE_NNODE, ie); j >= 1 && last == 0; --j) last = node(records(ie), j);
    if (last > 0) BASE6O_V3D(last);
    ctl->NDOFN = ndofn[static_cast<std::size_t>(nelem)];
    BASE5O_V3D(ctl->NELEM);
    return;
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    for (int i = 1; i <= ctl->MEVAB; ++i) w[i] = elm->ELOAD(i, 1) - elm->TLOAD(i);
    bool changed = false;
    const int nn = mdl.VARELEM(VE_NNODE, ie);
    for (int j = 1; j <= nn; ++j) {
      const int n = std::abs(elm->LNODS(j));
      if (n < 1 || n > ctl->NPOIN || !listed[n]) continue;
      BASE6O_V3D(n);
      for (int m = 1; m <= ctl->NDOFN; ++m) {
        if (!restrained(ctl->LASTEQ - ctl->NDOFNP + m)) continue;
        const int l = (j - 1) * ctl->NDOFN + m;
        elm->TLOAD(l) += w[l];
        changed = true;
      }
    }
    if (changed) BASE5I_V3D(ie);
  }
}

// Thermal reactions at free DOFs go to the first element that holds the DOF.
void thermalReactions() {
  const int neq = ctl->NEQNS;
  std::vector<int> owner(static_cast<std::size_t>(neq) + 1, 0), place(static_cast<std::size_t>(neq) + 1, 0);
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    for (int j = 1; j <= ctl->NNODE; ++j) {
      const int n = std::abs(elm->LNODS(j));
      if (n < 1 || n > ctl->NPOIN) continue;
      BASE6O_V3D(n);
      for (int m = 1; m <= ctl->NDOFN; ++m) {
        const int g = ctl->LASTEQ - ctl->NDOFNP + m;
        if (g < 1 || g > neq || mdl.IFFIX(g, 1) != 0 || owner[g] != 0) continue;
        owner[g] = ie;
        place[g] = (j - 1) * ctl->NDOFN + m;
      }
    }
  }
  std::vector<std::vector<int>> byElement(static_cast<std::size_t>(ctl->NELEM) + 1);
  for (int g = 1; g <= neq; ++g)
    if (owner[g] != 0) byElement[owner[g]].push_back(g);
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    if (byElement[ie].empty()) continue;
    BASE5O_V3D(ie);
    for (int g : byElement[ie]) elm->TLOAD(place[g]) += mdl.FIXED(g);
    BASE5I_V3D(ie);
  }
}

}  // namespace

void UPDAT_V3D(int MODE) {
  if (MODE == 1) {
    updateDisplacements(ctl->ITIMS == 1);
    return;
  }
  accumulateReactions();
  reactionsIntoLoads();
  if (ctl->NFIXT > 0 && ctl->NTYPE > 11) thermalReactions();
}

}  // namespace zelk
