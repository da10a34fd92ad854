// Update of the hardening variable of a plastic step: the dissipation-based
// types through the capacity and equivalent-stress routines, the others
// through the equivalent plastic strain and one of three curves; the friction
// and dilatancy angles that evolve with it; the hardening parameter.
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

using namespace plast;

void PLVARI(double& HARDS, const double* SGTOT, const double* DP, double EQSIG, double DVOLB, double DVOLA,
            const double* VECTG, int KMODE, double* HCAPA, double& DKAPA, double& DFDSY, double& DFDPH,
            double& PREYS, double& CAPAP) {
  const int type = cmod->HARTYP(cmod->NUMAT);
  double HMODU = 0.0, DANGF = 0.0;
  if (type == 1 || type == 2 || type == 4) {
    double PRSIG[6];
    PRINSI(SGTOT, PRSIG);
    const Fractions fr = fractions(PRSIG);
    double GE[2];
    if (type == 2) {
      double FACTE;
      PLCAPA_E(EQSIG, DVOLA, fr.RTENS, fr.RCOMP, fr.SUMSB, fr.SUMSC, GE[0], GE[1], DKAPA, FACTE, DVOLB);
      PLEPSI_E(SGTOT, DP, EQSIG, FACTE, KMODE, CAPAP, HCAPA, DKAPA);
      PLEQUI_E(DVOLA, CAPAP, fr.RTENS, fr.RCOMP, PREYS, HMODU, DVOLB);
      DFDSY = -1.0;
      DFDPH = 0.0;
    } else {
      if (type == 4)
        PLCAPA_B(SGTOT, DP, EQSIG, DVOLA, fr.RTENS, fr.RCOMP, fr.SUMSA, KMODE, CAPAP, HCAPA, DKAPA, GE[0],
                 GE[1], DVOLB);
      else
        PLCAPA(SGTOT, DP, EQSIG, DVOLB, DVOLA, fr.RTENS, fr.RCOMP, KMODE, GE[0], GE[1], CAPAP, HCAPA, DKAPA);
      PLEQUI(CAPAP, GE, fr.RTENS, fr.RCOMP, PREYS, HMODU);
      // The mobilised angles are the point's own: the surface and the
      // potential of the next evaluation take them from its variables.
      double ANGF = 0.0;
      if (prop(21) == 1.0) {
        PLANFI(CAPAP, ANGF, DANGF);
        iv(2) = ANGF;
      }
      if (prop(22) == 1.0) {
        double ANGS, DANGS;
        PLANSI(ANGF, DANGF, ANGS, DANGS);
        // The dilatancy angle follows a mobilised friction angle only.
        if (prop(21) == 1.0) iv(3) = ANGS;
      }
    }
  } else {
    PLEPSI(SGTOT, DP, EQSIG, CAPAP, HCAPA, DKAPA);
    const double curve = prop(8);
    if (curve == 1.0) PLEQS1(DVOLA, CAPAP, PREYS, HMODU, DVOLB);
    if (curve == 2.0) PLEQS2(DVOLA, CAPAP, PREYS, HMODU, DVOLB);
    if (curve == 5.0) PLEQS3(CAPAP, PREYS, HMODU);
    DFDSY = -1.0;
    DFDPH = 0.0;
  }
  PLHARD(DFDSY, DFDPH, DANGF, VECTG, HMODU, HCAPA, HARDS);
}

void PLHARD(double DFDSY, double DFDPH, double DANGF, const double* VECTG, double HMODU, const double* HCAPA,
            double& HARDS) {
  HARDS = -(DFDPH * DANGF + DFDSY * HMODU);
  double s = 0.0;
  const int n = cmod->NSTRE;
  for (int i = 0; i < n; ++i) s += HCAPA[i] * VECTG[i];
  if (s != 0.0) HARDS *= s;
}

