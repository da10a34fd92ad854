// Serial/parallel rule of mixtures of the plane program: in fibre axes the
// first component is iso-strain, the others iso-stress; each layer finds the
// matrix strain that balances the serial stresses by Newton iteration.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "constitutive/interface/constitutive.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/component2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"

namespace zelk {

namespace {

// Finds the stress of a layered matrix and fibre composite at one Gauss point. For each layer
// SP_MNGER_V2D loads the converged strains, tangents and rotation, predicts a matrix strain, then
// updates matrix and fibre in turn until their serial stresses agree, and adds the layer's stress
// with its PVLAY weight. The functions also talk through shared state: IMATC, ILAYR and KCOMP
// choose the component, and the work records of db2d hold one component at a time, so a value must
// be read before the next record is loaded.
int slotOf(int k) { return mdl.LOCMA(ctl->IMATC, law2d.ILAYR, k); }

// Elastic matrix (element axes) of component k of the current layer.
void elasticOf(int k, double* C) {
  // The component's VB4 record stays loaded after the return; LAYPAR_SP2D relies on this when it
  // reads the rotation.
  BASE4_V2D(ctl->IMATC, slotOf(k), 2);
  std::fill(C, C + 16, 0.0);
  COMPON_V2D(&db2d.VB4(c2d.KVDMANX + 1), C, c2d.NFULP, 1, 1);
}

// The stored tangent block (row by row over NSTRE) of the work record.
void storedTangent(double* C) {
  const int ns = ctl->NSTRE;
  // The record runs by rows and C by columns with a stride of 4. With NSTRE = 3, the term i = 2, j
  // = 1 comes from VB2(21) and goes to C[1].
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ns; ++j) C[(i - 1) + 4 * (j - 1)] = db2d.VB2_V2D(17 + (i - 1) * ns + j);
}

}  // namespace

// Updates component law2d.KCOMP of the current layer for the strain STRAT
// (increment STRA0); D < -1 switches the buckling model off.
void MODUCO_SP2D(double* STRSG, double* STRAP, const double* STRAT, const double* STRA0, double& S1C,
                 double& S2C, const LawInputs2D& in, int IGAUS, int JGAUS, double& D, double* C,
                 const double* BUCKM) {
  const int ic = ctl->IMATC, il = law2d.ILAYR, k = law2d.KCOMP, ie = ctl->IELEM;
  ctl->IMAT = mdl.LCPRO(ic, il, k);
  // One static work component serves all calls, so calls must follow one another and never nest or
  // overlap.
  static Component2D c;
  DECOMP_V2D(c, ie, STRAT, STRA0, in.VSTRAT, in.VSTRAN, in.F, IGAUS, JGAUS);
  const bool buckling = D >= -1.0 && m2d.FIBUCK(ic, il, 1) != 0.0;
  std::vector<double> AUXDB2;
  if (buckling) {
    BASE2_V2D(ie, IGAUS, JGAUS, slotOf(k), 1, 2);
    // Trial buckling values are written into the converged record (state 1) during the update.
    // This copy lets the end of the function put the record back, so that each Newton trial starts
    // from the same converged state.
    AUXDB2.assign(db2d.VB2_V2D.data(), db2d.VB2_V2D.data() + c2d.NVB2);
    if (k == 1) {
      db2d.VB2_V2D(13) = BUCKM[0];
      db2d.VB2_V2D(14) = BUCKM[1];
      BASE2_V2D(ie, IGAUS, JGAUS, slotOf(k), 1, 1);
    } else {
      double A = db2d.VB2_V2D(13), W = db2d.VB2_V2D(14), RHO = db2d.VB2_V2D(15);
      const double DF = db2d.VB2_V2D(6);
      FIBRE_BUCKLING(c.DMANX, c.DMANXI, c.ROTM3, c.STRAT, c.STRAN, c.STRES, D, C, m2d.FIBUCK(ic, il, 1), A, W,
                     RHO, DF, IGAUS, JGAUS);
    }
  }
  int NUMTAN = 0;
  MODULP_V2D(c.STRSG, c.STRES, c.STRAP, c.STRANT, c.DMATX, in.DVOLU, c.SCALA, c.SCALB, c.STRAT, c.STRAN,
             c.AEMX, c.ASMT, c.DMANX, c.ROTM3, c.ASMTI, c.VSTRAN, c.VSTRAT, in.F, NUMTAN, in.S, in.T, IGAUS,
             JGAUS);
  // D = -1 on entry asks for the matrix damage in return; SP_MNGER_V2D hands it on to the fibre's
  // update.
  if (D == -1.0) D = std::max(db2d.VB2_V2D(6), db2d.VB2_V2D(15));
  storeComponent2D(c, ie, IGAUS, JGAUS);
  for (int i = 0; i < ctl->MSTRE; ++i) STRSG[i] = c.STRSG[i], STRAP[i] = c.STRAP[i];
  S1C = c.SCALA;
  S2C = c.SCALB;
  if (buckling) {
    std::copy(AUXDB2.begin(), AUXDB2.end(), db2d.VB2_V2D.data());
    BASE2_V2D(ie, IGAUS, JGAUS, slotOf(k), 1, 1);
  }
}

