// Per-layer entry of the constitutive library: the layer goes to the
// manager of its mixing rule.
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/mixing/managers.h"
#include "runtime/text.h"

namespace zelk {

void CONSTITUTIVEMAIN(double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL, double* STRAN, double* STRAT,
                      double* VSTRAN, double* VSTRAT, double* FGRAD, double DVOLU, double DETF, int N,
                      double& DAMNUM, double& DISINC, double& DAMDEN, double* LSTRSG, double* LSTRPL,
                      double TEMPL) {
  const std::string& rule = cmod->TYPELAY(cmod->ILAY);
  if (rt::feq(rule, "P")) {
    P_MNGER_V3D(LSTRSG, LSTRPL, STRAT, STRAN, DVOLU, VSTRAT, VSTRAN, FGRAD, VB1_V3DL, VB2_V3DL, VB4_V3DL, N,
                DETF, DAMNUM, DISINC, DAMDEN, TEMPL);
  } else if (rt::feq(rule, "SP")) {
    SP_MNGER_V3D(LSTRSG, LSTRPL, STRAT, DVOLU, VSTRAT, VSTRAN, FGRAD, VB1_V3DL, VB2_V3DL, VB4_V3DL, N, DETF,
                 DAMNUM, DISINC, DAMDEN, TEMPL);
  } else if (rt::feq(rule, "NT")) {
    NT_MNGER_V3D(LSTRSG, LSTRPL, STRAT, STRAN, DVOLU, VSTRAT, VSTRAN, FGRAD, VB1_V3DL, VB2_V3DL, VB4_V3DL, N,
                 DETF, DAMNUM, DISINC, DAMDEN, TEMPL);
  }
}

}  // namespace zelk
