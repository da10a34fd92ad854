// Step routines of a beam equilibrium iteration: stiffness-update choice,
// update, reactions, convergence test and acceptance.
#include <cmath>
#include <string>

#include "beam/driver/point_table_b3d.h"
#include "beam/driver/residual_b3d.h"
#include "beam/dynamics/dynamics_b3d.h"
#include "beam/kinematics/beam_element.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/analysis/balance_reference.h"
#include "core/analysis/displacement_update.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

// IREAS 1 asks for a new stiffness, 2 keeps the present one. Under KRESL 4, iterations 1, 2 and 3
// of increment 3 give 2, 1 and 2; only the first increment also reassembles in iteration 1.
void ALGOR_B3D() {
  ControlVars& c = *ctl;
  const int i = c.IINCS, it = c.IITER;
  switch (c.KRESL) {
    case 1:
      c.IREAS = (i == 1 && it == 1) ? 1 : 2;
      break;
    case 2:
      c.IREAS = 1;
      break;
    case 3:
      c.IREAS = it == 1 ? 1 : 2;
      break;
    case 4:
      c.IREAS = ((i == 1 && it == 1) || it == 2) ? 1 : 2;
      break;
    default:
      c.IREAS = 2;
      rt::writeRecord(2, " VARIABLE KRESL IS NOT WELL DEFINED.");
      rt::writeRecord(2, " STOP IN SUBROUTINE :------ ALGOR_B3D");
      rt::stop(1, "zelk: the stiffness-update code KRESL of the increment card is " +
                      std::to_string(c.KRESL) + "; it must be 1 to 4");
  }
  // REACT_B3D leaves reactions in FIXED; clearing them keeps them out of a later iteration, while
  // iteration 1 uses FIXED as it stands.
  if (it != 1)
    for (int k = 1; k <= c.NEQNS; ++k) mdl.FIXED(k) = 0.0;
}

void UPDAT_B3D(int ITASK) {
  ControlVars& c = *ctl;
  if (ITASK == 1) {
    if (c.LARGE == 0) {
      if (c.IDINA == 1) newmarkConstantsB3D();
      updateDisplacements(c.ITIMS == 1);
    } else if (c.LARGE == 1) {
      RLG_UPDAT();
    }
    return;
  }
  // Reactions: one row per restrained node, in the order of the fixity block.
  for (int n = 1; n <= c.NFIXN; ++n) {
    // The sign of NOFIX is dropped, as only the node number matters here.
    const int in = mdl.NOFIX(n);
    BASE6O_B3D(mdl.LPNTN(in < 0 ? -in : in));
    // LASTEQ is the node's last equation: with LASTEQ 18 and NDOFNP 6, off is 12 and the node's
    // DOFs are 13 to 18.
    const int off = c.LASTEQ - c.NDOFNP;
    for (int l = 1; l <= c.NDOFNP && l <= c.MDOFN; ++l) mdl.TREACM(n, l) += mdl.FIXED(off + l);
  }
  // Each reaction joins the loads of the first element holding its DOF; not
  // those of an end released there, which belongs to its element alone and
  // would then carry the node's reaction across the hinge.
  std::vector<char> done(c.NEQNS + 1, 0);
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BeamElement el;
    fetchBeamElement(ie, el);
    bool changed = false;
    for (int k = 1; k <= el.nevab; ++k) {
      const int g = el.dof(k);
      // The done mark gives a DOF shared by several elements its reaction once; adding it in each
      // would count it repeatedly in the assembled loads.
      if (g <= 0 || done[g] || mdl.IFFIX(g, 1) <= 0 || el.released[k - 1]) continue;
      done[g] = 1;
      elm->TLOAD(k) += mdl.FIXED(g);
      changed = true;
    }
    if (changed) BASE5I_B3D(ie);
  }
}

void REACT_B3D() {
  ControlVars& c = *ctl;
  // Cleared first because the loop below accumulates the contributions of all elements meeting at
  // a DOF.
  for (int g = 1; g <= c.NEQNS; ++g) mdl.FIXED(g) = 0.0;
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BeamElement el;
    fetchBeamElement(ie, el);
    // k counts the element's DOFs by the node's place in the element.
    for (int k = 1; k <= el.nevab; ++k) {
      const int g = el.dof(k);
      // Internal force less applied load: 10 against 4 leaves the support 6. Column 1 of ELOAD
      // must still hold internal forces here, before CONVER2_B3D turns it into the residual.
      if (g > 0 && mdl.IFFIX(g, 1) > 0) mdl.FIXED(g) += elm->ELOAD(k, 1) - elm->TLOAD(k);
    }
  }
  UPDAT_B3D(2);
}

namespace {

void iterationLines(int unit) {
  rt::write(
      unit,
      "(' ---------',/,'0',1X,'IITER.=',I3,2X,'COD. DE CONVERG.=',I4,4X,'RELAC. DE NORM. RESIDUAL=',E14.6,/,"
      "25X,'RESIDUO MAXIMO  =',E14.6)",
      {ctl->IITER, ctl->ICONV, ctl->RATIO, ctl->REMAX});
}

}  // namespace

