// The softening curves regularise their fracture energy with the element's
// length, not the Gauss point's: a one-element crack band of a brick of edge
// h with 2 x 2 x 2 points and no length on the element card dissipates the
// fracture energy times its cross-section h^2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "constitutive/laws/characteristic_length.h"
#include "constitutive/plasticity/plasticity.h"
#include "law_fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double E = 1000.0, FT = 2.0, GF = 0.05, H = 10.0;

// A point of the brick: 8 nodes, 2 points per direction, no card length.
void brickPoint() {
  setupPoint(6);
  cmod->FRACL = 0.0;
  cmod->ELVAR(5) = 8;
  cmod->ELVAR(6) = 2;
}

// Uniaxial bar: the plastic strain is the hardening variable, so a curve's
// area per unit volume times the element's volume is the band's energy.
TEST(ElementLength, SofteningCurvesDissipateFractureEnergyPerCrackArea) {
  using Curve = std::function<double(double kappa, double DVOLB)>;
  const Curve pleqs2 = [](double k, double DVOLB) {
    double PREYS, HMODU;
    PLEQS2(1.0, k, PREYS, HMODU, DVOLB);
    return PREYS;
  };
  const Curve pleqs1e = [](double k, double DVOLB) {
    double VALUE, SLOPE;
    PLEQS1_E(1.0, k, FT, 1.0, GF, 0, 0.0, SLOPE, VALUE, DVOLB);
    return VALUE;
  };
  const Curve pleqs2e = [](double k, double DVOLB) {
    double VALUE, SLOPE;
    PLEQS2_E(1.0, k, FT, GF, 0, SLOPE, VALUE, DVOLB);
    return VALUE;
  };
  struct Case {
    const char* name;
    Curve curve;
    double pointShare;  // of the element's volume held by the point
    double elvol;       // element volume handed down by the residual, 0 none
  } cases[] = {
      {"PLEQS2", pleqs2, 1.0 / 8, 0.0},
      {"PLEQS1_E", pleqs1e, 1.0 / 8, 0.0},
      {"PLEQS2_E", pleqs2e, 1.0 / 8, 0.0},
      // A distorted brick: the point's share is not an eighth, the volume
      // given by the residual holds.
      {"PLEQS2, element volume given", pleqs2, 0.05, H * H * H},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brickPoint();
    prop(1) = E;
    prop(7) = FT;
    prop(12) = 0.0;
    prop(13) = GF;
    prop(20) = 1.0;
    cmod->ELVOL = c.elvol;
    const double DVOLB = c.pointShare * H * H * H;
    // Trapezoid rule to 40 band strains (the exponential tail is e^-40 there).
    const double kEnd = 40.0 * GF / H / FT;
    const int n = 200000;
    double area = 0.0;
    for (int i = 0; i <= n; ++i)
      area += (i == 0 || i == n ? 0.5 : 1.0) * std::max(c.curve(kEnd * i / n, DVOLB), 0.0);
    area *= kEnd / n;
    // 1e-6: the trapezoid error of the curves' kink and curvature.
    EXPECT_NEAR(area * H * H * H, GF * H * H, 1e-6 * GF * H * H);
  }
}

// Line elements carry their own length; a length that is not positive stops
// the run.
TEST(ElementLength, LineElementsAndNonPositiveLength) {
  setupPoint(6, 1);
  EXPECT_EQ(elementLength(1.0, 3.5), 3.5);
  const std::string msg = stopMessage([] { elementLength(1.0, 0.0); });
  EXPECT_NE(msg.find("CHARACTERISTIC LENGTH OF THE ELEMENT IS NOT POSITIVE"), std::string::npos) << msg;
}

}  // namespace
