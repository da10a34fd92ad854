// Cycle counting at a material point and the strength reduction that the
// closed cycles bring.
#include <algorithm>
#include <cmath>

#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

using namespace plast;

// Reversals are found by comparing the new stress with the last two held in VARFAT, so successive
// stresses must arrive in order. Once a peak and a valley are both held, the cycle's maximum and
// ratio R are stored there, and STRFAT_L turns them and the cycle count into a strength factor.
void RFATIGA(double SEQFA, double& FNORM, int& KCYCL) {
  auto& v = cmod->VARFAT;
  double P = v(3), PP = v(4), SMIN = v(1), SMAX = v(2), R = v(7);
  if (cmod->IINCS == 1 && cmod->IITER == 1) P = PP = R = 0.0;
  const double D1 = P - PP, D2 = SEQFA - P;
  if (D1 >= ONE_MILLI_F && D2 <= cmod->TOLER) SMAX = P;
  if (D1 < 0.0 && D2 >= ONE_MILLI_F) SMIN = P;
  // Zero marks an extreme not yet found, so a peak or valley below 0.001 in size closes no cycle.
  if (std::fabs(SMIN) >= ONE_MILLI_F && std::fabs(SMAX) >= ONE_MILLI_F) {
    KCYCL = 1;
    const double RNEW = SMIN / SMAX;
    FNORM += std::fabs((RNEW - R) / RNEW);
    v(5) = SMAX;
    R = RNEW;
    SMIN = SMAX = 0.0;
  }
  v(3) = SEQFA;
  v(4) = P;
  v(1) = SMIN;
  v(2) = SMAX;
  v(7) = R;
}

void STRFAT_L(double SULTI, double& FREDU) {
  auto& v = cmod->VARFAT;
  const double S = v(5), R = v(7), Su = SULTI, N = cmod->CYCNUM;
  constexpr double P07 = 0.699999988079071, B1 = 0.006800000090152025, B2 = 0.013299999758601189,
                   C335 = 3.3499999046325684, FLOOR = 0.009999999776482582;
  double a, beta;
  if (std::fabs(R) < 1.0) {
    a = std::pow(0.5 * R + 0.5, P07);
    beta = B1 + B2 * (0.5 * R + 0.5);
  } else {
    // Inverting R keeps the base between 0 and 1: R = -1 gives a = 0, hence Se = 0.5 Su.
    a = std::pow(0.5 / R + 0.5, 0.5);
    beta = B1 - B1 * (0.5 / R + 0.5);
  }
  const double Se = 0.5 * Su + a * (Su - 0.5 * Su);
  if (S >= Su) {
    if (v(6) != 0.0) FREDU = v(6);
  } else if (S == Se) {
    FREDU = 1.0;  // endurance stress: unbounded life, the limit of the curve below
  } else if (S > Se) {
    const double t = std::pow(-std::log((S - Se) / (Su - Se)) / beta, 1.0 / C335);
    const double Nf = std::pow(10.0, t);
    const double AN = std::pow(std::log10(N), C335 * C335);
    const double BN = std::pow(std::pow(std::log10(Nf), C335), C335);
    // At N = Nf the powers cancel and FREDU equals S / Su; at N = 1 it is 1.
    FREDU = std::exp(std::log(S / Su) * AN / BN);
  }
  FREDU = std::max(FREDU, FLOOR);
  // v(6) holds the lowest factor so far, 0 meaning none yet, so the reduction never recovers.
  if (v(6) > FREDU || v(6) == 0.0) v(6) = FREDU;
  if (FREDU > v(6) && v(6) != 0.0) FREDU = v(6);
}

}  // namespace zelk
