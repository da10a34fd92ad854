// Hardening-softening curves of hardening type 2, whose variable is an
// equivalent plastic strain; each regularises its fracture energy with the
// element's length.
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

using namespace plast;

namespace {
constexpr double E_LIT = 2.718281;  // base of the exponential curves as the data were fitted
}

void PLCURV_E(double DVOLA, int NINDI, double& VALUE, double& SLOPE, double CAPAP, double GFRAC, double SIGM0,
              double SIGPK, double KAPPK, double SLOPI, int KSWIT, double DVOLB) {
  switch (NINDI) {
    case 1:
      PLEQS1_E(DVOLA, CAPAP, SIGM0, SIGPK, GFRAC, KSWIT, SLOPI, SLOPE, VALUE, DVOLB);
      break;
    case 2:
      PLEQS2_E(DVOLA, CAPAP, SIGM0, GFRAC, KSWIT, SLOPE, VALUE, DVOLB);
      break;
    case 3:
      PLEQS3_E(DVOLA, CAPAP, SIGM0, GFRAC, KSWIT, KAPPK, SIGPK, SLOPE, VALUE, DVOLB);
      break;
    default:
      ENDSERROR("NINDI MUST HAVE VALUES FROM 1 TO 4, ERROR IN PLCURV_E", 0.0, 0.0);
  }
}

void PLEQS1_E(double DVOLA, double CAPAP, double SIGM0, double QEXPO, double GFRAC, int KSWIT, double SLOPI,
              double& SLOPE, double& VALUE, double DVOLB) {
  const double K = KSWIT != 0 ? SLOPI : -SIGM0 * SIGM0 / (2.0 * GFRAC / elementLength(DVOLA, DVOLB));
  if (QEXPO == 0.0) ENDSERROR("  >>>> ERROR AT PLEQS1_E  *** Q RATIO MUST BE HIGHER THAN ZERO", 0.0, 0.0);
  const double k = CAPAP, q = QEXPO;
  VALUE = SIGM0 + K * std::pow(k, q);
  // Derivative of the curve; its limit at kappa = 0 (0^0 = 1 for q = 1).
  if (k > 0.0)
    SLOPE = q * K * std::pow(k, q - 1.0);
  else
    SLOPE = q == 1.0 ? K : 0.0;
}

void PLEQS2_E(double DVOLA, double CAPAP, double SIGM0, double GFRAC, int KSWIT, double& SLOPE, double& VALUE,
              double DVOLB) {
  if (KSWIT != 0) ENDSERROR("  >>>>  ERROR AT PLEQS2_E SLOPE MUST BE EVALUATED AUTOMATICALLY", 0.0, 0.0);
  const double g = GFRAC / elementLength(DVOLA, DVOLB), A = SIGM0 / g;
  const double e = std::pow(E_LIT, -A * CAPAP);
  VALUE = SIGM0 * e;
  SLOPE = -A * A * g * e;
}

void PLEQS3_E(double DVOLA, double CAPAP, double SIGM0, double GFRAC, int KSWIT, double KAPPK, double SIGPK,
              double& SLOPE, double& VALUE, double DVOLB) {
  const double k = CAPAP, kp = KAPPK;
  if (k < 2.0 * kp) {
    const double d = (SIGM0 - SIGPK) / (kp * kp);
    VALUE = SIGM0 + d * k * (k - 2.0 * kp);
    SLOPE = 2.0 * d * (k - kp);
    return;
  }
  // The hump dissipates its area per unit volume; the tail takes what is
  // left of the fracture energy per unit volume.
  const double area = (2.0 * SIGM0 / 3.0 + 4.0 * SIGPK / 3.0) * kp;
  const double g = GFRAC / elementLength(DVOLA, DVOLB) - area, A = SIGM0 / g;
  if (KSWIT != 0) ENDSERROR("  >>>>  ERROR AT PLEQS3_E SLOPE MUST BE EVALUATED AUTOMATICALLY", 0.0, 0.0);
  const double e = std::pow(E_LIT, -A * (k - 2.0 * kp));
  SLOPE = -A * A * g * e;
  VALUE = SIGM0 * e;
}

}  // namespace zelk
