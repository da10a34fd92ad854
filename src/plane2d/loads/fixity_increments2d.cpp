// Fixity block, thermal fixity counts, the boundary-condition set swap, the
// increment card and the accelerogram of the plane program.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run/accelerogram.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/kept_reactions.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "plane2d/driver/checks2d.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/loads/loads2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Reads the support conditions and the load steps of a plane load case and turns them into
// per-equation arrays. INPU3_V2D fills the stored set (IFFIXM, FIXEMM, NOFIXM) from channel 1,
// settles which element loads start again, and ends by calling INPU2T_V2D for the thermal counts.
// TERMEC_V2D(1) copies the stored set into the working arrays, which INCREM_V2D then scales by the
// load factor of the increment; any other task copies them back. The accelerogram comes from
// channel 16 and can be resampled on the time step. The routines share ctl and mdl, and an element
// or node has to be fetched before its data is used.
std::string caseText() { return " of load case " + std::to_string(ctl->ISTAGE); }

// Digits of a fixity or free code, from the left, belong to DOFs 1..ndofn.
template <class F>
void decodeCode(int code, int ndofn, F&& setDof) {
  // p is the weight of the digit under test, starting from the leftmost. With ndofn 3 it starts at
  // 100: code 101 calls setDof(1) and leaves 1, the tens digit is then 0, and p = 1 calls
  // setDof(3). A place is subtracted once at most, so the decoding relies on digits of 0 and 1.
  int p = 1;
  for (int j = 1; j < ndofn; ++j) p *= 10;
  for (int j = 1; j <= ndofn; ++j) {
    if (code >= p) {
      setDof(j);
      code -= p;
    }
    p /= 10;
  }
}

}  // namespace

