// Straight fibres of a serial/parallel layer buckling as beams on the
// elastic foundation of their matrix, and the store of the buckling state.
#include <algorithm>
#include <cmath>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"

namespace zelk {

// Decides whether straight fibres buckle under axial compression and keeps the result in the
// component records. BUCK_STRAI leaves its arguments unchanged below the critical force; above it,
// HASBUCKLED works out the buckled state and BUCK_SAVE_DB2 stores it, while STRAI_CONV zeroes the
// same entries. Matrix entries go to state 2 and fibre entries to state 1, for the element,
// composite and layer set beforehand in the shared state.
void BUCK_SAVE_DB2(double A, double W, double RHO, double L, int IGAUS, int JGAUS) {
  const int ic = ctl->IMATC, il = law2d.ILAYR, ie = ctl->IELEM;
  // A negative length means none was computed.
  if (L >= 0.0) {
    ctl->IMAT = mdl.LCPRO(ic, il, 1);
    const int slot = mdl.LOCMA(ic, il, 1);
    BASE2_V2D(ie, IGAUS, JGAUS, slot, 2, 2);
    db2d.VB2_V2D(17) = L;
    BASE2_V2D(ie, IGAUS, JGAUS, slot, 2, 1);
  }
  ctl->IMAT = mdl.LCPRO(ic, il, 2);
  const int slot = mdl.LOCMA(ic, il, 2);
  BASE2_V2D(ie, IGAUS, JGAUS, slot, 1, 2);
  db2d.VB2_V2D(13) = A, db2d.VB2_V2D(14) = W, db2d.VB2_V2D(15) = RHO;
  BASE2_V2D(ie, IGAUS, JGAUS, slot, 1, 1);
}

void STRAI_CONV(int IGAUS, int JGAUS) {
  const int ic = ctl->IMATC, il = law2d.ILAYR, ie = ctl->IELEM;
  BUCK_MESSAGE("Curved fibres are now straight fibres", 37);
  int slot = mdl.LOCMA(ic, il, 1);
  BASE2_V2D(ie, IGAUS, JGAUS, slot, 2, 2);
  // The whole record is written back, so it is read first and only the buckling entries are
  // cleared.
  db2d.VB2_V2D(13) = db2d.VB2_V2D(14) = db2d.VB2_V2D(17) = 0.0;
  BASE2_V2D(ie, IGAUS, JGAUS, slot, 2, 1);
  slot = mdl.LOCMA(ic, il, 2);
  BASE2_V2D(ie, IGAUS, JGAUS, slot, 1, 2);
  db2d.VB2_V2D(13) = db2d.VB2_V2D(14) = db2d.VB2_V2D(15) = 0.0;
  BASE2_V2D(ie, IGAUS, JGAUS, slot, 1, 1);
}

void BUCK_STRAI(const double* CFIB, const double* CFIBI, const double* RMAT3, const double* STRAT,
                const double* STRAN, double* STRES, double DM, double* CFIB_T, double R, double& A, double& W,
                double& RHO, double DF, int IGAUS, int JGAUS) {
  static double work[3];
  const double pi = 3.141592653589793;
  const int ic = ctl->IMATC, il = law2d.ILAYR, N = ctl->MSTRE;
  const double Em = (1 - DM) * mdl.PROPS(mdl.LCPRO(ic, il, 1), 1);
  const double Af = pi * R * R, I = 0.25 * pi * R * R * R * R;
  const double Ef = (1 - DF) * mdl.PROPS(mdl.LCPRO(ic, il, 2), 1);
  // Half-wavelength and critical force of a beam on a Winkler foundation.
  const double lambda = pi * std::sqrt(std::sqrt(Ef * I / Em));
  // Compression is negative: with Em = 4 and Ef * I = 9 the limit is -12, so a force of -15
  // buckles and -10 does not.
  const double Pcr = -2.0 * std::sqrt(Em * Ef * I);
  double LSTRES[6];
  std::copy(STRES, STRES + N, LSTRES);
  ROTV_SP(LSTRES, RMAT3, N, 1, 2);
  const double force = Af * LSTRES[0];
  // The test for a negative force keeps an unloaded fibre out when full damage brings Pcr to zero.
  // A NaN force also returns here.
  if (!(force < 0.0 && force <= Pcr)) return;
  BUCK_MESSAGE("Straight fibres have buckled", 37);
  HASBUCKLED(Pcr, lambda, LSTRES, STRAT, STRAN, RMAT3, CFIB, CFIBI, DM, Af, Ef, Em, CFIB_T, A, W, RHO, DF,
             work);
  if (m2d.FIBUCK(ic, il, 4) == 0.0) {
    double D = m2d.FIBUCK(ic, il, 1), V = mdl.PARTV(ic, il, 1);
    AFF_MATRX(m2d.FIBUCK(ic, il, 4), D, A, V);
  }
  // L stays at -1 unless FRAC_LEN is called, and BUCK_SAVE_DB2 then leaves the matrix record
  // untouched.
  double L = -1.0;
  if (m2d.FIBUCK(ic, il, 5) == 0.0) FRAC_LEN(L, A, W);
  ROTV_SP(LSTRES, RMAT3, N, 2, 2);
  std::copy(LSTRES, LSTRES + N, STRES);
  BUCK_SAVE_DB2(A, W, RHO, L, IGAUS, JGAUS);
}

}  // namespace zelk
