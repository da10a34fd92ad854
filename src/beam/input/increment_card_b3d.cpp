// The beam increment card: read when due, echoed, and applied to the
// element loads and prescribed values of the increment.
#include <cmath>
#include <string>

#include "beam/dynamics/dynamics_b3d.h"
#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/accelerogram.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Prepares one increment of the current load case. INCREM_B3D reads a card from channel 1 when the
// repeat count has run out, advances time and the accumulated load factor, echoes the state, and
// adds the scaled reference loads to the elements. The shared records ctl and mdl carry the card's
// values between the steps and from one increment to the next. Reading therefore comes first:
// time, factor, echo and loads all use what the card or the dynamic table has set.
std::string num(long v) { return std::to_string(v); }

// False at the end of the data file where a card is due.
bool readCard() {
  ControlVars& c = *ctl;
  const double recordStep = c.DTIME;  // a dynamic case's record has just given it
  FreeRead r(1, "increment card of load case " + num(c.ISTAGE) + ", increment " + num(c.IINCS));
  // This read reports success, so a missing card becomes a false return that INCREM_B3D can pass
  // on.
  if (!r.integer(c.NREPT)) return false;
  c.DFACT = r.real();
  c.DTIME = r.real();
  c.TOLER = r.real();
  c.MITER = r.integer();
  for (int k = 1; k <= 4; ++k) mdl.NOUTP(k) = r.integer();
  c.KRESL = r.integer();
  c.IARCL = r.integer();
  c.ARCLN = r.real();
  c.NODAR = r.integer();
  c.IDFAR = r.integer();
  c.IPOSTF = r.integer();
  // The card has by now overwritten DTIME, which is why the step saved on entry is handed over
  // beside it.
  if (const std::string why =
          cardTimeStepFault(c.DTIME, c.IDINA == 1, recordStep, " of load case " + num(c.ISTAGE));
      !why.empty())
    rt::ioError(1, why);
  return true;
}

void echo(int u) {
  const ControlVars& c = *ctl;
  rt::write(u,
            "(80('='),/,'0',1X,' NUMERO DE CARGA ',I4,1X,' TIEMPO REAL  CALCULO ',F6.2,1X,"
            "' NUMERO DE INCREMENTO ',I4)",
            {c.ISTAGE, c.TREAL, c.IINCS});
}

void echoCard(int u) {
  const ControlVars& c = *ctl;
  rt::write(
      u,
      "('0',1X,' FACTOR DE CARGA       =',F10.5,2X,/,'  TOLERANCIA            =',F10.5,2X,"
      "'  MAX. Nr. ITERACIONES  =',I5,/,/,'  COD. SALIDA INICIAL   =',I5,2X,'  COD. DE SALIDA FINAL  "
      "=',I5,/,/,"
      "'  ALGORITMO DE SOLUCION =',I5,2X,'  TIPO DE ARC-LENGTH    =',I5,/,/,'  LONGITUD DE ARCO      "
      "=',E14.6,"
      "2X,'  NODO y GRAD. DE LIB   =',I4,',',1X,I4,/,/,'  POST-PROC EN FEMVIEW  =',I5,2X,'  LARGE =',I5,3X,"
      "' ISIME =',I5,2X,' IDINA =',I5)",
      {c.FACTA, c.TOLER, c.MITER, mdl.NOUTP(1), mdl.NOUTP(2), c.KRESL, c.IARCL, c.ARCLN, c.NODAR, c.IDFAR,
       c.IPOSTF, c.LARGE, c.ISIME, c.IDINA});
  if (c.IARCL == 5 || c.IARCL == 6) {
    rt::write(u, "('0',1X,' PARES DE PUNTOS ARC-LENGTH')");
    for (int i = 1; i <= c.NPAIR; ++i)
      rt::write(u, "(2I6)", {static_cast<int>(mdl.NPM(i, 1)), static_cast<int>(mdl.NPM(i, 2))});
  }
}

}  // namespace