void INPU3_V2D(const std::string& /*TITLE*/) {
  ModelArrays& m = mdl;
  const int np = ctl->NPOIN, md = ctl->MDOFN, neq = ctl->NEQNS;
  // The length of the previous case's list has to be saved here, since the read below overwrites
  // NFIXN and kept.take() still needs it.
  const int oldCount = ctl->NFIXN;
  {
    FreeRead rd(1, "fixity counts" + caseText());
    ctl->NFIXN = rd.integer();
    ctl->NNOINT = rd.integer();
  }
  KeptReactions kept;
  // Runs before the allocations below, while the arrays still belong to the previous case's list;
  // restore() follows once the new NOFIXM is complete.
  if (ctl->ISTAGE > 1) kept.take(oldCount);
  const int nr = ctl->NFIXN;
  // A count equal to the limit passes: 100 nodes of 3 DOFs allow up to 300 restrained records.
  if (static_cast<long>(np) * md < nr)
    check2D("  >>>> DETENIDO EN LA RUTINA INPU2 ",
            "*** DIAG. DE INPU2, NUMERO DE RESTRICCIONES > NPOIN*MDOFN", nr, static_cast<double>(np) * md);
  // Free-code records name nodes too: bounded like the restrained ones
  // before anything is sized from the count.
  if (static_cast<long>(np) * md < ctl->NNOINT)
    check2D("  >>>> DETENIDO EN LA RUTINA INPU2 ",
            "*** DIAG. DE INPU2, NUMERO DE NODOS LIBERADOS > NPOIN*MDOFN", ctl->NNOINT,
            static_cast<double>(np) * md);
  m.NOFIXM.allocate(nr);
  m.NOFIXT.allocate(nr);
  m.NOFIX.allocate(nr);
  m.NOINT.allocate(ctl->NNOINT);
  m.TREACM.allocate(nr, md);
  m.TREACT.allocate(nr, md);
  // Element node numbers may carry a minus sign. It is removed and the element stored back before
  // the fixities are read.
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    for (int i = 1; i <= ctl->NNODE; ++i) elm->LNODS(i) = std::abs(elm->LNODS(i));
    BASE5I_V2D(ie);
  }
  // Remembers which equations the previous case held, because IFFIXM is allocated again just
  // below. Index 0 is unused. In the first case, or when the old array is shorter than NEQNS,
  // every entry stays 0 and no reaction is treated as carried over.
  std::vector<char> heldLast(static_cast<std::size_t>(neq) + 1, 0);
  if (ctl->ISTAGE > 1 && m.IFFIXM.allocated() && m.IFFIXM.extent(1) >= neq)
    for (int e = 1; e <= neq; ++e) heldLast[e] = m.IFFIXM(e, 1) > 0;
  // The loops below write nothing but ones into IFFIXM column 1 and IFLIB, so the entries of free
  // equations rely on these allocations for their zeros.
  m.IFFIXM.allocate(neq, 2);
  m.IFLIB.allocate(neq);
  m.FIXEMM.allocate(neq);
  rt::write(2,
            "(/,/,10X,'ECHO OF FIXITY DATA FOLLOWS :',/,10X,'===========================',/,/,6X,' NODE',6X,"
            "'CODE',8X,'FIXED VALUES')");
  const int ndofn = ctl->NDOFN;
  for (int i = 1; i <= nr; ++i) {
    int code = 0;
    {
      FreeRead rd(1, "restrained node " + std::to_string(i) + caseText());
      m.NOFIXM(i) = rd.integer();
      rd.code(code, ndofn, "node " + std::to_string(m.NOFIXM(i)));
      for (int j = 1; j <= ndofn; ++j) m2d.PRESC(j) = rd.real();
    }
    rt::write(
        2, "(1X,I9,5X,I5,5X,5F10.6)",
        {m.NOFIXM(i), code, std::span<const double>(m2d.PRESC.data(), static_cast<std::size_t>(ndofn))});
    // The fetch goes by internal number, hence LPNTN. It gives LEQNOD, the last equation of the
    // node, and NDFNOD, its DOF count: LEQNOD 12 with 3 DOFs gives base 9 and equations 10 to 12.
    BASE6O_V2D(at(m.LPNTN, "LPNTN", m.NOFIXM(i)));
    // A node has no equations beyond its own DOFs (none when no element holds it).
    const int base = c2d.LEQNOD - c2d.NDFNOD, own = std::min(ndofn, c2d.NDFNOD);
    // Values are stored for all the node's own DOFs, restrained or not; the flag in IFFIXM tells
    // them apart. If a node is listed twice, the later values replace the earlier ones while the
    // flags add up.
    for (int j = 1; j <= own; ++j) m.FIXEMM(base + j) = m2d.PRESC(j);
    decodeCode(code, ndofn, [&](int j) {
      if (j <= own) m.IFFIXM(base + j, 1) = 1;
    });
  }
  kept.restore();
  // The first case has no predecessor, so column 2 of the flags and of the loads is set equal to
  // column 1, ready for the comparison made in the next case.
  if (ctl->ISTAGE <= 1) {
    for (int e = 1; e <= neq; ++e) m.IFFIXM(e, 2) = m.IFFIXM(e, 1);
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      for (int c = 1; c <= ctl->NEVAB; ++c) elm->RLOAD(c, 2) = elm->RLOAD(c, 1);
      BASE5I_V2D(ie);
    }
  } else {
    // Row of each restrained node's reaction, by its place in the list.
    std::vector<int> row(static_cast<std::size_t>(np) + 1, 0);
    // A node listed twice keeps its first row, and 0 means the node is not in the list.
    for (int i = 1; i <= nr; ++i)
      if (m.NOFIXM(i) >= 1 && m.NOFIXM(i) <= np && row[m.NOFIXM(i)] == 0) row[m.NOFIXM(i)] = i;
    // The reaction pass adds each reaction to the load of the first element
    // holding its equation.
    std::vector<char> seen(static_cast<std::size_t>(neq) + 1, 0);
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      for (int i = 1; i <= ctl->NNODE; ++i) {
        const int node = std::abs(elm->LNODS(i));
        BASE6O_V2D(node);
        for (int k = 1; k <= ctl->NDOFN; ++k) {
          const int eq = c2d.LEQNOD - c2d.NDFNOD + k;
          // Position of the DOF in the element's load vector: the third node's first DOF with
          // NDOFN 2 is (3 - 1) * 2 + 1 = 5.
          const int c = (i - 1) * ctl->NDOFN + k;
          m.IFFIXM(eq, 2) = m.IFFIXM(eq, 1);
          // True for the first element, in element order, that reaches this equation. The flag is
          // set at once so that later elements sharing the node do not count as carriers.
          const bool carrier = !seen[eq];
          seen[eq] = 1;
          // An applied load that differs from the one of the previous case starts from zero again.
          // With an unchanged load, or with IFIXSW other than 0, TLOAD goes on from its
          // accumulated value.
          if (c2d.IFIXSW == 0 && elm->RLOAD(c, 1) != elm->RLOAD(c, 2)) {
            // The load of the element that carries a support's reaction
            // holds that reaction beside the applied load that starts again:
            // the next reaction pass measures the reaction again.
            const int r = m.IFFIXM(eq, 1) > 0 && heldLast[eq] && carrier ? row[m.LPNINV(node)] : 0;
            // r is non-zero when the equation is held now, was held in the previous case, and this
            // element carries it. The rows are indexed by input node number while LNODS holds
            // internal ones, so LPNINV translates.
            if (r > 0) m.TREACM(r, k) = 0.0;
            elm->TLOAD(c) = 0.0;
          }
          // Has to follow the comparison above: from here on column 2 is the reference that the
          // next case is compared with.
          elm->RLOAD(c, 2) = elm->RLOAD(c, 1);
        }
      }
      BASE5I_V2D(ie);
    }
  }
  if (ctl->NNOINT != 0) rt::write(2, "(/,/,' NODE',6X,'COD. FREE ')");
  for (int i = 1; i <= ctl->NNOINT; ++i) {
    int code = 0;
    {
      FreeRead rd(1, "free-code node " + std::to_string(i) + caseText());
      // Node numbers of this list are kept as reals and cut to an integer before they serve as an
      // index.
      m.NOINT(i) = rd.real();
      rd.code(code, ndofn, nodeText(m.NOINT(i)));
    }
    const int node = static_cast<int>(m.NOINT(i));
    rt::write(2, "(1X,I9,5X,I5)", {node, code});
    BASE6O_V2D(at(m.LPNTN, "LPNTN", node));
    const int base = c2d.LEQNOD - c2d.NDFNOD, own = std::min(ndofn, c2d.NDFNOD);
    decodeCode(code, ndofn, [&](int j) {
      if (j <= own) m.IFLIB(base + j) = 1;
    });
  }
  // The checks run on the finished set, and INPU2T_V2D goes on reading channel 1 right after the
  // free codes, so this order follows the data.
  CHECK3_V2D();
  INPU2T_V2D();
}

