// Increment card: the controls of each increment, its load-factor increment
// (card, dynamic table or cyclic programme), the echo, and the element
// loads and prescribed-value increments that follow from it.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/run/accelerogram.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/dynamics3d.h"
#include "solid3d/loads/loads.h"

namespace zelk {

namespace {

// The arc-length point pairs come from the base name + ".arc" on a channel of
// their own: channel 6 is the console.
constexpr int kPairUnit = 606;

// Shape of one cycle: load-factor increment per phase, in units of the range.
const double kShape[16] = {
    0.10000000149011612,  0.05000000074505806,  -0.05000000074505806, -0.10000000149011612,
    -0.15000000596046448, -0.20000000298023224, -0.20000000298023224, -0.15000000596046448,
    -0.10000000149011612, -0.05000000074505806, 0.05000000074505806,  0.10000000149011612,
    0.15000000596046448,  0.20000000298023224,  0.20000000298023224,  0.15000000596046448};

// Set by the step that completes the cyclic programme's last segment: that
// step is computed, as every step of a cycle is, and the run ends after it.
bool programmeCompleted = false;

void endOfProgramme() { programmeCompleted = true; }

double cyclesUpTo(int k) {
  double s = 0.0;
  for (int m = 1; m <= k; ++m) s += mdl.NC(m);
  return s;
}

// The first segment from k on whose end the cycle count has not reached
// (an offset or a segment of no cycles may have passed some), or the last.
int segmentNotPassed(int k) {
  const int last = std::min<int>(ctl->NSEGM, static_cast<int>(std::min(mdl.ICMAX.size(), mdl.NC.size())));
  while (k < last && ctl->CYCLE >= cyclesUpTo(k)) ++k;
  return k;
}

void cyclicProgramme() {
  if (ctl->IINCS == 1) {
    // A stage counts its wave from its own first step: counted from an
    // earlier stage's last segment change, the phase stayed negative and
    // each step added the card's factor again.
    ctl->ISEGC = 1;
    ctl->ISEGS = 0;
  }
  int k = ctl->ISEGC;
  // Without its segments the programme would repeat the last step's load
  // increment at every step: a load history that is not the programme's.
  if (k < 1 || !mdl.ICMAX.allocated() || k > static_cast<int>(mdl.ICMAX.size()) || !mdl.NC.allocated() ||
      k > static_cast<int>(mdl.NC.size()))
    RUNEND_V3D(k, ctl->IINCS, "  >>>> CARGA CICLICA SIN SEGMENTOS (SEGMENTO, INCREMENTO)");
  // A segment the stage's offset has passed already would never end.
  if (ctl->IINCS == 1) ctl->ISEGC = k = segmentNotPassed(k);
  if (ctl->IJUMP == 0) {
    if (k > ctl->NSEGM) {
      ctl->FACTA += ctl->DFACT;
      return;
    }
    const int p = (ctl->IINCS - ctl->ISEGS) % 16;
    if (p >= 0) {
      ctl->CYCLE += 0.0625;
      ctl->DFACT = kShape[p] * (mdl.ICMAX(k) - mdl.ICMIN(k));
      if (p == 1) {
        if (ctl->IINCS == 1)
          ctl->DFACT = mdl.ICMAX(k);
        else if (ctl->ISEGS > 0 && ctl->IINCS - ctl->ISEGS == 1)
          ctl->DFACT = mdl.ICMAX(k) - ctl->FACTA;  // a later segment starts at its own maximum
        if (ctl->IAFTJ == 1) ctl->DFACT = 0.0, ctl->IAFTJ = 0;
      }
    }
    // Reached, or passed by an offset off the sixteenths of a cycle.
    if (ctl->CYCLE >= cyclesUpTo(k)) {
      k = segmentNotPassed(k);
      if (ctl->CYCLE >= cyclesUpTo(k)) {
        endOfProgramme();
      } else {
        // The step that ends a segment keeps its place on the wave, and the
        // next one is the first of the new segment's first cycle: jumping to
        // the new maximum here and counting phases on from the old start ran
        // the new segment a step out of phase, past its maximum and short of
        // its minimum.
        ctl->ISEGC = k;
        ctl->ISEGS = ctl->IINCS;
      }
    }
    ctl->FACTA += ctl->DFACT;
    return;
  }
  ctl->DFACT = mdl.ICMAX(k) - ctl->FACTA;
  ctl->CYCLE += ctl->CYCJMP;
  ctl->FACTA += ctl->DFACT;
  if (ctl->CYCLE >= cyclesUpTo(k)) {
    ctl->ISEGS = ctl->IINCS;
    // The count the segment ends at: its own cycles alone would take the
    // earlier segments' off the count (the time runs back, the fatigue laws
    // see fewer cycles) and hand them to the next segment to run again.
    ctl->CYCLE = cyclesUpTo(k);
    k = segmentNotPassed(k);
    if (ctl->CYCLE >= cyclesUpTo(k)) {
      endOfProgramme();
      ctl->IAFTJ = 1;
      return;
    }
    ctl->ISEGC = k;
    ctl->IJUMP = 0;
    // The load goes straight to the new segment's maximum; the element
    // loads of the increment follow the factor.
    const double step = mdl.ICMAX(k) - ctl->FACTA;
    ctl->FACTA += step;
    ctl->DFACT += step;
  }
  ctl->IAFTJ = 1;
}

// Reads the card; false at the end of the data file.
bool readCard() {
  if (!mdl.NOUTP.allocated()) mdl.NOUTP.allocate(4);
  if (!db3d.IPOST3D.allocated()) db3d.IPOST3D.allocate(4);
  if (!db3d.IIFLAG.allocated()) db3d.IIFLAG.allocate(kResultSwitches);
  // A dynamic stage's record has just given its time step.
  const double recordStep = ctl->DTIME;
  FreeRead r(1, "increment card" + stageText() + ", increment " + std::to_string(ctl->IINCS));
  // Only a file that ends where a card would start has no card: one cut
  // short has lost values, which are not taken as 0.
  if (!r.integer(ctl->NREPT)) return false;
  r.need(ctl->DFACT), r.need(ctl->DTIME), r.need(ctl->TOLER), r.need(ctl->MITER);
  for (int i = 1; i <= 4; ++i) r.need(mdl.NOUTP(i));
  r.need(ctl->KRESL), r.need(ctl->IARCL), r.need(ctl->ARCLN), r.need(ctl->NODAR), r.need(ctl->IDFAR);
  r.need(ctl->IPOSTF);
  for (int i = 1; i <= 4; ++i) r.need(db3d.IPOST3D(i));
  for (int i = 1; i <= static_cast<int>(db3d.IIFLAG.size()); ++i) r.need(db3d.IIFLAG(i));
  if (const std::string why = cardTimeStepFault(ctl->DTIME, ctl->IDINA == 1, recordStep, stageText());
      !why.empty())
    rt::ioError(1, why);

  if (ctl->LARGE != 0 && ctl->KRESL == 1)
    RUNEND_V3D(ctl->LARGE, ctl->KRESL, ">>>> ERROR EN GRANDES DEF. UTILIZAR FULL NEWTON");
  if (ctl->IARCL == 5 || ctl->IARCL == 6) {
    if (!mdl.NPM.allocated()) AMEMRP2(mdl.NPM, 500, 2, "NPM", "archivo .arc");
    if (ctl->NODAR < 0 || ctl->NODAR > 500)
      rt::ioError(1, "point-pair count " + std::to_string(ctl->NODAR) +
                         " outside 0..500 on the increment card" + stageText());
    ctl->NPAIR = ctl->NODAR;
    if (!rt::isOpen(kPairUnit)) {
      const std::string name(rt::rtrim(ctl->FILES[files::ARC]));
      rt::OpenSpec spec;
      spec.status = rt::Status::Old;
      if (!rt::open(kPairUnit, name, spec, false))
        RUNEND_V3D(0, 0, "  >>>> ERROR EN LA LECTURA DE PARES DE PUNTOS");
    }
    for (int i = 1; i <= ctl->NPAIR; ++i) {
      FreeRead pr(kPairUnit, "point pair " + std::to_string(i));
      int a = 0, b = 0;
      if (!pr.integer(a) || !pr.integer(b)) RUNEND_V3D(0, 0, "  >>>> ERROR EN LA LECTURA DE PARES DE PUNTOS");
      mdl.NPM(i, 1) = a, mdl.NPM(i, 2) = b;
    }
  }
  return true;
}

void echo() {
  auto w = [](const std::string& s) { rt::writeRecord(2, s); };
  w(std::string(80, '='));
  w("  NUMERO DE CARGA " + rt::fmtI(ctl->ISTAGE, 4) + "  TIEMPO REAL CALCULO " + rt::fmtF(ctl->TREAL, 6, 2) +
    "  NUMERO DE INCREMENTO " + rt::fmtI(ctl->IINCS, 4));
  w("  FACTOR DE CARGA       =" + rt::fmtF(ctl->FACTA, 10, 5) + "  ");
  w("  TOLERANCIA            =" + rt::fmtF(ctl->TOLER, 10, 5) +
    "    MAX. Nr. ITERACIONES  =" + rt::fmtI(ctl->MITER, 5));
  w("");
  const int o1 = mdl.NOUTP.allocated() ? mdl.NOUTP(1) : 0, o2 = mdl.NOUTP.allocated() ? mdl.NOUTP(2) : 0;
  w("  COD. SALIDA INICIAL   =" + rt::fmtI(o1, 5) + "    COD. DE SALIDA FINAL  =" + rt::fmtI(o2, 5));
  w("");
  w("  ALGORITMO DE SOLUCION =" + rt::fmtI(ctl->KRESL, 5) +
    "    TIPO DE ARC-LENGTH    =" + rt::fmtI(ctl->IARCL, 5));
  w("");
  w("  LONGITUD DE ARCO      =" + rt::fmtE(ctl->ARCLN, 14, 6) +
    "    NODO y GRAD. DE LIB   =" + rt::fmtI(ctl->NODAR, 4) + ", " + rt::fmtI(ctl->IDFAR, 4));
  w("");
  w("  POST-PROC EN FEMVIEW  =" + rt::fmtI(ctl->IPOSTF, 5) + "    LARGE =" + rt::fmtI(ctl->LARGE, 5) +
    "    ISIME =" + rt::fmtI(ctl->ISIME, 5) + "   IDINA =" + rt::fmtI(ctl->IDINA, 5));
  if (ctl->IARCL == 5 || ctl->IARCL == 6) {
    w("0  PARES DE PUNTOS ARC-LENGTH");
    for (int i = 1; i <= ctl->NODAR && i <= 500 && mdl.NPM.allocated(); ++i)
      w(rt::fmtI(static_cast<long>(mdl.NPM(i, 1)), 6) + rt::fmtI(static_cast<long>(mdl.NPM(i, 2)), 6));
  }
}

}  // namespace

int INCREMV3D() {
  MAKINA("Write_time_file");
  const double lastFactor = ctl->DFACT;
  ctl->RMINR = 1.0000000150474662e30;
  ctl->IMINR = 0;

  if (ctl->ICOUPF == 1) {
    if (ctl->IDINA == 0 || ctl->IINCS == 1) {
      if (ctl->NREPT == 0 && !readCard()) return 1;
      // A dynamic stage's card serves all its steps: a repeat count carried
      // on would make the next stage run on this card and misread its own.
      ctl->NREPT = ctl->IDINA == 1 ? 0 : ctl->NREPT - 1;
    }
    if (ctl->ICYCL == 1)
      ctl->TREAL += ctl->IJUMP != 0 ? ctl->DTIME * ctl->CYCJMP : 0.0625 * ctl->DTIME;
    else
      ctl->TREAL += ctl->DTIME;
  }

  programmeCompleted = false;
  if (ctl->IDINA == 1) {
    if (ctl->ICYCL == 1) {
      cyclicProgramme();
    } else {
      const bool have =
          mdl.FACTD.allocated() && ctl->IINCS >= 1 && ctl->IINCS <= static_cast<int>(mdl.FACTD.size());
      ctl->DFACT = have ? mdl.FACTD(ctl->IINCS) : 0.0;
      ctl->FACTA += ctl->DFACT;
    }
    ctl->IARCL = 0;
    if (ctl->IACCE == 1) {
      FMASICV3D();
    }
  } else {
    ctl->FACTA += ctl->DFACT;
  }

  echo();

  const bool once = ctl->IINCS == 1 && ctl->ISTAGE == 1 && mdl.RLOAD3.allocated();
  // A later stage's first increment also applies what its fixity block took
  // off the total load (load-continuation switch 0), which the block left
  // in ELOAD: TLOAD no longer holds it.
  const bool taken = ctl->IINCS == 1 && ctl->ISTAGE >= 2;
  // The increment's load against the load carried so far: negative, it
  // unloads.
  double against = 0.0;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    for (int k = 1; k <= ctl->NEVAB; ++k) {
      const double e = once ? mdl.RLOAD3(k, ie) : 0.0;
      const double d = ctl->DFACT * elm->RLOAD(k, 1) + e;
      const double off = taken ? elm->ELOAD(k, 1) : 0.0;
      elm->ELOAD(k, 1) = d + off;
      against += (d + off) * (elm->TLOAD(k) - off);
      elm->TLOAD(k) += d;
    }
    BASE5I_V3D(ie);
  }
  // With the tangent of the yielded points the first solution of an
  // unloading increment overshoots into the other branch, and full Newton
  // then flips between tension and compression: it starts from the
  // elastic matrices (static load control).
  db3d.reversal = ctl->IDINA == 0 && ctl->IARCL == 0 && (ctl->DFACT * lastFactor < 0.0 || against < 0.0);
  for (int i = 1; i <= ctl->NEQNS; ++i) {
    mdl.DDISP(i, 1) = 0.0;
    mdl.FIXED(i) = mdl.FIXEM(i) * ctl->DFACT;
  }
  return programmeCompleted ? 2 : 0;
}

}  // namespace zelk
