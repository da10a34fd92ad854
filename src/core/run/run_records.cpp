#include "core/run/run_records.h"

#include "core/run/control.h"
#include "runtime/text.h"

namespace zelk {

void copyRunRecords(const RunRecords& R) {
  ctl->INCR1 = R.RUNCON(1);
  ctl->ISTRT2 = R.RUNCON(2);
  ctl->ISTAG1 = R.RUNCON(3);
  ctl->IPASS = R.RUNCON(4);
  ctl->NOUT1 = R.RUNCON(5);
  ctl->NOUT2 = R.RUNCON(6);
  ctl->LURES = R.RUNCON(7);
  ctl->LUAUX = R.RUNCON(8);
  ctl->NBASE = R.RUNCON(14);
  ctl->PTYPE = rt::fpad(R.HEAD[1], 64);
  ctl->RESTART = rt::fpad(R.HEAD[2], 64);
  ctl->TITLE = rt::fpad(R.HEAD[3], 64);
  ctl->IPATH = R.CTRL(1);
  ctl->LARGE = R.CTRL(2);
  ctl->ISIME = R.CTRL(3);
  ctl->KLAR1 = R.CTRL(4);
  ctl->KLAR2 = R.CTRL(5);
  ctl->NPOIN = R.CTRL(6);
  ctl->NELEM = R.CTRL(7);
  ctl->NMATC = R.CTRL(8);
  ctl->NMATS = R.CTRL(9);
  ctl->NINCM = R.CTRL(10);
  ctl->IMICRO = R.CTRL(11);
  ctl->NSOLV = R.CTRL(12);
  ctl->IRENU = R.CTRL(13);
  ctl->MLAYR = R.CTRL(15);
  ctl->ICOUP = R.CTRL(19);
  ctl->NKRYLO = R.CTRL(21);
  ctl->NITER = R.CTRL(22);
  ctl->GMTOL = R.GMTOL;
  ctl->NFASE = R.CTRL(26);
  for (int k = 1; k <= 21; ++k) ctl->FILES[k] = R.FILES[k];
  ctl->CPROB = R.CPROB1;
}

}  // namespace zelk
