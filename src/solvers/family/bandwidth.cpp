// Half bandwidths of the equation system, the "SOLVER INFORMATION :" block of
// the listing and the checks that the band fits the columns of STIFFG.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

enum class Copy { V3D, V2D, B3D };

// Share of the memory the system can still give that the band may take:
// the rest of the run (element tables, section points, output) needs room.
constexpr double kBandMemoryShare = 0.8;

// The beam program sizes STIFFG from the band it has just measured: by
// columns, 2 NBAND rows a column for the LU (code 2) and NBAND rows for the
// Cholesky (code 4); NBAND columns for the LDLT (code 5); the diagonal for
// GMRES (code 3); nothing for the other codes. A band the memory cannot
// hold is not allocated and MBANDA is set to the width that could be, so
// that the checks below end the run with their numbers; the console line
// gives the megabytes.
std::string sizeBandB3D() {
  const int code = ctl->NSOLV, nband = std::max(ctl->NBAND, 1);
  const long neqns = std::max(ctl->NEQNS, 1);
  long rows = 0, cols = 0;
  int mbanda = 2 * nband;
  switch (code) {
    case 2:
      rows = 2L * nband;
      cols = neqns;
      break;
    case 3:
      rows = neqns;
      cols = 1;
      mbanda = 1;
      break;
    case 4:
      rows = nband;
      cols = neqns;
      mbanda = nband;
      break;
    case 5:
      rows = neqns;
      cols = nband;
      mbanda = nband;
      break;
    default:
      mdl.STIFFG.deallocate();
      ctl->MBANDA = mbanda;
      return {};
  }
  if (mdl.STIFFG.allocated() && mdl.STIFFG.rank() == 2 && mdl.STIFFG.extent(1) == rows &&
      mdl.STIFFG.extent(2) == cols) {
    ctl->MBANDA = mbanda;
    return {};
  }
  const double held = mdl.STIFFG.allocated() ? 8.0 * static_cast<double>(mdl.STIFFG.size()) : 0.0;
  const double avail = solv::availableMegabytes() * 1048576.0;
  const double need = 8.0 * static_cast<double>(rows) * static_cast<double>(cols);
  const double budget = kBandMemoryShare * (avail + held);
  mdl.STIFFG.deallocate();
  bool refused = code != 3 && avail > 0.0 && need > budget;
  if (!refused) {
    try {
      mdl.STIFFG.allocate(rows, cols);
    } catch (const std::bad_alloc&) {
      refused = true;  // the system would not give it
    }
  }
  if (!refused) {
    ctl->MBANDA = mbanda;
    return {};
  }
  mdl.STIFFG.deallocate();
  // The width per equation that would fit, in the units MBANDA counts.
  const double fits = avail > 0.0 ? std::floor(budget / (8.0 * static_cast<double>(neqns))) : 0.0;
  ctl->MBANDA = static_cast<int>(std::min(fits, static_cast<double>(mbanda - 1)));
  char why[200];
  std::snprintf(why, sizeof why,
                "zelk: a band of %d columns for %ld equations needs %.0f MB; %.0f MB of memory are free",
                code == 2 ? 2 * nband - 1 : nband, neqns, need / 1048576.0, avail / 1048576.0);
  return why;
}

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
    lastType = e.NTYPE;
    if (e.NNODE <= 0) continue;
    solv::elementDofs(prog, e, dofs);
    // The widest pair of one element is its largest index less its smallest.
    int eqLo = INT_MAX, eqHi = 0, dLo = INT_MAX, dHi = 0, iLo = INT_MAX, iHi = 0;
    for (int d : dofs) {
      const int eq = mdl.IPERM(d);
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
      for (int k = 1; k <= e.NDOFN; ++k) {
        iLo = std::min(iLo, last - c + k);
        iHi = std::max(iHi, last - c + k);
      }
    }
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

  const std::string why = copy == Copy::B3D ? sizeBandB3D() : std::string();
  if (!why.empty()) rt::errorLine(why);
  const bool luTooNarrow =
      copy == Copy::V2D ? 100L * ctl->MBANDA < 2L * ctl->NBAND : ctl->MBANDA < 2 * ctl->NBAND;
  if (ctl->NSOLV == 2 && luTooNarrow)
    solv::runEnd(prog, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER ASIMETRICO", 2.0 * ctl->NBAND,
                 ctl->MBANDA);
  if (ctl->NSOLV > 3 && ctl->NBAND > ctl->MBANDA)
    solv::runEnd(prog, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER SIMETRICO", ctl->NBAND, ctl->MBANDA);
  // The sparse path (the beam program evaluates the band for it too) orders
  // its equations itself: the band is no measure of its work.
  if (ctl->NBANDR > ctl->NBANDI && ctl->IRENU == 1 && ctl->NSOLV > 2 && ctl->NSOLV != 6)
    solv::runEnd(prog, "  >>>> RENUMERACION NO OPTIMIZA ANCHO DE BANDA ", 0.0, 0.0);
}

}  // namespace

void CALC_NBAV3D() { evaluateBand(slv.v3d, Copy::V3D); }
void CALC_NBA_V2D() { evaluateBand(slv.v2d, Copy::V2D); }
void CALC_NBA_B3D() { evaluateBand(slv.b3d, Copy::B3D); }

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

void EVALMBANDA_V3D() { ctl->MBANDA = 2 * (ctl->NBAND + maxElementEquationSpread(slv.v3d)) + 5; }
void EVALMBANDA_V2D() { ctl->MBANDA = ctl->NBAND + maxElementEquationSpread(slv.v2d); }

}  // namespace zelk
