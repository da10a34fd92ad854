/*
 * Evaluates line-element shape functions at a natural coordinate and derives the length factor and
 * tangent from the nodal coordinates. SFR1D_B3D comes first, because JACOB1D_B3D reads the SHAPEN
 * and DERIV it leaves in the shared element arrays. The remaining routines end the run through
 * stopB3D.
 */
#include "beam/model/pending_b3d.h"

#include <cmath>

#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/control.h"
#include "core/file_set.h"
#include "core/model_arrays.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

void SFR1D_B3D(double S) {
  ElementArrays& e = *elm;
  if (ctl->NNODE == 2) {
    e.SHAPEN(1) = (1.0 - S) / 2.0;
    e.SHAPEN(2) = (1.0 + S) / 2.0;
    e.DERIV(1, 1) = -0.5;
    e.DERIV(1, 2) = 0.5;
    return;
  }
  // Any node count other than 2 takes the quadratic branch. Node 2 is the middle node: at S = 0
  // the three functions are 0, 1, 0, and at S = -1 they are 1, 0, 0.
  e.SHAPEN(1) = (S * S - S) / 2.0;
  e.SHAPEN(2) = 1.0 - S * S;
  e.SHAPEN(3) = (S * S + S) / 2.0;
  e.DERIV(1, 1) = (2.0 * S - 1.0) / 2.0;
  e.DERIV(1, 2) = -2.0 * S;
  e.DERIV(1, 3) = (2.0 * S + 1.0) / 2.0;
}

void JACOB1D_B3D(double& DJACB) {
  ElementArrays& e = *elm;
  const int nn = ctl->NNODE;
  double tang[3] = {0.0, 0.0, 0.0};
  for (int i = 1; i <= 3; ++i) {
    double g = 0.0;
    for (int n = 1; n <= nn; ++n) {
      tang[i - 1] += e.ELCOD(i, n) * e.DERIV(1, n);
      g += e.ELCOD(i, n) * e.SHAPEN(n);
    }
    if (ctl->KGPNT >= 1 && ctl->KGPNT <= 36) mb3.GPCOD(i, ctl->KGPNT) = g;
  }
  // The factor is length per unit of natural coordinate. A straight two-node element from x = 0 to
  // x = 4 gives 0.5 * 4 = 2, half its length.
  DJACB = std::sqrt(tang[0] * tang[0] + tang[1] * tang[1] + tang[2] * tang[2]);
  if (DJACB <= 0.0) {
    rt::write(2,
              "(/,/,' PROGRAMA DETENIDO EN LA SUBROUTINA JACOB1D',/,11X,' AREA CERO O NEGATIVA ',/,10X,"
              "' ELEMENTO NUMERO ',I5)",
              {ctl->IELEM});
    INICIAL(2);
    INICIAL(4);
    rt::stop(1, "ELEMENT " + std::to_string(ctl->IELEM) + " HAS A ZERO OR NEGATIVE LENGTH");
  }
  for (int n = 1; n <= nn; ++n) e.CARTD(1, n) = e.DERIV(1, n) / DJACB;
  for (int i = 1; i <= 3; ++i) mb3.TRANF(i) = tang[i - 1] / DJACB;
}

void LOCVERT(int) {
  stopB3D("ROUTINE NOT AVAILABLE: LOCVERT", 0.0, 0.0, "LOCAL AXES OF THE BEAM PROGRAM ARE NOT AVAILABLE YET");
}

void GEOPOST() {
  stopB3D("ROUTINE NOT AVAILABLE: GEOPOST", 0.0, 0.0, "BEAM POST-PROCESS FILES ARE NOT AVAILABLE YET");
}

void FMASIC_B3D() {
  stopB3D("ROUTINE NOT AVAILABLE: FMASIC_B3D", 0.0, 0.0,
          "GROUND-ACCELERATION LOADS OF THE BEAM PROGRAM ARE NOT AVAILABLE YET");
}

}  // namespace zelk