void PLEPSI(const double* SIGMA, const double* DP, double EQSIG, double& CAPAP, double* HCAPA,
            double& DKAPA) {
  DKAPA = 0.0;
  const int n = cmod->NSTRE;
  const double scale = iv(11);
  for (int i = 0; i < n; ++i) {
    HCAPA[i] = EQSIG != 0.0 ? SIGMA[i] / EQSIG / scale : 0.0;
    DKAPA += HCAPA[i] * DP[i];
  }
  DKAPA = std::max(0.0, DKAPA);
  CAPAP += DKAPA;
}

void PLEPSI_E(const double* SIGMA, const double* DP, double EQSIG, double FACTE, int KMODE, double& CAPAP,
              double* HCAPA, double& DKAPA) {
  DKAPA = 0.0;
  for (int i = 0; i < cmod->NSTRE; ++i) {
    HCAPA[i] = SIGMA[i] / EQSIG * FACTE / iv(11);
    DKAPA += HCAPA[i] * DP[i];
  }
  DKAPA = std::max(0.0, DKAPA);
  if (KMODE == 2) CAPAP += DKAPA;
}

void PLANFI(double CAPAP, double& ANGF, double& DANGF) {
  frictionAngleCurve(CAPAP, std::sin(prop(6)), ANGF, DANGF);
}

void PLANSI(double ANGF, double DANGF, double& ANGS, double& DANGS) {
  const double sf = std::sin(prop(6)), ss = std::sin(prop(5));
  const double phicv = std::asin((sf - ss) / (1.0 - sf * ss));
  ANGS = ANGF > phicv ? ANGF - phicv : 0.0;
  DANGS = DANGF;
}

void PLEQS1(double DVOLA, double CAPAP, double& PREYS, double& HMODU, double DVOLB) {
  const double s0 = prop(7), c = prop(9), w = prop(10) / prop(20);
  // Coefficient of the power law: imposed, or the linear softening that
  // dissipates the fracture energy over the element's length.
  double K = prop(11);
  if (prop(12) == 0.0) K = -s0 * s0 / (2.0 * prop(13) / elementLength(DVOLA, DVOLB));
  const double k = CAPAP;
  // Linear hardening (w = 1) is the common case: x^1 and x^0 are exact.
  auto power = [](double x, double y) { return y == 1.0 ? x : y == 0.0 ? 1.0 : std::pow(x, y); };
  // Slope d/dkappa of K (c kappa)^w; at kappa = 0 its limit for w >= 1.
  auto slope = [&] {
    if (k > 0.0) return K * w * power(c, w) * power(k, w - 1.0);
    return w == 1.0 ? K * c : 0.0;
  };
  if (k == 0.0) {
    PREYS = s0;
    HMODU = slope();
    return;
  }
  if (w == 0.0) ENDSERROR("  >>>> ERROR AT PLEQS1  *** Q RATIO MUST BE HIGHER THAN ZERO", 0.0, 0.0);
  HMODU = slope();
  PREYS = s0 + K * power(c * k, w);
  constexpr double FLOOR = 0.019999999552965164;
  if (PREYS / s0 < FLOOR) PREYS = FLOOR * s0;
}

void PLEQS2(double DVOLA, double CAPAP, double& PREYS, double& HMODU, double DVOLB) {
  if (prop(12) != 0.0) ENDSERROR("  >>>>  ERROR AT PLEQS2 SLOPE MUST BE EVALUATED AUTOMATICALLY", 0.0, 0.0);
  const double s0 = prop(7);
  const double g = prop(13) / elementLength(DVOLA, DVOLB), A = s0 / g;
  const double e = std::pow(2.718281, -A * CAPAP);
  HMODU = -A * A * g * e;
  PREYS = s0 * e;
}

void PLEQS3(double CAPAP, double& PREYS, double& HMODU) {
  const int n = static_cast<int>(prop(9));
  auto x = [](int i) { return cmod->AXISX(cmod->NUMAT, i); };
  auto y = [](int i) { return cmod->AXISY(cmod->NUMAT, i); };
  tableCurve(n, x, y, CAPAP, PREYS, HMODU);
}

}  // namespace zelk
