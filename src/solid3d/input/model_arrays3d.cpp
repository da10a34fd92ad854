// Allocation of the 3D model arrays: model tables, current-element work
// arrays, DOF vectors and the banded global matrix.
#include <algorithm>
#include <string>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/input/input3d.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// The allocators log a failure and return; going on would touch an array
// that does not exist, so the run ends here.
template <class A>
void need(const A& a, const char* name) {
  if (a.allocated()) return;
  ctl->STOP_TEXT = rt::fpad(std::string("MEMORY FOR ") + name + " CANNOT BE ALLOCATED", 64);
  RUNEND_V3D(0.0, 0.0, ctl->STOP_TEXT);
}

}  // namespace

// First of three allocation steps, run before any element card is read because the card loop
// writes VARELEM, FRACLONG, ELECOM and EAEULER. The sizes come from the counts in ctl, which must
// be set by then.
void ALOKA_V3D() {
  const int NE = ctl->NELEM, NP = ctl->NPOIN, NMC = ctl->NMATC, NMS = ctl->NMATS, ML = ctl->MLAYR;
  const char* o = "Aloka";
  AMEMIP2(mdl.VARELEM, 7, NE, "VARELEM", o);
  need(mdl.VARELEM, "VARELEM");
  AMEMRP1(mdl.FRACLONG, NE, "FRACLONG", o);
  // One composite may own all the elements, so its row has NELEM places; ELECOMT holds how many of
  // them are filled.
  AMEMIP2(mdl.ELECOM, NMC, NE, "ELECOM", o);
  need(mdl.ELECOM, "ELECOM");
  // Allocated here only when IELMF is 1, so code that touches ELDAM must test IELMF first, as
  // INPUV3D does.
  if (ctl->IELMF == 1) AMEMRP1(mdl.ELDAM, NE, "ELDAM", o);
  AMEMRP1(elm->EAEULER, 3, "EAEULER", o);
  AMEMRP2(mdl.COORD, 3, NP + 1, "COORD", o);
  need(mdl.COORD, "COORD");
  AMEMIP1(mdl.LPNTN, NP, "LPNTN", o);
  AMEMIP1(mdl.LPNINV, NP, "LPNINV", o);
  // Three places are enough for the longest rule that INTEGR3D writes.
  AMEMRP1(elm->POSGP, 3, "POSGP", o);
  AMEMRP1(elm->WEIGP, 3, "WEIGP", o);
  AMEMIP1(mdl.ACTIV, ctl->NFASE, "ACTIV", o);
  AMEMIP1(mdl.NCRIP, NMS, "NCRIP", o);
  AMEMIP1(mdl.NCRIT, NMS, "NCRIT", o);
  AMEMIP1(mdl.NTINT, NMS, "NTINT", o);
  AMEMIP1(mdl.NFLUG, NMS, "NFLUG", o);
  AMEMIP1(mdl.NHARD, NMS, "NHARD", o);
  AMEMIP1(mdl.NMATX, NMS, "NMATX", o);
  AMEMRP2(mdl.PROPS, NMS, 100, "PROPS", o);
  AMEMRP2(mdl.XTEMPE, 20, NMS, "XtempE", o);
  AMEMRP2(mdl.YDATAE, 20, NMS, "YdataE", o);
  AMEMRP2(mdl.XTEMPV, 20, NMS, "Xtempv", o);
  AMEMRP2(mdl.YDATAV, 20, NMS, "Ydatav", o);
  AMEMRP2(mdl.XTEMPS, 20, NMS, "XtempS", o);
  AMEMRP2(mdl.YDATAS, 20, NMS, "YdataS", o);
  AMEMRP2(mdl.MAEULER, 3, NMS, "MAEULER", o);
  AMEMIP2(mdl.FLAGANI, 2, NMS, "FlagAni", o);
  // The max keeps a negative NMATS from turning into a huge unsigned length.
  mdl.MATNAME.assign(static_cast<std::size_t>(std::max(NMS, 0)) + 1, std::string(30, ' '));
  AMEMIP1(mdl.NUCOM, NMC, "NUCOM", o);
  AMEMIP1(mdl.NULAY, NMC, "NULAY", o);
  AMEMIP1(mdl.FER, NMC, "FER", o);
  AMEMRP1(mdl.DENSV, NMC, "DENSV", o);
  AMEMIP1(mdl.ELECOMT, NMC, "ELECOMT", o);
  AMEMIP2(mdl.NUCOMF, NMC, ML, "NUCOMF", o);
  AMEMRP2(mdl.PVLAY, NMC, ML, "PVLAY", o);
  AMEMIP3(mdl.LCPRO, NMC, ML, NMS + 2, "LCPRO", o);
  AMEMIP3(mdl.LOCMA, NMC, ML, NMS + 2, "LOCMA", o);
  AMEMRP3(mdl.PARTV, NMC, ML, NMS, "PARTV", o);
  AMEMRP3(mdl.LAEULER, NMC, ML, 3, "LAEULER", o);
  AMEMIP3(mdl.SPDFLAG, NMC, ML, ctl->MSTRE, "SPdFlag", o);
  AMEMRP3(mdl.NTDATA, 3, ML, NMC, "NTdata", o);
  mdl.TYLAY.allocate(NMC, ML);
  mdl.TYLAY.fill(std::string(64, ' '));
  AMEMIP1(mdl.NOUTP, 4, "NOUTP", o);
  // The stop text names just the group, so finding the array that failed takes the allocator's own
  // log entry.
  for (auto* a : {&mdl.PROPS, &mdl.PVLAY, &mdl.PARTV, &mdl.LAEULER, &mdl.NTDATA, &mdl.FRACLONG})
    need(*a, "Aloka tables");
  for (auto* a : {&mdl.LPNTN, &mdl.LPNINV, &mdl.NULAY, &mdl.FER, &mdl.ELECOMT, &mdl.NUCOMF, &mdl.LCPRO,
                  &mdl.LOCMA, &mdl.SPDFLAG, &mdl.NTINT})
    need(*a, "Aloka tables");
  // INPUV3D raises this to 1 on an element of type 8, so the reset has to come before the card
  // loop.
  ctl->IMIXED = 0;
}

