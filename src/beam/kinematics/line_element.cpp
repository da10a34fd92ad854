#include "beam/kinematics/line_element.h"

#include <cmath>
#include <string>

#include "core/file_set.h"
#include "core/runend.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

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
  p.AXJAC = norm(p.TRANF);
  if (!(p.AXJAC > 0.0)) {
    rt::write(2,
              "(/,/,' PROGRAMA DETENIDO EN LA SUBROUTINA JACOB1D',/,11X,' AREA CERO O NEGATIVA ',/,10X,"
              "' ELEMENTO NUMERO ',I5)",
              {ielem});
    INICIAL(2);
    INICIAL(4);
    rt::stop(kRunEndStatus, "ZELK: beam element " + std::to_string(ielem) +
                                " has no length: its nodes coincide (JACOB1D, AREA CERO O NEGATIVA)");
  }
  for (int j = 0; j < n; ++j) p.CARTD[j] = p.DERIV[j] / p.AXJAC;
  for (int i = 0; i < 3; ++i) p.TRANF[i] /= p.AXJAC;
}

}  // namespace zelk