void CONVER2_B3D() {
  ControlVars& c = *ctl;
  // Has to come first: it needs the untouched internal forces, and the reactions it adds to TLOAD
  // balance the restrained DOFs, which would otherwise count as residual.
  REACT_B3D();
  c.ICONV = 0;
  c.REMAX = 0.0;
  rt::Array<double>& S = mb3.STFOR;
  rt::Array<double>& T = mb3.TOFOR;
  // The work vectors only grow; a longer one is reused, and just its first NEQNS places are read
  // below.
  if (!S.allocated() || S.extent(1) < c.NEQNS) S.allocate(c.NEQNS);
  if (!T.allocated() || T.extent(1) < c.NEQNS) T.allocate(c.NEQNS);
  S.fill(0.0);
  T.fill(0.0);
  // A dynamic step's internal forces apart (column 2), for its reference.
  const bool dynamic = c.IDINA == 1;
  rt::Array<double>& I = mb3.INFOR;
  if (dynamic) {
    if (!I.allocated() || I.extent(1) < c.NEQNS) I.allocate(c.NEQNS);
    I.fill(0.0);
  }
  forEachBeamElement([&](const BeamElement& el) {
    addAtElementDofs(el, S, elm->ELOAD.data());
    addAtElementDofs(el, T, elm->TLOAD.data());
    if (dynamic) addAtElementDofs(el, I, elm->ELOAD.data() + elm->ELOAD.extent(1));
    // From here column 1 holds the element's unbalanced load instead of its internal force, so S
    // has to be gathered beforehand.
    for (int k = 1; k <= el.nevab; ++k) elm->ELOAD(k, 1) = elm->TLOAD(k) - elm->ELOAD(k, 1);
    BASE5I_B3D(el.ielem);
  });
  double sumF = 0.0, sumR = 0.0;
  for (int g = 1; g <= c.NEQNS; ++g) {
    const double r = T(g) - S(g);
    c.REMAX = std::fmax(c.REMAX, std::fabs(r));
    sumF += T(g) * T(g);
    sumR += r * r;
  }
  const double R = std::sqrt(sumR);
  double F = std::sqrt(sumF);
  if (dynamic) {
    // In a dynamic step this reference replaces the norm of the applied loads as divisor of the
    // residual ratio.
    const DynamicBalance b = dynamicBalance(T.data(), S.data(), I.data(), c.NEQNS, mb3.largestLoad, c.TOLER);
    F = b.reference;
    mb3.carried = b.carried;
    mb3.carriedResolution = b.resolution;
  }
  const double tiny = static_cast<double>(1.0e-12f);
  if (F > tiny) {
    // RATIO is a percentage, and so is TOLER: a residual norm of 0.5 against a reference of 200
    // gives 0.25.
    c.RATIO = 100.0 * R / F;
  } else {
    // A vanishing reference would make the division meaningless, so the ratio is set to a tiny
    // value instead.
    c.RATIO = tiny;
    rt::write(2, "(/,/,5X,34('* '),/,/,25X,'WARNING: TOTAL FORCES EQUAL            CERO :',/)");
    rt::write(2, "(/,/,5X,34('* '))");
  }
  if (c.RATIO > c.TOLER) c.ICONV = 1;
  // Only converged iterations raise the largest load, and by the norm of the assembled loads
  // itself, not by the dynamic reference F.
  if (c.ICONV == 0) mb3.largestLoad = std::fmax(mb3.largestLoad, std::sqrt(sumF));
  // Remembers the best ratio and its iteration for the message printed when convergence fails.
  if (c.RMINR > c.RATIO) {
    c.RMINR = c.RATIO;
    c.IMINR = c.IITER;
  }
  if (mdl.NOUTP(4) == 1) {
    rt::writeList(2, {c.IITER, c.ICONV, c.RATIO, c.REMAX});
    rt::writeList(c.LARGE == 0 ? 26 : 27, {c.IITER, c.ICONV, c.RATIO, c.REMAX});
  }
  if (c.ICONV == 1) {
    // An unconverged iteration returns quietly while others remain; reaching MITER prints the best
    // ratio and ends the run.
    if (c.IITER < c.MITER) return;
    rt::write(2, "(' ---> NO HAY CONVERGENCIA <-- minima norma= ',E14.6,2X,'iteracion=',I5)",
              {c.RMINR, c.IMINR});
    iterationLines(2);
    stopB3D(" >>>>  DETENIDO en CONVER POR FALTA DE CONVERGENCIA ", 0.0, 0.0,
            "zelk: increment " + std::to_string(c.IINCS) + " of load case " + std::to_string(c.ISTAGE) +
                " did not converge in " + std::to_string(c.MITER) + " iterations (smallest residual ratio " +
                std::to_string(c.RMINR) + " %)");
  }
  iterationLines(2);
  rt::write(8, "(2I5)", {c.IINCS, c.IITER});
}

// Makes the converged iteration the starting point of the next increment. The places differ by
// array: point tables copy state 2 to 1, triads copy slot 2 to 3.
void FINISH_B3D() {
  ControlVars& c = *ctl;
  acceptPointTableB3D();
  for (int e = 1; e <= c.NELEM; ++e)
    for (int g = 1; g <= 3; ++g)
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) mb3.locglob(e, g, i, j, 3) = mb3.locglob(e, g, i, j, 2);
  if (c.LARGE != 1) return;
  // Here the current values are in slot 1 and the accepted ones in slot 2, the reverse of the
  // point tables; DINLAR follows the same order.
  if (mb3.LOCUR.allocated())
    for (int n = 1; n <= c.NPOIN; ++n)
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) mb3.LOCUR(n, i, j, 2) = mb3.LOCUR(n, i, j, 1);
  if (mb3.DINLAR.allocated())
    for (int e = 1; e <= c.NELEM; ++e)
      for (int g = 1; g <= 3; ++g)
        for (int m = 1; m <= 12; ++m) mb3.DINLAR(e, g, m, 2) = mb3.DINLAR(e, g, m, 1);
}

}  // namespace zelk
