/*
 * Unpacks the run records into the control variables, slot by slot, so that later code reads the
 * settings through ctl. Values are taken unchecked, so the records must be filled before the call.
 */
#include "core/run/run_records.h"

#include "core/run/control.h"
#include "runtime/text.h"

namespace zelk {

void copyRunRecords(const RunRecords& R) {
  ctl->INCR1 = R.RUNCON(runcon::INCR1);
  ctl->ISTRT2 = R.RUNCON(runcon::ISTRT2);
  ctl->ISTAG1 = R.RUNCON(runcon::ISTAG1);
  ctl->IPASS = R.RUNCON(runcon::IPASS);
  ctl->NOUT1 = R.RUNCON(runcon::NOUT1);
  ctl->NOUT2 = R.RUNCON(runcon::NOUT2);
  ctl->LURES = R.RUNCON(runcon::LURES);
  ctl->LUAUX = R.RUNCON(runcon::LUAUX);
  ctl->NBASE = R.RUNCON(runcon::NBASE);
  ctl->PTYPE = rt::fpad(R.HEAD[head::PTYPE], 64);
  ctl->RESTART = rt::fpad(R.HEAD[head::RESTART], 64);
  ctl->TITLE = rt::fpad(R.HEAD[head::TITLE], 64);
  ctl->IPATH = R.CTRL(ctrl::IPATH);
  ctl->LARGE = R.CTRL(ctrl::LARGE);
  ctl->ISIME = R.CTRL(ctrl::ISIME);
  ctl->KLAR1 = R.CTRL(ctrl::KLAR1);
  ctl->KLAR2 = R.CTRL(ctrl::KLAR2);
  ctl->NPOIN = R.CTRL(ctrl::NPOIN);
  ctl->NELEM = R.CTRL(ctrl::NELEM);
  ctl->NMATC = R.CTRL(ctrl::NMATC);
  ctl->NMATS = R.CTRL(ctrl::NMATS);
  ctl->NINCM = R.CTRL(ctrl::NINCM);
  ctl->IMICRO = R.CTRL(ctrl::IMICRO);
  ctl->NSOLV = R.CTRL(ctrl::NSOLV);
  ctl->IRENU = R.CTRL(ctrl::IRENU);
  ctl->MLAYR = R.CTRL(ctrl::MLAYR);
  ctl->ICOUP = R.CTRL(ctrl::ICOUP);
  ctl->NKRYLO = R.CTRL(ctrl::NKRYLO);
  ctl->NITER = R.CTRL(ctrl::NITER);
  // Taken from the record's own real field, because CTRL holds integers and would lose the
  // fraction.
  ctl->GMTOL = R.GMTOL;
  // Slot and variable differ in name here: IGMRES4 fills GMPRT.
  ctl->GMPRT = R.CTRL(ctrl::IGMRES4);
  ctl->NFASE = R.CTRL(ctrl::NFASE);
  // Both sides use the files::Entry numbers as index, so entry 0 is skipped.
  for (int k = 1; k <= 21; ++k) ctl->FILES[k] = R.FILES[k];
  ctl->CPROB = R.CPROB1;
}

}  // namespace zelk