// Both counts are read in every run, but the records behind them belong to ACOP2D runs. The
// conduction is solved when there is a prescribed temperature, a convecting side or a non-zero
// nodal heat. LOADPT_V2D collects that heat, so the loads block of the case has to be read before
// this.
void INPU2T_V2D() {
  // A thermo-mechanical run gives each count its records: the prescribed
  // temperatures and the convecting sides that set its temperature field.
  const bool thermal = rt::feq(ctl->PTYPE, "ACOP2D");
  {
    FreeRead rd(1, "thermal restrained-node count" + caseText());
    ctl->NFIXT = rd.integer();
  }
  if (thermal) readPrescribedTemperatures2D(ctl->NFIXT);
  for (int e = 1; e <= ctl->NEQNS; ++e) mdl.IFFIXT(e, 1) = mdl.FIXEMT(e) = 0;
  if (ctl->ISTAGE <= 1)
    for (int e = 1; e <= ctl->NEQNS; ++e) mdl.IFFIXT(e, 2) = mdl.IFFIXT(e, 1);
  {
    FreeRead rd(1, "convection record count" + caseText());
    ctl->NCONVE = rd.integer();
  }
  if (!thermal) return;
  readConvectingSides2D(ctl->NCONVE);
  const bool heated =
      std::any_of(thermal2d.heat.begin(), thermal2d.heat.end(), [](double q) { return q != 0.0; });
  if (ctl->NFIXT > 0 || ctl->NCONVE > 0 || heated) conductionSolve2D(ctl->NCONVE);
}

