// Thermal records of a stage. The 3D program solves no heat conduction: its
// material points are at the stage temperature, so node temperatures and
// convection faces are refused, and only the two counts (0) are read.
#include <string>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/driver/checks3d.h"
#include "solid3d/loads/loads.h"
#include "solid3d/loads/loads_internal.h"

namespace zelk {

void INPU2T_V3D() {
  const std::string stage = stageText();
  ctl->NFIXT = FreeRead(1, "prescribed-temperature count" + stage).integer();
  // Node temperatures would be read and do nothing.
  if (ctl->NFIXT > 0)
    rt::ioError(1, "prescribed-temperature count " + std::to_string(ctl->NFIXT) + stage +
                       ": the 3D program takes no node temperatures, only the stage temperature (the last "
                       "value of the load control record); give 0 here");
  makeNodeListsPositive();
  if (!mdl.IFFIXT.allocated()) mdl.IFFIXT.allocate(ctl->NEQNS, 2);
  if (!mdl.FIXEMT.allocated()) mdl.FIXEMT.allocate(ctl->NEQNS);
  for (int d = 1; d <= ctl->NEQNS; ++d) mdl.IFFIXT(d, 1) = mdl.IFFIXT(d, 2) = mdl.FIXEMT(d) = 0;
  mdl.NOFIXT.allocate(0);
  if (ctl->NFIXT != 0) CHECKTV3D();

  // Read as loads, convection faces would push on unrelated DOFs.
  ctl->NCONVE = FreeRead(1, "convection-face count" + stage).integer();
  if (ctl->NCONVE != 0)
    rt::ioError(1,
                "convection-face count " + std::to_string(ctl->NCONVE) + stage +
                    ": the 3D program solves no heat conduction and takes no convection faces; give 0 here");
  mdl.ICONVE.allocate(0, 5);
}

// No record is kept (INPU2T_V3D refuses them), so only the count can be wrong.
void CHECKTV3D() {
  if (ctl->NFIXT > 0 && ctl->NFIXT <= ctl->NPOIN) return;
  makeNodeListsPositive();
  writeCheckLine("CHECKT", 21, 1);
  ECHO_V3D();
  ctl->STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA CHECKT", 64);
  endRunWithErrorBlock(0, 0, ctl->STOP_TEXT,
                       ">>>> DETENIDO EN LA RUTINA CHECKT: error 21, NFIXT = " + std::to_string(ctl->NFIXT) +
                           " outside 1..NPOIN");
}

void ALOKAPRES_V3D() {
  const int mdofn = ctl->MDOFN > 0 ? ctl->MDOFN : 3;
  mdl.PV.allocate(ctl->NELEM);
  mdl.KUP.allocate(static_cast<long>(ctl->NNODM) * mdofn, ctl->NELEM);
  mdl.KPP.allocate(ctl->NELEM);
  mdl.FP.allocate(ctl->NELEM);
  if (ctl->NNODE == 4) {
    mdl.PVNOD.allocate(ctl->NEQNS / 3, 3);
    mdl.PVSUAV.allocate(ctl->NELEM);
  }
}

}  // namespace zelk