// Second step, run on the first element card. NNODM is that card's node count, and readElementCard
// refuses later cards with more nodes, so node arrays of this length hold every element.
void ALOKA3_V3D() {
  const int NN = ctl->NNODM, MV = ctl->MEVAB;
  const char* o = "Aloka3";
  AMEMIP1(elm->LNODS, NN, "LNODS", o);
  AMEMRP1(elm->SHAPEN, NN, "SHAPEN", o);
  AMEMRP2(elm->ELCOD, 3, NN, "ELCOD", o);
  AMEMRP2(elm->DERIV, 3, NN, "DERIV", o);
  AMEMRP2(elm->CARTD, 3, NN, "CARTD", o);
  AMEMRP2(elm->ESTIF, MV, MV, "ESTIF", o);
  AMEMRP1(elm->TLOAD, MV, "TLOAD", o);
  AMEMRP1(elm->TLOADM, MV, "TLOADM", o);
  // The coupled program keeps three load columns in its element record.
  AMEMRP2(elm->ELOAD, MV, rt::feq(ctl->PTYPE, "VURI3Z") ? 3 : 2, "ELOAD", o);
  AMEMRP2(elm->ELOADM, MV, 3, "ELOADM", o);
  AMEMRP2(elm->RLOAD, MV, 3, "RLOAD", o);
  AMEMRP2(elm->RLOADM, MV, 3, "RLOADM", o);
  AMEMRP2(elm->EDAMP, MV, MV, "EDAMP", o);
  AMEMRP2(elm->EMASA, MV, MV, "EMASA", o);
  AMEMRP2(elm->EDISP, MV, 3, "EDISP", o);
  AMEMRP1(elm->ANGUI, NN, "ANGUI", o);
  need(elm->LNODS, "LNODS");
  for (auto* a : {&elm->ESTIF, &elm->TLOAD, &elm->ELOAD, &elm->RLOAD, &elm->EDAMP, &elm->EMASA})
    need(*a, "Aloka3 arrays");
}

// Third step, in two calls. Task 1 makes the vectors with one row per equation and needs NEQNS,
// which INPUV3D knows only after counting the DOFs; task 2 makes the global matrix and load
// vector. Other values do nothing.
void ALOKA2_V3D(int ITASK) {
  const int NQ = ctl->NEQNS;
  if (ITASK == 1) {
    const char* o = "Aloka2";
    AMEMIP2(mdl.IFFIX, NQ, 2, "IFFIX", o);
    AMEMRP1(mdl.FIXEM, NQ, "FIXEM", o);
    AMEMIP1(mdl.IPERM, NQ, "IPERM", o);
    AMEMRP1(mdl.FIXED, NQ, "FIXED", o);
    AMEMRP1(mdl.FIXWO, NQ, "FIXWO", o);
    AMEMIP2(mdl.IFFIXT, NQ, 2, "IFFIXT", o);
    AMEMIP1(mdl.FIXEMT, NQ, "FIXEMT", o);
    AMEMRP2(mdl.TDISPT, NQ, 3, "TDISPT", o);
    AMEMRP1(mdl.ASDIS, NQ, "ASDIS", o);
    AMEMRP2(mdl.DDISP, NQ, 3, "DDISP", o);
    AMEMRP2(mdl.TDISP, NQ, 3, "TDISP", o);
    AMEMRP2(mdl.TDISPM, NQ, 3, "TDISPM", o);
    AMEMRP2(mdl.DISPM, NQ, 3, "DISPM", o);
    // Integer and real arrays are checked in separate loops because a braced list of pointers must
    // have a single type.
    for (auto* a : {&mdl.IFFIX, &mdl.IPERM, &mdl.IFFIXT, &mdl.FIXEMT}) need(*a, "Aloka2 vectors");
    for (auto* a : {&mdl.FIXEM, &mdl.FIXED, &mdl.FIXWO, &mdl.TDISPT, &mdl.ASDIS, &mdl.DDISP, &mdl.TDISP,
                    &mdl.TDISPM, &mdl.DISPM})
      need(*a, "Aloka2 vectors");
  } else if (ITASK == 2) {
    // MBANDA is the matrix width, so it is evaluated before the allocation. With 3000 equations
    // and a band of 200 the matrix takes 600,000 entries, against 9,000,000 for the full square.
    EVALMBANDA_V3D();
    mdl.STIFFG.allocate(NQ, ctl->MBANDA);
    mdl.ELOADG.allocate(NQ);
  }
}

}  // namespace zelk
