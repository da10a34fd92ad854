/*
 * Interpolates along a beam axis and converts derivatives from the natural coordinate to arc
 * length. LOCFR1D supplies shape values and slopes, and the Jacobian combines them with node
 * coordinates into position, unit tangent and length factor. One pair of functions works on an
 * AxisPoint, the other on the shared element arrays. In both pairs the shape functions must be
 * evaluated first, because the Jacobian reads them.
 */
#include "beam/kinematics/line_element.h"

#include <cmath>
#include <string>

#include "beam/model/beam_state.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

// The values sum to 1 and the derivatives to 0 at any S. For three nodes at S = 0 the values are
// 0, 1, 0 and the derivatives -0.5, 0, 0.5. With two nodes the third entries are left untouched.
void LOCFR1D(double S, int nnode, double* SHAPE, double* DER) {
  if (nnode == 2) {
    SHAPE[0] = 0.5 * (1.0 - S);
    SHAPE[1] = 0.5 * (1.0 + S);
    DER[0] = -0.5;
    DER[1] = 0.5;
  } else {
    SHAPE[0] = 0.5 * (S * S - S);
    SHAPE[1] = 1.0 - S * S;
    SHAPE[2] = 0.5 * (S + S * S);
    DER[0] = 0.5 * (2.0 * S - 1.0);
    DER[1] = -2.0 * S;
    DER[2] = 0.5 * (2.0 * S + 1.0);
  }
}

void SFR1D_B3D(double S, int nnode, AxisPoint& p) { LOCFR1D(S, nnode, p.SHAPEN, p.DERIV); }

void JACOB1D_B3D(int nnode, const Vec3* ELCOD, AxisPoint& p, int ielem) {
  const int n = nnode == 2 ? 2 : 3;
  p.GPCOD = {0.0, 0.0, 0.0};
  p.TRANF = {0.0, 0.0, 0.0};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < 3; ++i) {
      p.GPCOD[i] += ELCOD[j][i] * p.SHAPEN[j];
      p.TRANF[i] += ELCOD[j][i] * p.DERIV[j];
    }
  // TRANF is still dx/dS here, so its length is arc length per unit of S. Two nodes 4 apart give
  // AXJAC = 2 and CARTD = -0.25 and 0.25.
  p.AXJAC = norm(p.TRANF);
  // Written as a negated test so that a NaN length also stops the run.
  if (!(p.AXJAC > 0.0)) {
    rt::write(2,
              "(/,/,' PROGRAMA DETENIDO EN LA SUBROUTINA JACOB1D',/,11X,' AREA CERO O NEGATIVA ',/,10X,"
              "' ELEMENTO NUMERO ',I5)",
              {ielem});
    INICIAL(2);
    INICIAL(4);
    rt::stop(kRunEndStatus, "zelk: beam element " + std::to_string(ielem) +
                                " has no length: its nodes coincide (JACOB1D, AREA CERO O NEGATIVA)");
  }
  for (int j = 0; j < n; ++j) p.CARTD[j] = p.DERIV[j] / p.AXJAC;
  for (int i = 0; i < 3; ++i) p.TRANF[i] /= p.AXJAC;
}

// The forms on the current element's work arrays, for the load input.
void SFR1D_B3D(double S) {
  ElementArrays& e = *elm;
  double N[3], D[3];
  LOCFR1D(S, ctl->NNODE, N, D);
  for (int j = 1; j <= (ctl->NNODE == 2 ? 2 : 3); ++j) {
    e.SHAPEN(j) = N[j - 1];
    e.DERIV(1, j) = D[j - 1];
  }
}

// Copies the shared arrays into a local AxisPoint, runs the other form on it and copies the
// results back, so both forms share one calculation and one stop.
void JACOB1D_B3D(double& DJACB) {
  ElementArrays& e = *elm;
  const int n = ctl->NNODE == 2 ? 2 : 3;
  AxisPoint p;
  Vec3 xyz[3];
  for (int j = 1; j <= n; ++j) {
    p.SHAPEN[j - 1] = e.SHAPEN(j);
    p.DERIV[j - 1] = e.DERIV(1, j);
    xyz[j - 1] = {e.ELCOD(1, j), e.ELCOD(2, j), e.ELCOD(3, j)};
  }
  JACOB1D_B3D(ctl->NNODE, xyz, p, ctl->IELEM);
  DJACB = p.AXJAC;
  for (int i = 1; i <= 3; ++i) {
    // A point number outside 1 to 36 skips just the stored position; the tangent and derivatives
    // are still returned.
    if (ctl->KGPNT >= 1 && ctl->KGPNT <= 36) wb3->GPCOD(i, ctl->KGPNT) = p.GPCOD[i - 1];
    wb3->TRANF(i) = p.TRANF[i - 1];
  }
  for (int j = 1; j <= n; ++j) e.CARTD(1, j) = p.CARTD[j - 1];
}

}  // namespace zelk
