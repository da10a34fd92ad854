// The model arrays of the plane program and its per-DOF, load and step
// tables, created directly (no memory-log lines) and zeroed.
#include "core/run/control.h"
#include "core/run/equation_arrays.h"
#include "core/run/model_arrays.h"
#include "plane2d/input/input2d.h"
#include "plane2d/state2d.h"
#include "solvers/family/solvers.h"

namespace zelk {

// Sizes the plane program's tables in stages, as their dimensions become known. ALOKA_V2D runs
// before the element records are read and needs the control counts; ALOKA2_V2D(1) waits until the
// reader has summed the node DOFs into NEQNS, and task 2 needs the bandwidth too. ALLOCAUNO_V2D
// depends only on NELEM.
void ALOKA_V2D() {
  ModelArrays& m = mdl;
  const int np = ctl->NPOIN, nms = ctl->NMATS, nmc = ctl->NMATC;
  const int ml = ctl->MLAYR, nn = ctl->NNODM, nev = c2d.NEVAM;
  m.LPNTN.allocate(np);
  m.LPNINV.allocate(np);
  // With 5 nodes the listing's last pair is 5 and 6, so row 6 must exist.
  m.COORD.allocate(np + 1, 2);
  m2d.NGLIBER.allocate(np, 2);
  m2d.NUMCO.allocate(np);
  m2d.LCONE.allocate(np, c2d.NCONEC);
  m2d.IWORK.allocate(c2d.LIWORK);
  m2d.MATNO.allocate(2);
  m2d.VAREL.allocate(7);
  elm->LNODS.allocate(nn);
  // Three entries match the largest rule INTEV2D accepts; raise both together.
  elm->POSGP.allocate(3);
  elm->WEIGP.allocate(3);
  elm->ELCOD.allocate(2, nn);
  elm->SHAPEN.allocate(nn);
  elm->DERIV.allocate(2, nn);
  elm->CARTD.allocate(2, nn);
  // NEVAM has to cover the largest NEVAB, for example 16 for 8 nodes of 2 DOFs.
  elm->ESTIF.allocate(nev, nev);
  elm->EMASA.allocate(nev, nev);
  elm->EDAMP.allocate(nev, nev);
  elm->EDISP.allocate(nev, 3);
  elm->TLOAD.allocate(nev);
  elm->ELOAD.allocate(nev, 2);
  elm->RLOAD.allocate(nev, 3);
  elm->TLOADM.allocate(nev);
  elm->ELOADM.allocate(nev, 3);
  elm->RLOADM.allocate(nev, 3);
  m2d.TLOADT.allocate(nev);
  m2d.ELOADT.allocate(nev, 3);
  m2d.RLOADT.allocate(nev, 3);
  elm->ANGUI.allocate(nn);
  for (rt::Array<int>* a : {&m.NCRIT, &m.NCRIP, &m.NTINT, &m.NFLUG, &m.NHARD, &m.NMATX}) a->allocate(nms);
  m.PROPS.allocate(nms, 100);
  m2d.TYCOM.allocate(nmc);
  m2d.TYCOM.fill(std::string(2, ' '));
  m.NUCOM.allocate(nmc);
  m.NULAY.allocate(nmc);
  m.PVLAY.allocate(nmc, ml);
  m.LCPRO.allocate(nmc, ml, nms);
  m.PARTV.allocate(nmc, ml, nms);
  // DEGRAM_V2D reads column 4 as the weight between its two damage parts.
  m2d.FIBUCK.allocate(nmc, ml, 6);
  m.LOCMA.allocate(nmc, ml, nms);
  m.DENSV.allocate(nmc);
  m2d.ALTU.allocate(nmc);
  m2d.BVIGA.allocate(nmc, ml + 1);
  m.ACTIV.allocate(ctl->NFASE);
  m2d.PRESC.allocate(ctl->MDOFN);
  m.NOUTP.allocate(4);
  m2d.GPCOD.allocate(2, 36);
}

void ALOKA2_V2D(int ITASK) {
  ModelArrays& m = mdl;
  const int neq = ctl->NEQNS;
  if (ITASK == 1) {
    allocateEquationArrays(neq, ctl->NPOIN);
    m2d.STFOR.allocate(neq);
    m2d.TOFOR.allocate(neq);
    m.NPM.allocate(500, 2);
    // Grows with the equations: 100 of them give 207.
    c2d.LGMRES = 2 * neq + 7;
  } else if (ITASK == 2) {
    // A new case may have a new band: the matrix of the case before is
    // replaced, not reused.
    EVALMBANDA_V2D();
    // One row per equation and MBANDA columns, so EVALMBANDA_V2D has to run first.
    m.STIFFG.allocate(neq, ctl->MBANDA);
    m.ELOADG.allocate(neq);
  }
}

void ALLOCAUNO_V2D() {
  ModelArrays& m = mdl;
  // The row count is fixed, whatever the number of steps: indices past 5000 have no storage.
  m.FLEC.allocate(5000, 3);
  m.FACTDT.allocate(5000);
  m.FACTDM.allocate(5000);
  m.FACTD.allocate(5000);
  m.TC.allocate(5000);
  m.FAU.allocate(5000);
  m.ACC.allocate(5000, 2);
  m.ACL.allocate(5000, 2);
  m2d.IPRTYP.allocate(ctl->NELEM);
}

}  // namespace zelk
