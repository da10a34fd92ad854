// The residual hands the element's volume to the softening laws: every point
// of a distorted brick without a length on the element card softens over the
// cube root of the element's volume, not over its own share of it.
#include <gtest/gtest.h>

#include <cmath>

#include "iteration_fixture.h"

namespace zelk::itertest {
namespace {

class ElementLengthResidual : public IterationModel {};

TEST_F(ElementLengthResidual, DistortedBrickSoftensOverItsOwnVolume) {
  // A prismatoid: bottom 2 x 2 at z = 0, top 1.4 x 1.6 at z = 2 sharing the
  // corner at the origin; its volume is h/6 (A0 + 4 Am + A1) = 6.16.
  Mesh m;
  m.xyz = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {1.4, 0, 2}, {1.4, 1.6, 2}, {0, 1.6, 2}};
  m.interior.assign(8, false);
  m.elems = {{1, 2, 3, 4, 5, 6, 7, 8}};
  const double V = 2.0 / 6.0 * (4.0 + 4.0 * 1.7 * 1.8 + 1.4 * 1.6);
  const double E = 1000.0, FT = 2.0, GF = 0.05;
  Material mat;
  mat.E = E;
  mat.nu = 0.0;
  mat.law = 4;
  build(m, mat);
  // Von Mises damage criterion, exponential softening by the fracture energy.
  mdl.NCRIT(1) = 2;
  mdl.PROPS(1, 30) = FT;
  mdl.PROPS(1, 31) = 1.0;
  mdl.PROPS(1, 51) = 2.0;
  mdl.PROPS(1, 54) = GF;
  for (int g = 1; g <= 8; ++g)
    for (int copy : {1, 2}) {
      BASE2_V3D(1, g, mdl.LOCMA(1, 1, 1), copy, 2);
      vb3d->VB2_V3D(8) = FT;  // the database starts the threshold at the strength
      BASE2_V3D(1, g, mdl.LOCMA(1, 1, 1), copy, 1);
    }
  // Uniaxial stress along x (Poisson's ratio 0) at three times the peak strain.
  const double e0 = FT / E, eps = 3.0 * e0;
  const double G[9] = {eps, 0, 0, 0, 0, 0, 0, 0, 0};
  linearField(G, {0, 0, 0});
  RESIDU_V3D();
  const double g = GF / std::cbrt(V), A = 1.0 / (g * E / (FT * FT) - 0.5);
  const double want = FT * std::exp(A * (1.0 - eps / e0));
  for (int p = 1; p <= 8; ++p) EXPECT_NEAR(stressOf(1, p)[0], want, 1e-9 * FT) << "point " << p;
}

}  // namespace
}  // namespace zelk::itertest
