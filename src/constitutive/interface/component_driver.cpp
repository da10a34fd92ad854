// One component material of a layer, end to end: material axes, mapped
// space, current configuration, law, and back, with the new state stored
// in block 2 of the component's records.
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

// Takes one component through its constitutive update. ILAY and ICOMP must already be set in cmod,
// since they pick the material. DECOMP loads the start state and trial stress, MODULP runs the law
// and RECOMP writes the outcome, while cmod->INTVAR carries the internal variables and the tangent
// between them. For the vectors that are kept, the transforms made on the way in are undone in
// reverse order on the way out, so the stored state is in unmapped material axes.
void MODUCO(double* STRSGC, double* STRPLC, double* STRAPC, const double* STRAT, const double* STRAN,
            double DVOLU, const double* VSTRAT, const double* VSTRAN, const double* F, double* VB1,
            double* VB2, const double* VB4, int N, double DETF, double& DAMNUM, double& DISINC,
            double& DAMDEN, double T) {
  ConstMod& c = *cmod;
  c.NSTRE = N;
  c.NUMAT = c.IDMATS(c.ICOMP, c.ILAY);
  const int m = c.NUMAT;
  double DMATX[36], DMANX[36], ASMT[36], ASMTI[36], AEMX[36], AEMXI[36], WORK[36], SCR[36];
  double STRATC[6], STRANC[6], VSTRATC[6], VSTRANC[6], STRANTC[6], STRES[6];
  double EQSTR = 0.0;
  double Fm[9];
  for (int i = 0; i < 9; ++i) Fm[i] = F[i];

  DECOMP(DMATX, DMANX, STRSGC, STRES, STRATC, STRANC, STRAPC, STRAT, STRAN, VSTRATC, VSTRANC, VSTRAT, VSTRAN,
         STRANTC, EQSTR, AEMX, AEMXI, ASMT, ASMTI, F, VB1, VB2, VB4, N, T);
  // The thermal strain and viscous increment as the law first sees them,
  // kept for the perturbed evaluations of the numerical tangent.
  double STRANT0[6], VSTRAN0[6];
  // Taken before the mapping and push-forward below, which overwrite these vectors in place.
  for (int i = 0; i < N; ++i) {
    STRANT0[i] = STRANTC[i];
    VSTRAN0[i] = VSTRANC[i];
  }

  const bool mapStress = c.MATFLAGANI(1, m) == 1;
  const bool mapStrain = c.MATFLAGANI(2, m) == 1;
  if (mapStress) {
    mapVector(ASMT, STRES, N);
    mapVector(ASMT, STRSGC, N);
  }
  if (mapStrain)
    for (double* v : {STRAPC, STRATC, STRANC, STRANTC, VSTRATC, VSTRANC}) mapVector(AEMX, v, N);

  const int kind = c.NTYPEL;
  const bool current = c.LARGE != 0 && c.NLARG == 2 && ((kind >= 3 && kind <= 6) || kind == 8);
  if (current) {
    PFB_STR(STRES, F, 1);
    PFB_STR(STRSGC, F, 1);
    for (double* v : {STRATC, STRAPC, STRANC, STRANTC}) PFB_STR(v, F, 3);
  }

  // MODULP takes writable references, so it gets copies and CTANG still receives the caller's
  // DVOLU and DETF.
  double A = DVOLU, B = DETF;
  plast::clearEdgeMark();
  MODULP(STRES, STRSGC, STRATC, STRANC, STRAPC, STRANTC, VSTRATC, VSTRANC, EQSTR, DMANX, DMATX, ASMT, AEMX,
         AEMXI, ASMTI, Fm, A, B, DAMNUM, DISINC, DAMDEN);

  const int K = c.LREC2();
  if (current) {
    PFB_STR(STRSGC, F, 2);
    PFB_STR(STRATC, F, 4);
    PFB_STR(STRAPC, F, 4);
    if (c.INTVAR(9) == 0.0) {
      double* tb = c.INTVAR.ptr(K + 1);
      COMPON(tb, SCR, 36, 1, 1, 6);
      PFB_C(SCR, F, 2);
      COMPON(tb, SCR, 36, 1, 2, 6);
    }
  }
  if (mapStress) mapVector(ASMTI, STRSGC, N);
  // The strain increments and the thermal strain stay mapped because nothing below reads them.
  if (mapStrain)
    for (double* v : {STRAPC, STRATC, VSTRATC}) mapVector(AEMXI, v, N);

  // CTANG overwrites the tangent block in INTVAR, so it has to run before RECOMP copies INTVAR to
  // the record, and after the vectors are back in unmapped material axes.
  if (c.INTVAR(9) == 0.0 && c.NMATX_M(m) == 3 && c.KRESL > 1 && !plast::lastReturnOnEdge()) {
    CTANG(DMATX, DMANX, WORK, STRSGC, STRATC, STRAPC, VSTRATC, EQSTR, AEMX, AEMXI, ASMT, ASMTI, Fm, DVOLU,
          VB1, VB2, N, DETF, DAMNUM, DISINC, DAMDEN, STRANT0, VSTRAN0);
  }
  RECOMP(DMANX, STRSGC, STRPLC, STRAPC, STRATC, VSTRATC, EQSTR, VB1 + c.LREC1(), VB2 + c.LREC2L(), N);
}

}  // namespace zelk
