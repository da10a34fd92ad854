// A converged serial/parallel layer in the point record: weighted state
// values, the combined elastic flag, and a tangent that is the rotated
// Voigt/Reuss layer stiffness.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"

namespace zelk {
namespace {

TEST(SerialParallelLayerTangent, PointRecordHoldsTheWeightedLayer) {
  resetPlaneState(), law2d.reset();
  ctl->MSTRE = 4, ctl->NSTRE = 4, ctl->IMATC = 1, ctl->IELEM = 1, law2d.ILAYR = 1;
  mdl.PVLAY.allocate(1, 1), mdl.LCPRO.allocate(1, 1, 4), mdl.LOCMA.allocate(1, 1, 4);
  mdl.PVLAY(1, 1) = 0.5;
  mdl.LCPRO(1, 1, 1) = 1, mdl.LCPRO(1, 1, 2) = 2, mdl.LOCMA(1, 1, 1) = 1, mdl.LOCMA(1, 1, 2) = 2;
  m2d.FIBUCK.allocate(1, 1, 6);
  c2d.MAXCOM = 2, c2d.NVB2 = 33;
  db2d.POS_12.allocate(1, 3, 3, 6);
  for (int r = 1; r <= 6; ++r) db2d.POS_12(1, 1, 1, r) = r;
  db2d.VB2_V2D.allocate(33);
  db2d.BAS2_V2D.allocate(6, 33);
  // Zero Poisson ratios: along the fibre Voigt, across Reuss (also shear).
  const double Em = 3.0, Ef = 70.0, km = 0.4, kf = 0.6;
  const double EL = km * Em + kf * Ef, ET = 1 / (km / Em + kf / Ef),
               GLT = 1 / (km / (Em / 2) + kf / (Ef / 2));
  double Cm[16] = {}, Cf[16] = {};
  for (int k = 0; k < 4; ++k) Cm[5 * k] = k == 2 ? Em / 2 : Em, Cf[5 * k] = k == 2 ? Ef / 2 : Ef;
  struct Case {
    double deg, amplitude, flag;
  };
  for (const Case& c : std::vector<Case>{{0.0, 0.0, 0.5}, {25.0, 0.0, 0.5}, {-60.0, 0.02, 0.0}}) {
    SCOPED_TRACE(c.deg);
    db2d.BAS2_V2D.fill(0.0);
    db2d.BAS2_V2D(4, 9) = 1.0;  // point record after its reset
    for (int i = 1; i <= 17; ++i) db2d.BAS2_V2D(5, i) = i, db2d.BAS2_V2D(6, i) = 2 * i;
    db2d.BAS2_V2D(5, 9) = 1.0, db2d.BAS2_V2D(6, 9) = 0.5;
    db2d.BAS2_V2D(6, 13) = c.amplitude;
    m2d.FIBUCK(1, 1, 1) = 0.004;
    const double t = c.deg * M_PI / 180, co = std::cos(t), s = std::sin(t);
    const double Q[9] = {co, s, 0, -s, co, 0, 0, 0, 1};
    AZEDB2_SP2D(km, Cm, kf, Cf, Q, 4, 1, 1);
    for (int i = 1; i <= 17; ++i) {
      if (i == 9) continue;
      const double fib = i == 13 ? c.amplitude : 2.0 * i;
      EXPECT_NEAR(db2d.BAS2_V2D(4, i), 0.5 * (km * i + kf * fib), 1e-14) << i;
    }
    EXPECT_EQ(db2d.BAS2_V2D(4, 9), c.flag);
    // Tangent row by row; its inverse along x is the rotated compliance.
    double T[16], TI[16], w[16];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) T[i + 4 * j] = db2d.BAS2_V2D(4, 18 + 4 * i + j) / 0.5;
    INVERT_V2D(4, T, TI, w);
    EXPECT_NEAR(TI[0], co * co * co * co / EL + s * s * s * s / ET + co * co * s * s / GLT, 1e-12);
    // Shear strain from a stress along x turns sign with the fibre angle.
    EXPECT_NEAR(TI[2], 2 * co * s * (co * co / EL - s * s / ET) - (co * co - s * s) * co * s / GLT, 1e-12);
    EXPECT_NEAR(T[15], ET, 1e-12);
  }
  resetPlaneState(), law2d.reset();
}

}  // namespace
}  // namespace zelk