// Task 1 loads the working arrays from the stored set and any other value stores them back. FACTD
// travels one way: storing leaves FACTDM as the dynamic data record filled it. INCREM_V2D reads
// FACTD, FACTA and FIXEM, so the load has to come before it.
void TERMEC_V2D(int ITASK) {
  ModelArrays& m = mdl;
  const int neq = ctl->NEQNS;
  if (ITASK == 1) {
    for (int i = 1; i <= 5000; ++i) m.FACTD(i) = m.FACTDM(i);
    ctl->FACTA = ctl->FACTM;
    for (int i = 1; i <= ctl->NFIXN; ++i) m.NOFIX(i) = m.NOFIXM(i);
    for (int e = 1; e <= neq; ++e) {
      m.FIXEM(e) = m.FIXEMM(e);
      m.IFFIX(e, 1) = m.IFFIXM(e, 1);
      m.IFFIX(e, 2) = m.IFFIXM(e, 2);
      for (int c = 1; c <= 3; ++c) m.TDISP(e, c) = m.TDISPM(e, c);
    }
  } else {
    for (int i = 1; i <= ctl->NFIXN; ++i) m.NOFIXM(i) = m.NOFIX(i);
    ctl->FACTM = ctl->FACTA;
    for (int e = 1; e <= neq; ++e) {
      m.FIXEMM(e) = m.FIXEM(e);
      m.IFFIXM(e, 1) = m.IFFIX(e, 1);
      m.IFFIXM(e, 2) = m.IFFIX(e, 2);
      for (int c = 1; c <= 3; ++c) m.TDISPM(e, c) = m.TDISP(e, c);
    }
  }
}

