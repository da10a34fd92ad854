// Current-configuration measures of a stored plane Gauss-point vector
// (Cauchy stress, Almansi strain) and the principal values and volumetric
// strain that the listing and the GiD blocks print.

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/state2d.h"

namespace zelk {

namespace {

// Deformation gradient (column-major) and its determinant at point (i, j)
// of the current element, from the element library's kinematics; false for
// line and thermal element types, which keep their vectors.
bool gradientAt(int IGAUS, int JGAUS, double* F, double& J) {
  if (ctl->NTYPE < 3 || ctl->NTYPE > 5) return false;
  gatherElement2D(false);
  const double s = elm->POSGP(IGAUS), t = elm->POSGP(IEQFU(IGAUS, JGAUS));
  // Point coordinates go to the first column of GPCOD; the element loops
  // that count points there are not running while results are written.
  const int kg = ctl->KGPNT, imatc = ctl->IMATC;
  ctl->KGPNT = 1;
  ctl->IMATC = m2d.MATNO(1);  // the thickness strain of plane stress
  SFR2D(t, s);
  double det = 0.0;
  JACOB2D(det);
  // The callers have the point's record in hand.
  GRADEF(F, m2d.GPCOD.data(), e2d.ELDIS.data(), 1, db2d.VB1_V2D.data() + c2d.KSTRAP);
  ctl->KGPNT = kg;
  ctl->IMATC = imatc;
  J = ctl->DETF;
  return true;
}

}  // namespace

void pushForwardStress2D(double* S, const double* F, double J) {
  PFB_STR_V2D(S, F, 1);
  for (int k = 0; k < 4; ++k) S[k] /= J;
}

void pullBackStrain2D(double* E, const double* F) { PFB_STR_V2D(E, F, 3); }

void CAUCHY(double* STRSG, int IGAUS, int JGAUS) {
  double F[9], J = 1.0;
  if (gradientAt(IGAUS, JGAUS, F, J)) pushForwardStress2D(STRSG, F, J);
}

void ALMANS(double* STRAT, int IGAUS, int JGAUS) {
  double F[9], J = 1.0;
  if (gradientAt(IGAUS, JGAUS, F, J)) pullBackStrain2D(STRAT, F);
}

void principalStrain2D(const double* E, double& E1, double& E2, double& angleDeg) {
  double a = 0.0;
  PRINSI_V2D(E[0], E[1], 0.5 * E[2], E1, E2, a);
  angleDeg = 180.0 * a / 3.141592653589793;
}

double volumetricStrain2D(const double* E, int NSTR1) {
  double v = 0.0;
  for (int k = 0; k < NSTR1 && k < 4; ++k)
    if (k != 2) v += E[k];
  return v;
}

}  // namespace zelk
