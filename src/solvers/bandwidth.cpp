// Half bandwidths of the equation system, the "SOLVER INFORMATION :" block of
// the listing and the checks that the band fits the columns of STIFFG.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/control.h"
#include "core/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "solvers/solver_common.h"
#include "solvers/solvers.h"

namespace zelk {

namespace {

// Finds the widest span of indices within one element under three numberings, reports the spans in
// the listing and stops the run when they break the solver's limits. One routine serves three
// programs: the SolverProgram supplies elements and degrees of freedom, and Copy selects the
// listing channel, field width and limit test. Results stay in ctl, where the EVALMBANDA functions
// later read NBAND to size MBANDA, so a band evaluation must come before them.
enum class Copy { V3D, V2D, B3D };

void evaluateBand(const SolverProgram& prog, Copy copy) {
  ctl->NBANDR = 0;
  ctl->NBAND = 0;
  ctl->NBANDI = 0;
  int elemBand = 0, elemR = 0, elemI = 0;
  SolverElement e;
  std::vector<int> dofs;
  int lastType = ctl->NTYPE;
  for (int ielem = 1; ielem <= ctl->NELEM; ++ielem) {
    ctl->IELEM = ielem;
    prog.fetchElement(ielem, e);
    // Taken before the test for nodes, so an element without nodes still counts when the last type
    // chooses the listing channel.
    lastType = e.NTYPE;
    if (e.NNODE <= 0) continue;
    solv::elementDofs(prog, e, dofs);
    // The widest pair of one element is its largest index less its smallest.
    int eqLo = INT_MAX, eqHi = 0, dLo = INT_MAX, dHi = 0, iLo = INT_MAX, iHi = 0;
    for (int d : dofs) {
      const int eq = mdl.IPERM(d);
      // A degree of freedom without a positive equation number takes no part in NBAND, but it
      // still counts in NBANDR.
      if (eq > 0) {
        eqLo = std::min(eqLo, eq);
        eqHi = std::max(eqHi, eq);
      }
      dLo = std::min(dLo, d);
      dHi = std::max(dHi, d);
    }
    for (int i = 0; i < e.NNODE; ++i) {
      const int a = std::abs(e.LNODS[i]);
      const int ain = prog.inputNode ? prog.inputNode(a) : a;
      int c = 0, last = 0;
      prog.nodeDofs(ain, c, last);
      // nodeDofs gives the node's count c and its last index: with c 3 and last 12, k runs over
      // 10, 11 and 12.
      for (int k = 1; k <= e.NDOFN; ++k) {
        iLo = std::min(iLo, last - c + k);
        iHi = std::max(iHi, last - c + k);
      }
    }
    // Equations 4, 5 and 9 give 9 - 4 + 1 = 6, the diagonal included. On a tie the later element
    // is the one reported, and an element with no active equation is passed over.
    if (eqHi > 0 && eqHi - eqLo + 1 >= ctl->NBAND) {
      ctl->NBAND = eqHi - eqLo + 1;
      elemBand = ielem;
    }
    if (dHi - dLo + 1 >= ctl->NBANDR) {
      ctl->NBANDR = dHi - dLo + 1;
      elemR = ielem;
    }
    if (iHi - iLo + 1 >= ctl->NBANDI) {
      ctl->NBANDI = iHi - iLo + 1;
      elemI = ielem;
    }
  }

  switch (copy) {
    case Copy::V3D:
      // V3D and B3D leave the channel as it was for higher types, whereas V2D sets it in either
      // case.
      if (lastType < 20) ctl->LURES = 2;
      break;
    case Copy::V2D:
      ctl->LURES = lastType < 6 ? 2 : 29;
      break;
    case Copy::B3D:
      if (lastType < 30) ctl->LURES = 2;
      break;
  }
  const int lu = ctl->LURES;
  const int w = copy == Copy::V3D ? 9 : 5;
  const std::string ind(10, ' ');
  rt::writeRecord(lu, "");
  rt::writeRecord(lu, "");
  rt::writeRecord(lu, ind + "SOLVER INFORMATION :");
  rt::writeRecord(lu, ind + "==================");
  rt::writeRecord(lu, "");
  rt::writeRecord(lu, "");
  rt::writeRecord(lu, ind + "ANCHO DE BANDA SIN RENUMERACION: " + rt::fmtI(ctl->NBANDI, 5) +
                          "  ELEMENTO: " + rt::fmtI(elemI, w));
  if (ctl->IRENU == 1) {
    rt::writeRecord(lu, "");
    rt::writeRecord(lu, ind + "ANCHO DE BANDA CON RENUMERACION: " + rt::fmtI(ctl->NBANDR, 5) +
                            "  ELEMENTO: " + rt::fmtI(elemR, w));
    rt::writeRecord(lu, "");
    const char* third = copy == Copy::V2D ? "ANCHO DE BANDA CON RENUMERACION (CON RESTRICCIONES):"
                                          : "ANCHO DE BANDA CON RENUMERACION (CON RESTRICCIONES):       ";
    rt::writeRecord(lu, ind + third + rt::fmtI(ctl->NBAND, 5) + "  ELEMENTO: " + rt::fmtI(elemBand, w));
  }

  const bool luTooNarrow =
      copy == Copy::V2D ? 100L * ctl->MBANDA < 2L * ctl->NBAND : ctl->MBANDA < 2 * ctl->NBAND;
  // NSOLV 2 is held to twice the half bandwidth; outside V2D, an NBAND of 300 needs an MBANDA of
  // at least 600.
  if (ctl->NSOLV == 2 && luTooNarrow)
    solv::runEnd(prog, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER ASIMETRICO", 2.0 * ctl->NBAND,
                 ctl->MBANDA);
  if (ctl->NSOLV > 3 && ctl->NBAND > ctl->MBANDA)
    solv::runEnd(prog, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER SIMETRICO", ctl->NBAND, ctl->MBANDA);
  // Compares the two widths that ignore restraints, so only the effect of the renumbering is
  // judged; equal widths pass.
  if (ctl->NBANDR > ctl->NBANDI && ctl->IRENU == 1 && ctl->NSOLV > 2)
    solv::runEnd(prog, "  >>>> RENUMERACION NO OPTIMIZA ANCHO DE BANDA ", 0.0, 0.0);
}

}  // namespace

void CALC_NBAV3D() { evaluateBand(slv.v3d, Copy::V3D); }
void CALC_NBA_V2D() { evaluateBand(slv.v2d, Copy::V2D); }
void CALC_NBA_B3D() { evaluateBand(slv.b3d, Copy::B3D); }

// Leaves out the diagonal, unlike NBAND: equations 4, 5 and 9 give 5. The result is 0 when no
// element has an active equation, and ctl is not changed.
int maxElementEquationSpread(const SolverProgram& prog) {
  int m = 0;
  SolverElement e;
  std::vector<int> dofs;
  for (int ielem = 1; ielem <= ctl->NELEM; ++ielem) {
    prog.fetchElement(ielem, e);
    if (e.NNODE <= 0) continue;
    solv::elementDofs(prog, e, dofs);
    int lo = INT_MAX, hi = 0;
    for (int d : dofs) {
      const int eq = mdl.IPERM(d);
      if (eq > 0) {
        lo = std::min(lo, eq);
        hi = std::max(hi, eq);
      }
    }
    if (hi > 0) m = std::max(m, hi - lo);
  }
  return m;
}

// With NBAND 6 and a spread of 5 this gives 2 * 11 + 5 = 27, above the 12 that the NSOLV 2 test
// asks for; the V2D form gives 11.
void EVALMBANDA_V3D() { ctl->MBANDA = 2 * (ctl->NBAND + maxElementEquationSpread(slv.v3d)) + 5; }
void EVALMBANDA_V2D() { ctl->MBANDA = ctl->NBAND + maxElementEquationSpread(slv.v2d); }

}  // namespace zelk