int INCREM_V2D() {
  MAKINA("Write_time_file");
  // This is 1e30 rounded to single precision, set again on every call.
  ctl->RMINR = 1.0000000150474662e30;
  ctl->IMINR = 0;
  ctl->LURES = 2;
  // A static case may read a card at any increment; a dynamic case gets here at its first one.
  if (ctl->IINCS == 1 || ctl->IDINA == 0) {
    if (ctl->NREPT == 0) {
      int items[17] = {};
      for (int k = 0; k < 17; ++k) items[k] = db2d.IIFLAG.allocated() ? db2d.IIFLAG(k + 1) : 0;
      // Saved before the card overwrites DTIME, so that the two steps can be compared below.
      const double recordStep = ctl->DTIME;  // a dynamic case's record has just given it
      FreeRead rd(1, "increment card" + caseText());
      // Data that ends on this first item is reported to the caller with 1. The later items go
      // through need() instead.
      if (!rd.integer(ctl->NREPT)) return 1;
      auto need = [&](auto& v) { rd.need(v); };
      need(ctl->DFACT);
      need(ctl->DTIME);
      need(ctl->TOLER);
      need(ctl->MITER);
      for (int k = 1; k <= 4; ++k) need(mdl.NOUTP(k));
      need(ctl->KRESL);
      need(ctl->IARCL);
      need(ctl->ARCLN);
      need(ctl->NODAR);
      need(ctl->IDFAR);
      need(ctl->IPOSTF);
      for (int k = 0; k < 17; ++k) need(items[k]);
      if (const std::string why = cardTimeStepFault(ctl->DTIME, ctl->IDINA == 1, recordStep, caseText());
          !why.empty())
        rt::ioError(1, why);
      // The card holds 17 flags whatever the model, and at most NVINT are kept: with NVINT 10,
      // flags 11 to 17 are read and dropped.
      if (db2d.IIFLAG.allocated())
        for (int k = 0; k < 17 && k < c2d.NVINT; ++k) db2d.IIFLAG(k + 1) = items[k];
      // A card that may not iterate would end the analysis unsolved, with
      // nothing said.
      if (ctl->MITER < 1)
        rt::ioError(1, "increment card" + caseText() + ": the iteration limit " + std::to_string(ctl->MITER) +
                           " allows no iteration (at least 1 expected)");
      if (ctl->LARGE != 0 && ctl->KRESL == 1)
        stop2D(">>>> ERROR EN GRANDES DEF. UTILIZAR NEWTON-RAPHSON", ctl->LARGE, ctl->KRESL);
      // Any other option never forms a matrix: the solvers would reuse a
      // zero or unfactorised one.
      if (ctl->KRESL < 1 || ctl->KRESL > 4)
        stop2D("  >>>> ALGORITMO DE SOLUCION KRESL FUERA DE 1 A 4", ctl->KRESL, 0.0);
      if (ctl->IARCL == 5 || ctl->IARCL == 6) {
        // For these two arc-length types NODAR is not a node but the number of point pairs that
        // follow, limited by the 500 rows of NPM.
        ctl->NPAIR = ctl->NODAR;
        if (ctl->NPAIR > 500 || ctl->NPAIR < 0) tableIndexFault("NPM", 1, ctl->NPAIR, 1, 500);
        for (int i = 1; i <= ctl->NPAIR; ++i) {
          double a = 0.0, b = 0.0;
          FreeRead pr(1, "point pair " + std::to_string(i) + caseText());
          if (!pr.real(a) || !pr.real(b)) stop2D("  >>>> ERROR EN LA LECTURA DE PARES DE PUNTOS", 0.0, 0.0);
          mdl.NPM(i, 1) = a;
          mdl.NPM(i, 2) = b;
        }
      }
    }
    // A dynamic case's card serves all its steps: a repeat count carried
    // on would make the next case run on this card and misread its own.
    ctl->NREPT = ctl->IDINA == 1 ? 0 : ctl->NREPT - 1;
  }
  // Time and load factor advance on each increment, also when no new card was read. A static card
  // with NREPT 3 leaves 2, 1 and 0 after its three increments, and the fourth reads a new card.
  ctl->TREAL += ctl->DTIME;
  if (ctl->IDINA == 1) {
    ctl->IARCL = 0;
    // In a dynamic case the table replaces the card's factor, with one entry per increment.
    ctl->DFACT = at(mdl.FACTD, "FACTD", ctl->IINCS);
    if (ctl->IACCE == 1) FMASIC_V2D();
  }
  ctl->FACTA += ctl->DFACT;
  if (ctl->NTYPE > 5) {
    ctl->LURES = 29;
    ctl->LUAUX = 31;
  } else {
    ctl->LURES = 2;
    ctl->LUAUX = 26;
  }
  std::vector<int> units{ctl->LURES};
  if (mdl.NOUTP(4) == 1) units.push_back(ctl->LUAUX);
  for (int u : units) {
    rt::write(u,
              "(80('='),/,'0',1X,' NUMERO DE CARGA ',I4,1X,' TIEMPO REAL  CALCULO ',F6.2,1X,"
              "' NUMERO DE INCREMENTO ',I4)",
              {ctl->ISTAGE, ctl->TREAL, ctl->IINCS});
    rt::write(u, "('0',1X,' FACTOR DE CARGA       =',F10.5,2X)", {ctl->FACTA});
    rt::write(u, "('  TOLERANCIA            =',F10.5,2X,'  MAX. Nr. ITERACIONES  =',I5,/)",
              {ctl->TOLER, ctl->MITER});
    rt::write(u, "('  COD. SALIDA INICIAL   =',I5,2X,'  COD. DE SALIDA FINAL  =',I5,/)",
              {mdl.NOUTP(1), mdl.NOUTP(2)});
    rt::write(u, "('  ALGORITMO DE SOLUCION =',I5,2X,'  TIPO DE ARC-LENGTH    =',I5,/)",
              {ctl->KRESL, ctl->IARCL});
    rt::write(u, "('  LONGITUD DE ARCO      =',E14.6,2X,'  NODO y GRAD. DE LIB   =',I4,',',1X,I4,/)",
              {ctl->ARCLN, ctl->NODAR, ctl->IDFAR});
    rt::write(u, "('  POST-PROC EN FEMVIEW  =',I5,2X,'  LARGE =',I5,3X,' ISIME =',I5,2X,' IDINA =',I5)",
              {ctl->IPOSTF, ctl->LARGE, ctl->ISIME, ctl->IDINA});
    if (ctl->IARCL == 5 || ctl->IARCL == 6) {
      rt::write(u, "('0',1X,' PARES DE PUNTOS ARC-LENGTH')");
      for (int i = 1; i <= ctl->NODAR && i <= 500; ++i)
        rt::write(u, "(2I6)", {static_cast<int>(mdl.NPM(i, 1)), static_cast<int>(mdl.NPM(i, 2))});
    }
  }
  for (int u : units) {
    // The range test keeps NTINT and NMATX from being read with a material index outside 1 to
    // NMATS.
    const int mat = c2d.IMATL;
    if (mat >= 1 && mat <= ctl->NMATS) {
      const int law = mdl.NTINT(mat);
      if (law == 8 || law == 10 || law == 11) {
        if (mdl.NMATX(mat) == 1) rt::write(u, "('0',1X,' MATRIZ CONSTITUTIVA:  CONTINUA')");
        if (mdl.NMATX(mat) == 2) rt::write(u, "('0',1X,' MATRIZ CONSTITUTIVA:  CONSISTENTE')");
      }
    }
    if (m2d.VAREL(1) != 0.0)
      rt::write(u, "('0',1X,' LONGITUD CARACTERISTICA IMPUESTA= ',F10.5)", {m2d.VAREL(1)});
    else
      rt::write(u, "('0',1X,' CALCULO DE LA LONGITUD CARACTERISTICA COMO DSQRT(TVOLU)')");
  }
  // Column 3 of RLOAD enters once in the whole run and in full, without the load factor.
  const bool firstOfRun = ctl->IINCS == 1 && ctl->ISTAGE == 1;
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
    BASE5O_V2D(ctl->IELEM);
    for (int i = 1; i <= ctl->NEVAB; ++i) {
      // Column 1 holds the full load of the case and DFACT the share of this increment: a load of
      // 200 with DFACT 0.25 adds 50. Adding, rather than assigning, keeps what ELOAD and TLOAD
      // already hold.
      double add = ctl->DFACT * elm->RLOAD(i, 1);
      if (firstOfRun) add += elm->RLOAD(i, 3);
      elm->ELOAD(i, 1) += add;
      elm->TLOAD(i) += add;
    }
    BASE5I_V2D(ctl->IELEM);
  }
  // The displacement increment starts from zero, and prescribed values take the same share as the
  // loads: 0.01 with DFACT 0.25 gives 0.0025.
  for (int e = 1; e <= ctl->NEQNS; ++e) {
    mdl.DDISP(e, 1) = 0.0;
    mdl.FIXED(e) = mdl.FIXEM(e) * ctl->DFACT;
  }
  return 0;
}

