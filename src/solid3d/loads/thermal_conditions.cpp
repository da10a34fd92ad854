// Thermal records of a stage: prescribed temperatures and convection or
// radiation faces, integrated along the face into the element's load
// applied once.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/driver/checks3d.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/input/input3d.h"
#include "solid3d/loads/loads.h"
#include "solid3d/loads/loads_internal.h"

namespace zelk {

namespace {

void convectionFace(int c) {
  const std::string rec = " of convection face " + std::to_string(c) + stageText();
  const int iel = FreeRead(1, "element" + rec).integer();
  if (iel < 1 || iel > ctl->NELEM)
    rt::ioError(1, "element " + std::to_string(iel) + " outside 1.." + std::to_string(ctl->NELEM) + rec);
  mdl.ICONVE(c, 1) = iel;
  int nfn = 3, ng = 0;
  NODEG1_V3D(iel, nfn, ng);
  if (nfn < 2 || nfn > 4) rt::ioError(1, "face of " + std::to_string(nfn) + " nodes" + rec);
  int noprs[4] = {0, 0, 0, 0};
  {
    FreeRead r(1, "face nodes" + rec);
    for (int k = 0; k < nfn; ++k) r.need(noprs[k]);
  }
  std::string out = rt::fmtI(iel, 10) + "     ";
  for (int k = 0; k < nfn; ++k) {
    if (noprs[k] == 0 || std::abs(noprs[k]) > ctl->NPOIN)
      rt::ioError(1, "node " + std::to_string(noprs[k]) + " outside 1.." + std::to_string(ctl->NPOIN) + rec);
    mdl.ICONVE(c, 1 + k + 1) = noprs[k];
    out += rt::fmtI(noprs[k], 5);
  }
  rt::writeRecord(2, out);

  BASE5O_V3D(iel);
  ctl->IMATC = mdl.VARELEM(VE_COMPOSITE, iel);
  double h = 0.0;
  PROCOM_V(h, 57);
  const double X = FreeRead(1, "face value" + rec).real();
  double press[4];
  for (int k = 0; k < nfn; ++k) {
    press[k] = -X * h;
    rt::writeRecord(2, rt::fmtF(X, 10, 3) + rt::fmtF(press[k], 10, 3));
  }
  for (int k = 1; k <= nfn; ++k)
    for (int j = 1; j <= 3; ++j) elm->ELCOD(j, k) = mdl.COORD(j, std::abs(noprs[k - 1]));

  const int nnodeEl = ctl->NNODE, ninteEl = ctl->NINTE, ntype = ctl->NTYPE;
  const int first = mdl.LPNTN(std::abs(noprs[0]));
  int a = nnodeEl + 1;
  for (int j = 1; j <= nnodeEl; ++j)
    if (elm->LNODS(j) == first) {
      a = j;
      break;
    }
  if (!mdl.RLOAD3.allocated()) mdl.RLOAD3.allocate(ctl->MEVAB, ctl->NELEM);
  for (int g = 1; g <= ng; ++g) {
    ctl->NNODE = nfn;
    ctl->NINTE = 1;
    INTEGR3D(ng);
    SFR1D_V3D(elm->POSGP(g));
    double pg = 0.0, dg[3] = {0, 0, 0};
    for (int k = 1; k <= nfn; ++k) {
      pg += elm->SHAPEN(k) * press[k - 1];
      for (int j = 1; j <= 3; ++j) dg[j - 1] += elm->DERIV(1, k) * elm->ELCOD(j, k);
    }
    double w = elm->WEIGP(g);
    if (ntype == 21) {
      double r = 0.0;
      for (int k = 1; k <= nfn; ++k) r += elm->SHAPEN(k) * elm->ELCOD(1, k);
      w *= 6.2831854820251465 * r;
    }
    const double p1 = -dg[1] * pg, p2 = dg[0] * pg;
    for (int k = 1; k <= nfn; ++k) {
      const int p = a + k - 1;
      const double n = elm->SHAPEN(k);
      if (p <= nnodeEl && p <= ctl->MEVAB) {
        mdl.RLOAD3(p, iel) += p1 * w * n;
        mdl.RLOAD3(p, iel) += p2 * w * n;
      } else {
        mdl.RLOAD3(1, iel) += p1 * w * n;
        mdl.RLOAD3(2, iel) += p2 * w * n;
      }
    }
    ctl->NNODE = nnodeEl;
    ctl->NINTE = ninteEl;
  }
  BASE5I_V3D(iel);
}

}  // namespace

void INPU2T_V3D() {
  const std::string stage = stageText();
  ctl->NFIXT = FreeRead(1, "prescribed-temperature count" + stage).integer();
  makeNodeListsPositive();
  if (!mdl.IFFIXT.allocated()) mdl.IFFIXT.allocate(ctl->NEQNS, 2);
  if (!mdl.FIXEMT.allocated()) mdl.FIXEMT.allocate(ctl->NEQNS);
  for (int d = 1; d <= ctl->NEQNS; ++d) mdl.IFFIXT(d, 1) = 0, mdl.FIXEMT(d) = 0;
  // Sized by the temperature records themselves, not by the restrained
  // nodes, and bounded first (a count above NPOIN that can be read is left
  // to the temperature check, which names it).
  const long most = static_cast<long>(ctl->NPOIN) * (ctl->MDOFN > 0 ? ctl->MDOFN : 3);
  if (ctl->NFIXT > most)
    rt::ioError(1, "prescribed-temperature count " + std::to_string(ctl->NFIXT) +
                       " above NPOIN*MDOFN = " + std::to_string(most) + stage);
  mdl.NOFIXT.allocate(std::max(ctl->NFIXT, 0));
  for (int i = 1; i <= ctl->NFIXT; ++i) {
    const std::string rec = "prescribed-temperature record " + std::to_string(i) + stage;
    int node = 0;
    double T = 0.0;
    {
      FreeRead r(1, rec);
      r.need(node), r.need(T);
    }
    mdl.NOFIXT(i) = node;
    std::string out(1, ' ');
    out += rt::fmtI(node, 4);
    out += "     ";
    out += rt::fmtF(T, 10, 6);
    rt::writeRecord(2, out);
    if (!(std::fabs(T) < 2147483647.0)) rt::ioError(1, "temperature out of range in " + rec);
    if (!validInputNode(node)) continue;  // reported by the check below
    const int m = mdl.LPNTN(node);
    if (m > ctl->NEQNS) continue;
    mdl.FIXEMT(m) = static_cast<int>(std::trunc(T));
    mdl.IFFIXT(m, 1) = 1;
  }
  for (int d = 1; d <= ctl->NEQNS; ++d) mdl.IFFIXT(d, 2) = mdl.IFFIXT(d, 1);
  if (ctl->NFIXT != 0) CHECKTV3D();

  ctl->NCONVE = FreeRead(1, "convection-face count" + stage).integer();
  const int mdofn = ctl->MDOFN > 0 ? ctl->MDOFN : 3;
  if (ctl->NCONVE > ctl->NPOIN * mdofn)
    failInput3D("  >>>> DETENIDO EN LA RUTINA INPU2T ",
                "*** DIAG. DE INPU2T, MAXIMO NUMERO DE RESTR. CONV/RAD SUPERADO", ctl->NFIXT,
                ctl->NPOIN * mdofn);
  mdl.ICONVE.allocate(std::max(ctl->NCONVE, 0), 5);
  for (int c = 1; c <= ctl->NCONVE; ++c) convectionFace(c);
}

void CHECKTV3D() {
  long e21 = 0, e23 = 0, e25 = 0;
  if (ctl->NFIXT <= 0 || ctl->NFIXT > ctl->NPOIN) e21 = 1;
  const int n = std::min<int>(std::max(ctl->NFIXT, 0), static_cast<int>(mdl.NOFIXT.size()));
  for (int i = 1; i <= n; ++i)
    if (!validInputNode(mdl.NOFIXT(i))) ++e23;
  if (n > 0) e25 = countRepeatedPairs(mdl.NOFIXT.data(), n);
  makeNodeListsPositive();
  if (e21) writeCheckLine("CHECKT", 21, e21);
  if (e23) writeCheckLine("CHECKT", 23, e23);
  if (e25) writeCheckLine("CHECKT", 25, e25);
  if (e21 || e23 || e25) {
    ECHO_V3D();
    ctl->STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA CHECKT", 64);
    RUNEND_V3D(0, 0, ctl->STOP_TEXT);
  }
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
