// Power and energy balance of a dynamic 3D increment, and the global damage
// lines of every converged increment.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/dynamics3d.h"
#include "solid3d/iteration/iteration.h"
#include "solid3d/output/output3d.h"

namespace zelk {

namespace {

// Element DOF e of the current element and its equation, node by node.
template <class F>
void forElementDofs(F&& f) {
  int e = 0;
  for (int i = 1; i <= ctl->NNODE; ++i) {
    const int node = std::abs(elm->LNODS(i));
    if (node == 0) {
      e += ctl->NDOFN;
      continue;
    }
    BASE6O_V3D(node);
    for (int k = 1; k <= ctl->NDOFN; ++k) f(++e, ctl->LASTEQ - ctl->NDOFNP + k);
  }
}

// The element matrices of the balance are formed by the stiffness routine of
// the iteration, which also stores into the element record, the pressure
// terms of hybrid elements and, in a first increment, the initial damage
// thresholds. The balance only observes the accepted state: what the call
// changes there is put back.
class ElementStateGuard {
 public:
  ElementStateGuard()
      : rec_(static_cast<std::size_t>(std::max<long>(db3d.VBAS5.extent(1), 0))),
        kup_(static_cast<std::size_t>(mdl.KUP.allocated() ? mdl.KUP.extent(1) : 0)) {}

  template <class F>
  void around(int ie, F&& form) {
    double* r = db3d.VBAS5.ptr(1, ie);
    std::copy(r, r + rec_.size(), rec_.begin());
    const bool hybrid = !kup_.empty() && ie <= mdl.KUP.extent(2) && mdl.KPP.allocated() &&
                        ie <= mdl.KPP.extent(1) && mdl.FP.allocated() && ie <= mdl.FP.extent(1);
    double kpp = 0.0, fp = 0.0;
    if (hybrid) {
      const double* k = mdl.KUP.ptr(1, ie);
      std::copy(k, k + kup_.size(), kup_.begin());
      kpp = mdl.KPP(ie);
      fp = mdl.FP(ie);
    }
    const int ielmf = ctl->IELMF, kgpnt = ctl->KGPNT;
    ctl->IELMF = 0;
    form();
    ctl->IELMF = ielmf;
    ctl->KGPNT = kgpnt;
    std::copy(rec_.begin(), rec_.end(), db3d.VBAS5.ptr(1, ie));
    if (hybrid) {
      std::copy(kup_.begin(), kup_.end(), mdl.KUP.ptr(1, ie));
      mdl.KPP(ie) = kpp;
      mdl.FP(ie) = fp;
    }
  }

 private:
  std::vector<double> rec_, kup_;
};

void valueLine(int lu, const char* label, double v) {
  rt::writeRecord(lu, std::string(label) + "  " + rt::fmtE(v, 14, 6));
}

}  // namespace

void MENERG_V3D() {
  Output3DState& o = out3d;
  const double pinOld = o.POTINT, pdisOld = o.POTDIS;
  o.POTINT = o.POTDEF = o.POTCIN = o.POTDIS = 0.0;

  rt::Array<double> STFOR, TOFOR;
  AMEMRP1(STFOR, ctl->NEQNS, "STFOR", "Calculo_energia");
  AMEMRP1(TOFOR, ctl->NEQNS, "TOFOR", "Calculo_energia");
  // The allocator only logs a failure: without the vectors there is no balance.
  const bool haveVectors = STFOR.allocated() && TOFOR.allocated() && ctl->NEQNS > 0;

  if (haveVectors) {
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V3D(ie);
      forElementDofs([&](int e, int q) {
        STFOR(q) += elm->TLOAD(e);
        TOFOR(q) += elm->ELOAD(e, 2);
      });
    }
    for (int q = 1; q <= ctl->NEQNS; ++q) {
      o.POTDEF += TOFOR(q) * mdl.TDISP(q, 2);
      o.POTINT += STFOR(q) * mdl.TDISP(q, 2);
    }
  }
  o.ENEINT += 0.5 * ctl->DTIME * (o.POTINT + pinOld);

  {
    // The damping power is that of the motion's damping forces, which the
    // Newmark loads apply once per element, whatever its composite and its
    // laws (a viscous law's own stress lies in the deformation power).
    std::vector<double> v(static_cast<std::size_t>(ctl->MEVAB) + 1), a(v.size());
    ElementStateGuard guard;
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V3D(ie);
      // EMASA, and EDAMP = alpha M + beta K with K the element's tangent, as
      // the Newmark loads form them: the solver's task would add the
      // scheme's terms to K.
      guard.around(ie, [ie] { RIGIV3D(ie, 2); });
      BASE5O_V3D(ie);
      scaleInactiveDynamics3D(ie);
      std::fill(v.begin(), v.end(), 0.0);
      std::fill(a.begin(), a.end(), 0.0);
      forElementDofs([&](int e, int q) {
        v[e] = mdl.TDISP(q, 2);
        a[e] = mdl.TDISP(q, 3);
      });
      const int n = ctl->NEVAB;
      double kin = 0.0, dis = 0.0;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          kin += elm->EMASA(j, i) * a[i] * v[j];
          dis += elm->EDAMP(j, i) * v[i] * v[j];
        }
      o.POTCIN += kin;
      o.POTDIS += dis;
    }
  }
  o.ENEDIS += 0.5 * ctl->DTIME * (o.POTDIS + pdisOld);

  DMEMRP1(STFOR, "STFOR", "Calculo_energia");
  DMEMRP1(TOFOR, "TOFOR", "Calculo_energia");

  if (ctl->NTYPE >= 20) return;
  const int lu = 2;
  rt::writeRecord(lu, std::string(72, '-'));
  valueLine(lu, " Pot. deformativa           :", o.POTDEF);
  valueLine(lu, " Pot. cinetica              :", o.POTCIN);
  valueLine(lu, " Pot. disipada              :", o.POTDIS);
  valueLine(lu, " Pot. (def.)+(cin.)+(disip.):", o.POTDEF + o.POTCIN + o.POTDIS);
  valueLine(lu, " Pot. introducida           :", o.POTINT);
  valueLine(lu, " Energ. introducida         :", o.ENEINT);
  valueLine(lu, " Energ. disipada            :", o.ENEDIS);
  rt::writeRecord(lu, std::string(72, '-'));
}

void DAMAGE_V3D() {
  if (ctl->NTYPE >= 20) return;
  const int lu = 2;
  rt::writeRecord(
      lu, "********  DANO GLOBAL -medida energetica-:      " + rt::fmtE(out3d.DAMGLOB, 15, 6) + "  ********");
  rt::writeRecord(lu, "********  DISIPACI\xD3N GLOBAL -medida energetica-:" + rt::fmtE(out3d.DISGLOB, 15, 6) +
                          "  ********");
  rt::writeRecord(lu, "");
}

}  // namespace zelk