// dynamicData calls this after NSTEP and NTABL are read, because the resampling depends on both.
// The header's third item chooses it: 1 puts the record on the time step, any other value keeps
// its own points.
void ACELER_V2D() {
  int npts = 0, resample = 0;
  double scale = 1.0;
  {
    FreeRead rd(16, "accelerogram header" + caseText());
    npts = rd.integer();
    scale = rd.real();
    resample = rd.integer();
  }
  if (npts > 5000 || npts < 0) tableIndexFault("ACC", 1, npts, 1, 5000);
  std::string title;
  if (!rt::readRecord(16, title)) rt::ioError(16, "end of file: accelerogram title" + caseText());
  readAccelerogramPoints(npts, scale, "accelerogram" + caseText());
  int rows = npts;
  if (resample == 1) {
    // INTERP_V2D works on one column in place, so each component is copied out of ACC and back.
    rt::Array<double> col(5000);
    for (int c = 1; c <= 2; ++c) {
      for (int i = 1; i <= 5000; ++i) col(i) = mdl.ACC(i, c);
      // INTERP_V2D turns rows into the number of grid values. Without this reset the second
      // component would be resampled as if it had that many record points.
      rows = npts;
      INTERP_V2D(rows, mdl.TC, col, mdl.FAU);
      for (int i = 1; i <= 5000; ++i) mdl.ACC(i, c) = col(i);
    }
  }
  keepAccelerogram(rows);
}

// S steps need S + 1 values, so 100 steps give 101. With resampling the largest step count is
// therefore 4999, one less than dynamicData accepts. Both bounds are tested before resampleOnSteps
// touches the raw arrays.
void INTERP_V2D(int& NPTS, const rt::Array<double>& TC1A, rt::Array<double>& X1, rt::Array<double>& F) {
  const int S = ctl->NSTEP, R = ctl->NTABL;
  if (S + 1 > 5000) tableIndexFault("ACL", 1, S + 1L, 1, 5000);
  if (R > 5000) tableIndexFault("ACL", 1, R, 1, 5000);
  resampleOnSteps(NPTS, TC1A.data(), X1.data(), F.data());
  NPTS = S + 1;
}

}  // namespace zelk
