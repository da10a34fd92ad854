// The beam model arrays (ALOKA_B3D) and the solution arrays (ALOKA2_B3D).
#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "core/run/control.h"
#include "core/run/equation_arrays.h"
#include "core/run/model_arrays.h"
#include "runtime/team_ranges.h"

namespace zelk {

void ALOKA_B3D() {
  ControlVars& c = *ctl;
  ElementArrays& e = *elm;
  const int E = cb3->NEVAM;
  const int nn = c.NNODM;
  mdl.LPNTN.allocate(c.NPOIN);
  mdl.LPNINV.allocate(c.NPOIN);
  wb3->MATNO.allocate(3);
  wb3->VAREL.allocate(5);
  e.LNODS.allocate(nn);
  e.POSGP.allocate(3);
  e.WEIGP.allocate(3);
  mdl.NUCOM.allocate(c.NMATC);
  mdl.LCPRO.allocate(c.NMATC, b3d::kCompositeLayers, c.NMATS);
  mdl.COORD.allocate(c.NPOIN + 1, 3);
  e.ESTIF.allocate(E, E);
  e.ELCOD.allocate(3, nn);
  e.SHAPEN.allocate(nn);
  e.DERIV.allocate(2, nn);
  e.CARTD.allocate(2, nn);
  mdl.DENSV.allocate(cb3->NSECC);
  mb3.LOCGLOB.allocate(c.NELEM, 3, 3, 9);
  mb3.TYCOM.allocate(c.NMATC);
  mb3.ALTU.allocate(c.NMATC);
  e.ANGUI.allocate(nn);
  mb3.IWORK.allocate(cb3->LIWORK);
  mb3.NUMCO.allocate(c.NPOIN);
  mb3.LCONE.allocate(c.NPOIN, b3d::kConnections);
  wb3->GPCOD.allocate(3, 36);
  wb3->TRANF.allocate(3);
  // The large-rotation code reads these whenever LARGE is 1, so a "SUBPROG"
  // run with large rotations gets them too.
  if (c.LARGE == 1) {
    mb3.CURVAT.allocate(c.NELEM, 3, 3, 3);
    mb3.CSELE.allocate(c.NELEM, 3, 3);
    mb3.LOCUR.allocate(c.NPOIN, 3, 3, 2);
    mb3.DINLAR.allocate(c.NELEM, 3, 12, 2);
    mb3.GIRO.allocate(c.NELEM, 3, 3, 2);
    for (int i = 1; i <= c.NPOIN; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 2; ++k) mb3.LOCUR(i, j, j, k) = 1.0;
  }
  // What the element loops write, element by element, on their threads.
  for (rt::Array<double>* a : {&mb3.LOCGLOB, &mb3.CURVAT, &mb3.CSELE, &mb3.DINLAR, &mb3.GIRO})
    if (a->allocated()) rt::touchOnTeam(*a);
  e.TLOAD.allocate(E);
  e.ELOAD.allocate(E, 2);
  e.RLOAD.allocate(E, 3);
  e.TLOADM.allocate(E);
  e.ELOADM.allocate(E, 3);
  e.RLOADM.allocate(E, 3);
  e.EDAMP.allocate(E, E);
  e.EMASA.allocate(E, E);
  e.EDISP.allocate(E, 3);
  for (auto* a : {&mdl.NCRIT, &mdl.NCRIP, &mdl.NTINT, &mdl.NFLUG, &mdl.NHARD, &mdl.NMATX})
    a->allocate(c.NMATS);
  mdl.PROPS.allocate(c.NMATS, b3d::kProps);
  mb3.PRESC.allocate(c.MDOFN);
  mdl.NOUTP.allocate(4);
}

void ALOKA2_B3D() {
  const int n = ctl->NEQNS;
  allocateEquationArrays(n, ctl->NPOIN);
  // STIFFG is sized by the bandwidth evaluation, once the numbering is known.
  mdl.STIFFG.deallocate();
  mb3.STFOR.allocate(n);
  mb3.TOFOR.allocate(n);
  mdl.ELOADG.allocate(10, n);
  mdl.NPM.allocate(b3d::kPairRows, 2);
  // The thermal reader's convection table must exist before the first load case.
  mdl.ICONVE.allocate(ctl->NPOIN * ctl->MDOFN, 5);
}

}  // namespace zelk