namespace {

// Current tangents of matrix and fibre in fibre axes: numerical for an
// inelastic component when the stiffness is updated, elastic otherwise.
void CTAN_SP2D(double* CMAT, double* MSTRAT, const double* MSTRAN, double* MSTRSG, double* CFIB,
               double* FSTRAT, const double* FSTRAN, double* FSTRSG, const double* ROT, const LawInputs2D& in,
               int IGAUS, int JGAUS) {
  const int ie = ctl->IELEM;
  for (int k = 1; k <= 2; ++k) {
    double* C = k == 1 ? CMAT : CFIB;
    // The elastic matrix comes first and is replaced only when KRESL > 1 and the component's state
    // 2 record has VB2(9) = 0. The turn into fibre axes must come last, because the strains passed
    // to the perturbation are in element axes.
    elasticOf(k, C);
    BASE2_V2D(ie, IGAUS, JGAUS, slotOf(k), 2, 2);
    if (ctl->KRESL > 1 && db2d.VB2_V2D(9) == 0.0)
      perturbationTangent2D(C, k == 1 ? MSTRAT : FSTRAT, k == 1 ? MSTRAN : FSTRAN, k == 1 ? MSTRSG : FSTRSG,
                            k, ie, in, IGAUS, JGAUS);
    ROTM_SP(C, ROT, ctl->MSTRE, 1);
  }
}

// Fractions, converged component strains, tangents (fibre axes), rotation
// and strain (fibre axes) of the current layer.
void LAYPAR_SP2D(double& VM, double& VF, double* MSTRAN, double* FSTRAN, double* BUCKM, double* CMAT,
                 double* CFIB, double* ROT, const double* GLOBSTRAT, double* LOCSTRAT, int IGAUS, int JGAUS) {
  const int ic = ctl->IMATC, il = law2d.ILAYR, ie = ctl->IELEM, m = ctl->MSTRE;
  VM = mdl.PARTV(ic, il, 1);
  VF = mdl.PARTV(ic, il, 2);
  std::copy(GLOBSTRAT, GLOBSTRAT + 4, LOCSTRAT);
  double dm = 0.0;
  for (int k = 1; k <= 2; ++k) {
    ctl->IMAT = mdl.LCPRO(ic, il, k);
    BASE1_V2D(ie, IGAUS, JGAUS, slotOf(k), 1, 2);
    BASE2_V2D(ie, IGAUS, JGAUS, slotOf(k), 1, 2);
    double* E = k == 1 ? MSTRAN : FSTRAN;
    for (int i = 1; i <= m; ++i) E[i - 1] = db2d.VB1_V2D(c2d.KSTRAT + i);
    if (k == 1) {
      // Taken now, since the next pass of the loop loads the fibre's record over the matrix's.
      BUCKM[0] = db2d.VB2_V2D(13), BUCKM[1] = db2d.VB2_V2D(14);
      dm = std::max(db2d.VB2_V2D(6), db2d.VB2_V2D(15));
    }
    double* C = k == 1 ? CMAT : CFIB;
    double stored[16];
    const bool inelastic = ctl->KRESL > 1 && db2d.VB2_V2D(9) == 0.0;
    if (inelastic) storedTangent(stored);
    elasticOf(k, C);
    if (inelastic)
      for (int i = 0; i < ctl->NSTRE; ++i)
        for (int j = 0; j < ctl->NSTRE; ++j) C[i + 4 * j] = stored[i + 4 * j];
  }
  // VB4 holds the fibre's record: the layer turns with the fibre material.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ROT[i + 3 * j] = db2d.VB4(c2d.KA33 + 3 * i + j + 1);
  BASE2_V2D(ie, IGAUS, JGAUS, slotOf(2), 1, 2);
  // Applies only with the buckling model on and a nonzero value stored in VB2(13); other fibres
  // keep the tangent found above.
  if (m2d.FIBUCK(ic, il, 1) != 0.0 && db2d.VB2_V2D(13) != 0.0) {
    double e[4], G[3] = {}, RHO = 0.0;
    for (int i = 0; i < 4; ++i) e[i] = GLOBSTRAT[i] - FSTRAN[i];
    double A = db2d.VB2_V2D(13), W = db2d.VB2_V2D(14);
    PREV_CUBEF(dm, e, ROT, RHO, db2d.VB2_V2D(6), G, A, W);
    CFIB[0] *= 1.0 - RHO;
    db2d.VB2_V2D(13) = A;
    db2d.VB2_V2D(14) = W;
    // A positive stored value is kept. Otherwise the predicted RHO goes in with a minus sign, so a
    // later prediction can still replace it: 0.2 is stored as -0.2, while a stored 0.3 stays.
    if (db2d.VB2_V2D(15) <= 0.0) db2d.VB2_V2D(15) = -RHO;
    ctl->IMAT = mdl.LCPRO(ic, il, 2);
    BASE2_V2D(ie, IGAUS, JGAUS, slotOf(2), 2, 1);
    // The increments go only into BUCKM, not into the matrix's stored record; MODUCO_SP2D puts
    // them there for the length of each matrix update.
    BUCKM[0] += G[1];
    BUCKM[1] += G[2];
  }
  ROTM_SP(CMAT, ROT, m, 1);
  ROTM_SP(CFIB, ROT, m, 1);
  ROTV_SP(LOCSTRAT, ROT, m, 1, 1);
}

}  // namespace

