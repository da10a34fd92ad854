// Numerical tangents of the mixing managers: a component whose law leaves
// no usable tangent is integrated again with each strain component stepped
// in turn, always from the same saved state.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/component2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"

namespace zelk {

void GETCT_V2D(double* CTAN, double* STRAIN, const double* STRAIN0, double* STRESS, int k,
               const std::vector<double>& AUXDB1, std::vector<double>& AUXDB2, int IELEM,
               const LawInputs2D& in, int IGAUS, int JGAUS) {
  const int m = ctl->MSTRE, ns = ctl->NSTRE;
  const int slot = mdl.LOCMA(ctl->IMATC, law2d.ILAYR, k);
  // Both factors act at their single-precision values.
  const double rel = static_cast<double>(1.0e-5f), floorFactor = static_cast<double>(1.0e-10f);
  double STRABKP[4], STREBKP[4];
  std::copy(STRAIN, STRAIN + 4, STRABKP);
  std::copy(STRESS, STRESS + 4, STREBKP);
  double emax = 0.0, emin = 0.0;
  for (int i = 0; i < m; ++i) {
    const double a = std::fabs(STRAIN[i]);
    if (a == 0.0) continue;
    emax = std::max(emax, a);
    emin = emin == 0.0 ? a : std::min(emin, a);
  }
  const double ZERO = floorFactor * emax;
  // The perturbed evaluations are no part of the residual pass: the laws'
  // dissipation and damage sums must keep the real step alone.
  const double DISINC = ctl->DISINC, DAMNUM = ctl->DAMNUM, DAMDEN = ctl->DAMDEN;
  for (int j = 0; j < m; ++j) {
    std::copy(AUXDB1.begin(), AUXDB1.end(), db2d.VB1_V2D.data());
    std::copy(AUXDB2.begin(), AUXDB2.end(), db2d.VB2_V2D.data());
    ctl->IMAT = mdl.LCPRO(ctl->IMATC, law2d.ILAYR, k);
    BASE1_V2D(IELEM, IGAUS, JGAUS, slot, 2, 1);
    BASE2_V2D(IELEM, IGAUS, JGAUS, slot, 2, 1);
    std::copy(STRABKP, STRABKP + 4, STRAIN);
    double h = STRAIN[j] != 0.0 ? rel * STRAIN[j] : rel * emin;
    if (std::fabs(h) <= ZERO) h = ZERO;
    // A strain of zeros gives no scale for the step: a strain of 1e-8 is
    // far below any yield strain and far above the round-off of the stress.
    if (h == 0.0) h = 1.0e-8;
    STRAIN[j] += h;
    double D = -2.0, AUXSTRA[4] = {}, INCSTRA[4], s1 = 0.0, s2 = 0.0, work[16], buck[2] = {};
    law2d.KCOMP = k;
    for (int i = 0; i < 4; ++i) STRESS[i] = 0.0, INCSTRA[i] = STRAIN[i] - STRAIN0[i];
    MODUCO_SP2D(STRESS, AUXSTRA, STRAIN, INCSTRA, s1, s2, in, IGAUS, JGAUS, D, work, buck);
    const double r = 1.0 / h;
    for (int i = 0; i < m; ++i) CTAN[i + 4 * j] = (STRESS[i] - STREBKP[i]) * r;
  }
  ctl->DISINC = DISINC, ctl->DAMNUM = DAMNUM, ctl->DAMDEN = DAMDEN;
  std::copy(STRABKP, STRABKP + 4, STRAIN);
  std::copy(STREBKP, STREBKP + 4, STRESS);
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ns; ++j) AUXDB2[16 + (i - 1) * ns + j] = CTAN[(i - 1) + 4 * (j - 1)];
}

// The serial/parallel tangent is the parallel one for a component of the
// current layer.
void GETCT_SP2D(double* CTAN, double* STRAIN, const double* STRAIN0, double* STRESS, int k,
                const std::vector<double>& AUXDB1, std::vector<double>& AUXDB2, const LawInputs2D& in,
                int IGAUS, int JGAUS) {
  GETCT_V2D(CTAN, STRAIN, STRAIN0, STRESS, k, AUXDB1, AUXDB2, ctl->IELEM, in, IGAUS, JGAUS);
}

void FILLCTAN(double* DMATX, int ICOMP) {
  BASE4_V2D(ctl->IMATC, ICOMP, 2);
  double E[16] = {};
  COMPON_V2D(&db2d.VB4(c2d.KVDMANX + 1), E, c2d.NFULP, 1, 1);
  const int n = ctl->NSTR1, m = ctl->MSTRE;
  for (int i = 1; i <= m; ++i) {
    DMATX[(n - 1) + 4 * (i - 1)] = E[(n - 1) + 4 * (i - 1)];
    DMATX[(i - 1) + 4 * (m - 1)] = E[(i - 1) + 4 * (m - 1)];
  }
}

void perturbationTangent2D(double* C, double* STRAIN, const double* STRAIN0, double* STRESS, int k, int IELEM,
                           const LawInputs2D& in, int IGAUS, int JGAUS) {
  const int slot = mdl.LOCMA(ctl->IMATC, law2d.ILAYR, k);
  BASE2_V2D(IELEM, IGAUS, JGAUS, slot, 2, 2);
  std::vector<double> AUXDB2(db2d.VB2_V2D.data(), db2d.VB2_V2D.data() + c2d.NVB2);
  BASE1_V2D(IELEM, IGAUS, JGAUS, slot, 2, 2);
  const std::vector<double> AUXDB1(db2d.VB1_V2D.data(), db2d.VB1_V2D.data() + c2d.NVB1);
  GETCT_V2D(C, STRAIN, STRAIN0, STRESS, k, AUXDB1, AUXDB2, IELEM, in, IGAUS, JGAUS);
  std::copy(AUXDB1.begin(), AUXDB1.end(), db2d.VB1_V2D.data());
  std::copy(AUXDB2.begin(), AUXDB2.end(), db2d.VB2_V2D.data());
  BASE1_V2D(IELEM, IGAUS, JGAUS, slot, 2, 1);
  BASE2_V2D(IELEM, IGAUS, JGAUS, slot, 2, 1);
  if (ctl->NTYPE == 3) FILLCTAN(C, slot);
}

}  // namespace zelk