int INCREM_B3D() {
  ControlVars& c = *ctl;
  ElementArrays& e = *elm;
  MAKINA("Write_time_file");
  c.RMINR = static_cast<double>(1.0E30f);
  c.IMINR = 0;
  // A static case passes here at each increment, a dynamic one at its first. For a static case
  // with ICOUPF 1, a card with NREPT = 3 leaves 2, 1 and 0 after increments 1 to 3, so the next
  // card is read at increment 4.
  if (c.IINCS == 1 || c.IDINA == 0) {
    if (c.NREPT == 0 && c.ICOUPF == 1) {
      // Leaving here keeps time, accumulated factor and element loads as the previous increment
      // left them.
      if (!readCard()) return 1;
      if (c.LARGE != 0 && c.KRESL == 1)
        stopB3D(">>>> ERROR EN GRANDES DEF. UTILIZAR NEWTON-RAPHSON", c.LARGE, c.KRESL);
      if (c.IARCL == 5 || c.IARCL == 6) {
        // For arc-length codes 5 and 6 the card's NODAR field is a count of point pairs, not a
        // node. It is checked before the loop uses it as a row limit of NPM; zero reads no pair.
        c.NPAIR = c.NODAR;
        if (c.NPAIR < 0 || c.NPAIR > b3d::kPairRows)
          stopB3D("  >>>> ERROR EN LA LECTURA DE PARES DE PUNTOS", c.NPAIR, b3d::kPairRows,
                  "INCREMENT CARD OF LOAD CASE " + num(c.ISTAGE) + ": " + num(c.NPAIR) +
                      " ARC-LENGTH POINT PAIRS, OUTSIDE 0..500");
        for (int i = 1; i <= c.NPAIR; ++i) {
          FreeRead pr(1, "arc-length point pair " + num(i) + " of load case " + num(c.ISTAGE));
          double a = 0.0, b = 0.0;
          if (!pr.real(a) || !pr.real(b)) stopB3D("  >>>> ERROR EN LA LECTURA DE PARES DE PUNTOS", 0.0, 0.0);
          mdl.NPM(i, 1) = a;
          mdl.NPM(i, 2) = b;
        }
      }
    }
    // A dynamic case's card serves all its steps: a repeat count carried
    // on would make the next case run on this card and misread its own.
    c.NREPT = c.IDINA == 1 ? 0 : c.NREPT - 1;
  }
  if (c.ICOUPF == 1) c.TREAL += c.DTIME;
  if (c.IDINA == 1) {
    // A dynamic case overrides the card: arc length is switched off, and DFACT comes from the row
    // of FACTD for this increment. Outside the table's rows the earlier DFACT stays.
    c.IARCL = 0;
    if (c.IINCS >= 1 && c.IINCS <= b3d::kTableRows) c.DFACT = mdl.FACTD(c.IINCS);
    if (c.IACCE == 1) FMASIC_B3D();
  }
  // DFACT must be final here, since FACTA sums it: 0.5 followed by 0.3 gives 0.8.
  c.FACTA += c.DFACT;
  if (c.NTYPE < 20) {
    c.LURES = 2;
    c.LUAUX = 8;
  }
  echo(c.LURES);
  if (mdl.NOUTP(4) == 1) echo(c.LUAUX);
  echoCard(c.LURES);
  if (mdl.NOUTP(4) == 1) echoCard(c.LUAUX);
  // The -1 stands for an auxiliary channel that is not wanted and is skipped.
  for (int u : {c.LURES, mdl.NOUTP(4) == 1 ? c.LUAUX : -1}) {
    if (u < 0) continue;
    const int mat = cb3->MCOMP;
    if (mat >= 1 && mat <= c.NMATS) {
      const int law = mdl.NTINT(mat);
      if (law == 8 || law == 10 || law == 11) {
        if (mdl.NMATX(mat) == 1) rt::write(u, "('0',1X,' MATRIZ CONSTITUTIVA:  CONTINUA')");
        if (mdl.NMATX(mat) == 2) rt::write(u, "('0',1X,' MATRIZ CONSTITUTIVA:  CONSISTENTE')");
      }
    }
    if (wb3->VAREL(1) == 0.0)
      rt::write(u, "('0',1X,' CALCULO DE LA LONGITUD CARACTERISTICA COMO DSQRT(TVOLU)')");
    else
      rt::write(u, "('0',1X,' LONGITUD CARACTERISTICA IMPUESTA= ',F10.5)", {wb3->VAREL(1)});
  }
  // Loads accumulate, so they take this increment's factor and not FACTA. With RLOAD = 10 and
  // factors 0.5 and 0.3, ELOAD gains 5 and then 3.
  const double f = c.DFACT;
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    for (int i = 1; i <= c.NEVAB; ++i) {
      e.ELOAD(i, 1) += f * e.RLOAD(i, 1);
      e.TLOAD(i) += f * e.RLOAD(i, 1);
    }
    BASE5I_B3D(ie);
  }
  // The displacement increment of the increment starts from nothing: the
  // update and the arc length add to it.
  for (int i = 1; i <= c.NEQNS; ++i) mdl.DDISP(i, 1) = 0.0;
  // Prescribed values are rebuilt for the increment, not added to the previous ones.
  for (int i = 1; i <= c.NEQNS; ++i) mdl.FIXED(i) = mdl.FIXEM(i) * f;
  return 0;
}

}  // namespace zelk