void SP_MNGER_V2D(int IELEM, double* STRSG, double* STRAT, double& S14, double& S13, double DVOLU,
                  double* VSTRAT, double* VSTRAN, double* F, double T, double S, int IGAUS, int JGAUS) {
  const int ic = ctl->IMATC, m = ctl->MSTRE;
  ctl->IELEM = IELEM;
  const LawInputs2D in{DVOLU, VSTRAT, VSTRAN, F, T, S};
  // The caller keeps the point's own state in the work record.
  const std::vector<double> keep1(db2d.VB1_V2D.data(), db2d.VB1_V2D.data() + c2d.NVB1);
  std::fill(db2d.VB2_V2D.data(), db2d.VB2_V2D.data() + c2d.NVB2, 0.0);
  // The point's own record (slot 0) starts from zero except for this flag, whose nonzero value is
  // what the tangent tests above take as elastic.
  db2d.VB2_V2D(9) = 1.0;
  BASE2_V2D(IELEM, IGAUS, JGAUS, 0, 2, 1);
  for (int i = 0; i < 4; ++i) STRSG[i] = 0.0;
  S14 = S13 = 0.0;
  const int nlay = mdl.NULAY(ic);
  // The counter is the shared ILAYR itself, because slotOf and the layer functions read the layer
  // from it.
  for (law2d.ILAYR = 1; law2d.ILAYR <= nlay; ++law2d.ILAYR) {
    double VM, VF, MSTRAN[4], FSTRAN[4], BUCKM[2], CMAT[16], CFIB[16], ROT[9], LSTRAT[4];
    LAYPAR_SP2D(VM, VF, MSTRAN, FSTRAN, BUCKM, CMAT, CFIB, ROT, STRAT, LSTRAT, IGAUS, JGAUS);
    double MSTRAT[4] = {}, FSTRAT[4] = {}, MSTRSG[4], FSTRSG[4], MSTRAP[4], FSTRAP[4], MFSTRE[4] = {};
    STRAPRED_SP2D(LSTRAT, MSTRAN, FSTRAN, MSTRAT, CMAT, CFIB, VM, VF, ROT);
    double m1 = 0.0, m2 = 0.0, f1 = 0.0, f2 = 0.0;
    // The pass's dissipation and damage sums take the layer's balanced
    // state alone, not every trial of the iteration.
    const double DISINC = ctl->DISINC, DAMNUM = ctl->DAMNUM, DAMDEN = ctl->DAMDEN;
    EnergyShare layer(ctl->DAMNUM, ctl->DISINC, ctl->DAMDEN);
    for (int iter = 1;; ++iter) {
      ctl->DISINC = DISINC, ctl->DAMNUM = DAMNUM, ctl->DAMDEN = DAMDEN;
      EnergyShare share(ctl->DAMNUM, ctl->DISINC, ctl->DAMDEN);
      // Serial strains add up by volume: VM * matrix + VF * fibre = layer. With VM = 0.4, VF =
      // 0.6, a layer strain of 0.003 and a matrix strain of 0.006, the fibre takes 0.005 - 0.004 =
      // 0.001. VF must not be zero.
      for (int k = 1; k < m; ++k) FSTRAT[k] = LSTRAT[k] / VF - MSTRAT[k] * VM / VF;
      FSTRAT[0] = MSTRAT[0];
      // The component update takes strains in element axes. The matrix strain is turned back
      // before its correction below; the fibre strain is rebuilt in fibre axes on the next trial.
      ROTV_SP(MSTRAT, ROT, m, 2, 1);
      ROTV_SP(FSTRAT, ROT, m, 2, 1);
      double D = -1.0, M0[4], F0[4];
      // The matrix goes first: its update changes D from -1 to the matrix damage, which the
      // fibre's update then receives.
      law2d.KCOMP = 1;
      for (int i = 0; i < 4; ++i) MSTRSG[i] = 0.0, M0[i] = MSTRAT[i] - MSTRAN[i], MSTRAP[i] = 0.0;
      MODUCO_SP2D(MSTRSG, MSTRAP, MSTRAT, M0, m1, m2, in, IGAUS, JGAUS, D, CMAT, BUCKM);
      share.keep(VM);
      law2d.KCOMP = 2;
      for (int i = 0; i < 4; ++i) FSTRSG[i] = 0.0, F0[i] = FSTRAT[i] - FSTRAN[i], FSTRAP[i] = 0.0;
      MODUCO_SP2D(FSTRSG, FSTRAP, FSTRAT, F0, f1, f2, in, IGAUS, JGAUS, D, CFIB, BUCKM);
      share.keep(VF);
      int conv = 0;
      double ERROR = 0.0, TOLER = 0.0;
      CONVER_SP2D(conv, LSTRAT, CMAT, MSTRSG, CFIB, FSTRSG, MFSTRE, ROT, ERROR, TOLER);
      if (conv == 1) break;
      if (iter >= 299) {
        std::cout << " Error: " << ERROR << " Toler: " << TOLER << std::endl;
        stop2D("NO CONVERGENCE REACHED IN SP RoM", IELEM, law2d.ILAYR);
      }
      CTAN_SP2D(CMAT, MSTRAT, MSTRAN, MSTRSG, CFIB, FSTRAT, FSTRAN, FSTRSG, ROT, in, IGAUS, JGAUS);
      const int n = m - 1;
      double J[9], JI[9], W[9], VEC1[3];
      // Slope of the serial stress difference with respect to the matrix strain. A unit of matrix
      // strain changes the fibre strain by -VM / VF, so the fibre tangent is added with the factor
      // VM / VF. Component 1 is left out, being equal in both; J is packed with stride n, the
      // tangents with stride 4.
      for (int k = 2; k <= m; ++k)
        for (int j = 2; j <= m; ++j)
          J[(k - 2) + n * (j - 2)] = VM / VF * CFIB[(k - 1) + 4 * (j - 1)] + CMAT[(k - 1) + 4 * (j - 1)];
      INVERT_V2D(n, J, JI, W);
      MVPROD(JI, MFSTRE + 1, n, VEC1);
      ROTV_SP(MSTRAT, ROT, m, 1, 1);
      for (int k = 2; k <= m; ++k) MSTRAT[k - 1] -= VEC1[k - 2];
    }
    // The loop leaves before its own tangent update, so without this call AZEDB2_SP2D would get
    // tangents that do not belong to the balanced state.
    CTAN_SP2D(CMAT, MSTRAT, MSTRAN, MSTRSG, CFIB, FSTRAT, FSTRAN, FSTRSG, ROT, in, IGAUS, JGAUS);
    ROTV_SP(MSTRSG, ROT, m, 1, 2);
    ROTV_SP(FSTRSG, ROT, m, 1, 2);
    double CSTRSG[4];
    // Along the fibre the stresses add by volume: with VM = 0.4, a matrix stress of 10 and a fibre
    // stress of 100 give 4 + 60 = 64. The other components are balanced, so the matrix value
    // stands for both.
    CSTRSG[0] = VM * MSTRSG[0] + VF * FSTRSG[0];
    for (int k = 1; k < m; ++k) CSTRSG[k] = MSTRSG[k];
    ROTV_SP(CSTRSG, ROT, m, 2, 2);
    AZEDB2_SP2D(VM, CMAT, VF, CFIB, ROT, m, IGAUS, JGAUS);
    const double P = mdl.PVLAY(ic, law2d.ILAYR);
    layer.keep(P);
    for (int i = 0; i < m; ++i) STRSG[i] += P * CSTRSG[i];
    S14 += P * (VM * m1 + VF * f1);
    S13 += P * (VM * m2 + VF * f2);
  }
  std::copy(keep1.begin(), keep1.end(), db2d.VB1_V2D.data());
}

}  // namespace zelk
