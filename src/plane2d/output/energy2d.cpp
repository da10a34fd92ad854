// Energy balance and global damage lines of the plane program.
#include <cmath>
#include <cstdlib>

#include "core/analysis/balance_reference.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"

namespace zelk {

namespace {

// Adds the element vectors of every element into the global vectors, DOF by
// DOF of its nodes; a null target is skipped.
void assemble(rt::Array<double>* fromT, rt::Array<double>* fromE) {
  for (int e = 1; e <= ctl->NELEM; ++e) {
    BASE5O_V2D(e);
    int r = 0;
    for (int a = 1; a <= ctl->NNODE; ++a) {
      BASE6O_V2D(std::abs(elm->LNODS(a)));
      for (int d = 1; d <= ctl->NDOFN; ++d) {
        ++r;
        const int eq = c2d.LEQNOD - c2d.NDFNOD + d;
        if (eq < 1 || eq > ctl->NEQNS) continue;
        if (fromT) (*fromT)(eq) += elm->TLOAD(r);
        if (fromE) (*fromE)(eq) += elm->ELOAD(r, 2);
      }
    }
  }
}

void clear(rt::Array<double>& v) {
  if (v.allocated() && v.extent(1) >= ctl->NEQNS) {
    v.fill(0.0);
  } else {
    v = rt::Array<double>(std::max(ctl->NEQNS, 1));
    v.fill(0.0);
  }
}

bool moving() {
  for (int eq = 1; eq <= ctl->NEQNS; ++eq)
    if (mdl.TDISP(eq, 2) != 0.0 || mdl.TDISP(eq, 3) != 0.0) return true;
  return false;
}

}  // namespace

void elementPowers2D(int NEVAB, double& PCIN, double& PDIS) {
  for (int i = 1; i <= NEVAB; ++i)
    for (int j = 1; j <= NEVAB; ++j) {
      PCIN += elm->EMASA(i, j) * elm->EDISP(j, 3) * elm->EDISP(i, 2);
      PDIS += elm->EDAMP(i, j) * elm->EDISP(j, 2) * elm->EDISP(i, 2);
    }
}

void MENERG_V2D() {
  const double pinOld = c2d.POWINT, pdisOld = c2d.POWDAM;
  double pin = 0.0, pdef = 0.0, pcin = 0.0, pdis = 0.0;
  clear(m2d.STFOR);
  clear(m2d.TOFOR);
  assemble(&m2d.STFOR, nullptr);
  // TLOAD into STFOR, ELOAD into TOFOR: the second pass adds only ELOAD.
  assemble(nullptr, &m2d.TOFOR);
  for (int eq = 1; eq <= ctl->NEQNS; ++eq) {
    pdef += m2d.TOFOR(eq) * mdl.TDISP(eq, 2);
    pin += m2d.STFOR(eq) * mdl.TDISP(eq, 2);
  }
  c2d.WORKIN += 0.5 * ctl->DTIME * (pin + pinOld);
  // At rest every element power is zero: no element matrices are formed.
  if (moving()) {
    for (int e = 1; e <= ctl->NELEM; ++e) {
      // The damping takes the stiffness the motion's damping takes: the
      // element's tangent, without the scheme's terms that the solver's
      // task adds to it. In a dynamic case that task also forms the mass
      // and the Rayleigh damping, as the Newmark loads use them.
      RIGI_V2D(e, 2);
      if (ctl->IDINA != 1) {
        MASMAT_V2D(e);
        for (int i = 1; i <= ctl->NEVAB; ++i)
          for (int j = 1; j <= ctl->NEVAB; ++j) elm->EDAMP(i, j) = 0.0;
        DAMPM_V2D();
      }
      scaleInactiveDynamics2D();
      for (int a = 1; a <= ctl->NNODE; ++a) {
        BASE6O_V2D(std::abs(elm->LNODS(a)));
        for (int d = 1; d <= ctl->NDOFN; ++d) {
          const int r = (a - 1) * ctl->NDOFN + d, eq = c2d.LEQNOD - c2d.NDFNOD + d;
          const bool in = eq >= 1 && eq <= ctl->NEQNS;
          elm->EDISP(r, 2) = in ? mdl.TDISP(eq, 2) : 0.0;
          elm->EDISP(r, 3) = in ? mdl.TDISP(eq, 3) : 0.0;
        }
      }
      elementPowers2D(ctl->NEVAB, pcin, pdis);
    }
  }
  c2d.ENEDAM += 0.5 * ctl->DTIME * (pdis + pdisOld);
  c2d.POWINT = pin;
  c2d.POWDAM = pdis;
  if (ctl->NTYPE > 5) return;
  const std::string rule(72, '-');
  auto line = [](const char* label, double v) {
    rt::writeRecord(2, std::string(label) + "  " + rt::fmtE(v, 14, 6));
  };
  rt::writeRecord(2, rule);
  line(" Pot. deformativa           :", pdef);
  line(" Pot. cinetica              :", pcin);
  line(" Pot. disipada              :", pdis);
  line(" Pot. (def.)+(cin.)+(disip.):", pdef + pcin + pdis);
  line(" Pot. introducida           :", pin);
  line(" Energ. introducida         :", c2d.WORKIN);
  line(" Energ. disipada            :", c2d.ENEDAM);
  rt::writeRecord(2, rule);
}

void DAMAGE_V2D() {
  clear(m2d.STFOR);
  assemble(nullptr, &m2d.STFOR);
  // Reference: the applied loads of the elements, on the free equations
  // (reactions would make an intact structure look damaged); 0 when the
  // structure carries no load.
  clear(m2d.TOFOR);
  assemble(&m2d.TOFOR, nullptr);
  double nf = 0.0, nr = 0.0;
  for (int eq = 1; eq <= ctl->NEQNS; ++eq) {
    if (mdl.IFFIX.allocated() && eq <= mdl.IFFIX.extent(1) && mdl.IFFIX(eq, 1) == 1) continue;
    nf += m2d.STFOR(eq) * m2d.STFOR(eq);
    nr += m2d.TOFOR(eq) * m2d.TOFOR(eq);
  }
  out2d.DAMFOR = ctl->IDINA == 1 ? forceDamage(std::sqrt(nf), m2d.carried, m2d.carriedResolution)
                                 : (nr > 0.0 ? 1.0 - std::sqrt(nf) / std::sqrt(nr) : 0.0);
  if (ctl->NTYPE > 5) return;
  rt::writeRecord(2, "********  DANO GLOBAL -medida energetica--: " + rt::fmtE(c2d.DAMAGI, 15, 6));
  rt::writeRecord(2, "********  DANO GLOBAL -medida en fuerza-- : " + rt::fmtE(out2d.DAMFOR, 15, 6));
  // The energy block above holds the powers at the velocities, zero in a
  // static run: the energy the laws dissipate is this total.
  rt::writeRecord(2, "********  DISIPACI\xD3N GLOBAL -medida energetica-: " + rt::fmtE(c2d.DISIPT, 15, 6));
}

}  // namespace zelk
