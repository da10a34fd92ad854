// Shape functions and Jacobians of the plane and line elements.
#include <cmath>
#include <string>

#include "core/elements/face_functions.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

// Evaluates shape functions and Jacobians at one integration point and interpolates nodal
// temperatures there. The work arrays are shared state: shape values and derivatives must be
// current before the interpolation or the line Jacobian reads them, and the point counter KGPNT
// picks the GPCOD column that is written.
void SFR2D(double T, double S) { planeFunctions(T, S, 2, "SFR2D"); }

void SFR1D_V2D(double X) { lineFunctions(X, 2, "SFR1D_V2D"); }

// Sums nodal temperatures weighted by SHAPEN; the first matching branch picks the source array, so
// the order of the tests matters.
void GAUSSPVAR_V2D(double& VALUE) {
  VALUE = 0.0;
  for (int i = 1; i <= ctl->NNODE; ++i) {
    const int n = elm->LNODS(i);
    double temp = 0.0;
    if (thermalField2D())  // the conduction solve's field of a thermo-mechanical run
      temp = mdl.TDISPT(std::abs(n), 1);
    else if (ctl->ICOUP == 1 && ctl->NTYPE >= 3 && ctl->NTYPE <= 6)
      temp = mdl.FIXEMT(n);
    else if (ctl->ICOUP == 1)
      temp = mdl.TDISP(n, 1);
    else
      temp = mdl.TDISPT(n, 1);
    VALUE += elm->SHAPEN(i) * temp;
  }
}

void JACOB2D(double& DET) { planeJacobian(e2d.XJACM.data(), DET, m2d.GPCOD.data(), 2, "JACOB2D"); }

// With NGAUY = 1 the weight is 1.0 from NINTE = 4 up, leaving a product of weights unscaled; NINTE
// = 3 still takes WEIGP(JGAUS).
double secondWeight2D(int JGAUS) { return ctl->NGAUY == 1 && ctl->NINTE >= 4 ? 1.0 : elm->WEIGP(JGAUS); }

void JACOB1D_V2D(double& LEN) {
  const int kg = ctl->KGPNT;
  if (kg < 1 || kg > 36) {
    // GPCOD has 36 columns: a counter past it is a fault of the caller's loop.
    stop2D(" >>>>GAUSS POINT COUNTER OUT OF RANGE IN JACOB1D_V2D", kg, ctl->IELEM);
  }
  double v[2] = {0.0, 0.0};
  for (int i = 1; i <= 2; ++i) {
    double x = 0.0;
    for (int k = 1; k <= ctl->NNODE; ++k) {
      x += elm->ELCOD(i, k) * elm->SHAPEN(k);
      v[i - 1] += elm->ELCOD(i, k) * elm->DERIV(1, k);
    }
    m2d.GPCOD(i, kg) = x;
  }
  // Length of the tangent, not of the element: two nodes at (0,0) and (3,4) with derivatives -0.5
  // and 0.5 give v = (1.5, 2) and LEN = 2.5.
  LEN = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (LEN <= 0.0) {
    rt::writeRecord(2, "");
    rt::writeRecord(2, "");
    rt::writeRecord(2, " PROGRAMA DETENIDO EN LA SUBROUTINA JACOB1D");
    rt::writeRecord(2,
                    "           "
                    " AREA CERO O NEGATIVA ");
    rt::writeRecord(2,
                    "          "
                    " ELEMENTO NUMERO " +
                        rt::fmtI(ctl->IELEM, 5));
    rt::stop(1,
             "zelk: zero length of a line of element " + std::to_string(ctl->IELEM) + " (see the listing)");
  }
  // Dividing by LEN gives derivatives per unit of arc length, here -0.2 and 0.2; the zero-length
  // stop must come first.
  for (int k = 1; k <= ctl->NNODE; ++k) elm->CARTD(1, k) = elm->DERIV(1, k) / LEN;
  e2d.TRANF(1) = v[0] / LEN;
  e2d.TRANF(2) = v[1] / LEN;
  e2d.TRANF(3) = 1.0;
}

}  // namespace zelk
